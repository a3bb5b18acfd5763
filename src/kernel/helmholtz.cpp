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
  Mixture m{};
  m.K3 = c.K3;
  m.U = c.U;
  m.M = M;
  for (int n = 0; n < kVirialTerms; ++n) {
    m.virialCoef[n] = c.Bcoef[n];
    m.virialU[n] = kAga8Table4[n].u;
    m.virialTwiceU[n] = kTwiceU.t[n];
  }
  for (int i = 0; i < kDensityTerms; ++i) {
    const int n = kFirstDensity + i;
    const aga8::Table4Row& t = kAga8Table4[n];
    double f = 1.0;
    if (t.g != 0) f = c.G;
    if (t.q != 0) f = c.Q2;
    if (t.f != 0) f = c.F;
    const bool flagged = t.g != 0 || t.q != 0 || t.f != 0;
    m.termCoef[i] = flagged ? an[n] * f : an[n];
    m.termU[i] = kAga8Table4[n].u;
    m.termTwiceU[i] = kTwiceU.t[n];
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
    const IdealTerm all[4] = {{row[col[2]], row[col[3]], true},
                              {row[col[4]], row[col[5]], false},
                              {row[col[6]], row[col[7]], true},
                              {row[col[8]], row[col[9]], false}};
    int nt = 0;
    for (const IdealTerm& t : all) {
      if (t.coef != 0.0) m.idealTerms[k][nt++] = t;
    }
    m.nIdealTerms[k] = nt;
  }
  return m;
}

