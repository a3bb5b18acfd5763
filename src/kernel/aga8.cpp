// AGA Report No. 8 (1994), DETAIL characterization method: the equations.
#include "aga8.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace pelorix::aga8 {

namespace {

constexpr double kIdentity = 1.0;  // interaction parameter of a pair without excess term

// x^2.5 by multiplication and one square root.
inline double pow2p5(double x) { return x * x * std::sqrt(x); }

// Exponent u(n) of Table 4 as twice its magnitude, the index of the power that carries it.
constexpr int twiceAbsU(int n) {
  const double u = kAga8Table4[n].u;
  return static_cast<int>(u < 0 ? -2.0 * u : 2.0 * u);
}
constexpr int kMaxTwiceU = 46;  // |u| up to 23

// x^(m/2) for the m = 2|u| of Table 4, each built by multiplication from x and √x in a fixed
// chain. Entry 0 is unused (a term with u = 0 takes no power).
struct HalfPowers {
  double p[kMaxTwiceU + 1];
};

// Powers of T for the second virial coefficient, u = ±0.5 … 12.5.
HalfPowers virialPowers(double t) {
  HalfPowers h{};
  const double t0p5 = std::sqrt(t);
  const double t2p0 = t * t;
  const double t3p0 = t * t2p0;
  const double t3p5 = t3p0 * t0p5;
  const double t4p5 = t * t3p5;
  const double t6p0 = t3p0 * t3p0;
  const double t11p0 = t4p5 * t4p5 * t2p0;
  const double t7p5 = t6p0 * t * t0p5;
  const double t9p5 = t7p5 * t2p0;
  const double t12p0 = t9p5 * t0p5 * t2p0;
  const double t12p5 = t12p0 * t0p5;
  h.p[1] = t0p5;
  h.p[2] = t;
  h.p[4] = t2p0;
  h.p[6] = t3p0;
  h.p[7] = t3p5;
  h.p[9] = t4p5;
  h.p[12] = t6p0;
  h.p[15] = t7p5;
  h.p[19] = t9p5;
  h.p[22] = t11p0;
  h.p[24] = t12p0;
  h.p[25] = t12p5;
  return h;
}

// Powers of the reduced temperature T/U for the density terms, u = ±0.5 … 23.
HalfPowers densityPowers(double tr) {
  HalfPowers h{};
  h.p[1] = std::sqrt(tr);
  h.p[2] = tr;
  h.p[3] = tr * h.p[1];
  h.p[4] = tr * tr;
  for (int m = 6; m <= 18; m += 2) h.p[m] = tr * h.p[m - 2];  // tr^3 .. tr^9
  h.p[22] = h.p[12] * h.p[10];                                // tr^11 = tr^6 tr^5
  h.p[26] = h.p[12] * h.p[14];                                // tr^13 = tr^6 tr^7
  h.p[42] = h.p[18] * h.p[18] * h.p[6];                       // tr^21 = tr^9 tr^9 tr^3
  h.p[44] = tr * h.p[42];
  h.p[46] = tr * h.p[44];
  return h;
}

// a·x^(-u): divided by the power for u > 0, multiplied for u < 0, a itself for u = 0; term n
// known when compiling, so that the choice and the power's index are fixed in the code.
template <int n>
inline double withPower(double a, const HalfPowers& h) {
  constexpr double u = kAga8Table4[n].u;
  if constexpr (u > 0.0)
    return a / h.p[twiceAbsU(n)];
  else if constexpr (u < 0.0)
    return a * h.p[twiceAbsU(n)];
  else
    return a;
}

// Bx[n] = b_n·T^(−u_n) for the virial terms, each in straight-line code.
template <std::size_t... n>
inline void virialTerms(const double* Bcoef, const HalfPowers& h, double* Bx,
                        std::index_sequence<n...>) {
  ((Bx[n] = withPower<static_cast<int>(n)>(Bcoef[n], h)), ...);
}

// C_n of density term n: a_n times G, Q² and F as its flags ask, then the power.
template <int n>
inline double densityCoefficient(const double* an, double F, double Q2, double G,
                                 const HalfPowers& h) {
  constexpr Table4Row row = kAga8Table4[n];
  double a = an[n];
  if constexpr (row.g != 0) a = a * G;
  if constexpr (row.q != 0) a = a * Q2;
  if constexpr (row.f != 0) a = a * F;
  return withPower<n>(a, h);
}
template <std::size_t... i>
inline void densityTerms(const double* an, double F, double Q2, double G, const HalfPowers& h,
                         double* C, std::index_sequence<i...>) {
  ((C[kFirstDensityTerm + i] =
        densityCoefficient<kFirstDensityTerm + static_cast<int>(i)>(an, F, Q2, G, h)),
   ...);
}

// Powers D^0..D^10 of the reduced density and exp(-D^k), k = 1..4.
struct Reduced {
  double P[11];
  double e[5];
};

inline Reduced reduced(double K3, double d) {
  Reduced r;
  r.P[0] = 1.0;
  r.P[1] = K3 * d;
  r.P[2] = r.P[1] * r.P[1];
  r.P[3] = r.P[2] * r.P[1];
  r.P[4] = r.P[3] * r.P[1];
  r.P[5] = r.P[4] * r.P[1];
  r.P[6] = r.P[5] * r.P[1];
  r.P[7] = r.P[6] * r.P[1];
  r.P[8] = r.P[7] * r.P[1];
  r.P[9] = r.P[1] * r.P[8];
  r.P[10] = r.P[2] * r.P[8];
  r.e[0] = 1.0;
  r.e[1] = std::exp(-r.P[1]);
  r.e[2] = std::exp(-r.P[2]);
  r.e[3] = std::exp(-r.P[3]);
  r.e[4] = std::exp(-r.P[4]);
  return r;
}

// The rows of the equation are unrolled at compile time: every row's shape (b, c, k) and terms
// come from Table 4 through kRows, and each formula is written once below.
using AllRows = std::make_index_sequence<kNumRows>;

// v[N] + … + v[Last] added to S in ascending order.
template <int N, int Last>
inline double addTerms(double S, const double* v) {
  if constexpr (N > Last)
    return S;
  else
    return addTerms<N + 1, Last>(S + v[N], v);
}

// Sum of v over the terms of row I, from its first term.
template <int I>
inline double rowSum(const double* v) {
  constexpr EquationRow row = kRows.row[I];
  return addTerms<row.first + 1, row.last>(v[row.first], v);
}

// Row sum of the temperature derivatives: terms whose exponent u is 0 carry no temperature
// dependence and are left out.
template <int N, int Last, bool kStarted>
inline double addTemperatureTerms(double S, const double* fx) {
  if constexpr (N > Last)
    return S;
  else if constexpr (kAga8Table4[N].u == 0.0)
    return addTemperatureTerms<N + 1, Last, kStarted>(S, fx);
  else if constexpr (kStarted)
    return addTemperatureTerms<N + 1, Last, true>(S + fx[N], fx);
  else
    return addTemperatureTerms<N + 1, Last, true>(fx[N], fx);
}

// Row I of Z, the density part applied to the row's coefficient sum S:
//   rows 1..3 (b = 1): S D ((e_k − 1) − k D^k e_k);  c = 0: S D^b b;  c = 1: S D^b (b − k D^k) e_k
template <int I>
inline double zRow(const double* C, const Reduced& r) {
  constexpr EquationRow row = kRows.row[I];
  constexpr double b = row.b;
  constexpr double k = row.k;
  const double S = rowSum<I>(C);
  if constexpr (row.b == 1)
    return S * r.P[1] * ((r.e[row.k] - 1.0) - r.P[row.k] * k * r.e[row.k]);
  else if constexpr (row.c == 0)
    return S * r.P[row.b] * b;
  else
    return S * r.P[row.b] * (b - k * r.P[row.k]) * r.e[row.k];
}

template <size_t... I>
inline double zRows(double Z, const double* C, const Reduced& r, std::index_sequence<I...>) {
  ((Z += zRow<I>(C, r)), ...);
  return Z;
}

// Term N of a combined row in a temperature derivative: fx − fx·tmp (first) or fx·tmp − fx
// (second), with tmp = (1 − k D^k) e_k. A term that carries F (term 13) is left out when the
// mixture's F is 0.
template <bool kFirst, int N, int Last>
inline double combinedTemperatureTerms(double acc, const double* fx, double tmp, double F) {
  if constexpr (N > Last) {
    return acc;
  } else {
    if (kAga8Table4[N].f == 0 || F != 0.0) acc += kFirst ? fx[N] - fx[N] * tmp : fx[N] * tmp - fx[N];
    return combinedTemperatureTerms<kFirst, N + 1, Last>(acc, fx, tmp, F);
  }
}

// Row I of a temperature derivative: the combined rows term by term; rows 4..25 from their row
// sum S, c = 0: b S D^(b−1); c = 1: S D^(b−1) (b − k D^k) e_k, subtracted in the first
// derivative and added in the second.
template <bool kFirst, int I>
inline double temperatureRow(double acc, const double* fx, const Reduced& r, double F) {
  constexpr EquationRow row = kRows.row[I];
  constexpr double b = row.b;
  constexpr double k = row.k;
  if constexpr (I < kNumCombinedRows) {
    const double tmp = (1.0 - k * r.P[row.k]) * r.e[row.k];
    return combinedTemperatureTerms<kFirst, row.first, row.last>(acc, fx, tmp, F);
  } else {
    const double S = addTemperatureTerms<row.first, row.last, false>(0.0, fx);
    double term;
    if constexpr (row.c == 0)
      term = b * S * r.P[row.b - 1];
    else
      term = S * r.P[row.b - 1] * (b - k * r.P[row.k]) * r.e[row.k];
    return kFirst ? acc - term : acc + term;
  }
}

template <bool kFirst, size_t... I>
inline double temperatureRows(double acc, const double* fx, const Reduced& r, double F,
                              std::index_sequence<I...>) {
  ((acc = temperatureRow<kFirst, I>(acc, fx, r, F)), ...);
  return acc;
}

// Combined-row terms of ∂Z/∂D: C·temp − C per term, term 13 only when F is not 0.
template <int N, int Last>
inline double combinedDensityTerms(double acc, const double* C, double temp, double F) {
  if constexpr (N > Last) {
    return acc;
  } else {
    if (kAga8Table4[N].f == 0 || F != 0.0) acc += C[N] * temp - C[N];
    return combinedDensityTerms<N + 1, Last>(acc, C, temp, F);
  }
}

template <int N, int Last>
inline double addProducts(double acc, const double* C, double temp) {
  if constexpr (N > Last)
    return acc;
  else
    return addProducts<N + 1, Last>(acc + C[N] * temp, C, temp);
}

// Row I of Σ C ∂z/∂D: for the combined rows d/dD [D ((1 − k D^k) e − 1)]; for c = 0 b² D^(b−1);
// for c = 1 d/dD [D^b (b − k D^k) e]
//   = −k² D^(b+k−1) e + b (b − k D^k) D^(b−1) e − k (b − k D^k) D^(b+k−1) e.
template <int I>
inline double densityRow(double acc, const double* C, const Reduced& r, double F) {
  constexpr EquationRow row = kRows.row[I];
  constexpr double b = row.b;
  constexpr double k = row.k;
  if constexpr (I < kNumCombinedRows) {
    const double Dk = r.P[row.k];
    const double e = r.e[row.k];
    const double temp1 = -(k * k) * Dk * e;
    const double temp2 = (1.0 - k * Dk) * e;
    const double temp3 = -k * temp2 * Dk;
    const double temp = temp1 + temp2 + temp3;
    return combinedDensityTerms<row.first, row.last>(acc, C, temp, F);
  } else {
    double temp;
    if constexpr (row.c == 0) {
      temp = (b * b) * r.P[row.b - 1];
    } else {
      const double Dk = r.P[row.k];
      const double Dbm1 = r.P[row.b - 1];
      const double Dbkm1 = r.P[row.b + row.k - 1];
      const double e = r.e[row.k];
      temp = (-(k * k) * Dbkm1 * e + b * (b - k * Dk) * Dbm1 * e) - k * (b - k * Dk) * Dbkm1 * e;
    }
    return addProducts<row.first, row.last>(acc, C, temp);
  }
}

template <size_t... I>
inline double densityRows(double acc, const double* C, const Reduced& r, double F,
                          std::index_sequence<I...>) {
  ((acc = densityRow<I>(acc, C, r, F)), ...);
  return acc;
}

// Weighted coefficients of a temperature derivative: kept only where u and C are both non-zero
// (a term left out gets +0).
inline void keepWeighted(double* fx, const double* f, const Coefficients& t) {
  if (t.keep != nullptr) {
    uint64_t bits[kNumDensityTerms];
    std::memcpy(bits, f + kFirstDensityTerm, sizeof bits);
    for (int i = 0; i < kNumDensityTerms; ++i) bits[i] &= t.keep[kFirstDensityTerm + i];
    std::memcpy(fx + kFirstDensityTerm, bits, sizeof bits);
    return;
  }
  for (int n = kFirstDensityTerm; n < kNumTerms; ++n) {
    const double keptForU = t.u[n] != 0.0 ? f[n] : 0.0;
    fx[n] = t.C[n] != 0.0 ? keptForU : 0.0;
  }
}

// The same rows at several densities at once: every stage runs over the densities in an inner
// loop, so that the arithmetic of one density is exactly that of evaluate() while the
// densities proceed side by side.
struct ReducedMany {
  double P[11][kMaxDensities];
  double e[5][kMaxDensities];
};

template <int m>
inline void reducedMany(double K3, const double* d, ReducedMany* r) {
  for (int j = 0; j < m; ++j) {
    r->P[0][j] = 1.0;
    r->P[1][j] = K3 * d[j];
    r->P[2][j] = r->P[1][j] * r->P[1][j];
    r->P[3][j] = r->P[2][j] * r->P[1][j];
    r->P[4][j] = r->P[3][j] * r->P[1][j];
    r->P[5][j] = r->P[4][j] * r->P[1][j];
    r->P[6][j] = r->P[5][j] * r->P[1][j];
    r->P[7][j] = r->P[6][j] * r->P[1][j];
    r->P[8][j] = r->P[7][j] * r->P[1][j];
    r->P[9][j] = r->P[1][j] * r->P[8][j];
    r->P[10][j] = r->P[2][j] * r->P[8][j];
  }
  for (int j = 0; j < m; ++j) {
    r->e[0][j] = 1.0;
    r->e[1][j] = std::exp(-r->P[1][j]);
    r->e[2][j] = std::exp(-r->P[2][j]);
    r->e[3][j] = std::exp(-r->P[3][j]);
    r->e[4][j] = std::exp(-r->P[4][j]);
  }
}

using Lanes = double[kMaxDensities];

template <int m, int I>
inline void zRowMany(double* Z, const double* C, const ReducedMany& r) {
  constexpr EquationRow row = kRows.row[I];
  constexpr double b = row.b;
  constexpr double k = row.k;
  const double S = rowSum<I>(C);
  const double* const P1 = r.P[1];
  const double* const Pb = r.P[row.b];
  const double* const Pk = r.P[row.k];
  const double* const ek = r.e[row.k];
  for (int j = 0; j < m; ++j) {
    if constexpr (row.b == 1)
      Z[j] += S * P1[j] * ((ek[j] - 1.0) - Pk[j] * k * ek[j]);
    else if constexpr (row.c == 0)
      Z[j] += S * Pb[j] * b;
    else
      Z[j] += S * Pb[j] * (b - k * Pk[j]) * ek[j];
  }
}

template <int m, size_t... I>
inline void zRowsMany(double* Z, const double* C, const ReducedMany& r,
                      std::index_sequence<I...>) {
  (zRowMany<m, I>(Z, C, r), ...);
}

template <int m, bool kFirst, int N, int Last>
inline void combinedTemperatureTermsMany(double* acc, const Lanes* fx, const double* tmp,
                                         double F) {
  if constexpr (N <= Last) {
    if (kAga8Table4[N].f == 0 || F != 0.0)
      for (int j = 0; j < m; ++j)
        acc[j] += kFirst ? fx[N][j] - fx[N][j] * tmp[j] : fx[N][j] * tmp[j] - fx[N][j];
    combinedTemperatureTermsMany<m, kFirst, N + 1, Last>(acc, fx, tmp, F);
  }
}

template <int m, int N, int Last, bool kStarted>
inline void addTemperatureTermsMany(double* S, const Lanes* fx) {
  if constexpr (N <= Last) {
    if constexpr (kAga8Table4[N].u == 0.0) {
      addTemperatureTermsMany<m, N + 1, Last, kStarted>(S, fx);
    } else {
      for (int j = 0; j < m; ++j) S[j] = kStarted ? S[j] + fx[N][j] : fx[N][j];
      addTemperatureTermsMany<m, N + 1, Last, true>(S, fx);
    }
  }
}

template <int m, bool kFirst, int I>
inline void temperatureRowMany(double* acc, const Lanes* fx, const ReducedMany& r, double F) {
  constexpr EquationRow row = kRows.row[I];
  constexpr double b = row.b;
  constexpr double k = row.k;
  const double* const Pk = r.P[row.k];
  const double* const ek = r.e[row.k];
  if constexpr (I < kNumCombinedRows) {
    double tmp[kMaxDensities];
    for (int j = 0; j < m; ++j) tmp[j] = (1.0 - k * Pk[j]) * ek[j];
    combinedTemperatureTermsMany<m, kFirst, row.first, row.last>(acc, fx, tmp, F);
  } else {
    double S[kMaxDensities];
    addTemperatureTermsMany<m, row.first, row.last, false>(S, fx);
    const double* const Pbm1 = r.P[row.b - 1];
    for (int j = 0; j < m; ++j) {
      double term;
      if constexpr (row.c == 0)
        term = b * S[j] * Pbm1[j];
      else
        term = S[j] * Pbm1[j] * (b - k * Pk[j]) * ek[j];
      acc[j] = kFirst ? acc[j] - term : acc[j] + term;
    }
  }
}

template <int m, bool kFirst, size_t... I>
inline void temperatureRowsMany(double* acc, const Lanes* fx, const ReducedMany& r, double F,
                                std::index_sequence<I...>) {
  (temperatureRowMany<m, kFirst, I>(acc, fx, r, F), ...);
}

// Weighted coefficients at several densities (entries 12..57 of fx).
template <int m>
inline void keepWeightedMany(Lanes* fx, const Coefficients& t) {
  for (int n = kFirstDensityTerm; n < kNumTerms; ++n) {
    if (t.keep != nullptr) {
      if (t.keep[n] == 0)
        for (int j = 0; j < m; ++j) fx[n][j] = 0.0;
    } else if (!(t.u[n] != 0.0 && t.C[n] != 0.0)) {
      for (int j = 0; j < m; ++j) fx[n][j] = 0.0;
    }
  }
}

}  // namespace

