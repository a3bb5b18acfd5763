/*
 * Turns the texts a user gives for gas-quality reference conditions and input uncertainties into
 * numbers, runs the ISO 6976 and flow-uncertainty calculations, and exposes their results as
 * output columns and notes. An uncertainty key becomes an index through findUncertaintyKey, and
 * finishUncertainty uses that index to fill the row's uncertainty block once the row's other
 * inputs are set. computeQuality needs a finished calculation, because it takes the base
 * conditions from the result. Both compute functions store into the Result and raise a flag there.
 * The columns and qualityNotes test that flag before they read, so a skipped calculation gives NaN
 * columns and no notes.
 */
#include "quality.hpp"

#include <cctype>
#include <cmath>
#include <cstring>

#include "fields.hpp"
#include "run.hpp"
#include "text.hpp"
#include "units.hpp"

namespace pelorix::cli {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kCelsiusToKelvin = inputs::kCelsiusZero_K;
// 519.67 / 1.8 = 288.7056 K, which is 15.5556 C. That is 0.0056 away from the rounded 15.55 in the
// lists below, so kMatch_K must stay wide enough to accept both spellings.
constexpr double kT60F_K = (60.0 + 459.67) / 1.8;
constexpr double kMatch_K = 0.01;  // a reference temperature matches the standard's within this

// Names after "u." of the readings, dimensions and properties, in index order.
constexpr const char* kUncertaintyKeys[kUncertaintyComponent] = {"dDp",    "dPf", "dTf", "dOrificeD",
                                                                 "dPipeD", "Zf",  "Zb",  "Hs"};
// Same order as kUncertaintyKeys, since findUncertaintyKey returns the position in that array as
// one of these. Indices from kUncertaintyComponent upwards are gas components, offset by that
// constant.
enum : int { kDp, kPf, kTf, kBore, kPipe, kZf, kZb, kHs };

constexpr double kCombustion_C[] = {0.0, 15.0, 15.55, 20.0, 25.0};
constexpr double kMetering_C[] = {0.0, 15.0, 15.55, 20.0};
constexpr double kCodeCombustion_C[] = {0.0, 15.0, 20.0};  // the heating values of codes 0, 1, 2

// Compares with a tolerance because the temperatures come from unit conversions and rarely hit the
// listed number exactly. A NaN matches nothing and gives false.
template <std::size_t n>
bool listed(const double (&list)[n], double t_C) {
  for (double t : list)
    if (std::fabs(t_C - t) <= kMatch_K) return true;
  return false;
}

// Only the text is lowered, so the suffix must be passed in lower case.
bool endsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && lower(text.substr(text.size() - suffix.size())) == suffix;
}

// The numeric part of "0.15K", "1e-3 MPa": up to the first character a number cannot hold.
std::size_t numberLength(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  while (i < t.size() && (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '.' || t[i] == ',')) ++i;
  // An e belongs to the number only when a digit or sign follows; otherwise it is left as the
  // start of the unit. In "1e-3 MPa" the jump by two passes "e-", the loop takes the 3, and the
  // length is 4.
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E') && i + 1 < t.size() &&
      (std::isdigit(static_cast<unsigned char>(t[i + 1])) || t[i + 1] == '-' || t[i + 1] == '+'))
    for (i += 2; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]));) ++i;
  return i;
}

// A temperature difference in kelvin: K, C (°C) and F (°F), R; a bare number is in kelvin.
Parsed temperatureDifference(std::string_view text, bool decimalComma) {
  const std::string_view t = trim(text);
  const std::size_t n = numberLength(t);
  Parsed number = parseValue(t.substr(0, n), Kind::Number, decimalComma);
  const std::string unit(trim(t.substr(n)));
  // A number that failed carries its own error back, and a bare number is already in kelvin, so
  // neither needs the scale below.
  if (!number.ok() || unit.empty()) return number;
  // Kelvin per degree of the unit, from two temperatures in it (the offset drops out).
  const Parsed one = parseValue("1" + unit, Kind::K), zero = parseValue("0" + unit, Kind::K);
  // An unreadable unit shows up as the error of this probe value, which is returned in place of
  // the number.
  if (!one.ok()) return one;
  // For F the two probes differ by 1 / 1.8 = 0.5556 K, so 0.27F becomes 0.15 K. Converting 0.27F
  // directly as a temperature would have added the offset of the scale.
  number.value *= one.value - zero.value;
  number.unit = true;
  return number;
}

