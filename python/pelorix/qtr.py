"""Hourly and daily quantity transaction records (API MPMS 21.1) of one meter from one-second
samples, by the library's flow-computer layer.

:func:`qtr` takes a DataFrame of samples with a DatetimeIndex (UTC when naive) and columns
``hw``, ``pf`` (absolute), ``tf`` and optionally ``flags`` (bits 1 hw, 2 pf, 4 tf: the input
failed), ``rd`` (live relative density) and ``hv`` (live superior heating value, MJ/m³; where it
is a number, the energy is the volume times its flow-time average), ``pulses`` (a linear
meter's pulses of each sample, with ``"road": "linear"``), a configuration (the JSON object of ``pelorix qtr``, as a dict, a JSON text or a path)
and optionally configuration events (a DataFrame with a ``t_utc`` column or a DatetimeIndex,
and ``parameter``, ``old``, ``new``, ``user``, ``reason``). It returns the period records, the
daily records and the log as DataFrames indexed by the start of each record (UTC), with the
fields of ``qtr.jsonl``; values are unrounded.
"""
from __future__ import annotations

import json
import os
from collections import namedtuple
from typing import Any, Mapping, Optional, Union

import numpy as np

from . import _pelorix as _ext

__all__ = ["qtr", "QtrResult", "RECORD_FLAGS", "LOG_TYPES"]

QtrResult = namedtuple("QtrResult", ["hourly", "daily", "log"])

#: Record flags: bit -> name (as in the ``flags`` text of the files).
RECORD_FLAGS = {
    0x1: "no_flow",
    0x2: "no_data",
    0x4: "substituted",
    0x8: "cut_by_change",
    0x10: "partial",
    0x20: "imv_failed",
    0x40: "assumed_no_flow_means",
    0x80: "contract_hour_changed",
    0x100: "assumed_daily_weighting",
    0x200: "rejected_samples",
    0x400: "corrected",
    0x800: "live_energy",
}

#: Log entry types.
LOG_TYPES = {1: "change", 2: "no_data", 3: "substitution", 4: "rejected_sample", 5: "refused_change"}


def _seconds(index) -> np.ndarray:
    import pandas as pd

    idx = pd.DatetimeIndex(index)
    if idx.tz is None:
        idx = idx.tz_localize("UTC")
    return (idx.tz_convert("UTC").asi8 // 1_000_000_000).astype(np.int64)


def _config_text(config: Union[Mapping[str, Any], str, os.PathLike]) -> str:
    if isinstance(config, Mapping):
        return json.dumps(dict(config))
    text = os.fspath(config)
    if text.lstrip().startswith("{"):
        return text
    with open(text, encoding="utf-8") as f:
        return f.read()


def _frame(columns: dict, flags_key: str = "flags"):
    import pandas as pd

    data = dict(columns)
    start = pd.to_datetime(data.pop("start"), unit="s", utc=True)
    data["end"] = pd.to_datetime(data["end"], unit="s", utc=True)
    bits = data[flags_key]
    data["flag_names"] = ["|".join(n for b, n in RECORD_FLAGS.items() if int(v) & b) for v in bits]
    return pd.DataFrame(data, index=pd.DatetimeIndex(start, name="start"))


def qtr(frame, config, events=None) -> QtrResult:
    """Period (hourly) and daily records and the log of one meter; see the module's text."""
    import pandas as pd

    for column in ("hw", "pf", "tf"):
        if column not in frame.columns:
            raise ValueError(f"samples: the column {column!r} is needed")
    t = _seconds(frame.index)
    flags = frame["flags"].to_numpy(dtype=np.uint32) if "flags" in frame.columns else np.zeros(len(frame), np.uint32)
    ev = []
    if events is not None and len(events):
        times = _seconds(events["t_utc"] if "t_utc" in events.columns else events.index)
        for k, (_, row) in enumerate(events.iterrows()):
            ev.append((int(times[k]), str(row["parameter"]), float(row.get("old", np.nan)), float(row["new"]),
                       str(row.get("user", "")), str(row.get("reason", ""))))
    periods, days, log = _ext.qtr_run(
        _config_text(config),
        t,
        frame["hw"].to_numpy(dtype=float),
        frame["pf"].to_numpy(dtype=float),
        frame["tf"].to_numpy(dtype=float),
        flags,
        frame["rd"].to_numpy(dtype=float) if "rd" in frame.columns else np.empty(0),
        frame["hv"].to_numpy(dtype=float) if "hv" in frame.columns else np.empty(0),
        frame["pulses"].to_numpy(dtype=float) if "pulses" in frame.columns else np.empty(0),
        ev,
    )
    entries = pd.DataFrame(log, columns=["type", "t", "to", "parameter", "old", "new", "stated_old", "user", "reason",
                                         "config_version"])
    entries["type"] = entries["type"].map(LOG_TYPES)
    entries.index = pd.DatetimeIndex(pd.to_datetime(entries.pop("t"), unit="s", utc=True), name="time")
    entries["to"] = pd.to_datetime(entries["to"], unit="s", utc=True)
    return QtrResult(_frame(periods), _frame(days), entries)