ComponentView ComponentTable::view() const {
  return {n, x, M, E, K, G, Q, F, S, W, Eij, Uij, Kij, Gij};
}

int presentComponents(const double adMixture[kNumComponents], int* cid, double* x) {
  int n = 0;
  for (int c = 0; c < kNumComponents; ++c) {
    if (!(adMixture[c] > 0.0)) continue;
    cid[n] = c;
    x[n] = adMixture[c];
    ++n;
  }
  return n;
}

void selectComponentParameters(const double adMixture[kNumComponents], ComponentTable* out) {
  const int n = presentComponents(adMixture, out->cid, out->x);
  for (int p = 0; p < n; ++p) {
    const int c = out->cid[p];
    const Table5Row& t = kAga8Table5[c];
    out->M[p] = t.M;
    out->K[p] = t.K;
    out->G[p] = t.G;
    out->E[p] = t.E;
    out->Q[p] = t.Q;
    out->F[p] = (c == kernel::kHydrogen) ? 1.0 : 0.0;
    out->S[p] = t.S;
    out->W[p] = t.W;
  }
  out->n = n;
}

void selectComponents(const double adMixture[kNumComponents], ComponentTable* out) {
  selectComponentParameters(adMixture, out);
  const int n = out->n;
  for (int p = 0; p < n; ++p) {
    for (int q = p; q < n; ++q) {
      out->Eij[p][q] = 1.0;
      out->Uij[p][q] = 1.0;
      out->Kij[p][q] = 1.0;
      out->Gij[p][q] = 1.0;
    }
  }
  int position[kNumComponents];  // position of a component, -1 when absent
  for (int c = 0; c < kNumComponents; ++c) position[c] = -1;
  for (int p = 0; p < n; ++p) position[out->cid[p]] = p;
  for (const Table6Row& row : kAga8Table6) {
    const int p = position[row.i], q = position[row.j];
    if (p < 0 || q < 0) continue;
    out->Eij[p][q] = row.Estar;
    out->Uij[p][q] = row.U;
    out->Kij[p][q] = row.K;
    out->Gij[p][q] = row.Gstar;
  }
}