// Stores a value already in the unit of its field. The index must be a valid one: the default
// branch takes whatever is left as a component, so a -1 from findUncertaintyKey has to be dropped
// before this point.
void setU(PelorixFlowUncertaintyInput& u, int index, double value) {
  switch (index) {
    case kDp: u.dU_Dp = value; break;
    case kPf: u.dU_Pf = value; break;
    case kTf: u.dU_Tf = value; break;
    case kBore: u.dU_OrificeD = value; break;
    case kPipe: u.dU_PipeD = value; break;
    case kZf: u.dU_Zf_pct = value; break;
    case kZb: u.dU_Zb_pct = value; break;
    case kHs: u.dU_Hs_pct = value; break;
    default: u.adU_Compents[index - kUncertaintyComponent] = value; break;
  }
}

// Value of the input that a relative uncertainty refers to, in the unit of its absolute one.
double referenceValue(const Inputs& in, int index) {
  const FlowParSTRUCT& f = in.flow;
  switch (index) {
    case kDp: return f.dDp;                                     // kPa
    // A percentage of the static pressure refers to the absolute pressure, as the help text says,
    // so the pressure type and the atmospheric pressure enter here.
    case kPf: return inputs::absolutePressure(f.dPf, f.dPfType == 0, f.dPatm);  // MPa, absolute
    // Relative to the absolute temperature: 0.1% at 15 C is 0.288 K, not 0.015 K.
    case kTf: return f.dTf + kCelsiusToKelvin;                  // K
    case kBore: return f.dOrificeD;                             // mm
    case kPipe: return f.dPipeD;                                // mm
    // Components only. kZf, kZb and kHs would give a negative subscript here; finishUncertainty
    // keeps them away by leaving the properties in percent.
    default: {
      const int c = index - kUncertaintyComponent;
      // Orifice rows hold the composition in mole percent and the others in fractions, hence the
      // factor of 100 on one side only.
      return in.kind == RowKind::Orifice ? f.dNG_Compents[c] : in.gas.adMixture[c] * 100.0;  // mole %
    }
  }
}

// Base conditions of a calculated result [Pa], [K].
void resultBase(const Result& r, double& pb_Pa, double& tb_K) {
  if (r.in.kind == RowKind::Orifice) {
    pb_Pa = r.flow.dPb_M;
    tb_K = r.flow.dTb_M;
  } else {
    pb_Pa = r.gas.dPb;
    tb_K = r.gas.dTb;
  }
}

// The member pointer is a template argument, so each field gets a plain function whose address
// fits the column table. Without a quality calculation the value is NaN rather than whatever the
// struct holds.
template <double PelorixQualityValues::*member>
double qualityValue(const Result& r) {
  return r.hasQuality ? r.quality.value.*member : kNaN;
}
template <double PelorixQualityValues::*member>
double qualityUncertainty(const Result& r) {
  return r.hasQuality ? r.quality.u.*member : kNaN;
}
template <int flow>
double expandedUncertainty(const Result& r) {
  return r.hasUncertainty ? r.uncertainty.adU95_pct[flow] : kNaN;
}

// One row of the table feeds two output columns, the value and its standard uncertainty, which
// share name, family and unit.
struct QualityColumn {
  const char* name;
  Family family;
  const char* unit;
  const char* meaning;
  double (*value)(const Result&);
  double (*u)(const Result&);
};

// The column name is the stringized field, and both accessors are built from that same field, so
// name, value and uncertainty cannot drift apart. Renaming a struct member therefore renames its
// output columns.
#define PELORIX_QUALITY_COLUMN(field, family, unit, meaning) \
  {#field, family, unit, meaning, &qualityValue<&PelorixQualityValues::field>, \
   &qualityUncertainty<&PelorixQualityValues::field>}
