"""Natural-gas metering calculations: AGA 8 DETAIL compressibility and densities, AGA 10
speed of sound, thermodynamic properties and critical flow function, molar heating values and
the ISO 5167-2 orifice flow, over NumPy arrays and pandas DataFrames.

- :func:`gas` calculates gas states (composition, pressure, temperature).
- :func:`orifice` calculates orifice meter runs.
- :func:`batch` calculates a DataFrame of meter runs with the columns of ``pelorix batch``.
- :func:`pelorix.dask.batch` maps :func:`batch` over the partitions of a Dask DataFrame.

The calculation runs without the interpreter lock, on as many threads as ``threads`` asks
(0: one per core); every thread has its own calculation engine. Bad input raises
``ValueError`` naming the field and the row; a doubtful result never raises, it carries its
status (``lStatus``) and its range flags (``flags``, see :data:`FLAGS`).
"""
from __future__ import annotations

import math
from collections import namedtuple
from typing import Any, Dict, List, Literal, Mapping, Optional, Sequence, Tuple, Union

import numpy as np

from . import _pelorix as _ext

__all__ = [
    "gas",
    "orifice",
    "batch",
    "COMPONENTS",
    "GAS_FIELDS",
    "FLOW_INPUTS",
    "FLOW_OUTPUTS",
    "FLAGS",
    "Flag",
    "component_index",
    "flag_codes",
    "status_text",
]

__version__ = "0.1.0"

ArrayLike = Union[float, int, Sequence[float], np.ndarray]
Composition = Union[Mapping[str, ArrayLike], Sequence[float], np.ndarray]
Result = Dict[str, np.ndarray]

#: The 21 components in the order of every composition array (index 0 methane ... 20 argon).
COMPONENTS: Tuple[str, ...] = tuple(name for name, _formula in _ext.components())

#: Result fields of the gas record: name -> unit ("" for a dimensionless value or a code).
GAS_FIELDS: Dict[str, str] = {name: unit for name, unit, _meaning, _code in _ext.gas_fields()}
_GAS_CODES = tuple(name for name, _unit, _meaning, code in _ext.gas_fields() if code)

#: Input fields of the flow record: name -> unit the record takes them in ("" for a code).
FLOW_INPUTS: Dict[str, str] = {name: unit for name, unit, _meaning, _code in _ext.flow_inputs()}
_FLOW_CODES = tuple(name for name, _unit, _meaning, code in _ext.flow_inputs() if code)

#: Flow record after the calculation: name -> unit (SI, bores at flowing temperature).
FLOW_OUTPUTS: Dict[str, str] = {name: unit for name, unit, _meaning, _code in _ext.flow_outputs()}

Flag = namedtuple("Flag", "bit code message doubtful")
Flag.__doc__ = "A range flag: bit number in ``flags``, stable code, message, whether it makes a result doubtful."

#: Every range flag, indexed by its bit number.
FLAGS: Tuple[Flag, ...] = tuple(Flag(bit, *_ext.flag(bit)) for bit in range(_ext.FLAG_COUNT))
_DOUBTFUL_MASK = np.uint64(sum(1 << f.bit for f in FLAGS if f.doubtful))
_NORMAL = 9000
_BASE_CONDITIONS = {0: (101325.0, 293.15), 1: (101325.0, 288.15), 2: (101325.0, 273.15)}


def component_index(name: str) -> int:
    """Index of a component in :data:`COMPONENTS`, by name or formula as the command line reads
    them: case-insensitive, spaces, ``-`` and ``_`` ignored, short names ``C1`` ... ``C10``,
    ``iC4``, ``nC4``, ``iC5``, ``nC5``. Raises ``ValueError`` for an unknown or ambiguous name."""
    index, ambiguous = _ext.component(str(name))
    if index < 0:
        if ambiguous:
            raise ValueError(f"composition: '{name}' is shared by {ambiguous}; name the component")
        raise ValueError(f"composition: unknown component '{name}'")
    return index


def flag_codes(flags: int) -> List[str]:
    """Codes of the range flags set in one ``flags`` value, e.g. ``['beta_range']``."""
    text = _ext.flag_codes(int(flags))
    return text.split(";") if text else []


