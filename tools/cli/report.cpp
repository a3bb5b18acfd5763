/*
 * Renders a calculation result as a JSON object or as an aligned text table. Both forms walk the
 * same output columns, pick them by record name and convert them through valueOf and unitOf, so
 * numbers and labels follow the same chosen units. A withheld value becomes null in JSON and "-"
 * in the table. The table is collected section by section and printed at the end, since its column
 * widths depend on all the rows. Flags and notes are built once as JSON, and the table reads them
 * back from there.
 */
#include "report.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "provenance.hpp"
#include "row.hpp"
#include "text.hpp"
#include "units.hpp"

namespace pelorix::cli {
namespace {

using json = nlohmann::ordered_json;

// Number of code points of a UTF-8 text, for column alignment.
std::size_t width(const std::string& s) {
  // Bytes of the form 10xxxxxx continue a character and are not counted: "°C" has three bytes but
  // a width of 2.
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string human(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.8g", v);
  return buf;
}

struct Row {
  std::string name, value, unit, meaning;
};

// Aligned rows under a heading: name, value (right-aligned), unit, meaning.
class Table {
 public:
  // A section must be opened before the first row, because row appends to the last section and
  // back() on an empty vector is undefined.
  void section(std::string title) { items_.push_back({std::move(title), {}}); }
  void row(Row r) { items_.back().second.push_back(std::move(r)); }
  void print(std::ostream& out) const {
    // The widths are taken over all the sections, not per section, so the columns line up down the
    // whole table.
    std::size_t wn = 0, wv = 0, wu = 0;
    for (const auto& [title, rows] : items_)
      for (const Row& r : rows) {
        wn = std::max(wn, width(r.name));
        wv = std::max(wv, width(r.value));
        wu = std::max(wu, width(r.unit));
      }
    bool first = true;
    for (const auto& [title, rows] : items_) {
      if (!first) out << '\n';
      first = false;
      out << title << '\n';
      for (const Row& r : rows) {
        // The widths are maxima over these same rows, so the subtractions cannot go below zero.
        // The padding stands after the name but before the value, which aligns the values on the
        // right.
        out << "  " << r.name << std::string(wn - width(r.name) + 2, ' ')
            << std::string(wv - width(r.value), ' ') << r.value << "  " << r.unit;
        // The padding after the unit is written only when a meaning follows it.
        if (!r.meaning.empty()) out << std::string(wu - width(r.unit) + 2, ' ') << r.meaning;
        out << '\n';
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::vector<Row>>> items_;
};

// A field points to an integer member or to a double member. The integer pointer is tested first,
// so codes appear in JSON as integers and not as 1.0.
template <class Record>
json fieldsJson(const std::vector<Field<Record>>& fields, const Record& r) {
  json j = json::object();
  for (const auto& f : fields) {
    if (f.i)
      j[f.name] = r.*f.i;
    else
      j[f.name] = r.*f.d;
  }
  return j;
}

// Fields with an empty unit text get no entry, so a missing key means that the field has no unit.
template <class Record>
json unitsJson(const std::vector<Field<Record>>& fields) {
  json j = json::object();
  for (const auto& f : fields)
    if (*f.unit) j[f.name] = f.unit;
  return j;
}

// Components with a zero amount are written too, so the object has the same keys for each result.
json compositionJson(const double* x) {
  json j = json::object();
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) j[kComponents[i].name] = x[i];
  return j;
}

// Columns without a family have a fixed unit of their own; the others take the label of the unit
// chosen for their family.
std::string unitOf(const OutputColumn& c, const OutputUnits& units) {
  return c.family == Family::None ? c.unit : units.of(c.family).label;
}

// The NaN for a withheld value looks like a calculated NaN, so the callers here test withheld
// first and write null or "-" themselves.
double valueOf(const OutputColumn& c, const Result& r, const OutputUnits& units) {
  if (c.withheld(r)) return std::nan("");
  const double v = c.value(r);
  return c.family == Family::None ? v : units.of(c.family).apply(v);
}

// The family of an input of the kind and its value in the family's record unit.
Family inputFamily(Kind kind, double value, double& recordValue) {
  // The record units are Pa for both pressure families, K for temperatures and mm for lengths. An
  // absolute 0.2 MPa gives 200000 and a difference of 25 kPa gives 25000, which is what
  // OutputUnit::apply is then handed.
  switch (kind) {
    case Kind::PaAbsolute: recordValue = value; return Family::Pressure;
    case Kind::MPaAbsolute:
    case Kind::MPaStatic: recordValue = value * 1e6; return Family::Pressure;
    case Kind::kPaDifference: recordValue = value * 1e3; return Family::Differential;
    case Kind::K: recordValue = value; return Family::Temperature;
    case Kind::Celsius: recordValue = value + inputs::kCelsiusZero_K; return Family::Temperature;
    case Kind::mm: recordValue = value; return Family::Length;
    default: recordValue = value; return Family::None;
  }
}

// The value and unit of a text as written: "200psig" -> ("200", "psig"); a bare number keeps
// the field's unit.
Row givenRow(const FlowField& f, const std::string& text) {
  const std::string_view t = trim(text);
  std::size_t n = 0;
  while (n < t.size() && (std::isdigit(static_cast<unsigned char>(t[n])) || std::strchr("+-.,eE", t[n]))) ++n;
  // "1e" of "1ft"... the exponent belongs to the number only when digits follow it.
  while (n > 0 && (t[n - 1] == 'e' || t[n - 1] == 'E')) --n;
  // For "2.5 bar" the scan stops at the blank with n = 3, and trimming the rest leaves "bar". For
  // "1e5Pa" the exponent stays with the number, as its last character is a digit.
  const std::string unit(trim(t.substr(n)));
  return {f.name, std::string(t.substr(0, n)), unit.empty() ? f.unit : unit, f.meaning};
}

// Rows of the input fields of a meter run, as given (`given`: field name -> text) or, when
// output units were chosen, in those units; one that no calculation uses is shown only when
// it is set.
void fieldRows(Table& t, const FlowParSTRUCT& r, const OutputUnits& units, const GivenTexts* given) {
  for (const FlowField& f : kFlowInputs) {
    if (f.get(r) == 0.0 && std::strstr(f.meaning, "(not used)")) continue;
    // Without given texts this is a default iterator that must not be compared or read, so each
    // use below tests given first.
    const auto text = given ? given->find(f.name) : GivenTexts::const_iterator();
    if (f.i) {  // a code, and the name it was given by ("60F", "corner")
      std::string value = std::to_string(r.*f.i);
      // The text is added only when it differs from the code: a field given as "1" with the code 1
      // shows just "1".
      if (given && text != given->end() && trim(text->second) != value) value += " (" + std::string(trim(text->second)) + ")";
      t.row({f.name, value, f.unit, f.meaning});
      continue;
    }
    double recordValue = 0.0;
    const Family family = inputFamily(f.kind, r.*f.d, recordValue);
    // Chosen output units take precedence over the text as given. Fields without a family cannot
    // be converted and fall through to the branches below.
    if (units.chosen && family != Family::None) {
      const OutputUnit& u = units.of(family);
      std::string label = u.label;
      // A static pressure with dPfType 0 is a gauge pressure. Only the label says so, psia
      // becoming psig and other labels getting " gauge" after them; no atmospheric pressure is
      // added to the number.
      if (f.kind == Kind::MPaStatic && r.dPfType == 0) label = label == "psia" ? "psig" : label + " gauge";
      t.row({f.name, human(u.apply(recordValue)), label, f.meaning});
    } else if (given && text != given->end()) {
      t.row(givenRow(f, text->second));
    } else {
      t.row({f.name, human(r.*f.d), f.unit, f.meaning});
    }
  }
}

// Unlike the JSON composition, the table leaves out components with a zero amount.
void compositionRows(Table& t, const double* x, const char* unit) {
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i)
    if (x[i] != 0.0) t.row({kComponents[i].name, human(x[i]), unit, kComponents[i].formula});
}

void outputRows(Table& t, const Result& r, const OutputUnits& units, const char* record) {
  for (const OutputColumn& c : outputColumns(r)) {
    if (std::strcmp(c.record, record) != 0) continue;
    // Integer columns are printed straight from the record, without unit conversion or the
    // eight-digit rounding of human.
    const std::string value = c.withheld(r) ? "-" : (c.integer ? std::to_string(static_cast<long long>(c.value(r)))
                                                               : human(valueOf(c, r, units)));
    t.row({c.name, value, unitOf(c, units), c.meaning});
  }
}

// Unit of a budget source's value and uncertainty.
const char* budgetUnit(int source) {
  switch (source) {
    case PELORIX_UNC_DIFFERENTIAL_PRESSURE: return "kPa";
    case PELORIX_UNC_PRESSURE: return "MPa";
    case PELORIX_UNC_TEMPERATURE: return "K";
    case PELORIX_UNC_BORE:
    case PELORIX_UNC_PIPE: return "mm";
    case PELORIX_UNC_CALORIFIC_VALUE: return "kJ/mol";
    // Sources from PELORIX_UNC_COMPONENT upwards are the components of the composition, given in
    // percent. The remaining sources get an empty text, which uncertaintyRows tests before it
    // writes a blank.
    default: return source >= PELORIX_UNC_COMPONENT ? "%" : "";
  }
}

// The record fields of the flows, in the order of the uncertainty results.
constexpr const char* kFlowNames[PELORIX_UNC_FLOW_COUNT] = {"dMFlowb", "dVFlowf", "dVFlowb", "dEFlowb"};

// A budget line is shown when its input is present (absent components are not).
bool shownLine(const PelorixBudgetLine& line, int source) {
  // Sources before the components are shown even when their value is zero.
  return source < PELORIX_UNC_COMPONENT || line.dValue > 0.0;
}

json qualityJson(const Result& r, const OutputUnits& units) {
  const PelorixGasQuality& q = r.quality;
  json value = json::object(), u = json::object(), unitsOut = json::object();
  for (const OutputColumn& c : outputColumns(r)) {
    // The values and their uncertainties come from two records, and each goes into its own object
    // under its column name. Units are collected from the value columns only.
    const bool isValue = std::strcmp(c.record, "iso6976") == 0;
    if (!isValue && std::strcmp(c.record, "iso6976_u") != 0) continue;
    (isValue ? value : u)[c.name] = c.withheld(r) ? json(nullptr) : json(valueOf(c, r, units));
    const std::string unit = unitOf(c, units);
    if (isValue && !unit.empty()) unitsOut[c.name] = unit;
  }
  // In nlohmann::json a braced list whose elements are all pairs starting with a string becomes an
  // object, not an array. The other braced results in this file rely on the same rule.
  json j = {{"combustion_C", q.dT1_C}, {"metering_C", q.dT2_C}, {"metering_kPa", q.dP2_kPa},
            {"status", GasQuality_StatusCode(q.iStatus)}, {"message", GasQuality_StatusMessage(q.iStatus)},
            {"normalized", q.bNormalized != 0}};
  j["value"] = std::move(value);
  j["u"] = std::move(u);
  j["units"] = std::move(unitsOut);
  return j;
}

json uncertaintyJson(const Result& r) {
  // No output units are passed in, so the flows and the budget keep the units of the calculation
  // even when others were chosen for the rest of the result.
  const PelorixFlowUncertainty& x = r.uncertainty;
  json flows = json::object();
  for (int k = 0; k < PELORIX_UNC_FLOW_COUNT; ++k)
    flows[kFlowNames[k]] = {{"value", x.adFlow[k]}, {"u_pct", x.adU_pct[k]}, {"U95_pct", x.adU95_pct[k]}};
  // These are the flags of the uncertainty calculation itself, written as bare codes. They are
  // separate from r.flags, which flagsJson expands.
  json flags = json::array();
  for (int f = 0; f < PELORIX_RANGE_FLAG_COUNT; ++f)
    if (x.flags & PELORIX_RANGE_BIT(f)) flags.push_back(RangeCheck_FlagCode(f));
  json budget = json::array();
  for (int i = 0; i < PELORIX_UNC_SOURCE_COUNT; ++i) {
    const PelorixBudgetLine& line = x.aBudget[i];
    if (!shownLine(line, i)) continue;
    // The three objects are made anew for each budget line, so moving them into the entry below
    // leaves nothing stale for the next one.
    json s = json::object(), c = json::object(), sh = json::object();
    for (int k = 0; k < PELORIX_UNC_FLOW_COUNT; ++k) {
      s[kFlowNames[k]] = line.adSensitivity[k];
      c[kFlowNames[k]] = line.adContribution_pct[k];
      sh[kFlowNames[k]] = line.adShare[k];
    }
    budget.push_back({{"source", FlowUncertainty_SourceCode(i)}, {"value", line.dValue}, {"unit", budgetUnit(i)},
                      {"u", line.dU}, {"u_rel_pct", line.dURel_pct}, {"sensitivity", std::move(s)},
                      {"contribution_pct", std::move(c)}, {"share", std::move(sh)}});
  }
  return {{"status", FlowUncertainty_StatusCode(x.iStatus)},
          {"coverage_factor", 2},
          {"z_band_flowing", FlowUncertainty_ZBandCode(x.iZfBand)},
          {"z_band_base", FlowUncertainty_ZBandCode(x.iZbBand)},
          {"C_U95_pct", x.dU95_C_pct},
          {"epsilon_U95_pct", x.dU95_Epsilon_pct},
          {"flags", std::move(flags)},
          {"flows", std::move(flows)},
          {"budget", std::move(budget)}};
}

// v with four decimals, signed when `sign`.
std::string fixed(double v, bool sign = false) {
  // The signed form also starts with a blank, so that several can be strung together: 0.5 gives "
  // +0.5000" signed and "0.5000" unsigned.
  char buf[48];
  if (sign)
    std::snprintf(buf, sizeof buf, " %+.4f", v);
  else
    std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

void uncertaintyRows(Table& t, const Result& r, const OutputUnits& units) {
  const PelorixFlowUncertainty& x = r.uncertainty;
  t.section(std::string("Uncertainty of the flows (k = 2); Z: ") + FlowUncertainty_ZBandCode(x.iZfBand) +
            " flowing, " + FlowUncertainty_ZBandCode(x.iZbBand) + " base");
  outputRows(t, r, units, "U95");
  t.row({"C", fixed(x.dU95_C_pct), "%", "ISO 5167-2 rule for the discharge coefficient (k = 2)"});
  t.row({"epsilon", fixed(x.dU95_Epsilon_pct), "%", "ISO 5167-2 rule for the expansibility factor (k = 2)"});
  t.section("Uncertainty budget: relative standard uncertainty; sensitivity and contribution [%] to qm, qv,f, "
            "qv,b, qE");
  for (int i = 0; i < PELORIX_UNC_SOURCE_COUNT; ++i) {
    const PelorixBudgetLine& line = x.aBudget[i];
    if (!shownLine(line, i)) continue;
    // The meaning column carries the numbers of the budget line: "s", one signed sensitivity per
    // flow, then "c" and one contribution per flow. Their order is that of the flow indices, which
    // the section heading spells out, so the two must change together.
    std::string meaning = "s";
    for (int k = 0; k < PELORIX_UNC_FLOW_COUNT; ++k) meaning += fixed(line.adSensitivity[k], true);
    meaning += "  c";
    for (int k = 0; k < PELORIX_UNC_FLOW_COUNT; ++k) meaning += " " + fixed(line.adContribution_pct[k]);
    t.row({FlowUncertainty_SourceCode(i), fixed(line.dURel_pct), "%",
           meaning + "  (value " + human(line.dValue) + (*budgetUnit(i) ? " " : "") + budgetUnit(i) + ")"});
  }
}

}  // namespace

// Range flags come first in bit order, then the notes. Each entry has code, message and doubtful,
// and printResultTable reads all three without checking that they exist.
json flagsJson(const Result& r) {
  json a = json::array();
  for (int f = 0; f < PELORIX_RANGE_FLAG_COUNT; ++f)
    if (r.flags & PELORIX_RANGE_BIT(f))
      a.push_back({{"code", RangeCheck_FlagCode(f)},
                   {"message", RangeCheck_FlagMessage(f)},
                   {"doubtful", RangeCheck_FlagDoubtful(f) != 0}});
  for (const Note& n : resultNotes(r)) {
    json o = {{"code", n.code}, {"message", n.message}, {"doubtful", n.doubtful}};
    // This note alone also lists its columns as an array, so that a reader of the JSON need not
    // take the message apart.
    if (n.code == "not_finite") {
      o["fields"] = json::array();
      for (const OutputColumn* c : r.nonFinite) o["fields"].push_back(c->qualifiedName());
    }
    a.push_back(std::move(o));
  }
  return a;
}

json provenanceJson() {
  json methods = json::object();
  for (const MethodEdition& m : kMethods) methods[m.key] = m.edition;
  return {{"program", "pelorix"}, {"version", libraryVersion()}, {"build", buildText()}, {"methods", methods}};
}

json methodsJson(const PelorixMethods& m) {
  json j = {{"properties", propertiesMethodName(m.iProperties)}, {"cstar", cstarMethodName(m.iCstar)}};
  if (m.iEos == PELORIX_EOS_GERG2008) j["eos"] = "gerg2008";  // DETAIL's output stays as it was
  return j;
}

json resultJson(const Result& r, const OutputUnits& units) {
  json j;
  // Mirrors the nesting of the result: the unit of input.X stands at units.input.X, and likewise
  // for flow and gas.
  json unitsOut = json::object();
  if (r.in.kind == RowKind::Orifice) {
    // Inputs are written with the values and units of the record, whatever output units were
    // chosen. The composition is an array outside the field table, so it and its unit are added by
    // hand.
    json in = fieldsJson(kFlowInputs, r.in.flow);
    in["dNG_Compents"] = compositionJson(r.in.flow.dNG_Compents);
    j["input"] = std::move(in);
    json inUnits = unitsJson(kFlowInputs);
    inUnits["dNG_Compents"] = "%";
    unitsOut["input"] = std::move(inUnits);
  } else {
    json in = fieldsJson(kGasInputs, r.in.gas);
    in["adMixture"] = compositionJson(r.in.gas.adMixture);
    j["input"] = std::move(in);
    json inUnits = unitsJson(kGasInputs);
    inUnits["adMixture"] = "mole fraction";
    unitsOut["input"] = std::move(inUnits);
  }
  json flow = json::object(), gas = json::object(), flowUnits = json::object(), gasUnits = json::object();
  for (const OutputColumn& c : outputColumns(r)) {
    // Columns of other records are skipped here. Quality and uncertainty get objects of their own
    // further down, and only when the result has them.
    if (std::strcmp(c.record, "flow") != 0 && std::strcmp(c.record, "gas") != 0) continue;  // below
    const bool isFlow = std::strcmp(c.record, "flow") == 0;
    json& target = isFlow ? flow : gas;
    if (c.withheld(r))
      target[c.name] = nullptr;
    else if (c.integer)
      target[c.name] = static_cast<long long>(c.value(r));
    else
      target[c.name] = valueOf(c, r, units);
    const std::string u = unitOf(c, units);
    if (!u.empty()) (isFlow ? flowUnits : gasUnits)[c.name] = u;
  }
  gas["lStatus"] = r.gas.lStatus;
  gas["adMixture"] = compositionJson(r.gas.adMixture);
  gasUnits["adMixture"] = "mole fraction";
  // A gas row has no meter run, so its result has no "flow" key at all rather than an empty
  // object.
  if (r.in.kind == RowKind::Orifice) {
    j["flow"] = std::move(flow);
    unitsOut["flow"] = std::move(flowUnits);
  }
  j["gas"] = std::move(gas);
  unitsOut["gas"] = std::move(gasUnits);
  if (r.hasQuality) j["iso6976"] = qualityJson(r, units);
  if (r.hasUncertainty) j["uncertainty"] = uncertaintyJson(r);
  j["lStatus"] = r.gas.lStatus;
  j["status"] = RangeCheck_StatusText(r.gas.lStatus);
  j["flags"] = flagsJson(r);
  j["doubtful"] = r.doubtful();
  j["methods"] = methodsJson(r.in.methods);
  // The method of dHhvMol, dLhvMol, dHhvVol and the energy flow of the records.
  j["heating_values_method"] = r.heatingFromIso6976 ? "iso6976_2016_60F"
                               : r.noHeatingValue   ? "none"
                                                    : "molar_table_iso6976_1995";
  j["units"] = std::move(unitsOut);
  j["provenance"] = provenanceJson();
  return j;
}

std::string referenceTemperatureText(double t_C, const OutputUnits& units) {
  char text[48];
  // Within 0.01 of 15.55 the text is 60 °F even when other units were chosen; 15 °C is too far
  // away and is printed as such. The literal is split after \xB0 because F is a hex digit and
  // would be read as part of the escape.
  if (std::fabs(t_C - 15.55) < 0.01) return "60 \xC2\xB0" "F";  // the standard's 15.55 °C stands for 60 °F
  const OutputUnit& u = units.of(Family::Temperature);
  // apply expects kelvins, hence the offset. Degrees Celsius are printed directly from t_C instead
  // of going through kelvins and back.
  if (units.chosen && u.label != "\xC2\xB0" "C")
    std::snprintf(text, sizeof text, "%g %s", u.apply(t_C + inputs::kCelsiusZero_K), u.label.c_str());
  else
    std::snprintf(text, sizeof text, "%g \xC2\xB0" "C", t_C);
  return text;
}

std::string qualityReferenceText(const PelorixGasQuality& q, const OutputUnits& units) {
  char pressure[48];
  const OutputUnit& u = units.of(Family::Pressure);
  // The reference pressure is held in kPa while apply expects Pa: 101.325 kPa is handed over as
  // 101325.
  if (units.chosen)
    std::snprintf(pressure, sizeof pressure, "%.6g %s", u.apply(q.dP2_kPa * 1000.0), u.label.c_str());
  else
    std::snprintf(pressure, sizeof pressure, "%.6g kPa", q.dP2_kPa);
  return "combustion " + referenceTemperatureText(q.dT1_C, units) + ", metering " +
         referenceTemperatureText(q.dT2_C, units) + " and " + pressure;
}

// The sections depend on the kind of row: only an orifice row has inputs to list and a flow
// record, so given has no effect for a gas row.
void printResultTable(std::ostream& out, const Result& r, const OutputUnits& units, const GivenTexts* given) {
  Table t;
  if (r.in.kind == RowKind::Orifice) {
    t.section("Meter run as given");
    fieldRows(t, r.in.flow, units, given);
    t.section("Composition, mole percent");
    compositionRows(t, r.in.flow.dNG_Compents, "%");
    t.section("Flow record after the calculation");
    outputRows(t, r, units, "flow");
  } else {
    t.section("Composition, mole fraction");
    compositionRows(t, r.in.gas.adMixture, "");
  }
  t.section("Gas record");
  outputRows(t, r, units, "gas");
  if (r.hasQuality) {
    t.section("ISO 6976:2016, " + qualityReferenceText(r.quality, units));
    outputRows(t, r, units, "iso6976");
    t.section("ISO 6976:2016, standard uncertainties (k = 1)");
    outputRows(t, r, units, "iso6976_u");
  }
  if (r.hasUncertainty) uncertaintyRows(t, r, units);
  t.section("Status");
  t.row({"lStatus", std::to_string(r.gas.lStatus), "", RangeCheck_StatusText(r.gas.lStatus)});
  const json flags = flagsJson(r);
  // The heading is written even when there are no flags, so the table says "none" instead of
  // leaving the reader to wonder.
  t.section(flags.empty() ? "Range flags: none" : "Range flags");
  for (const auto& f : flags)
    t.row({f["code"].get<std::string>(), f["doubtful"].get<bool>() ? "doubtful" : "note", "",
           f["message"].get<std::string>()});
  t.print(out);
}

}  // namespace pelorix::cli