// AGA 8 DETAIL, mixture parameters and second-virial composition factors:
//   K^5 = (Σ x_i K_i^2.5)² + 2 Σ_{i<j} x_i x_j (K_ij^5 - 1)(K_i K_j)^2.5
//   U^5 = (Σ x_i E_i^2.5)² + 2 Σ_{i<j} x_i x_j (U_ij^5 - 1)(E_i E_j)^2.5
//   G = Σ x_i G_i + 2 Σ_{i<j} x_i x_j (G*_ij - 1)(G_i + G_j)/2,  Q = Σ x_i Q_i,  F = Σ x_i² F_i
//   Bcoef[n] = a_(n+1) Σ_i Σ_j x_i x_j E_ij^u (K_i K_j)^1.5 B*_nij
// Kept as one function: the mixture sums, the pair sums and the virial composition factors in
// the order of the standard, each a few lines that read against its equations.
namespace {

// What the pair sums of the characterization read of a pair (i, j), i ≤ j by position: the
// values that depend on the two components only, each formed by the operations of the sums.
struct PairTerms {
  bool hasK, hasU, hasG;  // interaction parameters that are not 1
  bool hasPolar;          // a product QQ, SS, WW or FF that is not 0
  double kFactor, kTerm;  // K_ij^5 − 1 and (K_i K_j)^2.5
  double uFactor, uTerm;  // U_ij^5 − 1 and (E_i E_j)^2.5
  double gFactor, avgG;   // G*_ij − 1 and (G_i + G_j)/2
  double rootK3;          // √(K_i³ K_j³)
  double Gij;             // G*_ij (G_i + G_j)/2
  double e0p5, Eij, e2p0, e3p0, e3p5, e4p5, e6p0, e11p0, e7p5, e9p5, e12p0, e12p5;  // E_ij^u
  double QQ, SS, WW, FF;  // products of the quadrupole, dipole, association and F parameters
};

PairTerms pairTerms(double Ki, double Kj, double Ei, double Ej, double Gi, double Gj, double Qi,
                    double Qj, double Si, double Sj, double Wi, double Wj, double Fi, double Fj,
                    double Estar, double Uij, double Kij, double Gsij) {
  PairTerms t{};
  t.hasK = Kij != kIdentity;
  t.hasU = Uij != kIdentity;
  t.hasG = Gsij != kIdentity;
  if (t.hasK) {
    t.kTerm = pow2p5(Ki * Kj);
    const double Kij2 = Kij * Kij;
    t.kFactor = Kij2 * Kij2 * Kij - 1.0;
  }
  if (t.hasU) {
    t.uTerm = pow2p5(Ei * Ej);
    const double Uij2 = Uij * Uij;
    t.uFactor = Uij2 * Uij2 * Uij - 1.0;
  }
  if (t.hasG) {
    t.avgG = (Gi + Gj) / 2.0;
    t.gFactor = Gsij - 1.0;
  }
  const double Eij = Estar * std::sqrt(Ei * Ej);
  t.Gij = Gsij * (Gi + Gj) / 2.0;
  t.Eij = Eij;
  t.e0p5 = std::sqrt(Eij);
  t.e2p0 = Eij * Eij;
  t.e3p0 = Eij * t.e2p0;
  t.e3p5 = t.e3p0 * t.e0p5;
  t.e4p5 = Eij * t.e3p5;
  t.e6p0 = t.e3p0 * t.e3p0;
  t.e11p0 = t.e4p5 * t.e4p5 * t.e2p0;
  t.e7p5 = t.e4p5 * Eij * t.e2p0;
  t.e9p5 = t.e7p5 * t.e2p0;
  t.e12p0 = t.e11p0 * Eij;
  t.e12p5 = t.e12p0 * t.e0p5;
  const double Ki3 = Ki * Ki * Ki;
  t.rootK3 = std::sqrt(Ki3 * (Kj * Kj * Kj));
  t.QQ = Qi * Qj;
  t.SS = Si * Sj;
  t.WW = Wi * Wj;
  t.FF = Fi * Fj;
  t.hasPolar = t.QQ != 0.0 || t.SS != 0.0 || t.WW != 0.0 || t.FF != 0.0;
  return t;
}

// The pair terms of every two components of the constant tables (i ≤ j by component number),
// formed once.
struct StandardPairs {
  PairTerms pair[kNumComponents][kNumComponents];
  StandardPairs() {
    double Estar[kNumComponents][kNumComponents], U[kNumComponents][kNumComponents];
    double K[kNumComponents][kNumComponents], Gstar[kNumComponents][kNumComponents];
    for (int i = 0; i < kNumComponents; ++i)
      for (int j = 0; j < kNumComponents; ++j) Estar[i][j] = U[i][j] = K[i][j] = Gstar[i][j] = 1.0;
    for (const Table6Row& row : kAga8Table6) {
      Estar[row.i][row.j] = row.Estar;
      U[row.i][row.j] = row.U;
      K[row.i][row.j] = row.K;
      Gstar[row.i][row.j] = row.Gstar;
    }
    for (int i = 0; i < kNumComponents; ++i)
      for (int j = i; j < kNumComponents; ++j) {
        const Table5Row &a = kAga8Table5[i], &b = kAga8Table5[j];
        const double Fa = i == kernel::kHydrogen ? 1.0 : 0.0, Fb = j == kernel::kHydrogen ? 1.0 : 0.0;
        pair[i][j] = pairTerms(a.K, b.K, a.E, b.E, a.G, b.G, a.Q, b.Q, a.S, b.S, a.W, b.W, Fa, Fb,
                               Estar[i][j], U[i][j], K[i][j], Gstar[i][j]);
      }
  }
};

const StandardPairs& standardPairs() {
  static const StandardPairs pairs;
  return pairs;
}

// The characterization over the components of c with the pair terms of pair(i, j).
template <class Pair>
Mixture characterizeWith(const ComponentView& c, const double* an, const Pair& pair) {
  Mixture m;
  const int n = c.n;
  m.n = n;
  double tmfrac = 0.0;
  for (int p = 0; p < n; ++p) tmfrac += c.x[p];
  for (int p = 0; p < n; ++p) m.x[p] = c.x[p] / tmfrac;

  // The virial sums Bcoef[n]/a(n+1), each in a variable of its own that the compiler can hold
  // in a register.
  double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, b4 = 0.0, b5 = 0.0, b6 = 0.0, b7 = 0.0;
  double b8 = 0.0, b9 = 0.0, b10 = 0.0, b11 = 0.0, b12 = 0.0, b13 = 0.0, b14 = 0.0, b15 = 0.0;
  double b16 = 0.0, b17 = 0.0;
  double k5p0 = 0.0, k2p5 = 0.0, u5p0 = 0.0, u2p5 = 0.0, q1p0 = 0.0;
  double G = 0.0, F = 0.0, Mr = 0.0;

  const double* const x = m.x;
  for (int i = 0; i < n; ++i) {
    const double xi = x[i];
    Mr += xi * c.M[i];
    k2p5 += pow2p5(c.K[i]) * xi;
    u2p5 += pow2p5(c.E[i]) * xi;
    G += xi * c.G[i];
    q1p0 += xi * c.Q[i];
    F += xi * xi * c.F[i];

    const double twoXi = 2.0 * xi;
    for (int j = i; j < n; ++j) {
      // i < j pairs doubled: the interaction parameters are symmetric
      const double Xij = (j == i ? xi : twoXi) * x[j];
      const PairTerms& t = pair(i, j);
      if (t.hasK) k5p0 += t.kFactor * Xij * t.kTerm;
      if (t.hasU) u5p0 += t.uFactor * Xij * t.uTerm;
      if (t.hasG) G += t.gFactor * Xij * t.avgG;
      const double s3 = t.rootK3 * Xij;
      b0 += s3;
      b1 += s3 * t.e0p5;
      b2 += s3 * t.Eij;
      b3 += s3 * t.e3p5;
      b4 += s3 * t.Gij / t.e0p5;
      b5 += s3 * t.Gij * t.e4p5;
      b13 += s3 * t.e2p0;
      b14 += s3 * t.e3p0;
      b16 += s3 * t.e2p0;
      b17 += s3 * t.e11p0;
      // Quadrupole, dipole, association and high-temperature terms: only pairs of components
      // that carry the parameter add anything.
      if (!t.hasPolar) continue;
      if (t.QQ != 0.0) {
        b6 += s3 * t.QQ * t.e0p5;
        b15 += s3 * t.QQ * t.e2p0;
      }
      if (t.SS != 0.0) {
        b7 += s3 * t.SS * t.e7p5;
        b8 += s3 * t.SS * t.e9p5;
      }
      if (t.WW != 0.0) {
        b9 += s3 * t.WW * t.e6p0;
        b10 += s3 * t.WW * t.e12p0;
        b11 += s3 * t.WW * t.e12p5;
      }
      if (t.FF != 0.0) b12 += s3 * t.FF / t.e6p0;
    }
  }
  const double bc[kNumVirialTerms] = {b0, b1, b2,  b3,  b4,  b5,  b6,  b7,  b8,
                                     b9, b10, b11, b12, b13, b14, b15, b16, b17};
  for (int t = 0; t < kNumVirialTerms; ++t) m.Bcoef[t] = bc[t] * an[t];
  m.Mr = Mr;
  m.G = G;
  m.F = F;
  m.K3 = std::pow(k2p5 * k2p5 + k5p0, 0.6);
  m.U = std::pow(u2p5 * u2p5 + u5p0, 0.2);
  m.Q2 = q1p0 * q1p0;
  return m;
}

}  // namespace