def status_text(status: int) -> str:
    """The status code ``lStatus`` in words, e.g. ``'normal'`` for 9000."""
    return _ext.status_text(int(status))


def _doubtful(status: np.ndarray, flags: np.ndarray) -> np.ndarray:
    return (status != _NORMAL) | ((flags & _DOUBTFUL_MASK) != 0)


def _threads(threads: int) -> int:
    if isinstance(threads, bool) or not isinstance(threads, (int, np.integer)) or threads < 0:
        raise ValueError(f"threads: expected a whole number >= 0 (0: one per core), got {threads!r}")
    return int(threads)


def _row_label(shape: Tuple[int, ...], flat: int) -> str:
    if len(shape) <= 1:
        return f"row {flat}"
    return f"row {tuple(int(i) for i in np.unravel_index(flat, shape))}"


def _numbers(value: Any, field: str) -> np.ndarray:
    try:
        array = np.asarray(value, dtype=np.float64)
    except (TypeError, ValueError):
        raise ValueError(f"{field}: expected numbers, got {value!r}") from None
    return array


def _check(condition: np.ndarray, shape: Tuple[int, ...], field: str, reason: str) -> None:
    """Raises for the first row (of the broadcast shape) where ``condition`` is false."""
    condition = np.asarray(condition)
    if condition.all():
        return
    bad = ~np.broadcast_to(condition, shape)
    flat = int(np.flatnonzero(bad.ravel())[0])
    raise ValueError(f"{field}: {reason} ({_row_label(shape, flat)})")


def _rows(value: Any, shape: Tuple[int, ...]) -> np.ndarray:
    """One value a row of the broadcast shape, flat; a value that does not vary is passed once."""
    array = np.asarray(value, dtype=np.float64)
    if array.size == 1:
        return array.reshape(1)
    return np.ascontiguousarray(np.broadcast_to(array, shape).ravel())


def _composition_rows(mixture: np.ndarray, shape: Tuple[int, ...], scale: float) -> np.ndarray:
    """The composition of every row, flat (rows x 21), or once when all rows have the same."""
    width = len(COMPONENTS)
    if int(np.prod(mixture.shape[:-1])) == 1:
        rows = mixture.reshape(width)
    else:
        rows = np.broadcast_to(mixture, shape + (width,)).reshape(-1, width)
    if scale != 1.0:
        rows = rows * scale
    return np.ascontiguousarray(rows, dtype=np.float64)


def _composition(composition: Composition, unit: str) -> np.ndarray:
    """Composition as an array of shape (..., 21) in the unit given."""
    if unit not in ("percent", "fraction"):
        raise ValueError(f"composition_unit: expected 'percent' or 'fraction', got {unit!r}")
    if isinstance(composition, Mapping):
        if not composition:
            raise ValueError("composition: no component given")
        values: Dict[int, np.ndarray] = {}
        names: Dict[int, str] = {}
        for name, value in composition.items():
            index = component_index(name)
            if index in values:
                raise ValueError(f"composition: {name}: given twice (as {COMPONENTS[index]}, also as '{names[index]}')")
            values[index] = _numbers(value, f"composition: {name}")
            names[index] = str(name)
        try:
            shape = np.broadcast_shapes(*(v.shape for v in values.values()))
        except ValueError:
            raise ValueError("composition: the component values do not broadcast to one shape") from None
        array = np.zeros(shape + (len(COMPONENTS),))
        for index, value in values.items():
            array[..., index] = value
        return array
    array = _numbers(composition, "composition")
    if array.ndim == 0 or array.shape[-1] != len(COMPONENTS):
        raise ValueError(
            f"composition: expected a mapping of component names or rows of {len(COMPONENTS)} values "
            f"in the component order, got shape {array.shape}"
        )
    return array


def _check_composition(array: np.ndarray, shape: Tuple[int, ...]) -> None:
    if np.isfinite(array).all() and (array >= 0).all() and (array > 0).any(axis=-1).all():
        return
    rows = np.broadcast_to(array, shape + (len(COMPONENTS),))
    finite = np.isfinite(rows)
    for column, name in enumerate(COMPONENTS):
        _check(finite[..., column], shape, f"composition: {name}", "not a finite number")
        _check(rows[..., column] >= 0, shape, f"composition: {name}", "must not be negative")
    _check((rows > 0).any(axis=-1), shape, "composition", "no component above zero")


