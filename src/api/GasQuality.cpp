#include "GasQuality.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "../kernel/constants.h"

namespace {

constexpr int kN = pelorix::kernel::kNumComponents;
constexpr int kWater = 5;  // component index of water

// ISO 6976:2016 constants.
constexpr double kR = 8.3144621;             // molar gas constant of the standard [J/(mol·K)]
constexpr double kP0_kPa = pelorix::kernel::kStandardAtmosphere_Pa / pelorix::kernel::kPaPerkPa;  // reference pressure of the summation factors [kPa]
constexpr double kMAir = 28.96546;           // molar mass of dry air [kg/kmol]
constexpr double kUZAir = 0.000015;          // standard uncertainty of Z of air at p0
constexpr double kUR = 0.0000075;            // standard uncertainty of R [J/(mol·K)]
constexpr double kUMAir = 0.00017;           // standard uncertainty of M_air [kg/kmol]
constexpr double kCelsiusToKelvin = pelorix::kernel::kCelsiusZero_K;
constexpr double kT60F_K = (60.0 + 459.67) / 1.8;  // the 15.55 °C reference is 60 °F exactly
constexpr double kTemperatureMatch_K = 0.01;       // a reference temperature matches within this
constexpr double kSumTolerance = 1e-4;             // refused sum: |Σx − 1| above this
constexpr double kPMin_kPa = 90.0;
constexpr double kPMax_kPa = 110.0;
constexpr double kZMin = 0.9;                      // volumetric results only where Z > 0.9

// Metering reference temperatures t2 [°C] and Z of air at t2 and 101.325 kPa.
constexpr double kMeteringT_C[] = {0.0, 15.0, 15.55, 20.0};
constexpr double kZAir[] = {0.999419, 0.999595, 0.999601, 0.999645};
// Combustion reference temperatures t1 [°C].
constexpr double kCombustionT_C[] = {0.0, 15.0, 15.55, 20.0, 25.0};

// ISO 6976:2016, molar mass M [kg/kmol], summation factor s(t2) at 101.325 kPa for
// t2 = 0, 15, 15.55, 20 °C, its standard uncertainty u(s), hydrogen atoms b; component order.
struct ComponentRow {
  double M;
  double s[4];
  double us;
  int b;
};
// clang-format off
constexpr ComponentRow kComponents[] = {
    /*  1 methane          */ {16.04246,  { 0.04886,  0.04452,  0.04437,  0.04317}, 0.0005,  4},
    /*  2 nitrogen         */ {28.0134,   { 0.0214,   0.0170,   0.0169,   0.0156 }, 0.0010,  0},
    /*  3 carbon dioxide   */ {44.0095,   { 0.0821,   0.0752,   0.0749,   0.0730 }, 0.0020,  0},
    /*  4 ethane           */ {30.06904,  { 0.0997,   0.0919,   0.0916,   0.0895 }, 0.0011,  6},
    /*  5 propane          */ {44.09562,  { 0.1465,   0.1344,   0.1340,   0.1308 }, 0.0016,  8},
    /*  6 water            */ {18.01528,  { 0.3093,   0.2562,   0.2546,   0.2419 }, 0.0150,  2},
    /*  7 hydrogen sulfide */ {34.08088,  { 0.1006,   0.0923,   0.0920,   0.0898 }, 0.0023,  2},
    /*  8 hydrogen         */ { 2.01588,  {-0.0100,  -0.0100,  -0.0100,  -0.0100 }, 0.0250,  2},
    /*  9 carbon monoxide  */ {28.0101,   { 0.0258,   0.0217,   0.0215,   0.0203 }, 0.0010,  0},
    /* 10 oxygen           */ {31.9988,   { 0.0311,   0.0276,   0.0275,   0.0265 }, 0.0010,  0},
    /* 11 isobutane        */ {58.1222,   { 0.1885,   0.1722,   0.1717,   0.1673 }, 0.0031, 10},
    /* 12 n-butane         */ {58.1222,   { 0.2022,   0.1840,   0.1834,   0.1785 }, 0.0039, 10},
    /* 13 isopentane       */ {72.14878,  { 0.2458,   0.2251,   0.2244,   0.2189 }, 0.0088, 12},
    /* 14 n-pentane        */ {72.14878,  { 0.2586,   0.2361,   0.2354,   0.2295 }, 0.0107, 12},
    /* 15 n-hexane         */ {86.17536,  { 0.3319,   0.3001,   0.2990,   0.2907 }, 0.0271, 14},
    /* 16 n-heptane        */ {100.20194, { 0.4076,   0.3668,   0.3654,   0.3547 }, 0.1001, 16},
    /* 17 n-octane         */ {114.22852, { 0.4845,   0.4346,   0.4329,   0.4198 }, 0.1002, 18},
    /* 18 n-nonane         */ {128.25510, { 0.5617,   0.5030,   0.5010,   0.4856 }, 0.1006, 20},
    /* 19 n-decane         */ {142.28168, { 0.6713,   0.5991,   0.5967,   0.5778 }, 0.1006, 22},
    /* 20 helium           */ { 4.002602, {-0.0100,  -0.0100,  -0.0100,  -0.0100 }, 0.0250,  0},
    /* 21 argon            */ {39.948,    { 0.0307,   0.0273,   0.0272,   0.0262 }, 0.0010,  0},
};
// clang-format on
static_assert(sizeof kComponents / sizeof kComponents[0] == kN, "21 components");

// The elements of the molar masses, M_j = Σ_e n_e,j·A_e: atomic weight A [kg/kmol] and its
// standard uncertainty. One element's uncertainty moves every component that holds it together.
struct Element {
  double A, u;
};
constexpr int kElements = 7;  // C, H, N, O, S, He, Ar
constexpr Element kAtomicWeights[kElements] = {
    {12.0107, 0.0004}, {1.00794, 0.000035}, {14.0067, 0.0001}, {15.9994, 0.00015},
    {32.065, 0.0025},  {4.002602, 0.000001}, {39.948, 0.0005}};
// Atoms of each element in a molecule of each component (component order).
// clang-format off
constexpr int kAtoms[][kElements] = {
    //                         C   H  N  O  S  He Ar
    /*  1 methane          */ { 1,  4, 0, 0, 0, 0, 0},
    /*  2 nitrogen         */ { 0,  0, 2, 0, 0, 0, 0},
    /*  3 carbon dioxide   */ { 1,  0, 0, 2, 0, 0, 0},
    /*  4 ethane           */ { 2,  6, 0, 0, 0, 0, 0},
    /*  5 propane          */ { 3,  8, 0, 0, 0, 0, 0},
    /*  6 water            */ { 0,  2, 0, 1, 0, 0, 0},
    /*  7 hydrogen sulfide */ { 0,  2, 0, 0, 1, 0, 0},
    /*  8 hydrogen         */ { 0,  2, 0, 0, 0, 0, 0},
    /*  9 carbon monoxide  */ { 1,  0, 0, 1, 0, 0, 0},
    /* 10 oxygen           */ { 0,  0, 0, 2, 0, 0, 0},
    /* 11 isobutane        */ { 4, 10, 0, 0, 0, 0, 0},
    /* 12 n-butane         */ { 4, 10, 0, 0, 0, 0, 0},
    /* 13 isopentane       */ { 5, 12, 0, 0, 0, 0, 0},
    /* 14 n-pentane        */ { 5, 12, 0, 0, 0, 0, 0},
    /* 15 n-hexane         */ { 6, 14, 0, 0, 0, 0, 0},
    /* 16 n-heptane        */ { 7, 16, 0, 0, 0, 0, 0},
    /* 17 n-octane         */ { 8, 18, 0, 0, 0, 0, 0},
    /* 18 n-nonane         */ { 9, 20, 0, 0, 0, 0, 0},
    /* 19 n-decane         */ {10, 22, 0, 0, 0, 0, 0},
    /* 20 helium           */ { 0,  0, 0, 0, 0, 1, 0},
    /* 21 argon            */ { 0,  0, 0, 0, 0, 0, 1},
};
// clang-format on
static_assert(sizeof kAtoms / sizeof kAtoms[0] == kN, "21 components");

// ISO 6976:2016, gross molar calorific value of the ideal gas Hs(t1) [kJ/mol] for
// t1 = 0, 15, 15.55, 20, 25 °C and its standard uncertainty; the water row is the standard
// enthalpy of vaporisation L°(t1) of water.
struct CalorificRow {
  double Hs[5];
  double u;
};
// clang-format off
constexpr CalorificRow kCalorific[] = {
    /*  1 methane          */ {{ 892.92,   891.51,   891.46,   891.05,   890.58}, 0.19},
    /*  2 nitrogen         */ {{   0,        0,        0,        0,        0   }, 0},
    /*  3 carbon dioxide   */ {{   0,        0,        0,        0,        0   }, 0},
    /*  4 ethane           */ {{1564.35,  1562.14,  1562.06,  1561.42,  1560.69}, 0.51},
    /*  5 propane          */ {{2224.03,  2221.10,  2220.99,  2220.13,  2219.17}, 0.51},
    /*  6 water            */ {{  45.064,   44.431,   44.408,   44.222,   44.013}, 0.004},
    /*  7 hydrogen sulfide */ {{ 562.93,   562.38,   562.36,   562.19,   562.01}, 0.23},
    /*  8 hydrogen         */ {{ 286.64,   286.15,   286.13,   285.99,   285.83}, 0.02},
    /*  9 carbon monoxide  */ {{ 282.80,   282.91,   282.91,   282.95,   282.98}, 0.06},
    /* 10 oxygen           */ {{   0,        0,        0,        0,        0   }, 0},
    /* 11 isobutane        */ {{2874.21,  2870.58,  2870.45,  2869.39,  2868.20}, 0.72},
    /* 12 n-butane         */ {{2883.35,  2879.76,  2879.63,  2878.58,  2877.40}, 0.72},
    /* 13 isopentane       */ {{3536.01,  3531.68,  3531.52,  3530.25,  3528.83}, 0.23},
    /* 14 n-pentane        */ {{3542.91,  3538.60,  3538.45,  3537.19,  3535.77}, 0.23},
    /* 15 n-hexane         */ {{4203.24,  4198.24,  4198.06,  4196.60,  4194.95}, 0.32},
    /* 16 n-heptane        */ {{4862.88,  4857.18,  4856.98,  4855.31,  4853.43}, 0.67},
    /* 17 n-octane         */ {{5522.41,  5516.01,  5515.78,  5513.90,  5511.80}, 0.76},
    /* 18 n-nonane         */ {{6182.92,  6175.82,  6175.56,  6173.48,  6171.15}, 0.81},
    /* 19 n-decane         */ {{6842.69,  6834.90,  6834.62,  6832.33,  6829.77}, 0.87},
    /* 20 helium           */ {{   0,        0,        0,        0,        0   }, 0},
    /* 21 argon            */ {{   0,        0,        0,        0,        0   }, 0},
};
// clang-format on
static_assert(sizeof kCalorific / sizeof kCalorific[0] == kN, "21 components");

struct StatusText {
  const char* code;
  const char* message;
};
// Indexed by PelorixQualityStatus.
// clang-format off
constexpr StatusText kStatusTexts[] = {
    /* 0 */ {"ok", "calculated within the application limits of ISO 6976:2016"},
    /* 1 */ {"null_argument", "the composition or the result is a null pointer"},
    /* 2 */ {"combustion_temperature", "combustion reference temperature not 0, 15, 15.55, 20 or 25 C"},
    /* 3 */ {"metering_temperature", "metering reference temperature not 0, 15, 15.55 or 20 C"},
    /* 4 */ {"metering_pressure", "metering reference pressure outside 90 to 110 kPa"},
    /* 5 */ {"composition_invalid", "a mole fraction is below zero or not finite, or the sum is not above zero"},
    /* 6 */ {"composition_sum", "the mole fractions do not sum to 1 within 0.0001"},
    /* 7 */ {"sum_mode", "unknown handling of the composition sum (0 refuse, 1 normalize)"},
    /* 8 */ {"uncertainty_invalid", "an uncertainty of a mole fraction is below zero or not finite"},
    /* 9 */ {"compression_factor", "compression factor not above 0.9: real-gas volumetric values refused"},
};
// clang-format on
static_assert(sizeof kStatusTexts / sizeof kStatusTexts[0] == PELORIX_QUALITY_STATUS_COUNT,
              "one text per status");

// Number with one directional derivative (forward-mode differentiation): the uncertainty
// propagation evaluates the same formulas with one input seeded at a time.
struct Dual {
  double v;
  double d;
};
Dual operator+(Dual a, Dual b) { return {a.v + b.v, a.d + b.d}; }
Dual operator-(Dual a, Dual b) { return {a.v - b.v, a.d - b.d}; }
Dual operator*(Dual a, Dual b) { return {a.v * b.v, a.d * b.v + a.v * b.d}; }
Dual operator/(Dual a, Dual b) { return {a.v / b.v, (a.d * b.v - a.v * b.d) / (b.v * b.v)}; }
Dual operator*(double a, Dual b) { return {a * b.v, a * b.d}; }
Dual operator*(Dual a, double b) { return {a.v * b, a.d * b}; }
Dual operator/(double a, Dual b) { return {a / b.v, -a * b.d / (b.v * b.v)}; }
Dual operator-(double a, Dual b) { return {a - b.v, -b.d}; }
double sqrt(double a) { return std::sqrt(a); }
Dual sqrt(Dual a) {
  const double r = std::sqrt(a.v);
  return {r, a.d / (2.0 * r)};
}

template <class T>
struct Quantities {
  T Z, M, HcG, HcN, HmG, HmN, HvG0, HvN0, HvG, HvN, rho0, rho, G0, G, WG0, WN0, WG, WN;
};

// The inputs of the formulas that carry an uncertainty: mole fractions, summation factors,
// gross calorific values (the water entry is L°), molar masses, Z of air at p0, R and M_air.
template <class T>
struct Inputs {
  T x[kN];
  T s[kN];
  T Hs[kN];
  T M[kN];
  T ZAir0;
  T R;
  T MAir;
};

// ISO 6976:2016, clause 5 to 8 formulas at metering p2 [kPa], T2 [K]:
//   Z = 1 − (p2/p0)·(Σ x_j s_j)²,  M = Σ x_j M_j
//   Hc,G = Σ x_j Hs_j,  Hc,N = Hc,G − (Σ x_j b_j / 2)·L°         [kJ/mol]
//   Hm = Hc / M                                                  [MJ/kg]
//   Hv° = Hc·p2/(R·T2),  Hv = Hv°/Z                              [MJ/m³]
//   ρ° = M·p2/(R·T2),  ρ = ρ°/Z                                  [kg/m³]
//   G° = M/M_air,  G = G°·Z_air(t2, p2)/Z,  Z_air(t2, p2) = 1 − (p2/p0)·(1 − Z_air(t2, p0))
//   W° = Hv°/√G°,  W = Hv/√G                                     [MJ/m³]
template <class T>
Quantities<T> evaluate(const Inputs<T>& in, double p2_kPa, double T2_K) {
  const T zero{};
  T sumS = zero, M = zero, HcG = zero, halfH = zero;
  for (int j = 0; j < kN; ++j) {
    sumS = sumS + in.x[j] * in.s[j];
    M = M + in.M[j] * in.x[j];
    HcG = HcG + in.x[j] * in.Hs[j];
    halfH = halfH + (0.5 * kComponents[j].b) * in.x[j];
  }
  const double pr = p2_kPa / kP0_kPa;
  Quantities<T> q;
  q.Z = 1.0 - pr * (sumS * sumS);
  q.M = M;
  q.HcG = HcG;
  q.HcN = HcG - halfH * in.Hs[kWater];
  q.HmG = HcG / M;
  q.HmN = q.HcN / M;
  const T molarDensity = p2_kPa / (in.R * T2_K);  // ideal gas [kmol/m³]
  q.HvG0 = molarDensity * HcG;
  q.HvN0 = molarDensity * q.HcN;
  q.HvG = q.HvG0 / q.Z;
  q.HvN = q.HvN0 / q.Z;
  q.rho0 = molarDensity * M;
  q.rho = q.rho0 / q.Z;
  q.G0 = (1.0 / in.MAir) * M;
  const T ZAir = 1.0 - pr * (1.0 - in.ZAir0);
  q.G = q.G0 * ZAir / q.Z;
  const T rootG0 = sqrt(q.G0);
  const T rootG = sqrt(q.G);
  q.WG0 = q.HvG0 / rootG0;
  q.WN0 = q.HvN0 / rootG0;
  q.WG = q.HvG / rootG;
  q.WN = q.HvN / rootG;
  return q;
}

constexpr int kQuantityCount = 18;

// The quantities as a list, in the member order of PelorixQualityValues.
template <class T>
void toList(const Quantities<T>& q, T (&out)[kQuantityCount]) {
  const T list[kQuantityCount] = {q.Z,    q.M,   q.HcG,  q.HcN, q.HmG, q.HmN,
                                  q.HvG0, q.HvN0, q.HvG, q.HvN, q.rho0, q.rho,
                                  q.G0,   q.G,   q.WG0,  q.WN0, q.WG,  q.WN};
  for (int i = 0; i < kQuantityCount; ++i) out[i] = list[i];
}

PelorixQualityValues fromList(const double (&v)[kQuantityCount]) {
  return PelorixQualityValues{v[0], v[1], v[2],  v[3],  v[4],  v[5],  v[6],  v[7],  v[8],
                              v[9], v[10], v[11], v[12], v[13], v[14], v[15], v[16], v[17]};
}

void fillNaN(PelorixQualityValues& v) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  v = PelorixQualityValues{nan, nan, nan, nan, nan, nan, nan, nan, nan,
                           nan, nan, nan, nan, nan, nan, nan, nan, nan};
}

