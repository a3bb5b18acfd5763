// Differential-pressure meters: ISO 5167-2 to -6 and AGA Report No. 3 (1992), flange taps.
#include "dp_meters.h"

#include <cmath>
#include <limits>

#include "orifice.h"

namespace pelorix::dp {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMmPerM = 1000.0;

// Pass limit of the C–Re iterations; each contracts by about 1e-3 a pass, so machine precision
// comes in well under ten.
constexpr int kMaxPasses = 60;

// AGA 3 implementation procedure (API MPMS 14.3.4): the constants of the regrouped Cd(FT)
// equation and of its iteration.
constexpr double kAga3Xc = 1.142139337256165;  // switch to the low-Re form
constexpr double kAga3Ac = 4.343524261523267;
constexpr double kAga3Bc = 3.764387693320165;
constexpr double kAga3FiLimit = 1000.0;

// Limits of use of each device. D, d [m]; Re_D range; whether they stand confirmed.
//   ISO 5167-2 orifices: d ≥ 12.5 mm, 50 ≤ D ≤ 1000 mm, 0.1 ≤ β ≤ 0.75; Re_D limits by tappings.
//   ISO 5167-3 ISA 1932 nozzle: 50–500 mm, 0.3–0.8, Re_D 7e4 (β < 0.44) or 2e4 (β ≥ 0.44) to 1e7.
//   ISO 5167-3 long-radius nozzle: 50–630 mm, 0.2–0.8, Re_D 1e4–1e7.
//   ISO 5167-3 Venturi nozzle: 65–500 mm, d ≥ 50 mm, 0.316–0.775, Re_D 1.5e5–2e6.
//   ISO 5167-4 classical Venturi tubes: as cast 100–800 mm, 0.3–0.75, 2e5–2e6; machined
//   50–250 mm, 0.4–0.75, 2e5–1e6; rough-welded 200–1200 mm, 0.4–0.7, 2e5–2e6.
//   ISO 5167-5 cone: 50–500 mm, 0.45–0.75, Re_D 8e4–1.2e7.
//   ISO 5167-6 wedge: 50–600 mm, 0.2 ≤ h/D ≤ 0.6, Re_D 1e4–9e6.
//   AGA 3: D ≥ 2 in, d ≥ 0.45 in, 0.10 ≤ β ≤ 0.75, Re_D ≥ 4000, x1 ≤ 0.2.
// Assumption to be confirmed against the standards: the limits of the nozzles, Venturi tubes,
// cones and AGA 3 (β, D, d, Re_D, x1) and the upper Re_D of the wedge, as recalled.
struct Limits {
  double betaMin, betaMax, Dmin, Dmax, dMin, ReMin, ReMax;
  bool confirmed;
};
// clang-format off
constexpr Limits kLimits[kDeviceCount] = {
    /* orifice flange  */ {0.1,   0.75,  0.050,  1.000,  0.0125,  5000.0, kInf,   true},
    /* orifice corner  */ {0.1,   0.75,  0.050,  1.000,  0.0125,  5000.0, kInf,   true},
    /* orifice D, D/2  */ {0.1,   0.75,  0.050,  1.000,  0.0125,  5000.0, kInf,   true},
    /* ISA 1932        */ {0.3,   0.8,   0.050,  0.500,  0.0,     2.0e4,  1.0e7,  false},
    /* long-radius     */ {0.2,   0.8,   0.050,  0.630,  0.0,     1.0e4,  1.0e7,  false},
    /* Venturi nozzle  */ {0.316, 0.775, 0.065,  0.500,  0.050,   1.5e5,  2.0e6,  false},
    /* Venturi cast    */ {0.3,   0.75,  0.100,  0.800,  0.0,     2.0e5,  2.0e6,  false},
    /* Venturi machined*/ {0.4,   0.75,  0.050,  0.250,  0.0,     2.0e5,  1.0e6,  false},
    /* Venturi welded  */ {0.4,   0.7,   0.200,  1.200,  0.0,     2.0e5,  2.0e6,  false},
    /* cone            */ {0.45,  0.75,  0.050,  0.500,  0.0,     8.0e4,  1.2e7,  false},
    /* wedge (h/D)     */ {0.2,   0.6,   0.050,  0.600,  0.0,     1.0e4,  9.0e6,  false},
    /* AGA 3 flange    */ {0.10,  0.75,  0.0508, kInf,   0.011430, 4000.0, kInf,  false},
};
// clang-format on

constexpr double kPressureRatioMin = 0.75;  // ISO 5167: p2/p1 ≥ 0.75
constexpr double kAga3X1Max = 0.2;          // AGA 3: x1 = ΔP/P1 ≤ 0.2

double isoOrificeC(int device, double beta, double ReD, double D) {
  const double D_mm = D * kMmPerM;
  orifice::Tappings t{};
  orifice::tappings(device, D_mm, &t);
  return orifice::dischargeCoefficient(beta, ReD, D_mm, t);
}

// C of a device whose C depends on Re_D or not (AGA 3 excepted).
double dischargeCoefficient(const Geometry& g, double beta, double ReD) {
  switch (g.device) {
    case kOrificeFlange:
    case kOrificeCorner:
    case kOrificeDandD2:
      return isoOrificeC(g.device, beta, ReD, g.D);
    case kIsa1932Nozzle:
      return isa1932C(beta, ReD);
    case kLongRadiusNozzle:
      return longRadiusC(beta, ReD);
    case kVenturiNozzle:
      return venturiNozzleC(beta);
    case kVenturiAsCast:
    case kVenturiMachined:
    case kVenturiRoughWelded:
      return venturiTubeC(g.device);
    case kCone:
      return g.Ccal;
    case kWedge:
      return g.Ccal > 0 ? g.Ccal : wedgeC(beta);
    case kAga3Flange:
      return aga3CdAtReynolds(beta, g.D / kAga3N4Si, ReD);
    default:
      return kNaN;
  }
}

double expansibility(const Geometry& g, double beta, const Fluid& f, double p1) {
  const double x = f.dp / p1;  // 1 − τ
  switch (g.device) {
    case kOrificeFlange:
    case kOrificeCorner:
    case kOrificeDandD2:
      return orificeEpsilon(beta, x, f.kappa);
    case kCone:
      return coneEpsilon(beta, f.dp, p1, f.kappa);
    case kAga3Flange:
      return g.tap == kDownstreamTap ? aga3Y2(beta, f.dp / f.p, f.kappa)
                                     : aga3Y1(beta, f.dp / f.p, f.kappa);
    default:
      return isentropicEpsilon(beta, x, f.kappa);
  }
}

double pressureLoss(const Geometry& g, double beta, double C, double dp) {
  switch (g.device) {
    case kOrificeFlange:
    case kOrificeCorner:
    case kOrificeDandD2:
    case kAga3Flange:
    case kIsa1932Nozzle:
    case kLongRadiusNozzle:
      return orificePressureLoss(C, beta, dp);
    case kCone:
      return conePressureLoss(beta, dp);
    case kWedge:
      return wedgePressureLoss(beta, dp);
    default:
      return kNaN;  // Venturi nozzles and tubes: the standards give a range, no equation
  }
}

double reynolds(double qm, double mu, double D) { return 4.0 * qm / (kPi * mu * D); }

}  // namespace

