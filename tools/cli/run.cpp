/*
 * Turns keyed texts or numbers into a checked record, runs the orifice or gas calculation on it
 * and describes the results as a table of columns. A key is first resolved to a Target, which
 * InputBuilder uses to parse the value and pass it to its checker; faults are collected as
 * FieldError entries. finish() comes after the last set(), since it closes the record and copies
 * it into the inputs. compute() checks no inputs itself, so it expects a record that finish()
 * passed without errors. It fills a Result, which completeResult() then extends, and the column
 * tables read their values from that Result.
 */
#include "run.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "text.hpp"
#include "units.hpp"

namespace pelorix::cli {
namespace {

// Index of a field in its table, for the mark of the fields given.
template <class F>
int indexIn(const std::vector<F>& table, const F* f) {
  // The subtraction is valid only for a pointer into this very table; the address of a copied
  // field would give a meaningless index.
  return static_cast<int>(f - table.data());
}

// For example, 890 kJ/mol at 101325 Pa and 288.15 K, with R about 0.0083145 kJ/(mol·K): 0.101325 /
// 0.0083145 / 288.15 = 0.04229 kmol/m³, which gives about 37.6 MJ/m³.
double hhvPerVolume(double hhvMol_kJPerMol, double pb_Pa, double tb_K) {
  // Ideal-gas molar density at base conditions, p/(R·T) in kmol/m³ with p in MPa:
  // kJ/mol · kmol/m³ = MJ/m³.
  return hhvMol_kJPerMol * pb_Pa * 1e-6 / RGASKJ / tb_K;
}

// 519.67 / 1.8 = 288.7056 K, or 15.5556 °C. The rounded ISO value below lies about 0.006 K lower,
// so a base temperature entered as 15.55 °C still falls within the 0.01 K tolerance.
constexpr double kT60F_K = (60.0 + 459.67) / 1.8;
constexpr double kIso6976_60F_C = 15.55;  // ISO 6976 writes the 60 °F reference as 15.55 °C

// The heating values of base conditions at 60 °F (within 0.01 K) and 90 to 110 kPa, which the
// molar table of codes 0 to 2 does not cover: ISO 6976:2016 with combustion and metering at
// 60 °F and the base pressure. The gross and net molar calorific values replace dHhvMol and
// dLhvMol; the energy flow is qv,b · Hv,G on the real-gas basis [MJ/s].
void heatingValuesAt60F(Result& r) {
  // The base state and the composition are both read from the record that the inputs filled: the
  // flow record for a meter run, the gas record for a gas state.
  const bool orifice = r.in.kind == RowKind::Orifice;
  const double pb_Pa = orifice ? r.flow.dPb_M : r.gas.dPb, tb_K = orifice ? r.flow.dTb_M : r.gas.dTb;
  // The test is written as a negated range so that a NaN base temperature or pressure also returns
  // here. A base of 15 °C (288.15 K) is 0.56 K away and is left alone.
  if (!(std::fabs(tb_K - kT60F_K) <= 0.01 && pb_Pa >= 90e3 && pb_Pa <= 110e3)) return;
  double x[NUMBEROFCOMPONENTS];
  // The flow record holds mole percent and is divided by 100; the gas record's mixture is passed
  // on as it is, as fractions.
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) x[i] = orifice ? r.in.flow.dNG_Compents[i] / 100.0 : r.in.gas.adMixture[i];
  PelorixGasQuality& q = r.heating60F;
  // When the calculation fails, noHeatingValue stays set and the heating values and energy flow
  // keep what they had.
  if (GasQuality_Calculate(x, nullptr, kIso6976_60F_C, kIso6976_60F_C, pb_Pa / 1000.0, PELORIX_QUALITY_SUM_NORMALIZE,
                           &q) != PELORIX_QUALITY_OK)
    return;
  // This mark also switches the dHhvVol column to the value in heating60F, so it is set only after
  // that record was filled successfully.
  r.heatingFromIso6976 = true;
  r.noHeatingValue = false;
  r.gas.dHhvMol = q.value.dHcG;
  r.gas.dLhvMol = q.value.dHcN;
  if (orifice) r.flow.dEFlowb = r.flow.dVFlowb * q.value.dHvG;
}

}  // namespace

