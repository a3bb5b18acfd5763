"""Natural-gas metering calculations: AGA 8 DETAIL compressibility and densities, AGA 10
speed of sound, thermodynamic properties and critical flow function, molar heating values and
the ISO 5167-2 orifice flow, over NumPy arrays and pandas DataFrames.

- :func:`gas` calculates gas states (composition, pressure, temperature).
- :func:`orifice` calculates orifice meter runs.
- :func:`quality` calculates the ISO 6976:2016 gas quality of compositions alone.
- :func:`batch` calculates a DataFrame of meter runs or gas states with the columns of
  ``pelorix batch``, by the command line's own row layer; or a CSV file, or an iterator of
  DataFrames, in bounded chunks (``chunksize``, ``output``).
- :func:`pelorix.dask.batch` maps :func:`batch` over the partitions of a Dask DataFrame.

The calculation runs without the interpreter lock, on as many threads as ``threads`` asks
(0: one per core); every thread has its own calculation engine. Bad input raises
``ValueError`` naming the field and the row; a doubtful result never raises, it carries its
status (``lStatus``) and its range flags (``flags``, see :data:`FLAGS`).
"""
from __future__ import annotations

import math as _math
import re as _re
from collections import namedtuple as _namedtuple
from typing import Any, Dict, List, Literal, Mapping, Optional, Sequence, Tuple, Union

import numpy as np

from . import _chunks
from . import _pelorix as _ext
from .report import report

__all__ = [
    "gas",
    "orifice",
    "batch",
    "report",
    "quality",
    "COMPONENTS",
    "GAS_FIELDS",
    "FLOW_INPUTS",
    "FLOW_OUTPUTS",
    "FLAGS",
    "Flag",
    "component_index",
    "flag_codes",
    "status_text",
    "meter",
]

__version__ = "0.1.0"


def __dir__() -> List[str]:
    """The public names of the package (``dir(pelorix)``), not its imports and helpers."""
    return sorted(__all__ + ["__version__", "dask"])

ArrayLike = Union[float, int, Sequence[float], np.ndarray]
Composition = Union[Mapping[str, ArrayLike], Sequence[float], np.ndarray]
Result = Dict[str, np.ndarray]

#: The 21 components in the order of every composition array (index 0 methane ... 20 argon).
COMPONENTS: Tuple[str, ...] = tuple(name for name, _formula in _ext.components())

#: Results of :func:`gas`: name -> unit ("" for a dimensionless value or a code). The fields of
#: the gas record, ``dHhvVol``, the superior heating value per volume at base conditions of the
#: real gas (the one of the energy flow), and ``dHhvVolIdeal``, that of the ideal gas.
GAS_FIELDS: Dict[str, str] = {name: unit for name, unit, _meaning, _code in _ext.output_columns("gas")}

#: Input fields of the flow record: name -> unit the record takes them in ("" for a code).
FLOW_INPUTS: Dict[str, str] = {name: unit for name, unit, _meaning, _code in _ext.flow_inputs()}
_FLOW_CODES = tuple(name for name, _unit, _meaning, code in _ext.flow_inputs() if code)

#: Flow record after the calculation: name -> unit (SI, bores at flowing temperature).
FLOW_OUTPUTS: Dict[str, str] = {
    name[len("flow."):]: unit for name, unit, _meaning, _code in _ext.output_columns("orifice") if name.startswith("flow.")
}

Flag = _namedtuple("Flag", "bit code message doubtful")
Flag.__doc__ = "A range flag: bit number in ``flags``, stable code, message, whether it makes a result doubtful."

#: Every range flag, indexed by its bit number.
FLAGS: Tuple[Flag, ...] = tuple(Flag(bit, *_ext.flag(bit)) for bit in range(_ext.FLAG_COUNT))

# Reasons of the row layer name the command line's options; here they are arguments.
_OPTION_WORDS = (("(--normalize scales them)", "(normalize=True scales them)"),
                 ("(--atmospheric-pressure)", "(atmospheric_pressure=...)"))


def component_index(name: str) -> int:
    """Index of a component in :data:`COMPONENTS`, by name or formula as the command line reads
    them: case-insensitive, spaces, ``-`` and ``_`` ignored, short names ``C1`` ... ``C10``,
    ``iC4``, ``nC4``, ``iC5``, ``nC5``. Raises ``ValueError`` for an unknown or ambiguous name."""
    index, ambiguous = _ext.component(str(name))
    if index < 0:
        if ambiguous:
            raise ValueError(f"composition: '{name}' is shared by {ambiguous}; name the component")
        raise ValueError(f"composition: {_ext.unknown_component(str(name))}".replace("--c6plus-split", "c6plus_split="))
    return index


def flag_codes(flags: int) -> List[str]:
    """Codes of the range flags set in one ``flags`` value, e.g. ``['beta_range']``."""
    return [f.code for f in FLAGS if int(flags) >> f.bit & 1]


def status_text(status: int) -> str:
    """The status code ``lStatus`` in words, e.g. ``'normal'`` for 9000."""
    return _ext.status_text(int(status))


def _methods(methods: str, eos: str = "detail") -> str:
    if methods not in ("exact", "aga10"):
        raise ValueError(f"methods: expected 'exact' or 'aga10', got {methods!r}")
    if eos not in ("detail", "gerg2008"):
        raise ValueError(f"eos: expected 'detail' or 'gerg2008', got {eos!r}")
    return methods + "/gerg2008" if eos == "gerg2008" else methods


def _threads(threads: int) -> int:
    if isinstance(threads, bool) or not isinstance(threads, (int, np.integer)) or threads < 0:
        raise ValueError(f"threads: expected a whole number >= 0 (0: one per core), got {threads!r}")
    return int(threads)


def _row_label(shape: Tuple[int, ...], flat: int) -> str:
    if len(shape) <= 1:
        return f"row {flat}"
    return f"row {tuple(int(i) for i in np.unravel_index(flat, shape))}"