double velocityOfApproach(double beta) { return 1.0 / std::sqrt(1.0 - std::pow(beta, 4)); }

double expanded(double dref, double alpha_perK, double T_K, double Tref_K) {
  return dref * (1.0 + alpha_perK * (T_K - Tref_K));
}

double coneBeta(double D, double dc) { return std::sqrt(1.0 - (dc * dc) / (D * D)); }

double wedgeBeta(double D, double h) {
  const double r = h / D;
  const double t = 1.0 - 2.0 * r;
  return std::sqrt((std::acos(t) - 2.0 * t * std::sqrt(r - r * r)) / kPi);
}

double diameterRatio(int device, double D, double s) {
  if (device == kCone) return coneBeta(D, s);
  if (device == kWedge) return wedgeBeta(D, s);
  return s / D;
}

double isa1932C(double beta, double ReD) {
  return 0.9900 - 0.2262 * std::pow(beta, 4.1) -
         (0.00175 * beta * beta - 0.0033 * std::pow(beta, 4.15)) * std::pow(1e6 / ReD, 1.15);
}

double longRadiusC(double beta, double ReD) {
  return 0.9965 - 0.00653 * std::sqrt(beta) * std::sqrt(1e6 / ReD);
}

double venturiNozzleC(double beta) { return 0.9858 - 0.196 * std::pow(beta, 4.5); }