void refuseRealVolumetric(PelorixQualityValues& v) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  v.dHvG = v.dHvN = v.dRho = v.dG = v.dWG = v.dWN = nan;
}

// Column of a reference temperature in a list, or −1.
template <std::size_t n>
int columnOf(const double (&list)[n], double t_C) {
  for (std::size_t i = 0; i < n; ++i)
    if (std::fabs(t_C - list[i]) <= kTemperatureMatch_K) return static_cast<int>(i);
  return -1;
}

int finish(PelorixGasQuality* r, int status) {
  r->iStatus = status;
  return status;
}

// First-order propagation: u(y)² = Σ (∂y/∂v · u(v))² over the mole fractions, the table values,
// Z of air, R, M_air and the atomic weights, each partial derivative from one forward-mode
// evaluation with that input seeded; an atomic weight is seeded in every molar mass that holds
// its element at once (its uncertainty is fully correlated over the components).
PelorixQualityValues standardUncertainties(const Inputs<double>& in, const double* ux, const double* us,
                                           const double* uHs, double dP2_kPa, double T2_K) {
  Inputs<Dual> din;
  for (int j = 0; j < kN; ++j) {
    din.x[j] = {in.x[j], 0.0};
    din.s[j] = {in.s[j], 0.0};
    din.Hs[j] = {in.Hs[j], 0.0};
    din.M[j] = {in.M[j], 0.0};
  }
  din.ZAir0 = {in.ZAir0, 0.0};
  din.R = {in.R, 0.0};
  din.MAir = {in.MAir, 0.0};
  double variance[kQuantityCount] = {};
  auto addSeeded = [&](Dual& input, double u) {
    if (!(u > 0.0)) return;
    input.d = u;
    Dual partial[kQuantityCount];
    toList(evaluate(din, dP2_kPa, T2_K), partial);
    input.d = 0.0;
    for (int i = 0; i < kQuantityCount; ++i) variance[i] += partial[i].d * partial[i].d;
  };
  for (int j = 0; j < kN; ++j) {
    addSeeded(din.x[j], ux[j]);
    // A table value of an absent component has no effect, except L° (the water entry),
    // which enters every net value.
    if (in.x[j] > 0.0) addSeeded(din.s[j], us[j]);
    if (in.x[j] > 0.0 || j == kWater) addSeeded(din.Hs[j], uHs[j]);
  }
  addSeeded(din.ZAir0, kUZAir);
  addSeeded(din.R, kUR);
  addSeeded(din.MAir, kUMAir);
  for (int e = 0; e < kElements; ++e) {
    for (int j = 0; j < kN; ++j) din.M[j].d = kAtoms[j][e] * kAtomicWeights[e].u;
    Dual partial[kQuantityCount];
    toList(evaluate(din, dP2_kPa, T2_K), partial);
    for (int i = 0; i < kQuantityCount; ++i) variance[i] += partial[i].d * partial[i].d;
  }
  for (int j = 0; j < kN; ++j) din.M[j].d = 0.0;
  for (double& v : variance) v = std::sqrt(v);
  return fromList(variance);
}

}  // namespace