def _numbers(value: Any, field: str) -> np.ndarray:
    """Numbers only (composition amounts, velocities): float64; booleans and complex numbers refused."""
    array = np.asarray(value) if not isinstance(value, Mapping) else None
    if array is not None and array.dtype.kind == "b":
        raise TypeError(f"{field}: expected numbers, got booleans")
    if array is not None and array.dtype.kind == "c":
        raise TypeError(f"{field}: expected real numbers, got complex numbers")
    try:
        return np.asarray(value, dtype=np.float64)
    except (TypeError, ValueError):
        raise ValueError(f"{field}: expected numbers, got {value!r}") from None


_NUMBER_FIRST = _re.compile(r"\s*[+-]?(\d|\.\d)")


def _values(value: Any, field: str, names: bool = False) -> np.ndarray:
    """An input as the command line reads it: numbers as float64 (in the documented unit), or,
    where texts are given, an object array of texts (``"5MPa"``, ``"60F"``; with ``names`` a
    code's name such as ``"corner"``) and floats. Booleans, complex numbers and texts that are
    no value are refused."""
    if isinstance(value, Mapping):
        raise TypeError(f"{field}: expected numbers or texts with a unit, got {type(value).__name__}")
    array = np.asarray(value)
    kind = array.dtype.kind
    if kind == "b":
        raise TypeError(f"{field}: expected numbers or texts with a unit, got booleans")
    if kind == "c":
        raise TypeError(f"{field}: expected real numbers or texts with a unit, got complex numbers")
    if kind in "iuf":
        return array.astype(np.float64)
    if kind not in "USO":
        raise ValueError(f"{field}: expected numbers or texts with a unit, got {value!r}")
    items = array.astype(object)
    out = np.empty(items.shape, dtype=object)
    for index, item in np.ndenumerate(items):
        if isinstance(item, str):
            if not names and not _NUMBER_FIRST.match(item):
                raise ValueError(f"{field}: expected numbers or texts with a unit, got {item!r}")
            out[index] = item
        elif isinstance(item, (bool, np.bool_)):
            raise TypeError(f"{field}: expected numbers or texts with a unit, got a boolean")
        elif isinstance(item, (int, float, np.integer, np.floating)):
            out[index] = float(item)
        else:
            raise TypeError(f"{field}: expected numbers or texts with a unit, got {type(item).__name__}")
    if not any(isinstance(item, str) for item in out.flat):
        return out.astype(np.float64)
    return out


def _finite(array: np.ndarray) -> np.ndarray:
    """Where a value is finite (texts count as finite; the row layer reads them)."""
    if array.dtype != object:
        return np.isfinite(array)
    return np.vectorize(lambda x: isinstance(x, str) or _math.isfinite(x), otypes=[bool])(array)


def _check(condition: np.ndarray, shape: Tuple[int, ...], field: str, reason: str) -> None:
    """Raises for the first row (of the broadcast shape) where ``condition`` is false."""
    condition = np.asarray(condition)
    if condition.all():
        return
    bad = ~np.broadcast_to(condition, shape)
    flat = int(np.flatnonzero(bad.ravel())[0])
    raise ValueError(f"{field}: {reason} ({_row_label(shape, flat)})")


def _rows(value: Any, shape: Tuple[int, ...]):
    """One value a row of the broadcast shape, flat; a value that does not vary is passed once.
    Texts go as a list (each a text or a float), numbers as an array."""
    if isinstance(value, np.ndarray) and value.dtype == object:
        if value.size == 1:
            return list(value.ravel())
        return list(np.broadcast_to(value, shape).ravel())
    array = np.asarray(value, dtype=np.float64)
    if array.size == 1:
        return array.reshape(1)
    return np.ascontiguousarray(np.broadcast_to(array, shape).ravel())


_OPTION_WORDS = _OPTION_WORDS + (("--c6plus-split", "c6plus_split="),)
_C6PLUS_INDICES = (14, 15, 16)  # n-hexane, n-heptane, n-octane


def _split(c6plus_split: Optional[str]) -> Optional[Tuple[float, float, float]]:
    """The shares [%] of n-hexane, n-heptane and n-octane in a C6+ amount, from "47.466/35.34/17.194"."""
    if c6plus_split is None:
        return None
    if not isinstance(c6plus_split, str):
        c6plus_split = "/".join(repr(float(v)) for v in c6plus_split)
    return _ext.c6plus_split(c6plus_split)


def _composition(composition: Composition, unit: str, index=None,
                 c6plus_split: Optional[Tuple[float, float, float]] = None) -> Tuple[np.ndarray, List[bool]]:
    """Composition as an array of shape (..., 21) in mole percent, and which components it names;
    ``index`` maps a name to its component (default :func:`component_index`); a C6+ amount is
    split by ``c6plus_split``."""
    index_of = component_index if index is None else index
    if unit not in ("percent", "fraction"):
        raise ValueError(f"composition_unit: expected 'percent' or 'fraction', got {unit!r}")
    width = len(COMPONENTS)
    if isinstance(composition, Mapping):
        if not composition:
            raise ValueError("composition: no component given")
        values: Dict[int, np.ndarray] = {}
        names: Dict[int, str] = {}
        for name, value in composition.items():
            if _ext.is_c6plus(str(name)):
                if c6plus_split is None:
                    raise ValueError(f"composition: {_ext.unknown_component(str(name))}".replace(
                        "--c6plus-split", "c6plus_split="))
                amount = _numbers(value, f"composition: {name}")
                for index, share in zip(_C6PLUS_INDICES, c6plus_split):
                    if index in values:
                        raise ValueError(f"composition: {name}: given twice (as {COMPONENTS[index]}, "
                                         f"also as '{names[index]}')")
                    values[index] = amount * (share / 100.0)
                    names[index] = str(name)
                continue
            index = index_of(name)
            if index in values:
                raise ValueError(f"composition: {name}: given twice (as {COMPONENTS[index]}, also as '{names[index]}')")
            values[index] = _numbers(value, f"composition: {name}")
            names[index] = str(name)
        try:
            shape = np.broadcast_shapes(*(v.shape for v in values.values()))
        except ValueError:
            raise ValueError("composition: the component values do not broadcast to one shape") from None
        array = np.zeros(shape + (width,))
        for index, value in values.items():
            array[..., index] = value
        named = [i in values for i in range(width)]
    else:
        array = _numbers(composition, "composition")
        if array.ndim == 0 or array.shape[-1] != width:
            raise ValueError(
                f"composition: expected a mapping of component names or rows of {width} values "
                f"in the component order, got shape {array.shape}"
            )
        named = [True] * width
    if unit == "fraction":
        array = array * 100.0
    return array, named