def _texts(values: np.ndarray, text) -> np.ndarray:
    unique, inverse = np.unique(values, return_inverse=True)
    return np.array([text(int(v)) for v in unique] + [""], dtype=object)[inverse]


def _with_texts(out: Dict[str, np.ndarray]) -> Dict[str, np.ndarray]:
    columns = dict(out)
    columns["status"] = _texts(out["lStatus"], status_text)
    columns["flag_codes"] = _texts(out["flags"], _ext.flag_codes)
    return columns


def _frame(columns: Dict[str, np.ndarray]):
    import pandas as pd

    return pd.DataFrame({name: np.ravel(value) for name, value in columns.items()})


def gas(
    composition: Composition,
    pressure: ArrayLike,
    temperature: ArrayLike,
    *,
    reference: ArrayLike = 0,
    base_pressure: Optional[ArrayLike] = None,
    base_temperature: Optional[ArrayLike] = None,
    composition_unit: Literal["percent", "fraction"] = "percent",
    plenum_velocity: ArrayLike = 0.0,
    threads: int = 1,
    frame: bool = False,
) -> Union[Result, "pandas.DataFrame"]:  # noqa: F821
    """Gas states: every AGA 8 DETAIL and AGA 10 result, the critical flow function of a sonic
    nozzle and the molar heating values, row by row.

    Parameters
    ----------
    composition
        A mapping of component names (see :func:`component_index`) to amounts, each a number or
        an array; or an array whose last axis holds the 21 amounts in the order of
        :data:`COMPONENTS`. Amounts in mole percent, or mole fractions with
        ``composition_unit="fraction"``. They must be finite and not negative; a sum other than
        100 % is calculated and flagged (``composition_sum``).
    pressure
        Flowing pressure, absolute [Pa].
    temperature
        Flowing temperature [K].
    reference
        Reference-condition code: 0 (293.15 K, 101325 Pa; heating values at combustion 0 °C),
        1 (288.15 K; 15 °C), 2 (273.15 K; 20 °C). Any other code takes ``base_pressure`` [Pa]
        and ``base_temperature`` [K] and gives no heating values.
    plenum_velocity
        Gas velocity in the plenum upstream of the nozzle [m/s], for the critical flow function.
    threads
        Threads to calculate on (0: one per core). The values do not depend on it.
    frame
        Return a pandas DataFrame (one row a state, inputs broadcast flat) instead of a dict.

    All numeric arguments broadcast against each other (and against the leading axes of the
    composition) as NumPy arrays do.

    Returns
    -------
    dict of arrays of the broadcast shape (or a DataFrame)
        The gas record's fields (:data:`GAS_FIELDS`: ``dMrx``, ``dZf``, ``dRhof``, ``dSOS``,
        ``dCstar``, ``dHhvMol`` ...), ``lStatus`` (9000 normal), ``flags`` (range flags, bit n
        for ``FLAGS[n]``) and ``doubtful`` (status not normal, or a flag that makes the result
        doubtful). The frame adds ``status`` (in words) and ``flag_codes`` (codes joined by ``;``).

    Raises
    ------
    ValueError
        For bad input, naming the argument and the first bad row: a pressure, temperature or
        base condition not above zero or not finite, a composition value that is negative or
        not finite, no component above zero, an unknown component, a code that is no whole
        number, base conditions given for codes 0, 1, 2 or missing for the others.

    Example
    -------
    >>> r = pelorix.gas({"methane": 96.5, "ethane": 1.8, "nitrogen": 1.7}, 5e6, [280.0, 290.0])
    >>> r["dZf"], r["lStatus"]
    """
    threads = _threads(threads)
    mixture = _composition(composition, composition_unit)
    p = _numbers(pressure, "pressure")
    t = _numbers(temperature, "temperature")
    code = _numbers(reference, "reference")
    v = _numbers(plenum_velocity, "plenum_velocity")
    given = [a for a in (p, t, code, v)]
    pb = tb = None
    if base_pressure is not None:
        pb = _numbers(base_pressure, "base_pressure")
        given.append(pb)
    if base_temperature is not None:
        tb = _numbers(base_temperature, "base_temperature")
        given.append(tb)
    try:
        shape = np.broadcast_shapes(mixture.shape[:-1], *(a.shape for a in given))
    except ValueError:
        raise ValueError(
            "composition, pressure, temperature, reference, base conditions and plenum_velocity "
            "do not broadcast to one shape: " + ", ".join(str(a.shape) for a in [mixture[..., 0]] + given)
        ) from None

    _check_composition(mixture, shape)
    _check(np.isfinite(p) & (p > 0), shape, "pressure", "must be a finite number above zero [Pa]")
    _check(np.isfinite(t) & (t > 0), shape, "temperature", "must be a finite number above zero [K]")
    _check(np.isfinite(v), shape, "plenum_velocity", "not a finite number [m/s]")
    _check(
        np.isfinite(code) & (code == np.round(code)) & (np.abs(code) < 2**31),
        shape,
        "reference",
        "must be a whole number (reference-condition code)",
    )
    # Codes 0, 1, 2 fix the base conditions; any other code takes them from the caller.
    fixed = (code >= 0) & (code <= 2)
    table = np.array([[101325.0, 293.15], [101325.0, 288.15], [101325.0, 273.15]])
    fixed_base = table[np.where(fixed, code, 0).astype(np.intp)]
    base = []
    for column, (name, value, unit) in enumerate((("base_pressure", pb, "Pa"), ("base_temperature", tb, "K"))):
        if value is None:
            _check(fixed, shape, name, "missing: needed for a reference-condition code other than 0, 1, 2")
            base.append(fixed_base[..., column])
            continue
        _check(~fixed, shape, name, "reference-condition codes 0, 1, 2 fix the base conditions")
        _check(np.isfinite(value) & (value > 0), shape, name, f"must be a finite number above zero [{unit}]")
        base.append(value)

    rows = int(np.prod(shape))
    mixture_rows = _composition_rows(mixture, shape, 1.0)
    if composition_unit == "percent":
        mixture_rows = mixture_rows / 100.0  # by division, as the command line converts percent
    out = _ext.gas_rows(rows, mixture_rows, _rows(base[0], shape), _rows(base[1], shape), _rows(p, shape),
                        _rows(t, shape), _rows(code, shape), _rows(v, shape), threads)
    out["doubtful"] = _doubtful(out["lStatus"], out["flags"])
    if frame:
        return _frame(_with_texts(out))
    return {name: value.reshape(shape) for name, value in out.items()}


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
    threads: int = 1,
    frame: bool = False,
    **other_fields: ArrayLike,
) -> Union[Result, "pandas.DataFrame"]:  # noqa: F821
    """Orifice meter runs (ISO 5167-2), with the gas state through the critical flow function.

    The keywords are the input fields of the flow record, in the units the record takes:

    - ``dPf`` static pressure [MPa], gauge when ``dPfType`` is 0 (the default; then ``dPatm``,
      the atmospheric pressure [MPa], is required), absolute otherwise;
    - ``dTf`` flowing temperature [°C]; ``dDp`` differential pressure [kPa];
    - ``dPipeD``, ``dOrificeD`` pipe and bore diameters at 20 °C [mm];
    - ``dCbtj`` reference-condition code (0, 1, 2; another code needs ``dPb_M`` [Pa] and
      ``dTb_M`` [K]); ``dPtmode`` tappings (0 flange, 1 corner, 2 D and D/2); ``dPipeType``
      0-11; ``dPipeMaterial``, ``dOrificeMaterial`` 0-14 (see :data:`FLOW_INPUTS`). A code
      outside its table is calculated and flagged;
    - ``dPb_E``, ``dTb_E``, ``dMeterType``, ``dCoreType``, ``dMeterFactor``, ``dPulseNum`` are
      accepted and not used by the calculation.

    ``composition`` as in :func:`gas` (mole percent by default; fractions are multiplied by
    100 for the record). All values broadcast against each other.

    Returns
    -------
    dict of arrays of the broadcast shape (or a DataFrame with ``frame=True``)
        ``flow.<field>`` for the flow record after the calculation (:data:`FLOW_OUTPUTS`: SI
        units, bores at flowing temperature, ``flow.dVFlowb`` [m³/s], ``flow.dMFlowb`` [kg/s],
        ``flow.dEFlowb`` [MJ/s] ...), ``gas.<field>`` for the gas record, ``lStatus``,
        ``flags`` and ``doubtful`` as in :func:`gas`.

    Raises
    ------
    ValueError
        For bad input, naming the field and the first bad row: a value that is not a finite
        number, a code that is no whole number, a diameter not above zero, a negative ``dDp``,
        an absolute pressure not above zero, a missing ``dPatm``, ``dPb_M`` or ``dTb_M``, an
        unknown field.
    """
    threads = _threads(threads)
    for name in other_fields:
        if name not in FLOW_INPUTS or name in ("dNG_Compents",):
            raise ValueError(f"{name}: unknown field: not an input field of the flow record")
    values: Dict[str, Optional[ArrayLike]] = dict(other_fields)
    values.update(
        dPf=dPf, dTf=dTf, dDp=dDp, dPipeD=dPipeD, dOrificeD=dOrificeD, dPatm=dPatm, dPfType=dPfType,
        dCbtj=dCbtj, dPb_M=dPb_M, dTb_M=dTb_M, dPtmode=dPtmode, dPipeType=dPipeType,
        dPipeMaterial=dPipeMaterial, dOrificeMaterial=dOrificeMaterial,
    )
    arrays = {name: _numbers(value, name) for name, value in values.items() if value is not None}
    mixture = _composition(composition, composition_unit)
    try:
        shape = np.broadcast_shapes(mixture.shape[:-1], *(a.shape for a in arrays.values()))
    except ValueError:
        raise ValueError(
            "the inputs do not broadcast to one shape: "
            + ", ".join(f"{name} {a.shape}" for name, a in arrays.items())
        ) from None
    _check_composition(mixture, shape)
    for name, a in arrays.items():
        _check(np.isfinite(a), shape, name, "not a finite number")
        if name in _FLOW_CODES:
            _check((a == np.round(a)) & (np.abs(a) < 2**31), shape, name, "must be a whole number (a code)")
    for name in ("dPipeD", "dOrificeD"):
        _check(arrays[name] > 0, shape, name, "must be above zero")
    _check(arrays["dDp"] >= 0, shape, "dDp", "must not be negative")
    gauge = np.broadcast_to(arrays["dPfType"] == 0, shape)
    if "dPatm" not in arrays:
        _check(~gauge, shape, "dPatm", "missing: needed for a gauge static pressure (dPfType 0)")
        arrays["dPatm"] = np.zeros(())
    absolute = np.where(gauge, arrays["dPf"] + arrays["dPatm"], arrays["dPf"])
    _check(absolute > 0, shape, "dPf", "absolute pressure (dPf, plus dPatm when gauge) must be above zero")
    fixed = np.broadcast_to((arrays["dCbtj"] >= 0) & (arrays["dCbtj"] <= 2), shape)
    for name in ("dPb_M", "dTb_M"):
        if name not in arrays:
            _check(fixed, shape, name, "missing: needed for a reference-condition code other than 0, 1, 2")
            arrays[name] = np.zeros(())
        else:
            _check(fixed | (arrays[name] > 0), shape, name, "must be above zero")

    percent = _composition_rows(mixture, shape, 1.0 if composition_unit == "percent" else 100.0)
    inputs = {name: _rows(arrays.get(name, 0.0), shape) for name in FLOW_INPUTS}
    out = _ext.orifice_rows(int(np.prod(shape)), inputs, percent, threads)
    out["doubtful"] = _doubtful(out["lStatus"], out["flags"])
    if frame:
        return _frame(_with_texts(out))
    return {name: value.reshape(shape) for name, value in out.items()}