// clang-format off
const QualityColumn kQualityColumns[] = {
    PELORIX_QUALITY_COLUMN(dZ, Family::None, "", "compression factor at the metering reference (summation factors)"),
    PELORIX_QUALITY_COLUMN(dM, Family::None, "kg/kmol", "molar mass"),
    PELORIX_QUALITY_COLUMN(dHcG, Family::None, "kJ/mol", "gross molar calorific value"),
    PELORIX_QUALITY_COLUMN(dHcN, Family::None, "kJ/mol", "net molar calorific value"),
    PELORIX_QUALITY_COLUMN(dHmG, Family::None, "MJ/kg", "gross calorific value per kilogram"),
    PELORIX_QUALITY_COLUMN(dHmN, Family::None, "MJ/kg", "net calorific value per kilogram"),
    PELORIX_QUALITY_COLUMN(dHvG_Ideal, Family::HeatingValue, "MJ/m\xC2\xB3", "gross calorific value per volume, ideal gas"),
    PELORIX_QUALITY_COLUMN(dHvN_Ideal, Family::HeatingValue, "MJ/m\xC2\xB3", "net calorific value per volume, ideal gas"),
    PELORIX_QUALITY_COLUMN(dHvG, Family::HeatingValue, "MJ/m\xC2\xB3", "gross calorific value per volume, real gas"),
    PELORIX_QUALITY_COLUMN(dHvN, Family::HeatingValue, "MJ/m\xC2\xB3", "net calorific value per volume, real gas"),
    PELORIX_QUALITY_COLUMN(dRho_Ideal, Family::Density, "kg/m\xC2\xB3", "density, ideal gas"),
    PELORIX_QUALITY_COLUMN(dRho, Family::Density, "kg/m\xC2\xB3", "density, real gas"),
    PELORIX_QUALITY_COLUMN(dG_Ideal, Family::None, "", "relative density, ideal gas"),
    PELORIX_QUALITY_COLUMN(dG, Family::None, "", "relative density, real gas"),
    PELORIX_QUALITY_COLUMN(dWG_Ideal, Family::HeatingValue, "MJ/m\xC2\xB3", "gross Wobbe index, ideal gas"),
    PELORIX_QUALITY_COLUMN(dWN_Ideal, Family::HeatingValue, "MJ/m\xC2\xB3", "net Wobbe index, ideal gas"),
    PELORIX_QUALITY_COLUMN(dWG, Family::HeatingValue, "MJ/m\xC2\xB3", "gross Wobbe index, real gas"),
    PELORIX_QUALITY_COLUMN(dWN, Family::HeatingValue, "MJ/m\xC2\xB3", "net Wobbe index, real gas"),
};
// clang-format on
#undef PELORIX_QUALITY_COLUMN

}  // namespace

// Accepts only the listed references, with 25 C valid for combustion but not for metering. The
// output is written before the list check, so it is meaningful only when the function returns
// true.
bool parseQualityTemperature(std::string_view text, bool combustion, double& celsius, std::string& error) {
  const Parsed p = parseValue(text, Kind::K);
  if (!p.ok()) {
    error = p.error;
    return false;
  }
  // A bare number is refused instead of being assumed to be in some unit: 15 and 60 could both be
  // meant as the same reference.
  if (!p.unit) {
    error = shown(trim(text)) + " has no unit; write it with one, e.g. 15C or 60F";
    return false;
  }
  // The converted value is kept and not snapped to the list: 60F yields 15.5556, which matches
  // 15.55 within kMatch_K.
  celsius = p.value - kCelsiusToKelvin;
  if (combustion ? listed(kCombustion_C, celsius) : listed(kMetering_C, celsius)) return true;
  error = shown(trim(text)) + (combustion ? " is no ISO 6976 combustion reference (0, 15, 15.55 or 60F, 20, 25 C)"
                                          : " is no ISO 6976 metering reference (0, 15, 15.55 or 60F, 20 C)");
  return false;
}

bool parseQualityPressure(std::string_view text, double& kPa, std::string& error) {
  const Parsed p = parseValue(text, Kind::PaAbsolute);
  if (!p.ok()) {
    error = p.error;
    return false;
  }
  // Gauge pressures are refused because no atmospheric pressure is at hand here to convert them.
  if (!p.unit || p.gauge == 1) {
    error = shown(trim(text)) + " must be an absolute pressure with its unit, e.g. 101.325kPa";
    return false;
  }
  kPa = p.value / 1000.0;
  // Both limits are included. 101.325kPa arrives as 101325 Pa and passes as 101.325.
  if (kPa >= 90.0 && kPa <= 110.0) return true;
  error = shown(trim(text)) + " is outside the ISO 6976 metering pressures, 90 to 110 kPa";
  return false;
}

