#include "GasQuality.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "../kernel/constants.h"
#include "../kernel/iso6976_components.h"

namespace {

namespace iso = pelorix::kernel::iso6976;

constexpr int kMax = iso::kComponentCount;  // components of one analysis at most
constexpr int kAga8 = pelorix::kernel::kNumComponents;
static_assert(sizeof iso::kAga8Number / sizeof iso::kAga8Number[0] == kAga8, "AGA 8 order");

// ISO 6976:2016 constants.
constexpr double kR = iso::kR;               // molar gas constant of the standard [J/(mol·K)]
constexpr double kP0_kPa = pelorix::kernel::kStandardAtmosphere_Pa / pelorix::kernel::kPaPerkPa;  // reference pressure of the summation factors [kPa]
constexpr double kMAir = iso::kMAir;         // molar mass of dry air [kg/kmol]
constexpr double kUZAir = iso::kUZAir;       // standard uncertainty of Z of air at p0
constexpr double kUR = iso::kUR;             // standard uncertainty of R [J/(mol·K)]
constexpr double kUMAir = iso::kUMAir;       // standard uncertainty of M_air [kg/kmol]
constexpr double kCelsiusToKelvin = pelorix::kernel::kCelsiusZero_K;
constexpr double kT60F_K = (60.0 + 459.67) / 1.8;  // the 15.55 °C reference is 60 °F exactly
constexpr double kTemperatureMatch_K = 0.01;       // a reference temperature matches within this
constexpr double kSumTolerance = 1e-4;             // refused sum: |Σx − 1| above this
constexpr double kPMin_kPa = 90.0;
constexpr double kPMax_kPa = 110.0;
constexpr double kZMin = 0.9;                      // volumetric results only where Z > 0.9
constexpr double kCorrelationSymmetry = 1e-9;      // |r_jk − r_kj| allowed for rounding in a file
constexpr double kCorrelationSlack = 1e-5;         // eigenvalue of r allowed below 0 (rounding)

const auto& kMeteringT_C = iso::kMeteringT_C;
const auto& kZAir = iso::kZAir;
const auto& kCombustionT_C = iso::kCombustionT_C;
const iso::Component& row(int number) { return iso::kComponents[number - 1]; }  // No. n at index n − 1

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
    /* 10 */ {"component_count", "the number of components is not from 1 to 60"},
    /* 11 */ {"component_unknown", "a component is not one of the 60 components of ISO 6976:2016"},
    /* 12 */ {"component_duplicate", "a component is given twice"},
    /* 13 */ {"correlation_invalid", "the correlation matrix is not symmetric, has an entry outside -1..1 or not finite, a diagonal entry other than 1, or is not positive semi-definite"},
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
// gross calorific values, molar masses, L° (the water entry of Hs when water is one of the
// components, else its own input), Z of air at p0, R and M_air; and the components' numbers.
template <class T>
struct Inputs {
  int n;
  const int* number;  // the standard's number of each component
  int water;          // position of water among the components, or −1
  double halfH[kMax]; // b_j/2, half the hydrogen atoms of a molecule
  T x[kMax];
  T s[kMax];
  T Hs[kMax];
  T M[kMax];
  T L;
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
// with b_j the hydrogen atoms of a molecule of component j.
template <class T>
Quantities<T> evaluate(const Inputs<T>& in, double p2_kPa, double T2_K) {
  const T zero{};
  T sumS = zero, M = zero, HcG = zero, halfH = zero;
  for (int j = 0; j < in.n; ++j) {
    sumS = sumS + in.x[j] * in.s[j];
    M = M + in.M[j] * in.x[j];
    HcG = HcG + in.x[j] * in.Hs[j];
    halfH = halfH + in.halfH[j] * in.x[j];
  }
  const T& L = in.water >= 0 ? in.Hs[in.water] : in.L;
  const double pr = p2_kPa / kP0_kPa;
  Quantities<T> q;
  q.Z = 1.0 - pr * (sumS * sumS);
  q.M = M;
  q.HcG = HcG;
  q.HcN = HcG - halfH * L;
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

// First-order propagation over the mole fractions, the table values, L°, Z of air, R, M_air
// and the atomic weights. Each partial derivative comes from one forward-mode evaluation with
// that input seeded by its standard uncertainty, so a_v = ∂y/∂v·u(v). The mole fractions'
// part is the quadratic form
//   u_x(y)² = gᵀ·U·g = Σ_j Σ_k a_j·r_jk·a_k,  U = D·r·D,  D = diag(u(x_j)),
// with r the correlation matrix of the fractions (row-major n×n; null: the identity, which
// leaves Σ a_j²). Every other input is independent of the others and adds its a_v²; an atomic
// weight is seeded in every molar mass that holds its element at once (its uncertainty is
// fully correlated over the components).
PelorixQualityValues standardUncertainties(const Inputs<double>& in, const double* ux, const double* r,
                                           double dP2_kPa, double T2_K) {
  const int n = in.n;
  Inputs<Dual> din;
  din.n = n;
  din.number = in.number;
  din.water = in.water;
  for (int j = 0; j < n; ++j) din.halfH[j] = in.halfH[j];
  for (int j = 0; j < n; ++j) {
    din.x[j] = {in.x[j], 0.0};
    din.s[j] = {in.s[j], 0.0};
    din.Hs[j] = {in.Hs[j], 0.0};
    din.M[j] = {in.M[j], 0.0};
  }
  din.L = {in.L, 0.0};
  din.ZAir0 = {in.ZAir0, 0.0};
  din.R = {in.R, 0.0};
  din.MAir = {in.MAir, 0.0};
  double variance[kQuantityCount] = {};
  auto seeded = [&](Dual& input, double u, double (&partial)[kQuantityCount]) {
    input.d = u;
    Dual p[kQuantityCount];
    toList(evaluate(din, dP2_kPa, T2_K), p);
    input.d = 0.0;
    for (int i = 0; i < kQuantityCount; ++i) partial[i] = p[i].d;
  };
  auto addSeeded = [&](Dual& input, double u) {
    if (!(u > 0.0)) return;
    double partial[kQuantityCount];
    seeded(input, u, partial);
    for (int i = 0; i < kQuantityCount; ++i) variance[i] += partial[i] * partial[i];
  };
  // With a correlation matrix: a[j][i] = ∂y_i/∂x_j·u(x_j) of every fraction first.
  static_assert(kMax * kQuantityCount * sizeof(double) <= 16384, "on the stack");
  double a[kMax][kQuantityCount];
  if (r != nullptr)
    for (int j = 0; j < n; ++j) {
      if (ux[j] > 0.0)
        seeded(din.x[j], ux[j], a[j]);
      else
        for (double& v : a[j]) v = 0.0;
    }
  const iso::Component& water = row(iso::kWaterNumber);
  for (int j = 0; j < n; ++j) {
    if (r == nullptr) {
      addSeeded(din.x[j], ux[j]);
    } else {
      for (int i = 0; i < kQuantityCount; ++i) {
        double rowSum = 0.0;  // row j of the quadratic form
        for (int k = 0; k < n; ++k) rowSum += a[j][i] * r[j * n + k] * a[k][i];
        variance[i] += rowSum;
      }
    }
    // A table value of an absent component has no effect, except L° (the water entry),
    // which enters every net value.
    if (in.x[j] > 0.0) addSeeded(din.s[j], row(in.number[j]).us);
    if (in.x[j] > 0.0 || j == in.water) addSeeded(din.Hs[j], row(in.number[j]).uHs);
  }
  if (in.water < 0) addSeeded(din.L, water.uHs);
  addSeeded(din.ZAir0, kUZAir);
  addSeeded(din.R, kUR);
  addSeeded(din.MAir, kUMAir);
  for (int e = 0; e < iso::kElementCount; ++e) {
    bool present = false;
    for (int j = 0; j < n; ++j) {
      const int atoms = row(in.number[j]).atoms[e];
      din.M[j].d = atoms * iso::kAtomicWeights[e].u;
      present = present || atoms != 0;
    }
    if (!present) continue;  // an element in none of the components adds nothing
    Dual partial[kQuantityCount];
    toList(evaluate(din, dP2_kPa, T2_K), partial);
    for (int i = 0; i < kQuantityCount; ++i) variance[i] += partial[i].d * partial[i].d;
  }
  for (int j = 0; j < n; ++j) din.M[j].d = 0.0;
  // The slight indefiniteness a correlation matrix may keep (eigenvalues down to
  // −kCorrelationSlack) can leave a variance a little below zero: that counts as zero.
  for (double& v : variance) v = std::sqrt(std::fmax(v, 0.0));
  return fromList(variance);
}

// The checks of a correlation matrix r (row-major n×n): finite, unit diagonal, symmetric within
// kCorrelationSymmetry, every entry within [−1, 1], and positive semi-definite: the Cholesky
// factorisation of r + kCorrelationSlack·I succeeds, which lets through the slight
// indefiniteness of a singular matrix (a normalised analysis') written to six decimals.
bool correlationValid(int n, const double* r) {
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k) {
      const double v = r[j * n + k];
      if (!(std::isfinite(v) && std::fabs(v) <= 1.0)) return false;
      if (j == k && v != 1.0) return false;
      if (!(std::fabs(v - r[k * n + j]) <= kCorrelationSymmetry)) return false;
    }
  double L[kMax * (kMax + 1) / 2];  // lower triangle of the factor, packed by rows
  auto at = [](int j, int k) { return j * (j + 1) / 2 + k; };
  for (int j = 0; j < n; ++j)
    for (int k = 0; k <= j; ++k) {
      double sum = 0.5 * (r[j * n + k] + r[k * n + j]) + (j == k ? kCorrelationSlack : 0.0);
      for (int m = 0; m < k; ++m) sum -= L[at(j, m)] * L[at(k, m)];
      if (j == k) {
        if (!(sum > 0.0)) return false;
        L[at(j, j)] = std::sqrt(sum);
      } else {
        L[at(j, k)] = sum / L[at(k, k)];
      }
    }
  return true;
}

// Normalisation x_j = y_j/S, S = Σ y_k, of readings y with covariance U_y = D·r·D (r null: the
// identity): to first order U_x = J·U_y·Jᵀ with J_jk = ∂x_j/∂y_k = (δ_jk − x_j)/S, that is
//   U_x,jl = (U_y,jl − x_j·v_l − x_l·v_j + x_j·x_l·t)/S²,  v_l = Σ_k U_y,lk,  t = Σ_l v_l.
// Written as u(x_j) = √U_x,jj and r_x,jl = U_x,jl/(u(x_j)·u(x_l)) (0 where either u is 0, 1 on
// the diagonal). Every row of U_x sums to zero: the normalised fractions cannot all move the
// same way.
void normalizationCovariance(int n, const double* y, const double* uy, const double* ry, double* x,
                             double* ux, double* rx) {
  double S = 0.0;
  for (int j = 0; j < n; ++j) S += y[j];
  for (int j = 0; j < n; ++j) x[j] = y[j] / S;
  auto Uy = [&](int j, int l) { return uy[j] * (ry != nullptr ? ry[j * n + l] : (j == l ? 1.0 : 0.0)) * uy[l]; };
  double v[kMax];
  double t = 0.0;
  for (int l = 0; l < n; ++l) {
    v[l] = 0.0;
    for (int k = 0; k < n; ++k) v[l] += Uy(l, k);
    t += v[l];
  }
  auto Ux = [&](int j, int l) { return (Uy(j, l) - x[j] * v[l] - x[l] * v[j] + x[j] * x[l] * t) / (S * S); };
  double u[kMax];
  for (int j = 0; j < n; ++j) u[j] = std::sqrt(std::fmax(Ux(j, j), 0.0));
  for (int j = 0; j < n; ++j) ux[j] = u[j];
  for (int j = 0; j < n; ++j)
    for (int l = 0; l < n; ++l) {
      double c = 0.0;
      if (j == l)
        c = 1.0;
      else if (ux[j] > 0.0 && ux[l] > 0.0)
        c = std::fmax(-1.0, std::fmin(1.0, Ux(j, l) / (ux[j] * ux[l])));
      rx[j * n + l] = c;
    }
  // exact symmetry (the two halves are formed by the same expression in swapped order)
  for (int j = 0; j < n; ++j)
    for (int l = j + 1; l < n; ++l) rx[l * n + j] = rx[j * n + l];
}

// The calculation for n components given by their numbers in the standard.
int calculate(int n, const int* number, const double* adX, const double* adUX, const double* adR,
              double dT1_C, double dT2_C, double dP2_kPa, int iSumMode, PelorixGasQuality* ptResult) {
  if (ptResult == nullptr) return PELORIX_QUALITY_NULL_ARGUMENT;
  PelorixGasQuality& r = *ptResult;
  r.bNormalized = 0;
  r.dSum = std::numeric_limits<double>::quiet_NaN();
  r.dT1_C = dT1_C;
  r.dT2_C = dT2_C;
  r.dP2_kPa = dP2_kPa;
  fillNaN(r.value);
  fillNaN(r.u);
  if (adX == nullptr || number == nullptr) return finish(&r, PELORIX_QUALITY_NULL_ARGUMENT);
  if (n < 1 || n > kMax) return finish(&r, PELORIX_QUALITY_COMPONENT_COUNT);
  int water = -1;
  for (int j = 0; j < n; ++j) {
    if (number[j] < 1 || number[j] > kMax) return finish(&r, PELORIX_QUALITY_COMPONENT_UNKNOWN);
    for (int k = 0; k < j; ++k)
      if (number[k] == number[j]) return finish(&r, PELORIX_QUALITY_COMPONENT_DUPLICATE);
    if (number[j] == iso::kWaterNumber) water = j;
  }

  const int c1 = columnOf(kCombustionT_C, dT1_C);
  const int c2 = columnOf(kMeteringT_C, dT2_C);
  if (c1 < 0) return finish(&r, PELORIX_QUALITY_COMBUSTION_TEMPERATURE);
  if (c2 < 0) return finish(&r, PELORIX_QUALITY_METERING_TEMPERATURE);
  if (!(dP2_kPa >= kPMin_kPa && dP2_kPa <= kPMax_kPa)) return finish(&r, PELORIX_QUALITY_METERING_PRESSURE);
  if (iSumMode != PELORIX_QUALITY_SUM_REFUSE && iSumMode != PELORIX_QUALITY_SUM_NORMALIZE &&
      iSumMode != PELORIX_QUALITY_SUM_NORMALIZE_CORRELATED)
    return finish(&r, PELORIX_QUALITY_SUM_MODE);

  double sum = 0.0;
  for (int j = 0; j < n; ++j) {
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
    for (int j = 0; j < n; ++j)
      if (!(std::isfinite(adUX[j]) && adUX[j] >= 0.0)) return finish(&r, PELORIX_QUALITY_UNCERTAINTY_INVALID);
  if (adR != nullptr && !correlationValid(n, adR)) return finish(&r, PELORIX_QUALITY_CORRELATION_INVALID);

  // The metering temperature of 15.55 °C is 60 °F in the ideal molar volume and the densities.
  const double T2_K = (c2 == 2) ? kT60F_K : kMeteringT_C[c2] + kCelsiusToKelvin;

  Inputs<double> in;
  in.n = n;
  in.number = number;
  in.water = water;
  double ux[kMax];
  for (int j = 0; j < n; ++j) {
    const iso::Component& c = row(number[j]);
    in.x[j] = adX[j] * scale;
    in.s[j] = c.s[c2];
    in.Hs[j] = c.Hs[c1];
    ux[j] = adUX != nullptr ? adUX[j] * scale : 0.0;
  }
  // Normalising readings whose uncertainties (and correlations) are those of the readings:
  // the fractions' covariance is the one the normalisation induces.
  const double* correlation = adR;
  double rx[kMax * kMax];
  if (iSumMode == PELORIX_QUALITY_SUM_NORMALIZE_CORRELATED && adUX != nullptr) {
    double x[kMax];  // the same fractions as in.x, formed as y_j/S
    normalizationCovariance(n, adX, adUX, adR, x, ux, rx);
    correlation = rx;
  }
  for (int j = 0; j < n; ++j) in.M[j] = row(number[j]).M;
  for (int j = 0; j < n; ++j) in.halfH[j] = 0.5 * row(number[j]).atoms[iso::kHydrogen];
  in.L = row(iso::kWaterNumber).Hs[c1];
  in.ZAir0 = kZAir[c2];
  in.R = kR;
  in.MAir = kMAir;
  const Quantities<double> q = evaluate(in, dP2_kPa, T2_K);
  double values[kQuantityCount];
  toList(q, values);
  r.value = fromList(values);

  r.u = standardUncertainties(in, ux, correlation, dP2_kPa, T2_K);

  if (!(q.Z > kZMin)) {
    refuseRealVolumetric(r.value);
    refuseRealVolumetric(r.u);
    return finish(&r, PELORIX_QUALITY_COMPRESSION_FACTOR);
  }
  return finish(&r, PELORIX_QUALITY_OK);
}

}  // namespace

int GasQuality_Calculate(const double* adX, const double* adUX, double dT1_C, double dT2_C,
                         double dP2_kPa, int iSumMode, PelorixGasQuality* ptResult) {
  // The AGA 8 order keeps its two sum modes.
  if (iSumMode == PELORIX_QUALITY_SUM_NORMALIZE_CORRELATED) iSumMode = -1;
  return calculate(kAga8, iso::kAga8Number, adX, adUX, nullptr, dT1_C, dT2_C, dP2_kPa, iSumMode, ptResult);
}

double GasQuality_OrificeEnergyFlow(const FlowParSTRUCT* ptFlowPar, double dT1_C,
                                    PelorixGasQuality* ptQuality) {
  PelorixGasQuality local;
  PelorixGasQuality& quality = ptQuality != nullptr ? *ptQuality : local;
  if (ptFlowPar == nullptr) {
    GasQuality_Calculate(nullptr, nullptr, dT1_C, 0.0, 0.0, PELORIX_QUALITY_SUM_NORMALIZE, &quality);
    return std::numeric_limits<double>::quiet_NaN();
  }
  double x[kAga8];
  for (int j = 0; j < kAga8; ++j) x[j] = ptFlowPar->dNG_Compents[j] / 100.0;  // mole % to fraction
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

int GasQuality_CalculateComponents(int nComponents, const int* aiNumber, const double* adX,
                                   const double* adUX, const double* adCorrelation, double dT1_C,
                                   double dT2_C, double dP2_kPa, int iSumMode,
                                   PelorixGasQuality* ptResult) {
  return calculate(nComponents, aiNumber, adX, adUX, adCorrelation, dT1_C, dT2_C, dP2_kPa, iSumMode,
                   ptResult);
}

int GasQuality_CalculateNamed(int nComponents, const char* const* asNames, const double* adX,
                              const double* adUX, const double* adCorrelation, double dT1_C,
                              double dT2_C, double dP2_kPa, int iSumMode, PelorixGasQuality* ptResult) {
  int number[kMax];
  if (ptResult != nullptr && asNames != nullptr && nComponents >= 1 && nComponents <= kMax) {
    for (int j = 0; j < nComponents; ++j) {
      number[j] = GasQuality_ComponentNumber(asNames[j]);
      if (number[j] < 1) number[j] = 0;  // refused below as an unknown component
    }
  } else {
    number[0] = 0;
  }
  return calculate(nComponents, asNames != nullptr ? number : nullptr, adX, adUX, adCorrelation, dT1_C,
                   dT2_C, dP2_kPa, iSumMode, ptResult);
}

int GasQuality_Covariance(int n, const double* adU, const double* adCorrelation, double* adCovariance) {
  if (adU == nullptr || adCovariance == nullptr) return PELORIX_QUALITY_NULL_ARGUMENT;
  if (n < 1 || n > kMax) return PELORIX_QUALITY_COMPONENT_COUNT;
  for (int j = 0; j < n; ++j)
    if (!(std::isfinite(adU[j]) && adU[j] >= 0.0)) return PELORIX_QUALITY_UNCERTAINTY_INVALID;
  if (adCorrelation != nullptr && !correlationValid(n, adCorrelation)) return PELORIX_QUALITY_CORRELATION_INVALID;
  for (int j = 0; j < n; ++j)
    for (int k = j; k < n; ++k) {  // the upper triangle, mirrored: exactly symmetric
      const double r = adCorrelation != nullptr ? adCorrelation[j * n + k] : (j == k ? 1.0 : 0.0);
      adCovariance[j * n + k] = adCovariance[k * n + j] = adU[j] * r * adU[k];
    }
  return PELORIX_QUALITY_OK;
}

int GasQuality_NormalizationCovariance(int n, const double* adY, const double* adUY,
                                       const double* adCorrelationY, double* adX, double* adUX,
                                       double* adCorrelationX) {
  if (adY == nullptr || adUY == nullptr || adX == nullptr || adUX == nullptr || adCorrelationX == nullptr)
    return PELORIX_QUALITY_NULL_ARGUMENT;
  if (n < 1 || n > kMax) return PELORIX_QUALITY_COMPONENT_COUNT;
  double sum = 0.0;
  for (int j = 0; j < n; ++j) {
    if (!(std::isfinite(adY[j]) && adY[j] >= 0.0)) return PELORIX_QUALITY_COMPOSITION_INVALID;
    sum += adY[j];
  }
  if (!(sum > 0.0)) return PELORIX_QUALITY_COMPOSITION_INVALID;
  for (int j = 0; j < n; ++j)
    if (!(std::isfinite(adUY[j]) && adUY[j] >= 0.0)) return PELORIX_QUALITY_UNCERTAINTY_INVALID;
  if (adCorrelationY != nullptr && !correlationValid(n, adCorrelationY)) return PELORIX_QUALITY_CORRELATION_INVALID;
  normalizationCovariance(n, adY, adUY, adCorrelationY, adX, adUX, adCorrelationX);
  return PELORIX_QUALITY_OK;
}