def _check_composition(array: np.ndarray, shape: Tuple[int, ...]) -> None:
    if np.isfinite(array).all() and (array >= 0).all():
        return
    rows = np.broadcast_to(array, shape + (len(COMPONENTS),))
    finite = np.isfinite(rows)
    for column, name in enumerate(COMPONENTS):
        _check(finite[..., column], shape, f"composition: {name}", "not a finite number")
        _check(rows[..., column] >= 0, shape, f"composition: {name}", "must not be negative")


def _composition_rows(mixture: np.ndarray, shape: Tuple[int, ...]) -> np.ndarray:
    """The composition of every row, flat (rows x 21), or once when all rows have the same."""
    width = len(COMPONENTS)
    if int(np.prod(mixture.shape[:-1])) == 1:
        return np.ascontiguousarray(mixture.reshape(width), dtype=np.float64)
    return np.ascontiguousarray(np.broadcast_to(mixture, shape + (width,)).reshape(-1, width), dtype=np.float64)


def _refused(out: Dict[str, Any], label) -> None:
    """Raises ValueError for the first row that the input checks refused."""
    calculated = out["calculated"]
    if calculated.all():
        return
    bad = np.flatnonzero(~calculated)
    reasons = []
    for i in bad[:5]:
        reason = out["error"][i]
        for option, argument in _OPTION_WORDS:
            reason = reason.replace(option, argument)
        reasons.append(f"{reason} ({label(int(i))})")
    more = f" (and {len(bad) - 5} more rows)" if len(bad) > 5 else ""
    raise ValueError("; ".join(reasons) + more)


def _results(out: Dict[str, Any], shape: Tuple[int, ...], frame: bool):
    for internal in ("calculated", "error", "integer", "block"):
        out.pop(internal)
    codes = np.array(out.pop("flag_codes"), dtype=object)
    if frame:
        import pandas as pd

        columns = {name: np.ravel(value) for name, value in out.items()}
        columns["status"] = _texts(out["lStatus"], status_text)
        columns["flag_codes"] = codes
        return pd.DataFrame(columns)
    result = {name: value.reshape(shape) for name, value in out.items()}
    result["flag_codes"] = codes.reshape(shape)
    return result


def _standard_results(out: Dict[str, Any], shape: Tuple[int, ...], frame: bool):
    """The rows of the standard road in the broadcast shape (texts and flag lists as objects)."""
    out.pop("calculated")
    out.pop("error")
    columns = {}
    for name, value in out.items():
        if isinstance(value, list):
            array = np.empty(len(value), dtype=object)
            array[:] = value
            value = array
        columns[name] = np.asarray(value)
    if frame:
        import pandas as pd

        return pd.DataFrame(columns)
    return {name: value.reshape(shape) for name, value in columns.items()}


def _texts(values: np.ndarray, text) -> np.ndarray:
    unique, inverse = np.unique(values, return_inverse=True)
    return np.array([text(int(v)) for v in unique] + [""], dtype=object)[inverse]


def _atmospheric_text(value: Optional[Union[float, str]]) -> str:
    """An atmospheric pressure as the command line's text: a number in Pa, or a text with its unit."""
    if value is None:
        return ""
    if isinstance(value, str):
        return value
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, float, np.integer, np.floating)):
        raise TypeError(f"atmospheric_pressure: expected a number in Pa or a text with a unit, got {value!r}")
    return repr(float(value))


