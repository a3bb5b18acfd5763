"""The full-API shared library from Python's ctypes, as any language that loads a shared
library reaches it."""
import ctypes
import os

import numpy as np

import pytest

from conftest import GULF_COAST, GULF_COAST_STATE, LBM_PER_FT3

import pelorix

RESULTS = ["dPb", "dTb", "dPf", "dTf", "dMrx", "dZb", "dZf", "dFpv", "dDb", "dDf", "dRhob", "dRhof",
           "dRD_Ideal", "dRD_Real", "dHo", "dH", "dS", "dCpi", "dCp", "dCv", "dk", "dKappa", "dSOS",
           "dCstar", "dHhvMol", "dLhvMol"]


class NGParSTRUCT(ctypes.Structure):
    _fields_ = [("lStatus", ctypes.c_int32), ("bForceUpdate", ctypes.c_int),
                ("adMixture", ctypes.c_double * 21), ("dCbtj", ctypes.c_int)] + [(n, ctypes.c_double) for n in RESULTS]


@pytest.fixture(scope="module")
def library():
    path = os.environ.get("PELORIX_API_LIBRARY")
    if not path:
        pytest.skip("PELORIX_API_LIBRARY is not set")
    lib = ctypes.CDLL(path)
    lib.Crit.argtypes = [ctypes.POINTER(NGParSTRUCT), ctypes.c_double]
    lib.Crit.restype = ctypes.c_double
    lib.RangeCheck_Gas.argtypes = [ctypes.POINTER(NGParSTRUCT)]
    lib.RangeCheck_Gas.restype = ctypes.c_uint64
    lib.RangeCheck_StatusText.argtypes = [ctypes.c_long]
    lib.RangeCheck_StatusText.restype = ctypes.c_char_p
    return lib


def test_crit_on_the_gulf_coast_gas_through_ctypes(library):
    assert ctypes.sizeof(NGParSTRUCT) == 392
    gas = NGParSTRUCT()
    for name, percent in GULF_COAST.items():
        gas.adMixture[pelorix.component_index(name)] = percent / 100
    gas.dCbtj = 3
    gas.dPb, gas.dTb = GULF_COAST_STATE["base_pressure"], GULF_COAST_STATE["base_temperature"]
    gas.dPf, gas.dTf = GULF_COAST_STATE["pressure"], GULF_COAST_STATE["temperature"]
    gas.bForceUpdate = 1
    cstar = library.Crit(ctypes.byref(gas), 0.0)
    # AGA Report No. 8 (1994), Table A.3-1.
    assert gas.lStatus == 9000 and library.RangeCheck_StatusText(gas.lStatus) == b"normal"
    assert abs(gas.dZf - 0.897619) <= 0.5e-6 and abs(gas.dRhof / LBM_PER_FT3 - 2.49294) <= 0.5e-5
    assert cstar == gas.dCstar and library.RangeCheck_Gas(ctypes.byref(gas)) == 0
    # The package, with the methods of Crit, gives the same bits for the same record; the
    # heating values, which a reference code without a table leaves at 0, it takes at this
    # 60 °F base from ISO 6976:2016 at 60 °F.
    r = pelorix.gas(GULF_COAST, methods="aga10", **GULF_COAST_STATE)
    assert "heating_value_iso6976" in r["flag_codes"]
    for name in RESULTS:
        if name in ("dHhvMol", "dLhvMol"):
            assert r[name] > 0 and getattr(gas, name) == 0.0, name
        else:
            assert float(r[name]).hex() == getattr(gas, name).hex(), name


def test_every_entry_point_is_reachable_and_internals_are_not(library):
    for name in ("SOS", "Crit", "Cperf", "CRi", "OFlowCal", "Detail_Run", "Therm_HS_Mode", "Dlndjs",
                 "FlowConvert_WorkToBase", "RangeCheck_Flow", "format_double", "PelorixCal", "Test"):
        assert hasattr(library, name), name
    assert library.Test() == 33
    for name in ("NGCal_TestFailAllocation", "DllMain"):
        assert not hasattr(library, name), name
