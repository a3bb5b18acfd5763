/*
 * Reads typed values with optional units into the unit of their Kind, and sets up the units in
 * which results are written. parseValue splits a text into number and unit, looks the unit up in
 * kUnits and converts through a base unit; a problem comes back as the error text of the Parsed.
 * On the output side, unitSystem fills an entry for every family in kFamilies and setOutputUnit
 * replaces one, so unitSystem has to come first or it overwrites the choice. Both sides compare
 * names through canonicalUnit, but their tables are separate: a new input unit is not thereby an
 * output unit.
 */
#include "units.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <climits>
#include <cmath>
#include <cstring>
#include <system_error>

#include "input_checks.h"
#include "text.hpp"

namespace pelorix::cli {
namespace {

// What a unit measures. parseValue accepts a unit only when its dimension equals that of the kind
// being read; None stands for kinds that take no unit.
enum class Dimension { None, Pressure, Temperature, Length, Fraction, Velocity };

constexpr double kPaPerPsi = 6894.757293168361;  // lbf/in², with g = 9.80665 m/s² and 1 lb = 0.45359237 kg
// Inch of water at 60 °F, the conventional unit of differential pressure in gas metering.
constexpr double kPaPerInH2O60F = 248.84;
constexpr double kPaPerInHg32F = 3386.389;       // inch of mercury at 32 °F
constexpr double kPaPerMmHg = 133.322387415;     // conventional millimetre of mercury
constexpr double kMPerFt = 0.3048;

// One accepted input unit. The name must be spelt as canonicalUnit returns it, or it is never
// found. Temperatures carry a factor of 0.0, as a factor alone cannot express an offset zero;
// parseValue hands them to withTemperatureUnit before any factor is used.
struct UnitDef {
  const char* name;  // lower case, as written after the number
  Dimension dim;
  double factor;     // value in the base unit per 1 of this unit (Pa, mm, mole %, m/s)
  int gauge;         // pressures: 1 gauge, 0 absolute, -1 either
};

// Base units: Pa, mm, mole %, m/s. Temperatures are handled by name.
// clang-format off
constexpr UnitDef kUnits[] = {
    {"pa", Dimension::Pressure, 1.0, -1},
    {"hpa", Dimension::Pressure, 100.0, -1},
    {"kpa", Dimension::Pressure, 1000.0, -1},
    {"mpa", Dimension::Pressure, 1.0e6, -1},
    {"mbar", Dimension::Pressure, 100.0, -1},
    {"bar", Dimension::Pressure, 1.0e5, -1},
    {"bara", Dimension::Pressure, 1.0e5, 0},
    {"barg", Dimension::Pressure, 1.0e5, 1},
    {"psi", Dimension::Pressure, kPaPerPsi, -1},
    {"lbf/in2", Dimension::Pressure, kPaPerPsi, -1},
    {"psia", Dimension::Pressure, kPaPerPsi, 0},
    {"psig", Dimension::Pressure, kPaPerPsi, 1},
    {"inh2o", Dimension::Pressure, kPaPerInH2O60F, -1},
    {"inwc", Dimension::Pressure, kPaPerInH2O60F, -1},
    {"inhg", Dimension::Pressure, kPaPerInHg32F, -1},
    {"mmh2o", Dimension::Pressure, 9.80665, -1},
    {"mmhg", Dimension::Pressure, kPaPerMmHg, -1},
    {"kgf/cm2", Dimension::Pressure, 98066.5, -1},
    {"atm", Dimension::Pressure, inputs::kStandardAtmosphere_Pa, -1},
    {"mm", Dimension::Length, 1.0, -1},
    {"cm", Dimension::Length, 10.0, -1},
    {"m", Dimension::Length, 1000.0, -1},
    {"in", Dimension::Length, 25.4, -1},
    {"inch", Dimension::Length, 25.4, -1},
    {"ft", Dimension::Length, 304.8, -1},
    {"%", Dimension::Fraction, 1.0, -1},
    {"mol%", Dimension::Fraction, 1.0, -1},
    {"ppm", Dimension::Fraction, 1.0e-4, -1},
    {"m/s", Dimension::Velocity, 1.0, -1},
    {"ft/s", Dimension::Velocity, kMPerFt, -1},
    {"k", Dimension::Temperature, 0.0, -1},
    {"c", Dimension::Temperature, 0.0, -1},
    {"f", Dimension::Temperature, 0.0, -1},
    {"r", Dimension::Temperature, 0.0, -1},
};
// clang-format on

Dimension dimensionOf(Kind kind) {
  // Without a default, a compiler can warn when a new Kind is not handled here. Number and Code
  // leave the switch and get None.
  switch (kind) {
    case Kind::PaAbsolute:
    case Kind::MPaAbsolute:
    case Kind::MPaStatic:
    case Kind::kPaDifference: return Dimension::Pressure;
    case Kind::K:
    case Kind::Celsius: return Dimension::Temperature;
    case Kind::mm: return Dimension::Length;
    case Kind::Percent: return Dimension::Fraction;
    case Kind::Velocity: return Dimension::Velocity;
    case Kind::Number:
    case Kind::Code: break;
  }
  return Dimension::None;
}

// Factor of the kind's own unit in its base unit.
double kindFactor(Kind kind) {
  // Lists just the kinds held in a multiple of the base unit. Temperatures do not get here,
  // because parseValue returns before it asks for the factor.
  switch (kind) {
    case Kind::kPaDifference: return 1000.0;
    case Kind::MPaAbsolute:
    case Kind::MPaStatic: return 1.0e6;
    default: return 1.0;
  }
}

// Normalises the spellings of degrees: "°C", "degC", "ºC" -> "c"; "m³/s" -> "m3/s".
std::string canonicalUnit(std::string_view unit) {
  std::string u = lower(unit);
  // The prefix is removed only when exactly one character follows it, so "degC" becomes "c" but a
  // longer word that begins with "deg" is left whole.
  for (const char* prefix : {"\xC2\xB0", "\xC2\xBA", "deg"}) {
    const std::size_t n = std::strlen(prefix);
    if (u.size() == n + 1 && u.compare(0, n, prefix) == 0) return u.substr(n);
  }
  std::string out;
  for (std::size_t i = 0; i < u.size(); ++i) {
    // The superscript is two bytes in UTF-8 and becomes one digit, hence the extra step of i:
    // "kg/m³" gives "kg/m3".
    if (u.compare(i, 2, "\xC2\xB2") == 0) { out += '2'; ++i; continue; }
    if (u.compare(i, 2, "\xC2\xB3") == 0) { out += '3'; ++i; continue; }
    // Dropping spaces lets "kgf / cm2" match "kgf/cm2".
    if (u[i] == ' ') continue;
    out += u[i];
  }
  return out;
}

// Length of the leading decimal number: [+-] digits [. digits] [e [+-] digits]; with
// `decimalComma` the point may be written as a comma.
std::size_t numberLength(std::string_view s, bool decimalComma) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Counts the digits on both sides of the point together, so ".5" and "5." are numbers while a
  // lone sign or point yields 0.
  std::size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && (s[i] == '.' || (decimalComma && s[i] == ','))) {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // The exponent is taken only if a digit follows. Otherwise i stays before the 'e', and "12e"
    // is the number 12 with the rest left to be judged as a unit.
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

}  // namespace

// The unit in which parseValue takes a bare number of this kind, and to which it converts one with
// a unit. The two must stay in agreement.
const char* unitName(Kind kind) {
  switch (kind) {
    case Kind::PaAbsolute: return "Pa";
    case Kind::kPaDifference: return "kPa";
    case Kind::MPaAbsolute:
    case Kind::MPaStatic: return "MPa";
    case Kind::K: return "K";
    case Kind::Celsius: return "\xC2\xB0" "C";
    case Kind::mm: return "mm";
    case Kind::Percent: return "%";
    case Kind::Velocity: return "m/s";
    case Kind::Number:
    case Kind::Code: break;
  }
  return "";
}

// Text for error messages, kept by hand beside kUnits: a unit added to the table does not appear
// here by itself.
const char* unitsAccepted(Kind kind) {
  switch (kind) {
    case Kind::MPaStatic:
      return "Pa, hPa, kPa, MPa, mbar, bar, psi, lbf/in2, inH2O, inHg, mmH2O, mmHg, kgf/cm2, atm; "
             "absolute psia, bara; gauge psig, barg";
    case Kind::PaAbsolute:
    case Kind::MPaAbsolute:
      return "Pa, hPa, kPa, MPa, mbar, bar, psi, lbf/in2, inH2O, inHg, mmH2O, mmHg, kgf/cm2, atm; "
             "absolute psia, bara (gauge psig, barg only where an atmospheric pressure is given)";
    case Kind::kPaDifference:
      return "Pa, hPa, kPa, MPa, mbar, bar, psi, lbf/in2, inH2O (at 60 \xC2\xB0" "F, 248.84 Pa), inHg, mmH2O, mmHg";
    case Kind::K:
    case Kind::Celsius: return "K, C (\xC2\xB0" "C, degC), F, R (\xC2\xB0" "R, Rankine)";
    case Kind::mm: return "mm, cm, m, in, ft";
    case Kind::Percent: return "%, mol%, ppm";
    case Kind::Velocity: return "m/s, ft/s";
    case Kind::Number:
    case Kind::Code: break;
  }
  return "none";
}

namespace {

// A code: a whole number without a unit.
Parsed parseCode(std::string_view s, std::string_view number, std::string_view unit, const char* digits,
                 std::size_t len) {
  // The characters are tested before the conversion, so "1.0" and "1e2" are refused even though
  // their values are whole.
  if (!unit.empty() || number.find_first_of(".,eE") != std::string_view::npos)
    return failure(shown(s) + " is not a whole number");
  long long code = 0;
  // Read as an integer, not through a double, and held to the range of int; each such value is
  // then exact in the double that Parsed holds.
  const auto [ptr, ec] = std::from_chars(digits, digits + len, code);
  if (ec != std::errc() || ptr != digits + len || code < INT_MIN || code > INT_MAX)
    return failure(shown(s) + " is out of range");
  Parsed p;
  p.value = static_cast<double>(code);
  return p;
}

// A temperature v in the unit given ('k', 'c', 'f' or 'r'), in the kind's own unit (K or °C).
Parsed withTemperatureUnit(std::string_view s, Kind kind, char given, double v, Parsed p) {
  // Kelvin is worked out for every unit because the test for absolute zero is made there: 50 °F
  // gives (50 + 459.67) * 5 / 9 = 283.15 K.
  double kelvin = v;
  if (given == 'c') kelvin = v + inputs::kCelsiusZero_K;
  if (given == 'f') kelvin = (v + 459.67) * 5.0 / 9.0;
  if (given == 'r') kelvin = v * 5.0 / 9.0;
  if (kelvin < 0.0) return failure(shown(s) + " is below absolute zero");
  // A value already in the kind's own unit is passed on untouched, and Fahrenheit goes to Celsius
  // directly, 50 to 18 * 5 / 9 = 10. A detour through kelvin would leave rounding in the last
  // digits.
  if (kind == Kind::K)
    p.value = given == 'k' ? v : kelvin;
  else
    p.value = given == 'c' ? v : (given == 'f' ? (v - 32.0) * 5.0 / 9.0 : kelvin - inputs::kCelsiusZero_K);
  if (!std::isfinite(kelvin) || !std::isfinite(p.value)) return failure(shown(s) + " is out of the range of a number");
  return p;
}

}  // namespace

namespace {

// "-12.345": a plain decimal of at most 15 digits, read as the integer of its digits over a
// power of ten. Both are exact doubles and the quotient is rounded once, so the value is the
// correctly rounded one that std::from_chars gives, at a fraction of its cost. False for any
// other text (exponent, more digits), which std::from_chars reads.
bool decimalFast(const char* text, std::size_t len, double& value) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  const bool negative = len > 0 && text[0] == '-';
  if (negative) ++i;
  std::uint64_t mantissa = 0;
  int digits = 0, fraction = -1;  // digits after the point; -1 before a point
  // Reads "12.50" as mantissa 1250 with two digits after the point, hence 1250 / 100. Leading and
  // trailing zeros count towards the 15 digits, which at worst sends the text to std::from_chars.
  for (; i < len; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (++digits > 15) return false;
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      if (fraction >= 0) ++fraction;
    } else if (c == '.' && fraction < 0 && digits > 0) {
      fraction = 0;
    } else {
      return false;
    }
  }
  // A text that ends in its point, such as "5.", is left to std::from_chars, as is one that begins
  // with it.
  if (digits == 0 || fraction == 0) return false;
  const double magnitude = static_cast<double>(mantissa) / kPow10[fraction < 0 ? 0 : fraction];
  // The sign is applied last, so "-0" gives a negative zero, as std::from_chars does.
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

Parsed parseValue(std::string_view text, Kind kind, bool decimalComma) {
  const std::string_view s = trim(text);
  if (s.empty()) return failure("empty value");
  const std::size_t n = numberLength(s, decimalComma);
  if (n == 0) return failure(shown(s) + " is not a number");
  const std::string_view number = s.substr(0, n);
  const std::string_view unit = trim(s.substr(n));
  // What follows the number cannot be a unit if it looks like more number. This is what refuses
  // "1,48" without decimalComma, which would otherwise be 1 with the odd unit ",48", and also
  // "1.2.3" and "12 34".
  if (!unit.empty() && (std::isdigit(static_cast<unsigned char>(unit.front())) || unit.front() == ',' ||
                        unit.front() == '.' || unit.front() == '+' || unit.front() == '-'))
    return failure(shown(s) + " is not a number");

  // The number with a decimal comma turned into a point, in a bounded buffer.
  char digits[64];
  // Up to 63 characters fit; the test comes before the copy, which has no bound of its own.
  if (number.size() >= sizeof digits) return failure(shown(s) + " has too many digits");
  std::size_t len = 0;
  // std::from_chars refuses a leading plus sign, so it is left out; one inside an exponent is
  // kept. A comma can occur here only with decimalComma, since numberLength stops at it otherwise.
  for (char c : number)
    if (c != '+' || len > 0) digits[len++] = c == ',' ? '.' : c;

  // Codes branch off before the number is read as a double, because they have stricter rules and
  // take no unit.
  if (kind == Kind::Code) return parseCode(s, number, unit, digits, len);

  double v = 0.0;
  if (!decimalFast(digits, len, v)) {
    const auto [ptr, ec] = std::from_chars(digits, digits + len, v);
    if (ec != std::errc() || ptr != digits + len || !std::isfinite(v))
      return failure(shown(s) + " is out of the range of a number");
  }

  Parsed p;
  p.value = v;
  const Dimension want = dimensionOf(kind);
  if (unit.empty()) {  // bare number: the kind's own unit
    // Bare temperatures do not pass through withTemperatureUnit, so the limit is tested here as
    // well, in the kind's own unit: -300 is refused both as K and as °C.
    if (want == Dimension::Temperature && v < (kind == Kind::K ? 0.0 : -inputs::kCelsiusZero_K))
      return failure(shown(s) + " is below absolute zero");
    return p;
  }

  if (want == Dimension::None) return failure(shown(s) + ": this value takes no unit");
  p.unit = true;
  const std::string u = canonicalUnit(unit);
  const UnitDef* def = nullptr;
  for (const UnitDef& d : kUnits)
    if (u == d.name) def = &d;
  // A known unit of the wrong dimension is refused like an unknown one: "5 mm" for a pressure
  // lists the pressure units.
  if (def == nullptr || def->dim != want)
    return failure("unknown unit " + shown(unit) + " in " + shown(s) + " (units: " + unitsAccepted(kind) + ")");

  if (want == Dimension::Temperature) return withTemperatureUnit(s, kind, u[0], v, p);
  // The reference is only reported, and no atmospheric pressure is added: "5 barg" for MPaStatic
  // gives the value 0.5 with gauge 1. Whoever uses the value has to look at the mark.
  p.gauge = def->gauge;
  // The marks 0 and 1 are both refused here, so psia and bara fail as well as psig and barg.
  if (kind == Kind::kPaDifference && def->gauge >= 0)
    return failure(shown(s) + ": a differential pressure is neither absolute nor gauge; write it without 'a' or 'g'");
  const double own = kindFactor(kind);
  // Through the base unit into the kind's own: 25 inH2O for kPaDifference is 25 * 248.84 / 1000 =
  // 6.221. With equal factors the number is left alone, since multiplying and dividing could
  // change its last digit.
  if (def->factor != own) p.value = v * def->factor / own;
  // A finite number can still overflow in the conversion, such as 1e308 atm into Pa.
  if (!std::isfinite(p.value)) return failure(shown(s) + " is out of the range of a number");
  return p;
}

std::string formatShortest(double value) { return inputs::formatShortest(value); }

// Rounds at the 15th significant digit of the larger of value and magnitude. The magnitude serves
// a value left over from larger numbers: 20.000000000000057 with magnitude 293.15 is rounded to 12
// decimals and gives 20, while on its own it would keep 13 decimals and end in a stray 1.
double roundToSignificant15(double value, double magnitude) {
  // Zero has no leading digit and a non-finite number no decimal exponent, so these return
  // unchanged.
  if (!std::isfinite(value) || value == 0.0 || !std::isfinite(magnitude)) return value;
  // Powers of ten held exactly by a double.
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double larger = std::max(std::fabs(value), std::fabs(magnitude));
  // Decimal exponent of the leading digit: from the binary one (log10(2) = 0.30103), then
  // set right against the powers of ten.
  int binary = 0;
  // frexp gives larger as a fraction in [0.5, 1) times 2^binary, so binary - 1 is the whole part
  // of its base-2 logarithm. The estimate can be one too low but not too high, which is why the
  // corrections only go up. For 1000, binary is 10 and 9 * 0.30103 = 2.7 gives 2; comparing with
  // 10^3 makes it 3.
  std::frexp(larger, &binary);
  int exponent = static_cast<int>(std::floor((binary - 1) * 0.30102999566398120));
  if (exponent >= 0 && exponent < 22 && larger >= kPow10[exponent + 1]) ++exponent;
  // The same correction below 1, by multiplying: 0.1 is first estimated as -2, and 0.1 * 10 >= 1
  // raises it to -1.
  if (exponent < -1 && -exponent - 1 <= 22 && larger * kPow10[-exponent - 1] >= 1.0) ++exponent;
  if (exponent < -22 || exponent > 22)
    exponent = static_cast<int>(std::floor(std::log10(larger)));  // far outside the flows and states
  // Places after the point that make 15 digits in all: exponent 2 leaves 12. It is negative from
  // 10^15 upwards, where the scientific form below is used.
  const int decimals = 14 - exponent;
  // n / 10^d with n the whole number nearest to value·10^d (below 10^15 in size, so the
  // product is off by at most half its unit in the last place, |value·10^d|·2^-53): the
  // division gives the double nearest to the decimal of 15 significant digits. Near a tie the
  // product cannot tell the side; the decimal text decides there.
  if (decimals >= 0 && decimals <= 22) {
    const double scaled = value * kPow10[decimals];
    const double whole = std::floor(scaled);
    if (std::fabs(scaled - whole - 0.5) > std::fabs(scaled) * 0x1p-52)
      return (scaled - whole < 0.5 ? whole : whole + 1.0) / kPow10[decimals];
  }
  // Room for the longest fixed form, which has 300 decimals. The scientific form has 14 digits
  // after its first, thus 15 significant digits of the value itself.
  char text[400];
  const auto written = decimals >= 0 && decimals <= 300
                           ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals)
                           : std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
  double rounded = value;
  // Reading the text back gives the double nearest to that decimal. If writing failed, the value
  // is returned as it came.
  if (written.ec == std::errc()) std::from_chars(text, written.ptr, rounded);
  return rounded;
}

