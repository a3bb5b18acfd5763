"""One syntax in Python and on the command line: values with units and names in every function,
the bits of the numbers they stand for, refused types, pass-through columns of a batch, and
the package's public names."""
import numpy as np
import pandas as pd
import pytest

import pelorix
from conftest import DEMO_GAS, DEMO_RUN, GULF_COAST, PSI, same_bits

GAS = {"methane": 96.5, "ethane": 1.8, "nitrogen": 1.7}
T60F = (60.0 + 459.67) / 1.8


@pytest.mark.parametrize("texts, numbers", [
    (dict(pressure="5MPa", temperature="15C"), dict(pressure=5e6, temperature=288.15)),
    (dict(pressure=["5e6"], temperature="288.15K"), dict(pressure=[5e6], temperature=288.15)),
    (dict(pressure="5000 kPa", temperature="59F", reference="15C"), dict(pressure=5e6, temperature=288.15, reference=1)),
    (dict(pressure=[5e6, "6MPa"], temperature=288.15), dict(pressure=[5e6, 6e6], temperature=288.15)),
    (dict(pressure="5MPa", temperature=290.0, reference="60F"),
     dict(pressure=5e6, temperature=290.0, reference=3, base_pressure=14.73 * 6894.757293168361,
          base_temperature=T60F)),
    (dict(pressure="5MPa", temperature=290.0, reference=3, base_pressure="101.325kPa", base_temperature="15C"),
     dict(pressure=5e6, temperature=290.0, reference=3, base_pressure=101325.0, base_temperature=288.15)),
    (dict(pressure="700psig", temperature=290.0, atmospheric_pressure="14.7psia"),
     dict(pressure=714.7 * 6894.757293168361, temperature=290.0)),
])
def test_gas_reads_the_command_lines_values(texts, numbers):
    a, b = pelorix.gas(GAS, **texts), pelorix.gas(GAS, **numbers)
    for field in pelorix.GAS_FIELDS:
        assert np.allclose(a[field], b[field], rtol=1e-12, atol=0, equal_nan=True), field


def test_orifice_reads_a_run_files_values():
    named = pelorix.orifice(DEMO_GAS, **{**DEMO_RUN, "dPtmode": "corner", "dCbtj": "20C", "dPf": "1.48MPa",
                                          "dDp": "125mbar", "dOrificeD": "15.025cm"})
    coded = pelorix.orifice(DEMO_GAS, **{**DEMO_RUN, "dPtmode": 1})
    for field in ("flow.dVFlowb", "flow.dMFlowb", "flow.dCd"):
        assert abs(named[field] - coded[field]) <= 1e-13 * abs(coded[field]), field
    # A gauge unit sets the pressure type, as in a run file.
    gauge = pelorix.orifice(DEMO_GAS, **{**DEMO_RUN, "dPf": "214.65psig", "dPatm": "14.228psia", "dPfType": None})
    assert gauge["lStatus"] == 9000


def test_a_pressure_below_1_kPa_is_doubtful_not_refused():
    r = pelorix.gas(GAS, [5.0, 5e6], 288.15)
    assert list(r["doubtful"]) == [True, False]
    assert "pressure_below_1kPa" in r["flag_codes"][0] and "pressure_below_1kPa" not in r["flag_codes"][1]


@pytest.mark.parametrize("call, error, words", [
    (lambda: pelorix.gas(GAS, np.array([True, False]), 288.15), TypeError, ["pressure", "booleans"]),
    (lambda: pelorix.gas(GAS, np.array([5e6 + 0j]), 288.15), TypeError, ["pressure", "complex"]),
    (lambda: pelorix.gas(GAS, 5e6, True), TypeError, ["temperature", "booleans"]),
    (lambda: pelorix.gas(GAS, "high", 288.15), ValueError, ["pressure", "numbers"]),
    (lambda: pelorix.gas(GAS, "5MPa", "15 parsecs"), ValueError, ["temperature", "unknown unit"]),
    (lambda: pelorix.gas(GAS, "700psig", 288.15), ValueError, ["atmospheric_pressure"]),
    (lambda: pelorix.gas(GAS, 5e6, 288.15, reference="61F"), ValueError, ["reference"]),
    (lambda: pelorix.orifice(DEMO_GAS, **{**DEMO_RUN, "dPtmode": "sideways"}), ValueError, ["dPtmode"]),
    (lambda: pelorix.orifice(DEMO_GAS, **{**DEMO_RUN, "dMeterFactor": 1.002}), ValueError,
     ["dMeterFactor", "not used"]),
    (lambda: pelorix.orifice(DEMO_GAS, **{**DEMO_RUN, "dPatm": None, "dPfType": None, "dPf": 5.0}), ValueError,
     ["read as a gauge pressure", "dPfType 1"]),
    (lambda: pelorix.batch({"dPf": [1.0]}), TypeError, ["DataFrame", "dict"]),
])
def test_refused_values_are_named(call, error, words):
    with pytest.raises(error) as raised:
        call()
    for word in words:
        assert word in str(raised.value), (word, str(raised.value))