// The C records are cleared as a whole, so a field that no input sets reads as zero rather than as
// leftover memory.
Inputs::Inputs() {
  std::memset(&flow, 0, sizeof flow);
  std::memset(&gas, 0, sizeof gas);
  std::memset(&u, 0, sizeof u);
}

// Exactly one kind of match is reported in the Target. Without a match the Target comes back with
// nothing set, and `reason`, when not null, says why. Record fields are looked up before C6+ and
// the components, so a key that fits both means the field.
Target resolveKey(RowKind kind, std::string_view key, std::string* reason) {
  Target t;
  // The length test lets a bare "u." fall through to the ordinary lookups, as it names no
  // quantity.
  if (key.size() > 2 && (key[0] == 'u' || key[0] == 'U') && key[1] == '.') {
    t.uncertainty = findUncertaintyKey(key.substr(2));
    // A gas state has no meter, so of the uncertainties only those from kUncertaintyComponent
    // upwards, the components, are accepted for it.
    if (t.uncertainty >= 0 && (kind == RowKind::Orifice || t.uncertainty >= kUncertaintyComponent)) return t;
    // Cleared because the key may be a valid uncertainty of the other kind; a caller testing the
    // index would otherwise take it as resolved.
    t.uncertainty = -1;
    if (reason)
      *reason = kind == RowKind::Orifice ? "unknown uncertainty: u. takes dDp, dPf, dTf, dOrificeD, dPipeD, Zf, Zb, Hs "
                                           "or a component"
                                         : "unknown uncertainty: u. takes a component for a gas state";
    return t;
  }
  // The assignments inside these conditions are intended: the pointer found is kept in the Target
  // and tested at once.
  if (kind == RowKind::Orifice && (t.flow = findFlowInput(key))) return t;
  if (kind == RowKind::Gas && (t.gas = findGasInput(key))) return t;
  if ((t.c6plus = isC6Plus(key))) return t;
  std::string ambiguous;
  t.component = findComponent(key, &ambiguous);
  if (t.component >= 0) return t;
  if (reason) {
    if (!ambiguous.empty()) {
      *reason = "the name is shared by " + ambiguous + "; name the component";
    } else {
      *reason = kind == RowKind::Orifice
                    ? "unknown key: neither an input field of the flow record nor a component"
                    : "unknown key: neither an input field of a gas state (dCbtj, dPb, dTb, dPf, dTf) nor a component";
      // The message text itself is searched here, so rewording "AGA 8" or "did you mean" in
      // unknownComponent changes which reason the user gets.
      const std::string component = unknownComponent(key);
      if (component.find("AGA 8") != std::string::npos)
        *reason = component;  // a component, of another calculation
      else if (component.find("did you mean") != std::string::npos)
        *reason += "; " + component;
    }
  }
  return t;
}

// Parses one percentage and adds it to the composition. On a text that does not parse, the error
// is recorded and `out` is left untouched.
void setComponent(int index, std::string_view key, std::string_view text, Composition& out,
                  std::vector<FieldError>& errors, bool decimalComma) {
  double pct = 0.0;
  if (!out.given[index]) {  // a second value is refused as such, whatever its text
    const Parsed p = parseValue(text, Kind::Percent, decimalComma);
    if (!p.ok()) {
      errors.push_back({std::string(key), p.error});
      return;
    }
    pct = p.value;
  }
  inputs::addComponent(out, index, pct, std::string(key), errors);
}

// A NaN in the first split value stands for no split. With a split of 50/30/20, an amount of 0.5 %
// adds 0.25, 0.15 and 0.10 % to components 14, 15 and 16, the same slots that those components use
// when named on their own.
void addC6Plus(double pct, const std::string& key, const double* split, Composition& out,
               std::vector<FieldError>& errors) {
  if (!split || std::isnan(split[0])) {
    errors.push_back({key, unknownComponent("C6+")});
    return;
  }
  for (int k = 0; k < 3; ++k) inputs::addComponent(out, 14 + k, pct * split[k] / 100.0, key, errors);
}