// --- output units ---------------------------------------------------------------------------

namespace {

// One output unit that is not a flow; flow units are put together by flowUnit instead. The same
// name may stand under several families, as "Pa" does, so a lookup has to compare the family too.
struct OutDef {
  Family family;
  const char* name;   // canonical spelling, as labelled
  double scale;       // record unit per 1 of this unit
  // Counted in this unit and added before scaling: record = (shown + offset) * scale. For °F,
  // 283.15 K is 283.15 * 9 / 5 - 459.67 = 50.
  double offset;
};

// The cube of 0.3048 m. The tables use it for scf and acf as well as ft³, so choosing a unit does
// not convert between flowing and base conditions.
constexpr double kM3PerFt3 = 0.028316846592;
constexpr double kMJPerBtu = 1.05505585262e-3;  // International Table British thermal unit
constexpr double kKgPerLb = 0.45359237;

// clang-format off
const OutDef kOutUnits[] = {
    {Family::Pressure, "Pa", 1.0, 0.0},          {Family::Pressure, "kPa", 1.0e3, 0.0},
    {Family::Pressure, "MPa", 1.0e6, 0.0},       {Family::Pressure, "bar", 1.0e5, 0.0},
    {Family::Pressure, "mbar", 100.0, 0.0},      {Family::Pressure, "psia", kPaPerPsi, 0.0},
    {Family::Pressure, "atm", inputs::kStandardAtmosphere_Pa, 0.0},
    {Family::Differential, "Pa", 1.0, 0.0},      {Family::Differential, "kPa", 1.0e3, 0.0},
    {Family::Differential, "mbar", 100.0, 0.0},  {Family::Differential, "psi", kPaPerPsi, 0.0},
    {Family::Differential, "inH2O", kPaPerInH2O60F, 0.0}, {Family::Differential, "mmH2O", 9.80665, 0.0},
    {Family::Temperature, "K", 1.0, 0.0},        {Family::Temperature, "\xC2\xB0" "C", 1.0, inputs::kCelsiusZero_K},
    {Family::Temperature, "\xC2\xB0" "F", 5.0 / 9.0, 459.67}, {Family::Temperature, "\xC2\xB0" "R", 5.0 / 9.0, 0.0},
    {Family::Length, "mm", 1.0, 0.0},            {Family::Length, "in", 25.4, 0.0},
    {Family::Length, "m", 1000.0, 0.0},
    {Family::Density, "kg/m\xC2\xB3", 1.0, 0.0}, {Family::Density, "lbm/ft\xC2\xB3", kKgPerLb / kM3PerFt3, 0.0},
    {Family::HeatingValue, "MJ/m\xC2\xB3", 1.0, 0.0}, {Family::HeatingValue, "kWh/m\xC2\xB3", 3.6, 0.0},
    {Family::HeatingValue, "Btu/scf", kMJPerBtu / kM3PerFt3, 0.0},
    {Family::Velocity, "m/s", 1.0, 0.0},         {Family::Velocity, "ft/s", kMPerFt, 0.0},
    {Family::Enthalpy, "J/kg", 1.0, 0.0},        {Family::Enthalpy, "kJ/kg", 1.0e3, 0.0},
    {Family::Enthalpy, "Btu/lbm", kMJPerBtu * 1e6 / kKgPerLb, 0.0},
    {Family::Entropy, "J/(kg\xC2\xB7K)", 1.0, 0.0}, {Family::Entropy, "kJ/(kg\xC2\xB7K)", 1.0e3, 0.0},
    {Family::Entropy, "Btu/(lbm\xC2\xB7\xC2\xB0R)", kMJPerBtu * 1e6 / kKgPerLb * 1.8, 0.0},
};

// Quantities of the flow units, combined with a time unit as "<quantity>/<time>".
struct Quantity {
  const char* name;   // canonical spelling
  double amount;      // in m³, kg or MJ
};
// In MSCF and Mcf the M is a thousand and MM a million, whereas the M of MJ and MWh below is a
// million.
const Quantity kVolumes[] = {
    {"m\xC2\xB3", 1.0}, {"km\xC2\xB3", 1.0e3}, {"ft\xC2\xB3", kM3PerFt3}, {"scf", kM3PerFt3},
    {"MSCF", 1.0e3 * kM3PerFt3}, {"MMSCF", 1.0e6 * kM3PerFt3}, {"Mcf", 1.0e3 * kM3PerFt3},
    {"MMcf", 1.0e6 * kM3PerFt3}, {"acf", kM3PerFt3}, {"Macf", 1.0e3 * kM3PerFt3},
};
const Quantity kMasses[] = {{"kg", 1.0}, {"t", 1.0e3}, {"lbm", kKgPerLb}, {"klbm", 1.0e3 * kKgPerLb}};
const Quantity kEnergies[] = {
    {"MJ", 1.0}, {"GJ", 1.0e3}, {"kJ", 1.0e-3}, {"kWh", 3.6}, {"MWh", 3.6e3},
    {"MMBtu", 1.0e6 * kMJPerBtu}, {"therm", 1.0e5 * kMJPerBtu}, {"Dth", 1.0e6 * kMJPerBtu},
};
const Quantity kTimes[] = {{"s", 1.0}, {"min", 60.0}, {"h", 3600.0}, {"d", 86400.0}};
// clang-format on

template <std::size_t N>
const Quantity* findQuantity(const Quantity (&table)[N], std::string_view name) {
  // Both names are put in canonical form, so "m3" finds "m³" and case does not matter. The pointer
  // refers to a static table and stays valid; null means not found.
  const std::string want = canonicalUnit(name);
  for (const Quantity& q : table)
    if (canonicalUnit(q.name) == want) return &q;
  return nullptr;
}

// Combines a quantity and a time: "MSCF/d" is 28.316846592 m³ per 86400 s, a scale of about
// 3.277e-4. The family picks the table, so a mass per hour is refused for a volume flow. The
// result is written only on success.
bool flowUnit(Family family, std::string_view text, OutputUnit& out) {
  const std::size_t slash = text.rfind('/');
  if (slash == std::string_view::npos) return false;
  const Quantity* per = findQuantity(kTimes, trim(text.substr(slash + 1)));
  if (!per) return false;
  const std::string_view what = trim(text.substr(0, slash));
  const Quantity* q = nullptr;
  if (family == Family::FlowingFlow || family == Family::BaseFlow) q = findQuantity(kVolumes, what);
  if (family == Family::MassFlow) q = findQuantity(kMasses, what);
  if (family == Family::EnergyFlow) q = findQuantity(kEnergies, what);
  if (!q) return false;
  out.label = std::string(q->name) + "/" + per->name;
  out.scale = q->amount / per->amount;
  out.offset = 0.0;
  return true;
}

// Flow units are tried first. A velocity "m/s" also splits at its slash, but flowUnit has no
// quantities for that family and returns false, so the search goes on in kOutUnits. A failed
// search leaves the result untouched.
bool findOutputUnit(Family family, std::string_view text, OutputUnit& out) {
  if (flowUnit(family, text, out)) return true;
  const std::string want = canonicalUnit(text);
  for (const OutDef& d : kOutUnits) {
    if (d.family != family) continue;
    std::string name = canonicalUnit(d.name);
    // "°c" is spelt "c" by canonicalUnit; accept "btu/ft3" for "btu/scf".
    if (want == name || (family == Family::HeatingValue && name == "btu/scf" && want == "btu/ft3")) {
      // The label takes the spelling of the table, not that of the user, so "degc" is written as
      // "°C".
      out.label = d.name;
      out.scale = d.scale;
      out.offset = d.offset;
      return true;
    }
  }
  return false;
}

}  // namespace