def gas(
    composition: Composition,
    pressure: ArrayLike,
    temperature: ArrayLike,
    *,
    reference: ArrayLike = 0,
    base_pressure: Optional[ArrayLike] = None,
    base_temperature: Optional[ArrayLike] = None,
    composition_unit: Literal["percent", "fraction"] = "percent",
    normalize: bool = False,
    plenum_velocity: ArrayLike = 0.0,
    atmospheric_pressure: Optional[Union[float, str]] = None,
    c6plus_split: Optional[str] = None,
    methods: Literal["exact", "aga10"] = "exact",
    eos: Literal["detail", "gerg2008"] = "detail",
    cstar: bool = True,
    threads: int = 1,
    frame: bool = False,
) -> Union[Result, "pandas.DataFrame"]:  # noqa: F821
    """Gas states: every AGA 8 DETAIL and AGA 10 result, the critical flow function of a sonic
    nozzle and the molar heating values, row by row, as ``pelorix gas`` calculates them.

    Parameters
    ----------
    composition
        A mapping of component names (see :func:`component_index`) to amounts, each a number or
        an array; or an array whose last axis holds the 21 amounts in the order of
        :data:`COMPONENTS`. Amounts in mole percent, or mole fractions with
        ``composition_unit="fraction"`` (then multiplied by 100). They must be finite and not
        negative, and sum to 100 % within 0.01 % (a smaller difference is scaled away).
    pressure
        Flowing pressure, absolute [Pa]; or texts with a unit as the command line reads them
        (``"5MPa"``, ``"725psia"``; a gauge ``"200psig"`` needs ``atmospheric_pressure``). An
        absolute pressure below 1 kPa is calculated and marked doubtful
        (``pressure_below_1kPa``): it is almost always a unit slip.
    temperature
        Flowing temperature [K]; or texts with a unit (``"15C"``, ``"59F"``, ``"288.15K"``).
    reference
        Reference-condition code or its name as the command line writes it: 0 or ``"20C"``
        (293.15 K, 101325 Pa; heating values at combustion 0 °C), 1 or ``"15C"`` (288.15 K;
        15 °C), 2 or ``"0C"`` (273.15 K; 20 °C), ``"60F"`` (code 3 at 60 °F and 14.73 psia),
        ``"60F-14.696psia"``. Code 3 takes ``base_pressure`` and ``base_temperature``; at a
        60 °F base its heating values are those of ISO 6976:2016 at 60 °F (flag code
        ``heating_value_iso6976``), at another base there are none (NaN).
    base_pressure
        Base pressure for code 3 [Pa], or a text with a unit (``"14.73psia"``).
    base_temperature
        Base temperature for code 3 [K], or a text with a unit (``"60F"``).
    composition_unit
        ``"percent"`` (default: mole percent) or ``"fraction"`` (mole fractions, multiplied by
        100).
    atmospheric_pressure
        Atmospheric pressure for gauge pressures: a number in Pa or a text with a unit
        (``"14.696psia"``).
    c6plus_split
        Shares of n-hexane, n-heptane and n-octane in a ``"C6+"`` amount of the composition, in
        mole percent of the fraction (``"47.466/35.34/17.194"``); without it ``"C6+"`` is
        refused.
    normalize
        Scale a composition whose sum differs from 100 % by more than 0.01 % instead of refusing
        it (the row's ``flag_codes`` then say ``composition_normalized``).
    plenum_velocity
        Gas velocity in the plenum upstream of the nozzle [m/s], for the critical flow function.
    methods
        ``"exact"`` (default, as the command line): the real-gas properties from the closed-form
        derivatives of the AGA 8 DETAIL Helmholtz energy and the exact critical flow function
        (the sonic throat solved by Newton's method). ``"aga10"``: the quadrature of the
        departure integrals and the isentropic search of ``Crit``, the results of the fixed
        entry points ``SOS`` and ``Crit``.
    eos
        As ``--eos``: ``"detail"`` (default, AGA 8 DETAIL) or ``"gerg2008"`` (GERG-2008, with
        ``methods="exact"`` only; its range flags replace the AGA 8 ones).
    cstar
        Compute the critical flow function; ``False`` withholds ``dCstar`` (NaN) and saves its
        cost.
    threads
        Threads to calculate on; the default 1 calculates on the calling thread, ``threads=0``
        uses one thread per core (for large arrays). The values do not depend on it.
    frame
        Return a pandas DataFrame (one row a state, inputs broadcast flat) instead of a dict.

    All numeric arguments broadcast against each other (and against the leading axes of the
    composition) as NumPy arrays do.

    Returns
    -------
    dict of arrays of the broadcast shape (or a DataFrame)
        The gas record's fields and the heating value per volume (:data:`GAS_FIELDS`: ``dMrx``,
        ``dZf``, ``dRhof``, ``dSOS``, ``dCstar``, ``dHhvMol``, ``dHhvVol`` ...), ``lStatus``
        (9000 normal), ``flags`` (range flags, bit n for ``FLAGS[n]``), ``flag_codes`` (the
        codes of the flags and notes, joined by ``;``, as the command line writes them) and
        ``doubtful`` (status not normal, a flag that makes the result doubtful, or a value not
        finite). The frame adds ``status`` in words.

    Raises
    ------
    ValueError
        For bad input, naming the argument and the first bad row: a pressure, temperature or
        base condition not above zero or not finite, a composition value that is negative or
        not finite, a composition that does not sum to 100 %, an unknown component, a code that
        is no whole number, base conditions other than those a code fixes, or missing.

    Example
    -------
    >>> r = pelorix.gas({"methane": 96.5, "ethane": 1.8, "nitrogen": 1.7}, 5e6, [280.0, 290.0])
    >>> r["dZf"], r["lStatus"]
    """
    threads = _threads(threads)
    mixture, named = _composition(composition, composition_unit, c6plus_split=_split(c6plus_split))
    fields = {"dPf": _values(pressure, "pressure"), "dTf": _values(temperature, "temperature"),
              "dCbtj": _values(reference, "reference", names=True)}
    if base_pressure is not None:
        fields["dPb"] = _values(base_pressure, "base_pressure")
    if base_temperature is not None:
        fields["dTb"] = _values(base_temperature, "base_temperature")
    v = _numbers(plenum_velocity, "plenum_velocity")
    arguments = {"dPf": "pressure", "dTf": "temperature", "dCbtj": "reference", "dPb": "base_pressure",
                 "dTb": "base_temperature", "--plenum-velocity": "plenum_velocity"}
    try:
        shape = np.broadcast_shapes(mixture.shape[:-1], v.shape, *(a.shape for a in fields.values()))
    except ValueError:
        raise ValueError(
            "composition, pressure, temperature, reference, base conditions and plenum_velocity "
            "do not broadcast to one shape: "
            + ", ".join([f"composition {mixture.shape[:-1]}", f"plenum_velocity {v.shape}"]
                        + [f"{arguments[n]} {a.shape}" for n, a in fields.items()])
        ) from None
    _check_composition(mixture, shape)
    for name, array in list(fields.items()) + [("--plenum-velocity", v)]:
        _check(_finite(array), shape, arguments[name], "not a finite number")
    out = _ext.gas_rows(int(np.prod(shape)), {n: _rows(a, shape) for n, a in fields.items()},
                        _composition_rows(mixture, shape), named, _rows(v, shape), bool(normalize),
                        _methods(methods, eos), bool(cstar), arguments, threads,
                        _atmospheric_text(atmospheric_pressure))
    _refused(out, lambda i: _row_label(shape, i))
    return _results(out, shape, frame)


