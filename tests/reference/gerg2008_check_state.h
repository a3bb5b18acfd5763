// GERG-2008 check state at T = 400 K, p = 50 MPa (composition in the GERG order), as printed with
// a peer implementation of the equation, run as a black box (second tier, not a table of the
// paper), and the reducing functions and αr at its density from the coefficient tables.
#ifndef PELORIX_TESTS_REFERENCE_GERG2008_CHECK_STATE_H
#define PELORIX_TESTS_REFERENCE_GERG2008_CHECK_STATE_H

namespace pelorix::reference {

// Mole fractions, GERG order: methane, nitrogen, carbon dioxide, ethane, propane, isobutane,
// n-butane, isopentane, n-pentane, n-hexane, n-heptane, n-octane, n-nonane, n-decane, hydrogen,
// oxygen, carbon monoxide, water, hydrogen sulfide, helium, argon.
// clang-format off
inline constexpr double kGergCheckFractions[21] = {
    0.77824, 0.02, 0.06, 0.08, 0.03, 0.0015, 0.003, 0.0005, 0.00165, 0.00215, 0.00088,
    0.00024, 0.00015, 0.00009, 0.004, 0.005, 0.002, 0.0001, 0.0025, 0.007, 0.001};
// clang-format on

struct GergCheckState {
  double T_K, p_kPa;
  double M_gPerMol;
  double rho_molPerDm3;
  double Z;
  double dpdrho;    // (∂p/∂ρ)_T [kPa·dm³/mol]
  double d2pdrho2;  // (∂²p/∂ρ²)_T [kPa·dm⁶/mol²]
  double dpdT;      // (∂p/∂T)_ρ [kPa/K]
  double u_JPerMol, h_JPerMol, s_JPerMolK;
  double cv_JPerMolK, cp_JPerMolK;
  double w_mPerS;
  double g_JPerMol;
  double jt_KPerkPa;
  double kappa;
};

// clang-format off
inline constexpr GergCheckState kGergCheckState{
    400.0, 50000.0,
    20.5427445016,
    12.79828626082062,
    1.174690666383717,
    7000.694030193327,
    1129.526655214841,
    235.9832292593096,
    -2746.492901212530, 1160.280160510973, -38.57590392409089,
    39.02948218156372, 58.45522051000366,
    714.4248840596024,
    16590.64173014733,
    7.155629581480913E-05,
    2.683820255058032};
// clang-format on

// From the coefficient tables at the density above: reducing temperature [K] and density
// [mol/dm³], αr and δ αr_δ.
inline constexpr double kGergCheckTr_K = 211.2973066031144;
inline constexpr double kGergCheckRhor_molPerDm3 = 9.389250212600038;
inline constexpr double kGergCheckAlphaR = -0.1018401941873777;
inline constexpr double kGergCheckDeltaAlphaRDelta = 0.174690666383717;

}  // namespace pelorix::reference

#endif  // PELORIX_TESTS_REFERENCE_GERG2008_CHECK_STATE_H
