// ISO 9300 critical-flow Venturi nozzles (sonic nozzles) as pure functions: the perfect-gas
// critical flow function and pressure ratio, the discharge coefficient of the toroidal throat,
// the mass flow with Cd iterated with the nozzle Reynolds number, and the static-to-stagnation
// conversion of the upstream pipe. SI units (m, Pa, K, kg/mol, Pa·s, kg/s).
#ifndef PELORIX_SRC_KERNEL_SONIC_NOZZLE_H
#define PELORIX_SRC_KERNEL_SONIC_NOZZLE_H

namespace pelorix::sonic {

// ISO 9300, toroidal throat: Cd = a − b·Re_nozzle^(−n).
inline constexpr double kToroidalA = 0.9959;
inline constexpr double kToroidalB = 2.720;
inline constexpr double kToroidalN = 0.5;
// Range of Re_nozzle of the toroidal-throat Cd. The quoted upper ends differ (1e7 and 3.2e7);
// the lower one is taken, so that a run beyond it is flagged (verify against ISO 9300).
inline constexpr double kToroidalReMin = 2.1e4;
inline constexpr double kToroidalReMax = 1.0e7;
// Expanded uncertainty (k = 2) of the toroidal-throat Cd [%]: the quoted figures differ
// (0.3 % and 0.22 %); the larger is taken (verify against ISO 9300).
inline constexpr double kToroidalU95Cd_pct = 0.3;
// Largest throat-to-pipe diameter ratio up to which the static state is converted to the
// stagnation state without a flag (verify against ISO 9300).
inline constexpr double kBetaMax = 0.25;

// Perfect-gas critical flow function C*i = sqrt(κ·(2/(κ+1))^((κ+1)/(κ−1))) [–].
double idealCstar(double kappa);
// Perfect-gas critical pressure ratio p*/p0 = (2/(κ+1))^(κ/(κ−1)) [–].
double idealCriticalRatio(double kappa);
// Discharge coefficient of the toroidal throat at the nozzle Reynolds number [–].
double toroidalCd(double Re);

// Mass flow of a nozzle: qm = A*·Cd·C*·p0/sqrt(R·T0/M), A* = π·d²/4, with Cd iterated with
// Re_nozzle = 4·qm/(π·d·μ0) from Cd at Re → ∞ until Cd no longer changes.
struct Flow {
  double qm;     // [kg/s]
  double Cd;     // discharge coefficient
  double Re;     // nozzle Reynolds number
  int passes;    // passes of the Cd–Re iteration
  bool settled;  // the iteration settled within its pass limit
};
// d throat diameter [m], C* [–], p0 [Pa], T0 [K], M [kg/mol], R [J/(mol·K)], μ0 [Pa·s].
Flow massFlow(double d, double Cstar, double p0, double T0, double M, double R, double mu0);

// Static to stagnation in the upstream pipe (isentropic, perfect-gas relations at κ):
//   β²·Cd = Ma1·[(2/(κ+1))·(1 + (κ−1)/2·Ma1²)]^(−(κ+1)/(2(κ−1)))   (subsonic root)
//   p0/p1 = (1 + (κ−1)/2·Ma1²)^(κ/(κ−1)),  T0/T1 = 1 + (κ−1)/2·Ma1²
struct Stagnation {
  double Ma1;   // Mach number in the upstream pipe
  double p0p1;  // p0/p1
  double T0T1;  // T0/T1
};
// NaN where β²·Cd is not in [0, 1) or κ is not above 1.
Stagnation stagnationOfStatic(double beta, double Cd, double kappa);

}  // namespace pelorix::sonic

#endif  // PELORIX_SRC_KERNEL_SONIC_NOZZLE_H
