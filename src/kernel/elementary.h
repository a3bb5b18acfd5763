// e^x and ln y for the ideal-gas sums, written as straight-line code that a compiler inlines
// and vectorizes over a list of terms: no calls, no branches, no conversion of a double to an
// integer. Each is within about one unit in the last place of the exact value on its domain.
#ifndef PELORIX_SRC_KERNEL_ELEMENTARY_H
#define PELORIX_SRC_KERNEL_ELEMENTARY_H

#include <cstdint>
#include <cstring>
#include <limits>

namespace pelorix::elementary {

namespace detail {

inline uint64_t bitsOf(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
inline double doubleOf(uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// ln 2 in two parts: the first with 32 significant bits, so that n·kLn2Hi is exact for
// |n| < 2^21, and the rest.
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;
// 1.5·2^52: adding it rounds a number of magnitude below 2^51 to an integer, which then
// stands in the low bits of the sum.
constexpr double kRound = 6755399441055744.0;

}  // namespace detail

// e^x for x ≤ 0 (and small positive x): x = n ln 2 + r with |r| ≤ ln 2 / 2, e^r by its
// Taylor series to r^13 (the rest is below 2^-57 of it) and the factor 2^n through the exponent
// bits. Below −700 it returns 0 (e^x < 1e-304 there). NaN gives NaN.
inline double expNonPositive(double x) {
  using namespace detail;
  const bool tiny = x < -700.0;
  const double xc = tiny ? -700.0 : x;
  const double t = xc * kInvLn2 + kRound;
  const double n = t - kRound;
  const double r = (xc - n * kLn2Hi) - n * kLn2Lo;
  double p = 1.0 / 6227020800.0;  // 1/13!
  p = p * r + 1.0 / 479001600.0;
  p = p * r + 1.0 / 39916800.0;
  p = p * r + 1.0 / 3628800.0;
  p = p * r + 1.0 / 362880.0;
  p = p * r + 1.0 / 40320.0;
  p = p * r + 1.0 / 5040.0;
  p = p * r + 1.0 / 720.0;
  p = p * r + 1.0 / 120.0;
  p = p * r + 1.0 / 24.0;
  p = p * r + 1.0 / 6.0;
  p = p * r + 0.5;
  p = p * r + 1.0;
  p = p * r + 1.0;
  // n as a two's-complement integer in the low bits of t.
  const int64_t ni = static_cast<int64_t>(bitsOf(t) - bitsOf(kRound));
  const double scale = doubleOf(static_cast<uint64_t>(ni + 1023) << 52);
  return tiny ? 0.0 : p * scale;
}

// ln y for a normal y > 0: y = 2^k m with m in [√½, √2), s = (m − 1)/(m + 1) and
// ln m = 2 (s + s³/3 + … + s²¹/21) (|s| ≤ 0.172: the rest is below 2^-60 of it). Zero gives −∞,
// a negative y or NaN gives NaN.
inline double logPositive(double y) {
  using namespace detail;
  const uint64_t b = bitsOf(y);
  // m in [√½, √2): the exponent is taken from y's bits against the offset of √½'s.
  constexpr uint64_t kSqrtHalf = 0x3fe6a09e667f3bcdu;
  const uint64_t shifted = b - kSqrtHalf;
  const int64_t k = static_cast<int64_t>(shifted) >> 52;
  const uint64_t mb = (shifted & 0x000fffffffffffffu) + kSqrtHalf;
  const double m = doubleOf(mb);
  const double s = (m - 1.0) / (m + 1.0);
  const double s2 = s * s;
  double p = 1.0 / 21.0;
  p = p * s2 + 1.0 / 19.0;
  p = p * s2 + 1.0 / 17.0;
  p = p * s2 + 1.0 / 15.0;
  p = p * s2 + 1.0 / 13.0;
  p = p * s2 + 1.0 / 11.0;
  p = p * s2 + 1.0 / 9.0;
  p = p * s2 + 1.0 / 7.0;
  p = p * s2 + 1.0 / 5.0;
  p = p * s2 + 1.0 / 3.0;
  const double lnm = 2.0 * s + 2.0 * s * s2 * p;
  const double kd = static_cast<double>(k);
  const double value = kd * kLn2Hi + (kd * kLn2Lo + lnm);
  const double inf = std::numeric_limits<double>::infinity();
  return y > 0.0 ? (y < inf ? value : y) : (y == 0.0 ? -inf : std::numeric_limits<double>::quiet_NaN());
}

}  // namespace pelorix::elementary

#endif  // PELORIX_SRC_KERNEL_ELEMENTARY_H