def orifice(
    composition: Composition,
    *,
    dPf: ArrayLike,
    dTf: ArrayLike,
    dDp: ArrayLike,
    dPipeD: ArrayLike,
    dOrificeD: ArrayLike,
    dPatm: Optional[ArrayLike] = None,
    dPfType: ArrayLike = 0,
    dCbtj: ArrayLike = 0,
    dPb_M: Optional[ArrayLike] = None,
    dTb_M: Optional[ArrayLike] = None,
    dPtmode: ArrayLike = 0,
    dPipeType: ArrayLike = 0,
    dPipeMaterial: ArrayLike = 0,
    dOrificeMaterial: ArrayLike = 0,
    composition_unit: Literal["percent", "fraction"] = "percent",
    normalize: bool = False,
    c6plus_split: Optional[str] = None,
    methods: Literal["exact", "aga10"] = "exact",
    eos: Literal["detail", "gerg2008"] = "detail",
    cstar: bool = True,
    threads: int = 1,
    frame: bool = False,
    road: Literal["oflowcal", "standard"] = "oflowcal",
    **other_fields: ArrayLike,
) -> Union[Result, "pandas.DataFrame"]:  # noqa: F821
    """Orifice meter runs (ISO 5167-2), with the gas state through the critical flow function,
    row by row, as ``pelorix orifice`` calculates them.

    ``road="standard"`` computes the same rows by the unrounded ISO 5167-2 run, as
    ``pelorix orifice --road standard`` and :func:`pelorix.meter` do (exact properties or
    ``methods``; no critical flow function): the result is then a dict of arrays (or a
    DataFrame) with the meter run's values in SI units (``mass_flow`` [kg/s], ``base_flow``
    [m³/s], ``C``, ``epsilon``, ``beta``, ``ReD`` ...), ``device``, ``status``, ``flags``
    (codes, one list a row) and ``doubtful``.

    The keywords are the input fields of the flow record, numbers in the units the record
    takes, or texts as a run file of the command line holds them (``dPf="200psig"``,
    ``dOrificeD="4.000in"``, ``dCbtj="60F"``, ``dPtmode="corner"``):

    - ``dPf`` static pressure [MPa], gauge when ``dPfType`` is 0 (the default; then ``dPatm``,
      the atmospheric pressure [MPa], is required), absolute otherwise;
    - ``dTf`` flowing temperature [°C]; ``dDp`` differential pressure [kPa];
    - ``dPipeD``, ``dOrificeD`` pipe and bore diameters at 20 °C [mm];
    - ``dCbtj`` reference-condition code (0, 1, 2; another code needs ``dPb_M`` [Pa] and
      ``dTb_M`` [K]); ``dPtmode`` tappings (0 flange, 1 corner, 2 D and D/2); ``dPipeType``
      0-11; ``dPipeMaterial``, ``dOrificeMaterial`` 0-14 (see :data:`FLOW_INPUTS`);
    - ``dPb_E``, ``dTb_E``, ``dMeterType``, ``dCoreType``, ``dMeterFactor``, ``dPulseNum`` are
      fields no calculation reads: a value given for one is refused (a meter factor is not
      applied to any flow).

    ``composition``, ``composition_unit``, ``normalize``, ``c6plus_split``, ``methods`` and ``cstar`` as in
    :func:`gas`; the flows do not depend on ``cstar``, and with ``methods="aga10"`` they are
    those of ``OFlowCal``. All values broadcast against each other.

    Returns
    -------
    dict of arrays of the broadcast shape (or a DataFrame with ``frame=True``)
        ``flow.<field>`` for the flow record after the calculation (:data:`FLOW_OUTPUTS`: SI
        units, bores at flowing temperature, ``flow.dVFlowb`` [m³/s], ``flow.dMFlowb`` [kg/s],
        ``flow.dEFlowb`` [MJ/s] ...), ``gas.<field>`` for the gas record, ``lStatus``,
        ``flags``, ``flag_codes`` and ``doubtful`` as in :func:`gas`.

    Raises
    ------
    ValueError
        For bad input, naming the field and the first bad row: a value that is not a finite
        number, a code that is no whole number or outside its table, a diameter not above zero,
        a negative ``dDp``, an absolute pressure not above zero, a missing ``dPatm``, ``dPb_M``
        or ``dTb_M``, a composition that does not sum to 100 %, an unknown field.
    """
    threads = _threads(threads)
    for name in other_fields:
        if name not in FLOW_INPUTS:
            raise ValueError(f"{name}: unknown field: not an input field of the flow record")
    values: Dict[str, Optional[ArrayLike]] = dict(other_fields)
    values.update(
        dPf=dPf, dTf=dTf, dDp=dDp, dPipeD=dPipeD, dOrificeD=dOrificeD, dPatm=dPatm, dPfType=dPfType,
        dCbtj=dCbtj, dPb_M=dPb_M, dTb_M=dTb_M, dPtmode=dPtmode, dPipeType=dPipeType,
        dPipeMaterial=dPipeMaterial, dOrificeMaterial=dOrificeMaterial,
    )
    arrays = {name: _values(value, name, names=name in _FLOW_CODES) for name, value in values.items()
              if value is not None}
    mixture, named = _composition(composition, composition_unit, c6plus_split=_split(c6plus_split))
    try:
        shape = np.broadcast_shapes(mixture.shape[:-1], *(a.shape for a in arrays.values()))
    except ValueError:
        raise ValueError(
            "the inputs do not broadcast to one shape: "
            + ", ".join([f"composition {mixture.shape[:-1]}"] + [f"{name} {a.shape}" for name, a in arrays.items()])
        ) from None
    _check_composition(mixture, shape)
    for name, a in arrays.items():
        _check(_finite(a), shape, name, "not a finite number")
    if road not in ("oflowcal", "standard"):
        raise ValueError(f"road: oflowcal or standard, not {road!r}")
    if road == "standard":
        out = _ext.standard_orifice_rows(int(np.prod(shape)), {n: _rows(a, shape) for n, a in arrays.items()},
                                         _composition_rows(mixture, shape), named, bool(normalize),
                                         _methods(methods), {}, threads)
        _refused(out, lambda i: _row_label(shape, i))
        return _standard_results(out, shape, frame)
    out = _ext.record_rows("orifice", int(np.prod(shape)), {n: _rows(a, shape) for n, a in arrays.items()},
                           _composition_rows(mixture, shape), named, np.zeros(1), bool(normalize),
                           _methods(methods, eos), bool(cstar), {}, threads)
    _refused(out, lambda i: _row_label(shape, i))
    return _results(out, shape, frame)


def _quality_component(name: str) -> int:
    """Index of an ISO 6976 component by name, as ``pelorix quality`` reads it."""
    index, hint = _ext.quality_component(str(name))
    if index < 0:
        raise ValueError(f"composition: {hint}")
    return index


def _reference_text(value: Any, unit: str, argument: str) -> str:
    """A reference as the command line's text: a text as it is, a number in ``unit``."""
    if value is None:
        return ""
    if isinstance(value, str):
        return value
    if isinstance(value, bool) or not isinstance(value, (int, float, np.integer, np.floating)):
        raise TypeError(f"{argument}: expected a number in {unit} or a text with a unit, got {type(value).__name__}")
    return f"{float(value)!r}{unit}"


