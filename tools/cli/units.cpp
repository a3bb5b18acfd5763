#include "units.hpp"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <system_error>

namespace pelorix::cli {
namespace {

enum class Dimension { None, Pressure, Temperature, Length, Fraction };

struct UnitDef {
  const char* name;  // lower case
  Dimension dim;
  double factor;     // value in the base unit per 1 of this unit (Pa, mm, mole %)
};

// Base units: Pa, mm, mole %. Temperatures are handled by name.
// clang-format off
constexpr UnitDef kUnits[] = {
    {"pa", Dimension::Pressure, 1.0},
    {"hpa", Dimension::Pressure, 100.0},
    {"kpa", Dimension::Pressure, 1000.0},
    {"mpa", Dimension::Pressure, 1.0e6},
    {"mbar", Dimension::Pressure, 100.0},
    {"bar", Dimension::Pressure, 1.0e5},
    {"psi", Dimension::Pressure, 6894.757293168361},   // lbf/in²
    {"kgf/cm2", Dimension::Pressure, 98066.5},
    {"atm", Dimension::Pressure, 101325.0},
    {"mm", Dimension::Length, 1.0},
    {"cm", Dimension::Length, 10.0},
    {"m", Dimension::Length, 1000.0},
    {"in", Dimension::Length, 25.4},
    {"inch", Dimension::Length, 25.4},
    {"%", Dimension::Fraction, 1.0},
    {"mol%", Dimension::Fraction, 1.0},
    {"ppm", Dimension::Fraction, 1.0e-4},
    {"k", Dimension::Temperature, 0.0},
    {"c", Dimension::Temperature, 0.0},
    {"f", Dimension::Temperature, 0.0},
};
// clang-format on

Dimension dimensionOf(Kind kind) {
  switch (kind) {
    case Kind::Pa:
    case Kind::kPa:
    case Kind::MPa: return Dimension::Pressure;
    case Kind::K:
    case Kind::Celsius: return Dimension::Temperature;
    case Kind::mm: return Dimension::Length;
    case Kind::Percent: return Dimension::Fraction;
    case Kind::Number:
    case Kind::Code: break;
  }
  return Dimension::None;
}

// Factor of the kind's own unit in its base unit.
double kindFactor(Kind kind) {
  switch (kind) {
    case Kind::kPa: return 1000.0;
    case Kind::MPa: return 1.0e6;
    default: return 1.0;
  }
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Normalises the spellings of degrees: "°C", "degC", "ºC" -> "c".
std::string canonicalUnit(std::string_view unit) {
  std::string u = lower(unit);
  for (const char* prefix : {"\xC2\xB0", "\xC2\xBA", "deg"}) {
    const std::size_t n = std::strlen(prefix);
    if (u.size() > n && u.compare(0, n, prefix) == 0 && (u.size() == n + 1)) return u.substr(n);
  }
  return u;
}

// Length of the leading decimal number: [+-] digits [. digits] [e [+-] digits].
std::size_t numberLength(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t expDigits = 0;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, ++expDigits;
    if (expDigits > 0) i = j;
  }
  return i;
}

Parsed failure(std::string reason) {
  Parsed p;
  p.error = std::move(reason);
  return p;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

const char* unitName(Kind kind) {
  switch (kind) {
    case Kind::Pa: return "Pa";
    case Kind::kPa: return "kPa";
    case Kind::MPa: return "MPa";
    case Kind::K: return "K";
    case Kind::Celsius: return "\xC2\xB0" "C";
    case Kind::mm: return "mm";
    case Kind::Percent: return "%";
    case Kind::Number:
    case Kind::Code: break;
  }
  return "";
}

const char* unitsAccepted(Kind kind) {
  switch (dimensionOf(kind)) {
    case Dimension::Pressure: return "Pa, hPa, kPa, MPa, mbar, bar, psi, kgf/cm2, atm";
    case Dimension::Temperature: return "K, C, F";
    case Dimension::Length: return "mm, cm, m, in";
    case Dimension::Fraction: return "%, ppm";
    case Dimension::None: break;
  }
  return "none";
}

Parsed parseValue(std::string_view text, Kind kind) {
  const std::string_view s = trim(text);
  if (s.empty()) return failure("empty value");
  const std::size_t n = numberLength(s);
  if (n == 0) return failure(quoted(s) + " is not a number");
  const std::string_view number = s.substr(0, n);
  const std::string_view unit = trim(s.substr(n));
  if (!unit.empty() && (std::isdigit(static_cast<unsigned char>(unit.front())) || unit.front() == ',' ||
                        unit.front() == '.' || unit.front() == '+' || unit.front() == '-'))
    return failure(quoted(s) + " is not a number");

  if (kind == Kind::Code) {
    if (!unit.empty() || number.find_first_of(".eE") != std::string_view::npos)
      return failure(quoted(s) + " is not a whole number");
    long long code = 0;
    const char* first = number.data() + (number.front() == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(first, number.data() + number.size(), code);
    if (ec != std::errc() || ptr != number.data() + number.size() || code < INT_MIN || code > INT_MAX)
      return failure(quoted(s) + " is out of range");
    Parsed p;
    p.value = static_cast<double>(code);
    return p;
  }

  double v = 0.0;
  const char* first = number.data() + (number.front() == '+' ? 1 : 0);
  const auto [ptr, ec] = std::from_chars(first, number.data() + number.size(), v);
  if (ec != std::errc() || ptr != number.data() + number.size() || !std::isfinite(v))
    return failure(quoted(s) + " is out of range");

  Parsed p;
  p.value = v;
  const Dimension want = dimensionOf(kind);
  if (unit.empty()) {  // bare number: the kind's own unit
    if (want == Dimension::Temperature && v < (kind == Kind::K ? 0.0 : -273.15))
      return failure(quoted(s) + " is below absolute zero");
    return p;
  }

  if (want == Dimension::None) return failure(quoted(s) + ": this value takes no unit");
  const std::string u = canonicalUnit(unit);
  const UnitDef* def = nullptr;
  for (const UnitDef& d : kUnits)
    if (u == d.name) def = &d;
  if (def == nullptr || def->dim != want)
    return failure("unknown unit " + quoted(unit) + " in " + quoted(s) + " (units: " + unitsAccepted(kind) + ")");

  if (want == Dimension::Temperature) {
    const char given = u[0];
    const char own = kind == Kind::K ? 'k' : 'c';
    double celsius = v;
    if (given == 'k') celsius = v - 273.15;
    if (given == 'f') celsius = (v - 32.0) * 5.0 / 9.0;
    if (celsius < -273.15) return failure(quoted(s) + " is below absolute zero");
    if (given != own) p.value = own == 'k' ? celsius + 273.15 : celsius;
    return p;
  }
  const double own = kindFactor(kind);
  if (def->factor != own) p.value = v * def->factor / own;
  return p;
}

std::string formatShortest(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buf[64];
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "nan";
  return std::string(buf, ptr);
}

}  // namespace pelorix::cli
