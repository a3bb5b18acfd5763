// One differential-pressure meter run from named values, and its output values.
#include "meter_row.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "RangeCheck.h"
#include "field_meter_row.hpp"
#include "fields.hpp"
#include "text.hpp"
#include "units.hpp"

namespace pelorix::cli {

namespace {

// Marks a number that was not given, where zero could be a real entry.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSumTolerance_pct = 0.01;  // composition sum within 100 ± 0.01 mole %

// A key read into a field of the run: the kind of its text and the factor to the field's SI.
struct Key {
  MeterKeyInfo info;
  Kind kind;
  // Multiplies the parsed value, which is in the unit of the kind: a D of 150 mm becomes 0.15 m
  // and a dp of 25 kPa becomes 25000 Pa.
  double toSi;
  // A pointer to member, so one loop can fill whichever field the key names.
  double PelorixMeterRun::*field;
};
// clang-format off
const std::vector<Key>& keyTable() {
  // A plain number key needs only a row here: parsing, conversion, the check for duplicates and
  // the key list all work from this table.
  static const std::vector<Key> keys = {
      {{"D", "mm", "pipe diameter at the reference temperature"}, Kind::mm, 1e-3, &PelorixMeterRun::dPipeD},
      {{"d", "mm", "bore (orifice, nozzle, Venturi tube), largest cone diameter, or height of the opening under the wedge, at the reference temperature"}, Kind::mm, 1e-3, &PelorixMeterRun::dSize},
      {{"alpha_D", "1/K", "linear expansion coefficient of the pipe (0: none)"}, Kind::Number, 1.0, &PelorixMeterRun::dAlphaPipe},
      {{"alpha_d", "1/K", "linear expansion coefficient of the plate, throat, cone or wedge"}, Kind::Number, 1.0, &PelorixMeterRun::dAlphaSize},
      {{"Tref", "K", "reference temperature of the diameters (default 293.15 K = 20 C = 68 F)"}, Kind::K, 1.0, &PelorixMeterRun::dTref},
      {{"C", "-", "calibrated discharge coefficient (cone: required; wedge: used when given)"}, Kind::Number, 1.0, &PelorixMeterRun::dCcal},
      {{"roughness", "mm", "pipe absolute roughness K (orifices: flagged above the ISO 5167-2 limits of Ra/D, Ra = K/pi)"}, Kind::mm, 1e-3, &PelorixMeterRun::dRoughness},
      {{"p", "Pa", "static pressure at the tap, absolute"}, Kind::PaAbsolute, 1.0, &PelorixMeterRun::dP},
      {{"T", "K", "flowing temperature"}, Kind::K, 1.0, &PelorixMeterRun::dT},
      {{"dp", "kPa", "differential pressure"}, Kind::kPaDifference, 1e3, &PelorixMeterRun::dDp},
      {{"mu", "Pa*s", "dynamic viscosity (absent: the natural-gas table)"}, Kind::Number, 1.0, &PelorixMeterRun::dMu},
      {{"base_pressure", "Pa", "base pressure (reference 3)"}, Kind::PaAbsolute, 1.0, &PelorixMeterRun::dPb},
      {{"base_temperature", "K", "base temperature (reference 3)"}, Kind::K, 1.0, &PelorixMeterRun::dTb},
  };
  return keys;
}
// clang-format on

const std::vector<MeterKeyInfo>& otherKeys() {
  // These keys are only described here. Each is read by its own branch in computeMeter, so a key
  // added to this list also needs a branch there.
  static const std::vector<MeterKeyInfo> keys = {
      {"device", "", "the device (see the list)"},
      {"tap", "", "AGA 3 static tap: upstream (default) or downstream"},
      {"reference", "", "reference condition of base volume and heating value: 0 (20 C), 1 (15 C), 2 (0 C), 3 (base_pressure, base_temperature)"},
      {"solve", "", "flow (default), bore (d for the target) or dp (dp for the target)"},
      {"target_mass_flow", "kg/s", "target of a solve"},
      {"target_volume_flow", "m3/s", "target of a solve, at flowing conditions"},
      {"target_base_flow", "m3/s", "target of a solve, at base conditions"},
  };
  return keys;
}

// Compares without regard to case. The casts matter because tolower is undefined for negative
// values, which a plain char can hold for bytes above 127.
bool sameKey(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// D and d, alpha_D and alpha_d differ only in case: those keys are matched exactly.
bool keyMatches(const std::string& key, const char* name) {
  // The case-blind test catches both spellings of each pair, so D and alpha_D are exact too; the
  // remaining names match in any case.
  if (sameKey(name, "d") || sameKey(name, "alpha_d")) return key == name;
  return sameKey(key, name);
}

// An empty text means flow. The result -1 means not recognised, and computeMeter turns it into an
// error before anything is run.
int solveOf(const std::string& text) {
  if (text.empty() || sameKey(text, "flow")) return PELORIX_METER_SOLVE_FLOW;
  if (sameKey(text, "bore") || sameKey(text, "size") || sameKey(text, "beta")) return PELORIX_METER_SOLVE_SIZE;
  if (sameKey(text, "dp")) return PELORIX_METER_SOLVE_DP;
  return -1;
}

// Reads the run record after the calculation, so it must follow MeterCal or MeterSolve. The names
// are also the keys by which the report groups and explains the values.
void addValues(MeterOutcome& o) {
  const PelorixMeterRun& r = o.run;
  o.values = {
      {"d", "m", r.dSize},           {"dp", "Pa", r.dDp},
      {"D_flowing", "m", r.dPipeDf}, {"d_flowing", "m", r.dSizef},
      {"beta", "", r.dBeta},         {"E", "", r.dE},
      {"C", "", r.dC},               {"epsilon", "", r.dEpsilon},
      {"p1", "Pa", r.dP1},           {"rho", "kg/m3", r.dRho},
      {"kappa", "", r.dKappa},       {"Z", "", r.dZ},
      {"rho_base", "kg/m3", r.dRhob}, {"mu", "Pa*s", r.dMuUsed},
      {"ReD", "", r.dReD},           {"mass_flow", "kg/s", r.dMassFlow},
      {"volume_flow", "m3/s", r.dVolumeFlow}, {"base_flow", "m3/s", r.dVolumeFlowBase},
      {"energy_flow", "MJ/s", r.dEnergyFlow}, {"velocity", "m/s", r.dVelocity},
      {"pressure_loss", "Pa", r.dPressureLoss}, {"passes", "", static_cast<double>(r.iPasses)},
  };
  // The codes are appended below, first the meter's and then the gas ones, so the list has to
  // start empty.
  o.flags.clear();
  for (int f = 0; f < PELORIX_METER_FLAG_COUNT; ++f)
    if (r.flags & PELORIX_METER_BIT(f)) {
      o.flags.push_back(Meter_FlagCode(f));
      if (Meter_FlagDoubtful(f)) o.doubtful = true;
    }
  addGasFlags(o, r.gasFlags);
  // A status other than NORMAL makes the result doubtful even when no flag is set.
  if (o.status != NORMAL) o.doubtful = true;
}

}  // namespace

// Appends and never clears, so flags already in the outcome stay; o.doubtful can only be raised
// here, not lowered.
void addGasFlags(MeterOutcome& o, PelorixRangeFlags gasFlags) {
  for (int f = 0; f < PELORIX_RANGE_FLAG_COUNT; ++f)
    if (gasFlags & PELORIX_RANGE_BIT(f)) {
      o.flags.push_back(RangeCheck_FlagCode(f));
      if (RangeCheck_FlagDoubtful(f)) o.doubtful = true;
    }
}

namespace {

// The target and its value matter only for a solve; for a plain flow run they are ignored. The
// values and flags are collected whatever the status, so a failed calculation still has an outcome
// to show.
void run(MeterOutcome& o, PelorixMethods methods, int target, double targetValue) {
  if (o.solve == PELORIX_METER_SOLVE_FLOW)
    o.status = MeterCal(&o.run, methods);
  else
    o.status = MeterSolve(&o.run, methods, o.solve, target, targetValue);
  addValues(o);
}

}  // namespace

const std::vector<MeterKeyInfo>& meterKeys() {
  // Joined once, with the numeric keys first and the others after them in table order.
  static const std::vector<MeterKeyInfo> all = [] {
    std::vector<MeterKeyInfo> v;
    for (const Key& k : keyTable()) v.push_back(k.info);
    for (const MeterKeyInfo& k : otherKeys()) v.push_back(k);
    return v;
  }();
  return all;
}

std::string meterDeviceList() {
  std::string s = "Devices (device):";
  for (int i = 0; i < PELORIX_METER_DEVICE_COUNT; ++i) s += std::string(i == 0 ? " " : ", ") + Meter_DeviceCode(i);
  return s;
}

// Reads the texts into the run record, checks that it is complete, then calculates. Errors are
// collected rather than stopping at the first, so a user sees them together; if there is one, the
// outcome returns without a calculation and without values.
MeterOutcome computeMeter(const std::vector<std::pair<std::string, std::string>>& texts,
                          PelorixMethods methods, const std::string& solve) {
  // Field meters have keys of their own and leave before the checks below, which would reject
  // those keys as unknown.
  if (isFieldMeter(texts)) return computeFieldMeter(texts, methods);
  MeterOutcome o;
  PelorixMeterRun& r = o.run;
  // Zero is the state of not given for most fields, such as the viscosity or the reference
  // temperature. Size and dp become NaN instead, so that the required checks can tell a missing
  // entry from a typed 0.
  std::memset(&r, 0, sizeof r);
  r.dSize = kNaN;
  r.dDp = kNaN;
  // Indexed like keyTable(), which must therefore not grow beyond 64 rows.
  bool seen[64] = {};
  bool device = false, p = false, T = false, D = false;
  double percent[NUMBEROFCOMPONENTS] = {};
  bool anyComponent = false;
  std::string solveText = solve;
  int target = -1;
  double targetValue = kNaN;
  const std::vector<Key>& keys = keyTable();
  for (const auto& [key, text] : texts) {
    // An empty text, such as a blank CSV cell, counts as absent and does not make a key given
    // twice.
    if (text.empty()) continue;
    bool used = false;
    for (std::size_t k = 0; k < keys.size() && !used; ++k) {
      if (!keyMatches(key, keys[k].info.name)) continue;
      used = true;
      if (seen[k]) {
        o.errors.push_back(key + ": given twice");
        break;
      }
      // Set before parsing, so a second entry is reported even when the first was unreadable.
      seen[k] = true;
      const Parsed v = parseValue(text, keys[k].kind);
      if (!v.ok()) {
        o.errors.push_back(key + ": " + v.error);
      } else if (v.gauge == 1) {
        o.errors.push_back(key + ": must be an absolute pressure");
      } else {
        r.*keys[k].field = v.value * keys[k].toSi;
        // The required flags are set only by a value that was accepted; an unreadable p is thus
        // reported both for its text and as required.
        p = p || keys[k].field == &PelorixMeterRun::dP;
        T = T || keys[k].field == &PelorixMeterRun::dT;
        D = D || keys[k].field == &PelorixMeterRun::dPipeD;
      }
    }
    if (used) continue;
    if (sameKey(key, "device")) {
      r.iDevice = Meter_DeviceOfCode(lower(text).c_str());
      device = r.iDevice >= 0;
      if (!device) o.errors.push_back(key + ": unknown device " + shown(text) + "; " + meterDeviceList());
    } else if (sameKey(key, "tap")) {
      if (sameKey(text, "upstream") || text == "0") r.iTap = PELORIX_METER_TAP_UPSTREAM;
      else if (sameKey(text, "downstream") || text == "1") r.iTap = PELORIX_METER_TAP_DOWNSTREAM;
      else o.errors.push_back(key + ": upstream or downstream");
    } else if (sameKey(key, "reference")) {
      const Parsed v = parseValue(text, Kind::Code);
      if (!v.ok() || v.value < 0 || v.value > 3) o.errors.push_back(key + ": a code 0, 1, 2 or 3");
      else r.iCbtj = static_cast<int>(v.value);
    } else if (sameKey(key, "solve")) {
      // The caller's solve wins over the one in the file, which is used only when the argument is
      // empty.
      if (solve.empty()) solveText = text;
    } else if (sameKey(key, "target_mass_flow") || sameKey(key, "target_volume_flow") ||
               sameKey(key, "target_base_flow")) {
      const Parsed v = parseValue(text, Kind::Number);
      // Tests whether a target was already accepted. The three target keys share one slot, so even
      // two different ones conflict.
      if (target >= 0) o.errors.push_back(key + ": one target only");
      else if (!v.ok()) o.errors.push_back(key + ": " + v.error);
      else {
        target = sameKey(key, "target_mass_flow")     ? PELORIX_METER_TARGET_MASS
                 : sameKey(key, "target_volume_flow") ? PELORIX_METER_TARGET_VOLUME
                                                       : PELORIX_METER_TARGET_VOLUME_BASE;
        targetValue = v.value;
      }
    } else {
      // Only a key that matched nothing above is looked up as a gas component, so the names of the
      // run's own keys take precedence.
      std::string ambiguous;
      const int c = findComponent(key, &ambiguous);
      if (c < 0) {
        const std::string other = unknownComponent(key);  // a component of another calculation, named
        o.errors.push_back(key + ": " + (!ambiguous.empty()                            ? "shared by " + ambiguous
                                         : other.find("AGA 8") != std::string::npos ? other
                                                                                    : std::string("unknown key")));
        continue;
      }
      const Parsed v = parseValue(text, Kind::Percent);
      if (!v.ok() || !(v.value >= 0)) o.errors.push_back(key + ": " + (v.ok() ? "below zero" : v.error));
      else percent[c] = v.value;
      anyComponent = true;
    }
  }
  o.solve = solveOf(solveText);
  if (o.solve < 0) o.errors.push_back("solve: flow, bore or dp, not " + shown(solveText));
  if (!device) o.errors.push_back("device: required; " + meterDeviceList());
  if (!D) o.errors.push_back("D: required");
  if (!p) o.errors.push_back("p: required");
  if (!T) o.errors.push_back("T: required");
  if (o.solve == PELORIX_METER_SOLVE_SIZE) {
    if (std::isnan(r.dSize)) r.dSize = 0.5 * r.dPipeD;  // where the search starts does not matter
  } else if (std::isnan(r.dSize)) {
    o.errors.push_back("d: required");
  }
  if (o.solve == PELORIX_METER_SOLVE_DP) {
    // An absent dp is the unknown of this solve, so it is no error; zero replaces the NaN before
    // the run record is handed on.
    if (std::isnan(r.dDp)) r.dDp = 0.0;
  } else if (std::isnan(r.dDp)) {
    o.errors.push_back("dp: required");
  }
  // An unrecognised solve, held as -1, has its own error already and does not ask for a target as
  // well.
  if (o.solve > PELORIX_METER_SOLVE_FLOW && target < 0)
    o.errors.push_back("target_mass_flow, target_volume_flow or target_base_flow: required to solve");
  double sum = 0;
  for (double x : percent) sum += x;
  if (!anyComponent)
    o.errors.push_back("composition: required (components by name, mole percent)");
  else if (std::fabs(sum - 100.0) > kSumTolerance_pct)
    o.errors.push_back("composition: sums to " + formatShortest(sum) + " mole %, not 100");
  // Scales by the actual sum so that the fractions add up to 1: 95 % in a total of 99.995 % gives
  // 0.95005. A sum of zero divides to NaN here, but it has already raised an error, so the next
  // line returns before the fractions are used.
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) r.adMixture[i] = percent[i] / sum;
  if (!o.errors.empty()) return o;
  run(o, methods, target, targetValue);
  return o;
}

// Converts a flow record directly, without the key texts and their checks. Fields not set here
// stay zero, meaning not given, so the viscosity comes from the natural-gas table.
MeterOutcome computeMeterOfFlowRecord(const FlowParSTRUCT& f, PelorixMethods methods) {
  MeterOutcome o;
  PelorixMeterRun& r = o.run;
  std::memset(&r, 0, sizeof r);
  r.iDevice = f.dPtmode;  // 0 flange, 1 corner, 2 D and D/2: the orifice devices
  r.dPipeD = f.dPipeD * 1e-3;
  r.dSize = f.dOrificeD * 1e-3;
  r.dAlphaPipe = CaiLiaoPzxs(f.dPipeMaterial) * 1e-6;
  r.dAlphaSize = CaiLiaoPzxs(f.dOrificeMaterial) * 1e-6;
  r.dRoughness = calculateK(f.dPipeType) * 1e-3;
  // With pressure type 0 the record's pressure is gauge and the atmospheric pressure is added
  // before scaling from MPa: 3.0 + 0.1 gives 3.1e6 Pa. Other types are taken as absolute already.
  r.dP = (f.dPfType == 0 ? f.dPf + f.dPatm : f.dPf) * 1e6;
  r.dT = f.dTf + 273.15;
  r.dDp = f.dDp * 1e3;
  // Divides by 100 and not by the sum, so the fractions add up to 1 only when the record's
  // percentages add up to 100.
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) r.adMixture[i] = f.dNG_Compents[i] / 100.0;
  r.iCbtj = f.dCbtj;
  // Passed on without a factor, so the record must hold the base pressure in Pa and the base
  // temperature in K, unlike its flowing pressure and temperature.
  r.dPb = f.dPb_M;
  r.dTb = f.dTb_M;
  run(o, methods, 0, 0.0);
  return o;
}

}  // namespace pelorix::cli