// Expects the key without its "u." prefix and ignores case. The fixed names are tried first, then
// the components: "dtf" gives 2, component c gives kUncertaintyComponent + c, and an unknown key
// gives -1.
int findUncertaintyKey(std::string_view key) {
  const std::string k = lower(trim(key));
  for (int i = 0; i < kUncertaintyComponent; ++i)
    if (k == lower(kUncertaintyKeys[i])) return i;
  const int c = findComponent(key);
  return c >= 0 ? kUncertaintyComponent + c : -1;
}

std::string uncertaintyKeyName(int index) {
  if (index < 0) return "u.?";
  if (index < kUncertaintyComponent) return std::string("u.") + kUncertaintyKeys[index];
  return std::string("u.") + kComponents[index - kUncertaintyComponent].name;
}

// The units and suffixes promised here are the ones finishUncertainty applies, so a change to
// either has to be carried over to the other.
const char* uncertaintyHelp() {
  return "Uncertainty inputs (standard uncertainties, k = 1), as keys of the run file or CSV columns:\n"
         "  u.dDp, u.dPf, u.dTf, u.dOrificeD, u.dPipeD  absolute with a unit (0.0125kPa, 0.001MPa, 0.15K, 0.02mm;\n"
         "                 a bare number in the field's unit: kPa, MPa, K, mm) or relative in % (0.1%);\n"
         "                 u.dPf is that of the absolute pressure, u.dTf that of the temperature difference\n"
         "  u.<component>  mole percent (0.03, 0.03%, 300ppm) or relative to the fraction with %rel (1%rel)\n"
         "  u.Zf, u.Zb     relative in % (0.1 or 0.1%): replace the AGA 8 band of Z (0.1 % to 1.0 %, k = 2);\n"
         "                 one given alone leaves the other to its band\n"
         "  u.Hs           relative in %: replaces the ISO 6976:2016 table uncertainty of the heating value\n"
         "Any u. input adds the expanded uncertainties (k = 2) U95.dMFlowb, U95.dVFlowf, U95.dVFlowb,\n"
         "U95.dEFlowb [%] and, in JSON, the budget (value, uncertainty, sensitivity, contribution, share).\n";
}

// Call it after the flow or gas inputs of the row are filled, since relative uncertainties are
// scaled by them. A bad entry adds an error and is skipped, so one pass reports all bad entries.
// If a key occurs twice, the later valid text wins.
void finishUncertainty(Inputs& in, const std::vector<UncertaintyText>& texts, bool decimalComma,
                       std::vector<FieldError>& errors) {
  for (const UncertaintyText& t : texts) {
    const std::string name = uncertaintyKeyName(t.index);
    const std::string_view text = trim(t.text);
    const bool property = t.index == kZf || t.index == kZb || t.index == kHs;
    const bool component = t.index >= kUncertaintyComponent;
    bool relative = endsWithNoCase(text, "%rel");
    std::string_view number = relative ? trim(text.substr(0, text.size() - 4)) : text;
    // For a component a plain % means mole percent and is left for the Percent parser; for the
    // other keys it means relative. That is why "%rel" is tested first.
    if (!relative && !component && endsWithNoCase(text, "%")) {
      relative = true;
      number = trim(text.substr(0, text.size() - 1));
    }
    Parsed p;
    if (relative || property) {
      p = parseValue(number, Kind::Number, decimalComma);
      if (p.ok() && !relative && !property) p.error = "no unit";
    } else if (t.index == kDp) {
      p = parseValue(text, Kind::kPaDifference, decimalComma);
    } else if (t.index == kPf) {
      p = parseValue(text, Kind::kPaDifference, decimalComma);
      if (p.ok() && p.unit) p.value /= 1000.0;  // kPa to MPa; a bare number is in MPa already
    } else if (t.index == kTf) {
      p = temperatureDifference(text, decimalComma);
    } else if (component) {
      p = parseValue(text, Kind::Percent, decimalComma);
    } else {
      p = parseValue(text, Kind::mm, decimalComma);
    }
    if (!p.ok()) {
      errors.push_back({name, p.error});
      continue;
    }
    // Written as a negated comparison so that a NaN is rejected along with negative numbers.
    if (!(p.value >= 0.0)) {
      errors.push_back({name, "must not be below zero"});
      continue;
    }
    double value = p.value;
    // 0.1% of a differential pressure of 12.5 kPa becomes 0.0125 kPa, and 1%rel of 90 mole percent
    // becomes 0.9. The absolute value keeps the uncertainty from turning negative with its
    // reference. Properties stay in percent, the unit of their fields.
    if (relative && !property) value = p.value / 100.0 * std::fabs(referenceValue(in, t.index));
    setU(in.u, t.index, value);
    // The mode covers both compression factors, so giving one switches it for the pair; the block
    // after the loop then marks the one that was not given.
    if (t.index == kZf || t.index == kZb) in.u.iZMode = PELORIX_UNC_GIVEN;
    if (t.index == kHs) in.u.iHsMode = PELORIX_UNC_GIVEN;
  }
  // One of Zf, Zb given alone: the other keeps its band (filled in once the states are known).
  if (in.u.iZMode == PELORIX_UNC_GIVEN) {
    bool zf = false, zb = false;
    for (const UncertaintyText& t : texts) zf |= t.index == kZf, zb |= t.index == kZb;
    // NaN stands for "not given", and qualityNotes tests for it. A zero would count as a given
    // uncertainty of zero.
    if (!zf) in.u.dU_Zf_pct = kNaN;
    if (!zb) in.u.dU_Zb_pct = kNaN;
  }
  in.uncertainty = true;
}

