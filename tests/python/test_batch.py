"""pelorix.batch and pelorix.dask.batch against the command line's batch, bit for bit."""
import io
import os
import subprocess

import numpy as np
import pandas as pd
import pytest

import pelorix
from conftest import SOURCE_DIR, tool

BAD_ROWS = SOURCE_DIR / "tests/cli/runs_bad_rows.csv"


def generated_runs(tmp_path, rows):
    generator = tool("PELORIX_METER_RUNS")
    path = tmp_path / "runs.csv"
    path.write_bytes(subprocess.run([generator, str(rows)], capture_output=True, check=True).stdout)
    return path


def command_line(path, tmp_path, jobs=2):
    out = tmp_path / "out.csv"
    run = subprocess.run([tool("PELORIX_CLI"), "batch", "--input", str(path), "--output", str(out), "--jobs", str(jobs)],
                         capture_output=True, text=True)
    assert run.returncode in (0, 1, 2), run.stderr
    return pd.read_csv(out, dtype=str, keep_default_na=False)


def result_columns(frame, inputs):
    return list(frame.columns)[len(inputs.columns):]


def assert_same_as_command_line(result, expected, inputs):
    assert list(result.columns) == list(expected.columns)
    assert len(result) == len(expected)
    assert result_columns(result, inputs)[-5:] == ["gas.lStatus", "status", "flags", "outcome", "error"]
    for name in result_columns(result, inputs):
        ours = result[name]
        theirs = expected[name]
        if ours.dtype == np.float64:
            # The command line writes the shortest text that reads back as the same double.
            values = np.array([float(c) if c != "" else np.nan for c in theirs])
            assert values.tobytes() == ours.to_numpy().tobytes(), name
        elif str(ours.dtype) == "Int32":
            assert [("" if pd.isna(v) else str(v)) for v in ours] == list(theirs), name
        else:
            assert list(ours) == list(theirs), name


def test_generated_runs_equal_the_command_line_bit_for_bit(tmp_path):
    path = generated_runs(tmp_path, 300)
    expected = command_line(path, tmp_path)
    inputs = pd.read_csv(path, dtype=str, keep_default_na=False)
    as_text = pelorix.batch(inputs, threads=3)
    assert_same_as_command_line(as_text, expected, inputs)
    # Numeric columns, read as the doubles of the text, give the same values.
    as_numbers = pelorix.batch(pd.read_csv(path, float_precision="round_trip"))
    for name in result_columns(as_text, inputs):
        a, b = as_numbers[name], as_text[name]
        assert (a.to_numpy().tobytes() == b.to_numpy().tobytes()) if a.dtype == np.float64 else a.equals(b), name


def test_bad_rows_are_kept_as_the_command_line_writes_them(tmp_path):
    expected = command_line(BAD_ROWS, tmp_path)
    frame = pd.read_csv(BAD_ROWS, dtype=str, keep_default_na=False)
    result = pelorix.batch(frame, errors="keep")
    # A record with too few fields is a fault of the file that a frame cannot have.
    short = expected["error"].str.startswith("expected ")
    assert short.sum() == 1
    assert_same_as_command_line(result[~short.to_numpy()], expected[~short], frame)
    assert (result["outcome"] == "error").sum() >= 2
    with pytest.raises(ValueError) as error:
        pelorix.batch(frame)
    assert "dPf: '2,5' is not a number (row 1)" in str(error.value)


def test_row_errors_name_the_index_label_and_the_field():
    frame = pd.DataFrame(
        {"dPf": [1.48, 1.5], "dPatm": [0.0981, 0.0981], "dTf": [15.0, 15.0], "dDp": [12.5, 0.0],
         "dPipeD": ["259.38", "10.02in"], "dOrificeD": [150.25, 120.0], "methane": [95, 95], "C2": [5, 5]},
        index=["meter-a", "meter-b"])
    with pytest.raises(ValueError) as error:
        pelorix.batch(frame)
    assert "dDp: must be above zero (row 'meter-b')" in str(error.value)
    kept = pelorix.batch(frame, errors="keep")
    assert list(kept["outcome"]) == ["ok", "error"] and list(kept.index) == ["meter-a", "meter-b"]
    # A missing value of any kind is an empty cell.
    for missing in (None, np.nan, pd.NA, ""):
        gap = frame.astype({"dOrificeD": object})
        gap.loc["meter-b", ["dDp", "dOrificeD"]] = [12.5, missing]
        assert pelorix.batch(gap, errors="keep")["error"].iloc[1] == "dOrificeD: missing", repr(missing)
    assert kept["flow.dPipeD [mm]"].iloc[0] > 259 and np.isnan(kept["flow.dPipeD [mm]"].iloc[1])


