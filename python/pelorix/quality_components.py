"""ISO 6976:2016 gas quality of an analysis in any of the standard's 60 components, by name,
with correlated mole fractions.

- :func:`quality` calculates the compression factor, molar mass, calorific values, densities,
  relative densities and Wobbe indices with their standard uncertainties (k = 1).
- :func:`component_number` reads a component name as an analysis writes it (``"nC4"``,
  ``"neoC5"``, ``"2-methylpentane"``, ``"benzene"``, ``"C2H4"``) and gives its number 1..60.
- :data:`ISO6976_COMPONENTS` lists the standard's names in its numbering.
"""
from __future__ import annotations

from typing import Any, Dict, Mapping, Optional, Sequence, Tuple, Union

import numpy as np

from . import _pelorix as _ext

__all__ = ["quality", "component_number", "ISO6976_COMPONENTS", "SUM_MODES"]

_TABLE = _ext.quality_component_table()

#: The 60 components of ISO 6976:2016 in the standard's numbering (number n at index n − 1).
ISO6976_COMPONENTS: Tuple[str, ...] = tuple(name for _number, name, _formula, _aga8 in _TABLE)

#: What to do with a composition whose sum is not 1 (the library's PELORIX_QUALITY_SUM_*):
#: "refuse" (beyond 0.0001), "scale" (fractions and uncertainties divided by the sum),
#: "correlated" (divided by the sum; the uncertainties and correlations are those of the readings,
#: and the fractions' covariance is the one the normalisation induces).
SUM_MODES: Dict[str, int] = {"refuse": 0, "scale": 1, "correlated": 2}

_COMPRESSION_FACTOR = 9  # the status where only the real-gas volumetric values are NaN


def component_number(name: str) -> int:
    """Number 1..60 in ISO 6976:2016 of a component name; ``ValueError`` names an unknown name
    or a formula that several isomers share."""
    number = _ext.quality_component_number(str(name))
    if number == -1:
        raise ValueError(f"component {name!r}: a formula of several isomers; give the isomer's name")
    if number < 1:
        raise ValueError(f"component {name!r}: not one of the 60 components of ISO 6976:2016")
    return number


def _per_component(values: Any, names: Sequence[str], what: str) -> np.ndarray:
    if isinstance(values, Mapping) or hasattr(values, "keys"):  # a dict or a pandas Series
        by_number = {component_number(k): float(v) for k, v in dict(values).items()}
        missing = [n for n in names if component_number(n) not in by_number]
        if missing:
            raise ValueError(f"{what}: no value for {', '.join(missing)}")
        return np.array([by_number[component_number(n)] for n in names], dtype=float)
    array = np.asarray(values, dtype=float)
    if array.shape != (len(names),):
        raise ValueError(f"{what}: one value per component ({len(names)}), got shape {array.shape}")
    return array


def _correlation(r: Any, names: Sequence[str]) -> np.ndarray:
    if hasattr(r, "columns") and hasattr(r, "index"):  # a DataFrame labelled with component names
        rows = [component_number(k) for k in r.index]
        cols = [component_number(k) for k in r.columns]
        order = [component_number(n) for n in names]
        if sorted(rows) != sorted(order) or sorted(cols) != sorted(order):
            raise ValueError("correlation: its rows and columns must name the components of the composition")
        matrix = np.asarray(r, dtype=float)
        ri = [rows.index(n) for n in order]
        ci = [cols.index(n) for n in order]
        return np.ascontiguousarray(matrix[np.ix_(ri, ci)])
    matrix = np.asarray(r, dtype=float)
    if matrix.shape != (len(names), len(names)):
        raise ValueError(f"correlation: a {len(names)} x {len(names)} matrix, got shape {matrix.shape}")
    return np.ascontiguousarray(matrix)


def quality(
    composition: Mapping[str, float],
    uncertainty: Union[None, Mapping[str, float], Sequence[float], np.ndarray] = None,
    correlation: Any = None,
    *,
    combustion: float = 15.0,
    metering: float = 15.0,
    metering_pressure: float = 101.325,
    normalize: str = "refuse",
    composition_unit: str = "fraction",
) -> Dict[str, Any]:
    """ISO 6976:2016 gas quality of ``composition`` (component name -> mole fraction, or mole
    percent with ``composition_unit="percent"``; a dict or a pandas Series), with standard
    uncertainties ``uncertainty`` (same keys or the same order; None: none) and the fractions'
    correlation matrix ``correlation`` (a NumPy array in the order of ``composition``, or a
    DataFrame whose index and columns are component names; None: uncorrelated), at combustion
    t1 and metering t2 [°C] and metering pressure [kPa].

    Returns ``{"status", "status_code", "message", "normalized", "sum", "value", "u"}`` with the
    quantities (``dZ``, ``dM``, ``dHcG`` ... ``dWN``) in ``value`` and their standard
    uncertainties in ``u``. A refused input raises ``ValueError`` with the library's message;
    where Z <= 0.9 the real-gas volumetric values are NaN and the status says so.
    """
    if normalize not in SUM_MODES:
        raise ValueError(f"normalize: one of {', '.join(SUM_MODES)}")
    if composition_unit not in ("fraction", "percent"):
        raise ValueError('composition_unit: "fraction" or "percent"')
    names = [str(k) for k in dict(composition).keys()]
    numbers = [component_number(n) for n in names]
    seen: Dict[int, str] = {}
    for name, number in zip(names, numbers):
        if number in seen:
            raise ValueError(f"component {name!r}: the same component as {seen[number]!r}")
        seen[number] = name
    scale = 0.01 if composition_unit == "percent" else 1.0
    x = np.array([float(v) for v in dict(composition).values()], dtype=float) * scale
    u = None if uncertainty is None else _per_component(uncertainty, names, "uncertainty") * scale
    r = None if correlation is None else _correlation(correlation, names)
    result = _ext.quality_components(numbers, x, u, r, float(combustion), float(metering),
                                     float(metering_pressure), SUM_MODES[normalize])
    if result["status"] not in (0, _COMPRESSION_FACTOR):
        raise ValueError(f"ISO 6976 gas quality refused ({result['status_code']}): {result['message']}")
    return result
