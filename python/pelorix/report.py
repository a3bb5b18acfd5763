"""Calculation reports: the self-contained HTML page of one meter run or gas state, or the
summary page of a batch file, written by the same code as ``pelorix ... --report``."""
from __future__ import annotations

import json
import math
import os
from typing import Any, Dict, List, Mapping, Optional, Sequence, Tuple

from . import _pelorix as _ext


def _text(value: Any, name: str) -> str:
    if isinstance(value, str):
        return value
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise ValueError(f"{name}: expected a number or a text with a unit, got {value!r}")
    if isinstance(value, float) and not math.isfinite(value):
        raise ValueError(f"{name}: not a finite number")
    return repr(value) if isinstance(value, float) else str(value)


def _named(run: Mapping[str, Any]) -> Tuple[List[str], List[str]]:
    names, texts = [], []
    for key, value in run.items():
        if isinstance(value, Mapping):  # the composition as a run file nests it: dNG_Compents
            for component, x in value.items():
                names.append(str(component))
                texts.append(_text(x, f"{key}.{component}"))
        else:
            names.append(str(key))
            texts.append(_text(value, str(key)))
    return names, texts


def report(
    path: str,
    run: Optional[Mapping[str, Any]] = None,
    *,
    kind: Optional[str] = None,
    csv: Optional[str] = None,
    output: Optional[str] = None,
    units: str = "record",
    unit: Sequence[str] = (),
    methods: str = "exact",
    eos: str = "detail",
    iso6976: bool = False,
    normalize: bool = False,
    cstar: bool = False,
    jobs: int = 0,
) -> Dict[str, Any]:
    """Writes a calculation report to ``path``: one HTML page with inline CSS and SVG charts.

    With ``run`` (a mapping as a run file of ``pelorix orifice`` holds it: record input fields,
    components in mole percent as keys or nested under ``dNG_Compents``, ``u.*`` uncertainty
    inputs; values are numbers in the field's unit or texts with a unit, ``"1.48MPa"``): the page
    of that meter run (``kind="orifice"``, the default) or gas state (``kind="gas"``: ``dPf`` [Pa], ``dTf``
    [K], ``dCbtj``, ``dPb``, ``dTb`` and the components). Returns the calculation's JSON output
    (as ``pelorix orifice --json``) as a dict.

    With ``csv`` (a CSV file as ``pelorix batch`` reads it; ``kind`` "auto", the default,
    "orifice" or "gas"): the batch's summary page; ``output`` receives the rows' CSV (default: none kept).
    Returns the batch summary (as ``pelorix batch --json``) with ``exit_code`` (0 every row fine,
    1 a doubtful row, 2 a bad row) and ``messages`` (one line per bad row).

    ``units`` ("record", "si", "us") and ``unit`` (``["base_flow=MSCF/d"]``) choose the output
    units, ``methods`` ("exact", "aga10") the methods, ``eos`` ("detail", "gerg2008", with
    ``methods="exact"``) the equation of state, ``iso6976`` adds the ISO 6976 values.

    Raises ValueError for bad input, as the command line refuses it.
    """
    if methods not in ("exact", "aga10"):
        raise ValueError(f"methods: expected 'exact' or 'aga10', got {methods!r}")
    if eos not in ("detail", "gerg2008"):
        raise ValueError(f"eos: expected 'detail' or 'gerg2008', got {eos!r}")
    if eos == "gerg2008":
        methods += "/gerg2008"
    if (run is None) == (csv is None):
        raise ValueError("give either run (one calculation) or csv (a batch file)")
    if run is not None:
        kind = kind or "orifice"
        if kind not in ("orifice", "gas"):
            raise ValueError(f"kind: expected 'orifice' or 'gas', got {kind!r}")
        names, texts = _named(run)
        return json.loads(_ext.report_run(kind, names, texts, os.fspath(path), units, list(unit), methods,
                                          bool(iso6976), bool(normalize)))
    code, summary, messages = _ext.report_batch(os.fspath(csv), os.fspath(output) if output else os.devnull,
                                                os.fspath(path), kind or "auto",
                                                units, list(unit), methods, bool(cstar), bool(iso6976),
                                                bool(normalize), int(jobs))
    if not summary:
        raise ValueError(messages.strip().replace("pelorix: ", "") or "the batch could not be run")
    out = json.loads(summary)
    out["exit_code"] = code
    out["messages"] = [line[len("pelorix: "):] if line.startswith("pelorix: ") else line
                       for line in messages.splitlines() if line]
    return out