Mixture characterize(const ComponentView& c, const double* an) {
  return characterizeWith(c, an, [&c](int i, int j) {
    return pairTerms(c.K[i], c.K[j], c.E[i], c.E[j], c.G[i], c.G[j], c.Q[i], c.Q[j], c.S[i],
                     c.S[j], c.W[i], c.W[j], c.F[i], c.F[j], c.Eij[i][j], c.Uij[i][j],
                     c.Kij[i][j], c.Gij[i][j]);
  });
}

Mixture characterize(const ComponentTable& t, const double* an) {
  const StandardPairs& pairs = standardPairs();
  return characterizeWith(t.view(), an, [&t, &pairs](int i, int j) -> const PairTerms& {
    return pairs.pair[t.cid[i]][t.cid[j]];
  });
}

// AGA 8 DETAIL, second virial coefficient and its temperature derivatives:
//   B = Σ_{n=1..18} Bcoef[n-1] T^(-u_n)                                      [dm³/mol]
//   dB/dT = -Σ u_n Bcoef T^(-u_n-1),  d²B/dT² = Σ u_n (u_n + 1) Bcoef T^(-u_n-2)
Virial secondVirial(const double* Bcoef, const double* un, double T) {
  const HalfPowers h = virialPowers(T);
  double Bx[kNumVirialTerms];
  virialTerms(Bcoef, h, Bx, std::make_index_sequence<kNumVirialTerms>{});
  double B = 0.0;
  for (int n = 0; n < kNumVirialTerms; ++n) B += Bx[n];
  double dB = 0.0;
  for (int n = 0; n < kNumVirialTerms; ++n) {
    if (un[n] != 0.0) {
      Bx[n] = Bx[n] * un[n];
      dB += Bx[n] / T;
    }
  }
  const double T2 = h.p[4];
  double d2B = 0.0;
  for (int n = 0; n < kNumVirialTerms; ++n) {
    if (un[n] != 0.0 && un[n] != -1.0) {
      Bx[n] = Bx[n] * (un[n] + 1.0);
      d2B += Bx[n] / T2;
    }
  }
  return {B, -dB, d2B};
}

