#include "run.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "text.hpp"
#include "units.hpp"

namespace pelorix::cli {
namespace {

constexpr int kPipeTypes = 12;      // codes 0 to 11 of the roughness table
constexpr int kMaterials = 15;      // codes 0 to 14 of the expansion table
constexpr int kReferenceCodes = 4;  // 0, 1, 2 and 3 (base state given)

std::string number(double v) { return formatShortest(v); }

// A value for a message, to 10 significant digits ("11.64", not "11.639999999999999").
std::string approx(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// Index of a field in its table, for the mark of the fields given.
template <class F>
int indexIn(const std::vector<F>& table, const F* f) {
  return static_cast<int>(f - table.data());
}

// Sum of percent values as the library adds the fractions, p/100, in component order.
double fractionSum(const std::array<double, NUMBEROFCOMPONENTS>& v, double divisor) {
  double s = 0.0;
  for (double x : v) s += x / divisor;
  return s;
}

// Scales the values so that their fractions (v / divisor) sum to exactly 1 in component order.
void scaleToOne(std::array<double, NUMBEROFCOMPONENTS>& v, double divisor) {
  const double sum = fractionSum(v, divisor);
  for (double& x : v) x /= sum;  // percent over the fraction sum is percent of the new whole
  const std::size_t largest = static_cast<std::size_t>(std::max_element(v.begin(), v.end()) - v.begin());
  for (int pass = 0; pass < 8; ++pass) {
    const double s = fractionSum(v, divisor);
    if (s == 1.0) break;
    v[largest] += (1.0 - s) * divisor;
  }
}

double hhvPerVolume(double hhvMol_kJPerMol, double pb_Pa, double tb_K) {
  // Ideal-gas molar density at base conditions, p/(R·T) in kmol/m³ with p in MPa, as the
  // energy flow uses it: kJ/mol · kmol/m³ = MJ/m³.
  return hhvMol_kJPerMol * pb_Pa * 1e-6 / RGASKJ / tb_K;
}

}  // namespace

Inputs::Inputs() {
  std::memset(&flow, 0, sizeof flow);
  std::memset(&gas, 0, sizeof gas);
  std::memset(&u, 0, sizeof u);
}

Target resolveKey(RowKind kind, std::string_view key, std::string* reason) {
  Target t;
  if (key.size() > 2 && (key[0] == 'u' || key[0] == 'U') && key[1] == '.') {
    t.uncertainty = findUncertaintyKey(key.substr(2));
    if (t.uncertainty >= 0 && (kind == RowKind::Orifice || t.uncertainty >= kUncertaintyComponent)) return t;
    t.uncertainty = -1;
    if (reason)
      *reason = kind == RowKind::Orifice ? "unknown uncertainty: u. takes dDp, dPf, dTf, dOrificeD, dPipeD, Zf, Zb, Hs "
                                           "or a component"
                                         : "unknown uncertainty: u. takes a component for a gas state";
    return t;
  }
  if (kind == RowKind::Orifice && (t.flow = findFlowInput(key))) return t;
  if (kind == RowKind::Gas && (t.gas = findGasInput(key))) return t;
  std::string ambiguous;
  t.component = findComponent(key, &ambiguous);
  if (t.component >= 0) return t;
  if (reason) {
    if (!ambiguous.empty())
      *reason = "the formula is shared by " + ambiguous + "; name the component";
    else
      *reason = kind == RowKind::Orifice
                    ? "unknown key: neither an input field of the flow record nor a component"
                    : "unknown key: neither an input field of a gas state (dCbtj, dPb, dTb, dPf, dTf) nor a component";
  }
  return t;
}

bool Composition::any() const { return std::find(given.begin(), given.end(), true) != given.end(); }

void setComponent(int index, std::string_view key, std::string_view text, Composition& out,
                  std::vector<FieldError>& errors, bool decimalComma) {
  if (out.given[index]) {
    errors.push_back({std::string(key), std::string("given twice (as ") + kComponents[index].name + ")"});
    return;
  }
  const Parsed p = parseValue(text, Kind::Percent, decimalComma);
  if (!p.ok()) {
    errors.push_back({std::string(key), p.error});
    return;
  }
  if (p.value < 0.0) {
    errors.push_back({std::string(key), "a mole fraction must not be negative"});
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
      errors.push_back({option, shown(item) + " is not of the form component=percent"});
      continue;
    }
    const std::string_view key = trim(item.substr(0, eq));
    std::string ambiguous;
    const int index = findComponent(key, &ambiguous);
    if (index < 0) {
      errors.push_back({option, ambiguous.empty() ? "unknown component " + shown(key)
                                                  : shown(key) + " is shared by " + ambiguous + "; name the component"});
      continue;
    }
    setComponent(index, option + " " + std::string(key), item.substr(eq + 1), out, errors);
  }
  if (!anyItem) errors.push_back({option, "no component given"});
}

InputBuilder::InputBuilder(RowKind kind, const InputOptions& options) : kind_(kind), options_(options) {
  inputs_.kind = kind;
  inputs_.methods = options.methods;
}

const char* propertiesMethodName(int iProperties) {
  return iProperties == PELORIX_PROPERTIES_QUADRATURE ? "quadrature" : "exact";
}

const char* cstarMethodName(int iCstar) {
  switch (iCstar) {
    case PELORIX_CSTAR_EXACT: return "exact";
    case PELORIX_CSTAR_SEARCH: return "search";
    default: return "none";
  }
}

bool InputBuilder::given(const char* name) const {
  // `name` is a field's own spelling: an exact comparison suffices.
  if (kind_ == RowKind::Orifice) {
    for (std::size_t k = 0; k < kFlowInputs.size(); ++k)
      if (std::strcmp(kFlowInputs[k].name, name) == 0) return given_ >> k & 1u;
    return false;
  }
  for (std::size_t k = 0; k < kGasInputs.size(); ++k)
    if (std::strcmp(kGasInputs[k].name, name) == 0) return given_ >> k & 1u;
  return false;
}

bool InputBuilder::failed(const std::vector<FieldError>& errors, const char* name) const {
  for (const FieldError& e : errors)
    if (e.field == name) return true;
  return false;
}

void InputBuilder::setReference(std::string_view key, std::string_view text) {
  int code = 0;
  if (const ReferenceName* r = findReference(text)) {
    namedReference_ = r;
    code = r->code;
  } else {
    const Parsed p = parseValue(text, Kind::Code);
    if (!p.ok() || p.value < 0 || p.value >= kReferenceCodes) {
      std::string names;
      for (const ReferenceName& n : kReferenceNames) names += (names.empty() ? "" : ", ") + std::string(n.name);
      errors_.push_back({std::string(key), shown(trim(text)) + " is no reference condition (codes 0, 1, 2, 3; names " +
                                               names + ")"});
      return;
    }
    code = static_cast<int>(p.value);
  }
  if (kind_ == RowKind::Orifice)
    inputs_.flow.dCbtj = code;
  else
    inputs_.gas.dCbtj = code;
}

void InputBuilder::set(const Target& target, std::string_view key, std::string_view text) {
  if (trim(text).empty()) return;
  if (target.uncertainty >= 0) {
    for (const UncertaintyText& u : uncertaintyTexts_)
      if (u.index == target.uncertainty) {
        errors_.push_back({uncertaintyKeyName(target.uncertainty), "given twice"});
        return;
      }
    uncertaintyTexts_.push_back({target.uncertainty, std::string(key), std::string(text)});
    return;
  }
  if (target.component >= 0) {
    const std::size_t before = errors_.size();
    setComponent(target.component, key, text, composition_, errors_, options_.decimalComma);
    componentFailed_ |= errors_.size() != before;
    return;
  }
  const char* name = target.fieldName();
  const Kind kind = target.flow ? target.flow->kind : target.gas->kind;
  const int index = target.flow ? indexIn(kFlowInputs, target.flow) : indexIn(kGasInputs, target.gas);
  if (given_ >> index & 1u) {
    errors_.push_back({name, "given twice"});
    return;
  }
  given_ |= 1u << index;
  const std::string_view field(name);
  // Only codes are named; only the static or flowing pressure may be gauge.
  const bool isCode = kind == Kind::Code;
  if (isCode && field == "dCbtj") {
    setReference(name, text);
    return;
  }
  if (isCode && (field == "dPtmode" || field == "dPfType")) {
    int code = 0;
    const bool tapping = field == "dPtmode";
    if (!findCode(tapping ? kTappingNames : kPressureTypeNames, text, code) || (tapping && (code < 0 || code > 2))) {
      errors_.push_back({name, shown(trim(text)) + (tapping ? " is no tapping mode (0 flange, 1 corner, 2 D and D/2)"
                                                            : " is no pressure type (0 gauge, 1 absolute)")});
      return;
    }
    inputs_.flow.*(target.flow->i) = code;
    return;
  }
  const Parsed p = parseValue(text, kind, options_.decimalComma);
  if (!p.ok()) {
    errors_.push_back({name, p.error});
    return;
  }
  if (kind == Kind::Code) {
    const int code = static_cast<int>(p.value);
    if (field == "dPipeType" && (code < 0 || code >= kPipeTypes)) {
      errors_.push_back({name, shown(trim(text)) + " is no pipe type (0 to 11, see --help)"});
      return;
    }
    if ((field == "dPipeMaterial" || field == "dOrificeMaterial") && (code < 0 || code >= kMaterials)) {
      errors_.push_back({name, shown(trim(text)) + " is no material (0 to 14, see --help)"});
      return;
    }
  }
  const bool statik = (kind == Kind::MPaStatic || (target.gas && field == "dPf"));  // static or flowing pressure
  if (p.gauge == 1 && !statik) {
    errors_.push_back({name, shown(trim(text)) + " is a gauge pressure; this value is absolute"});
    return;
  }
  if (statik) pressureGauge_ = p.gauge;
  if (target.flow) {
    if (target.flow->d)
      inputs_.flow.*(target.flow->d) = p.value;
    else
      inputs_.flow.*(target.flow->i) = static_cast<int>(p.value);
  } else {
    if (target.gas->d)
      inputs_.gas.*(target.gas->d) = p.value;
    else
      inputs_.gas.*(target.gas->i) = static_cast<int>(p.value);
  }
}

void InputBuilder::finishComposition(std::vector<FieldError>& errors) {
  const char* name = kind_ == RowKind::Orifice ? "dNG_Compents" : "composition";
  if (componentFailed_) return;  // the sum of the others says nothing
  if (!composition_.any()) {
    errors.push_back({name, "no component given"});
    return;
  }
  std::array<double, NUMBEROFCOMPONENTS> pct = composition_.pct;
  double sum = 0.0;
  for (double x : pct) sum += x;
  inputs_.givenSumPercent = sum;
  const double off = std::fabs(fractionSum(pct, 100.0) - 1.0);
  if (off > kSumRounding) {
    if (!(sum > 0.0)) {
      errors.push_back({name, "the components sum to 0"});
      return;
    }
    if (off > kSumTolerance && !options_.normalize) {
      std::string reason = "the components sum to " + approx(sum) + " %, not 100 % (--normalize scales them)";
      if (std::fabs(sum - 1.0) <= 0.01)
        reason = "the components sum to " + approx(sum) +
                 " %: these look like mole fractions, but mole percent is expected (multiply by 100)";
      errors.push_back({name, reason});
      return;
    }
    scaleToOne(pct, 100.0);
    inputs_.normalized = true;
  }
  if (kind_ == RowKind::Orifice) {
    std::copy(pct.begin(), pct.end(), inputs_.flow.dNG_Compents);
  } else {
    for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) inputs_.gas.adMixture[i] = pct[i] / 100.0;
    // The fractions themselves sum to exactly 1 when scaled.
    if (inputs_.normalized) {
      std::array<double, NUMBEROFCOMPONENTS> x;
      std::copy(inputs_.gas.adMixture, inputs_.gas.adMixture + NUMBEROFCOMPONENTS, x.begin());
      scaleToOne(x, 1.0);
      std::copy(x.begin(), x.end(), inputs_.gas.adMixture);
    }
  }
}