// Assumption to be confirmed: that ISO 5167-6:2019 keeps C = 0.77 − 0.09β of its draft.
double wedgeC(double beta) { return 0.77 - 0.09 * beta; }

double venturiTubeC(int device) {
  switch (device) {
    case kVenturiAsCast:
      return 0.984;
    case kVenturiMachined:
      return 0.995;
    case kVenturiRoughWelded:
      return 0.985;
    default:
      return kNaN;
  }
}

double orificeEpsilon(double beta, double x, double kappa) {
  const double b4 = std::pow(beta, 4);
  const double oneMinusTauPower = -std::expm1(std::log1p(-x) / kappa);  // 1 − τ^(1/κ)
  return 1.0 - (0.351 + 0.256 * b4 + 0.93 * b4 * b4) * oneMinusTauPower;
}

double isentropicEpsilon(double beta, double x, double kappa) {
  if (x == 0.0) return 1.0;  // the limit τ → 1
  const double b4 = std::pow(beta, 4);
  const double lnTau = std::log1p(-x);
  if (kappa == 1.0) {  // the limit κ → 1: ε² = τ²(−ln τ)(1 − β⁴)/[(1 − β⁴τ²)(1 − τ)]
    const double tau2 = std::exp(2.0 * lnTau);
    return std::sqrt(tau2 * (-lnTau / x) * (1.0 - b4) / (1.0 - b4 * tau2));
  }
  const double t2k = std::exp(2.0 / kappa * lnTau);                          // τ^(2/κ)
  const double oneMinusTauPower = -std::expm1((kappa - 1.0) / kappa * lnTau);  // 1 − τ^((κ−1)/κ)
  return std::sqrt((kappa * t2k / (kappa - 1.0)) * ((1.0 - b4) / (1.0 - b4 * t2k)) * (oneMinusTauPower / x));
}

double coneEpsilon(double beta, double dp, double p1, double kappa) {
  return 1.0 - (0.649 + 0.696 * std::pow(beta, 4)) * dp / (kappa * p1);
}

double aga3Y1(double beta, double x1, double k) {
  return 1.0 - (0.41 + 0.35 * std::pow(beta, 4)) * x1 / k;
}

// Assumption to be confirmed: that this downstream-tap form (ASME MFC-3M-1989) is the AGA 3 one.
double aga3Y2(double beta, double x2, double k) {
  const double r = std::sqrt(1.0 + x2);
  return r - (0.41 + 0.35 * std::pow(beta, 4)) * x2 / (k * r);
}

double orificePressureLoss(double C, double beta, double dp) {
  const double b2 = beta * beta;
  const double root = std::sqrt(1.0 - b2 * b2 * (1.0 - C * C));
  return (root - C * b2) / (root + C * b2) * dp;
}

double conePressureLoss(double beta, double dp) { return (1.09 - 0.813 * beta) * dp; }

double wedgePressureLoss(double beta, double dp) { return (1.09 - 0.79 * beta) * dp; }

// ---- AGA 3 ----

