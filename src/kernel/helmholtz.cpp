// AGA 8 DETAIL residual Helmholtz energy in closed form, the exact real-gas properties that
// follow from it with the AGA 10 ideal-gas functions, and the sonic throat of an isentropic
// nozzle expansion.
//
// The DETAIL equation Z = 1 + Bρ − D Σ_{13..18} C_n + Σ_{13..58} C_n D^b (b − c k D^k) e^(−c D^k),
// with the reduced density D = K³ρ, is Z = 1 + ρ ∂α/∂ρ for the reduced residual Helmholtz energy
//   α = a_r/(RT) = B ρ + Σ_{13..58} C_n φ_n(D),   φ_n = D^b e^(−c D^k) − [13 ≤ n ≤ 18] D,
// since D d/dD (D^b e^(−c D^k)) = D^b (b − c k D^k) e^(−c D^k). The temperature enters only
// through B(T) = Σ b_n T^(−u_n) and C_n(T) = a_n X_n (U/T)^(u_n); K³ does not depend on T.
#include "helmholtz.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "aga10.h"
#include "aga8_tables.h"

namespace pelorix::exact {
namespace {

using aga8::kAga8Table4;

constexpr int kFirstDensity = aga8::kFirstDensityTerm;  // index of term 13
constexpr int kLastCombined = 17;  // index of term 18: terms 13 .. 18 carry −D as well
static_assert(aga8::kNumDensityTerms == kDensityTerms, "46 density terms");

// Powers x^(t/2) for the half-integer exponents of Table 4 (t = 2u, |t| ≤ 2 kMaxPower), built
// by multiplication from x, 1/x and √x; another exponent takes the general power function.
constexpr int kMaxPower = 24;

constexpr int twiceExponent(double u) {
  const double t = 2.0 * u;
  const int i = static_cast<int>(t);
  return (i == t && i <= 2 * kMaxPower && i >= -2 * kMaxPower) ? i : kNoTwice;
}

// 2 u(n) of every term of Table 4.
struct TwiceExponents {
  int t[aga8::kNumTerms];
};
constexpr TwiceExponents makeTwiceExponents() {
  TwiceExponents e{};
  for (int n = 0; n < aga8::kNumTerms; ++n) e.t[n] = twiceExponent(kAga8Table4[n].u);
  return e;
}
constexpr TwiceExponents kTwiceU = makeTwiceExponents();

// A term of Table 4 takes at most one of the composition factors G, Q² and F.
constexpr bool atMostOneFactor() {
  for (const aga8::Table4Row& t : kAga8Table4)
    if ((t.g != 0) + (t.q != 0) + (t.f != 0) > 1) return false;
  return true;
}
static_assert(atMostOneFactor(), "a term of Table 4 takes at most one of G, Q² and F");

// The composition factor of every term of Table 4: 0 none, 1 G, 2 Q², 3 F.
struct FactorKinds {
  int k[aga8::kNumTerms];
};
constexpr FactorKinds makeFactorKinds() {
  FactorKinds f{};
  for (int n = 0; n < aga8::kNumTerms; ++n) {
    const aga8::Table4Row& t = kAga8Table4[n];
    f.k[n] = t.f != 0 ? 3 : t.q != 0 ? 2 : t.g != 0 ? 1 : 0;
  }
  return f;
}
constexpr FactorKinds kFactorOf = makeFactorKinds();

class HalfPowers {
 public:
  explicit HalfPowers(double x) : x_(x), sq_(std::sqrt(x)) {
    const double inv = 1.0 / x;
    pos_[0] = 1.0;
    neg_[0] = 1.0;
    for (int i = 1; i <= kMaxPower; ++i) {
      pos_[i] = pos_[i - 1] * x;
      neg_[i] = neg_[i - 1] * inv;
    }
  }
  double at(int twice, double u) const {
    if (twice == kNoTwice) return std::pow(x_, u);
    if (twice >= 0) return (twice & 1) != 0 ? pos_[twice / 2] * sq_ : pos_[twice / 2];
    const int m = -twice;
    return (m & 1) != 0 ? neg_[(m + 1) / 2] * sq_ : neg_[m / 2];
  }