// AGA 8 DETAIL, temperature-dependent coefficients of the density terms n = 13..58:
//   C_n = a_n (G + 1 - g_n)^g_n (Q² + 1 - q_n)^q_n (F + 1 - f_n)^f_n (U/T)^u_n
void densityCoefficients(const double* an, double T, double U, double F, double Q2, double G,
                         double* C) {
  const HalfPowers h = densityPowers(T / U);
  densityTerms(an, F, Q2, G, h, C, std::make_index_sequence<kNumDensityTerms>{});
}

void temperatureProducts(const double* C, const double* u, double* Cu) {
  for (int n = kFirstDensityTerm; n < kNumTerms; ++n) Cu[n] = C[n] * u[n];
}

TemperatureTerms temperatureTerms(const Mixture& m, double T, const double* an,
                                  const double* un) {
  TemperatureTerms t;
  t.T = T;
  t.K3 = m.K3;
  t.F = m.F;
  t.virial = secondVirial(m.Bcoef, un, T);
  densityCoefficients(an, T, m.U, m.F, m.Q2, m.G, t.C);
  for (int n = 0; n < kNumTerms; ++n) t.u[n] = un[n];
  temperatureProducts(t.C, t.u, t.Cu);
  for (int n = kFirstDensityTerm; n < kNumTerms; ++n)
    t.keep[n] = (t.u[n] != 0.0 && t.C[n] != 0.0) ? ~uint64_t{0} : uint64_t{0};
  return t;
}