// AGA 3 (API MPMS 14.3.1), Cd(FT) of flange taps (L1 = L2 = N4/D) regrouped in X = 4000/Re_D
// as the implementation procedure (API MPMS 14.3.4) writes it:
//   Tu = [0.0433 + 0.0712e^(−8.5L1) − 0.1145e^(−6.0L1)]·β⁴/(1 − β⁴)
//   Td = −0.0116·[M2 − 0.52M2^1.3]·β^1.1,  M2 = 2L2/(1 − β)
//   Ts = 0.003(1 − β)(2.8 − D/N4) for D ≤ 2.8·N4, else 0
//   Cd0 = 0.5961 + 0.0291β² − 0.2290β⁸ + Tu + Td + Ts
//   Cd1 = 0.000511(250β)^0.7,  Cd2 = 0.0210β⁴·250^0.35,  Cd3 = 0.0049β⁴(4.75β)^0.8·250^0.35,
//   Cd4 = (−0.23Tu − 0.14Td)(4.75β)^0.8
Aga3Terms aga3Terms(double beta, double D_overN4) {
  const double L = 1.0 / D_overN4;
  const double b4 = std::pow(beta, 4);
  const double Tu = (0.0433 + 0.0712 * std::exp(-8.5 * L) - 0.1145 * std::exp(-6.0 * L)) * b4 / (1.0 - b4);
  const double M2 = 2.0 * L / (1.0 - beta);
  const double Td = -0.0116 * (M2 - 0.52 * std::pow(M2, 1.3)) * std::pow(beta, 1.1);
  const double Ts = D_overN4 <= 2.8 ? 0.003 * (1.0 - beta) * (2.8 - D_overN4) : 0.0;
  Aga3Terms t{};
  t.Cd0 = 0.5961 + 0.0291 * beta * beta - 0.2290 * std::pow(beta, 8) + Tu + Td + Ts;
  t.Cd1 = 0.000511 * std::pow(250.0 * beta, 0.7);
  t.Cd2 = 0.0210 * b4 * std::pow(250.0, 0.35);
  t.Cd3 = 0.0049 * b4 * std::pow(4.75 * beta, 0.8) * std::pow(250.0, 0.35);
  t.Cd4 = (-0.23 * Tu - 0.14 * Td) * std::pow(4.75 * beta, 0.8);
  return t;
}

//   X < Xc:  Cd = Cd0 + (Cd1·X^0.35 + Cd2 + Cd3·X^0.8)·X^0.35 + Cd4·X^0.8
//   X ≥ Xc:  Cd = Cd0 + Cd1·X^0.7 + (Cd2 + Cd3·X^0.8)·(Ac − Bc/X) + Cd4·X^0.8
double aga3Cd(const Aga3Terms& t, double X, double* XdCdX) {
  const double X08 = std::pow(X, 0.8);
  double Cd, slope;
  if (X < kAga3Xc) {
    const double X035 = std::pow(X, 0.35);
    Cd = t.Cd0 + (t.Cd1 * X035 + t.Cd2 + t.Cd3 * X08) * X035 + t.Cd4 * X08;
    slope = 0.7 * t.Cd1 * X035 * X035 + 0.35 * t.Cd2 * X035 + 1.15 * t.Cd3 * X08 * X035 + 0.8 * t.Cd4 * X08;
  } else {
    const double low = kAga3Ac - kAga3Bc / X;
    const double X07 = std::pow(X, 0.7);
    Cd = t.Cd0 + t.Cd1 * X07 + (t.Cd2 + t.Cd3 * X08) * low + t.Cd4 * X08;
    slope = 0.7 * t.Cd1 * X07 + 0.8 * t.Cd3 * X08 * low + (t.Cd2 + t.Cd3 * X08) * kAga3Bc / X +
            0.8 * t.Cd4 * X08;
  }
  if (XdCdX != nullptr) *XdCdX = slope;
  return Cd;
}

double aga3CdAtReynolds(double beta, double D_overN4, double ReD) {
  return aga3Cd(aga3Terms(beta, D_overN4), 4000.0 / ReD, nullptr);
}