// Reads "A=90, B=10" item by item and goes on after a bad item, so one call reports the faults of
// the whole list.
void parseCompositionList(std::string_view list, const std::string& option, Composition& out,
                          std::vector<FieldError>& errors, const double* c6plusSplit) {
  std::size_t start = 0;
  bool anyItem = false;
  // The <= lets the loop run once for an empty list and once more after a trailing comma; both
  // yield an empty item, which is skipped.
  while (start <= list.size()) {
    const std::size_t comma = list.find(',', start);
    const std::string_view item =
        trim(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    // One past the size ends the loop after the last item, where no comma follows.
    start = comma == std::string_view::npos ? list.size() + 1 : comma + 1;
    if (item.empty()) continue;
    // Set before the item is examined, so a malformed item gets its own error without "no
    // component given" on top.
    anyItem = true;
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      errors.push_back({option, shown(item) + " is not of the form component=percent"});
      continue;
    }
    const std::string_view key = trim(item.substr(0, eq));
    if (isC6Plus(key)) {
      // No decimal comma is asked for here, as the comma already separates the items of the list.
      const Parsed p = parseValue(item.substr(eq + 1), Kind::Percent);
      if (!p.ok())
        errors.push_back({option + " " + std::string(key), p.error});
      else
        addC6Plus(p.value, option + " " + std::string(key), c6plusSplit, out, errors);
      continue;
    }
    std::string ambiguous;
    const int index = findComponent(key, &ambiguous);
    if (index < 0) {
      errors.push_back({option, ambiguous.empty() ? unknownComponent(key)
                                                  : shown(key) + " is shared by " + ambiguous + "; name the component"});
      continue;
    }
    setComponent(index, option + " " + std::string(key), item.substr(eq + 1), out, errors);
  }
  if (!anyItem) errors.push_back({option, "no component given"});
}

InputBuilder::InputBuilder(RowKind kind, const InputOptions& options)
    : kind_(kind),
      options_(options),
      checker_(kind == RowKind::Orifice ? inputs::RecordKind::MeterRun : inputs::RecordKind::GasState,
               inputs::Options{options.normalize, options.atmospheric_Pa}) {
  inputs_.kind = kind;
  inputs_.methods = options.methods;
}

// Any value other than the quadrature code is named "exact".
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

// Claims a field for one value. The name is filled in even when the claim is refused. The field is
// marked before its text is parsed, so a second value is reported as a duplicate even if the first
// was unreadable. The index counts within the flow or the gas table, which works because a builder
// serves a single kind.
bool InputBuilder::take(const Target& target, const char*& name) {
  name = target.fieldName();
  const int index = target.flow ? indexIn(kFlowInputs, target.flow) : indexIn(kGasInputs, target.gas);
  if (checker_.given(index)) {
    addError({name, "given twice"});
    return false;
  }
  checker_.markGiven(index);
  return true;
}

// An uncertainty is kept as text until the run's values are known (a relative one needs them).
bool InputBuilder::setUncertainty(const Target& target, std::string_view key, std::string_view text) {
  // The return value says whether the target was an uncertainty, not whether it was stored: a
  // duplicate also returns true, so that set() stops there.
  if (target.uncertainty < 0) return false;
  for (const UncertaintyText& u : uncertaintyTexts_)
    if (u.index == target.uncertainty) {
      addError({uncertaintyKeyName(target.uncertainty), "given twice"});
      return true;
    }
  // The key and text are copied because the caller's views need not outlive this call, while the
  // texts are used only in finish().
  uncertaintyTexts_.push_back({target.uncertainty, std::string(key), std::string(text)});
  return true;
}

// The table position is cast straight to the enum, so the order of FlowInput and GasInput must
// match kFlowInputs and kGasInputs. Reordering one alone would send values to the wrong field.
void InputBuilder::setNumber(const Target& target, double value, const std::string& shown) {
  if (target.flow)
    checker_.set(static_cast<inputs::FlowInput>(indexIn(kFlowInputs, target.flow)), value, shown);
  else
    checker_.set(static_cast<inputs::GasInput>(indexIn(kGasInputs, target.gas)), value, shown);
}

// The reference condition by name (a name of code 3 also fixes the base state) or by code.
void InputBuilder::setReference(const char* name, std::string_view text) {
  const std::string quoted = shown(trim(text));
  double code = 0.0;
  // Names are tried before numbers, and both end in the same numeric code. A name is additionally
  // handed to the checker, as the code alone would lose which reference was meant.
  if (const ReferenceName* r = findReference(text)) {
    checker_.setNamedReference(r);
    code = r->code;
  } else {
    const Parsed p = parseValue(text, Kind::Code);
    if (!p.ok()) {
      addError({name, inputs::unknownCode(name, quoted)});
      return;
    }
    code = p.value;
  }
  if (kind_ == RowKind::Orifice)
    checker_.set(inputs::FlowInput::dCbtj, code, quoted);
  else
    checker_.set(inputs::GasInput::dCbtj, code, quoted);
}