// AGA 8 DETAIL at molar density d [mol/dm³], D = K³·d:
//   Z = 1 + B d - D Σ_{13..18} C_n + Σ_{13..58} C_n D^b_n (b_n - c_n k_n D^k_n) exp(-c_n D^k_n)
// Terms 13..18 appear in both sums and are evaluated as one combined term each. With
// dC_n/dT = -u_n C_n / T the temperature derivatives follow term by term:
//   ∂Z/∂T = d dB/dT - Σ u_n C_n / T · z_n,   ∂²Z/∂T² = d d²B/dT² + Σ u_n (u_n + 1) C_n / T² · z_n
// with z_n the density part of term n, and ∂Z/∂d = B + K³ Σ C_n ∂z_n/∂D.
Evaluation evaluate(const Coefficients& t, double d, unsigned want,
                    DerivativeCoefficients* coefficients) {
  const Reduced r = reduced(t.K3, d);
  const double* const C = t.C;
  Evaluation out{0.0, 0.0, 0.0, 0.0};

  if (want & kZ) out.Z = zRows(1.0 + t.virial.B * d, C, r, AllRows{});

  if (want & kdZdT) {
    double f[kNumTerms];
    double local[kNumTerms];
    double* const fx = coefficients ? coefficients->first : local;
    for (int n = kFirstDensityTerm; n < kNumTerms; ++n) f[n] = (t.Cu[n] * r.P[1]) / t.T;
    keepWeighted(fx, f, t);
    out.dZdT = temperatureRows<true>(t.virial.dBdT * d, fx, r, t.F, AllRows{});
  }

  if (want & kd2ZdT2) {
    const double T2 = t.T * t.T;
    double f[kNumTerms];
    double local[kNumTerms];
    double* const fx = coefficients ? coefficients->second : local;
    for (int n = kFirstDensityTerm; n < kNumTerms; ++n)
      f[n] = (C[n] * r.P[1] * t.u[n] * (t.u[n] + 1.0)) / T2;
    keepWeighted(fx, f, t);
    out.d2ZdT2 = temperatureRows<false>(t.virial.d2BdT2 * d, fx, r, t.F, AllRows{});
  }

  if (want & kdZdD) out.dZdD = densityRows(t.virial.B / t.K3, C, r, t.F, AllRows{}) * t.K3;
  return out;
}

