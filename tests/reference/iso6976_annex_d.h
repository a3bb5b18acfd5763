// ISO 6976:2016, Annex D, example 3: an eleven-component natural gas with the standard
// uncertainties of its mole fractions and their correlation matrix, and the printed results
// at t1 = t2 = 15 °C (D.4.3) and at t1 = 25 °C, t2 = 0 °C (D.4.4), p2 = 101.325 kPa, each with
// the identity correlation matrix (D.4.x.1) and with the full one (D.4.x.2). Standard
// uncertainties, k = 1.
#ifndef PELORIX_TESTS_REFERENCE_ISO6976_ANNEX_D_H
#define PELORIX_TESTS_REFERENCE_ISO6976_ANNEX_D_H

namespace pelorix::reference::annex_d {

inline constexpr int kExample3Count = 11;
// Component numbers in the standard, mole fractions and their standard uncertainties.
inline constexpr int kExample3Number[kExample3Count] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 52, 54};
// clang-format off
inline constexpr double kExample3X[kExample3Count] = {
    0.922393, 0.025358, 0.015190, 0.000523, 0.001512, 0.002846, 0.002832, 0.001015, 0.002865,
    0.010230, 0.015236};
inline constexpr double kExample3U[kExample3Count] = {
    0.000348, 0.000247, 0.000149, 0.000018, 0.000027, 0.000007, 0.000009, 0.000004, 0.000008,
    0.000195, 0.000112};
// Correlation matrix r(x_j, x_k), rows and columns in the order above.
inline constexpr double kExample3R[kExample3Count][kExample3Count] = {
    /* C1    */ { 1.000000, -0.657246, -0.377458, -0.041205, -0.056924,  0.099228,  0.061961,  0.064295,  0.080202, -0.512347, -0.265664},
    /* C2    */ {-0.657246,  1.000000, -0.035617, -0.007450, -0.013720, -0.085690, -0.063295, -0.054908, -0.074061, -0.030668, -0.038371},
    /* C3    */ {-0.377458, -0.035617,  1.000000, -0.004442, -0.007810, -0.039877, -0.029677, -0.025538, -0.034574, -0.024994, -0.023925},
    /* nC4   */ {-0.041205, -0.007450, -0.004442,  1.000000, -0.000824, -0.000592, -0.000551, -0.000372, -0.000567, -0.005703, -0.003373},
    /* iC4   */ {-0.056924, -0.013720, -0.007810, -0.000824,  1.000000,  0.002803,  0.001827,  0.001811,  0.002303, -0.010740, -0.005392},
    /* nC5   */ { 0.099228, -0.085690, -0.039877, -0.000592,  0.002803,  1.000000,  0.079557,  0.071180,  0.094670, -0.072794, -0.014019},
    /* iC5   */ { 0.061961, -0.063295, -0.029677, -0.000551,  0.001827,  0.079557,  1.000000,  0.051085,  0.067927, -0.053627, -0.010845},
    /* neoC5 */ { 0.064295, -0.054908, -0.025538, -0.000372,  0.001811,  0.071180,  0.051085,  1.000000,  0.060788, -0.046653, -0.008952},
    /* nC6   */ { 0.080202, -0.074061, -0.034574, -0.000567,  0.002303,  0.094670,  0.067927,  0.060788,  1.000000, -0.062845, -0.012357},
    /* N2    */ {-0.512347, -0.030668, -0.024994, -0.005703, -0.010740, -0.072794, -0.053627, -0.046653, -0.062845,  1.000000, -0.028699},
    /* CO2   */ {-0.265664, -0.038371, -0.023925, -0.003373, -0.005392, -0.014019, -0.010845, -0.008952, -0.012357, -0.028699,  1.000000},
};
// clang-format on

// A printed result: the value, its standard uncertainty with the identity correlation matrix
// and with the full one. Hv and W in MJ/m³, the density in kg/m³.
struct Example3Result {
  const char* quantity;
  double value, uIdentity, uFull;
};
struct Example3Case {
  const char* clause;
  double t1_C, t2_C;
  // Real-gas basis: Hv,G, Hv,N, density, relative density, W_G, W_N.
  Example3Result HvG, HvN, rho, G, WG, WN;
};
// Printed to 5 decimals (values) and 6 decimals (uncertainties).
// clang-format off
inline constexpr Example3Case kExample3[] = {
    {"D.4.3", 15, 15,
     {"HvG", 39.73351, 0.026917, 0.016316}, {"HvN", 35.86811, 0.024757, 0.015305},
     {"rho", 0.76462,  0.000586, 0.000277}, {"G",   0.62391,  0.000478, 0.000226},
     {"WG",  50.30318, 0.021588, 0.019823}, {"WN",  45.40954, 0.020151, 0.018498}},
    {"D.4.4", 25, 0,
     {"HvG", 41.89360, 0.028425, 0.017241}, {"HvN", 37.85228, 0.026164, 0.016181},
     {"rho", 0.80701,  0.000619, 0.000293}, {"G",   0.62411,  0.000479, 0.000227},
     {"WG",  53.02930, 0.022783, 0.020914}, {"WN",  47.91376, 0.021278, 0.019528}},
};
// clang-format on
inline constexpr double kValueDigits = 0.5e-5;        // half a unit in the last printed digit
inline constexpr double kUncertaintyDigits = 0.5e-6;

}  // namespace pelorix::reference::annex_d

#endif  // PELORIX_TESTS_REFERENCE_ISO6976_ANNEX_D_H