#: Result columns of ``pelorix batch`` after the input columns.
BATCH_COLUMNS: Tuple[str, ...] = tuple(_ext.batch_result_header()) + ("error",)


def batch(df: "pandas.DataFrame", *, threads: int = 1, errors: Literal["raise", "keep"] = "raise") -> "pandas.DataFrame":  # noqa: F821
    """Meter runs of a DataFrame with the columns of a ``pelorix batch`` CSV file: one run a
    row, the input fields of the flow record (``dPf``, ``dTf``, ``dDp``, ``dPipeD``,
    ``dOrificeD``, ...) and one column a component in mole percent, named as the command line
    accepts them (case-insensitive; ``methane``, ``CO2``, ``C2``, ...).

    A cell is a number in the record's unit (``dPf`` in MPa, ``dTf`` in °C, ``dDp`` in kPa,
    diameters in mm) or a text as in the CSV file, optionally with a unit (``"45bar"``,
    ``"5C"``, ``"10.02in"``). A missing value (NaN, None or an empty text) is an empty cell.

    Returns the input columns unchanged, then the output columns of ``pelorix batch`` with the
    same values, bit for bit: ``flow.<field> [unit]``, ``gas.<field> [unit]`` (floats),
    ``gas.lStatus`` (nullable integer), ``status``, ``flags`` (codes joined by ``;``),
    ``outcome`` (``ok``, ``doubtful`` or ``error``) and ``error``. A numeric cell is read as the
    double it holds; to reproduce a CSV file bit for bit, read it with ``dtype=str`` and
    ``keep_default_na=False`` (or ``float_precision="round_trip"``).

    Parameters
    ----------
    threads
        Threads to calculate on (0: one per core); the values do not depend on it.
    errors
        ``"raise"`` (default): a bad row raises ``ValueError`` naming the row (its index label)
        and the fields. ``"keep"``: bad rows are returned as the command line writes them, with
        ``outcome`` ``error`` and the reason in ``error``.

    A bad header (an unknown or repeated column, a missing required column, no component)
    always raises ``ValueError``.
    """
    import pandas as pd

    threads = _threads(threads)
    if errors not in ("raise", "keep"):
        raise ValueError(f"errors: expected 'raise' or 'keep', got {errors!r}")
    names = [str(c).strip(" \t") for c in df.columns]
    problems = _ext.batch_header(names)
    if problems:
        raise ValueError("; ".join(problems))
    columns = []
    for label in df.columns:
        column = df[label]
        if column.dtype.kind in "fiub":
            columns.append(np.ascontiguousarray(column.to_numpy(dtype=np.float64, na_value=np.nan)))
        else:
            cells = column.to_numpy(dtype=object)
            columns.append(["" if _missing(c) else (c if isinstance(c, str) else _cell_text(c)) for c in cells])
    out = _ext.batch_rows(names, columns, threads)
    calculated = out.pop("calculated")
    if errors == "raise" and not calculated.all():
        bad = np.flatnonzero(~calculated)
        shown = "; ".join(f"row {df.index[i]!r}: {out['error'][i]}" for i in bad[:5])
        more = f" (and {len(bad) - 5} more rows)" if len(bad) > 5 else ""
        raise ValueError(shown + more)
    for name in ["gas.lStatus"] + [f"gas.{code}" for code in _GAS_CODES]:
        codes = pd.array(np.where(calculated, out[name], 0).astype(np.int32), dtype="Int32")
        codes[~calculated] = pd.NA
        out[name] = codes
    result = pd.DataFrame({name: out[name] for name in BATCH_COLUMNS}, index=df.index)
    for name in BATCH_COLUMNS:
        if result[name].dtype == object:
            result[name] = result[name].astype(object)
    return pd.concat([df, result], axis=1)


def _missing(cell: Any) -> bool:
    if cell is None:
        return True
    if isinstance(cell, float) and math.isnan(cell):
        return True
    try:
        import pandas as pd

        return cell is pd.NA or cell is pd.NaT
    except ImportError:  # pragma: no cover
        return False


def _cell_text(cell: Any) -> str:
    if isinstance(cell, (float, np.floating)):
        return repr(float(cell))
    if isinstance(cell, (bool, np.bool_)):
        return str(int(cell))
    return str(cell)