// Newton's method on g(Cd) = Cd − Fc(FI/Cd): δCd = (Cd − Fc)/(1 + Dc/Cd), Dc = X·dFc/dX.
// Continued past the report's |δCd| < 0.000005 to the last digit.
bool aga3IterateCd(const Aga3Terms& t, double FI, double* Cd, int* passes) {
  double c = t.Cd0;
  int n = 0;
  bool settled = false;
  while (n < kMaxPasses) {
    ++n;
    double Dc = 0.0;
    const double Fc = aga3Cd(t, FI / c, &Dc);
    const double delta = (c - Fc) / (1.0 + Dc / c);
    c -= delta;
    if (!(std::fabs(delta) > 4.0 * std::numeric_limits<double>::epsilon() * std::fabs(c))) {
      settled = std::isfinite(c);
      break;
    }
  }
  *Cd = c;
  *passes = n;
  return settled;
}

double aga3FlowFactor(double NIc, double D, double mu, double Ev, double Y, double d, double rho,
                      double dP) {
  const double FIc = 4000.0 * NIc * D * mu / (Ev * Y * d * d);
  const double FIp = std::sqrt(2.0 * rho * dP);
  return FIc < kAga3FiLimit * FIp ? FIc / FIp : kAga3FiLimit;
}

Aga3UsResult aga3FlowUs(double dr_in, double Dr_in, double alphaBore_perF, double alphaPipe_perF,
                        double Tf_F, double P_psia, double hw_inH2O, double rho_lbmPerFt3,
                        double mu_cP, double k, int tap) {
  Aga3UsResult r{};
  r.d_in = expanded(dr_in, alphaBore_perF, Tf_F, kAga3TrUs_F);
  r.D_in = expanded(Dr_in, alphaPipe_perF, Tf_F, kAga3TrUs_F);
  r.beta = r.d_in / r.D_in;
  r.Ev = velocityOfApproach(r.beta);
  r.x = hw_inH2O / (kAga3N3Us * P_psia);
  r.Y = tap == kDownstreamTap ? aga3Y2(r.beta, r.x, k) : aga3Y1(r.beta, r.x, k);
  const Aga3Terms t = aga3Terms(r.beta, r.D_in / kAga3N4Us);
  const double FI = aga3FlowFactor(kAga3NIcUs, r.D_in, mu_cP, r.Ev, r.Y, r.d_in, rho_lbmPerFt3, hw_inH2O);
  r.converged = aga3IterateCd(t, FI, &r.Cd, &r.passes);
  r.ReD = 4000.0 * r.Cd / FI;
  // qm = (π/4)·Nc·Cd·Ev·Y·d²·sqrt(2ρΔP) [lbm/h]
  r.qm_lbmPerH = kPi / 4.0 * kAga3NcUs * r.Cd * r.Ev * r.Y * r.d_in * r.d_in *
                 std::sqrt(2.0 * rho_lbmPerFt3 * hw_inH2O);
  return r;
}

// ---- a meter at flowing conditions ----

Flow meterFlow(const Geometry& g, const Fluid& f) {
  Flow q;
  q.p1 = (g.device == kAga3Flange && g.tap == kDownstreamTap) ? f.p + f.dp : f.p;
  q.tau = (q.p1 - f.dp) / q.p1;
  q.beta = diameterRatio(g.device, g.D, g.s);
  q.E = velocityOfApproach(q.beta);
  q.epsilon = expansibility(g, q.beta, f, q.p1);
  const double throat = (g.device == kCone || g.device == kWedge) ? q.beta * g.D : g.s;
  // qm = C·K with K = E·ε·(π/4)·d²·sqrt(2Δpρ)
  const double K = q.E * q.epsilon * (kPi / 4.0) * throat * throat * std::sqrt(2.0 * f.dp * f.rho);

  if (g.device == kAga3Flange) {
    // Re_D = 4000/X = 4000·Cd/FI (SI: NIc = 1)
    const double FI = aga3FlowFactor(1.0, g.D, f.mu, q.E, q.epsilon, throat, f.rho, f.dp);
    q.converged = aga3IterateCd(aga3Terms(q.beta, g.D / kAga3N4Si), FI, &q.C, &q.passes);
    q.qm = q.C * K;
    q.ReD = reynolds(q.qm, f.mu, g.D);
  } else {
    // Fixed point C ← C(Re_D(C·K)) from C at Re_D → ∞, to the last digit (a two-value cycle
    // in the last bit ends it too).
    double C = dischargeCoefficient(g, q.beta, kInf);
    double previous = kNaN;
    int n = 0;
    bool settled = false;
    while (n < kMaxPasses) {
      ++n;
      const double next = dischargeCoefficient(g, q.beta, reynolds(C * K, f.mu, g.D));
      const double change = std::fabs(next - C);
      const bool cycle = next == previous;
      previous = C;
      C = next;
      if (change <= 2.0 * std::numeric_limits<double>::epsilon() * std::fabs(C) || cycle) {
        settled = std::isfinite(C);
        break;
      }
    }
    q.C = C;
    q.passes = n;
    q.converged = settled;
    q.qm = C * K;
    q.ReD = reynolds(q.qm, f.mu, g.D);
  }
  q.pressureLoss = pressureLoss(g, q.beta, q.C, f.dp);
  return q;
}