void InputBuilder::set(const Target& target, std::string_view key, std::string_view text) {
  // The empty test comes first, so an empty cell does not count as given and a filled one for the
  // same field is still accepted.
  if (trim(text).empty() || setUncertainty(target, key, text)) return;
  if (target.c6plus) {
    const Parsed p = parseValue(text, Kind::Percent, options_.decimalComma);
    if (!p.ok()) {
      addError({std::string(key), p.error});
      checker_.markCompositionFailed();
    } else {
      setC6Plus(key, p.value);
    }
    return;
  }
  if (target.component >= 0) {
    double pct = 0.0;
    if (!checker_.composition().given[target.component]) {  // a second value is refused as such
      const Parsed p = parseValue(text, Kind::Percent, options_.decimalComma);
      if (!p.ok()) {
        addError({std::string(key), p.error});
        checker_.markCompositionFailed();
        return;
      }
      pct = p.value;
    }
    checker_.setComponent(target.component, pct, std::string(key));
    return;
  }
  const char* name = nullptr;
  if (!take(target, name) || refuseUnused(target)) return;
  const std::string_view field(name);
  const Kind kind = target.flow ? target.flow->kind : target.gas->kind;
  const std::string quoted = shown(trim(text));
  // Only codes are named; only the static or flowing pressure may be gauge.
  if (kind == Kind::Code && field == "dCbtj") {
    setReference(name, text);
    return;
  }
  // These two codes are looked up in their own name tables, and the result goes on as an ordinary
  // number.
  if (kind == Kind::Code && (field == "dPtmode" || field == "dPfType")) {
    int code = 0;
    if (!findCode(field == "dPtmode" ? kTappingNames : kPressureTypeNames, text, code))
      addError({name, inputs::unknownCode(field, quoted)});
    else
      setNumber(target, code, quoted);
    return;
  }
  const Parsed p = parseValue(text, kind, options_.decimalComma);
  if (!p.ok()) {
    addError({name, p.error});
    return;
  }
  // A meter run is recognised by the kind of its field, a gas state by the name dPf, because only
  // these pressures may be written as gauge.
  const bool statik = (kind == Kind::MPaStatic || (target.gas && field == "dPf"));  // static or flowing pressure
  if (p.gauge == 1 && !statik) {
    addError({name, quoted + " is a gauge pressure; this value is absolute"});
    return;
  }
  // The gauge mark travels beside the number. No atmospheric pressure is added here; the checker
  // received it with its options in the constructor.
  if (statik) checker_.setPressureGauge(p.gauge);
  setNumber(target, p.value, quoted);
}

// Takes a number already in the field's unit, so there is no parsing, no code name and no gauge
// mark; the checker gets an empty string in place of the quoted text.
void InputBuilder::set(const Target& target, std::string_view key, double value) {
  if (std::isnan(value)) return;  // as an empty text
  if (target.uncertainty >= 0) {
    // Written back as text because uncertainties are held that way until finish().
    setUncertainty(target, key, formatShortest(value));
    return;
  }
  if (target.c6plus) {
    setC6Plus(key, value);
    return;
  }
  if (target.component >= 0) {
    checker_.setComponent(target.component, value, std::string(key));
    return;
  }
  const char* name = nullptr;
  if (take(target, name) && !refuseUnused(target)) setNumber(target, value, std::string());
}

// A field of the flow record that no calculation reads (dMeterFactor, dPulseNum, ...) refuses a
// value: silently ignored, a meter factor would look applied.
bool InputBuilder::refuseUnused(const Target& target) {
  if (!target.flow || !isUnusedField(*target.flow)) return false;
  addError({target.flow->name, "not used by the calculation (no flow is corrected by it); leave it empty"});
  return true;
}

// A C6+ amount [mole %] as n-hexane, n-heptane and n-octane in the stated split.
void InputBuilder::setC6Plus(std::string_view key, double pct) {
  if (std::isnan(options_.c6plusSplit[0])) {
    addError({std::string(key), unknownComponent("C6+")});
    checker_.markCompositionFailed();
    return;
  }
  // Same division as addC6Plus, but through the checker, so a separately named component in one of
  // these three slots counts as a second value.
  for (int k = 0; k < 3; ++k) checker_.setComponent(14 + k, pct * options_.c6plusSplit[k] / 100.0, std::string(key));
}