// Options that are NaN fall back to the row's own settings. The calculated base conditions must
// already be in the result.
void computeQuality(const QualityOptions& options, Result& r) {
  double x[NUMBEROFCOMPONENTS], ux[NUMBEROFCOMPONENTS];
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    x[i] = r.in.kind == RowKind::Orifice ? r.in.flow.dNG_Compents[i] / 100.0 : r.in.gas.adMixture[i];
    ux[i] = r.in.u.adU_Compents[i] / 100.0;
  }
  double pb_Pa = 0.0, tb_K = 0.0;
  resultBase(r, pb_Pa, tb_K);
  const int code = r.in.kind == RowKind::Orifice ? r.in.flow.dCbtj : r.in.gas.dCbtj;
  double t1 = options.combustion_C;
  // Order of choice: the option, then the code of the row, then the base temperature. Code 2 gives
  // 20 C; with a code outside 0 to 2, a base of 288.7056 K gives 15.55 C and a base of 293.15 K
  // gives 15 C.
  if (std::isnan(t1))
    t1 = (code >= 0 && code <= 2) ? kCodeCombustion_C[code] : (std::fabs(tb_K - kT60F_K) <= kMatch_K ? 15.55 : 15.0);
  const double t2 = std::isnan(options.metering_C) ? tb_K - kCelsiusToKelvin : options.metering_C;
  const double p2 = std::isnan(options.metering_kPa) ? pb_Pa / 1000.0 : options.metering_kPa;
  // Composition uncertainties are passed only when the row has uncertainty inputs; otherwise the
  // pointer is null.
  GasQuality_Calculate(x, r.in.uncertainty ? ux : nullptr, t1, t2, p2, PELORIX_QUALITY_SUM_NORMALIZE, &r.quality);
  // Set whatever the status, so that qualityNotes can report a failed calculation.
  r.hasQuality = true;
  // The energy flow shares the combustion temperature but not the metering options, as it belongs
  // to the base conditions of the volume flow. The quality values at base are needed only during
  // the call and are then dropped.
  if (r.in.kind == RowKind::Orifice) {
    PelorixGasQuality atBase;
    r.energyFromHv = GasQuality_OrificeEnergyFlow(&r.flow, t1, &atBase);
  }
}

// For orifice rows only, since it reads the flow inputs. The flag is set even on failure, which
// leaves the status for qualityNotes to report.
void computeUncertainty(Result& r) {
  FlowUncertainty_Orifice(&r.in.flow, &r.in.u, &r.uncertainty);
  r.hasUncertainty = true;
}