// clang-format off
const std::vector<FamilyInfo> kFamilies = {
    {Family::Pressure, "pressure", "Pa", "kPa", "psia", "Pa, kPa, MPa, bar, mbar, psia, atm"},
    {Family::Differential, "differential", "Pa", "kPa", "inH2O", "Pa, kPa, mbar, psi, inH2O, mmH2O"},
    {Family::Temperature, "temperature", "K", "\xC2\xB0" "C", "\xC2\xB0" "F", "K, C, F, R"},
    {Family::Length, "length", "mm", "mm", "in", "mm, in, m"},
    {Family::FlowingFlow, "flowing_flow", "m\xC2\xB3/s", "m\xC2\xB3/h", "acf/h", "m3, ft3, acf, Macf per s, min, h, d"},
    {Family::BaseFlow, "base_flow", "m\xC2\xB3/s", "m\xC2\xB3/h", "MSCF/d", "m3, km3, scf, MSCF, MMSCF per s, min, h, d"},
    {Family::MassFlow, "mass_flow", "kg/s", "kg/h", "lbm/h", "kg, t, lbm, klbm per s, min, h, d"},
    {Family::EnergyFlow, "energy_flow", "MJ/s", "GJ/h", "MMBtu/d", "MJ, GJ, kWh, MWh, MMBtu, therm, Dth per s, min, h, d"},
    {Family::Density, "density", "kg/m\xC2\xB3", "kg/m\xC2\xB3", "lbm/ft\xC2\xB3", "kg/m3, lbm/ft3"},
    {Family::HeatingValue, "heating_value", "MJ/m\xC2\xB3", "MJ/m\xC2\xB3", "Btu/scf", "MJ/m3, kWh/m3, Btu/scf"},
    {Family::Velocity, "velocity", "m/s", "m/s", "ft/s", "m/s, ft/s"},
    {Family::Enthalpy, "enthalpy", "J/kg", "kJ/kg", "Btu/lbm", "J/kg, kJ/kg, Btu/lbm"},
    {Family::Entropy, "entropy", "J/(kg\xC2\xB7K)", "kJ/(kg\xC2\xB7K)", "Btu/(lbm\xC2\xB7\xC2\xB0R)",
     "J/(kg K), kJ/(kg K), Btu/(lbm R) (also heat capacities)"},
};
// clang-format on

