"""Differential-pressure meter runs by the unrounded road: ISO 5167-2 orifice plates, ISO 5167-3
nozzles and Venturi nozzles, ISO 5167-4 classical Venturi tubes, ISO 5167-5 cone meters,
ISO 5167-6 wedge meters and the AGA Report No. 3 (1992) flange-tapped orifice, with the inverse
solves for the bore and the differential pressure (as ``pelorix meter`` computes them)."""

from __future__ import annotations

from typing import Any, Dict, Literal, Mapping, Optional, Union

from . import _pelorix as _ext

__all__ = ["meter", "DEVICES"]

#: The device codes, in the order of their numbers in PelorixMeter.h.
DEVICES = (
    "orifice_flange", "orifice_corner", "orifice_d_d2", "isa1932_nozzle", "long_radius_nozzle",
    "venturi_nozzle", "venturi_as_cast", "venturi_machined", "venturi_rough_welded", "cone",
    "wedge", "aga3_flange",
)

_PROPERTIES = {"exact": 0, "detail": 1, "aga10": 1}
_EOS = {"detail": 0, "gerg2008": 1}

Value = Union[float, int, str]


def _text(value: Value) -> str:
    if isinstance(value, bool):
        raise ValueError("a number or a text with its unit, not a truth value")
    if isinstance(value, int):
        return str(value)  # whole numbers stay whole: codes such as reference=1
    if isinstance(value, float):
        return repr(value)
    return str(value)


def meter(
    device: str,
    *,
    gas: Mapping[str, Value],
    D: Optional[Value] = None,
    p: Value,
    T: Value,
    d: Optional[Value] = None,
    dp: Optional[Value] = None,
    solve: Literal["flow", "bore", "dp"] = "flow",
    target_mass_flow: Optional[Value] = None,
    target_volume_flow: Optional[Value] = None,
    target_base_flow: Optional[Value] = None,
    methods: Union[Literal["exact", "detail"], int] = "exact",
    eos: Literal["detail", "gerg2008"] = "detail",
    **keys: Value,
) -> Dict[str, Any]:
    """One meter run (or its inverse solve) with the gas at the static tap by the chosen methods.

    Values are numbers in the unit of the key or texts with their unit ("150.25mm", "40bar",
    "15C", "12.5inH2O"): ``D``, ``d`` [mm] the pipe diameter and the size (bore, largest cone
    diameter, wedge opening height) at the reference temperature; ``p`` [Pa, absolute] the
    static pressure at the tap; ``T`` [K]; ``dp`` [kPa]; ``gas`` components by name in mole
    percent. Further keys (``C``, ``tap``, ``alpha_D``, ``alpha_d``, ``Tref``, ``roughness``,
    ``mu``, ``reference``, ``base_pressure``, ``base_temperature``) as ``pelorix meter --help``
    lists them. ``solve="bore"`` finds ``d`` and ``solve="dp"`` finds ``dp`` for one of the
    targets [kg/s, m³/s at flowing conditions, m³/s at base conditions].

    ``device="sonic"`` (ISO 9300 toroidal-throat nozzle: ``d`` the throat, ``D`` the upstream
    pipe if the static state is to be converted, ``p2`` the back pressure, ``inlet``),
    ``"linear"`` (turbine, rotary, diaphragm: ``volume`` or ``pulses`` with ``meter_factor``,
    uncertainties ``u_p``, ``u_T``, ``u_x_pct``, ``u_volume_pct``) and ``"ultrasonic"``
    (speed-of-sound check: ``sos`` or ``sos1`` .. ``sos8``, ``max_deviation_pct``,
    ``max_spread``) take the keys that ``pelorix meter --help`` lists for them.

    ``eos`` as ``--eos``: ``"detail"`` (AGA 8 DETAIL, the default) or ``"gerg2008"`` (GERG-2008,
    with ``methods="exact"``) for the gas at the tap.

    Returns a dict: ``device``, ``status``, ``status_text``, ``flags`` (codes), ``doubtful`` and
    the results in SI units (``mass_flow``, ``base_flow``, ``C``, ``epsilon``, ``beta``, ``ReD``,
    ``d``, ``dp`` ...). Raises ValueError for input that cannot be used.
    """
    properties = _PROPERTIES.get(methods) if isinstance(methods, str) else int(methods)
    if properties is None:
        raise ValueError(f"methods: one of {', '.join(_PROPERTIES)}, not {methods!r}")
    if eos not in _EOS:
        raise ValueError(f"eos: expected 'detail' or 'gerg2008', got {eos!r}")
    if eos == "gerg2008" and properties != _PROPERTIES["exact"]:
        raise ValueError("eos='gerg2008' takes methods='exact'")
    texts = [("device", str(device)), ("p", _text(p)), ("T", _text(T))]
    optional = dict(D=D, d=d, dp=dp, target_mass_flow=target_mass_flow, target_volume_flow=target_volume_flow,
                    target_base_flow=target_base_flow)
    texts += [(name, _text(value)) for name, value in optional.items() if value is not None]
    texts += [(name, _text(value)) for name, value in keys.items()]
    texts += [(name, _text(value)) for name, value in gas.items()]
    errors, status, status_text, values, flags, doubtful, code = _ext.meter_row(texts, properties, solve, _EOS[eos])
    if errors:
        raise ValueError("; ".join(errors))
    out: Dict[str, Any] = dict(device=code, status=status, status_text=status_text, flags=list(flags),
                               doubtful=bool(doubtful))
    out.update(values)
    return out
