// Values with an optional unit suffix, as a person writes them ("1.48MPa", "15C", "10.21in").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelorix::cli {

// The kind of a value and, for the physical ones, the unit a bare number is taken in.
enum class Kind {
  Number,      // plain number, no unit
  Code,        // whole number, no unit
  Pa,          // pressure; bare number in Pa
  kPa,         // pressure; bare number in kPa
  MPa,         // pressure; bare number in MPa
  K,           // temperature; bare number in K
  Celsius,     // temperature; bare number in °C
  mm,          // length; bare number in mm
  Percent,     // mole percent; bare number in %
};

// Unit text of a kind for output ("Pa", "°C", ""), and for error messages the units accepted.
const char* unitName(Kind kind);
const char* unitsAccepted(Kind kind);

// Result of parsing one value: the number in the kind's own unit, or the reason it failed.
struct Parsed {
  double value = 0.0;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// Parses "<number>[ ]<unit>" into the kind's unit. Accepts a decimal number with optional
// sign, fraction and exponent (no hexadecimal, infinity or NaN); a code must be a whole
// number in the range of int and takes no unit. Units are case-insensitive.
Parsed parseValue(std::string_view text, Kind kind);

// Shortest text that reads back as the same double ("0.5792", "1578100", "1e-05").
std::string formatShortest(double value);

}  // namespace pelorix::cli
