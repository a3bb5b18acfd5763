// Transit-time ultrasonic meters: path relations and check statistics.
#include "ultrasonic_check.h"

#include <cmath>
#include <limits>

namespace pelorix::usm {

double pathSpeedOfSound(double L, double td, double tu) { return L / 2.0 * (1.0 / td + 1.0 / tu); }

double pathVelocity(double L, double phi, double td, double tu) {
  return L / (2.0 * std::cos(phi)) * (1.0 / td - 1.0 / tu);
}

PathStatistics pathStatistics(const double* c, int n) {
  if (n <= 0) return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
  double sum = 0.0, lo = c[0], hi = c[0];
  for (int i = 0; i < n; ++i) {
    sum += c[i] / n;  // divided first: no overflow for any finite values
    lo = std::fmin(lo, c[i]);
    hi = std::fmax(hi, c[i]);
  }
  return {sum, hi - lo};
}

double relativeDeviation(double measured, double calculated) { return (measured - calculated) / calculated; }

}  // namespace pelorix::usm
