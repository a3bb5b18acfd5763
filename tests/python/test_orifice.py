"""pelorix.orifice: the demonstration run's stated values, the command line's values bit for bit,
bad input and doubtful runs."""
import json
import subprocess

import numpy as np
import pytest

import pelorix
from conftest import DEMO_GAS, DEMO_RUN, SOURCE_DIR, same_bits, tool


def test_demonstration_run_reproduces_its_stated_values():
    r = pelorix.orifice(DEMO_GAS, **DEMO_RUN)
    # Bores at 288.15 K, diameter ratio and coefficients as stated for the demonstration.
    assert r["flow.dOrificeD"] == 150.24 and r["flow.dPipeD"] == 259.37
    assert r["flow.dBeta"] == 0.5792 and r["flow.dE"] == 1.0615 and r["flow.dFT"] == 1.0086
    assert r["flow.dPf"] == 1578100.0 and r["flow.dDp"] == 12500.0 and r["flow.dTf"] == 288.15
    assert r["flow.dPb_M"] == 101325.0 and r["flow.dTb_M"] == 293.15
    assert r["flow.dRoughNessPipe"] == 1.0
    assert abs(r["gas.dHhvMol"] - 960.426307) <= 0.5e-6
    # Energy flow: base volume flow times the ideal-gas molar density at base times Hs.
    assert abs(r["flow.dEFlowb"] - r["flow.dMFlowb"] / r["gas.dMrx"] * r["gas.dHhvMol"]) <= 1e-10 * r["flow.dEFlowb"]
    assert r["lStatus"] == 9000 and not r["doubtful"]


def test_values_equal_the_command_line_bit_for_bit():
    cli = tool("PELORIX_CLI")
    out = subprocess.run([cli, "orifice", "--input", str(SOURCE_DIR / "tests/cli/demo_run.json"), "--json"],
                         capture_output=True, text=True)
    assert out.returncode in (0, 1), out.stderr
    expected = json.loads(out.stdout)
    r = pelorix.orifice(DEMO_GAS, **DEMO_RUN)
    assert set(expected["flow"]) == set(pelorix.FLOW_OUTPUTS)
    for record in ("flow", "gas"):
        for field, value in expected[record].items():
            if field in ("adMixture", "lStatus"):
                continue
            assert same_bits(r[f"{record}.{field}"], np.nan if value is None else value), (record, field)


def test_runs_broadcast_and_threads_give_the_same_bits():
    dp = np.linspace(2.0, 60.0, 97)
    one = pelorix.orifice(DEMO_GAS, **{**DEMO_RUN, "dDp": dp})
    many = pelorix.orifice(DEMO_GAS, **{**DEMO_RUN, "dDp": dp}, threads=4)
    assert one["flow.dVFlowb"].shape == (97,)
    for field, values in one.items():
        assert values.tobytes() == many[field].tobytes(), field
    single = pelorix.orifice(DEMO_GAS, **{**DEMO_RUN, "dDp": dp[50]})
    assert same_bits(single["flow.dMFlowb"], one["flow.dMFlowb"][50])
    assert (np.diff(one["flow.dVFlowb"]) > 0).all()  # more differential pressure, more flow


BAD_RUNS = [
    (dict(dPipeD=[259.38, 0.0]), ["dPipeD", "above zero", "row 1"]),
    (dict(dDp=[12.5, 0.0]), ["dDp", "above zero", "row 1"]),
    (dict(dPatm=None), ["dPatm", "missing"]),
    (dict(dPfType=1, dPf=0.0, dPatm=None), ["dPf", "above zero"]),
    (dict(dCbtj=3), ["dPb_M", "missing"]),
    (dict(dCbtj=3, dPb_M=101325.0, dTb_M=-1.0), ["dTb_M", "above zero"]),
    (dict(dPtmode=0.5), ["dPtmode", "no tapping mode"]),
    (dict(dPipeMaterial=99), ["dPipeMaterial", "no material"]),
    (dict(dNG_Compents=1.0), ["dNG_Compents", "unknown field"]),
    (dict(dTf=[15.0, np.nan, 15.0]), ["dTf", "finite", "row 1"]),
    (dict(dFlange=1), ["dFlange", "unknown field"]),
]