@pytest.mark.parametrize("columns,words", [
    ({"dPf": [1.0], "dTf": [15], "dDp": [10], "dPipeD": [100], "dOrificeD": [50], "dFlow": [1], "methane": [100],
      "other_columns": "refuse"}, ["dFlow", "unknown key"]),
    ({"dPf": [1.0], "dTf": [15], "dDp": [10], "dPipeD": [100], "dOrificeD": [50], "methane": [90], "CH4": [10]},
     ["CH4", "given twice"]),
    ({"dPf": [1.0], "dTf": [15], "dPipeD": [100], "dOrificeD": [50], "methane": [100]}, ["missing column dDp"]),
    ({"dPf": [1.0], "dTf": [15], "dDp": [10], "dPipeD": [100], "dOrificeD": [50]}, ["no component column"]),
])
def test_a_bad_header_raises_value_error_naming_the_column(columns, words):
    columns = dict(columns)
    other = columns.pop("other_columns", "pass")
    with pytest.raises(ValueError) as error:
        pelorix.batch(pd.DataFrame(columns), other_columns=other)
    for word in words:
        assert word in str(error.value)


def test_empty_frame_gives_the_result_columns():
    frame = pd.read_csv(BAD_ROWS, dtype=str, keep_default_na=False).iloc[:0]
    result = pelorix.batch(frame)
    full = pelorix.batch(pd.read_csv(BAD_ROWS, dtype=str, keep_default_na=False), errors="keep")
    assert len(result) == 0 and list(result.columns) == list(full.columns)


GAS_ROWS = """dPf,dTf,dCbtj,dPb,dTb,methane,ethane,nitrogen,CO2
750psia,65F,60F-14.73psia,,,96.5,1.8,1.2,0.5
5MPa,290K,0,,,90,6,3,1
1200psig,10C,1,,,94,3,2,1
8MPa,300K,3,101.325kPa,15C,88,8,3,0.9
"""


@pytest.mark.parametrize("options,keywords", [
    (["--units", "us", "--unit", "density=kg/m3"], dict(units="us", unit=["density=kg/m3"])),
    (["--iso6976", "--combustion", "15C", "--kind", "gas"], dict(iso6976=True, combustion="15C", kind="gas")),
    (["--metering", "60F", "--normalize"], dict(metering="60F", normalize=True)),
    (["--methods", "aga10", "--cstar"], dict(methods="aga10", cstar=True)),
    (["--cstar"], dict(cstar=True)),
])
def test_gas_rows_with_options_equal_the_command_line(tmp_path, options, keywords):
    path = tmp_path / "gases.csv"
    path.write_text(GAS_ROWS)
    out = tmp_path / "out.csv"
    run = subprocess.run([tool("PELORIX_CLI"), "batch", "--input", str(path), "--output", str(out),
                          "--atmospheric-pressure", "14.696psia", "--jobs", "1"] + options,
                         capture_output=True, text=True)
    assert run.returncode in (0, 1, 2), run.stderr
    expected = pd.read_csv(out, dtype=str, keep_default_na=False)
    inputs = pd.read_csv(path, dtype=str, keep_default_na=False)
    result = pelorix.batch(inputs, atmospheric_pressure="14.696psia", errors="keep", **keywords)
    assert_same_as_command_line(result, expected, inputs)
    assert (result["outcome"] != "error").sum() >= 3
    if "units" in keywords:
        assert "gas.dRhof [kg/m³]" in result.columns and any("[psia]" in c for c in result.columns)
    if "iso6976" in keywords or "metering" in keywords:
        assert len(result.columns) > len(pelorix.batch(inputs, atmospheric_pressure="14.696psia", errors="keep").columns)


def test_bad_options_raise_value_error_naming_the_option():
    inputs = pd.read_csv(io.StringIO(GAS_ROWS), dtype=str, keep_default_na=False)
    for keywords, words in ((dict(units="imperial"), "units"), (dict(unit=["flow=bushels"]), "unit"),
                            (dict(combustion="17C"), "combustion"), (dict(metering_pressure="2bar"), "metering_pressure"),
                            (dict(atmospheric_pressure="14.7psig"), "atmospheric_pressure"), (dict(kind="meter"), "kind")):
        with pytest.raises(ValueError, match=words):
            pelorix.batch(inputs, **keywords)
