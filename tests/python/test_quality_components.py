"""pelorix.quality_components: ISO 6976:2016, Annex D, example 3 by name with its correlation
matrix as a NumPy array and as a labelled DataFrame in another order; names and refusals."""
import math

import numpy as np
import pandas as pd
import pytest

from pelorix.quality_components import ISO6976_COMPONENTS, component_number, quality

# ISO 6976:2016, Annex D, example 3: names as a chromatograph report writes them.
NAMES = ["C1", "C2", "C3", "nC4", "iC4", "nC5", "iC5", "neoC5", "nC6", "N2", "CO2"]
X = [0.922393, 0.025358, 0.015190, 0.000523, 0.001512, 0.002846, 0.002832, 0.001015, 0.002865, 0.010230, 0.015236]
U = [0.000348, 0.000247, 0.000149, 0.000018, 0.000027, 0.000007, 0.000009, 0.000004, 0.000008, 0.000195, 0.000112]
R = np.array([
    [1.000000, -0.657246, -0.377458, -0.041205, -0.056924, 0.099228, 0.061961, 0.064295, 0.080202, -0.512347, -0.265664],
    [-0.657246, 1.000000, -0.035617, -0.007450, -0.013720, -0.085690, -0.063295, -0.054908, -0.074061, -0.030668, -0.038371],
    [-0.377458, -0.035617, 1.000000, -0.004442, -0.007810, -0.039877, -0.029677, -0.025538, -0.034574, -0.024994, -0.023925],
    [-0.041205, -0.007450, -0.004442, 1.000000, -0.000824, -0.000592, -0.000551, -0.000372, -0.000567, -0.005703, -0.003373],
    [-0.056924, -0.013720, -0.007810, -0.000824, 1.000000, 0.002803, 0.001827, 0.001811, 0.002303, -0.010740, -0.005392],
    [0.099228, -0.085690, -0.039877, -0.000592, 0.002803, 1.000000, 0.079557, 0.071180, 0.094670, -0.072794, -0.014019],
    [0.061961, -0.063295, -0.029677, -0.000551, 0.001827, 0.079557, 1.000000, 0.051085, 0.067927, -0.053627, -0.010845],
    [0.064295, -0.054908, -0.025538, -0.000372, 0.001811, 0.071180, 0.051085, 1.000000, 0.060788, -0.046653, -0.008952],
    [0.080202, -0.074061, -0.034574, -0.000567, 0.002303, 0.094670, 0.067927, 0.060788, 1.000000, -0.062845, -0.012357],
    [-0.512347, -0.030668, -0.024994, -0.005703, -0.010740, -0.072794, -0.053627, -0.046653, -0.062845, 1.000000, -0.028699],
    [-0.265664, -0.038371, -0.023925, -0.003373, -0.005392, -0.014019, -0.010845, -0.008952, -0.012357, -0.028699, 1.000000],
])
# D.4.3 (t1 = t2 = 15 °C): value, u with the identity, u with the full matrix, as printed.
PRINTED = {
    "dHvG": (39.73351, 0.026917, 0.016316), "dHvN": (35.86811, 0.024757, 0.015305),
    "dRho": (0.76462, 0.000586, 0.000277), "dG": (0.62391, 0.000478, 0.000226),
    "dWG": (50.30318, 0.021588, 0.019823), "dWN": (45.40954, 0.020151, 0.018498),
}


def test_example_3_with_its_correlation_matrix_as_array_and_as_dataframe():
    composition = dict(zip(NAMES, X))
    plain = quality(composition, U)
    full = quality(composition, U, R)
    # the same matrix labelled and in reverse order, with the uncertainties as a Series
    order = NAMES[::-1]
    frame = pd.DataFrame(R, index=NAMES, columns=NAMES).loc[order, order]
    labelled = quality(composition, pd.Series(dict(zip(NAMES, U))), frame)
    for field, (value, u_identity, u_full) in PRINTED.items():
        assert abs(full["value"][field] - value) <= 0.5e-5, field
        assert abs(plain["u"][field] - u_identity) <= 0.5e-6, field
        assert abs(full["u"][field] - u_full) <= 0.5e-6, field
        assert labelled["u"][field] == full["u"][field], field


def test_names_and_refusals():
    assert len(ISO6976_COMPONENTS) == 60 and ISO6976_COMPONENTS[7] == "neopentane"
    assert [component_number(n) for n in ("neoC5", "2-methylpentane", "benzene", "C2H4")] == [8, 10, 35, 18]
    with pytest.raises(ValueError, match="C6\\+"):
        component_number("C6+")
    with pytest.raises(ValueError, match="isomers"):
        component_number("C4H10")
    composition = dict(zip(NAMES, X))
    bad = R.copy()
    bad[0, 1] = -0.6
    with pytest.raises(ValueError, match="correlation_invalid"):
        quality(composition, U, bad)
    with pytest.raises(ValueError, match="11 x 11"):
        quality(composition, U, R[:10, :10])
    with pytest.raises(ValueError, match="'n-butane': the same component as 'nC4'"):
        quality({"methane": 0.9, "nC4": 0.05, "n-butane": 0.05})
    with pytest.raises(ValueError, match="sum"):
        quality({"methane": 0.5, "ethane": 0.4})
    # a sum other than 1, normalised with the covariance that normalisation induces
    r = quality({"methane": 0.5, "ethane": 0.4}, [0.001, 0.001], normalize="correlated")
    assert r["normalized"] and math.isclose(r["sum"], 0.9)
    # methanol alone: Z <= 0.9, the real-gas volumetric values NaN, the rest given
    m = quality({"methanol": 100.0}, composition_unit="percent", metering=15.55)
    assert m["status_code"] == "compression_factor" and math.isnan(m["value"]["dHvG"])
    assert m["value"]["dHcG"] == 765.09


def test_pelorix_quality_takes_the_analysis_in_percent_with_its_matrix():
    # pelorix.quality itself, in mole percent with references as texts: neoC5 is outside AGA 8,
    # so the analysis goes the way of the 60 components; the matrix as a DataFrame.
    import pelorix

    composition = {n: 100.0 * x for n, x in zip(NAMES, X)}
    uncertainty = {n: 100.0 * u for n, u in zip(NAMES, U)}
    frame = pd.DataFrame(R, index=NAMES, columns=NAMES)
    plain = pelorix.quality(composition, uncertainty, combustion="15C", metering="15C")
    full = pelorix.quality(composition, uncertainty, combustion="15C", metering="15C", correlation=frame)
    assert full["status"] == "ok" and full["combustion_C"] == 15.0
    for name, (value, u_identity, u_full) in PRINTED.items():
        assert abs(float(full[name]) - value) <= 0.5e-5, name
        assert abs(float(plain["u." + name]) - u_identity) <= 0.5e-6, name
        assert abs(float(full["u." + name]) - u_full) <= 0.5e-6, name
    with pytest.raises(ValueError, match="normalize"):
        pelorix.quality(composition, uncertainty, normalize="sometimes")
