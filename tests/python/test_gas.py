"""pelorix.gas: published values, the command line's values bit for bit, broadcasting, threads,
bad input and doubtful results."""
import json
import subprocess
import threading

import numpy as np
import pytest

import pelorix
from conftest import DEMO_GAS, GULF_COAST, GULF_COAST_STATE, LBM_PER_FT3, PSI, same_bits, tool


def test_gulf_coast_gas_reproduces_the_published_table():
    # AGA Report No. 8 (1994), Table A.3-1: Z 0.897619, rho 2.49294 lbm/ft³, Fpv 1.05436.
    r = pelorix.gas(GULF_COAST, **GULF_COAST_STATE)
    assert r["lStatus"] == 9000
    assert abs(r["dZf"] - 0.897619) <= 0.5e-6
    assert abs(r["dRhof"] / LBM_PER_FT3 - 2.49294) <= 0.5e-5
    assert abs(r["dFpv"] - 1.05436) <= 0.5e-5
    # The same gas as mole fractions in component order gives the same bits.
    row = np.zeros(21)
    for name, value in GULF_COAST.items():
        row[pelorix.component_index(name)] = value / 100
    by_row = pelorix.gas(row, composition_unit="fraction", **GULF_COAST_STATE)
    for field in pelorix.GAS_FIELDS:
        assert same_bits(by_row[field], r[field]), field


def test_demonstration_gas_heating_values_and_critical_flow_function():
    # Molar heating values stated for the demonstration gas at combustion 0 °C, and its
    # critical flow function at 288.15 K, 1578100 Pa: 0.6796994 by the isentropic search of
    # Crit, 0.6795595 where the same search converges, which the exact throat gives.
    exact = pelorix.gas(DEMO_GAS, 1578100.0, 288.15, reference=0)
    aga10 = pelorix.gas(DEMO_GAS, 1578100.0, 288.15, reference=0, methods="aga10")
    for r in (exact, aga10):
        assert abs(r["dHhvMol"] - 960.426307) <= 0.5e-6
        assert abs(r["dLhvMol"] - 866.409227) <= 0.5e-6
        assert r["dPb"] == 101325.0 and r["dTb"] == 293.15 and r["lStatus"] == 9000
    assert abs(aga10["dCstar"] - 0.6796994) <= 0.5e-7
    assert abs(exact["dCstar"] - 0.6795595) <= 0.5e-7
    # AGA 8 results do not depend on the method of the AGA 10 properties.
    assert exact["dZf"] == aga10["dZf"] and exact["dRhof"] == aga10["dRhof"]
    without = pelorix.gas(DEMO_GAS, 1578100.0, 288.15, cstar=False)
    assert np.isnan(without["dCstar"]) and without["dSOS"] == exact["dSOS"]


def test_values_equal_the_command_line_bit_for_bit():
    cli = tool("PELORIX_CLI")
    out = subprocess.run(
        [cli, "gas", "--gas", ",".join(f"{k}={v}" for k, v in DEMO_GAS.items()), "--pressure", "4.2MPa",
         "--temperature", "301.5K", "--reference", "1", "--plenum-velocity", "12.5", "--json"],
        capture_output=True, text=True)
    assert out.returncode in (0, 1), out.stderr
    expected = json.loads(out.stdout)
    r = pelorix.gas(DEMO_GAS, 4.2e6, 301.5, reference=1, plenum_velocity=12.5)
    fields = {**expected["gas"]}
    assert set(pelorix.GAS_FIELDS) <= set(fields)
    for field in pelorix.GAS_FIELDS:
        value = fields[field]
        assert same_bits(r[field], np.nan if value is None else value), field
    assert r["lStatus"] == expected["lStatus"]
    assert r["flag_codes"] == ";".join(f["code"] for f in expected["flags"])


def test_arguments_broadcast_and_each_element_is_its_own_state():
    pressures = np.array([[1e6], [6e6]])
    temperatures = np.array([270.0, 290.0, 310.0])
    ethane = np.array([4.0, 8.0, 12.0])
    grid = pelorix.gas({"methane": 100 - ethane, "ethane": ethane}, pressures, temperatures)
    assert grid["dZf"].shape == (2, 3) and grid["flags"].dtype == np.uint64
    for i in range(2):
        for j in range(3):
            one = pelorix.gas({"methane": 100 - ethane[j], "ethane": ethane[j]}, pressures[i, 0], temperatures[j])
            for field in ("dZf", "dSOS", "dCstar", "dHhvMol", "lStatus", "flags"):
                assert same_bits(grid[field][i, j], one[field]), (field, i, j)
    frame = pelorix.gas({"methane": 100 - ethane, "ethane": ethane}, pressures, temperatures, frame=True)
    assert len(frame) == 6 and same_bits(frame["dZf"].to_numpy(), grid["dZf"].ravel())
    assert list(frame["status"].unique()) == ["normal"]


def varied_states(n, seed):
    rng = np.random.default_rng(seed)
    ethane = rng.uniform(0, 10, n)
    nitrogen = rng.uniform(0, 5, n)
    return (
        {"methane": 100 - ethane - nitrogen, "ethane": ethane, "nitrogen": nitrogen},
        rng.uniform(0.2e6, 12e6, n),
        rng.uniform(260, 330, n),
    )