def meter_frame():
    frame = pd.DataFrame({**{k: [v, v] for k, v in DEMO_RUN.items()}, **{k: [v, v] for k, v in DEMO_GAS.items()}},
                         index=pd.Index(["run-7", "run-9"], name="run"))
    frame.insert(0, "timestamp", pd.to_datetime(["2026-12-01 06:00", "2026-12-01 07:00"]))
    frame["meter tag"] = ["FT-101", "FT-102"]
    frame["station"] = ["North", "North"]
    return frame


def test_batch_passes_columns_that_are_no_input():
    frame = meter_frame()
    out = pelorix.batch(frame)
    assert list(out.index) == ["run-7", "run-9"] and out.index.name == "run"
    pd.testing.assert_frame_equal(out[list(frame.columns)], frame)
    plain = pelorix.batch(frame.drop(columns=["timestamp", "meter tag", "station"]))
    for column in plain.columns:
        pd.testing.assert_series_equal(out[column], plain[column])


@pytest.mark.parametrize("change, error, words", [
    (lambda f: f, ValueError, ["meter tag", "unknown key"]),  # refused on request
    (lambda f: f.rename(columns={"methane": "methan"}), ValueError, ["methan", "did you mean 'methane'"]),
    (lambda f: f.rename(columns={"station": "meter tag"}), ValueError, ["meter tag", "more than once"]),
    (lambda f: f.assign(dPatm=[True, False]), TypeError, ["dPatm", "booleans"]),
    (lambda f: f.assign(dDp=[12.5 + 0j, 12.5]), TypeError, ["dDp", "complex"]),
])
def test_batch_refuses_near_misses_repeats_and_wrong_types(change, error, words):
    refuse = words[1] == "unknown key"
    with pytest.raises(error) as raised:
        pelorix.batch(change(meter_frame()), other_columns="refuse" if refuse else "pass")
    for word in words:
        assert word in str(raised.value), (word, str(raised.value))


def test_the_package_shows_its_public_names_and_documents_its_arguments():
    names = dir(pelorix)
    for public in ("gas", "orifice", "batch", "quality", "COMPONENTS", "FLAGS", "Flag", "__version__"):
        assert public in names
    for private in ("np", "Any", "Dict", "namedtuple", "annotations", "Mapping"):
        assert private not in names
    assert set(pelorix.__all__) <= set(names)
    for argument in ("base_pressure", "base_temperature", "composition_unit", "threads=0", "atmospheric_pressure"):
        assert argument in pelorix.gas.__doc__, argument
    assert "threads=0" in pelorix.batch.__doc__


def test_c6plus_of_a_gas_analysis_by_its_stated_split():
    split = "47.466/35.34/17.194"
    lumped = pelorix.gas({"methane": 95.0, "ethane": 4.9, "C6+": 0.1}, 5e6, 288.15, c6plus_split=split)
    named = pelorix.gas({"methane": 95.0, "ethane": 4.9, "n-hexane": 0.047466, "n-heptane": 0.03534,
                         "n-octane": 0.017194}, 5e6, 288.15)
    assert abs(lumped["dZf"] - named["dZf"]) <= 1e-15 and abs(lumped["dHhvMol"] - named["dHhvMol"]) <= 1e-12
    with pytest.raises(ValueError, match="c6plus_split="):
        pelorix.gas({"methane": 95.0, "ethane": 4.9, "C6+": 0.1}, 5e6, 288.15)
    with pytest.raises(ValueError, match="given twice"):
        pelorix.gas({"methane": 95.0, "ethane": 4.8, "C6+": 0.1, "C6": 0.1}, 5e6, 288.15, c6plus_split=split)
    with pytest.raises(ValueError, match="not 100 %"):
        pelorix.gas({"methane": 95.0, "ethane": 4.9, "C6+": 0.1}, 5e6, 288.15, c6plus_split="50/30/10")
    frame = pd.DataFrame({"dPf": ["5MPa"], "dTf": ["15C"], "methane": [95.0], "ethane": [4.9], "C6+": [0.1]})
    out = pelorix.batch(frame, c6plus_split=split)
    assert out["outcome"].iloc[0] == "ok" and abs(out["gas.dZf"].iloc[0] - named["dZf"]) <= 1e-15
    with pytest.raises(ValueError, match="c6plus_split="):
        pelorix.batch(frame)
