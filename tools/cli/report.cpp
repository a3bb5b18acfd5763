#include "report.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "provenance.hpp"
#include "row.hpp"
#include "units.hpp"

namespace pelorix::cli {
namespace {

using json = nlohmann::ordered_json;

// Number of code points of a UTF-8 text, for column alignment.
std::size_t width(const std::string& s) {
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
  void section(std::string title) { items_.push_back({std::move(title), {}}); }
  void row(Row r) { items_.back().second.push_back(std::move(r)); }
  void print(std::ostream& out) const {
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
        out << "  " << r.name << std::string(wn - width(r.name) + 2, ' ')
            << std::string(wv - width(r.value), ' ') << r.value << "  " << r.unit;
        if (!r.meaning.empty()) out << std::string(wu - width(r.unit) + 2, ' ') << r.meaning;
        out << '\n';
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::vector<Row>>> items_;
};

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

template <class Record>
json unitsJson(const std::vector<Field<Record>>& fields) {
  json j = json::object();
  for (const auto& f : fields)
    if (*f.unit) j[f.name] = f.unit;
  return j;
}

json compositionJson(const double* x) {
  json j = json::object();
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) j[kComponents[i].name] = x[i];
  return j;
}

std::string unitOf(const OutputColumn& c, const OutputUnits& units) {
  return c.family == Family::None ? c.unit : units.of(c.family).label;
}

double valueOf(const OutputColumn& c, const Result& r, const OutputUnits& units) {
  if (c.withheld(r)) return std::nan("");
  const double v = c.value(r);
  return c.family == Family::None ? v : units.of(c.family).apply(v);
}

// Rows of the input fields; one that no calculation uses is shown only when it is set.
template <class Record>
void fieldRows(Table& t, const std::vector<Field<Record>>& fields, const Record& r) {
  for (const auto& f : fields)
    if (f.get(r) != 0.0 || !std::strstr(f.meaning, "(not used)"))
      t.row({f.name, f.i ? std::to_string(r.*f.i) : human(r.*f.d), f.unit, f.meaning});
}

void compositionRows(Table& t, const double* x, const char* unit) {
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i)
    if (x[i] != 0.0) t.row({kComponents[i].name, human(x[i]), unit, kComponents[i].formula});
}

void outputRows(Table& t, const Result& r, const OutputUnits& units, const char* record) {
  for (const OutputColumn& c : outputColumns(r.in.kind)) {
    if (std::strcmp(c.record, record) != 0) continue;
    const std::string value = c.withheld(r) ? "-" : (c.integer ? std::to_string(static_cast<long long>(c.value(r)))
                                                               : human(valueOf(c, r, units)));
    t.row({c.name, value, unitOf(c, units), c.meaning});
  }
}

}  // namespace

json flagsJson(const Result& r) {
  json a = json::array();
  for (int f = 0; f < PELORIX_RANGE_FLAG_COUNT; ++f)
    if (r.flags & PELORIX_RANGE_BIT(f))
      a.push_back({{"code", RangeCheck_FlagCode(f)},
                   {"message", RangeCheck_FlagMessage(f)},
                   {"doubtful", RangeCheck_FlagDoubtful(f) != 0}});
  for (const Note& n : resultNotes(r)) {
    json o = {{"code", n.code}, {"message", n.message}, {"doubtful", n.doubtful}};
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

json resultJson(const Result& r, const OutputUnits& units) {
  json j;
  json unitsOut = json::object();
  if (r.in.kind == RowKind::Orifice) {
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
  for (const OutputColumn& c : outputColumns(r.in.kind)) {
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
  if (r.in.kind == RowKind::Orifice) {
    j["flow"] = std::move(flow);
    unitsOut["flow"] = std::move(flowUnits);
  }
  j["gas"] = std::move(gas);
  unitsOut["gas"] = std::move(gasUnits);
  j["lStatus"] = r.gas.lStatus;
  j["status"] = RangeCheck_StatusText(r.gas.lStatus);
  j["flags"] = flagsJson(r);
  j["doubtful"] = r.doubtful();
  j["units"] = std::move(unitsOut);
  j["provenance"] = provenanceJson();
  return j;
}

void printResultTable(std::ostream& out, const Result& r, const OutputUnits& units) {
  Table t;
  if (r.in.kind == RowKind::Orifice) {
    t.section("Meter run as given");
    fieldRows(t, kFlowInputs, r.in.flow);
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
  t.section("Status");
  t.row({"lStatus", std::to_string(r.gas.lStatus), "", RangeCheck_StatusText(r.gas.lStatus)});
  const json flags = flagsJson(r);
  t.section(flags.empty() ? "Range flags: none" : "Range flags");
  for (const auto& f : flags)
    t.row({f["code"].get<std::string>(), f["doubtful"].get<bool>() ? "doubtful" : "note", "",
           f["message"].get<std::string>()});
  t.print(out);
}

}  // namespace pelorix::cli
