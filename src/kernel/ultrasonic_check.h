// Transit-time ultrasonic meters as pure functions: the speed of sound and the mean axial
// velocity of a path from its transit times, and the statistics of the speed-of-sound check.
#ifndef PELORIX_SRC_KERNEL_ULTRASONIC_CHECK_H
#define PELORIX_SRC_KERNEL_ULTRASONIC_CHECK_H

namespace pelorix::usm {

// Speed of sound on a path of length L [m] from the transit times with (td) and against (tu)
// the flow [s]: c = (L/2)·(1/td + 1/tu) [m/s].
double pathSpeedOfSound(double L, double td, double tu);
// Mean axial velocity along the path at angle φ [rad] to the pipe axis:
// v = L/(2·cos φ)·(1/td − 1/tu) [m/s].
double pathVelocity(double L, double phi, double td, double tu);

// Mean, spread (largest − smallest) of n path values.
struct PathStatistics {
  double mean;
  double spread;
};
PathStatistics pathStatistics(const double* c, int n);
// Relative deviation δ = (c_meas − c_calc)/c_calc [–].
double relativeDeviation(double measured, double calculated);

}  // namespace pelorix::usm

#endif  // PELORIX_SRC_KERNEL_ULTRASONIC_CHECK_H
