"""pelorix.gas on states of one gas through the array call against the row layer's own loop:
the same bits in every column, the same statuses, flags and texts, for each choice of methods,
with states where the density search or the equation fails, rows refused, and threads."""
import numpy as np
import pytest

import pelorix
from pelorix import _pelorix as ext
from conftest import DEMO_GAS, same_bits

RENAME = {"dPf": "pressure", "dTf": "temperature", "dCbtj": "reference", "dPb": "base_pressure",
          "dTb": "base_temperature", "--plenum-velocity": "plenum_velocity"}


def composition_row(gas):
    row = np.zeros(21)
    for name, value in gas.items():
        row[pelorix.component_index(name)] = value
    return row


def states():
    p = np.concatenate([np.linspace(0.2e6, 14e6, 300), [5e6, 5e6, 60e6, 2e6, 1e5, 1e-3, 1e9]])
    t = np.concatenate([265.0 + 70.0 * ((np.arange(300) * 37) % 300) / 300.0,
                        [300.0, 300.0004, 150.0, 90.0, 2000.0, 300.0, 300.0]])
    return p, t


def both(fields, percent, plenum, methods="exact", cstar=True, normalize=False, threads=1):
    rows = max(a.size for a in list(fields.values()) + [plenum])
    named = [bool(x) for x in (percent != 0)] if percent.ndim == 1 else [True] * 21
    args = (fields, percent, named, plenum, normalize, methods, cstar, RENAME, threads)
    return ext.gas_rows(rows, *args), ext.record_rows("gas", rows, *args)


def assert_same(a, b):
    assert set(a) == set(b)
    for key in a:
        if key in ("flag_codes", "error", "integer"):
            assert list(a[key]) == list(b[key]), key
        else:
            assert same_bits(np.asarray(a[key]), np.asarray(b[key])), key


@pytest.mark.parametrize("methods,cstar", [("exact", True), ("exact", False), ("aga10", True),
                                           ("aga10", False)])
@pytest.mark.parametrize("reference", [0, 1, 2, 3])
def test_states_of_one_gas_equal_the_row_loop(methods, cstar, reference):
    p, t = states()
    fields = {"dPf": p, "dTf": t, "dCbtj": np.array([float(reference)])}
    if reference == 3:
        fields["dPb"] = np.array([101000.0])
        fields["dTb"] = np.array([290.0])
    plenum = np.where(np.arange(p.size) % 3 == 0, 0.0, 7.5)
    fast, loop = both(fields, composition_row(DEMO_GAS), plenum, methods, cstar)
    assert_same(fast, loop)
    assert fast["calculated"].all()


@pytest.mark.parametrize("threads", [2, 5])
def test_threads_give_the_same_bits(threads):
    p, t = states()
    fields = {"dPf": p, "dTf": t, "dCbtj": np.array([0.0])}
    fast, loop = both(fields, composition_row(DEMO_GAS), np.array([0.0]), threads=threads)
    assert_same(fast, loop)


def test_rows_the_fast_path_does_not_take():
    p, t = states()
    base = {"dPf": p, "dTf": t, "dCbtj": np.array([0.0])}
    gas = composition_row(DEMO_GAS)
    cases = [
        # a pressure not above zero and a temperature below absolute zero: refused rows
        ({**base, "dPf": np.where(np.arange(p.size) == 4, 0.0, p)}, gas),
        ({**base, "dTf": np.where(np.arange(p.size) == 9, -1.0, t)}, gas),
        # a reference code that varies, and a refused composition
        ({**base, "dCbtj": np.arange(p.size) % 3 * 1.0}, gas),
        (base, np.where(np.arange(21) == 0, gas + 5.0, gas)),
        # a composition a row
        (base, np.tile(gas, (p.size, 1))),
    ]
    for fields, percent in cases:
        fast, loop = both(fields, percent, np.array([0.0]))
        assert_same(fast, loop)
    # a plenum velocity that is refused in one row
    fast, loop = both(base, gas, np.where(np.arange(p.size) == 5, -1.0, 3.0))
    assert_same(fast, loop)
    assert not fast["calculated"][5] and fast["calculated"].sum() == p.size - 1


def test_a_composition_that_is_normalized():
    p, t = states()
    fields = {"dPf": p, "dTf": t, "dCbtj": np.array([1.0])}
    gas = composition_row(DEMO_GAS) * 1.003
    for normalize in (False, True):
        fast, loop = both(fields, gas, np.array([0.0]), normalize=normalize)
        assert_same(fast, loop)
