"""pelorix.quality: the ISO 6976:2016 worked example, references as the command line writes
them or as numbers, rows, the heating values of a 60 °F base, and bad input."""
import json
import subprocess

import numpy as np
import pytest

import pelorix
from conftest import GULF_COAST, GULF_COAST_STATE, tool

# ISO 6976:2016, Annex D, example 1 (mole percent, standard uncertainties) and its printed values.
EXAMPLE_1 = {"methane": 93.3212, "ethane": 2.5656, "propane": 1.5368, "nitrogen": 1.0350, "CO2": 1.5414}
EXAMPLE_1_U = {"methane": 0.0346, "ethane": 0.0243, "propane": 0.0148, "nitrogen": 0.0195, "CO2": 0.0111}
PRINTED = [("dM", 17.388430, None, 0.5e-6), ("dZ", 0.99776224, None, 0.5e-8),
           ("dHcG", 906.179959, 0.615609872, 0.5e-6), ("dHmG", 52.113961, 0.024301, 0.5e-6),
           ("dHvG", 38.410611, 0.026267, 0.5e-6)]


def test_worked_example_reproduces_the_printed_values():
    q = pelorix.quality(EXAMPLE_1, EXAMPLE_1_U)
    assert q["status"] == "ok" and (q["combustion_C"], q["metering_C"], q["metering_kPa"]) == (15.0, 15.0, 101.325)
    for name, value, u, tolerance in PRINTED:
        assert abs(q[name] - value) <= tolerance, name
        if u is not None:
            assert abs(q["u." + name] - u) <= 0.5e-6, name


@pytest.mark.parametrize("arguments", [
    dict(combustion="15C", metering="15C", metering_pressure="101.325kPa"),
    dict(combustion=15.0, metering=15, metering_pressure=101.325),
    dict(reference=1),
    dict(reference="15C"),
    dict(combustion="59F", metering="288.15K", metering_pressure="14.6959487755psia"),
])
def test_references_as_texts_numbers_or_a_reference_condition(arguments):
    q = pelorix.quality(EXAMPLE_1, **arguments)
    assert abs(q["dHvG"] - 38.410611) <= 0.5e-6, arguments


def test_rows_and_the_60F_reference():
    rows = np.array([[EXAMPLE_1.get(name, 0.0) for name in ("methane", "nitrogen", "CO2", "ethane", "propane")]])
    full = np.zeros((2, 21))
    for k, name in enumerate(("methane", "nitrogen", "carbon dioxide", "ethane", "propane")):
        full[:, pelorix.component_index(name)] = rows[0, k]
    full[1] = 0
    full[1, 0] = 100.0
    q = pelorix.quality(full)
    assert q["dHvG"].shape == (2,) and abs(q["dHvG"][0] - 38.410611) <= 0.5e-6
    # Methane at 15 °C: Hc,G 891.51 kJ/mol of the standard's table.
    assert abs(q["dHcG"][1] - 891.51) <= 1e-9
    at60F = pelorix.quality({"methane": 100.0}, reference="60F")
    assert abs(at60F["dHcG"] - 891.46) <= 1e-9 and abs(at60F["metering_kPa"] - 101.56) < 0.01


def test_a_60F_base_gets_its_heating_values_from_the_quality():
    # The gas states at 60 °F and 14.73 psia take the ISO 6976:2016 values at 60 °F.
    state = pelorix.gas(GULF_COAST, **GULF_COAST_STATE)
    q = pelorix.quality(GULF_COAST, combustion="60F", metering="60F",
                        metering_pressure=GULF_COAST_STATE["base_pressure"] / 1000)
    assert state["dHhvMol"] == q["dHcG"] and state["dHhvVol"] == q["dHvG"]
    assert "heating_value_iso6976" in state["flag_codes"] and "heating_value_unavailable" not in state["flag_codes"]


def test_the_command_line_gives_the_same_values():
    out = subprocess.run([tool("PELORIX_CLI"), "quality", "--json", "-r", "60F", "--gas",
                          ",".join(f"{k}={v}" for k, v in GULF_COAST.items())], capture_output=True, text=True)
    assert out.returncode == 0, out.stderr
    printed = json.loads(out.stdout)["value"]
    q = pelorix.quality(GULF_COAST, reference="60F")
    for name, value in printed.items():
        assert q[name] == value, name


@pytest.mark.parametrize("call, message", [
    (lambda: pelorix.quality({"methane": 90.0}), "normalize=True"),
    (lambda: pelorix.quality({"metane": 100.0}), "did you mean 'methane'"),
    (lambda: pelorix.quality({"methane": 100.0}, combustion="30C"), "combustion"),
    (lambda: pelorix.quality({"methane": 100.0}, metering_pressure=5000.0), "metering_pressure"),
    (lambda: pelorix.quality({"methane": 100.0}, reference="7"), "reference"),
    (lambda: pelorix.quality({"methane": -1.0, "ethane": 101.0}), "negative"),
    (lambda: pelorix.quality({"methane": [99.0, 98.0], "benzene": [1.0, 2.0]}), "pelorix.quality_components.quality"),
])
def test_bad_input_is_refused_with_the_argument_named(call, message):
    with pytest.raises(ValueError, match=message.replace("(", r"\(").replace(")", r"\)")):
        call()


def test_a_compression_factor_not_above_0_9_withholds_the_real_gas_values():
    q = pelorix.quality({"n-decane": 100.0})
    assert q["status"] == "compression_factor" and np.isnan(q["dHvG"]) and q["dHvG_Ideal"] > 0
    assert pelorix.quality({"methane": 90.0, "ethane": 5.0}, normalize=True)["normalized"]