int GasQuality_Calculate(const double* adX, const double* adUX, double dT1_C, double dT2_C,
                         double dP2_kPa, int iSumMode, PelorixGasQuality* ptResult) {
  if (ptResult == nullptr) return PELORIX_QUALITY_NULL_ARGUMENT;
  PelorixGasQuality& r = *ptResult;
  r.bNormalized = 0;
  r.dSum = std::numeric_limits<double>::quiet_NaN();
  r.dT1_C = dT1_C;
  r.dT2_C = dT2_C;
  r.dP2_kPa = dP2_kPa;
  fillNaN(r.value);
  fillNaN(r.u);
  if (adX == nullptr) return finish(&r, PELORIX_QUALITY_NULL_ARGUMENT);

  const int c1 = columnOf(kCombustionT_C, dT1_C);
  const int c2 = columnOf(kMeteringT_C, dT2_C);
  if (c1 < 0) return finish(&r, PELORIX_QUALITY_COMBUSTION_TEMPERATURE);
  if (c2 < 0) return finish(&r, PELORIX_QUALITY_METERING_TEMPERATURE);
  if (!(dP2_kPa >= kPMin_kPa && dP2_kPa <= kPMax_kPa)) return finish(&r, PELORIX_QUALITY_METERING_PRESSURE);
  if (iSumMode != PELORIX_QUALITY_SUM_REFUSE && iSumMode != PELORIX_QUALITY_SUM_NORMALIZE)
    return finish(&r, PELORIX_QUALITY_SUM_MODE);

  double sum = 0.0;
  for (int j = 0; j < kN; ++j) {
    if (!(std::isfinite(adX[j]) && adX[j] >= 0.0)) return finish(&r, PELORIX_QUALITY_COMPOSITION_INVALID);
    sum += adX[j];
  }
  r.dSum = sum;
  if (!(sum > 0.0)) return finish(&r, PELORIX_QUALITY_COMPOSITION_INVALID);
  double scale = 1.0;
  if (iSumMode == PELORIX_QUALITY_SUM_REFUSE) {
    if (!(std::fabs(sum - 1.0) <= kSumTolerance)) return finish(&r, PELORIX_QUALITY_COMPOSITION_SUM);
  } else if (sum != 1.0) {
    scale = 1.0 / sum;
    r.bNormalized = 1;
  }
  if (adUX != nullptr)
    for (int j = 0; j < kN; ++j)
      if (!(std::isfinite(adUX[j]) && adUX[j] >= 0.0)) return finish(&r, PELORIX_QUALITY_UNCERTAINTY_INVALID);

  // The metering temperature of 15.55 °C is 60 °F in the ideal molar volume and the densities.
  const double T2_K = (c2 == 2) ? kT60F_K : kMeteringT_C[c2] + kCelsiusToKelvin;

  Inputs<double> in;
  double ux[kN], us[kN], uHs[kN];
  for (int j = 0; j < kN; ++j) {
    in.x[j] = adX[j] * scale;
    in.s[j] = kComponents[j].s[c2];
    in.Hs[j] = kCalorific[j].Hs[c1];
    ux[j] = adUX != nullptr ? adUX[j] * scale : 0.0;
    us[j] = kComponents[j].us;
    uHs[j] = kCalorific[j].u;
  }
  for (int j = 0; j < kN; ++j) in.M[j] = kComponents[j].M;
  in.ZAir0 = kZAir[c2];
  in.R = kR;
  in.MAir = kMAir;
  const Quantities<double> q = evaluate(in, dP2_kPa, T2_K);
  double values[kQuantityCount];
  toList(q, values);
  r.value = fromList(values);

  r.u = standardUncertainties(in, ux, us, uHs, dP2_kPa, T2_K);

  if (!(q.Z > kZMin)) {
    refuseRealVolumetric(r.value);
    refuseRealVolumetric(r.u);
    return finish(&r, PELORIX_QUALITY_COMPRESSION_FACTOR);
  }
  return finish(&r, PELORIX_QUALITY_OK);
}