// Closes the record, then the composition, and copies both out even when there are errors, so the
// caller must look at the returned list before using the inputs.
std::vector<FieldError> InputBuilder::finish() {
  std::vector<FieldError> errors = checker_.finishRecord();
  if (kind_ == RowKind::Gas) pelorix::inputs::checkPlenumVelocity(inputs_.plenumVelocity, "--plenum-velocity", errors);
  checker_.finishComposition(errors);
  inputs_.flow = checker_.flow();
  inputs_.gas = checker_.gas();
  inputs_.givenSumPercent = checker_.givenSumPercent();
  inputs_.normalized = checker_.normalized();
  inputs_.quality = options_.quality;
  // Uncertainties come last and only for a faultless record, because a relative one is worked out
  // from the final values.
  if (errors.empty() && !uncertaintyTexts_.empty())
    finishUncertainty(inputs_, uncertaintyTexts_, options_.decimalComma, errors);
  return errors;
}

Result compute(const Inputs& inputs) {
  Result r;
  r.in = inputs;
  r.flow = inputs.flow;
  std::memset(&r.gas, 0, sizeof r.gas);
  if (inputs.kind == RowKind::Orifice) {
    r.gas.bForceUpdate = 1;  // a fresh record: every result must be computed
    // With null outputs baseConditions only answers whether the code has a base state of its own.
    // If not, the base pressure and temperature given in the flow record are carried over to the
    // gas record.
    if (!baseConditions(inputs.flow.dCbtj, nullptr, nullptr)) {
      r.gas.dPb = inputs.flow.dPb_M;
      r.gas.dTb = inputs.flow.dTb_M;
    }
    OrificeCal(&r.flow, &r.gas, inputs.methods);
    // The flags of the meter and of the equation of state share one set of bits, so they can be
    // joined with OR.
    r.flags = RangeCheck_Flow(&r.flow) | RangeCheck_GasEos(&r.gas, inputs.methods.iEos);
    // A provisional answer: completeResult clears it when the ISO 6976 values at 60 °F apply.
    r.noHeatingValue = !baseConditions(inputs.flow.dCbtj, nullptr, nullptr);
  } else {
    r.gas = inputs.gas;
    r.gas.bForceUpdate = 1;
    GasCal(&r.gas, inputs.plenumVelocity, inputs.methods, nullptr);
    r.flags = RangeCheck_GasEos(&r.gas, inputs.methods.iEos);
    r.noHeatingValue = !baseConditions(inputs.gas.dCbtj, nullptr, nullptr);
  }
  completeResult(r);
  return r;
}

// The order matters: the heating values are replaced first, and the search for values that are not
// finite runs last, because it reads what the earlier steps wrote.
void completeResult(Result& r) {
  const Inputs& inputs = r.in;
  r.noCstar = inputs.methods.iCstar == PELORIX_CSTAR_NONE;
  r.pressureBelow1kPa = r.gas.dPf < 1000.0;  // 5 Pa for 5 MPa: doubtful, not refused
  if (r.noHeatingValue) heatingValuesAt60F(r);
  if (inputs.quality.enabled) computeQuality(inputs.quality, r);
  if (inputs.uncertainty && inputs.kind == RowKind::Orifice) computeUncertainty(r);
  // The column is taken by reference because its address is stored; it points into the static
  // tables of outputColumns and so outlives this loop. Withheld columns are skipped, as their
  // values are not reported.
  for (const OutputColumn& c : outputColumns(r))
    if (!c.withheld(r) && !std::isfinite(c.value(r))) r.nonFinite.push_back(&c);
}

// A status other than NORMAL is enough on its own. A range flag counts only if
// RangeCheck_FlagDoubtful says so, so a result can carry flags and still not be doubtful.
bool doubtful(PelorixRangeFlags flags, long lStatus) {
  if (lStatus != NORMAL) return true;
  for (int f = 0; f < PELORIX_RANGE_FLAG_COUNT; ++f)
    if ((flags & PELORIX_RANGE_BIT(f)) && RangeCheck_FlagDoubtful(f)) return true;
  return false;
}

