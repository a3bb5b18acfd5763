"""pelorix.meter: the check cases of the devices (mass flow against the library through the
command line's JSON), the inverse solves, and bad input."""

import json
import os
import subprocess
import tempfile

import pytest

import pelorix
from conftest import tool

GAS = {"methane": 95, "ethane": 3, "nitrogen": 1, "carbon dioxide": 1}


def cli(run):
    program = tool("PELORIX_CLI")
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
        json.dump(run, f)
    try:
        out = subprocess.run([program, "meter", "-i", f.name, "--json"],
                             capture_output=True, text=True, check=False)
    finally:
        os.unlink(f.name)
    return json.loads(out.stdout)


@pytest.mark.parametrize("device,D,d,extra", [
    ("orifice_flange", 200, 100, {}),
    ("isa1932_nozzle", 100, 60, {}),
    ("venturi_rough_welded", 300, 180, {}),
    ("cone", 200, 140, {"C": 0.8}),
    ("wedge", 200, 60, {}),
    ("aga3_flange", 102.26, 50.8, {"tap": "upstream"}),
])
def test_same_as_the_command_line(device, D, d, extra):
    r = pelorix.meter(device, gas=GAS, D=D, d=d, p="40bar", T="15C", dp=25, **extra)
    c = cli(dict(device=device, D=D, d=d, p="40bar", T="15C", dp=25, gas=GAS, **extra))
    assert r["status"] == 9000
    assert r["device"] == device
    assert r["mass_flow"] == c["mass_flow"]
    assert r["flags"] == c["flags"]


def test_solves_round_trip():
    r = pelorix.meter("long_radius_nozzle", gas=GAS, D=100, d=60, p=1e6, T=288.15, dp=20)
    b = pelorix.meter("long_radius_nozzle", gas=GAS, D=100, p=1e6, T=288.15, dp=20, solve="bore",
                      target_base_flow=r["base_flow"])
    assert b["d"] == pytest.approx(0.06, rel=1e-14)
    q = pelorix.meter("long_radius_nozzle", gas=GAS, D=100, d=60, p=1e6, T=288.15, solve="dp",
                      target_mass_flow=r["mass_flow"])
    assert q["dp"] == pytest.approx(20e3, rel=1e-13)
    none = pelorix.meter("long_radius_nozzle", gas=GAS, D=100, p=1e6, T=288.15, dp=20, solve="bore",
                         target_mass_flow=10 * r["mass_flow"])
    assert none["status_text"] == "no_solution" and none["doubtful"]


def test_bad_input():
    with pytest.raises(ValueError, match="unknown device"):
        pelorix.meter("teapot", gas=GAS, D=100, d=50, p=1e6, T=288.15, dp=20)
    with pytest.raises(ValueError, match="methods"):
        pelorix.meter("cone", gas=GAS, D=100, d=50, p=1e6, T=288.15, dp=20, methods="guess")
    r = pelorix.meter("orifice_corner", gas=GAS, D=100, d=100, p=1e6, T=288.15, dp=20)
    assert r["status_text"] == "size_not_below_pipe"


def test_sonic_linear_and_ultrasonic_devices():
    """The other meters through pelorix.meter equal the command line; a known speed offset of the
    ultrasonic paths comes back as the deviation."""
    s = pelorix.meter("sonic", gas=GAS, d="10mm", p="5bar", T="20C", p2="3bar")
    c = cli(dict(device="sonic", d="10mm", p="5bar", T="20C", p2="3bar", gas=GAS))
    assert s["status"] == 9000 and s["device"] == "sonic"
    assert s["mass_flow"] == c["mass_flow"]
    assert "back_pressure" in s["flags"] and s["doubtful"]
    lin = pelorix.meter("linear", gas=GAS, volume="1000ft3", p="514.73psia", T="50F", reference=1)
    assert lin["volume_base"] == pytest.approx(lin["conversion"] * 28.316846592, rel=1e-14)
    calc = pelorix.meter("ultrasonic", gas=GAS, sos=400.0, p="40bar", T="15C")["sos_calc"]
    u = pelorix.meter("ultrasonic", gas=GAS, sos1=calc * 1.003, sos2=calc * 1.003, p="40bar", T="15C")
    assert u["deviation_pct"] == pytest.approx(0.3, abs=1e-9)
    assert u["pass"] == 0.0 and "sos_deviation" in u["flags"]
    with pytest.raises(ValueError, match="cylindrical"):
        pelorix.meter("sonic_cylindrical", gas=GAS, d="10mm", p="5bar", T="20C")
