/*
 * Turns single readings of a meter run or a gas state into a filled calculation record, or into a
 * list of faults that each name a field. Values go in one at a time through the setters, which
 * mark a field as given, refuse what is wrong on its own and store the rest in the record.
 * Finishing then judges the fields against one another, fills in what follows from others
 * (pressure type, atmosphere, base state) and brings the composition to its sum. Finishing changes
 * the stored record, so it comes after the last setter and once per record. The whole-record
 * checks at the end feed a filled record through the same path.
 */
#include "input_checks.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "../kernel/constants.h"
#include "../kernel/orifice.h"

namespace pelorix::inputs {

// The position is the component's index in Composition and in the records' dNG_Compents and
// adMixture arrays, so the order must not change. A formula does not always identify a component:
// isobutane and n-butane are both C4H10.
const ComponentName kComponents[NUMBEROFCOMPONENTS] = {
    {"methane", "CH4"},          {"nitrogen", "N2"},      {"carbon dioxide", "CO2"}, {"ethane", "C2H6"},
    {"propane", "C3H8"},         {"water", "H2O"},        {"hydrogen sulfide", "H2S"}, {"hydrogen", "H2"},
    {"carbon monoxide", "CO"},   {"oxygen", "O2"},        {"isobutane", "C4H10"},    {"n-butane", "C4H10"},
    {"isopentane", "C5H12"},     {"n-pentane", "C5H12"},  {"n-hexane", "C6H14"},     {"n-heptane", "C7H16"},
    {"n-octane", "C8H18"},       {"n-nonane", "C9H20"},   {"n-decane", "C10H22"},    {"helium", "He"},
    {"argon", "Ar"},
};

namespace {

constexpr double kPaPerPsi = 6894.757293168361;  // lbf/in², with g = 9.80665 m/s² and 1 lb = 0.45359237 kg
// 519.67 °R times 5/9, about 288.7056 K.
constexpr double k60F_K = (60.0 + 459.67) * 5.0 / 9.0;
using pelorix::kernel::kCelsiusZero_K;
using pelorix::kernel::kReferenceConditions;

constexpr int kReferenceCodes = pelorix::kernel::kNumReferenceCodes + 1;  // and 3 (base state given)
constexpr int kTappingModes = 3;    // 0 flange, 1 corner, 2 D and D/2
constexpr int kPipeTypes = pelorix::orifice::kPipeTypes;
constexpr int kMaterials = pelorix::orifice::kMaterials;

}  // namespace

// clang-format off
const ReferenceName kReferenceNames[6] = {
    {"20C", 0, kReferenceConditions[0].Pb_Pa, kReferenceConditions[0].Tb_K, "20 \xC2\xB0" "C, 101.325 kPa; heating values at 0 \xC2\xB0" "C combustion"},
    {"15C", 1, kReferenceConditions[1].Pb_Pa, kReferenceConditions[1].Tb_K, "15 \xC2\xB0" "C, 101.325 kPa; heating values at 15 \xC2\xB0" "C combustion"},
    {"0C",  2, kReferenceConditions[2].Pb_Pa, kReferenceConditions[2].Tb_K, "0 \xC2\xB0" "C, 101.325 kPa; heating values at 20 \xC2\xB0" "C combustion"},
    {"60F", 3, 14.73 * kPaPerPsi, k60F_K, "60 \xC2\xB0" "F, 14.73 psia; no heating values"},
    {"60F-14.73psia", 3, 14.73 * kPaPerPsi, k60F_K, "60 \xC2\xB0" "F, 14.73 psia; no heating values"},
    {"60F-14.696psia", 3, 14.696 * kPaPerPsi, k60F_K, "60 \xC2\xB0" "F, 14.696 psia; no heating values"},
};
// clang-format on

namespace {

// Members of the records behind the input fields: a double or an int.
template <class Record>
struct Member {
  const char* name;
  // Exactly one of d and i is set. A non-null i marks a code field, which takes the setCode path.
  double Record::*d;
  int Record::*i;
};
// Name and member pointer come from the same token, so the spelling in messages cannot drift from
// the field it stands for.
#define PELORIX_D(record, name) {#name, &record::name, nullptr}
#define PELORIX_I(record, name) {#name, nullptr, &record::name}
// Indexed by the value of FlowInput, so the rows must stay in the order of its enumerators.
const Member<FlowParSTRUCT> kFlowMembers[kFlowInputCount] = {
    PELORIX_I(FlowParSTRUCT, dCbtj),         PELORIX_D(FlowParSTRUCT, dPb_M),
    PELORIX_D(FlowParSTRUCT, dTb_M),         PELORIX_D(FlowParSTRUCT, dPb_E),
    PELORIX_D(FlowParSTRUCT, dTb_E),         PELORIX_D(FlowParSTRUCT, dPatm),
    PELORIX_I(FlowParSTRUCT, dMeterType),    PELORIX_I(FlowParSTRUCT, dCoreType),
    PELORIX_I(FlowParSTRUCT, dPtmode),       PELORIX_I(FlowParSTRUCT, dPipeType),
    PELORIX_D(FlowParSTRUCT, dPipeD),        PELORIX_I(FlowParSTRUCT, dPipeMaterial),
    PELORIX_D(FlowParSTRUCT, dOrificeD),     PELORIX_I(FlowParSTRUCT, dOrificeMaterial),
    PELORIX_D(FlowParSTRUCT, dPf),           PELORIX_I(FlowParSTRUCT, dPfType),
    PELORIX_D(FlowParSTRUCT, dTf),           PELORIX_D(FlowParSTRUCT, dDp),
    PELORIX_D(FlowParSTRUCT, dMeterFactor),  PELORIX_D(FlowParSTRUCT, dPulseNum),
};
// Indexed by GasInput in the same way.
const Member<NGParSTRUCT> kGasMembers[kGasInputCount] = {
    PELORIX_I(NGParSTRUCT, dCbtj), PELORIX_D(NGParSTRUCT, dPb), PELORIX_D(NGParSTRUCT, dTb),
    PELORIX_D(NGParSTRUCT, dPf),   PELORIX_D(NGParSTRUCT, dTf),
};
#undef PELORIX_D
#undef PELORIX_I

std::string number(double v) { return formatShortest(v); }

// A value for a message, to 10 significant digits ("11.64", not "11.639999999999999").
std::string approx(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// The finite test is needed because an infinity equals its own truncation.
bool whole(double v) { return std::isfinite(v) && v == std::trunc(v); }
// Also false for NaN, since both comparisons fail. Passing it is what makes the later cast to int
// well defined.
bool inIntRange(double v) { return v >= static_cast<double>(INT_MIN) && v <= static_cast<double>(INT_MAX); }

// Sum of percent values as the library adds the fractions, p/100, in component order.
double fractionSum(const std::array<double, NUMBEROFCOMPONENTS>& v, double divisor) {
  // Floating-point addition depends on the order, so a sum that is exactly 1 here is only sure to
  // be 1 for code that adds in the same order.
  double s = 0.0;
  for (double x : v) s += x / divisor;
  return s;
}

// Scales the values so that their fractions (v / divisor) sum to exactly 1 in component order.
void scaleToOne(std::array<double, NUMBEROFCOMPONENTS>& v, double divisor) {
  // The sum must not be 0. judgeSum sees to that by refusing a sum that is not positive before it
  // asks for scaling.
  const double sum = fractionSum(v, divisor);
  // With percents that sum to 98 the fraction sum is 0.98, and a component of 49 becomes 50.
  for (double& x : v) x /= sum;  // percent over the fraction sum is percent of the new whole
  // The rounding remainder goes to the largest component, where it makes the smallest relative
  // change.
  const std::size_t largest = static_cast<std::size_t>(std::max_element(v.begin(), v.end()) - v.begin());
  // Adding the remainder can itself round, hence the repeats. The limit ends the loop should the
  // sum keep stepping past 1.
  for (int pass = 0; pass < 8; ++pass) {
    const double s = fractionSum(v, divisor);
    if (s == 1.0) break;
    v[largest] += (1.0 - s) * divisor;
  }
}

// A composition's sum judged: the reason it is refused, or "" (then `scale` says whether it
// is scaled to sum to 100 %).
std::string judgeSum(const std::array<double, NUMBEROFCOMPONENTS>& pct, double sum, bool normalize, bool& scale) {
  scale = false;
  // The deviation is a fraction while `sum` is in percent: components that sum to 99.9 are off by
  // about 0.001.
  const double off = std::fabs(fractionSum(pct, 100.0) - 1.0);
  // Within rounding the values stay untouched, bit for bit. Between kSumRounding and kSumTolerance
  // they are scaled without being asked for, and beyond that only with `normalize`.
  if (!(off > kSumRounding)) return std::string();
  if (!(sum > 0.0)) return "the components sum to 0";
  if (off > kSumTolerance && !normalize) {
    // Components of 0.9 and 0.1 sum to 1 rather than 100, which points to the wrong unit. With
    // `normalize` this branch is not reached and the same input is scaled to 90 and 10.
    if (std::fabs(sum - 1.0) <= 0.01)
      return "the components sum to " + approx(sum) +
             " %: these look like mole fractions, but mole percent is expected (multiply by 100)";
    return "the components sum to " + approx(sum) + " %, not 100 % (--normalize scales them)";
  }
  scale = true;
  return std::string();
}

}  // namespace

bool baseConditions(int code, double* p_Pa, double* T_K) {
  // Either output may be null. For a code without a fixed state both are left as they were, so
  // callers must test the result.
  const pelorix::kernel::ReferenceCondition* ref = pelorix::kernel::referenceCondition(code);
  if (ref == nullptr) return false;
  if (p_Pa) *p_Pa = ref->Pb_Pa;
  if (T_K) *T_K = ref->Tb_K;
  return true;
}

std::string formatShortest(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buf[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // whatever the locale. The result is not null-terminated, so the string is built from the end
  // pointer.
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "nan";
  return std::string(buf, ptr);
}

const char* fieldName(FlowInput f) {
  const int k = static_cast<int>(f);
  // A value outside the enumeration gives null. isCode relies on that to test the index before it
  // touches the table.
  return k >= 0 && k < kFlowInputCount ? kFlowMembers[k].name : nullptr;
}

const char* fieldName(GasInput f) {
  const int k = static_cast<int>(f);
  return k >= 0 && k < kGasInputCount ? kGasMembers[k].name : nullptr;
}

bool isCode(FlowInput f) { return fieldName(f) && kFlowMembers[static_cast<int>(f)].i != nullptr; }
bool isCode(GasInput f) { return fieldName(f) && kGasMembers[static_cast<int>(f)].i != nullptr; }

// Empty for a field that has no list of codes; setCode asks only for fields handled here. The
// ranges in the texts are typed out, so a change to the number of pipe types, materials or tapping
// modes needs the text changed too.
std::string unknownCode(std::string_view field, const std::string& shown) {
  if (field == "dCbtj") {
    std::string names;
    for (const ReferenceName& n : kReferenceNames) names += (names.empty() ? "" : ", ") + std::string(n.name);
    return shown + " is no reference condition (codes 0, 1, 2, 3; names " + names + ")";
  }
  if (field == "dPtmode") return shown + " is no tapping mode (0 flange, 1 corner, 2 D and D/2)";
  if (field == "dPfType") return shown + " is no pressure type (0 gauge, 1 absolute)";
  if (field == "dPipeType") return shown + " is no pipe type (0 to 11, see --help)";
  if (field == "dPipeMaterial" || field == "dOrificeMaterial") return shown + " is no material (0 to 14, see --help)";
  return std::string();
}

// A component given as 0 counts as given. A composition of zeros therefore passes this test and is
// refused later for its sum.
bool Composition::any() const { return std::find(given.begin(), given.end(), true) != given.end(); }

// --- one value at a time ---------------------------------------------------------------------

Checker::Checker(RecordKind kind, const Options& options) : kind_(kind), options_(options) {
  // Fields that are never given read as 0, and finishing relies on it: an absent dPfType means
  // gauge and an absent dCbtj means reference condition 0.
  std::memset(&flow_, 0, sizeof flow_);
  std::memset(&gas_, 0, sizeof gas_);
}

bool Checker::refuse(const char* field, std::string reason) {
  // The false result lets a setter record the fault and leave in one statement, before anything is
  // stored.
  errors_.push_back({field, std::move(reason)});
  return false;
}

// A code field: the reference condition, tapping mode and static pressure type are refused
// in the words of their lists; the other codes must be whole numbers in the range of int,
// the pipe type and the materials those of their tables.
bool Checker::setCode(const char* field, double value, const std::string& shown, int& into) {
  const std::string_view f(field);
  const bool listed = f == "dCbtj" || f == "dPtmode" || f == "dPfType";
  if (listed) {
    // A count of 0 means no table limit: dPfType takes any whole number in the range of int, and
    // finishing only asks whether it is 0.
    const int count = f == "dCbtj" ? kReferenceCodes : (f == "dPtmode" ? kTappingModes : 0);
    const bool known = whole(value) && (count ? value >= 0.0 && value < count : inIntRange(value));
    if (!known) return refuse(field, unknownCode(f, shown));
  } else {
    if (!whole(value)) return refuse(field, shown + " is not a whole number");
    if (!inIntRange(value)) return refuse(field, shown + " is out of range");
    // dMeterType and dCoreType get count 0 here, so only wholeness and range are checked for them.
    const int count = f == "dPipeType" ? kPipeTypes : (f == "dPipeMaterial" || f == "dOrificeMaterial" ? kMaterials : 0);
    if (count && !(value >= 0.0 && value < count)) return refuse(field, unknownCode(f, shown));
  }
  into = static_cast<int>(value);
  return true;
}

bool Checker::set(FlowInput f, double value, const std::string& shown) {
  const int index = static_cast<int>(f);
  const Member<FlowParSTRUCT>& m = kFlowMembers[index];
  // Marked before the checks, so a refused value is not reported as missing as well. Given
  // therefore does not mean valid, and the finishing steps also ask failed() where that matters.
  markGiven(index);
  // Without the user's own spelling the message quotes the number, 12.5 as '12.5'.
  const std::string text = shown.empty() ? "'" + formatShortest(value) + "'" : shown;
  if (m.i) return setCode(m.name, value, text, flow_.*m.i);
  if (!std::isfinite(value)) return refuse(m.name, "not a finite number");
  // Exactly absolute zero passes here, -273.15 for dTf or 0 for a base temperature. The finishing
  // steps demand strictly more.
  const double zero = f == FlowInput::dTf ? -kCelsiusZero_K : 0.0;  // dTf in °C; dTb_M, dTb_E in K
  const bool temperature = f == FlowInput::dTf || f == FlowInput::dTb_M || f == FlowInput::dTb_E;
  if (temperature && value < zero) return refuse(m.name, text + " is below absolute zero");
  flow_.*m.d = value;
  return true;
}

bool Checker::set(GasInput f, double value, const std::string& shown) {
  const int index = static_cast<int>(f);
  const Member<NGParSTRUCT>& m = kGasMembers[index];
  markGiven(index);
  const std::string text = shown.empty() ? "'" + formatShortest(value) + "'" : shown;
  if (m.i) return setCode(m.name, value, text, gas_.*m.i);
  if (!std::isfinite(value)) return refuse(m.name, "not a finite number");
  // Both temperatures of a gas state are in kelvin, so 0 is the bound for either, unlike dTf of a
  // meter run.
  if ((f == GasInput::dTf || f == GasInput::dTb) && value < 0.0) return refuse(m.name, text + " is below absolute zero");
  gas_.*m.d = value;
  return true;
}

bool checkPlenumVelocity(double v, const std::string& field, FieldErrors& errors) {
  // A velocity of 0 is accepted.
  const char* reason = !std::isfinite(v) ? "must be a finite number"
                       : v < 0.0         ? "must not be negative (m/s toward the nozzle)"
                                         : nullptr;
  if (reason == nullptr) return true;
  errors.push_back({field, reason});
  return false;
}

bool addComponent(Composition& c, int index, double pct, const std::string& key, FieldErrors& errors) {
  std::string reason;
  // The index must be a valid component index; it is not checked. On a repeat the first value
  // stays, and the message gives the table's name because the two keys may be spelled differently.
  if (c.given[index])
    reason = std::string("given twice (as ") + kComponents[index].name + ")";
  else if (!std::isfinite(pct))
    reason = "not a finite number";
  else if (pct < 0.0)
    reason = "a mole fraction must not be negative";
  if (!reason.empty()) {
    errors.push_back({key, std::move(reason)});
    return false;
  }
  c.pct[index] = pct;
  c.given[index] = true;
  return true;
}

bool Checker::setComponent(int index, double pct, const std::string& key) {
  if (addComponent(composition_, index, pct, key, errors_)) return true;
  // Stays set for the rest of the record and keeps finishComposition from judging an incomplete
  // sum.
  compositionFailed_ = true;
  return false;
}

void Checker::setComposition(const Composition& c, bool failed) {
  // With `failed` true, finishComposition returns without adding a fault, so the caller must have
  // reported the reason itself.
  composition_ = c;
  compositionFailed_ = failed;
}

// --- the record as a whole -------------------------------------------------------------------

bool Checker::givenName(const char* name) const {
  // `name` is a field's own spelling: an exact comparison suffices. The names of this file are
  // the table's own literals (merged by the compiler), so the addresses are compared first.
  const auto find = [this, name](const auto& members, int count) {
    for (int k = 0; k < count; ++k)
      if (members[k].name == name) return given(k);
    for (int k = 0; k < count; ++k)
      if (std::strcmp(members[k].name, name) == 0) return given(k);
    return false;
  };
  // The given marks are indices into the table of the record's kind. dTf is entry 16 for a meter
  // run and entry 4 for a gas state, so the wrong table would read another field's mark.
  return kind_ == RecordKind::MeterRun ? find(kFlowMembers, kFlowInputCount) : find(kGasMembers, kGasInputCount);
}

bool Checker::failed(const FieldErrors& errors, const char* name) const {
  // Searches the list passed in rather than errors_, because finishing adds its faults to a copy
  // and later steps must see those too.
  for (const FieldError& e : errors)
    if (e.field == name) return true;
  return false;
}

void Checker::fixBase(FieldErrors& errors, const char* name, double value, double& field) const {
  // The comparison is exact. Under "60F" the base pressure is 14.73 psi, about 101559.8 Pa, so a
  // given 101325 is a fault. The fixed value is stored even then, which keeps the checks that
  // follow from complaining again.
  if (givenName(name) && field != value)
    errors.push_back({name, std::string("the reference condition ") + namedReference_->name + " fixes it"});
  field = value;
}

// Checks the base state `p`, `t` (fields `pName`, `tName`) of reference condition `code`:
// true when the code fixes it (codes 0 to 2), otherwise it must be given and above zero.
bool Checker::finishBase(FieldErrors& errors, int code, const char* pName, const char* tName, double& p,
                         double& t) const {
  // A name such as "60F" shares code 3 with a freely given base state, so the state comes from the
  // name and must be filled in before the checks for code 3 below.
  if (namedReference_ && namedReference_->code == 3) {
    fixBase(errors, pName, namedReference_->pb_Pa, p);
    fixBase(errors, tName, namedReference_->tb_K, t);
  }
  double pb = 0.0, tb = 0.0;
  if (baseConditions(code, &pb, &tb)) {
    if (givenName(pName) && p != pb)
      errors.push_back({pName, "reference condition " + std::to_string(code) + " fixes the base pressure at " +
                                   number(pb) + " Pa"});
    if (givenName(tName) && t != tb)
      errors.push_back({tName, "reference condition " + std::to_string(code) + " fixes the base temperature at " +
                                   number(tb) + " K"});
    return true;
  }
  if (!failed(errors, "dCbtj")) {
    // fixBase fills the fields without marking them as given, so a named reference has to be
    // exempted here.
    for (const char* name : {pName, tName})
      if (!givenName(name) && !namedReference_ && !failed(errors, name))
        errors.push_back({name, "missing: needed for reference condition " + std::to_string(code)});
    if (givenName(pName) && !(p > 0.0)) errors.push_back({pName, "must be above zero"});
    if (givenName(tName) && !(t > 0.0)) errors.push_back({tName, "must be above zero"});
  }
  return false;
}

// The static pressure (gauge or absolute, by the unit of dPf or dPfType), the base state,
// the flowing temperature and the differential pressure of a meter run.
void Checker::finishFlowState(FieldErrors& errors) {
  FlowParSTRUCT& f = flow_;
  if (pressureGauge_ >= 0) {
    // The two codings run opposite ways: pressureGauge_ is 1 for gauge, dPfType is 0. A dPfType
    // that contradicts the unit is a fault and is not overwritten; an absent one is taken from the
    // unit.
    const int type = pressureGauge_ == 1 ? 0 : 1;
    if (givenName("dPfType") && (f.dPfType == 0) != (type == 0))
      errors.push_back({"dPfType", std::string("disagrees with the unit of dPf, which says ") +
                                       (type == 0 ? "gauge" : "absolute")});
    else if (!givenName("dPfType"))
      f.dPfType = type;
  }
  const bool gauge = f.dPfType == 0;
  // Must follow the settling of dPfType above, since only a gauge pressure needs an atmosphere.
  if (gauge && !givenName("dPatm") && !failed(errors, "dPatm")) {
    // The option counts as set only when finite. It is in Pa and dPatm in MPa, so 101325 becomes
    // 0.101325.
    if (std::isfinite(options_.atmospheric_Pa)) {
      f.dPatm = options_.atmospheric_Pa / pelorix::kernel::kPaPerMPa;  // the atmosphere of every row without one
    } else if (pressureGauge_ < 0 && !givenName("dPfType")) {
      errors.push_back({"dPatm", "missing: dPf is read as a gauge pressure (dPfType defaults to 0, gauge), which "
                                 "needs dPatm; for an absolute pressure set dPfType 1 or write the unit psia or bara "
                                 "(\"5MPa\" with dPfType 1, \"725psia\", \"50bara\")"});
    } else {
      errors.push_back({"dPatm", "missing: needed for a gauge static pressure (dPfType 0, psig, barg)"});
    }
  }

  // The result is not needed: the calculation reads the base state for code 3 only, so codes 0 to
  // 2 leave these fields as they are.
  finishBase(errors, f.dCbtj, "dPb_M", "dTb_M", f.dPb_M, f.dTb_M);

  if (givenName("dTf") && !(f.dTf > -kCelsiusZero_K)) errors.push_back({"dTf", "must be above absolute zero"});
  // Stays 0 when the pressure is absent or already at fault, which switches off the comparison
  // with dDp below. Otherwise a dPf of 5 MPa gauge with 0.1 MPa of atmosphere gives 5100000 Pa,
  // and a dDp of 50 kPa is compared as 50000 Pa.
  double absolute_Pa = 0.0;
  if (givenName("dPf") && !failed(errors, "dPatm") && !failed(errors, "dPf")) {
    absolute_Pa = pelorix::kernel::absolutePressure(f.dPf, gauge, f.dPatm) * pelorix::kernel::kPaPerMPa;
    if (!(absolute_Pa > 0.0))
      errors.push_back({"dPf", gauge ? "absolute pressure dPf + dPatm must be above zero"
                                     : "absolute pressure must be above zero"});
  }
  if (givenName("dDp") && !failed(errors, "dDp")) {
    if (!(f.dDp > 0.0))
      errors.push_back({"dDp", "must be above zero"});
    else if (absolute_Pa > 0.0 && !(f.dDp * pelorix::kernel::kPaPerkPa < absolute_Pa))
      errors.push_back({"dDp", "must be below the absolute static pressure (" + number(absolute_Pa) + " Pa)"});
  }
}

// The meter: both diameters above zero and the bore smaller than the pipe, after the thermal
// expansion and rounding of the calculation.
void Checker::finishMeter(FieldErrors& errors) {
  const FlowParSTRUCT& f = flow_;
  const bool dOk = givenName("dOrificeD") && !failed(errors, "dOrificeD");
  const bool DOk = givenName("dPipeD") && !failed(errors, "dPipeD");
  if (dOk && !(f.dOrificeD > 0.0)) errors.push_back({"dOrificeD", "must be above zero"});
  if (DOk && !(f.dPipeD > 0.0)) errors.push_back({"dPipeD", "must be above zero"});
  // The expansion needs a sound temperature and sound materials as well as both diameters. If one
  // is missing or refused, its own fault is already in the list and nothing is added here.
  if (!(dOk && DOk && f.dOrificeD > 0.0 && f.dPipeD > 0.0 && !failed(errors, "dTf") && givenName("dTf") &&
        !failed(errors, "dPipeMaterial") && !failed(errors, "dOrificeMaterial")))
    return;
  const double tf_K = f.dTf + kCelsiusZero_K;
  // Pipe and bore are expanded with their own materials, so the comparison is made at flowing
  // temperature and not on the sizes as given.
  const double d = pelorix::orifice::boreAtTemperature(f.dOrificeD, f.dOrificeMaterial, tf_K);
  const double D = pelorix::orifice::boreAtTemperature(f.dPipeD, f.dPipeMaterial, tf_K);
  // Sizes can be positive and still fail. A bore of 0.004 mm rounds to 0, and 299.99 mm in a 300
  // mm pipe, expansion aside, gives 0.99997, which rounds to 1.0000 and is refused.
  if (!(d > 0.0))
    errors.push_back({"dOrificeD", "rounds to 0 mm (the calculation keeps 2 decimals)"});
  else if (!(D > 0.0))
    errors.push_back({"dPipeD", "rounds to 0 mm (the calculation keeps 2 decimals)"});
  else if (!(pelorix::orifice::roundToDecimals(d / D, 4) < 1.0))
    errors.push_back({"dOrificeD", "the bore (" + number(f.dOrificeD) + " mm) is not smaller than the pipe (" +
                                       number(f.dPipeD) + " mm)"});
}

void Checker::finishOrifice(FieldErrors& errors) {
  for (const char* name : {"dPf", "dTf", "dDp", "dPipeD", "dOrificeD"})
    if (!givenName(name) && !failed(errors, name)) errors.push_back({name, "missing"});
  finishFlowState(errors);
  // Comes after finishFlowState, whose fault for a dTf at absolute zero makes finishMeter skip the
  // expansion.
  finishMeter(errors);
}

void Checker::finishGas(FieldErrors& errors) {
  NGParSTRUCT& g = gas_;
  for (const char* name : {"dPf", "dTf"})
    if (!givenName(name) && !failed(errors, name)) errors.push_back({name, "missing"});
  // A gas state has no pressure type field, so a gauge reading is turned into an absolute one in
  // place. A second finishing would add the atmosphere again.
  if (pressureGauge_ == 1 && !failed(errors, "dPf")) {
    if (std::isfinite(options_.atmospheric_Pa))
      g.dPf += options_.atmospheric_Pa;
    else
      errors.push_back({"dPf", "a gauge pressure needs the atmospheric pressure (--atmospheric-pressure)"});
  }
  // Tested after the atmosphere is added, so a gauge reading of 0 is valid and only one at or
  // below a full vacuum is refused.
  if (givenName("dPf") && !failed(errors, "dPf") && !(g.dPf > 0.0)) errors.push_back({"dPf", "must be above zero"});
  if (givenName("dTf") && !failed(errors, "dTf") && !(g.dTf > 0.0))
    errors.push_back({"dTf", "must be above absolute zero"});
  // Unlike the meter run, the gas record gets the fixed base state of codes 0 to 2 written into
  // it.
  if (finishBase(errors, g.dCbtj, "dPb", "dTb", g.dPb, g.dTb)) baseConditions(g.dCbtj, &g.dPb, &g.dTb);
}

FieldErrors Checker::finishRecord() {
  // A copy: errors_ keeps only the faults of single values, and those found while finishing exist
  // only in the returned list.
  FieldErrors errors = errors_;
  if (kind_ == RecordKind::MeterRun)
    finishOrifice(errors);
  else
    finishGas(errors);
  return errors;
}

void Checker::finishComposition(FieldErrors& errors, const char* field) {
  const char* name = field ? field : (kind_ == RecordKind::MeterRun ? "dNG_Compents" : "composition");
  if (compositionFailed_) return;  // the sum of the others says nothing
  if (!composition_.any()) {
    errors.push_back({name, "no component given"});
    return;
  }
  // Scaling works on a copy, so composition_ keeps the values as they were given.
  std::array<double, NUMBEROFCOMPONENTS> pct = composition_.pct;
  double sum = 0.0;
  for (double x : pct) sum += x;
  // The sum before any scaling.
  givenSumPercent_ = sum;
  bool scale = false;
  std::string reason = judgeSum(pct, sum, options_.normalize, scale);
  if (!reason.empty()) {
    errors.push_back({name, std::move(reason)});
    return;
  }
  if (scale) {
    scaleToOne(pct, 100.0);
    normalized_ = true;
  }
  // A meter run stores mole percent, a gas state mole fractions: 95 goes in as 95 or as 0.95.
  if (kind_ == RecordKind::MeterRun) {
    std::copy(pct.begin(), pct.end(), flow_.dNG_Compents);
    return;
  }
  std::array<double, NUMBEROFCOMPONENTS> x;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) x[i] = pct[i] / 100.0;
  if (normalized_) scaleToOne(x, 1.0);  // the fractions themselves sum to exactly 1 when scaled
  std::copy(x.begin(), x.end(), gas_.adMixture);
}

FieldErrors Checker::finish() {
  FieldErrors errors = finishRecord();
  finishComposition(errors);
  return errors;
}

// --- whole records ---------------------------------------------------------------------------

FieldErrors checkFlowRecord(const FlowParSTRUCT& flow) {
  Checker c(RecordKind::MeterRun);
  // The base state is read for code 3 only: codes 0 to 2 fix it, and beside a code that is
  // refused it would be judged against no code at all.
  const bool baseRead = flow.dCbtj == 3;
  // Fields passed over here are never marked as given, so finishing does not judge them. Without
  // that, a base pressure left at 0 beside code 0 would be refused for differing from the fixed
  // one.
  for (int k = 0; k < kFlowInputCount; ++k) {
    const FlowInput f = static_cast<FlowInput>(k);
    switch (f) {
      case FlowInput::dPb_E:  // not read by the calculation
      case FlowInput::dTb_E:
      case FlowInput::dMeterType:
      case FlowInput::dCoreType:
      case FlowInput::dMeterFactor:
      case FlowInput::dPulseNum: continue;
      case FlowInput::dPb_M:
      case FlowInput::dTb_M:
        if (!baseRead) continue;
        break;
      case FlowInput::dPatm:
        if (flow.dPfType != 0) continue;  // read for a gauge static pressure only
        break;
      default: break;
    }
    const Member<FlowParSTRUCT>& m = kFlowMembers[k];
    // An integer code travels as a double and comes back through setCode, which applies the same
    // limits as for typed input.
    c.set(f, m.d ? flow.*m.d : static_cast<double>(flow.*m.i));
  }
  // Every component is set, zeros included, so an all-zero array is reported as summing to 0 and
  // not as having no component.
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i)
    c.setComponent(i, flow.dNG_Compents[i], std::string("dNG_Compents.") + kComponents[i].name);
  return c.finish();
}

FieldErrors checkGasRecord(const NGParSTRUCT& gas) {
  Checker c(RecordKind::GasState);
  // The base state is judged against a known code only (the code's own fault is told).
  const bool codeKnown = gas.dCbtj >= 0 && gas.dCbtj <= 3;
  for (int k = 0; k < kGasInputCount; ++k) {
    const GasInput f = static_cast<GasInput>(k);
    if (!codeKnown && (f == GasInput::dPb || f == GasInput::dTb)) continue;
    const Member<NGParSTRUCT>& m = kGasMembers[k];
    c.set(f, m.d ? gas.*m.d : static_cast<double>(gas.*m.i));
  }
  // The checker works in percent, so the fractions are multiplied by 100 here and divided again in
  // finishComposition.
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i)
    c.setComponent(i, gas.adMixture[i] * 100.0, std::string("adMixture.") + kComponents[i].name);
  // The two halves of finish() are called separately so that a fault of the sum is reported under
  // adMixture, the record's own field.
  FieldErrors errors = c.finishRecord();
  c.finishComposition(errors, "adMixture");
  return errors;
}

}  // namespace pelorix::inputs
