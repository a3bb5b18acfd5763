"""pelorix.qtr: the records of a DataFrame of samples with a DatetimeIndex equal those of the
command line for the same inputs; the averaging fixtures B and D; a spring day of the time-zone
database; pelorix.dask.qtr over several meters."""
import json
import os
import subprocess

import numpy as np
import pandas as pd
import pytest

import pelorix
import pelorix.dask
from conftest import tool

SOURCE = os.environ.get("PELORIX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
CONFIG = os.path.join(SOURCE, "tests", "cli", "qtr", "meter.json")


def samples(start, seconds, hw, pf=500.0, tf=55.0):
    index = pd.date_range(start, periods=seconds, freq="s", tz="UTC")
    return pd.DataFrame({"hw": np.broadcast_to(hw, seconds), "pf": np.broadcast_to(pf, seconds),
                         "tf": np.broadcast_to(tf, seconds)}, index=index)


def test_fixture_b_formulaic_and_linear():
    hw = np.r_[np.full(1800, 25.0), np.full(1800, 100.0)]
    frame = samples("2026-03-02T15:00:00Z", 3600, hw, 400.0, 60.0)
    with open(CONFIG) as f:
        config = json.load(f)
    config["time_zone"] = "UTC"
    hourly = pelorix.qtr(frame, config).hourly
    assert len(hourly) == 1
    row = hourly.iloc[0]
    assert row["flow_time_s"] == 3600
    assert row["average_extension"] == pytest.approx(150, rel=1e-12)
    assert row["hw_imv"] == pytest.approx(56.25, rel=1e-12)  # formulaic
    assert row["hw"] == pytest.approx(62.5, rel=1e-12)  # linear
    assert row["volume_m3"] == row["imv"] * row["iv"]


def test_fixture_d_no_flow_plain_means():
    frame = samples("2026-03-02T15:00:00Z", 3600, 0.0, 400 + 0.01 * np.arange(3600), 60.0)
    hourly = pelorix.qtr(frame, CONFIG).hourly
    row = hourly.iloc[0]
    assert row["iv"] == 0 and row["volume_m3"] == 0
    assert row["pf"] == pytest.approx(400 + 0.01 * 3599 / 2, rel=1e-12)
    assert "assumed_no_flow_means" in row["flag_names"]


def test_spring_day_and_events_match_the_command_line(tmp_path):
    start = pd.Timestamp("2026-03-07T15:00:00Z")  # 09:00 CST
    seconds = 23 * 3600 + 120
    i = np.arange(seconds)
    frame = samples(start, seconds, 60 + 30 * np.sin(i / 900.0), 500 + 3 * np.cos(i / 1300.0))
    events = pd.DataFrame({"t_utc": [pd.Timestamp("2026-03-08T01:30:00Z")], "parameter": ["dOrificeD"],
                           "old": [50.8], "new": [52.0], "user": ["tech7"], "reason": ["plate change"]})
    result = pelorix.qtr(frame, CONFIG, events)
    daily = result.daily
    first = daily.iloc[0]
    assert first["last_record"] - first["first_record"] + 1 == 24  # 23 hours and the cut at the change
    assert (first["end"] - daily.index[0]) == pd.Timedelta(hours=23)
    # pandas sums pairwise: equal to the last bits or so (the exact sum in order is a C++ test).
    assert first["volume_m3"] == pytest.approx(result.hourly["volume_m3"].iloc[:24].sum(), rel=1e-14)
    assert list(result.log["type"]) == ["change"]
    # The command line gives the same records for the same inputs.
    csv = tmp_path / "samples.csv"
    pd.DataFrame({"t_utc": (frame.index.asi8 // 10**9), "hw": frame["hw"], "pf": frame["pf"],
                  "tf": frame["tf"]}).to_csv(csv, index=False, float_format="%.17g")
    ev = tmp_path / "events.csv"
    ev.write_text("t_utc,parameter,old,new,user,reason\n2026-03-08T01:30:00Z,dOrificeD,50.8,52.0,tech7,plate change\n")
    out = tmp_path / "out"
    out.mkdir()
    subprocess.run([tool("PELORIX_CLI"), "qtr", "-s", str(csv), "-c", CONFIG, "-e", str(ev), "-d", str(out)],
                   check=True)
    cli = [json.loads(line) for line in (out / "qtr.jsonl").read_text().splitlines()]
    cli_hourly = [r for r in cli if r["kind"] == "hourly"]
    assert len(cli_hourly) == len(result.hourly)
    for mine, theirs in zip(result.hourly.itertuples(), cli_hourly):
        assert mine.volume_m3 == theirs["volume_m3"]
        assert mine.iv == theirs["iv"]


def test_live_heating_value_gives_the_energy():
    frame = samples("2026-03-02T15:00:00Z", 3600, 80.0)
    frame["hv"] = 39.5
    hourly = pelorix.qtr(frame, CONFIG).hourly
    row = hourly.iloc[0]
    assert row["hv_MJPerM3"] == 39.5
    assert row["energy_MJ"] == row["volume_m3"] * 39.5
    assert "live_energy" in row["flag_names"]


def test_linear_meter_pulses():
    frame = samples("2026-03-02T15:00:00Z", 3600, 0.0, 400.0, 60.0)
    frame["pulses"] = np.r_[np.zeros(1800), np.full(1800, 3.0)]
    with open(CONFIG) as f:
        config = json.load(f)
    config["road"] = "linear"
    volumes = []
    for factor in (0.028316846592, 2 * 0.028316846592):
        config["meter"]["dMeterFactor"] = factor
        row = pelorix.qtr(frame, config).hourly.iloc[0]
        assert row["pulses"] == 5400
        assert row["flow_time_s"] == 1800
        assert row["pf"] == 400 and row["tf"] == 60
        assert np.isnan(row["imv"])
        volumes.append(row["volume_m3"])
    assert volumes[1] == 2 * volumes[0]  # Vb = C·pulses·factor
    config["meter"]["dMeterFactor"] = 0
    with pytest.raises(ValueError):
        pelorix.qtr(frame, config)


def test_dask_over_meters():
    a = samples("2026-03-02T15:00:00Z", 7200, 50.0)
    b = samples("2026-03-02T15:00:00Z", 7200, 100.0)
    out = pelorix.dask.qtr({"a": (a, CONFIG, None), "b": (b, CONFIG, None)}, scheduler="synchronous")
    assert set(out) == {"a", "b"}
    # Twice the differential, √2 times the extension at the same static pressure.
    assert out["b"].hourly["iv"].iloc[0] == pytest.approx(np.sqrt(2) * out["a"].hourly["iv"].iloc[0], rel=1e-12)


def test_refuses_bad_inputs():
    frame = samples("2026-03-02T15:00:00Z", 10, 50.0)
    with pytest.raises(ValueError):
        pelorix.qtr(frame.drop(columns=["pf"]), CONFIG)
    with pytest.raises(ValueError):
        pelorix.qtr(frame, {"meter": {"dOrificeD": 50.8}, "period_min": 7})
