// The rounding of the flow results to decimals against the C library's fixed-point text read back
// by strtod: the same bits for every digit count, across the exponent range, on decimal ties
// that are not exact in binary and on binary ties that are.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "FlowCal.h"

namespace {

double throughPrintf(double value, int digits) {
  static char buffer[DBL_MAX_10_EXP + 16];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
  return std::strtod(buffer, nullptr);
}

uint64_t bitsOf(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

std::vector<double> values() {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> v = {0.0,     -0.0,      0.5,       2.5,        -2.5,    0.125,
                           0.375,   1.03125,   2.675,     0.00005,    1.00005, 0.000049999,
                           99999.5, 1e15 + 0.5, 4503599627370495.5, 1e22, 1e300, DBL_MAX,
                           -DBL_MAX, DBL_MIN,  5e-324,    -5e-324,    inf,     -inf,
                           0.57924972, 150.2447, -1.23456789, 0.01096875, 259.38, 0.6512345};
  // Binary fractions, among them the exact ties of every digit count, and their neighbours.
  for (int i = -3000; i <= 3000; ++i)
    for (double denominator : {64.0, 1024.0, 1048576.0, 68719476736.0}) {
      const double x = i / denominator;
      v.push_back(x);
      v.push_back(std::nextafter(x, -1e9));
      v.push_back(std::nextafter(x, 1e9));
    }
  // Near the largest magnitudes formed in integers (2^52 / 10^d) and the smallest (2^-80).
  for (double scale : {10.0, 100.0, 1000.0, 10000.0, 100000.0})
    for (double x : {0x1p52 / scale, 0x1p53 / scale})
      for (double y : {x, std::nextafter(x, 0.0), std::nextafter(x, 1e300), x - 0.5, x + 0.5})
        v.push_back(y);
  for (double x : {0x1p-80, 0x1p-79, 0x1p-81, 1e-24, 5e-6, 4.9999999999999996e-6, 5.0000000000000004e-6})
    v.push_back(x);
  // Pseudo-random bit patterns over every finite exponent, and values near a decimal tie.
  uint64_t s = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 20000; ++i) {
    s = s * 6364136223846793005u + 1442695040888963407u;
    double x;
    const uint64_t b = s ^ (s >> 29);
    std::memcpy(&x, &b, sizeof x);
    if (std::isfinite(x)) v.push_back(x);
    const double tie = static_cast<double>(static_cast<int64_t>(s >> 40)) / 100000.0 + 0.000005;
    v.push_back(tie);
    v.push_back(std::nextafter(tie, 0.0));
    v.push_back(std::nextafter(tie, 1e9));
  }
  return v;
}

TEST(Rounding, SameBitsAsTheCLibraryText) {
  for (double x : values())
    for (int digits = 1; digits <= 5; ++digits)
      ASSERT_EQ(bitsOf(format_double(x, digits)), bitsOf(throughPrintf(x, digits)))
          << std::hexfloat << x << " digits " << digits;
}

TEST(Rounding, NotANumberKeepsItsSign) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double x : {nan, -nan})
    EXPECT_EQ(bitsOf(format_double(x, 4)), bitsOf(throughPrintf(x, 4)));
}

}  // namespace
