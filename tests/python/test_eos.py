"""pelorix.gas and pelorix.orifice with eos="gerg2008": the equation's check state, the command
line's values bit for bit, its range flags, and the codes it refuses."""
import json
import subprocess

import numpy as np
import pytest

import pelorix
from conftest import DEMO_GAS, DEMO_RUN, same_bits, tool

# Check state of GERG-2008 at 400 K and 50 MPa (a peer implementation run as a black box):
# M 20.5427445016 g/mol, rho 12.79828626082062 mol/dm³, Z 1.174690666383717,
# w 714.4248840596024 m/s, kappa 2.683820255058032.
CHECK_GAS = {
    "methane": 0.77824, "nitrogen": 0.02, "carbon dioxide": 0.06, "ethane": 0.08, "propane": 0.03,
    "isobutane": 0.0015, "n-butane": 0.003, "isopentane": 0.0005, "n-pentane": 0.00165,
    "n-hexane": 0.00215, "n-heptane": 0.00088, "n-octane": 0.00024, "n-nonane": 0.00015,
    "n-decane": 0.00009, "hydrogen": 0.004, "oxygen": 0.005, "carbon monoxide": 0.002,
    "water": 0.0001, "hydrogen sulfide": 0.0025, "helium": 0.007, "argon": 0.001,
}


def test_check_state():
    r = pelorix.gas(CHECK_GAS, 50e6, 400.0, composition_unit="fraction", eos="gerg2008")
    rel = 2e-14  # 16 printed digits
    assert abs(r["dMrx"] - 20.5427445016) <= 0.5e-10
    assert abs(r["dDf"] - 12.79828626082062) <= rel * 12.8
    assert abs(r["dZf"] - 1.174690666383717) <= rel
    assert abs(r["dSOS"] - 714.4248840596024) <= rel * 714.4
    assert abs(r["dKappa"] - 2.683820255058032) <= rel * 2.7
    # 50 MPa is inside the extended range only: a larger uncertainty, not doubtful.
    assert "gerg_normal_range" in r["flag_codes"] and "gerg_extended_range" not in r["flag_codes"]


def test_values_equal_the_command_line_bit_for_bit():
    cli = tool("PELORIX_CLI")
    gas = ",".join(f"{k.replace(' ', '_')}={v}" for k, v in DEMO_GAS.items())
    out = subprocess.run([cli, "gas", "--gas", gas, "-p", "1578100Pa", "-t", "288.15K", "--json",
                          "--eos", "gerg2008"], capture_output=True, text=True, check=True)
    expected = json.loads(out.stdout)["gas"]
    r = pelorix.gas(DEMO_GAS, 1578100.0, 288.15, eos="gerg2008")
    for field in ("dZb", "dZf", "dFpv", "dDf", "dRhof", "dSOS", "dCstar", "dH", "dS"):
        assert same_bits(r[field], expected[field]), field
    detail = pelorix.gas(DEMO_GAS, 1578100.0, 288.15)
    assert r["dZf"] != detail["dZf"] and abs(r["dZf"] - detail["dZf"]) <= 1e-3


def test_orifice_and_refused_codes():
    g = pelorix.orifice(DEMO_GAS, **DEMO_RUN, eos="gerg2008")
    d = pelorix.orifice(DEMO_GAS, **DEMO_RUN)
    assert g["flow.dVFlowb"] != d["flow.dVFlowb"] and abs(g["flow.dVFlowb"] / d["flow.dVFlowb"] - 1) <= 1e-3
    with pytest.raises(ValueError, match="eos"):
        pelorix.gas(DEMO_GAS, 1e6, 288.15, eos="peng-robinson")
    with pytest.raises(ValueError, match="gerg2008"):
        pelorix.gas(DEMO_GAS, 1e6, 288.15, eos="gerg2008", methods="aga10")


def test_batch_eos_column_and_the_other_calls():
    import pandas as pd
    blend = {"methane": 75.0, "hydrogen": 20.0, "ethane": 5.0}
    df = pd.DataFrame({"dPf": [5e6] * 3, "dTf": [288.15] * 3, **{k: [v] * 3 for k, v in blend.items()},
                       "eos": ["gerg2008", None, "detail"]})
    out = pelorix.batch(df, kind="gas")
    gerg = pelorix.gas(blend, 5e6, 288.15, eos="gerg2008")
    detail = pelorix.gas(blend, 5e6, 288.15)
    assert same_bits(out["gas.dZf"].iloc[0], gerg["dZf"])
    assert same_bits(out["gas.dZf"].iloc[1], detail["dZf"])  # an empty cell: eos= of the call
    assert same_bits(out["gas.dZf"].iloc[2], detail["dZf"])
    assert same_bits(pelorix.batch(df.iloc[1:2], kind="gas", eos="gerg2008")["gas.dZf"].iloc[0], gerg["dZf"])
    with pytest.raises(ValueError, match="eos: expected detail or gerg2008"):
        pelorix.batch(df.assign(eos=["gerg2008", "peng", None]), kind="gas")

    # pelorix.meter takes eos= as the command line's --eos; GERG-2008 moves the flow by its Z.
    run = dict(gas=blend, D="259.38mm", d="150.25mm", p="1.5781MPa", T="15C", dp="12.5kPa")
    m_gerg = pelorix.meter("orifice_flange", eos="gerg2008", **run)
    m_detail = pelorix.meter("orifice_flange", **run)
    assert m_gerg["mass_flow"] != m_detail["mass_flow"]
    assert abs(m_gerg["mass_flow"] / m_detail["mass_flow"] - 1) <= 1e-3
    with pytest.raises(ValueError, match="methods='exact'"):
        pelorix.meter("orifice_flange", eos="gerg2008", methods="detail", **run)