void InputBuilder::fixBase(std::vector<FieldError>& errors, const char* name, double value, double& field) const {
  if (given(name) && field != value)
    errors.push_back({name, std::string("the reference condition ") + namedReference_->name + " fixes it"});
  field = value;
}

bool InputBuilder::finishBase(std::vector<FieldError>& errors, int code, const char* pName, const char* tName,
                              double& p, double& t) const {
  if (namedReference_ && namedReference_->code == 3) {
    fixBase(errors, pName, namedReference_->pb_Pa, p);
    fixBase(errors, tName, namedReference_->tb_K, t);
  }
  double pb = 0.0, tb = 0.0;
  if (baseConditions(code, &pb, &tb)) {
    if (given(pName) && p != pb)
      errors.push_back({pName, "reference condition " + std::to_string(code) + " fixes the base pressure at " +
                                   number(pb) + " Pa"});
    if (given(tName) && t != tb)
      errors.push_back({tName, "reference condition " + std::to_string(code) + " fixes the base temperature at " +
                                   number(tb) + " K"});
    return true;
  }
  if (!failed(errors, "dCbtj")) {
    for (const char* name : {pName, tName})
      if (!given(name) && !namedReference_ && !failed(errors, name))
        errors.push_back({name, "missing: needed for reference condition " + std::to_string(code)});
    if (given(pName) && !(p > 0.0)) errors.push_back({pName, "must be above zero"});
    if (given(tName) && !(t > 0.0)) errors.push_back({tName, "must be above zero"});
  }
  return false;
}

