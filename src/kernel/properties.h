// The real-gas properties and the sonic throat of an equation of state, written once over its
// model: a model supplies the molar mass [g/mol] (molarMass()), the reduced residual Helmholtz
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
// solved by Newton's method in (T, ρ) with the analytic Jacobian.
struct Throat {
  int status;   // kernel::kNormal, kernel::kIterationsExceeded, kernel::kNegativeDerivative
  int steps;    // Newton steps taken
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

// Molar properties from α and the ideal gas (R = 8.31451 J/(mol·K), ρ in mol/m³ for p):
//   p = Z ρ R T,  (∂p/∂ρ)_T = R T (1 + 2 A01 + A02),  (∂p/∂T)_ρ = ρ R (1 + A01 + A11)
//   cv = cp° − R − R (2 A10 + A20),  cp = cv + R (1 + A01 + A11)² / (1 + 2 A01 + A02)
//   h = h° + R T (A01 − A10),  s = s° − R (ln(ρ R T / p°) + A00 + A10)
//   w² = (cp/cv) (∂p/∂ρ)_T / M,  μ_JT = ((1 + A01 + A11)/(1 + 2 A01 + A02) − 1) / (ρ cp)
template <class Model>
Properties properties(const Model& mix, double T, double rho) {
  Properties pr{};
  pr.T = T;
  pr.rho = rho;
  pr.a = mix.residual(T, rho);
  pr.id = mix.ideal(T);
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
  pr.w2 = (pr.cp / pr.cv) * R * T * pr.dpdrho / (mix.molarMass() / 1000.0);
  pr.jt = (Q / pr.dpdrho - 1.0) / (rhoSI * pr.cp);
  return pr;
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

inline ThroatEquations throatEquations(const Properties& pr, double s0, double Htot, double T0) {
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

}  // namespace detail

// Kept as one function: the start, the damped Newton steps and the two ways out share the
// trial state and the residuals.
template <class Model>
Throat throat(const Model& mix, const Properties& up, double v) {
  constexpr int kMaxSteps = 60;
  constexpr int kMaxHalvings = 40;
  constexpr double kTolerance = 1e-12;
  constexpr double kMaxRelativeStep = 0.25;
  const double R = kernel::kR;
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
  detail::ThroatEquations eq = detail::throatEquations(pr, s0, Htot, T0);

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
    detail::ThroatEquations trialEq{};
    bool accepted = false;
    const bool converging = largest <= kTolerance;
    for (int h = 0; h < kMaxHalvings && !accepted; ++h, dt *= 0.5, dr *= 0.5) {
      const double Tt = T * (1.0 + dt), rt = rho * (1.0 + dr);
      trial = properties(mix, Tt, rt);
      const bool inside = Tt > 0.0 && rt > 0.0 && detail::physical(trial);
      if (h == 0) fullStepLeftRegion = !inside;
      if (!inside) continue;
      trialEq = detail::throatEquations(trial, s0, Htot, T0);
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