namespace {

template <int m>
void evaluateFixed(const Coefficients& t, const double* d, unsigned want, Evaluation* out) {
  ReducedMany r;
  reducedMany<m>(t.K3, d, &r);
  const double* const C = t.C;
  for (int j = 0; j < m; ++j) out[j] = {0.0, 0.0, 0.0, 0.0};

  if (want & kZ) {
    double Z[kMaxDensities];
    for (int j = 0; j < m; ++j) Z[j] = 1.0 + t.virial.B * d[j];
    zRowsMany<m>(Z, C, r, AllRows{});
    for (int j = 0; j < m; ++j) out[j].Z = Z[j];
  }

  if (want & kdZdT) {
    Lanes fx[kNumTerms];
    for (int n = kFirstDensityTerm; n < kNumTerms; ++n)
      for (int j = 0; j < m; ++j) fx[n][j] = (t.Cu[n] * r.P[1][j]) / t.T;
    keepWeightedMany<m>(fx, t);
    double acc[kMaxDensities];
    for (int j = 0; j < m; ++j) acc[j] = t.virial.dBdT * d[j];
    temperatureRowsMany<m, true>(acc, fx, r, t.F, AllRows{});
    for (int j = 0; j < m; ++j) out[j].dZdT = acc[j];
  }

  if (want & kd2ZdT2) {
    const double T2 = t.T * t.T;
    Lanes fx[kNumTerms];
    for (int n = kFirstDensityTerm; n < kNumTerms; ++n)
      for (int j = 0; j < m; ++j) fx[n][j] = (C[n] * r.P[1][j] * t.u[n] * (t.u[n] + 1.0)) / T2;
    keepWeightedMany<m>(fx, t);
    double acc[kMaxDensities];
    for (int j = 0; j < m; ++j) acc[j] = t.virial.d2BdT2 * d[j];
    temperatureRowsMany<m, false>(acc, fx, r, t.F, AllRows{});
    for (int j = 0; j < m; ++j) out[j].d2ZdT2 = acc[j];
  }

  if (want & kdZdD)
    for (int j = 0; j < m; ++j) out[j].dZdD = evaluate(t, d[j], kdZdD).dZdD;
}

}  // namespace

void evaluateMany(const Coefficients& t, const double* d, int m, unsigned want,
                  Evaluation* out) {
  // The ten nodes of the 10-point rule side by side; other counts one density at a time.
  if (m == 10) {
    evaluateFixed<10>(t, d, want, out);
    return;
  }
  for (int j = 0; j < m; ++j) out[j] = evaluate(t, d[j], want);
}

// Pressure from the equation of state: P = Z d R T   [MPa]
Pressure pressure(const Coefficients& t, double d) {
  const double Z = evaluate(t, d, kZ).Z;
  return {Z * d * kernel::kRkJ * t.T, Z};
}