void InputBuilder::finishOrifice(std::vector<FieldError>& errors) {
  FlowParSTRUCT& f = inputs_.flow;
  for (const char* name : {"dPf", "dTf", "dDp", "dPipeD", "dOrificeD"})
    if (!given(name) && !failed(errors, name)) errors.push_back({name, "missing"});

  // Gauge or absolute: the unit of dPf may say it; dPfType must then agree.
  if (pressureGauge_ >= 0) {
    const int type = pressureGauge_ == 1 ? 0 : 1;
    if (given("dPfType") && (f.dPfType == 0) != (type == 0))
      errors.push_back({"dPfType", std::string("disagrees with the unit of dPf, which says ") +
                                       (type == 0 ? "gauge" : "absolute")});
    else if (!given("dPfType"))
      f.dPfType = type;
  }
  const bool gauge = f.dPfType == 0;
  if (gauge && !given("dPatm") && !failed(errors, "dPatm"))
    errors.push_back({"dPatm", "missing: needed for a gauge static pressure (dPfType 0, psig, barg)"});

  // Reference condition and base state.
  finishBase(errors, f.dCbtj, "dPb_M", "dTb_M", f.dPb_M, f.dTb_M);

  // The state.
  if (given("dTf") && !(f.dTf > -273.15)) errors.push_back({"dTf", "must be above absolute zero"});
  double absolute_Pa = 0.0;
  if (given("dPf") && !failed(errors, "dPatm") && !failed(errors, "dPf")) {
    absolute_Pa = (gauge ? f.dPf + f.dPatm : f.dPf) * 1e6;
    if (!(absolute_Pa > 0.0))
      errors.push_back({"dPf", gauge ? "absolute pressure dPf + dPatm must be above zero"
                                     : "absolute pressure must be above zero"});
  }
  if (given("dDp") && !failed(errors, "dDp")) {
    if (!(f.dDp > 0.0))
      errors.push_back({"dDp", "must be above zero"});
    else if (absolute_Pa > 0.0 && !(f.dDp * 1000.0 < absolute_Pa))
      errors.push_back({"dDp", "must be below the absolute static pressure (" + number(absolute_Pa) + " Pa)"});
  }

  // The meter: both diameters above zero and the bore smaller than the pipe, after the
  // thermal expansion and rounding of the calculation.
  const bool dOk = given("dOrificeD") && !failed(errors, "dOrificeD");
  const bool DOk = given("dPipeD") && !failed(errors, "dPipeD");
  if (dOk && !(f.dOrificeD > 0.0)) errors.push_back({"dOrificeD", "must be above zero"});
  if (DOk && !(f.dPipeD > 0.0)) errors.push_back({"dPipeD", "must be above zero"});
  if (dOk && DOk && f.dOrificeD > 0.0 && f.dPipeD > 0.0 && !failed(errors, "dTf") && given("dTf") &&
      !failed(errors, "dPipeMaterial") && !failed(errors, "dOrificeMaterial")) {
    const double tf_K = f.dTf + 273.15;
    const double d = format_double((CaiLiaoPzxs(f.dOrificeMaterial) * 1e-6 * (tf_K - 293.15) + 1) * f.dOrificeD, 2);
    const double D = format_double((CaiLiaoPzxs(f.dPipeMaterial) * 1e-6 * (tf_K - 293.15) + 1) * f.dPipeD, 2);
    if (!(d > 0.0))
      errors.push_back({"dOrificeD", "rounds to 0 mm (the calculation keeps 2 decimals)"});
    else if (!(D > 0.0))
      errors.push_back({"dPipeD", "rounds to 0 mm (the calculation keeps 2 decimals)"});
    else if (!(format_double(d / D, 4) < 1.0))
      errors.push_back({"dOrificeD", "the bore (" + number(f.dOrificeD) + " mm) is not smaller than the pipe (" +
                                         number(f.dPipeD) + " mm)"});
  }
}

