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