bool Result::doubtful() const {
  // The qualified name is needed: inside the member, a plain doubtful would find the member itself
  // and hide the free function.
  return !nonFinite.empty() || pressureBelow1kPa || pelorix::cli::doubtful(flags, gas.lStatus);
}

// Exactly one source is expected to be set; a column without a flow or gas field must have
// `derived`, which is called unchecked.
double OutputColumn::value(const Result& r) const {
  if (flow) return flow->get(r.flow);
  if (gas) return gas->get(r.gas);
  return derived(r);
}

namespace {

bool isHeating(const char* name) {
  return std::strcmp(name, "dEFlowb") == 0 || std::strcmp(name, "dHhvMol") == 0 || std::strcmp(name, "dLhvMol") == 0;
}

// The order of appending is the order of the output columns, and callers address them by index, so
// an insertion shifts every column after it.
std::vector<OutputColumn> makeColumns(RowKind kind, bool quality, bool uncertainty) {
  std::vector<OutputColumn> cols;
  if (kind == RowKind::Orifice)
    for (const FlowField& f : kFlowOutputs) {
      OutputColumn c{"flow", f.name, f.family, f.unit, f.meaning};
      // Points into the global field table through the loop reference; a loop by value would leave
      // a dangling pointer.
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
  // The energy flow is qb·ρn,b·Hs with ρn,b the real molar density at base conditions: its
  // heating value per base volume is Hs·ρn,b (kJ/mol · mol/dm³ = MJ/m³).
  OutputColumn hv{"gas", "dHhvVol", Family::HeatingValue, "MJ/m\xC2\xB3",
                  "superior heating value per volume at base conditions of the real gas, Hs times the base molar "
                  "density dDb: the one of the energy flow (dEFlowb / dVFlowb); at a 60 \xC2\xB0" "F base the "
                  "ISO 6976:2016 real-gas value"};
  hv.derived = +[](const Result& r) { return r.heatingFromIso6976 ? r.heating60F.value.dHvG : r.gas.dHhvMol * r.gas.dDb; };
  hv.heating = true;
  cols.push_back(hv);
  OutputColumn ideal{"gas", "dHhvVolIdeal", Family::HeatingValue, "MJ/m\xC2\xB3",
                     "superior heating value per volume at base conditions of the ideal gas, Hs times p/(R T) "
                     "(not the one of the energy flow)"};
  // The unary plus turns each lambda into a plain function pointer, giving both branches one
  // common type. The branches differ in where the base state is read.
  ideal.derived = kind == RowKind::Orifice
                      ? +[](const Result& r) { return hhvPerVolume(r.gas.dHhvMol, r.flow.dPb_M, r.flow.dTb_M); }
                      : +[](const Result& r) { return hhvPerVolume(r.gas.dHhvMol, r.gas.dPb, r.gas.dTb); };
  ideal.heating = true;
  cols.push_back(ideal);
  if (quality) appendQualityColumns(kind, cols);
  if (uncertainty && kind == RowKind::Orifice) appendUncertaintyColumns(cols);
  return cols;
}

}  // namespace

// The tables are built once, on the first call, which the language makes safe across threads, and
// live until the program ends, so references and column pointers stay valid. For a gas state both
// uncertainty slots hold equal lists.
const std::vector<OutputColumn>& outputColumns(RowKind kind, bool quality, bool uncertainty) {
  // Indexed by kind (orifice, gas), ISO 6976 values, uncertainty.
  static const std::vector<OutputColumn> all[2][2][2] = {
      {{makeColumns(RowKind::Orifice, false, false), makeColumns(RowKind::Orifice, false, true)},
       {makeColumns(RowKind::Orifice, true, false), makeColumns(RowKind::Orifice, true, true)}},
      {{makeColumns(RowKind::Gas, false, false), makeColumns(RowKind::Gas, false, false)},
       {makeColumns(RowKind::Gas, true, false), makeColumns(RowKind::Gas, true, false)}}};
  return all[kind == RowKind::Orifice ? 0 : 1][quality ? 1 : 0][uncertainty ? 1 : 0];
}

// Uses the result's own settings, so the columns are the same objects that its nonFinite pointers
// refer to.
const std::vector<OutputColumn>& outputColumns(const Result& r) {
  return outputColumns(r.in.kind, r.in.quality.enabled, r.in.uncertainty);
}

}  // namespace pelorix::cli