void appendQualityColumns(RowKind kind, std::vector<OutputColumn>& cols) {
  for (const QualityColumn& q : kQualityColumns) {
    OutputColumn c{"iso6976", q.name, q.family, q.unit, q.meaning};
    c.derived = q.value;
    c.optional = true;
    cols.push_back(c);
  }
  // A second pass over the table puts the uncertainties after the whole block of values.
  for (const QualityColumn& q : kQualityColumns) {
    OutputColumn c{"iso6976_u", q.name, q.family, q.unit, "standard uncertainty (k = 1)"};
    c.derived = q.u;
    c.optional = true;
    cols.push_back(c);
  }
  // Kept out of the table because it comes from the Result itself, has no uncertainty column and
  // exists for orifice rows only.
  if (kind == RowKind::Orifice) {
    OutputColumn e{"iso6976", "dEFlowb", Family::EnergyFlow, "MJ/s",
                   "energy flow: base volume flow times the real gross calorific value per volume at the base "
                   "conditions"};
    e.derived = [](const Result& r) { return r.energyFromHv; };
    e.optional = true;
    cols.push_back(e);
  }
}

void appendUncertaintyColumns(std::vector<OutputColumn>& cols) {
  struct Item {
    const char* name;
    const char* meaning;
    double (*value)(const Result&);
  };
  // The later meanings continue the phrase begun by the first item, so the order matters to the
  // reader of the column list.
  const Item items[] = {
      {"dMFlowb", "relative expanded uncertainty (k = 2) of the mass flow", &expandedUncertainty<PELORIX_UNC_MASS_FLOW>},
      {"dVFlowf", "of the volume flow at flowing conditions", &expandedUncertainty<PELORIX_UNC_VOLUME_FLOW_FLOWING>},
      {"dVFlowb", "of the volume flow at base conditions", &expandedUncertainty<PELORIX_UNC_VOLUME_FLOW_BASE>},
      {"dEFlowb", "of the energy flow", &expandedUncertainty<PELORIX_UNC_ENERGY_FLOW>},
  };
  for (const Item& item : items) {
    OutputColumn c{"U95", item.name, Family::None, "%", item.meaning};
    c.derived = item.value;
    c.optional = true;
    cols.push_back(c);
  }
}

// Turns the stored statuses into notes; the checks are independent, so several can apply to one
// result. The list is empty when there is nothing to say.
std::vector<QualityNote> qualityNotes(const Result& r) {
  std::vector<QualityNote> notes;
  if (r.hasQuality && r.quality.iStatus != PELORIX_QUALITY_OK)
    notes.push_back({std::string("iso6976_") + GasQuality_StatusCode(r.quality.iStatus),
                     std::string("ISO 6976 values: ") + GasQuality_StatusMessage(r.quality.iStatus)});
  // Covers the case where the ISO 6976 values succeeded but the energy flow did not, which can
  // happen because metering options do not apply to it. With a failed status the note above
  // already tells the user.
  if (r.hasQuality && r.in.kind == RowKind::Orifice && std::isnan(r.energyFromHv) &&
      r.quality.iStatus == PELORIX_QUALITY_OK)
    notes.push_back({"iso6976_energy_flow_unavailable",
                     "the base conditions are no ISO 6976 metering reference: no energy flow from the calorific "
                     "value per volume"});
  if (r.hasUncertainty && r.uncertainty.iStatus != PELORIX_UNC_OK)
    notes.push_back({std::string("uncertainty_") + FlowUncertainty_StatusCode(r.uncertainty.iStatus),
                     "no flow uncertainty: the calculation or its inputs failed"});
  // The mode alone is not enough, as it is also set when only the other factor was given; the NaN
  // from finishUncertainty tells them apart.
  const bool givenZf = r.in.u.iZMode == PELORIX_UNC_GIVEN && !std::isnan(r.in.u.dU_Zf_pct);
  const bool givenZb = r.in.u.iZMode == PELORIX_UNC_GIVEN && !std::isnan(r.in.u.dU_Zb_pct);
  // Only a factor that relies on its band is worth a note. With u.Zf alone given, a flowing state
  // outside the bands is ignored, while a base state outside them is still reported.
  if (r.hasUncertainty && r.uncertainty.iStatus == PELORIX_UNC_OK &&
      ((r.uncertainty.iZfBand == PELORIX_Z_BAND_OUTSIDE && !givenZf) ||
       (r.uncertainty.iZbBand == PELORIX_Z_BAND_OUTSIDE && !givenZb)))
    notes.push_back({"z_band_outside",
                     "a state is outside every AGA 8 band of the uncertainty of Z: give u.Zf and u.Zb"});
  return notes;
}

}  // namespace pelorix::cli