def _beyond_aga8(composition: Any) -> bool:
    """True for one analysis (a mapping of numbers) that names a component of ISO 6976 outside
    the 21 of AGA 8."""
    if not (isinstance(composition, Mapping) or hasattr(composition, "keys")) or hasattr(composition, "columns"):
        return False
    if any(np.ndim(v) != 0 for v in dict(composition).values()):
        return False  # rows: the 21 of AGA 8 only
    return any(_ext.quality_component(str(k))[0] < 0 and _ext.quality_component_number(str(k)) > 0
               for k in composition.keys())


def _quality_of_analysis(composition, uncertainty, correlation, correlated, reference, combustion, metering,
                         metering_pressure, composition_unit, normalize) -> Dict[str, Any]:
    """:func:`quality` of one analysis by :func:`pelorix.quality_components.quality` (every
    component of ISO 6976, a correlation matrix), in the form of :func:`quality`'s result."""
    from . import quality_components as _qc

    if not (isinstance(composition, Mapping) or hasattr(composition, "keys")) or hasattr(composition, "columns"):
        raise ValueError("composition: a correlation or normalize=\"correlated\" needs one analysis as a mapping")
    # The references as pelorix quality reads them: those of one row of methane.
    named = np.zeros(len(COMPONENTS), dtype=bool)
    named[0] = True
    pure = np.zeros(len(COMPONENTS))
    pure[0] = 100.0
    refs = _ext.quality_rows(1, pure, np.zeros(0), named, "" if reference is None else str(reference),
                             _reference_text(combustion, "C", "combustion"), _reference_text(metering, "C", "metering"),
                             _reference_text(metering_pressure, "kPa", "metering_pressure"), False)
    u = None
    if uncertainty is not None:
        given = {_qc.component_number(k): float(v) for k, v in dict(uncertainty).items()}
        unknown = set(given) - {_qc.component_number(k) for k in composition.keys()}
        if unknown:
            raise ValueError("uncertainty: a component not in the composition")
        u = [given.get(_qc.component_number(k), 0.0) for k in composition.keys()]
    mode = "correlated" if correlated else ("scale" if normalize else "refuse")
    try:
        q = _qc.quality(composition, u, correlation, combustion=refs["combustion_C"], metering=refs["metering_C"],
                        metering_pressure=refs["metering_kPa"], normalize=mode, composition_unit=composition_unit)
    except ValueError as e:
        raise ValueError(f"composition: {e}") from None
    result: Dict[str, Any] = {}
    for name, value in q["value"].items():
        result[name] = np.asarray(value, dtype=float)
        result["u." + name] = np.asarray(q["u"][name], dtype=float)
    result["normalized"] = np.asarray(bool(q["normalized"]))
    for key in ("combustion_C", "metering_C", "metering_kPa"):
        result[key] = refs[key]
    result["status"] = np.asarray(q["status_code"], dtype=object)
    return result


def quality(
    composition: Composition,
    uncertainty: Optional[Composition] = None,
    *,
    reference: Optional[Union[str, int]] = None,
    combustion: Optional[Union[str, float]] = None,
    metering: Optional[Union[str, float]] = None,
    metering_pressure: Optional[Union[str, float]] = None,
    composition_unit: Literal["percent", "fraction"] = "percent",
    normalize: Union[bool, Literal["refuse", "scale", "correlated"]] = False,
    correlation: Any = None,
) -> Dict[str, Any]:
    """ISO 6976:2016 gas quality alone, as ``pelorix quality``: compression factor, molar mass,
    gross and net calorific values (molar, per kilogram, per cubic metre), densities, relative
    densities and Wobbe indices, each with its standard uncertainty (k = 1). No AGA 8
    calculation and none of its range flags take part.

    Parameters
    ----------
    composition
        As in :func:`gas` (a mapping of component names to amounts, or rows of 21 amounts); a
        mapping may name any of the 60 components of ISO 6976 (``"neoC5"``, ``"benzene"``,
        ...), calculated by :func:`pelorix.quality_components.quality`.
    uncertainty
        Standard uncertainties of the amounts, in the unit of the composition (a mapping or rows
        as the composition); ``None``: the uncertainties of the standard's constants only.
    reference
        References of a reference condition: ``0``/``"20C"``, ``1``/``"15C"``, ``2``/``"0C"``
        (their base temperature, the combustion temperature of their heating values, 101.325
        kPa), ``"60F"`` (60 °F, 60 °F, 14.73 psia), ``"60F-14.696psia"``. Default: combustion
        15 °C, metering 15 °C and 101.325 kPa.
    combustion, metering
        Combustion and metering reference temperatures, overriding ``reference``: a text with
        its unit (``"15C"``, ``"60F"``) or a number in °C; combustion one of 0, 15, 15.55 (60
        °F), 20, 25 °C, metering one of 0, 15, 15.55, 20 °C.
    metering_pressure
        Metering pressure, a text with its unit (``"14.73psia"``) or a number in kPa, 90 to
        110 kPa.
    normalize
        Scale a composition whose sum is not 100 % (within 0.01 %) instead of refusing it:
        ``True`` or ``"scale"``; ``"correlated"`` scales it with the correlations the scaling
        induces in the uncertainties (a mapping only); ``False`` or ``"refuse"`` refuses it.
    correlation
        Correlation matrix of the uncertainties of a mapping: a NumPy array in the order of the
        composition, or a DataFrame whose index and columns are component names.

    Returns
    -------
    dict
        One array of the composition's row shape a quantity (``dZ``, ``dM``, ``dHcG``,
        ``dHcN``, ``dHmG``, ``dHmN``, ``dHvG_Ideal``, ``dHvN_Ideal``, ``dHvG``, ``dHvN``,
        ``dRho_Ideal``, ``dRho``, ``dG_Ideal``, ``dG``, ``dWG_Ideal``, ``dWN_Ideal``, ``dWG``,
        ``dWN``; units kJ/mol, MJ/kg, MJ/m³, kg/m³), ``u.<quantity>`` its standard
        uncertainty, ``status`` (``"ok"``, or ``"compression_factor"`` where Z <= 0.9 leaves the
        real-gas volumetric values NaN), ``normalized``, and the references used
        (``combustion_C``, ``metering_C``, ``metering_kPa``).

    Raises
    ------
    ValueError
        For an unknown component, a reference ISO 6976 does not list, a composition that is
        negative, not finite or (without ``normalize``) does not sum to 100 %, naming the row.

    Example
    -------
    >>> q = pelorix.quality({"methane": 93.3212, "ethane": 2.5656, "propane": 1.5368,
    ...                      "nitrogen": 1.0350, "CO2": 1.5414})
    >>> q["dHvG"]  # 38.410611 MJ/m³, ISO 6976:2016 Annex D, example 1
    """
    if isinstance(normalize, str):
        if normalize not in ("refuse", "scale", "correlated"):
            raise ValueError('normalize: True, False, "refuse", "scale" or "correlated"')
        correlated, normalize = normalize == "correlated", normalize != "refuse"
    else:
        correlated = False
    if _beyond_aga8(composition) or correlation is not None or correlated:
        return _quality_of_analysis(composition, uncertainty, correlation, correlated, reference, combustion,
                                    metering, metering_pressure, composition_unit, bool(normalize))
    mixture, named = _composition(composition, composition_unit, _quality_component)
    shape = mixture.shape[:-1]
    if uncertainty is None:
        u = np.zeros(0)
    else:
        u, _named = _composition(uncertainty, composition_unit, _quality_component)
        try:
            shape = np.broadcast_shapes(shape, u.shape[:-1])
        except ValueError:
            raise ValueError("uncertainty: does not broadcast against the composition") from None
        u = _composition_rows(u, shape)
    _check_composition(mixture, shape)
    ref = "" if reference is None else str(reference)
    out = _ext.quality_rows(int(np.prod(shape)), _composition_rows(mixture, shape), u, named, ref,
                            _reference_text(combustion, "C", "combustion"), _reference_text(metering, "C", "metering"),
                            _reference_text(metering_pressure, "kPa", "metering_pressure"), bool(normalize))
    status = np.array(out.pop("status"), dtype=object)
    refused = ~np.isin(status, ("ok", "compression_factor"))
    if refused.any():
        flat = int(np.flatnonzero(refused.ravel())[0])
        message = _ext.status_message(status[flat])
        hint = " (normalize=True scales it)" if status[flat] == "composition_sum" else ""
        raise ValueError(f"composition: {message}{hint} ({_row_label(shape, flat)})")
    result: Dict[str, Any] = {}
    for name, value in out.items():
        result[name] = np.asarray(value).reshape(shape) if isinstance(value, np.ndarray) else value
    result["status"] = status.reshape(shape)
    return result


