"""Numbers reach the library's input checks and the records as the doubles they are: the last
bit of an input shows in the record the calculation writes back."""
import numpy as np
import pandas as pd

import pelorix
from conftest import DEMO_GAS, DEMO_RUN, same_bits

# Doubles whose shortest decimal text is long: 0.1 + 0.2 and the neighbours of round numbers.
PRESSURES = np.array([(0.1 + 0.2) * 1e7, np.nextafter(5e6, 6e6), np.nextafter(1578100.0, 0.0)])
TEMPERATURES = np.array([280.0 + 2.0 ** -44, np.nextafter(288.15, 300.0), 301.5])


def test_gas_state_inputs_reach_the_record_unchanged():
    r = pelorix.gas(DEMO_GAS, PRESSURES, TEMPERATURES, reference=3,
                    base_pressure=np.nextafter(101325.0, 0.0), base_temperature=288.15 + 2.0 ** -40)
    assert same_bits(r["dPf"], PRESSURES)
    assert same_bits(r["dTf"], TEMPERATURES)
    assert same_bits(r["dPb"], np.full(3, np.nextafter(101325.0, 0.0)))
    assert same_bits(r["dTb"], np.full(3, 288.15 + 2.0 ** -40))


def test_meter_run_inputs_reach_the_record_unchanged():
    # The record converts kPa and MPa to Pa: dDp · 1000, an absolute dPf · 1e6.
    dDp = np.array([12.5, 12.500000000000002, 0.1 + 0.2])
    dPf = np.array([5.000000000000001, 1.48, np.nextafter(1.48, 2.0)])
    run = {**DEMO_RUN, "dDp": dDp, "dPf": dPf, "dPfType": 1}
    r = pelorix.orifice(DEMO_GAS, **run)
    assert same_bits(r["flow.dDp"], dDp * 1000.0)
    assert same_bits(r["flow.dPf"], dPf * 1e6)
    assert not same_bits(r["flow.dDp"][0], r["flow.dDp"][1])


def test_batch_numbers_reach_the_record_unchanged():
    frame = pd.DataFrame({"dPf": PRESSURES, "dTf": TEMPERATURES, "dCbtj": [1, 1, 1],
                          **{name: [value] * 3 for name, value in DEMO_GAS.items()}})
    out = pelorix.batch(frame, kind="gas")
    assert same_bits(out["gas.dPf [Pa]"].to_numpy(dtype=np.float64), PRESSURES)
    assert same_bits(out["gas.dTf [K]"].to_numpy(dtype=np.float64), TEMPERATURES)
    # A float among texts is a number too.
    mixed = frame.astype({"dPf": object})
    mixed.loc[1, "dPf"] = "5MPa"
    out = pelorix.batch(mixed, kind="gas")
    assert same_bits(out["gas.dPf [Pa]"].to_numpy(dtype=np.float64), [PRESSURES[0], 5e6, PRESSURES[2]])