// B = Σ b_n T^(−u), T dB/dT = Σ −u b_n T^(−u), …; C_n = a_n X_n (U/T)^u with
// T^j d^jC/dT^j = C_n · (−u)(−u−1)…(−u−j+1).
TemperatureTerms temperatureTerms(const Mixture& mix, double T) {
  TemperatureTerms tt{};
  tt.T = T;
  const HalfPowers invT(1.0 / T);
  double B[4] = {0.0, 0.0, 0.0, 0.0};
  for (int n = 0; n < kVirialTerms; ++n) {
    const double u = mix.virialU[n];
    const double b0 = mix.virialCoef[n] * invT.at(mix.virialTwiceU[n], u);
    B[0] += b0;
    B[1] += -u * b0;
    B[2] += u * (u + 1.0) * b0;
    B[3] += -u * (u + 1.0) * (u + 2.0) * b0;
  }
  for (int j = 0; j < 4; ++j) tt.B[j] = B[j];
  const HalfPowers ur(mix.U / T);
  for (int i = 0; i < kDensityTerms; ++i) {
    const double u = mix.termU[i];
    const double c0 = mix.termCoef[i] * ur.at(mix.termTwiceU[i], u);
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

// Molar properties from α and the ideal gas (R = 8.31451 J/(mol·K), ρ in mol/m³ for p):
//   p = Z ρ R T,  (∂p/∂ρ)_T = R T (1 + 2 A01 + A02),  (∂p/∂T)_ρ = ρ R (1 + A01 + A11)
//   cv = cp° − R − R (2 A10 + A20),  cp = cv + R (1 + A01 + A11)² / (1 + 2 A01 + A02)
//   h = h° + R T (A01 − A10),  s = s° − R (ln(ρ R T / p°) + A00 + A10)
//   w² = (cp/cv) (∂p/∂ρ)_T / M,  μ_JT = ((1 + A01 + A11)/(1 + 2 A01 + A02) − 1) / (ρ cp)
Properties properties(const Mixture& mix, double T, double rho) {
  const TemperatureTerms tt = temperatureTerms(mix, T);
  Properties pr{};
  pr.T = T;
  pr.rho = rho;
  pr.a = residual(mix, tt, rho);
  pr.id = ideal(mix, T);
  const Residual& a = pr.a;
  const double R = kernel::kR;
  const double rhoSI = rho * kernel::kLitrePerCubicMetre;
  pr.Z = 1.0 + a.A01;
  pr.dZdrho = (a.A01 + a.A02) / rho;
  pr.p = pr.Z * rhoSI * R * T;
  pr.dpdrho = 1.0 + 2.0 * a.A01 + a.A02;
  const double Q = 1.0 + a.A01 + a.A11;
  pr.cpi = pr.id.cp;
  pr.hi = pr.id.h;
  pr.cv = pr.id.cp - R - R * (2.0 * a.A10 + a.A20);
  pr.cp = pr.cv + R * Q * Q / pr.dpdrho;
  pr.h = pr.id.h + R * T * (a.A01 - a.A10);
  pr.s = pr.id.s - R * (std::log(rhoSI * R * T / kernel::kStandardAtmosphere_Pa) + a.A00 + a.A10);
  pr.w2 = (pr.cp / pr.cv) * R * T * pr.dpdrho / (mix.M / 1000.0);
  pr.jt = (Q / pr.dpdrho - 1.0) / (rhoSI * pr.cp);
  return pr;
}

namespace {

bool physical(const Properties& pr) {
  return std::isfinite(pr.h) && std::isfinite(pr.s) && std::isfinite(pr.w2) && pr.dpdrho > 0.0 &&
         pr.cv > 0.0 && pr.w2 > 0.0;
}

}  // namespace

// Residuals of the throat, scaled to be dimensionless,
//   F1 = (s − s0)/R,  F2 = (h0 + M v²/2 − h − M w²/2)/(R T0),
// and their derivatives T∂/∂T and ρ∂/∂ρ. With P = 1 + 2 A01 + A02, Q = 1 + A01 + A11 and
// M w² = R T (P + R Q²/cv):
//   T∂s/∂T = cv,  ρ∂s/∂ρ = −R Q,  T∂h/∂T = T (cv + R Q),  ρ∂h/∂ρ = R T (A01 + A02 − A11)
//   T∂P/∂T = 2 A11 + A12,  ρ∂P/∂ρ = 2 A01 + 4 A02 + A03
//   T∂Q/∂T = 2 A11 + A21,  ρ∂Q/∂ρ = A01 + A02 + A11 + A12
//   T∂cv/∂T = T dcp°/dT − R (2 A10 + 4 A20 + A30),  ρ∂cv/∂ρ = −R (2 A11 + A21)
namespace {

struct ThroatEquations {
  double F1, F2;
  double J11, J12, J21, J22;  // ∂F/∂ln T, ∂F/∂ln ρ
  double norm() const { return std::hypot(F1, F2); }
};

ThroatEquations throatEquations(const Properties& pr, double s0, double Htot, double T0) {
  const double R = kernel::kR;
  const Residual& a = pr.a;
  const double T = pr.T;
  const double P = pr.dpdrho;
  const double Q = 1.0 + a.A01 + a.A11;
  const double cv = pr.cv;
  const double G = R * T * (P + R * Q * Q / cv);
  const double Ts = cv, Rs = -R * Q;
  const double Th = T * (cv + R * Q), Rh = R * T * (a.A01 + a.A02 - a.A11);
  const double TP = 2.0 * a.A11 + a.A12, RP = 2.0 * a.A01 + 4.0 * a.A02 + a.A03;
  const double TQ = 2.0 * a.A11 + a.A21, RQ = a.A01 + a.A02 + a.A11 + a.A12;
  const double Tcv = pr.id.Tdcp - R * (2.0 * a.A10 + 4.0 * a.A20 + a.A30);
  const double Rcv = -R * (2.0 * a.A11 + a.A21);
  const double Tinner = TP + R * (2.0 * Q * TQ / cv - Q * Q * Tcv / (cv * cv));
  const double Rinner = RP + R * (2.0 * Q * RQ / cv - Q * Q * Rcv / (cv * cv));
  const double TG = G + R * T * Tinner, RG = R * T * Rinner;
  ThroatEquations e{};
  e.F1 = (pr.s - s0) / R;
  e.F2 = (Htot - pr.h - 0.5 * G) / (R * T0);
  e.J11 = Ts / R;
  e.J12 = Rs / R;
  e.J21 = -(Th + 0.5 * TG) / (R * T0);
  e.J22 = -(Rh + 0.5 * RG) / (R * T0);
  return e;
}

}  // namespace

Throat throat(const Mixture& mix, const Properties& up, double v) {
  constexpr int kMaxSteps = 60;
  constexpr int kMaxHalvings = 40;
  constexpr double kTolerance = 1e-12;
  constexpr double kMaxRelativeStep = 0.25;
  const double R = kernel::kR;
  const double Mkg = mix.M / 1000.0;
  const double T0 = up.T;
  const double s0 = up.s;
  const double Htot = up.h + 0.5 * Mkg * v * v;

  Throat out{};
  out.status = kernel::kIterationsExceeded;
  out.T = out.rho = out.p = out.w = std::nan("");
  if (!physical(up)) {
    out.status = kernel::kNegativeDerivative;
    return out;
  }

  // Start: the density of a perfect-gas throat with the upstream isentropic exponent κ, and the
  // temperature on the isentrope to first order, ρ (∂T/∂ρ)_s = T R Q / cv (= (κ − 1) T for a
  // perfect gas).
  double kappa = Mkg * up.w2 * up.rho * kernel::kLitrePerCubicMetre / up.p;
  if (!(kappa > 1.0) || !std::isfinite(kappa)) kappa = 1.3;
  const double lnRatio = std::log(2.0 / (kappa + 1.0)) / (kappa - 1.0);
  const double Q0 = 1.0 + up.a.A01 + up.a.A11;
  const double stagnation = 1.0 + 0.5 * Mkg * v * v / (up.cp * T0);
  double T = T0 * stagnation * std::exp(R * Q0 / up.cv * lnRatio);
  double rho = up.rho * std::exp(lnRatio);
  Properties pr = properties(mix, T, rho);
  if (!physical(pr)) {
    T = T0;
    rho = up.rho;
    pr = up;
  }
  ThroatEquations eq = throatEquations(pr, s0, Htot, T0);

  // A Newton step that leaves the region and cannot be damped into a decrease of the residuals
  // within it means that the isentrope meets the unstable region before the throat.
  bool fullStepLeftRegion = false;
  for (int step = 0; step < kMaxSteps; ++step) {
    const double det = eq.J11 * eq.J22 - eq.J12 * eq.J21;
    double dt = (-eq.F1 * eq.J22 + eq.F2 * eq.J12) / det;
    double dr = (-eq.F2 * eq.J11 + eq.F1 * eq.J21) / det;
    if (!std::isfinite(dt) || !std::isfinite(dr)) break;
    const double largest = std::fmax(std::fabs(dt), std::fabs(dr));
    if (largest > kMaxRelativeStep) {
      dt *= kMaxRelativeStep / largest;
      dr *= kMaxRelativeStep / largest;
    }
    // Damped step: halve while the trial state leaves the region where the equation is
    // physical ((∂p/∂ρ)_T > 0, cv > 0) or the residuals do not decrease.
    Properties trial{};
    ThroatEquations trialEq{};
    bool accepted = false;
    const bool converging = largest <= kTolerance;
    for (int h = 0; h < kMaxHalvings && !accepted; ++h, dt *= 0.5, dr *= 0.5) {
      const double Tt = T * (1.0 + dt), rt = rho * (1.0 + dr);
      trial = properties(mix, Tt, rt);
      const bool inside = Tt > 0.0 && rt > 0.0 && physical(trial);
      if (h == 0) fullStepLeftRegion = !inside;
      if (!inside) continue;
      trialEq = throatEquations(trial, s0, Htot, T0);
      accepted = converging || trialEq.norm() < eq.norm();
    }
    out.steps = step + 1;
    if (!accepted) break;
    T = trial.T;
    rho = trial.rho;
    pr = trial;
    eq = trialEq;
    if (largest <= kTolerance) {
      out.status = kernel::kNormal;
      break;
    }
  }
  if (out.status != kernel::kNormal) {
    if (fullStepLeftRegion) out.status = kernel::kNegativeDerivative;
    return out;
  }
  out.T = T;
  out.rho = rho;
  out.p = pr.p;
  out.w = std::sqrt(pr.w2);
  return out;
}

CriticalFlow criticalFlow(const Mixture& mix, const Upstream& up, double v) {
  CriticalFlow c{};
  c.throat = throat(mix, properties(mix, up.T, up.rho), v);
  c.rhoMass = c.throat.rho * mix.M;  // mol/dm³ · g/mol = kg/m³
  c.cstar = c.throat.status == kernel::kNormal
                ? c.rhoMass * c.throat.w / std::sqrt(up.rhoMass * up.p * up.Z)
                : std::nan("");
  return c;
}

}  // namespace pelorix::exact
