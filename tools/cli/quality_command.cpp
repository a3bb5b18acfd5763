/*
 * Turns a gas composition typed as text into ISO 6976 results and prints them as JSON or a table.
 * The readers fill one QualityComposition, whose arrays are indexed by the standard's component
 * number less one, and collect faults in an error list, so one pass can report several. Amounts
 * must be read before uncertainties, because an uncertainty is accepted only for a component
 * already given and may be relative to its amount. calculateQuality then packs the given
 * components into dense arrays for the library. Both output functions take their rows from
 * qualityQuantities, which reuses the column definitions of the row layer, so names, units and
 * meanings agree.
 */
#include "quality_command.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "fields.hpp"
#include "report.hpp"
#include "text.hpp"

namespace pelorix::cli {
namespace {

using json = nlohmann::ordered_json;

// Works out to about 15.5556 °C, which is not the 15.55 of the standard's list; calculateQuality
// bridges the gap.
constexpr double kT60F_C = (60.0 + 459.67) / 1.8 - inputs::kCelsiusZero_K;

// The quality columns of the row layer (one definition of names, units and meanings): those
// of a gas state with the ISO 6976 values.
const std::vector<OutputColumn>& valueColumns() { return outputColumns(RowKind::Gas, true, false); }

// The column functions read their values from a Result, so the bare quality values are wrapped in
// one marked as a gas state with quality enabled.
Result asResult(const PelorixGasQuality& q) {
  Result r;
  r.in.kind = RowKind::Gas;
  r.in.quality.enabled = true;
  r.hasQuality = true;
  r.quality = q;
  return r;
}

// Nine significant digits, trailing zeros dropped. A NaN comes out as text too, so the table
// replaces non-finite values itself.
std::string number(double v) {
  char text[48];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// Number of code points of a UTF-8 text, for column alignment.
std::size_t width(const std::string& s) {
  // Continuation bytes (binary 10xxxxxx) are skipped: "°C" has three bytes but counts as 2.
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Text already as wide as w is returned whole, never cut. The comparison comes before the
// subtraction because the sizes are unsigned and would wrap round.
std::string padded(const std::string& s, std::size_t w, bool right = false) {
  const std::string pad(w > width(s) ? w - width(s) : 0, ' ');
  return right ? pad + s : s + pad;
}

// The names of the standard's table, for suggestions.
const std::vector<std::string>& allNames() {
  // Built on the first call and kept, so the returned reference stays valid. The table numbers its
  // components from 1.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (int i = 1; i <= kQualityComponentCount; ++i) out.emplace_back(GasQuality_ComponentName(i));
    return out;
  }();
  return names;
}

}  // namespace

// The library's component numbers start at 1, the indices here at 0. A number of 0 would give -1,
// which calculateQuality skips.
int qualityIndexOfAga8(int aga8) { return GasQuality_Aga8ComponentNumber(aga8) - 1; }

// Tries the AGA 8 names first, then the standard's table, and builds a hint only when both fail. A
// null hint is allowed and skips that work.
int findQualityComponent(std::string_view name, std::string* hint) {
  std::string ambiguous;
  const int aga8 = findComponent(name, &ambiguous);
  if (aga8 >= 0) return qualityIndexOfAga8(aga8);
  // A name that findComponent reports as shared is not looked up in the table, so it ends in the
  // hint instead of being settled on one component. The copy into a string supplies the
  // terminating zero that a string_view may lack.
  const int number = ambiguous.empty() ? GasQuality_ComponentNumber(std::string(name).c_str()) : 0;
  if (number > 0) return number - 1;
  if (hint) {
    // A formula of several isomers: all of them, from the table's formulas.
    std::string isomers;
    // Also decides the separator: the first match gets none, later ones get ", ".
    int count = 0;
    for (int i = 1; i <= kQualityComponentCount; ++i)
      if (normalized(GasQuality_ComponentFormula(i)) == normalized(name)) {
        isomers += std::string(count++ ? ", " : "") + GasQuality_ComponentName(i);
      }
    // A single match is no ambiguity, so the list replaces findComponent's own text only from two
    // matches on.
    if (count > 1) ambiguous = isomers;
    if (!ambiguous.empty() || number == PELORIX_QUALITY_NAME_AMBIGUOUS)
      *hint = shown(name) + " is shared by " + (ambiguous.empty() ? std::string("several isomers") : ambiguous) +
              "; name the component";
    else
      *hint = unknownComponent(name, allNames());
  }
  return -1;
}

const char* qualityComponentName(int index) { return GasQuality_ComponentName(index + 1); }

// Stores an amount only after every check has passed, so a rejected entry leaves the component not
// given and a later entry may still supply it.
void readQualityAmount(int index, const std::string& key, std::string_view text, QualityComposition& c,
                       std::vector<FieldError>& errors, std::string_view spelling) {
  if (spelling.empty()) spelling = key;
  if (c.given[index]) {
    // The first amount stays. Both spellings are shown because two different names, such as a
    // formula and a full name, can mean one component.
    errors.push_back({key, shown(spelling) + " is the same component as " + shown(c.spelling[index]) + " (" +
                               qualityComponentName(index) + "): given twice"});
    return;
  }
  const Parsed p = parseValue(text, Kind::Percent);
  if (!p.ok()) {
    errors.push_back({key, p.error});
    return;
  }
  // Written as a negated comparison so that NaN is refused as well.
  if (!(p.value >= 0.0)) {
    errors.push_back({key, "must not be negative"});
    return;
  }
  c.pct[index] = p.value;
  c.given[index] = true;
  c.spelling[index] = std::string(spelling);
}

namespace {

// Calls item(key, value) for each "key=value" of a comma-separated list; an error for an item
// without '='. A comma within a name ("2,2-dimethylbutane=0.006") does not end the item: a
// piece without '=' is joined to the next one.
template <class Item>
void forEachItem(std::string_view list, const std::string& option, std::vector<FieldError>& errors, const Item& item) {
  bool any = false;
  for (std::string_view rest = list; !rest.empty();) {
    std::size_t comma = rest.find(',');
    // Moves the end of the item to the next comma while the piece so far is not blank, has no '='
    // and an '=' still follows. In "2,2-dimethylbutane=0.006" the piece "2" has no '=', no further
    // comma is found, and the whole text becomes one item. A piece that already has its '=' ends
    // at the next comma, so a value cannot contain one.
    while (comma != std::string_view::npos && rest.substr(0, comma).find('=') == std::string_view::npos &&
           !trim(rest.substr(0, comma)).empty() && rest.find('=', comma) != std::string_view::npos)
      comma = rest.find(',', comma + 1);
    const std::string_view entry = trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // Doubled or trailing commas leave blank pieces, which are passed over without an error.
    if (entry.empty()) continue;
    any = true;
    const std::size_t eq = entry.find('=');
    // Reached when no '=' follows in the rest of the list, so there was nothing to join the piece
    // to.
    if (eq == std::string_view::npos) {
      errors.push_back({option, shown(entry) + " is not of the form component=value"});
      continue;
    }
    item(trim(entry.substr(0, eq)), trim(entry.substr(eq + 1)));
  }
  // Covers an empty list and one of commas alone. A malformed item has set the flag already, so it
  // is not reported twice.
  if (!any) errors.push_back({option, "no component given"});
}

}  // namespace

void readQualityList(std::string_view list, const std::string& option, QualityComposition& c,
                     std::vector<FieldError>& errors) {
  // An unknown name is reported under the option itself, a bad amount under the option followed by
  // the component as written.
  forEachItem(list, option, errors, [&](std::string_view key, std::string_view value) {
    std::string hint;
    const int index = findQualityComponent(key, &hint);
    if (index < 0)
      errors.push_back({option, hint});
    else
      readQualityAmount(index, option + " " + std::string(key), value, c, errors, key);
  });
}

void readQualityUncertainties(std::string_view list, const std::string& option, QualityComposition& c,
                              std::vector<FieldError>& errors) {
  forEachItem(list, option, errors, [&](std::string_view key, std::string_view value) {
    readQualityUncertainty(key, value, option, option + " " + std::string(key), c, errors);
  });
}

// Works on the composition as read so far: the component must already be given, and a relative
// value is turned into mole percent with its amount at once. Changing the amount afterwards would
// not update it.
void readQualityUncertainty(std::string_view key, std::string_view value, const std::string& option,
                            const std::string& name, QualityComposition& c, std::vector<FieldError>& errors) {
  {
    std::string hint;
    const int index = findQualityComponent(key, &hint);
    if (index < 0) {
      errors.push_back({option, hint});
      return;
    }
    // Something must stand before the suffix, so a bare "%rel" goes to the percent parser as
    // ordinary text. The suffix is matched in any letter case.
    const bool relative = value.size() > 4 && lower(value.substr(value.size() - 4)) == "%rel";
    const Parsed p = parseValue(relative ? trim(value.substr(0, value.size() - 4)) : value,
                                relative ? Kind::Number : Kind::Percent);
    if (!p.ok())
      errors.push_back({name, p.error});
    else if (!(p.value >= 0.0))
      errors.push_back({name, "must not be below zero"});
    else if (!c.given[index])
      errors.push_back({name, "an uncertainty of a component not in the composition"});
    else {
      // For ethane=2.57, "1%rel" gives 1 / 100 * 2.57 = 0.0257 mole percent, while a value without
      // the suffix is stored as parsed.
      c.u_pct[index] = relative ? p.value / 100.0 * c.pct[index] : p.value;
      // Makes calculateQuality pass the uncertainties on; components without one then count as 0.
      c.uncertainty = true;
    }
  }
}

// Looks the text up as a name first, then as a numeric code. Only the two temperatures and the
// pressure are set; the normalize and correlated flags keep their values, and on failure nothing
// in out changes.
bool qualityReferencesOf(std::string_view reference, QualityReferences& out, std::string& error) {
  if (const ReferenceName* r = findReference(reference)) {
    // Code 3 covers more than one pressure, so the pressure comes from the name's own entry, and
    // the temperature is set directly to the standard's 15.55.
    if (r->code == 3) {
      out.combustion_C = out.metering_C = 15.55;
      out.metering_kPa = r->pb_Pa / 1000.0;
      return true;
    }
    double pb = 0.0, tb = 0.0;
    if (baseConditions(r->code, &pb, &tb)) {
      // Indexed by the code, so a further code accepted by baseConditions would need an entry here
      // and in the copy below. Combustion and metering differ: code 0, named 20C, has its heating
      // values at 0 °C, while metering follows the base temperature.
      const double combustion[] = {0.0, 15.0, 20.0};  // the heating values of codes 0, 1, 2
      out.combustion_C = combustion[r->code];
      out.metering_C = tb - inputs::kCelsiusZero_K;
      out.metering_kPa = pb / 1000.0;
      return true;
    }
  }
  const Parsed p = parseValue(reference, Kind::Code);
  double pb = 0.0, tb = 0.0;
  if (p.ok() && baseConditions(static_cast<int>(p.value), &pb, &tb)) {
    const double combustion[] = {0.0, 15.0, 20.0};
    out.combustion_C = combustion[static_cast<int>(p.value)];
    out.metering_C = tb - inputs::kCelsiusZero_K;
    out.metering_kPa = pb / 1000.0;
    return true;
  }
  error = shown(trim(reference)) + " is none of 0, 1, 2 (20C, 15C, 0C), 60F, 60F-14.696psia";
  return false;
}

// Does not throw or report on its own: the outcome, including a refused composition, is read from
// the iStatus of the returned value.
PelorixGasQuality calculateQuality(const QualityComposition& c, const QualityReferences& refs) {
  // The components given, those of AGA 8 first in its order (the sums of a composition of AGA 8
  // components are those of GasQuality_Calculate, bit for bit), then the others by number.
  int number[kQualityComponentCount];
  double x[kQualityComponentCount], ux[kQualityComponentCount];
  int n = 0;
  bool taken[kQualityComponentCount] = {};
  // Appends one component to the dense arrays, turning percent into fractions (93.32 becomes
  // 0.9332). The taken flags let the second loop run over all indices without adding the AGA 8
  // components again.
  const auto add = [&](int index) {
    if (index < 0 || taken[index] || !c.given[index]) return;
    taken[index] = true;
    number[n] = index + 1;
    x[n] = c.pct[index] / 100.0;
    ux[n] = c.u_pct[index] / 100.0;
    ++n;
  };
  for (int k = 0; k < NUMBEROFCOMPONENTS; ++k) add(qualityIndexOfAga8(k));
  for (int i = 0; i < kQualityComponentCount; ++i) add(i);
  // The correlation matrix in the same order.
  std::vector<double> r;
  // Picks the n by n part for the given components out of the full matrix. Rows and columns must
  // follow number[], or coefficients would be attached to the wrong pairs. With components 1 and 3
  // in places 0 and 1, entry (0, 1) comes from index 0 * 60 + 2. The full matrix must therefore
  // have its complete size whenever it is not empty.
  if (!c.r.empty()) {
    r.resize(static_cast<std::size_t>(n) * n);
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k)
        r[static_cast<std::size_t>(j) * n + k] =
            c.r[static_cast<std::size_t>(number[j] - 1) * kQualityComponentCount + (number[k] - 1)];
  }
  // The correlated flag has an effect only together with normalize; without normalize the sum is
  // not scaled.
  const int mode = !refs.normalize ? PELORIX_QUALITY_SUM_REFUSE
                   : refs.correlated ? PELORIX_QUALITY_SUM_NORMALIZE_CORRELATED
                                  : PELORIX_QUALITY_SUM_NORMALIZE;
  PelorixGasQuality q;
  // 15.55 °C is the standard's name of 60 °F.
  const double t1 = std::fabs(refs.combustion_C - kT60F_C) < 0.01 ? 15.55 : refs.combustion_C;
  const double t2 = std::fabs(refs.metering_C - kT60F_C) < 0.01 ? 15.55 : refs.metering_C;
  // Null pointers stand for "no uncertainties given" and "uncorrelated".
  GasQuality_CalculateComponents(n, number, x, c.uncertainty ? ux : nullptr, r.empty() ? nullptr : r.data(), t1, t2,
                                 refs.metering_kPa, mode, &q);
  return q;
}

// Every status other than these two, including one added later, counts as refused input.
int qualityExitCode(const PelorixGasQuality& q) {
  if (q.iStatus == PELORIX_QUALITY_OK) return 0;
  return q.iStatus == PELORIX_QUALITY_COMPRESSION_FACTOR ? 1 : 2;
}

// Pairs each value column with the uncertainty column of the same name in the record "iso6976_u".
// The energy flow is left out because it belongs to a meter run, and there is only a gas state
// here.
std::vector<QualityQuantity> qualityQuantities(const PelorixGasQuality& q, const OutputUnits& units) {
  const Result r = asResult(q);
  std::vector<QualityQuantity> out;
  const std::vector<OutputColumn>& columns = valueColumns();
  for (const OutputColumn& c : columns) {
    if (std::strcmp(c.record, "iso6976") != 0 || std::strcmp(c.name, "dEFlowb") == 0) continue;
    // Stays NaN when a quantity has no uncertainty column; the outputs then show null or "-".
    double u = std::nan("");
    for (const OutputColumn& k : columns)
      if (std::strcmp(k.record, "iso6976_u") == 0 && std::strcmp(k.name, c.name) == 0)
        u = k.family == Family::None ? k.value(r) : units.of(k.family).apply(k.value(r));
    const double v = c.family == Family::None ? c.value(r) : units.of(c.family).apply(c.value(r));
    out.push_back({c.name, c.family == Family::None ? c.unit : units.of(c.family).label, c.meaning, v, u});
  }
  return out;
}

// The ordered JSON type keeps insertion order, so the order of the assignments is the order of the
// output. The composition is written as entered, even if the calculation scaled it; "normalized"
// and "sum_pct" tell the difference.
json qualityResultJson(const QualityComposition& c, const PelorixGasQuality& q, const OutputUnits& units) {
  json composition = json::object(), uncertainty = json::object();
  for (int i = 0; i < kQualityComponentCount; ++i) {
    if (!c.given[i]) continue;
    composition[qualityComponentName(i)] = c.pct[i];
    if (c.uncertainty) uncertainty[qualityComponentName(i)] = c.u_pct[i];
  }
  json value = json::object(), u = json::object(), unitsOut = json::object();
  for (const QualityQuantity& x : qualityQuantities(q, units)) {
    // JSON has no NaN or infinity. Writing null keeps the key, so readers find the same names
    // whatever the status.
    value[x.name] = std::isfinite(x.value) ? json(x.value) : json(nullptr);
    u[x.name] = std::isfinite(x.u) ? json(x.u) : json(nullptr);
    if (!x.unit.empty()) unitsOut[x.name] = x.unit;
  }
  json j;
  j["input"] = {{"composition_pct", composition}, {"uncertainty_pct", uncertainty}, {"correlated", !c.r.empty()}};
  j["combustion_C"] = q.dT1_C;
  j["metering_C"] = q.dT2_C;
  j["metering_kPa"] = q.dP2_kPa;
  j["references"] = qualityReferenceText(q, units);
  j["status"] = GasQuality_StatusCode(q.iStatus);
  j["message"] = GasQuality_StatusMessage(q.iStatus);
  j["normalized"] = q.bNormalized != 0;
  // The sum is held as a fraction: 0.998 is written as 99.8.
  j["sum_pct"] = q.dSum * 100.0;
  j["value"] = std::move(value);
  j["u"] = std::move(u);
  j["units"] = std::move(unitsOut);
  j["provenance"] = provenanceJson();
  return j;
}

void printQualityTable(std::ostream& out, const QualityComposition& c, const PelorixGasQuality& q,
                       const OutputUnits& units) {
  out << "Composition, mole percent"
      << (c.uncertainty ? (c.r.empty() ? " (standard uncertainty)" : " (standard uncertainty; correlated)") : "")
      << '\n';
  // The name column is at least 16 wide and grows with the longest given name plus one space.
  std::size_t wname = 16;
  for (int i = 0; i < kQualityComponentCount; ++i)
    if (c.given[i]) wname = std::max(wname, width(qualityComponentName(i)) + 1);
  for (int i = 0; i < kQualityComponentCount; ++i) {
    if (!c.given[i]) continue;
    out << "  " << padded(qualityComponentName(i), wname) << padded(number(c.pct[i]), 12, true);
    if (c.uncertainty) out << "  (" << number(c.u_pct[i]) << ")";
    out << '\n';
  }
  out << "\nISO 6976:2016, " << qualityReferenceText(q, units) << "; value, standard uncertainty (k = 1)\n";
  const std::vector<QualityQuantity> rows = qualityQuantities(q, units);
  // Widths are measured over all rows before any is printed. A non-finite value is measured by its
  // longer text, so the "-" printed in its place fits.
  std::size_t wv = 0, wu = 0, wunit = 0;
  for (const QualityQuantity& x : rows) {
    wv = std::max(wv, number(x.value).size());
    wu = std::max(wu, number(x.u).size());
    wunit = std::max(wunit, width(x.unit));
  }
  for (const QualityQuantity& x : rows) {
    const std::string v = std::isfinite(x.value) ? number(x.value) : "-";
    const std::string u = std::isfinite(x.u) ? number(x.u) : "-";
    out << "  " << padded(x.name, 12) << padded(v, wv, true) << "  " << padded(u, wu, true) << "  "
        << padded(x.unit, wunit) << "  " << x.meaning << '\n';
  }
  out << "\nStatus\n  " << GasQuality_StatusCode(q.iStatus) << "  " << GasQuality_StatusMessage(q.iStatus);
  // Gives the sum before scaling, since the amounts listed above are the entered ones.
  if (q.bNormalized) out << " (the composition summed to " << number(q.dSum * 100.0) << " % and was scaled)";
  out << '\n';
}

}  // namespace pelorix::cli