 private:
  double x_, sq_;
  double pos_[kMaxPower + 1];
  double neg_[kMaxPower + 1];
};

}  // namespace

Mixture mixtureOf(const aga8::Mixture& c, const double* an, double M,
                  const aga10::IdealGasTable& table, double calTh, const double* x) {
  Mixture m;
  buildMixture(c, an, M, table, calTh, x, &m);
  return m;
}

void buildMixture(const aga8::Mixture& c, const double* an, double M,
                  const aga10::IdealGasTable& table, double calTh, const double* x,
                  Mixture* out) {
  Mixture& m = *out;
  m.K3 = c.K3;
  m.U = c.U;
  m.M = M;
  for (int n = 0; n < kVirialTerms; ++n) m.virialCoef[n] = c.Bcoef[n];
  const double factor[4] = {1.0, c.G, c.Q2, c.F};
  for (int i = 0; i < kDensityTerms; ++i) {
    const int n = kFirstDensity + i;
    const int k = kFactorOf.k[n];
    m.termCoef[i] = k != 0 ? an[n] * factor[k] : an[n];
  }
  m.calTh = calTh;
  m.nIdeal = 0;
  m.mixingSum = aga10::mixingSum(x);
  const int* col = table.col;
  for (int i = 0; i < kernel::kNumComponents; ++i) {
    if (!(x[i] > 0.0)) continue;
    const double* row = table.rows[i];
    const int k = m.nIdeal++;
    m.idealX[k] = x[i];
    m.idealA[k] = row[col[0]];
    m.idealB[k] = row[col[1]];
    m.idealK[k] = row[col[10]];
    int nt = 0;
    for (int t = 0; t < 4; ++t) {  // C, D (sinh); E, F (cosh); G, H (sinh); I, J (cosh)
      const double coef = row[col[2 + 2 * t]];
      if (coef != 0.0) m.idealTerms[k][nt++] = {coef, row[col[3 + 2 * t]], t % 2 == 0};
    }
    m.nIdealTerms[k] = nt;
  }
}

// B = Σ b_n T^(−u), T dB/dT = Σ −u b_n T^(−u), …; C_n = a_n X_n (U/T)^u with
// T^j d^jC/dT^j = C_n · (−u)(−u−1)…(−u−j+1).
TemperatureTerms temperatureTerms(const Mixture& mix, double T) {
  TemperatureTerms tt{};
  tt.T = T;
  const HalfPowers invT(1.0 / T);
  double B[4] = {0.0, 0.0, 0.0, 0.0};
  for (int n = 0; n < kVirialTerms; ++n) {
    const double u = kAga8Table4[n].u;
    const double b0 = mix.virialCoef[n] * invT.at(kTwiceU.t[n], u);
    B[0] += b0;
    B[1] += -u * b0;
    B[2] += u * (u + 1.0) * b0;
    B[3] += -u * (u + 1.0) * (u + 2.0) * b0;
  }
  for (int j = 0; j < 4; ++j) tt.B[j] = B[j];
  const HalfPowers ur(mix.U / T);
  for (int i = 0; i < kDensityTerms; ++i) {
    const double u = kAga8Table4[kFirstDensity + i].u;
    const double c0 = mix.termCoef[i] * ur.at(kTwiceU.t[kFirstDensity + i], u);
    tt.C[0][i] = c0;
    tt.C[1][i] = -u * c0;
    tt.C[2][i] = u * (u + 1.0) * c0;
    tt.C[3][i] = -u * (u + 1.0) * (u + 2.0) * c0;
  }
  return tt;
}

// Per term, with g = D^b e^(−c D^k) and m = c k D^k:
//   D g' = g (b − m),  D² g'' = g P,  P = (b − m)² − (b − m) − k m,
//   D³ g''' = g ((b − m − 2) P + k m (1 − k − 2 (b − m))).
// The combined terms 13 .. 18 add −D to φ and to D φ'.
Residual residual(const Mixture& mix, const TemperatureTerms& tt, double rho) {
  const double D = mix.K3 * rho;
  double Dp[10];
  Dp[0] = 1.0;
  for (int i = 1; i < 10; ++i) Dp[i] = Dp[i - 1] * D;
  const double ex[5] = {1.0, std::exp(-Dp[1]), std::exp(-Dp[2]), std::exp(-Dp[3]),
                        std::exp(-Dp[4])};
  Residual r{};
  const double Br[4] = {tt.B[0] * rho, tt.B[1] * rho, tt.B[2] * rho, tt.B[3] * rho};
  r.A00 = Br[0];
  r.A10 = Br[1];
  r.A20 = Br[2];
  r.A30 = Br[3];
  r.A01 = Br[0];
  r.A11 = Br[1];
  r.A21 = Br[2];
  for (int i = 0; i < kDensityTerms; ++i) {
    const int n = kFirstDensity + i;
    const int b = kAga8Table4[n].b;
    const int k = kAga8Table4[n].k;
    const bool expo = kAga8Table4[n].c != 0;
    const double e = expo ? ex[k] : 1.0;
    const double m = expo ? k * Dp[k] : 0.0;
    const double g = Dp[b] * e;
    const double bm = b - m;
    const double P = bm * bm - bm - k * m;
    double phi = g;
    double g1 = g * bm;
    const double g2 = g * P;
    const double g3 = g * ((bm - 2.0) * P + k * m * (1.0 - k - 2.0 * bm));
    if (n <= kLastCombined) {
      phi -= D;
      g1 -= D;
    }
    const double c0 = tt.C[0][i], c1 = tt.C[1][i], c2 = tt.C[2][i], c3 = tt.C[3][i];
    r.A00 += c0 * phi;
    r.A10 += c1 * phi;
    r.A20 += c2 * phi;
    r.A30 += c3 * phi;
    r.A01 += c0 * g1;
    r.A11 += c1 * g1;
    r.A21 += c2 * g1;
    r.A02 += c0 * g2;
    r.A12 += c1 * g2;
    r.A03 += c0 * g3;
  }
  return r;
}

namespace {

// The contributions of one density term to A00, A10, A20, A01, A11, A02, with m = c k D^k:
// φ = g, D φ' = g (b − m), D² φ'' = g ((b − m)² − (b − m) − k m); terms 13 .. 18 add −D to φ
// and to D φ'. The term's b, c, k and u are known when compiling, so that each term is
// straight-line code with its constants in place.
struct StateSums {
  double a00, a10, a20, a01, a11, a02;
};
template <int i>
inline void addStateTerm(StateSums& acc, const double* C, const double* Dp, const double* ex,
                         double D) {
  constexpr aga8::Table4Row row = kAga8Table4[kFirstDensity + i];
  constexpr bool kExpo = row.c != 0;
  constexpr double kB = row.b, kK = row.k;
  constexpr double kMinusU = -row.u, kUU1 = row.u * (row.u + 1.0);
  const double c0 = C[kFirstDensity + i];
  double g, bm, P;
  if constexpr (kExpo) {
    const double m = kK * Dp[row.k];
    g = Dp[row.b] * ex[row.k];
    bm = kB - m;
    P = bm * bm - bm - kK * m;
  } else {
    g = Dp[row.b];
    bm = kB;
    P = kB * kB - kB;
  }
  double phi = g, g1 = g * bm;
  if constexpr (kFirstDensity + i <= kLastCombined) {
    phi -= D;
    g1 -= D;
  }
  const double c1 = kMinusU * c0, c2 = kUU1 * c0;
  acc.a00 += c0 * phi;
  acc.a10 += c1 * phi;
  acc.a20 += c2 * phi;
  acc.a01 += c0 * g1;
  acc.a11 += c1 * g1;
  acc.a02 += c0 * (g * P);
}
template <std::size_t... i>
inline void addStateTerms(StateSums& acc, const double* C, const double* Dp, const double* ex,
                          double D, std::index_sequence<i...>) {
  (addStateTerm<static_cast<int>(i)>(acc, C, Dp, ex, D), ...);
}

}  // namespace

// As residual() without the third derivatives, with C_n and its scaled derivatives
// T dC/dT = −u C_n and T² d²C/dT² = u (u + 1) C_n formed term by term.
Residual stateResidual(const Mixture& mix, const aga8::TemperatureTerms& t, double rho) {
  const double D = mix.K3 * rho;
  double Dp[10];
  Dp[0] = 1.0;
  for (int i = 1; i < 10; ++i) Dp[i] = Dp[i - 1] * D;
  const double ex[5] = {1.0, std::exp(-Dp[1]), std::exp(-Dp[2]), std::exp(-Dp[3]),
                        std::exp(-Dp[4])};
  const double T = t.T;
  const double B0 = t.virial.B * rho;
  const double B1 = T * t.virial.dBdT * rho;
  const double B2 = T * T * t.virial.d2BdT2 * rho;
  StateSums acc{B0, B1, B2, B0, B1, 0.0};
  addStateTerms(acc, t.C, Dp, ex, D, std::make_index_sequence<kDensityTerms>{});
  const double nan = std::nan("");
  Residual r{};
  r.A00 = acc.a00;
  r.A10 = acc.a10;
  r.A20 = acc.a20;
  r.A01 = acc.a01;
  r.A11 = acc.a11;
  r.A02 = acc.a02;
  r.A30 = r.A21 = r.A12 = r.A03 = nan;
  return r;
}

Properties stateProperties(const Mixture& mix, const aga8::TemperatureTerms& t, double rho) {
  return propertiesOf(mix, t.T, rho, stateResidual(mix, t, rho), exact::ideal(mix, t.T));
}

// AGA 10 ideal gas, per component:
//   cp° = B + C (x/sinh x)² + E (y/cosh y)² + …,  x = D/T, y = F/T
//   h°  = A + B T + C D coth x − E F tanh y + …
//   s°  = K + B ln T + C (x coth x − ln sinh x) − E (y tanh y − ln cosh y) + …
//   T dcp°/dT = 2 C (x/sinh x)² (x coth x − 1) + 2 E (y/cosh y)² (y tanh y − 1) + …
Ideal ideal(const Mixture& mix, double T) {
  const double lnT = std::log(T);
  double cp = 0.0, tdcp = 0.0, h = 0.0, s = 0.0;
  for (int c = 0; c < mix.nIdeal; ++c) {
    double cpc = mix.idealB[c];
    double tdc = 0.0;
    double hc = mix.idealA[c] + mix.idealB[c] * T;
    double sc = mix.idealK[c] + mix.idealB[c] * lnT;
    for (int t = 0; t < mix.nIdealTerms[c]; ++t) {
      const IdealTerm& term = mix.idealTerms[c][t];
      const double x = term.theta / T;
      const double ep = std::exp(x);
      const double em = 1.0 / ep;
      const double sh = 0.5 * (ep - em);
      const double ch = 0.5 * (ep + em);
      if (term.sinhForm) {
        const double coth = ch / sh;
        const double q = x / sh;
        cpc += term.coef * q * q;
        tdc += term.coef * 2.0 * q * q * (x * coth - 1.0);
        hc += term.coef * term.theta * coth;
        sc += term.coef * (x * coth - std::log(sh));
      } else {
        const double th = sh / ch;
        const double q = x / ch;
        cpc += term.coef * q * q;
        tdc += term.coef * 2.0 * q * q * (x * th - 1.0);
        hc -= term.coef * term.theta * th;
        sc -= term.coef * (x * th - std::log(ch));
      }
    }
    const double x = mix.idealX[c];
    cp += x * cpc;
    tdcp += x * tdc;
    h += x * hc;
    s += x * sc;
  }
  return {cp * mix.calTh, tdcp * mix.calTh, h * mix.calTh, s * mix.calTh};
}

Residual Mixture::residual(double T, double rho) const {
  return exact::residual(*this, temperatureTerms(*this, T), rho);
}

Ideal Mixture::ideal(double T) const { return exact::ideal(*this, T); }

Properties properties(const Mixture& mix, double T, double rho) {
  return properties<Mixture>(mix, T, rho);
}

Throat throat(const Mixture& mix, const Properties& up, double v) {
  return throat<Mixture>(mix, up, v);
}

CriticalFlow criticalFlow(const Mixture& mix, const Upstream& up, double v) {
  return criticalFlow<Mixture>(mix, up, v);
}

}  // namespace pelorix::exact