// Density [mol/dm³] at which the equation of state gives P at T: bracketing by stepping the
// density upward from zero, then Brent's method (inverse quadratic interpolation, secant or
// bisection at each iteration).
namespace {

inline double trial(DensitySearch& s, const Coefficients& t, double rho) {
  const Pressure p = pressure(t, rho);
  s.evaluated = true;
  s.pCalc = p.P;
  s.zCalc = p.Z;
  return p.P;
}

}  // namespace

DensitySearch bracketDensity(const Coefficients& t, double U, double P, LimitMode mode) {
  DensitySearch s{};
  constexpr int imax = 200;
  const double T = t.T;
  bool pastLimit = mode == LimitMode::kPastLimit;
  double rho1 = 0.0;
  double p1 = 0.0;
  double rhomax = 1.0 / t.K3;
  if (T > 1.2593 * U) rhomax = rhomax * 20.0;
  const double videal = (T * kernel::kRkJ) / P;  // ideal-gas molar volume [dm³/mol]
  const double B = t.virial.B;
  double rho2 = (0.167 * videal > std::fabs(B)) ? 0.95 / (B + videal) : 1.15 / videal;
  double del = rho2 / 20.0;
  for (int it = 0; it < imax; ++it) {
    if (rho2 > rhomax && !pastLimit) {
      // past the density limit: restart from rho1 with a small step, then double it
      pastLimit = true;
      del = 0.01 * (rhomax - rho1) + (P / (T * kernel::kRkJ)) / 20.0;
      rho2 = rho1 + del;
      continue;
    }
    const double p2 = trial(s, t, rho2);
    if (p2 > P) {
      s.rhoL = rho1;
      s.pRhoL = p1;
      s.rhoH = rho2;
      s.pRhoH = p2;
      s.bracketed = true;
      s.status = kernel::kNormal;
      return s;
    }
    if (p2 > p1) {
      if (pastLimit) del = del * 2.0;
      rho1 = rho2;
      p1 = p2;
      rho2 = rho1 + del;
      continue;
    }
    s.status = kernel::kNegativeDerivative;
    s.rho = rho1;
    return s;
  }
  s.status = kernel::kIterationsExceeded;
  s.rho = rho2;
  return s;
}

// Kept as one function: the bracketing and the refinement of Brent's kind share the bracket,
// the last trial and the status.
DensitySearch searchDensity(const Coefficients& t, double U, double P, LimitMode mode) {
  DensitySearch s = bracketDensity(t, U, P, mode);
  if (!s.bracketed) return s;

  // Refinement.
  constexpr int imax = 150;
  constexpr double epsmin = 1e-7;  // smallest step, relative to x2
  constexpr double epsr = 1e-6;    // convergence: last step relative to x2
  constexpr double epsp = 1e-6;    // convergence: pressure residual relative to P
  double x1 = s.rhoL;
  double x2 = s.rhoH;
  double y1 = s.pRhoL - P;
  double y2 = s.pRhoH - P;
  double delx = x1 - x2;
  double delprv = delx;
  double x3 = x1;
  double y3 = y1;
  for (int it = 0; it < imax; ++it) {
    if (y2 * y3 > 0.0) {
      x3 = x1;
      y3 = y1;
      delx = x1 - x2;
      delprv = delx;
    }
    if (std::fabs(y3) < std::fabs(y2)) {
      x1 = x2;
      x2 = x3;
      x3 = x1;
      y1 = y2;
      y2 = y3;
      y3 = y1;
    }
    const double delmin = std::fabs(x2) * epsmin;
    const double delbis = (x3 - x2) * 0.5;
    if (std::fabs(delprv) < delmin || std::fabs(y1) < std::fabs(y2)) {
      delx = delbis;
      delprv = delbis;
    } else {
      double xnumer, xdenom;
      if (x3 != x1) {
        const double y2my3 = y2 - y3;
        const double y3my1 = y3 - y1;
        const double y1my2 = y1 - y2;
        xdenom = (-y1my2) * y2my3 * y3my1;
        xnumer = x1 * y2 * y3 * y2my3 + x2 * y3 * y1 * y3my1 + x3 * y1 * y2 * y1my2 - x2 * xdenom;
      } else {
        xnumer = (x2 - x1) * y2;
        xdenom = y1 - y2;
      }
      if (std::fabs(delprv * xdenom) > 2.0 * std::fabs(xnumer)) {
        delprv = delx;
        delx = xnumer / xdenom;
      } else {
        delx = delbis;
        delprv = delbis;
      }
    }
    if (std::fabs(y2) < P * epsp && std::fabs(delx) < std::fabs(x2) * epsr) {
      s.rho = x2 + delx;
      return s;
    }
    if (std::fabs(delx) < delmin) {
      const double sgndel = delbis / std::fabs(delbis);
      delx = sgndel * 1.0000009 * delmin;
      delprv = delx;
    }
    const double boundn = (x2 + delx - x3) * delx;
    if (boundn > 0.0) {
      delx = delbis;
      delprv = delbis;
    }
    x1 = x2;
    y1 = y2;
    x2 = x2 + delx;
    y2 = trial(s, t, x2) - P;
  }
  s.status = kernel::kIterationsExceeded;
  s.rho = x2;
  return s;
}

double airCompressibility(double T, double P) {
  const double dBX = T * 0.000591 - 0.12527 - T * 6.62e-7 * T;
  return 1.0 + P * dBX / (T * kernel::kRkJ);
}

RelativeDensity relativeDensity(double M, double Zb, double T, double P) {
  constexpr double dMWair = 28.96256;  // molar mass of air [g/mol]
  const double dZa = airCompressibility(T, P);
  const double ideal = M / dMWair;
  return {ideal, ideal * (dZa / Zb)};
}

}  // namespace pelorix::aga8
