// Comparison of a computed value with a value as printed: it holds to half a unit of the
// printed value's last digit (the digits after the point of its mantissa, scaled by its
// exponent), with a margin of 1e-12 of that unit for the binary conversion.
#ifndef PELORIX_TESTS_SUPPORT_PRINTED_H
#define PELORIX_TESTS_SUPPORT_PRINTED_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace printed {

// Half a unit of the last printed digit of text ("0.962031", "1.8826e6", "9673").
inline double halfUnit(const char* text) {
  const char* e = std::strpbrk(text, "eE");
  const char* point = std::strchr(text, '.');
  int decimals = 0;
  if (point != nullptr && (e == nullptr || point < e))
    decimals = static_cast<int>((e != nullptr ? e : text + std::strlen(text)) - point - 1);
  const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
  return 0.5 * std::pow(10.0, exponent - decimals) * (1 + 1e-12);
}

// Expects value to round to text; an empty text expects nothing.
inline void expectPrinted(double value, const char* text, const char* what) {
  if (text == nullptr || *text == '\0') return;
  const double expected = std::strtod(text, nullptr);
  EXPECT_NEAR(value, expected, halfUnit(text)) << what << " printed " << text;
}

}  // namespace printed

#endif  // PELORIX_TESTS_SUPPORT_PRINTED_H