void InputBuilder::finishGas(std::vector<FieldError>& errors) {
  NGParSTRUCT& g = inputs_.gas;
  for (const char* name : {"dPf", "dTf"})
    if (!given(name) && !failed(errors, name)) errors.push_back({name, "missing"});
  if (pressureGauge_ == 1 && !failed(errors, "dPf")) {
    if (std::isfinite(options_.atmospheric_Pa))
      g.dPf += options_.atmospheric_Pa;
    else
      errors.push_back({"dPf", "a gauge pressure needs the atmospheric pressure (--atmospheric-pressure)"});
  }
  if (given("dPf") && !failed(errors, "dPf") && !(g.dPf > 0.0)) errors.push_back({"dPf", "must be above zero"});
  if (given("dTf") && !failed(errors, "dTf") && !(g.dTf > 0.0)) errors.push_back({"dTf", "must be above absolute zero"});

  if (finishBase(errors, g.dCbtj, "dPb", "dTb", g.dPb, g.dTb)) baseConditions(g.dCbtj, &g.dPb, &g.dTb);
  if (!std::isfinite(inputs_.plenumVelocity)) errors.push_back({"--plenum-velocity", "must be a finite number"});
}

std::vector<FieldError> InputBuilder::finish() {
  std::vector<FieldError> errors = errors_;
  if (kind_ == RowKind::Orifice)
    finishOrifice(errors);
  else
    finishGas(errors);
  finishComposition(errors);
  inputs_.quality = options_.quality;
  if (errors.empty() && !uncertaintyTexts_.empty())
    finishUncertainty(inputs_, uncertaintyTexts_, options_.decimalComma, errors);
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

Result compute(const Inputs& inputs) {
  Result r;
  r.in = inputs;
  r.flow = inputs.flow;
  std::memset(&r.gas, 0, sizeof r.gas);
  if (inputs.kind == RowKind::Orifice) {
    r.gas.bForceUpdate = 1;  // a fresh record: every result must be computed
    if (!baseConditions(inputs.flow.dCbtj, nullptr, nullptr)) {
      r.gas.dPb = inputs.flow.dPb_M;
      r.gas.dTb = inputs.flow.dTb_M;
    }
    OrificeCal(&r.flow, &r.gas, inputs.methods);
    r.flags = RangeCheck_Flow(&r.flow) | RangeCheck_Gas(&r.gas);
    r.noHeatingValue = !baseConditions(inputs.flow.dCbtj, nullptr, nullptr);
  } else {
    r.gas = inputs.gas;
    r.gas.bForceUpdate = 1;
    GasCal(&r.gas, inputs.plenumVelocity, inputs.methods, nullptr);
    r.flags = RangeCheck_Gas(&r.gas);
    r.noHeatingValue = !baseConditions(inputs.gas.dCbtj, nullptr, nullptr);
  }
  r.noCstar = inputs.methods.iCstar == PELORIX_CSTAR_NONE;
  if (inputs.quality.enabled) computeQuality(inputs.quality, r);
  if (inputs.uncertainty && inputs.kind == RowKind::Orifice) computeUncertainty(r);
  for (const OutputColumn& c : outputColumns(r))
    if (!c.withheld(r) && !std::isfinite(c.value(r))) r.nonFinite.push_back(&c);
  return r;
}

bool doubtful(PelorixRangeFlags flags, long lStatus) {
  if (lStatus != NORMAL) return true;
  for (int f = 0; f < PELORIX_RANGE_FLAG_COUNT; ++f)
    if ((flags & PELORIX_RANGE_BIT(f)) && RangeCheck_FlagDoubtful(f)) return true;
  return false;
}

bool Result::doubtful() const { return !nonFinite.empty() || pelorix::cli::doubtful(flags, gas.lStatus); }

double OutputColumn::value(const Result& r) const {
  if (flow) return flow->get(r.flow);
  if (gas) return gas->get(r.gas);
  return derived(r);
}

namespace {

bool isHeating(const char* name) {
  return std::strcmp(name, "dEFlowb") == 0 || std::strcmp(name, "dHhvMol") == 0 || std::strcmp(name, "dLhvMol") == 0;
}

std::vector<OutputColumn> makeColumns(RowKind kind, bool quality, bool uncertainty) {
  std::vector<OutputColumn> cols;
  if (kind == RowKind::Orifice)
    for (const FlowField& f : kFlowOutputs) {
      OutputColumn c{"flow", f.name, f.family, f.unit, f.meaning};
      c.flow = &f;
      c.integer = f.i != nullptr;
      c.heating = isHeating(f.name);
      cols.push_back(c);
    }
  for (const GasField& f : kGasOutputs) {
    OutputColumn c{"gas", f.name, f.family, f.unit, f.meaning};
    c.gas = &f;
    c.integer = f.i != nullptr;
    c.heating = isHeating(f.name);
    c.cstar = std::strcmp(f.name, "dCstar") == 0;
    cols.push_back(c);
  }
  OutputColumn hv{"gas", "dHhvVol", Family::HeatingValue, "MJ/m\xC2\xB3",
                  "superior heating value per volume at base conditions (ideal gas, as in the energy flow)"};
  hv.derived = kind == RowKind::Orifice
                   ? +[](const Result& r) { return hhvPerVolume(r.gas.dHhvMol, r.flow.dPb_M, r.flow.dTb_M); }
                   : +[](const Result& r) { return hhvPerVolume(r.gas.dHhvMol, r.gas.dPb, r.gas.dTb); };
  hv.heating = true;
  cols.push_back(hv);
  if (quality) appendQualityColumns(kind, cols);
  if (uncertainty && kind == RowKind::Orifice) appendUncertaintyColumns(cols);
  return cols;
}

}  // namespace

const std::vector<OutputColumn>& outputColumns(RowKind kind, bool quality, bool uncertainty) {
  // Indexed by kind (orifice, gas), ISO 6976 values, uncertainty.
  static const std::vector<OutputColumn> all[2][2][2] = {
      {{makeColumns(RowKind::Orifice, false, false), makeColumns(RowKind::Orifice, false, true)},
       {makeColumns(RowKind::Orifice, true, false), makeColumns(RowKind::Orifice, true, true)}},
      {{makeColumns(RowKind::Gas, false, false), makeColumns(RowKind::Gas, false, false)},
       {makeColumns(RowKind::Gas, true, false), makeColumns(RowKind::Gas, true, false)}}};
  return all[kind == RowKind::Orifice ? 0 : 1][quality ? 1 : 0][uncertainty ? 1 : 0];
}

const std::vector<OutputColumn>& outputColumns(const Result& r) {
  return outputColumns(r.in.kind, r.in.quality.enabled, r.in.uncertainty);
}

}  // namespace pelorix::cli
