// The real-gas properties and the sonic throat of an equation of state, written once over its
// model: a model supplies the molar mass [g/mol] (molarMass()), its molar gas constant
// [J/(mol·K)] (gasConstant()), the reduced residual Helmholtz
// energy with its scaled derivatives at (T, ρ) (residual(T, rho)) and the ideal-gas functions at
// T (ideal(T)). Every property follows from them in closed form.
#ifndef PELORIX_SRC_KERNEL_PROPERTIES_H
#define PELORIX_SRC_KERNEL_PROPERTIES_H

#include <cmath>

#include "constants.h"

namespace pelorix::exact {

// Reduced residual Helmholtz energy α = a_r/(RT) and its scaled derivatives at (T, ρ):
//   Aij = T^i ρ^j ∂^(i+j)α / ∂T^i ∂ρ^j.
// Z = 1 + A01, ρ∂Z/∂ρ = A01 + A02, T∂Z/∂T = A11, T²∂²Z/∂T² = A21.
struct Residual {
  double A00, A10, A20, A30;
  double A01, A11, A21;
  double A02, A12;
  double A03;
};
// Molar ideal-gas functions at T: cp° [J/(mol·K)], T·dcp°/dT [J/(mol·K)], h° [J/mol],
// s° at 101325 Pa without the entropy of mixing [J/(mol·K)].
struct Ideal {
  double cp, Tdcp, h, s;
};
// Molar properties at (T [K], ρ [mol/dm³]).
struct Properties {
  double T, rho;
  double p;         // pressure [Pa]
  double Z;
  double dZdrho;    // ∂Z/∂ρ at constant T [dm³/mol]
  double h;         // [J/mol]
  double s;         // [J/(mol·K)], without the entropy of mixing
  double cv, cp;    // [J/(mol·K)]
  double cpi;       // ideal-gas cp [J/(mol·K)]
  double hi;        // ideal-gas h [J/mol]
  double w2;        // squared speed of sound [m²/s²]
  double dpdrho;    // (∂p/∂ρ)_T / (R T) = 1 + 2 A01 + A02  [–]
  double jt;        // Joule–Thomson coefficient (∂T/∂p)_h [K/Pa]
  Residual a;
  Ideal id;
};
// Sonic throat on the isentrope of the upstream state (T0, ρ0), with plenum velocity v:
//   s(T, ρ) = s0,   h0 + v²/2 − h(T, ρ) = w(T, ρ)²/2,
// solved by Newton's method in (T, ρ) with the analytic Jacobian; where Newton's method does
// not converge, by a bracketed search in T along the isentrope for its first sonic point from
// upstream (the throat of a converging nozzle).
struct Throat {
  int status;   // kernel::kNormal, kernel::kIterationsExceeded, kernel::kNegativeDerivative
  int steps;    // Newton steps taken, and the points on the isentrope of a bracketed search
  double T;     // [K]
  double rho;   // [mol/dm³]
  double p;     // [Pa]
  double w;     // speed of sound [m/s]
};
// The upstream state of a nozzle as AGA 8 gives it: temperature [K], molar density [mol/dm³],
// mass density [kg/m³], pressure [Pa] and compressibility factor.
struct Upstream {
  double T, rho, rhoMass, p, Z;
};

// The exact critical flow function from the upstream state, plenum velocity v [m/s]:
//   C* = ρ* w* / √(ρ₀ p₀ Z₀)   (mass densities)
// NaN where the throat was not found (its status says why).
struct CriticalFlow {
  double cstar;
  Throat throat;
  double rhoMass;  // throat mass density [kg/m³]
};
// ---- the closed forms ----

// Molar properties from α and the ideal gas (R the model's gas constant, ρ in mol/m³ for p):
//   p = Z ρ R T,  (∂p/∂ρ)_T = R T (1 + 2 A01 + A02),  (∂p/∂T)_ρ = ρ R (1 + A01 + A11)
//   cv = cp° − R − R (2 A10 + A20),  cp = cv + R (1 + A01 + A11)² / (1 + 2 A01 + A02)
//   h = h° + R T (A01 − A10),  s = s° − R (ln(ρ R T / p°) + A00 + A10)
//   w² = (cp/cv) (∂p/∂ρ)_T / M,  μ_JT = ((1 + A01 + A11)/(1 + 2 A01 + A02) − 1) / (ρ cp)
// The closed forms over the residual part a and the ideal gas id of the model at (T, ρ).
template <class Model>
Properties propertiesOf(const Model& mix, double T, double rho, const Residual& residual,
                        const Ideal& ideal) {
  Properties pr{};
  pr.T = T;
  pr.rho = rho;
  pr.a = residual;
  pr.id = ideal;
  const Residual& a = pr.a;
  const double R = mix.gasConstant();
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
  pr.w2 = (pr.cp / pr.cv) * R * T * pr.dpdrho / (mix.molarMass() / 1000.0);
  pr.jt = (Q / pr.dpdrho - 1.0) / (rhoSI * pr.cp);
  return pr;
}

template <class Model>
Properties properties(const Model& mix, double T, double rho) {
  return propertiesOf(mix, T, rho, mix.residual(T, rho), mix.ideal(T));
}

namespace detail {

inline bool physical(const Properties& pr) {
  return std::isfinite(pr.h) && std::isfinite(pr.s) && std::isfinite(pr.w2) && pr.dpdrho > 0.0 &&
         pr.cv > 0.0 && pr.w2 > 0.0;
}

}  // namespace detail

// Residuals of the throat, scaled to be dimensionless,
//   F1 = (s − s0)/R,  F2 = (h0 + M v²/2 − h − M w²/2)/(R T0),
// and their derivatives T∂/∂T and ρ∂/∂ρ. With P = 1 + 2 A01 + A02, Q = 1 + A01 + A11 and
// M w² = R T (P + R Q²/cv):
//   T∂s/∂T = cv,  ρ∂s/∂ρ = −R Q,  T∂h/∂T = T (cv + R Q),  ρ∂h/∂ρ = R T (A01 + A02 − A11)
//   T∂P/∂T = 2 A11 + A12,  ρ∂P/∂ρ = 2 A01 + 4 A02 + A03
//   T∂Q/∂T = 2 A11 + A21,  ρ∂Q/∂ρ = A01 + A02 + A11 + A12
//   T∂cv/∂T = T dcp°/dT − R (2 A10 + 4 A20 + A30),  ρ∂cv/∂ρ = −R (2 A11 + A21)
namespace detail {

struct ThroatEquations {
  double F1, F2;
  double J11, J12, J21, J22;  // ∂F/∂ln T, ∂F/∂ln ρ
  double norm() const { return std::hypot(F1, F2); }
};

inline ThroatEquations throatEquations(const Properties& pr, double s0, double Htot, double T0,
                                       double R) {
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

}  // namespace detail

// ---- the throat along the isentrope, where Newton's method in (T, ρ) leaves its basin ----
namespace detail {

// The state on the isentrope s = s0 at temperature T: Newton's method in ln ρ from rho, with
//   ρ ∂s/∂ρ = −R Q   (Q = 1 + A01 + A11 = (∂p/∂T)_ρ / (ρ R)),
// its steps halved while the trial state is not physical. found is false where no density
// was found; physical is false where it was found but the state is not physical (there, or
// where Q <= 0 makes s rise with ρ, the isentrope has left the region of the equation).
struct IsentropePoint {
  bool found;
  bool physical;
  Properties pr;
};

template <class Model>
IsentropePoint isentropePoint(const Model& mix, double T, double s0, double rho) {
  constexpr int kMaxSteps = 60;
  constexpr int kMaxHalvings = 30;
  constexpr double kTolerance = 1e-13;
  constexpr double kMaxStep = 0.25;
  const double R = mix.gasConstant();
  IsentropePoint out{false, false, properties(mix, T, rho)};
  if (!physical(out.pr)) return out;
  for (int step = 0; step < kMaxSteps; ++step) {
    const Properties& pr = out.pr;
    const double Q = 1.0 + pr.a.A01 + pr.a.A11;
    if (!(Q > 0.0)) {
      out.found = true;
      return out;
    }
    double d = (pr.s - s0) / (R * Q);  // Newton step in ln ρ
    if (!std::isfinite(d)) return out;
    if (std::fabs(d) > kMaxStep) d = std::copysign(kMaxStep, d);
    Properties trial{};
    bool inside = false;
    for (int h = 0; h < kMaxHalvings && !inside; ++h) {
      trial = properties(mix, T, pr.rho * std::exp(d));
      inside = physical(trial);
      if (!inside) d *= 0.5;
    }
    if (!inside) {
      // The isentrope leaves the physical region between here and its point at T.
      out.found = true;
      return out;
    }
    out.pr = trial;
    if (std::fabs(d) <= kTolerance) {
      out.found = true;
      out.physical = true;
      return out;
    }
  }
  return out;
}

// A walk down the isentrope of the upstream state from upstream: the temperature falls from T0
// in steps of `step` of T0 (halved down to 1e-5 of T0 where the next point is not physical,
// not found, or more than 5 % off in density, and doubled again after a point) until the
// throat residual F2 (throatEquations) is no longer negative (sonic: the throat lies between
// hi and lo), the isentrope leaves the physical region (left), a point at Tstop is reached
// (reached) or the walk cannot go on (lost). points counts the points computed.
struct Walk {
  enum End { kSonic, kLeft, kReached, kLost } end;
  Properties hi, lo;  // the last subsonic point and the sonic one
  double Fhi, Flo;
  int points;
};

template <class Model>
Walk walkIsentrope(const Model& mix, const Properties& up, double s0, double Htot, double step,
                   double Tstop) {
  constexpr double kSmallestStep = 1e-5;
  constexpr double kMaxDensityStep = 0.05;
  const double T0 = up.T;
  Walk w{Walk::kLost, up, Properties{}, throatEquations(up, s0, Htot, T0, mix.gasConstant()).F2, 0.0, 0};
  if (!(w.Fhi < 0.0)) return w;
  step *= T0;
  const double fullStep = step;
  for (;;) {
    const Properties& hi = w.hi;
    if (hi.T <= Tstop) {
      w.end = Walk::kReached;
      return w;
    }
    const double T = std::fmax(hi.T - step, Tstop);  // the last point at Tstop itself
    // First guess: the density of the last point, moved as a perfect gas with Q/cv of it.
    const double Qhi = 1.0 + hi.a.A01 + hi.a.A11;
    const double guess = hi.rho * std::exp(std::log(T / hi.T) * hi.cv / (mix.gasConstant() * Qhi));
    IsentropePoint pt = isentropePoint(mix, T, s0, std::isfinite(guess) && guess > 0.0 ? guess : hi.rho);
    if (!pt.found) pt = isentropePoint(mix, T, s0, hi.rho);
    ++w.points;
    // A density that moves by more than kMaxDensityStep in ln ρ is a point of another branch of
    // s = s0 (ln ρ changes along the isentrope by cv/(R Q) per unit of ln T).
    const bool continuous = pt.found && std::fabs(std::log(pt.pr.rho / hi.rho)) <= kMaxDensityStep;
    if (!pt.found || !pt.physical || !continuous) {
      // Closer steps find where the isentrope leaves the physical region, and whether it is
      // sonic before; no physical state even this close below a physical one: it leaves here.
      if (step <= kSmallestStep * T0) {
        w.end = Walk::kLeft;
        return w;
      }
      step *= 0.5;
      continue;
    }
    const double F = throatEquations(pt.pr, s0, Htot, T0, mix.gasConstant()).F2;
    if (!std::isfinite(F)) return w;
    if (F >= 0.0) {
      w.lo = pt.pr;
      w.Flo = F;
      w.end = Walk::kSonic;
      return w;
    }
    w.hi = pt.pr;
    w.Fhi = F;
    step = std::fmin(2.0 * step, fullStep);
  }
}

// The first sonic point on the isentrope from upstream: a walk in steps of 1 % of T0 down to
// 5 % of T0, then regula falsi (Illinois) in T between its last two points, each on the
// isentrope, to 1e-13 of T0. Status kNegativeDerivative where the isentrope leaves the
// physical region before the throat, kIterationsExceeded where the search ends otherwise.
// steps counts the points on the isentrope.
template <class Model>
Throat throatAlongIsentrope(const Model& mix, const Properties& up, double s0, double Htot) {
  constexpr double kStep = 0.01;
  constexpr double kLowestRatio = 0.05;  // T/T0 where the walk gives up
  constexpr double kTolerance = 1e-13;
  constexpr int kMaxRefinements = 200;
  const double T0 = up.T;
  Throat out{};
  out.status = kernel::kIterationsExceeded;
  out.T = out.rho = out.p = out.w = std::nan("");

  const Walk walk = walkIsentrope(mix, up, s0, Htot, kStep, kLowestRatio * T0);
  out.steps = walk.points;
  if (walk.end == Walk::kLeft) out.status = kernel::kNegativeDerivative;
  if (walk.end != Walk::kSonic) return out;
  Properties hi = walk.hi, lo = walk.lo;
  double Fhi = walk.Fhi, Flo = walk.Flo;
  // Illinois: the end that stays twice in a row has its residual halved.
  Properties best = std::fabs(Flo) < std::fabs(Fhi) ? lo : hi;
  int kept = 0;
  for (int i = 0; i < kMaxRefinements && hi.T - lo.T > kTolerance * T0 && Flo != 0.0; ++i) {
    const double T = lo.T + (hi.T - lo.T) * Flo / (Flo - Fhi);
    const double rhoGuess = lo.rho + (hi.rho - lo.rho) * (T - lo.T) / (hi.T - lo.T);
    IsentropePoint pt = isentropePoint(mix, T, s0, rhoGuess);
    ++out.steps;
    if (!pt.found || !pt.physical) return out;
    const double F = throatEquations(pt.pr, s0, Htot, T0, mix.gasConstant()).F2;
    if (!std::isfinite(F)) return out;
    if (F >= 0.0) {
      lo = pt.pr;
      Flo = F;
      if (kept == -1) Fhi *= 0.5;
      kept = -1;
    } else {
      hi = pt.pr;
      Fhi = F;
      if (kept == 1) Flo *= 0.5;
      kept = 1;
    }
    best = pt.pr;
  }
  if (!(hi.T - lo.T <= kTolerance * T0 || Flo == 0.0)) return out;
  out.status = kernel::kNormal;
  out.T = best.T;
  out.rho = best.rho;
  out.p = best.p;
  out.w = std::sqrt(best.w2);
  return out;
}

// True when the isentrope from upstream reaches the throat that Newton's method found (at
// temperature Tthroat) in the physical region with no sonic point before it: a walk in steps
// of 1 % of T0 (those of throatAlongIsentrope: two sonic points closer together than a step
// can be passed over by both) down to 0.1 % of T0 above the throat.
template <class Model>
bool firstThroatFromUpstream(const Model& mix, const Properties& up, double s0, double Htot,
                             double Tthroat) {
  constexpr double kStep = 0.01;
  constexpr double kMargin = 0.001;
  if (!(Tthroat < up.T)) return false;  // the throat of an expansion is colder than upstream
  return walkIsentrope(mix, up, s0, Htot, kStep, Tthroat + kMargin * up.T).end == Walk::kReached;
}

}  // namespace detail

// Kept as one function: the start, the damped Newton steps and the two ways out share the
// trial state and the residuals.
template <class Model>
Throat throat(const Model& mix, const Properties& up, double v) {
  constexpr int kMaxSteps = 60;
  constexpr int kMaxHalvings = 40;
  constexpr double kTolerance = 1e-12;
  constexpr double kMaxRelativeStep = 0.25;
  const double R = mix.gasConstant();
  const double Mkg = mix.molarMass() / 1000.0;
  const double T0 = up.T;
  const double s0 = up.s;
  const double Htot = up.h + 0.5 * Mkg * v * v;

  Throat out{};
  out.status = kernel::kIterationsExceeded;
  out.T = out.rho = out.p = out.w = std::nan("");
  if (!detail::physical(up)) {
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
  if (!detail::physical(pr)) {
    T = T0;
    rho = up.rho;
    pr = up;
  }
  detail::ThroatEquations eq = detail::throatEquations(pr, s0, Htot, T0, R);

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
    detail::ThroatEquations trialEq{};
    bool accepted = false;
    const bool converging = largest <= kTolerance;
    for (int h = 0; h < kMaxHalvings && !accepted; ++h, dt *= 0.5, dr *= 0.5) {
      const double Tt = T * (1.0 + dt), rt = rho * (1.0 + dr);
      trial = properties(mix, Tt, rt);
      const bool inside = Tt > 0.0 && rt > 0.0 && detail::physical(trial);
      if (!inside) continue;
      trialEq = detail::throatEquations(trial, s0, Htot, T0, R);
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
  // A throat that the isentrope from upstream does not reach first (a sonic point before it, or
  // the unstable region) is no throat of the nozzle: the walk along the isentrope decides.
  if (out.status == kernel::kNormal && !detail::firstThroatFromUpstream(mix, up, s0, Htot, T))
    out.status = kernel::kIterationsExceeded;
  if (out.status != kernel::kNormal) {
    // Newton's method left its basin (its steps ran out, or no damped step decreased the
    // residuals within the physical region): the first sonic point along the isentrope
    // decides, and whether the isentrope leaves that region before it.
    Throat along = detail::throatAlongIsentrope(mix, up, s0, Htot);
    along.steps += out.steps;
    return along;
  }
  out.T = T;
  out.rho = rho;
  out.p = pr.p;
  out.w = std::sqrt(pr.w2);
  return out;
}

template <class Model>
CriticalFlow criticalFlow(const Model& mix, const Upstream& up, double v) {
  CriticalFlow c{};
  c.throat = throat(mix, properties(mix, up.T, up.rho), v);
  c.rhoMass = c.throat.rho * mix.molarMass();  // mol/dm³ · g/mol = kg/m³
  c.cstar = c.throat.status == kernel::kNormal
                ? c.rhoMass * c.throat.w / std::sqrt(up.rhoMass * up.p * up.Z)
                : std::nan("");
  return c;
}

}  // namespace pelorix::exact

#endif  // PELORIX_SRC_KERNEL_PROPERTIES_H
