// ISO 9300 critical-flow Venturi nozzles as pure functions.
#include "sonic_nozzle.h"

#include <cmath>
#include <limits>

namespace pelorix::sonic {

namespace {

// Computes the choked mass flow of a nozzle and converts a static pipe state to its stagnation
// state. massFlow iterates on toroidalCd, while stagnationOfStatic takes Cd as an argument and
// solves for a Mach number. No state is kept between calls, and inputs without a solution give
// NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.141592653589793;
constexpr int kMaxPasses = 100;
constexpr int kMachSteps = 200;

}  // namespace

double idealCstar(double kappa) {
  return std::sqrt(kappa * std::pow(2.0 / (kappa + 1.0), (kappa + 1.0) / (kappa - 1.0)));
}

double idealCriticalRatio(double kappa) {
  return std::pow(2.0 / (kappa + 1.0), kappa / (kappa - 1.0));
}

double toroidalCd(double Re) { return kToroidalA - kToroidalB * std::pow(Re, -kToroidalN); }

Flow massFlow(double d, double Cstar, double p0, double T0, double M, double R, double mu0) {
  const double A = kPi / 4.0 * d * d;                     // throat area [m²]
  const double ideal = A * Cstar * p0 / std::sqrt(R * T0 / M);  // qm at Cd = 1 [kg/s]
  Flow f{};
  f.Cd = kToroidalA;  // Cd at Re → ∞
  for (f.passes = 1; f.passes <= kMaxPasses; ++f.passes) {
    f.qm = ideal * f.Cd;
    f.Re = 4.0 * f.qm / (kPi * d * mu0);
    const double Cd = toroidalCd(f.Re);
    // Cd turns positive only above Re of about 7.46, which is (2.720/0.9959)²; the negated test
    // also catches NaN.
    if (!(std::isfinite(Cd) && Cd > 0.0)) {  // Re far below the range: no discharge coefficient
      f.Cd = Cd;
      f.qm = kNaN;
      f.Re = kNaN;
      break;
    }
    const bool same = Cd == f.Cd || std::fabs(Cd - f.Cd) <= 4.0 * std::numeric_limits<double>::epsilon() * Cd;
    f.Cd = Cd;
    if (same) {
      // Recomputed with the final Cd, so that qm, Re and Cd agree.
      f.qm = ideal * f.Cd;
      f.Re = 4.0 * f.qm / (kPi * d * mu0);
      f.settled = true;
      return f;
    }
  }
  f.settled = false;
  // A loop that runs out leaves passes at 101.
  if (f.passes > kMaxPasses) f.passes = kMaxPasses;
  return f;
}

Stagnation stagnationOfStatic(double beta, double Cd, double kappa) {
  const double target = beta * beta * Cd;
  // Written as a negation so that NaN inputs are rejected too.
  if (!(target >= 0.0 && target < 1.0 && kappa > 1.0)) return {kNaN, kNaN, kNaN};
  const double g = (kappa - 1.0) / 2.0;
  const double e = -(kappa + 1.0) / (2.0 * (kappa - 1.0));
  // The area ratio function rises from 0 at Ma = 0 to 1 at Ma = 1: bisection on [0, 1].
  auto f = [&](double Ma) { return Ma * std::pow(2.0 / (kappa + 1.0) * (1.0 + g * Ma * Ma), e) - target; };
  double lo = 0.0, hi = 1.0;
  for (int i = 0; i < kMachSteps; ++i) {
    const double mid = 0.5 * (lo + hi);
    // Stops once lo and hi are neighbouring doubles.
    if (!(mid > lo && mid < hi)) break;
    (f(mid) < 0.0 ? lo : hi) = mid;
  }
  // For a target of 0, lo stays at 0 and gives Ma = 0 exactly.
  const double Ma = std::fabs(f(lo)) <= std::fabs(f(hi)) ? lo : hi;
  const double t = 1.0 + g * Ma * Ma;
  return {Ma, std::pow(t, kappa / (kappa - 1.0)), t};
}

}  // namespace pelorix::sonic