bool unitSystem(std::string_view name, OutputUnits& out) {
  const std::string n = lower(trim(name));
  // Refused before anything is written, so an unknown name leaves the units as they were.
  if (n != "record" && n != "si" && n != "us") return false;
  out.chosen = n != "record";
  for (const FamilyInfo& f : kFamilies) {
    const char* unit = n == "record" ? f.recordUnit : (n == "si" ? f.si : f.us);
    // The family's enumerator is the index, so the array needs an entry for each of them.
    OutputUnit& u = out.unit[static_cast<int>(f.family)];
    // A table text that cannot be resolved still becomes the label, on an otherwise default entry.
    if (!findOutputUnit(f.family, unit, u)) {
      u = OutputUnit{};
      u.label = unit;
    }
  }
  return true;
}

// Takes one choice such as "pressure=bar" and changes that family alone. On failure the units stay
// as they are and the error names what would have been accepted.
bool setOutputUnit(std::string_view assignment, OutputUnits& units, std::string& error) {
  const std::size_t eq = assignment.find('=');
  if (eq == std::string_view::npos) {
    error = shown(assignment) + " is not of the form quantity=unit";
    return false;
  }
  const std::string key = lower(trim(assignment.substr(0, eq)));
  const std::string_view unit = trim(assignment.substr(eq + 1));
  for (const FamilyInfo& f : kFamilies) {
    if (key != f.key) continue;
    // The assignment is also the return value: it marks the units as chosen and returns true.
    if (findOutputUnit(f.family, unit, units.unit[static_cast<int>(f.family)])) return units.chosen = true;
    error = "unknown unit " + shown(unit) + " for " + f.key + " (units: " + f.examples + ")";
    return false;
  }
  std::string keys;
  // Built from the table, so the message follows when a family is added.
  for (const FamilyInfo& f : kFamilies) keys += (keys.empty() ? "" : ", ") + std::string(f.key);
  error = "unknown quantity " + shown(key) + " (quantities: " + keys + ")";
  return false;
}

}  // namespace pelorix::cli
