// Published check values of the AGA 8 DETAIL characterization method and the molar heating
// values of the demonstration gas. Mole fractions in the component order of NGCal.h.
#ifndef PELORIX_TESTS_REFERENCE_AGA8_CHECK_VALUES_H
#define PELORIX_TESTS_REFERENCE_AGA8_CHECK_VALUES_H

namespace aga8ref {

constexpr int kComponents = 21;

// Reference point of the 2017 AGA 8 DETAIL code: a 21-component gas at a given temperature and
// molar density (no density iteration involved).
struct StatePoint {
  const char* name;
  double x[kComponents];  // mole fractions
  double T_K;
  double d_molPerDm3;
  double Z;             // published to 16 significant digits
  double P_kPa;         // 50000.00000000004 kPa
  double M_gPerMol;     // published to 10 significant digits
};

// clang-format off
constexpr StatePoint kAga8Code2017Point = {
    "TwentyOneComponents",
    {0.77824, 0.02, 0.06, 0.08, 0.03, 0.0001, 0.0025, 0.004, 0.002, 0.005, 0.0015,
     0.003, 0.0005, 0.00165, 0.00215, 0.00088, 0.00024, 0.00015, 0.00009, 0.007, 0.001},
    400.0, 12.80792403648801,
    1.173801364147326, 50000.00000000004, 20.54333051};
// clang-format on

// AGA Report No. 8 (1994), Table A.3-1, example output for the Gulf Coast gas, in US units.
struct UsUnitsCase {
  const char* name;
  double x[kComponents];
  double Tf_degF;
  double Pf_psia;
  double Tb_degF;
  double Pb_psia;
  double Zf;               // printed to 6 decimals
  double rhof_lbmPerFt3;   // printed to 5 decimals
  double Fpv;              // printed to 5 decimals
};

// clang-format off
constexpr UsUnitsCase kGulfCoast = {
    "GulfCoast",
    {0.965222, 0.002595, 0.005956, 0.018186, 0.004596, 0.0, 0.0, 0.0, 0.0, 0.0, 0.000977,
     0.001007, 0.000473, 0.000324, 0.000664, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    65.0, 750.0, 60.0, 14.73,
    0.897619, 2.49294, 1.05436};
// clang-format on

// Unit conversions that go with the US-unit example.
constexpr double kPaPerPsi = 6894.757;
constexpr double kKgPerM3PerLbmPerFt3 = 16.01846337;
inline double kelvinFromFahrenheit(double t_degF) { return (t_degF + 459.67) / 1.8; }

// Demonstration gas (mole percent) and its molar heating values at reference-condition code 0
// (combustion at 0 °C).
// clang-format off
constexpr double kDemoGasPercent[kComponents] = {
    88.36, 0.68, 1.57, 6.25, 2.4, 0.0, 0.0, 0.04, 0.0, 0.0, 0.15,
    0.35, 0.05, 0.1, 0.01, 0.0, 0.0, 0.0, 0.0, 0.04, 0.0};
// clang-format on
constexpr double kDemoHhvMol_kJPerMol = 960.426307;
constexpr double kDemoLhvMol_kJPerMol = 866.409227;

}  // namespace aga8ref

#endif  // PELORIX_TESTS_REFERENCE_AGA8_CHECK_VALUES_H