@pytest.mark.parametrize("change,words", BAD_RUNS)
def test_bad_input_raises_value_error_naming_the_field_and_row(change, words):
    with pytest.raises(ValueError) as error:
        pelorix.orifice(DEMO_GAS, **{**DEMO_RUN, **change})
    for word in words:
        assert word in str(error.value)


def test_a_run_outside_the_iso_limits_is_calculated_and_flagged():
    r = pelorix.orifice(DEMO_GAS, **{**DEMO_RUN, "dOrificeD": [150.25, 220.0]})
    assert list(r["doubtful"]) == [False, True]
    assert pelorix.flag_codes(r["flags"][1]) == ["beta_range"] and r["flag_codes"][1] == "beta_range"
    frame = pelorix.orifice(DEMO_GAS, **{**DEMO_RUN, "dOrificeD": [150.25, 220.0]}, frame=True)
    assert list(frame["status"]) == ["normal", "normal"] and frame["flag_codes"][1] == "beta_range"


def test_flows_do_not_depend_on_the_methods_of_the_gas_properties():
    # The flows read only AGA 8 results and the heating value: the road of OFlowCal,
    # exact properties with exact C* and without C* give the same bits.
    runs = {**DEMO_RUN, "dDp": np.linspace(2.0, 60.0, 97), "dTf": np.linspace(-10.0, 40.0, 97)}
    aga10 = pelorix.orifice(DEMO_GAS, methods="aga10", **runs)
    for variant in (dict(), dict(cstar=False)):
        other = pelorix.orifice(DEMO_GAS, **variant, **runs)
        for field in pelorix.FLOW_OUTPUTS:
            assert other[f"flow.{field}"].tobytes() == aga10[f"flow.{field}"].tobytes(), (variant, field)
    assert np.isnan(pelorix.orifice(DEMO_GAS, cstar=False, **DEMO_RUN)["gas.dCstar"])


def test_standard_road_equals_the_command_line_bit_for_bit():
    cli = tool("PELORIX_CLI")
    out = subprocess.run([cli, "orifice", "--input", str(SOURCE_DIR / "tests/cli/demo_run.json"), "--road",
                          "standard", "--json"], capture_output=True, text=True)
    assert out.returncode in (0, 1), out.stderr
    expected = json.loads(out.stdout)
    r = pelorix.orifice(DEMO_GAS, **DEMO_RUN, road="standard")
    assert r["device"] == expected["device"] == "orifice_flange"
    assert r["status"] == expected["status"] and bool(r["doubtful"]) == expected["doubtful"]
    assert list(r["flags"][()]) == expected["flags"]
    numbers = [k for k, v in expected.items() if k != "status" and (v is None or type(v) in (int, float))]
    assert len(numbers) > 15
    for key in numbers:
        value = expected[key]
        assert same_bits(r[key], np.nan if value is None else value), key
    # The standard road differs from the rounded one of the same run, by little.
    rounded = pelorix.orifice(DEMO_GAS, **DEMO_RUN)
    assert r["mass_flow"] != rounded["flow.dMFlowb"]
    assert abs(r["mass_flow"] / rounded["flow.dMFlowb"] - 1) < 2e-3


def test_standard_road_rows_equal_single_runs_and_refusals():
    dp = np.array([5.0, 12.5, 40.0])  # kPa, one run a row
    run = dict(DEMO_RUN, dDp=dp)
    rows = pelorix.orifice(DEMO_GAS, **run, road="standard")
    assert rows["mass_flow"].shape == (3,)
    for i, one in enumerate(dp):
        single = pelorix.orifice(DEMO_GAS, **dict(DEMO_RUN, dDp=float(one)), road="standard")
        for key in ("mass_flow", "base_flow", "C", "epsilon", "ReD", "dp"):
            assert same_bits(rows[key][i], single[key][()]), (i, key)
    assert rows["dp"].tolist() == [5000.0, 12500.0, 40000.0]
    frame = pelorix.orifice(DEMO_GAS, **run, road="standard", frame=True)
    assert list(frame["mass_flow"]) == rows["mass_flow"].tolist() and list(frame["device"]) == ["orifice_flange"] * 3
    cases = [(dict(road="rounded"), "road"),
             (dict(dDp=-1.0, road="standard"), "dDp"),
             (dict(dOrificeD=300.0, road="standard"), "")]
    for change, word in cases:
        with pytest.raises(ValueError, match=word):
            pelorix.orifice(DEMO_GAS, **dict(DEMO_RUN, **change))
