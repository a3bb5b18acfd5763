"""Shared samples of the Python tests."""
import os
import pathlib

import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("PELORIX_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))

PSI = 6894.757  # Pa
LBM_PER_FT3 = 16.01846337  # kg/m³

# Gulf Coast gas of AGA Report No. 8 (1994), Table A.3-1, mole percent.
GULF_COAST = {
    "methane": 96.5222, "nitrogen": 0.2595, "carbon dioxide": 0.5956, "ethane": 1.8186,
    "propane": 0.4596, "isobutane": 0.0977, "n-butane": 0.1007, "isopentane": 0.0473,
    "n-pentane": 0.0324, "n-hexane": 0.0664,
}
GULF_COAST_STATE = dict(
    pressure=750.0 * PSI, temperature=(65.0 + 459.67) / 1.8, reference=3,
    base_pressure=14.73 * PSI, base_temperature=(60.0 + 459.67) / 1.8,
)

# The demonstration meter run and its gas, mole percent.
DEMO_GAS = {
    "methane": 88.36, "nitrogen": 0.68, "carbon dioxide": 1.57, "ethane": 6.25, "propane": 2.4,
    "hydrogen": 0.04, "isobutane": 0.15, "n-butane": 0.35, "isopentane": 0.05, "n-pentane": 0.1,
    "n-hexane": 0.01, "helium": 0.04,
}
DEMO_RUN = dict(
    dCbtj=0, dPatm=0.0981, dPf=1.48, dPfType=0, dDp=12.5, dTf=15.0, dPipeD=259.38, dOrificeD=150.25,
    dPipeType=0, dPtmode=0, dPipeMaterial=2, dOrificeMaterial=9,
)


def tool(variable):
    path = os.environ.get(variable)
    if not path or not os.path.exists(path):
        pytest.skip(f"{variable} names no built program")
    return path


def same_bits(a, b):
    """Arrays of doubles equal bit for bit (NaN equals NaN of the same bits)."""
    import numpy as np

    a = np.ascontiguousarray(a, dtype=np.float64)
    b = np.ascontiguousarray(b, dtype=np.float64)
    return a.shape == b.shape and a.tobytes() == b.tobytes()