def batch(
    df: "pandas.DataFrame",  # noqa: F821
    *,
    kind: Literal["auto", "orifice", "gas"] = "auto",
    units: str = "record",
    unit: Sequence[str] = (),
    normalize: bool = False,
    methods: Literal["exact", "aga10"] = "exact",
    eos: Literal["detail", "gerg2008"] = "detail",
    cstar: bool = False,
    atmospheric_pressure: Optional[Union[float, str]] = None,
    iso6976: bool = False,
    combustion: Optional[str] = None,
    metering: Optional[str] = None,
    metering_pressure: Optional[str] = None,
    threads: int = 1,
    errors: Literal["raise", "keep"] = "raise",
    other_columns: Literal["pass", "refuse"] = "pass",
    c6plus_split: Optional[str] = None,
    chunksize: Optional[int] = None,
    output=None,
) -> "pandas.DataFrame":  # noqa: F821
    """The rows of a DataFrame with the columns of a ``pelorix batch`` CSV file, calculated by
    the command line's row layer: meter runs (the input fields of the flow record, ``dPf``,
    ``dTf``, ``dDp``, ``dPipeD``, ``dOrificeD``, ...) or gas states (``dPf``, ``dTf``,
    ``dCbtj``, ...), and one column a component in mole percent, named as the command line
    accepts them (case-insensitive; ``methane``, ``CO2``, ``C2``, ...).

    A cell is a number in the record's unit (orifice rows: ``dPf`` in MPa, ``dTf`` in °C,
    ``dDp`` in kPa, diameters in mm) or a text as in the CSV file, with the units the command
    line accepts (``"45bar"``, ``"5C"``, ``"10.02in"``, ``"750psig"``). A missing value (NaN,
    None or an empty text) is an empty cell.

    Columns that are no input (a timestamp, a meter tag, a station) pass through untouched
    and are not read (``other_columns="refuse"`` refuses them instead, as the command line
    does); a column whose name is a near miss of an input ("did you mean") is refused either
    way. The frame's index is kept.

    Returns the input columns unchanged, then the output columns of ``pelorix batch`` with the
    same values, bit for bit: ``flow.<field> [unit]``, ``gas.<field> [unit]`` (floats; codes as
    nullable integers), ``gas.lStatus``, ``status``, ``flags``, ``outcome`` (``ok``,
    ``doubtful`` or ``error``) and ``error``. A numeric cell is read as the double it holds;
    to reproduce a CSV file bit for bit, read it with ``dtype=str`` and ``keep_default_na=False``.

    Parameters
    ----------
    kind
        ``"auto"`` (meter runs when a column names a field of the meter, else gas states),
        ``"orifice"`` or ``"gas"``, as ``--kind``.
    units, unit
        Output units as ``--units`` (``"record"``, ``"si"``, ``"us"``) and ``--unit``
        (``["base_flow=MSCF/d", ...]``).
    normalize
        As ``--normalize``: scale compositions that do not sum to 100 %.
    methods, cstar
        As ``--methods`` and ``--cstar``: ``"exact"`` or ``"aga10"`` methods (see
        :func:`gas`; ``eos`` as there); the critical flow function only when ``cstar`` is true (the flows never
        need it).
    atmospheric_pressure
        As ``--atmospheric-pressure``: for gauge pressures of gas rows; a number in Pa or a
        text with its unit (``"14.696psia"``).
    iso6976, combustion, metering, metering_pressure
        As ``--iso6976``, ``--combustion``, ``--metering`` and ``--metering-pressure``: add the
        ISO 6976:2016 gas quality columns; the references as texts with units (``"15C"``,
        ``"60F"``, ``"101.325kPa"``). Giving a reference implies ``iso6976``.
    threads
        Threads to calculate on; the default 1 calculates on the calling thread, ``threads=0``
        uses one thread per core (for large frames). The values do not depend on it.
    c6plus_split
        As ``--c6plus-split``: the shares of n-hexane, n-heptane and n-octane in a ``C6+``
        column (``"47.466/35.34/17.194"``).
    errors
        ``"raise"`` (default): a bad row raises ``ValueError`` naming the row (its index label)
        and the fields. ``"keep"``: bad rows are returned as the command line writes them, with
        ``outcome`` ``error`` and the reason in ``error``.
    chunksize, output
        In bounded chunks: ``df`` may also be a CSV file (a path or a file object, read as
        texts, every cell as the file has it, ``chunksize`` rows at a time, 5000 by default) or
        an iterator of DataFrames (each one a chunk, cut into ``chunksize`` rows when given). A
        DataFrame with ``chunksize`` is calculated ``chunksize`` rows at a time. Without
        ``output`` these return an iterator of result frames, one a chunk, the rows in input
        order; with ``output`` (a path or a text file object) the results are written there as
        one CSV file (one header, no index) and the number of rows written is returned. Memory
        is that of one chunk, whatever the input's length; each row's values are those of the
        whole frame at once. The first chunk is calculated before this returns, so that a bad
        header raises here; a bad row of a later chunk (``errors="raise"``) raises when its
        chunk is reached, its label the CSV file's row number from 0.

    A bad header (a repeated or misspelt column, a missing required column, no component)
    always raises ``ValueError``; something other than a DataFrame raises ``TypeError``.
    """
    import pandas as pd

    if chunksize is not None or output is not None or (not isinstance(df, pd.DataFrame) and _chunks.is_source(df)):
        options = dict(kind=kind, units=units, unit=tuple(unit), normalize=normalize, methods=methods, cstar=cstar,
                       atmospheric_pressure=atmospheric_pressure, iso6976=iso6976, combustion=combustion,
                       metering=metering, metering_pressure=metering_pressure, threads=threads, errors=errors,
                       other_columns=other_columns, c6plus_split=c6plus_split)
        chunks = _chunks.results(df, chunksize, lambda frame: batch(frame, **options))
        return chunks if output is None else _chunks.write(chunks, output)
    if not isinstance(df, pd.DataFrame):
        raise TypeError(f"df: expected a pandas DataFrame, got {type(df).__name__}")
    threads = _threads(threads)
    if errors not in ("raise", "keep"):
        raise ValueError(f"errors: expected 'raise' or 'keep', got {errors!r}")
    if other_columns not in ("pass", "refuse"):
        raise ValueError(f"other_columns: expected 'pass' or 'refuse', got {other_columns!r}")
    labels = list(df.columns)
    repeated = sorted({str(c) for c in labels if labels.count(c) > 1})
    if repeated:
        raise ValueError(f"columns: {', '.join(repr(c) for c in repeated)} appear more than once")
    if other_columns == "pass":
        states = _ext.input_columns([str(c) for c in labels], kind)
        near = [f"column '{c}': {reason}" for c, (state, reason) in zip(labels, states) if state < 0]
        if near:
            raise ValueError("; ".join(near))
        labels = [c for c, (state, _reason) in zip(labels, states) if state > 0]
    names = [str(c) for c in labels]
    columns = []
    for label in labels:
        column = df[label]
        if column.dtype.kind == "b":
            raise TypeError(f"column '{label}': expected numbers or texts with a unit, got booleans")
        if column.dtype.kind == "c":
            raise TypeError(f"column '{label}': expected real numbers or texts with a unit, got complex numbers")
        if column.dtype.kind in "fiu":
            columns.append(np.ascontiguousarray(column.to_numpy(dtype=np.float64, na_value=np.nan)))
        else:
            # Missing values (NaN, None, pd.NA) become None, an empty cell.
            columns.append(column.to_numpy(dtype=object, na_value=None))
    if atmospheric_pressure is None:
        pa = ""
    elif isinstance(atmospheric_pressure, str):
        pa = atmospheric_pressure
    else:
        pa = repr(float(atmospheric_pressure))
    quality = dict(iso6976=bool(iso6976), combustion=combustion, metering=metering, metering_pressure=metering_pressure)
    try:
        split = "" if c6plus_split is None else "/".join(repr(v) for v in _split(c6plus_split))
        out = _ext.batch_rows(names, columns, kind, bool(normalize), _methods(methods, eos), bool(cstar), pa, units,
                              list(unit), quality, threads, split)
    except ValueError as error:
        passed = [str(c) for c in df.columns if c not in labels]
        if passed and "missing column" in str(error):
            raise ValueError(f"{error}; passed through as no input: {', '.join(repr(c) for c in passed)}") from None
        raise
    calculated = out["calculated"]
    if errors == "raise":
        _refused(out, lambda i: f"row {df.index[i]!r}")
    header = out["header"]
    integer = out["integer"]
    values = header[: len(integer)]

    def codes(array: np.ndarray):
        whole = pd.array(np.where(calculated, array, 0).astype(np.int32), dtype="Int32")
        whole[~calculated] = pd.NA
        return whole

    # The doubles as one block (no copy), then the codes and texts.
    result = pd.DataFrame(out["block"].T, columns=values, index=df.index)
    for k, name in enumerate(values):
        if integer[k]:
            result[name] = codes(out[name])
    result["gas.lStatus"] = codes(out["lStatus"])
    result["status"] = np.array(out["status"], dtype=object)
    result["flags"] = np.array(out["flag_codes"], dtype=object)
    result["outcome"] = np.where(~calculated, "error", np.where(out["doubtful"], "doubtful", "ok")).astype(object)
    result["error"] = np.array(out["error"], dtype=object)
    return pd.concat([df, result[header]], axis=1)


from .meter import meter  # noqa: E402  (differential-pressure meters, their own module)

# Quantity transaction records of a meter from one-second samples (pelorix.qtr.qtr).
from .qtr import qtr  # noqa: E402,F401

__all__.append("qtr")
