#ifndef PELORIX_TESTS_REFERENCE_DP_METER_CASES_H
#define PELORIX_TESTS_REFERENCE_DP_METER_CASES_H

// Differential-pressure meters: check cases computed independently from the equations of
// ISO 5167-2 to -6 and AGA Report No. 3, and values of an independent public implementation's
// tests (the "liquid" cases), each kept as printed. A printed value holds to half a unit of
// its last digit.

namespace dpref {

// A natural-gas-like fluid: p1 = 10 bar, ρ1 = 8.0 kg/m³, μ = 1.1e-5 Pa·s, κ = 1.30.
constexpr double kGasP1_Pa = 10e5;
constexpr double kGasRho = 8.0;
constexpr double kGasMu = 1.1e-5;
constexpr double kGasKappa = 1.30;

// Device codes as in PelorixMeter.h.
struct GasCase {
  const char* name;
  int device;
  double D, s, dp_Pa, Ccal;                   // s: bore / cone diameter / wedge height [m]
  const char *beta, *ReD, *C, *epsilon, *qm;  // printed values ("" where none is printed)
  const char* loss;                           // permanent pressure loss [Pa]
};
// clang-format off
constexpr GasCase kGasCases[] = {
    {"Isa1932Nozzle",      3, 0.1, 0.06, 20e3, 0.0, "0.600000", "1.8826e6", "0.962031", "0.986160", "1.626464", "9673"},
    {"LongRadiusNozzle",   4, 0.1, 0.06, 20e3, 0.0, "0.600000", "1.9430e6", "0.992871", "0.986160", "1.678604", "9460"},
    {"VenturiNozzle",      5, 0.1, 0.06, 10e3, 0.0, "0.600000", "1.3463e6", "0.966124", "0.993083", "1.163084", ""},
    {"VenturiAsCast",      6, 0.2, 0.12,  4e3, 0.0, "",         "1.7417e6", "0.984",    "0.997234", "3.009366", ""},
    {"VenturiMachined",    7, 0.1, 0.06,  5e3, 0.0, "",         "9.8382e5", "0.995",    "0.996542", "0.849956", ""},
    {"VenturiRoughWelded", 8, 0.3, 0.18,  2e3, 0.0, "",         "1.8517e6", "0.985",    "0.998617", "4.799385", ""},
    {"Cone",               9, 0.2, 0.14, 10e3, 0.80, "0.714143", "3.4276e6", "",        "0.993615", "5.922454", "5094"},
    {"Wedge",             10, 0.2, 0.06, 10e3, 0.0, "0.502310", "1.3658e6", "0.724792", "0.993698", "2.359969", "6932"},
    {"OrificeFlange",      0, 0.2, 0.10, 10e3, 0.0, "",         "1.1292e6", "0.603067", "0.997146", "1.951139", "7333"},
};
// clang-format on

// The liquid case of the public implementation's tests: D = 0.07366 m, s = 0.05 m,
// p1 = 2e5 Pa, p2 = 1.83e5 Pa, ρ = 999.1 kg/m³, μ = 0.0011 Pa·s, κ = 1.33.
struct LiquidCase {
  const char* name;
  int device;
  double Ccal;
  double qm;  // [kg/s]
};
// clang-format off
constexpr LiquidCase kLiquidCases[] = {
    {"LongRadiusNozzle",   4, 0.0,  11.86828167015467},
    {"Isa1932Nozzle",      3, 0.0,  11.370262314304702},
    {"VenturiNozzle",      5, 0.0,  11.476005362790847},
    {"VenturiAsCast",      6, 0.0,  11.867774156238344},
    {"VenturiMachined",    7, 0.0,  12.000442363269464},
    {"VenturiRoughWelded", 8, 0.0,  11.879834902332082},
    {"Cone",               9, 0.82, 12.33112236221754},
    {"Wedge",             10, 0.0,  16.064473363867993},
};
// clang-format on

// AGA Report No. 3, flange taps, US customary units: dr = 2.000 in (304 stainless steel,
// 0.00000925 in/(in·°F)), Dr = 4.026 in (carbon steel, 0.00000620 in/(in·°F)), Tf = 50 °F,
// Pf1 = 500 psia, hw = 50 in H2O, ρ = 1.8 lbm/ft³, μ = 0.010268 cP, k = 1.3.
struct Aga3Case {
  const char *d_in, *D_in, *beta, *Ev, *x1, *Y1, *Cd, *ReD, *qm_lbmPerH;
  const char *isoC, *isoEpsilon, *Y2;
};
constexpr Aga3Case kAga3Case = {"1.999667", "4.025551", "0.496744", "1.031909", "0.003609",
                                "0.998803", "0.603003536", "1.29356e6", "8465.64",
                                "0.602857", "0.998972", "1.0006099"};

}  // namespace dpref

#endif  // PELORIX_TESTS_REFERENCE_DP_METER_CASES_H
