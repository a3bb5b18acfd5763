#include "report.hpp"

#include <cstdio>
#include <cstring>
#include <ostream>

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

// Rows of the fields; one that no calculation uses is shown only when it is set.
template <class Record>
void fieldRows(Table& t, const std::vector<Field<Record>>& fields, const Record& r) {
  for (const auto& f : fields)
    if (f.get(r) != 0.0 || !std::strstr(f.meaning, "(not used)")) t.row({f.name, f.i ? std::to_string(r.*f.i) : human(r.*f.d), f.unit, f.meaning});
}

void compositionRows(Table& t, const double* x, const char* unit) {
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i)
    if (x[i] != 0.0) t.row({kComponents[i].name, human(x[i]), unit, kComponents[i].formula});
}

void statusAndFlags(Table& t, long status, PelorixRangeFlags flags) {
  t.section("Status");
  t.row({"lStatus", std::to_string(status), "", RangeCheck_StatusText(status)});
  t.section(flags ? "Range flags" : "Range flags: none");
  for (int f = 0; f < PELORIX_RANGE_FLAG_COUNT; ++f)
    if (flags & PELORIX_RANGE_BIT(f))
      t.row({RangeCheck_FlagCode(f), RangeCheck_FlagDoubtful(f) ? "doubtful" : "note", "",
             RangeCheck_FlagMessage(f)});
}

void statusJson(json& j, long status, PelorixRangeFlags flags) {
  j["lStatus"] = status;
  j["status"] = RangeCheck_StatusText(status);
  j["flags"] = flagsJson(flags);
  j["doubtful"] = doubtful(flags, status);
}

}  // namespace

json flagsJson(PelorixRangeFlags flags) {
  json a = json::array();
  for (int f = 0; f < PELORIX_RANGE_FLAG_COUNT; ++f)
    if (flags & PELORIX_RANGE_BIT(f))
      a.push_back({{"code", RangeCheck_FlagCode(f)},
                   {"message", RangeCheck_FlagMessage(f)},
                   {"doubtful", RangeCheck_FlagDoubtful(f) != 0}});
  return a;
}

json runJson(const RunResult& r) {
  json j;
  json in = fieldsJson(kFlowInputs, r.input);
  in["dNG_Compents"] = compositionJson(r.input.dNG_Compents);
  j["input"] = std::move(in);
  j["flow"] = fieldsJson(kFlowOutputs, r.flow);
  json gas = fieldsJson(kGasOutputs, r.gas);
  gas["lStatus"] = r.gas.lStatus;
  gas["adMixture"] = compositionJson(r.gas.adMixture);
  j["gas"] = std::move(gas);
  statusJson(j, r.gas.lStatus, r.flags);
  json inUnits = unitsJson(kFlowInputs);
  inUnits["dNG_Compents"] = "%";
  j["units"] = {{"input", std::move(inUnits)}, {"flow", unitsJson(kFlowOutputs)}, {"gas", unitsJson(kGasOutputs)}};
  j["units"]["gas"]["adMixture"] = "mole fraction";
  return j;
}

json gasJson(const GasResult& r) {
  json j;
  j["input"] = {{"dCbtj", r.input.dCbtj}, {"dPb", r.input.dPb}, {"dTb", r.input.dTb},
                {"dPf", r.input.dPf},     {"dTf", r.input.dTf}, {"adMixture", compositionJson(r.input.adMixture)}};
  json gas = fieldsJson(kGasOutputs, r.gas);
  gas["lStatus"] = r.gas.lStatus;
  gas["adMixture"] = compositionJson(r.gas.adMixture);
  j["gas"] = std::move(gas);
  statusJson(j, r.gas.lStatus, r.flags);
  json units = unitsJson(kGasOutputs);
  units["adMixture"] = "mole fraction";
  j["units"] = {{"input", {{"dPb", "Pa"}, {"dTb", "K"}, {"dPf", "Pa"}, {"dTf", "K"}, {"adMixture", "mole fraction"}}},
                {"gas", std::move(units)}};
  return j;
}

void printRunTable(std::ostream& out, const RunResult& r) {
  Table t;
  t.section("Meter run as given");
  fieldRows(t, kFlowInputs, r.input);
  t.section("Composition, mole percent");
  compositionRows(t, r.input.dNG_Compents, "%");
  t.section("Flow record after the calculation");
  fieldRows(t, kFlowOutputs, r.flow);
  t.section("Gas record");
  fieldRows(t, kGasOutputs, r.gas);
  statusAndFlags(t, r.gas.lStatus, r.flags);
  t.print(out);
}

void printGasTable(std::ostream& out, const GasResult& r) {
  Table t;
  t.section("Composition, mole fraction");
  compositionRows(t, r.input.adMixture, "");
  t.section("Gas record");
  fieldRows(t, kGasOutputs, r.gas);
  statusAndFlags(t, r.gas.lStatus, r.flags);
  t.print(out);
}

std::string flagCodes(PelorixRangeFlags flags) {
  std::string s;
  for (int f = 0; f < PELORIX_RANGE_FLAG_COUNT; ++f)
    if (flags & PELORIX_RANGE_BIT(f)) {
      if (!s.empty()) s += ';';
      s += RangeCheck_FlagCode(f);
    }
  return s;
}

std::vector<std::string> resultHeader() {
  std::vector<std::string> h;
  auto name = [](const char* record, const char* field, const char* unit) {
    std::string s = std::string(record) + "." + field;
    if (*unit) s += std::string(" [") + unit + "]";
    return s;
  };
  for (const FlowField& f : kFlowOutputs) h.push_back(name("flow", f.name, f.unit));
  for (const GasField& f : kGasOutputs) h.push_back(name("gas", f.name, f.unit));
  for (const char* s : {"gas.lStatus", "status", "flags", "outcome"}) h.push_back(s);
  return h;
}

void appendResultCells(const RunResult& r, std::vector<std::string>& cells) {
  for (const FlowField& f : kFlowOutputs) cells.push_back(formatShortest(f.get(r.flow)));
  for (const GasField& f : kGasOutputs)
    cells.push_back(f.i ? std::to_string(r.gas.*f.i) : formatShortest(r.gas.*f.d));
  cells.push_back(std::to_string(r.gas.lStatus));
  cells.push_back(RangeCheck_StatusText(r.gas.lStatus));
  cells.push_back(flagCodes(r.flags));
  cells.push_back(doubtful(r.flags, r.gas.lStatus) ? "doubtful" : "ok");
}

void appendEmptyResultCells(std::vector<std::string>& cells) {
  const std::size_t n = kFlowOutputs.size() + kGasOutputs.size() + 3;
  cells.insert(cells.end(), n, std::string());
  cells.push_back("error");
}

}  // namespace pelorix::cli