double GasQuality_OrificeEnergyFlow(const FlowParSTRUCT* ptFlowPar, double dT1_C,
                                    PelorixGasQuality* ptQuality) {
  PelorixGasQuality local;
  PelorixGasQuality& quality = ptQuality != nullptr ? *ptQuality : local;
  if (ptFlowPar == nullptr) {
    GasQuality_Calculate(nullptr, nullptr, dT1_C, 0.0, 0.0, PELORIX_QUALITY_SUM_NORMALIZE, &quality);
    return std::numeric_limits<double>::quiet_NaN();
  }
  double x[kN];
  for (int j = 0; j < kN; ++j) x[j] = ptFlowPar->dNG_Compents[j] / 100.0;  // mole % to fraction
  const double t2_C = ptFlowPar->dTb_M - kCelsiusToKelvin;
  const double p2_kPa = ptFlowPar->dPb_M / 1000.0;
  if (GasQuality_Calculate(x, nullptr, dT1_C, t2_C, p2_kPa, PELORIX_QUALITY_SUM_NORMALIZE, &quality) !=
      PELORIX_QUALITY_OK)
    return std::numeric_limits<double>::quiet_NaN();
  return ptFlowPar->dVFlowb * quality.value.dHvG;  // [m³/s]·[MJ/m³]
}

const char* GasQuality_StatusCode(int iStatus) {
  if (iStatus < 0 || iStatus >= PELORIX_QUALITY_STATUS_COUNT) return nullptr;
  return kStatusTexts[iStatus].code;
}

const char* GasQuality_StatusMessage(int iStatus) {
  if (iStatus < 0 || iStatus >= PELORIX_QUALITY_STATUS_COUNT) return nullptr;
  return kStatusTexts[iStatus].message;
}
