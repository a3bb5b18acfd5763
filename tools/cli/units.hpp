// Values with an optional unit suffix, as a person writes them ("1.48MPa", "750psig", "15C",
// "12.5inH2O"), and the units chosen for output values.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pelorix::cli {

// The kind of an input value and, for the physical ones, the unit a bare number is taken in.
enum class Kind {
  Number,        // plain number, no unit
  Code,          // whole number, no unit
  PaAbsolute,    // absolute pressure; bare number in Pa
  MPaAbsolute,   // absolute pressure; bare number in MPa
  MPaStatic,     // static pressure, gauge or absolute by the unit or dPfType; bare number in MPa
  kPaDifference, // differential pressure; bare number in kPa
  K,             // temperature; bare number in K
  Celsius,       // temperature; bare number in °C
  mm,            // length; bare number in mm
  Percent,       // mole percent; bare number in %
  Velocity,      // velocity; bare number in m/s
};

// Unit text of a kind's bare number ("Pa", "°C", "" for none).
const char* unitName(Kind kind);
// The units an input of the kind accepts, for messages and --help.
const char* unitsAccepted(Kind kind);

// Result of parsing one value: the number in the kind's own unit, or the reason it failed.
struct Parsed {
  double value = 0.0;
  int gauge = -1;     // pressures: 1 the unit says gauge (psig, barg), 0 absolute (psia, bara), -1 neither
  bool unit = false;  // the text carried a unit
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// Parses "<number>[ ]<unit>" into the kind's unit. Accepts a decimal number with optional sign,
// fraction and exponent (no hexadecimal, infinity or NaN); with `decimalComma` a single ',' may
// stand for the decimal point. A code must be a whole number in the range of int and takes no
// unit. Units are case-insensitive. A gauge pressure is returned as given (gauge = 1); the
// caller adds the atmospheric pressure.
Parsed parseValue(std::string_view text, Kind kind, bool decimalComma = false);

// Shortest text that reads back as the same double ("0.5792", "1578100", "1e-05").
std::string formatShortest(double value);

// --- output units ---------------------------------------------------------------------------

// Families of output quantities whose unit can be chosen; each value of the family is held by
// the records in the family's record unit.
enum class Family {
  None,          // fixed unit
  Pressure,      // absolute pressure, Pa
  Differential,  // pressure difference, Pa
  Temperature,   // K
  Length,        // mm
  FlowingFlow,   // volume flow at flowing conditions, m³/s
  BaseFlow,      // volume flow at base conditions, m³/s
  MassFlow,      // kg/s
  EnergyFlow,    // MJ/s
  Density,       // kg/m³
  HeatingValue,  // per volume at base conditions, MJ/m³
  Velocity,      // m/s
  Enthalpy,      // J/kg
  Entropy,       // J/(kg·K) (also heat capacities)
};
constexpr int kFamilyCount = 14;

// `value` rounded to 15 significant digits of `magnitude` (the value itself, or the value
// before an offset was subtracted: 288.70555555555556 K is 519.67 °R before it is 60 °F): a
// converted value without the conversion's rounding noise (499.99999999999994 psia is 500).
// Non-finite values are returned as they are.
double roundToSignificant15(double value, double magnitude);

// One output unit: value in the unit = record value / scale − offset; a converted value keeps
// 15 significant digits, a value in the record's own unit is returned exactly.
struct OutputUnit {
  std::string label;  // "MSCF/d", "°F"
  double scale = 1.0;
  double offset = 0.0;
  bool identity() const { return scale == 1.0 && offset == 0.0; }
  double apply(double recordValue) const {
    return identity() ? recordValue : roundToSignificant15(recordValue / scale - offset, recordValue / scale);
  }
};

// The unit of every family.
struct OutputUnits {
  std::array<OutputUnit, kFamilyCount> unit;
  bool chosen = false;  // a system other than "record" or a single unit was chosen
  const OutputUnit& of(Family f) const { return unit[static_cast<int>(f)]; }
};

struct FamilyInfo {
  Family family;
  const char* key;         // option key: "base_flow"
  const char* recordUnit;  // unit held by the records
  const char* si;          // unit of the named system si
  const char* us;          // unit of the named system us
  const char* examples;    // units accepted, for --help
};
extern const std::vector<FamilyInfo> kFamilies;

// The units of a named system: "record" (the records' own units), "si", "us".
bool unitSystem(std::string_view name, OutputUnits& out);
// Sets one family's unit from "family=unit"; false with a reason on failure.
bool setOutputUnit(std::string_view assignment, OutputUnits& units, std::string& error);

}  // namespace pelorix::cli