def test_threads_give_the_same_bits_as_one_thread():
    composition, p, t = varied_states(97, 1)
    one = pelorix.gas(composition, p, t, threads=1)
    for threads in (3, 0):
        many = pelorix.gas(composition, p, t, threads=threads)
        for field, values in one.items():
            assert same_bits(many[field], values) if values.dtype == np.float64 else (many[field] == values).all(), field


def test_the_calculation_releases_the_interpreter_lock():
    # While a Python thread calculates, the main thread keeps running Python code: with the lock
    # held for the whole call it could not count at all until the call returned.
    composition, p, t = varied_states(600, 2)
    results = {}
    worker = threading.Thread(target=lambda: results.update(pelorix.gas(composition, p, t)))
    count = 0
    worker.start()
    while worker.is_alive():
        count += 1
    worker.join()
    assert results["dZf"].shape == (600,)
    assert count > 10000


def test_calls_from_several_python_threads_keep_their_own_engines():
    states = [varied_states(40, seed) for seed in range(4)]
    expected = [pelorix.gas(*s) for s in states]
    got = [None] * 4

    def run(k):
        got[k] = pelorix.gas(*states[k])

    threads = [threading.Thread(target=run, args=(k,)) for k in range(4)]
    for th in threads:
        th.start()
    for th in threads:
        th.join()
    for k in range(4):
        assert same_bits(got[k]["dCstar"], expected[k]["dCstar"]) and same_bits(got[k]["dZf"], expected[k]["dZf"])


BAD_INPUT = [
    # (arguments changed from a valid call, words the message must hold)
    (dict(pressure=[1e6, 2e6, -5.0]), ["pressure", "row 2"]),
    (dict(temperature=[290.0, np.nan]), ["temperature", "row 1"]),
    (dict(composition={"methane": 90, "unobtainium": 10}), ["unknown component", "unobtainium"]),
    (dict(composition={"methane": 90, "C4H10": 10}), ["C4H10", "name the component"]),
    (dict(composition={"methane": 90, "CH4": 10}), ["methane", "given twice"]),
    (dict(composition={"methane": [90.0, -1.0], "ethane": 10}), ["composition: methane", "negative", "row 1"]),
    (dict(composition={"methane": [90.0, np.inf]}), ["composition: methane", "finite", "row 1"]),
    (dict(composition={"methane": 0.0}), ["composition", "sum to 0"]),
    (dict(composition={"methane": [90.0, 100.0], "ethane": [5.0, 0.0]}), ["composition", "95 %", "normalize=True", "row 0"]),
    (dict(composition=np.ones(20)), ["21 values"]),
    (dict(reference=1.5), ["reference", "no reference condition"]),
    (dict(reference=3), ["base_pressure", "missing"]),
    (dict(base_pressure=100000.0), ["base_pressure", "fixes the base pressure at 101325 Pa"]),
    (dict(reference=[3, 0], base_pressure=101325.0, base_temperature=288.15), ["base_temperature", "row 1"]),
    (dict(pressure=[1e6, 2e6], temperature=[280.0, 290.0, 300.0]), ["broadcast"]),
    (dict(pressure="high"), ["pressure", "numbers"]),
    (dict(threads=-1), ["threads"]),
    (dict(composition_unit="ppb"), ["composition_unit"]),
    (dict(methods="fast"), ["methods"]),
]


@pytest.mark.parametrize("change,words", BAD_INPUT)
def test_bad_input_raises_value_error_naming_the_field_and_row(change, words):
    args = dict(composition={"methane": 95.0, "ethane": 5.0}, pressure=5e6, temperature=290.0)
    args.update(change)
    with pytest.raises(ValueError) as error:
        pelorix.gas(**args)
    for word in words:
        assert word in str(error.value)


def test_a_doubtful_result_carries_its_flags_and_does_not_raise():
    r = pelorix.gas({"methane": [95.0, 85.0], "ethane": 5.0}, 5e6, [490.0, 290.0], normalize=True)
    assert list(r["doubtful"]) == [True, False]
    assert "temperature_range" in pelorix.flag_codes(r["flags"][0])
    # A composition of 90 % scaled to 100 % carries its note.
    assert r["flag_codes"][1] == "composition_normalized" and r["flags"][1] == 0
    scaled = pelorix.gas({"methane": 85.0 / 0.9, "ethane": 5.0 / 0.9}, 5e6, 290.0)
    assert abs(r["dZf"][1] - scaled["dZf"]) <= 1e-15
    # Without heating values for a reference code without a table: withheld, and said so.
    code3 = pelorix.gas({"methane": 95.0, "ethane": 5.0}, 5e6, 290.0, reference=3, base_pressure=101325.0,
                        base_temperature=288.15)
    assert np.isnan(code3["dHhvMol"]) and "heating_value_unavailable" in code3["flag_codes"]
    # A note of larger uncertainty alone is not doubtful.
    note = pelorix.gas({"methane": 95.0, "ethane": 5.0}, 15e6, 290.0)
    assert pelorix.flag_codes(note["flags"]) == ["pressure_uncertainty"] and not note["doubtful"]


def test_help_shows_arguments_and_units():
    doc = pelorix.gas.__doc__
    for words in ("composition", "pressure", "absolute [Pa]", "temperature", "[K]", "reference", "threads", "ValueError"):
        assert words in doc
    assert pelorix.gas.__annotations__["threads"] in (int, "int")
