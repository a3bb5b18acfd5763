#include "run.hpp"

#include <algorithm>
#include <cstring>

#include "units.hpp"

namespace pelorix::cli {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

Target resolveKey(std::string_view key, std::string* reason) {
  Target t;
  if ((t.field = findFlowInput(key))) return t;
  std::string ambiguous;
  t.component = findComponent(key, &ambiguous);
  if (t.component >= 0) return t;
  if (reason) {
    if (!ambiguous.empty())
      *reason = "the formula is shared by " + ambiguous + "; name the component";
    else
      *reason = "unknown key: neither an input field of the flow record nor a component";
  }
  return t;
}

bool Composition::any() const { return std::find(given.begin(), given.end(), true) != given.end(); }

void setComponent(int index, std::string_view key, std::string_view text, Composition& out,
                  std::vector<FieldError>& errors) {
  const std::string name(key);
  if (out.given[index]) {
    errors.push_back({name, std::string("given twice (as ") + kComponents[index].name + ")"});
    return;
  }
  const Parsed p = parseValue(text, Kind::Percent);
  if (!p.ok()) {
    errors.push_back({name, p.error});
    return;
  }
  out.pct[index] = p.value;
  out.given[index] = true;
}

void parseCompositionList(std::string_view list, const std::string& option, Composition& out,
                          std::vector<FieldError>& errors) {
  std::size_t start = 0;
  bool anyItem = false;
  while (start <= list.size()) {
    const std::size_t comma = list.find(',', start);
    const std::string_view item =
        trim(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    start = comma == std::string_view::npos ? list.size() + 1 : comma + 1;
    if (item.empty()) continue;
    anyItem = true;
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      errors.push_back({option, "'" + std::string(item) + "' is not of the form component=percent"});
      continue;
    }
    const std::string_view key = trim(item.substr(0, eq));
    std::string ambiguous;
    const int index = findComponent(key, &ambiguous);
    if (index < 0) {
      errors.push_back({option, ambiguous.empty() ? "unknown component '" + std::string(key) + "'"
                                                  : "'" + std::string(key) + "' is shared by " + ambiguous +
                                                        "; name the component"});
      continue;
    }
    setComponent(index, option + " " + std::string(key), item.substr(eq + 1), out, errors);
  }
  if (!anyItem) errors.push_back({option, "no component given"});
}

RunInput::RunInput() { std::memset(&flow_, 0, sizeof flow_); }

bool RunInput::given(const char* name) const {
  for (const FlowField* f : givenFields_)
    if (std::strcmp(f->name, name) == 0) return true;
  return false;
}

void RunInput::set(const Target& target, std::string_view key, std::string_view text) {
  if (trim(text).empty()) return;
  if (target.component >= 0) {
    setComponent(target.component, key, text, composition_, errors_);
    return;
  }
  const FlowField& f = *target.field;
  if (given(f.name)) {
    errors_.push_back({f.name, "given twice"});
    return;
  }
  const Parsed p = parseValue(text, f.kind);
  if (!p.ok()) {
    errors_.push_back({f.name, p.error});
    return;
  }
  if (f.d)
    flow_.*f.d = p.value;
  else
    flow_.*f.i = static_cast<int>(p.value);
  givenFields_.push_back(&f);
}

std::vector<FieldError> RunInput::finish() {
  std::vector<FieldError> errors = errors_;
  auto failed = [&](const char* name) {
    for (const FieldError& e : errors)
      if (e.field == name) return true;
    return false;
  };
  for (const char* name : {"dPf", "dTf", "dDp", "dPipeD", "dOrificeD"})
    if (!given(name) && !failed(name)) errors.push_back({name, "missing"});
  if (!composition_.any()) errors.push_back({"dNG_Compents", "no component given"});
  if (flow_.dPfType == 0 && !given("dPatm") && !failed("dPatm"))
    errors.push_back({"dPatm", "missing: needed for a gauge static pressure (dPfType 0)"});
  if (!baseConditions(flow_.dCbtj, nullptr, nullptr)) {
    for (const char* name : {"dPb_M", "dTb_M"})
      if (!given(name) && !failed(name))
        errors.push_back({name, "missing: needed for reference-condition code " + std::to_string(flow_.dCbtj)});
    if (given("dPb_M") && !(flow_.dPb_M > 0.0)) errors.push_back({"dPb_M", "must be above zero"});
    if (given("dTb_M") && !(flow_.dTb_M > 0.0)) errors.push_back({"dTb_M", "must be above zero"});
  }
  if (given("dPipeD") && !(flow_.dPipeD > 0.0)) errors.push_back({"dPipeD", "must be above zero"});
  if (given("dOrificeD") && !(flow_.dOrificeD > 0.0)) errors.push_back({"dOrificeD", "must be above zero"});
  if (given("dDp") && flow_.dDp < 0.0) errors.push_back({"dDp", "must not be negative"});
  if (given("dPf") && !failed("dPatm")) {
    const double absolute_MPa = flow_.dPfType == 0 ? flow_.dPf + flow_.dPatm : flow_.dPf;
    if (!(absolute_MPa > 0.0))
      errors.push_back({"dPf", flow_.dPfType == 0 ? "absolute pressure dPf + dPatm must be above zero"
                                                  : "absolute pressure must be above zero"});
  }
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) flow_.dNG_Compents[i] = composition_.pct[i];
  return errors;
}

bool baseConditions(int code, double* p_Pa, double* T_K) {
  double T = 0.0;
  switch (code) {
    case 0: T = 293.15; break;
    case 1: T = 288.15; break;
    case 2: T = 273.15; break;
    default: return false;
  }
  if (p_Pa) *p_Pa = 101325.0;
  if (T_K) *T_K = T;
  return true;
}

RunResult computeRun(const FlowParSTRUCT& input) {
  RunResult r;
  r.input = input;
  r.flow = input;
  std::memset(&r.gas, 0, sizeof r.gas);
  r.gas.bForceUpdate = 1;  // a fresh record: every result must be computed
  if (!baseConditions(input.dCbtj, nullptr, nullptr)) {
    r.gas.dPb = input.dPb_M;
    r.gas.dTb = input.dTb_M;
  }
  OFlowCal(&r.flow, &r.gas);
  r.flags = RangeCheck_Flow(&r.flow) | RangeCheck_Gas(&r.gas);
  return r;
}

GasResult computeGas(const NGParSTRUCT& input, double plenumVelocity_mPerS) {
  GasResult r;
  r.input = input;
  r.gas = input;
  r.gas.bForceUpdate = 1;
  Crit(&r.gas, plenumVelocity_mPerS);
  r.flags = RangeCheck_Gas(&r.gas);
  return r;
}

bool doubtful(PelorixRangeFlags flags, long lStatus) {
  if (lStatus != NORMAL) return true;
  for (int f = 0; f < PELORIX_RANGE_FLAG_COUNT; ++f)
    if ((flags & PELORIX_RANGE_BIT(f)) && RangeCheck_FlagDoubtful(f)) return true;
  return false;
}

}  // namespace pelorix::cli
