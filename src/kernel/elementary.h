// e^x and ln y for the ideal-gas sums, written as straight-line code that a compiler inlines
// and vectorizes over a list of terms: no calls, no branches, no conversion between doubles and
// integers. Each holds on the domain it states only (the caller keeps to it) and is within two
// units in the last place of the exact value there.
#ifndef PELORIX_SRC_KERNEL_ELEMENTARY_H
#define PELORIX_SRC_KERNEL_ELEMENTARY_H

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace pelorix::elementary {

// The rounding of exp's reduction adds 1.5·2^52 and relies on each double operation rounding
// to double; where the compiler evaluates in a wider format (the x87 unit of 32-bit x86) the
// functions are not used.
inline constexpr bool kAvailable = FLT_EVAL_METHOD == 0;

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

// e^x for −700 ≤ x ≤ 0: x = n ln 2 + r with |r| ≤ ln 2 / 2, e^r by its Taylor series to r^13
// (the rest is below 2^-57 of it) and the factor 2^n through the exponent bits (2^n stays
// normal for n ≥ −1010).
inline double expNonPositive(double x) {
  using namespace detail;
  const double t = x * kInvLn2 + kRound;
  const double n = t - kRound;
  const double r = (x - n * kLn2Hi) - n * kLn2Lo;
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
  // n + 1023 as an integer in the low bits of t, moved into the exponent field.
  const uint64_t biased = bitsOf(t) - bitsOf(kRound) + 1023u;
  return p * doubleOf(biased << 52);
}

// ln y for a positive normal y (finite, at least DBL_MIN): y = 2^k m with m in [√½, √2),
// s = (m − 1)/(m + 1) and ln m = 2 (s + s³/3 + … + s²¹/21) (|s| ≤ 0.172: the rest is below
// 2^-60 of it); k is read from the exponent bits as a double, without a conversion or a
// branch.
inline double logPositive(double y) {
  using namespace detail;
  constexpr uint64_t kFraction = 0x000fffffffffffffu;
  constexpr uint64_t kSqrtHalf = 0x3fe6a09e667f3bcdu;  // bits of √½
  // The bits of y less those of √½ hold k in the exponent field and, in the fraction, the bits
  // of m less those of √½; 1023 is added to the field so that it stays positive.
  const uint64_t shifted = bitsOf(y) + (0x3ff0000000000000u - kSqrtHalf);
  const double m = doubleOf((shifted & kFraction) + kSqrtHalf);
  // 2^52 + (k + 1023) from the field, then k.
  const double kd =
      doubleOf((shifted >> 52) | 0x4330000000000000u) - (4503599627370496.0 + 1023.0);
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
  return kd * kLn2Hi + (kd * kLn2Lo + lnm);
}

}  // namespace pelorix::elementary

#endif  // PELORIX_SRC_KERNEL_ELEMENTARY_H