// ---- limits ----

BetaRange betaRange(int device) {
  if (!knownDevice(device)) return {kNaN, kNaN};
  return {kLimits[device].betaMin, kLimits[device].betaMax};
}

// ISO 5167-2 Re_D limits:
//   flange tappings:            Re_D ≥ 5000 and Re_D ≥ 170·β²·D (D in mm)
//   corner, D and D/2 tappings: Re_D ≥ 5000 for β ≤ 0.56, Re_D ≥ 16000·β² for β > 0.56
// ISO 5167-3 ISA 1932 nozzle: Re_D ≥ 7e4 for β < 0.44.
static double minimumReynolds(int device, double beta, double D) {
  double limit = kLimits[device].ReMin;
  if (device == kOrificeFlange) {
    limit = std::fmax(limit, 170.0 * beta * beta * D * kMmPerM);
  } else if (device == kOrificeCorner || device == kOrificeDandD2) {
    if (beta > 0.56) limit = std::fmax(limit, 16000.0 * beta * beta);
  } else if (device == kIsa1932Nozzle && beta < 0.44) {
    limit = 7.0e4;
  }
  return limit;
}

std::uint64_t limitFlags(const Geometry& g, const Flow& q, double K) {
  if (!knownDevice(g.device)) return 0;
  const Limits& L = kLimits[g.device];
  std::uint64_t flags = 0;
  const double ratio = g.device == kWedge ? g.s / g.D : q.beta;
  if (!(ratio >= L.betaMin && ratio <= L.betaMax)) flags |= kLimitBeta;
  if (L.dMin > 0.0 && !(g.s >= L.dMin)) flags |= kLimitBore;
  if (!(g.D >= L.Dmin && g.D <= L.Dmax)) flags |= kLimitPipe;
  if (!(q.ReD >= minimumReynolds(g.device, q.beta, g.D) && q.ReD <= L.ReMax)) flags |= kLimitReynolds;
  if (g.device == kAga3Flange) {
    if (!(1.0 - q.tau <= kAga3X1Max)) flags |= kLimitPressureRatio;  // x1 = Δp/p1
  } else if (!(q.tau >= kPressureRatioMin)) {
    flags |= kLimitPressureRatio;
  }
  if (isIsoOrifice(g.device) && K > 0.0 && orifice::tooRough(K, g.D, q.beta)) flags |= kLimitRoughness;  // Table 3
  if ((g.device == kWedge && !(g.Ccal > 0)) || (g.device == kAga3Flange && g.tap == kDownstreamTap))
    flags |= kUnconfirmedFlow;
  if (g.device == kIsa1932Nozzle || g.device == kLongRadiusNozzle) flags |= kUnconfirmedLoss;
  if (!L.confirmed) flags |= kUnconfirmedLimits;
  if (!q.converged) flags |= kNoConvergence;
  return flags;
}

}  // namespace pelorix::dp
