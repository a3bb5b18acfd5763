// Sonic-nozzle, linear-meter and ultrasonic runs from named values, and their batches.
#include "field_meter_row.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "PelorixSonicLinearUltrasonic.h"
#include "fields.hpp"
#include "meter_row.hpp"
#include "text.hpp"
#include "units.hpp"

namespace pelorix::cli {

namespace {

// Marks a number that was not given or not computed; it is tested with isnan or isfinite, since
// NaN compares unequal even to itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// In mole percent. A sum of 99.995 is accepted and then scaled to one, while 99.98 is refused.
constexpr double kSumTolerance_pct = 0.01;
// The cube of 0.3048 m, exact by definition of the foot.
constexpr double kCubicMetrePerCubicFoot = 0.028316846592;
constexpr double kCubicFootPerCubicMetre = 1.0 / kCubicMetrePerCubicFoot;
// The codes grow with severity, which lets fieldMeterBatch keep the worst one by a plain
// comparison.
constexpr int kExitDoubtful = 1;
constexpr int kExitBadInput = 2;

// Compares without regard to ASCII case. The cast to unsigned char is needed because tolower is
// undefined for negative values, which bytes above 127 can be where char is signed.
bool sameKey(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A volume: bare number in m³, or with m3, L, ft3, cf, Mcf.
Parsed parseVolume(const std::string& text) {
  struct Unit {
    const char* name;
    double m3;
  };
  static const Unit units[] = {{"m3", 1.0}, {"l", 1e-3}, {"ft3", kCubicMetrePerCubicFoot},
                               {"cf", kCubicMetrePerCubicFoot}, {"mcf", 1e3 * kCubicMetrePerCubicFoot}};
  // The lower-case copy serves only to find the unit; the number is cut from the original text,
  // and error messages quote that text whole.
  const std::string t = lower(text);
  for (const Unit& u : units) {
    const std::size_t n = std::strlen(u.name);
    // The unit must follow at least one character, so a text that is only a unit falls through to
    // the plain number below and is judged there. With "100 ft3" the number is "100" and the
    // result 2.8316846592 m³.
    if (t.size() > n && t.compare(t.size() - n, n, u.name) == 0) {
      std::string number = text.substr(0, text.size() - n);
      while (!number.empty() && number.back() == ' ') number.pop_back();
      Parsed p = parseValue(number, Kind::Number);
      if (!p.ok()) p.error = shown(text) + ": a volume (m3, L, ft3, cf, Mcf)";
      p.value *= u.m3;
      p.unit = true;
      return p;
    }
  }
  Parsed p = parseValue(text, Kind::Number);
  if (!p.ok()) p.error = shown(text) + ": a volume (m3, L, ft3, cf, Mcf)";
  return p;
}

// The keys of these meters: name, unit, kind (Number with volume = true for volumes), meaning.
struct FieldKey {
  const char* name;
  const char* unit;
  Kind kind;
  // Factor applied after parsing, from the unit of the kind to the one the library structures
  // take: a u_p of 0.5 kPa is stored as 500 Pa, a d of 25 mm as 0.025 m.
  double toSi;
  bool volume;
  // One letter for each kind of device that accepts the key, as returned by deviceLetter;
  // readTexts refuses the key for the others, and the help text prints the letters as they are.
  const char* devices;  // s sonic, l linear, u ultrasonic
  const char* meaning;
};
// clang-format off
const std::vector<FieldKey>& fieldKeys() {
  // A key's position here is its index in Read::v and Read::given. The rest of the code finds keys
  // by name through keyIndex, so rows may be reordered, but a renamed key must also be renamed in
  // the calls of value and given.
  static const std::vector<FieldKey> keys = {
      {"d", "mm", Kind::mm, 1e-3, false, "s", "throat diameter at the reference temperature"},
      {"D", "mm", Kind::mm, 1e-3, false, "s", "upstream pipe diameter (absent: static = stagnation)"},
      {"alpha_d", "1/K", Kind::Number, 1.0, false, "s", "linear expansion coefficient of the nozzle"},
      {"Tref", "K", Kind::K, 1.0, false, "s", "reference temperature of the throat diameter (default 293.15 K)"},
      {"p", "Pa", Kind::PaAbsolute, 1.0, false, "slu", "pressure, absolute (sonic: static or stagnation by inlet)"},
      {"T", "K", Kind::K, 1.0, false, "slu", "temperature (sonic: static or stagnation by inlet)"},
      {"p2", "Pa", Kind::PaAbsolute, 1.0, false, "s", "back pressure at the nozzle exit, absolute (absent: not checked)"},
      {"back_ratio_max", "-", Kind::Number, 1.0, false, "s", "largest p2/p0 keeping the throat choked (absent: the exact throat's critical ratio, no diffuser)"},
      {"mu", "Pa*s", Kind::Number, 1.0, false, "s", "dynamic viscosity at stagnation (absent: the natural-gas table)"},
      {"base_pressure", "Pa", Kind::PaAbsolute, 1.0, false, "sl", "base pressure (reference 3)"},
      {"base_temperature", "K", Kind::K, 1.0, false, "sl", "base temperature (reference 3)"},
      {"volume", "m3", Kind::Number, 1.0, true, "l", "metered volume at flowing conditions (m3, L, ft3, cf, Mcf)"},
      {"counter", "m3", Kind::Number, 1.0, true, "l", "counter reading (batch: the interval is the difference of two rows)"},
      {"pulses", "-", Kind::Number, 1.0, false, "l", "pulse count (with meter_factor; also dPulseNum)"},
      {"meter_factor", "m3", Kind::Number, 1.0, true, "l", "volume per pulse (m3, L, ft3, cf; also dMeterFactor)"},
      {"u_p", "kPa", Kind::kPaDifference, 1e3, false, "lu", "standard uncertainty of the pressure"},
      {"u_T", "K", Kind::Number, 1.0, false, "lu", "standard uncertainty of the temperature"},
      {"u_x_pct", "%", Kind::Number, 1.0, false, "lu", "standard uncertainty of every mole fraction, relative to it"},
      {"u_volume_pct", "%", Kind::Number, 1.0, false, "l", "relative standard uncertainty of the metered volume"},
      {"u_zf_pct", "%", Kind::Number, 1.0, false, "l", "relative standard uncertainty of Zf (with u_zb_pct; absent: AGA 8 bands)"},
      {"u_zb_pct", "%", Kind::Number, 1.0, false, "l", "relative standard uncertainty of Zb"},
      {"u_sos_pct", "%", Kind::Number, 1.0, false, "u", "relative standard uncertainty of the equation's speed of sound (absent: the AGA 8 band of Z)"},
      {"max_deviation_pct", "%", Kind::Number, 1.0, false, "u", "limit of |deviation| (absent: 0.2 %, to be confirmed against AGA 9)"},
      {"max_spread", "m/s", Kind::Velocity, 1.0, false, "u", "limit of the path spread (absent: 0.15 m/s, to be confirmed against AGA 9)"},
      {"sos", "m/s", Kind::Velocity, 1.0, false, "u", "measured speed of sound of one path (or sos1 .. sos8)"},
  };
  return keys;
}
// clang-format on

int deviceOfTexts(const NamedTexts& texts) {
  // The first device entry with a text decides; empty ones are passed over, so a blank cell counts
  // as no device and yields -1.
  for (const auto& [key, text] : texts)
    if (sameKey(key, "device") && !text.empty()) return Meter_DeviceOfCode(lower(text).c_str());
  return -1;
}

// Both sonic throats share one letter because they take the same keys. Zero means that the device
// is none of the meters handled here, which isFieldMeter and fieldMeterBatch use as their test.
char deviceLetter(int device) {
  switch (device) {
    case PELORIX_METER_SONIC_TOROIDAL:
    case PELORIX_METER_SONIC_CYLINDRICAL: return 's';
    case PELORIX_METER_LINEAR: return 'l';
    case PELORIX_METER_ULTRASONIC: return 'u';
    default: return 0;
  }
}

// D and d differ only in case: those two keys are matched exactly.
bool keyMatches(const std::string& key, const char* name) {
  if (std::strcmp(name, "D") == 0 || std::strcmp(name, "d") == 0) return key == name;
  // The flow record's names of the pulse count and the volume per pulse.
  if (std::strcmp(name, "pulses") == 0 && sameKey(key, "dPulseNum")) return true;
  // An alias leads to the same table index as the key itself, so giving both meter_factor and
  // dMeterFactor is reported as given twice.
  if (std::strcmp(name, "meter_factor") == 0 && sameKey(key, "dMeterFactor")) return true;
  return sameKey(key, name);
}

// Values read from the texts.
struct Read {
  // Every problem found is collected here instead of stopping at the first. The other members may
  // be used for a calculation only while this list is empty.
  std::vector<std::string> errors;
  int device = -1;
  // Parallel to the table of fieldKeys: the entry at index k belongs to key k. The size must stay
  // at least that of the table, which has 25 keys; a table of more than 32 would need both arrays
  // enlarged.
  double v[32];
  bool given[32] = {};
  double sos[PELORIX_USM_MAX_PATHS];
  int paths = 0;
  double mixture[NUMBEROFCOMPONENTS] = {};
  int reference = 0;
  // Without an inlet key, p and T are taken as static values in the upstream pipe.
  int inlet = PELORIX_SONIC_STATIC;
};

// Matches the exact spelling, so that d and D stay two keys.
int keyIndex(const char* name) {
  const std::vector<FieldKey>& keys = fieldKeys();
  for (std::size_t k = 0; k < keys.size(); ++k)
    if (std::strcmp(keys[k].name, name) == 0) return static_cast<int>(k);
  return -1;
}

// The name must be one from the table, since the index is used without a check for -1. The caller
// chooses what stands for a missing value: NaN for a required one, usually 0 for an optional one.
double value(const Read& r, const char* name, double absent) {
  const int k = keyIndex(name);
  return r.given[k] ? r.v[k] : absent;
}
bool given(const Read& r, const char* name) { return r.given[keyIndex(name)]; }

// Sorts each text into a table key, a numbered sound path, one of a few special words or a gas
// component, tried in that order, and then checks the set as a whole. Errors go into the result,
// so one pass reports all of them to the user.
Read readTexts(const NamedTexts& texts) {
  Read r;
  for (double& x : r.v) x = kNaN;
  for (double& x : r.sos) x = kNaN;
  r.device = deviceOfTexts(texts);
  const char letter = deviceLetter(r.device);
  const std::vector<FieldKey>& keys = fieldKeys();
  double percent[NUMBEROFCOMPONENTS] = {};
  bool anyComponent = false;
  bool sosSeen[PELORIX_USM_MAX_PATHS + 1] = {};
  for (const auto& [key, text] : texts) {
    // An empty text means that the key is absent. Blank cells of a batch row therefore raise
    // neither an unknown-key nor a duplicate error.
    if (text.empty() || sameKey(key, "device")) continue;
    bool used = false;
    for (std::size_t k = 0; k < keys.size() && !used; ++k) {
      if (!keyMatches(key, keys[k].name)) continue;
      // Set before the checks, so a recognised key that fails one of them is not tried again as a
      // component name and reported a second time.
      used = true;
      if (std::strchr(keys[k].devices, letter) == nullptr) {
        r.errors.push_back(key + ": not a key of device " + Meter_DeviceCode(r.device));
        break;
      }
      // A value that failed to parse does not set this mark; only a second entry after a good one
      // is a duplicate.
      if (r.given[k]) {
        r.errors.push_back(key + ": given twice");
        break;
      }
      const Parsed p = keys[k].volume ? parseVolume(text) : parseValue(text, keys[k].kind);
      if (!p.ok()) r.errors.push_back(key + ": " + p.error);
      else if (p.gauge == 1) r.errors.push_back(key + ": must be an absolute pressure");
      else {
        // Stored only when the text parsed and is not a gauge pressure; otherwise the entry
        // remains NaN and not given.
        r.v[k] = p.value * keys[k].toSi;
        r.given[k] = true;
      }
    }
    if (used) continue;
    const std::string lk = lower(key);
    // The digit becomes an index into sos and sosSeen, so the accepted range must not go beyond
    // PELORIX_USM_MAX_PATHS.
    if (lk.size() == 4 && lk.compare(0, 3, "sos") == 0 && lk[3] >= '1' && lk[3] <= '8' && letter == 'u') {
      const int i = lk[3] - '1';
      const Parsed p = parseValue(text, Kind::Velocity);
      if (sosSeen[i + 1]) r.errors.push_back(key + ": given twice");
      else if (!p.ok()) r.errors.push_back(key + ": " + p.error);
      else r.sos[i] = p.value;
      // Marked even when the value was bad, so that the gap check below does not add a misleading
      // message about the numbering.
      sosSeen[i + 1] = true;
    } else if (sameKey(key, "reference")) {
      const Parsed p = parseValue(text, Kind::Code);
      if (!p.ok() || p.value < 0 || p.value > 3) r.errors.push_back(key + ": a code 0, 1, 2 or 3");
      else r.reference = static_cast<int>(p.value);
    } else if (sameKey(key, "inlet") && letter == 's') {
      if (sameKey(text, "static")) r.inlet = PELORIX_SONIC_STATIC;
      else if (sameKey(text, "stagnation")) r.inlet = PELORIX_SONIC_STAGNATION;
      else r.errors.push_back(key + ": static or stagnation");
    } else if (sameKey(key, "solve") || sameKey(key, "tap")) {
      // A tap entry is accepted with any text and has no effect; solve is accepted only as flow,
      // the one thing these meters calculate.
      if (!(sameKey(text, "flow") || sameKey(key, "tap"))) r.errors.push_back(key + ": not a key of this device");
    } else {
      // Whatever is left must name a gas component. findComponent fills the text when a name fits
      // several, which gives the more helpful of the two messages.
      std::string ambiguous;
      const int c = findComponent(key, &ambiguous);
      if (c < 0) {
        r.errors.push_back(key + ": " + (ambiguous.empty() ? "unknown key" : "shared by " + ambiguous));
        continue;
      }
      // The test is written as not (value >= 0) so that NaN is refused along with negative
      // numbers.
      const Parsed p = parseValue(text, Kind::Percent);
      if (!p.ok() || !(p.value >= 0)) r.errors.push_back(key + ": " + (p.ok() ? "below zero" : p.error));
      else percent[c] = p.value;
      // Set for a bad value too, since the composition was attempted and the message that it is
      // required would be wrong.
      anyComponent = true;
    }
  }
  // Paths: sos alone, or sos1.. in order without gaps.
  if (letter == 'u') {
    // A lone sos counts as path 1. Otherwise the paths are counted up to the first gap, and each
    // path beyond it is an error: sos1, sos2 and sos4 give two paths and a complaint about sos4.
    const int one = keyIndex("sos");
    if (r.given[one]) {
      if (sosSeen[1]) r.errors.push_back("sos: give sos or sos1 .. sos8, not both");
      r.sos[0] = r.v[one];
      r.paths = 1;
    } else {
      while (r.paths < PELORIX_USM_MAX_PATHS && sosSeen[r.paths + 1]) ++r.paths;
      for (int i = r.paths; i < PELORIX_USM_MAX_PATHS; ++i)
        if (sosSeen[i + 1]) r.errors.push_back("sos" + std::to_string(i + 1) + ": the paths are numbered from 1 without gaps");
    }
    if (r.paths == 0) r.errors.push_back("sos or sos1 .. sos8: required");
  }
  double sum = 0;
  for (double x : percent) sum += x;
  if (!anyComponent) r.errors.push_back("composition: required (components by name, mole percent)");
  else if (std::fabs(sum - 100.0) > kSumTolerance_pct)
    r.errors.push_back("composition: sums to " + formatShortest(sum) + " mole %, not 100");
  // Scales percent to mole fractions that add up to one, which also takes out the small deviation
  // the tolerance let through. A sum of zero makes these NaN, but it has already raised an error
  // above, and computeWithVolume stops on that.
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) r.mixture[i] = percent[i] / sum;
  if (!given(r, "p")) r.errors.push_back("p: required");
  if (!given(r, "T")) r.errors.push_back("T: required");
  return r;
}

// Turns the flag bits into their codes. A flag that is not rated doubtful is listed without
// changing the outcome, while a status other than NORMAL makes it doubtful even with no flag set.
// The status must therefore be stored in the outcome before this call.
void addFlags(MeterOutcome& o, PelorixMeterFlags flags) {
  for (int f = 0; f < PELORIX_FM_FLAG_COUNT; ++f)
    if (flags & PELORIX_METER_BIT(f)) {
      o.flags.push_back(FieldMeter_FlagCode(f));
      if (FieldMeter_FlagDoubtful(f)) o.doubtful = true;
    }
  if (o.status != NORMAL) o.doubtful = true;
}

void sonic(MeterOutcome& o, const Read& in, PelorixMethods methods) {
  PelorixSonicRun r;
  // Optional inputs that are absent go to the library as 0, for example p2 or mu, while the base
  // conditions go as NaN. The NaN for d, p and T is never reached, because a run lacking one of
  // them is refused before this point.
  std::memset(&r, 0, sizeof r);
  r.iDevice = in.device;
  r.iInlet = in.inlet;
  r.dThroatD = value(in, "d", kNaN);
  r.dPipeD = value(in, "D", 0.0);
  r.dAlphaThroat = value(in, "alpha_d", 0.0);
  r.dTref = value(in, "Tref", 0.0);
  r.dP = value(in, "p", kNaN);
  r.dT = value(in, "T", kNaN);
  r.dP2 = value(in, "p2", 0.0);
  r.dBackRatioMax = value(in, "back_ratio_max", 0.0);
  r.dMu = value(in, "mu", 0.0);
  std::memcpy(r.adMixture, in.mixture, sizeof r.adMixture);
  r.iCbtj = in.reference;
  r.dPb = value(in, "base_pressure", kNaN);
  r.dTb = value(in, "base_temperature", kNaN);
  // The library writes its results into the same structure that carried the inputs, so the values
  // below must be read after this call.
  o.status = SonicNozzleCal(&r, methods);
  // The message added here makes computeWithVolume discard the values collected below, so such a
  // run ends as an error and not as a doubtful result.
  if (o.status == PELORIX_FM_NO_CONSTANTS)
    o.errors.push_back("device sonic_cylindrical: the discharge-coefficient constants of the cylindrical throat "
                       "are not known to the library; refused rather than guessed");
  // The order of this list is the order in which the batch creates its result columns.
  o.values = {
      {"d_flowing", "m", r.dThroatDf}, {"beta", "", r.dBeta}, {"Ma1", "", r.dMa1},
      {"p0", "Pa", r.dP0}, {"T0", "K", r.dT0}, {"rho0", "kg/m3", r.dRho0}, {"Z0", "", r.dZ0},
      {"kappa0", "", r.dKappa0}, {"M", "kg/mol", r.dMolarMass}, {"Cstar", "", r.dCstar},
      {"Cstar_ideal", "", r.dCstarIdeal}, {"p_throat", "Pa", r.dThroatP}, {"T_throat", "K", r.dThroatT},
      {"w_throat", "m/s", r.dThroatW}, {"critical_ratio", "", r.dCriticalRatio}, {"back_ratio", "", r.dBackRatio},
      {"back_ratio_limit", "", r.dBackRatioLimit}, {"mu", "Pa*s", r.dMuUsed}, {"Cd", "", r.dCd}, {"U95_Cd_pct", "%", r.dU95_Cd_pct},
      {"Re_nozzle", "", r.dReNozzle}, {"mass_flow", "kg/s", r.dMassFlow}, {"volume_flow0", "m3/s", r.dVolumeFlow0},
      {"base_flow", "m3/s", r.dVolumeFlowBase}, {"energy_flow", "MJ/s", r.dEnergyFlow},
      {"passes", "", static_cast<double>(r.iPasses)}, {"stagnation_passes", "", static_cast<double>(r.iStagnationPasses)},
  };
  addFlags(o, r.flags);
  addGasFlags(o, r.gasFlags);
}

void linear(MeterOutcome& o, const Read& in, PelorixMethods methods, double volume) {
  PelorixLinearRun r;
  std::memset(&r, 0, sizeof r);
  // Zero when the run is given by pulses and meter_factor. The volume reported below is the one
  // the library used, whichever way it was given.
  r.dVolume = volume;
  r.dPulseNum = value(in, "pulses", 0.0);
  r.dMeterFactor = value(in, "meter_factor", 0.0);
  r.dP = value(in, "p", kNaN);
  r.dT = value(in, "T", kNaN);
  std::memcpy(r.adMixture, in.mixture, sizeof r.adMixture);
  r.iCbtj = in.reference;
  r.dPb = value(in, "base_pressure", kNaN);
  r.dTb = value(in, "base_temperature", kNaN);
  r.dU_P = value(in, "u_p", 0.0);
  r.dU_T = value(in, "u_T", 0.0);
  // The uncertainty is relative to each fraction: 0.5 % on a mole fraction of 0.9 gives 0.0045,
  // and an absent component keeps zero.
  const double ux = value(in, "u_x_pct", 0.0) / 100.0;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) r.adU_Mixture[i] = in.mixture[i] * ux;
  r.dU_Volume_pct = value(in, "u_volume_pct", 0.0);
  // One of the two keys is enough to replace the AGA 8 bands; the other, if absent, then counts as
  // 0 % and not as its AGA 8 band.
  if (given(in, "u_zf_pct") || given(in, "u_zb_pct")) {
    r.iBandMode = PELORIX_FM_BAND_GIVEN;
    r.dU_Zf_pct = value(in, "u_zf_pct", 0.0);
    r.dU_Zb_pct = value(in, "u_zb_pct", 0.0);
  }
  o.status = LinearMeterCal(&r, methods);
  // fieldMeterBatch finds the quantities it totals by the names volume, volume_base,
  // volume_base_ft3, energy and mass, so a renaming here must be repeated there or the total cell
  // stays empty.
  o.values = {
      {"volume", "m3", r.dVolumeUsed}, {"Z", "", r.dZ}, {"Z_base", "", r.dZb}, {"rho", "kg/m3", r.dRho},
      {"rho_base", "kg/m3", r.dRhob}, {"base_pressure", "Pa", r.dPbUsed}, {"base_temperature", "K", r.dTbUsed},
      {"conversion", "", r.dConversion}, {"volume_base", "m3", r.dVolumeBase},
      {"volume_base_ft3", "ft3", r.dVolumeBase * kCubicFootPerCubicMetre}, {"mass", "kg", r.dMass},
      {"hs_base", "MJ/m3", r.dHsPerM3}, {"energy", "MJ", r.dEnergy}, {"u_conversion_pct", "%", r.dU_Conversion_pct},
      {"U95_conversion_pct", "%", r.dU95_Conversion_pct}, {"U95_volume_base_pct", "%", r.dU95_VolumeBase_pct},
  };
  addFlags(o, r.flags);
  addGasFlags(o, r.gasFlags);
}

void ultrasonic(MeterOutcome& o, const Read& in, PelorixMethods methods) {
  PelorixUsmCheck r;
  std::memset(&r, 0, sizeof r);
  // readTexts has made sure that the first nPaths speeds are present and without gaps; the unused
  // entries stay zero from the memset.
  r.nPaths = in.paths;
  for (int i = 0; i < in.paths; ++i) r.adPathSos[i] = in.sos[i];
  r.dP = value(in, "p", kNaN);
  r.dT = value(in, "T", kNaN);
  std::memcpy(r.adMixture, in.mixture, sizeof r.adMixture);
  r.dU_P = value(in, "u_p", 0.0);
  r.dU_T = value(in, "u_T", 0.0);
  const double ux = value(in, "u_x_pct", 0.0) / 100.0;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) r.adU_Mixture[i] = in.mixture[i] * ux;
  // Giving the key, even as 0, switches from the library's own band to the given one, which is why
  // presence is tested and not the value.
  if (given(in, "u_sos_pct")) {
    r.iBandMode = PELORIX_FM_BAND_GIVEN;
    r.dU_Sos_pct = value(in, "u_sos_pct", 0.0);
  }
  // Zero stands for an absent limit. The limit actually applied comes back in the fields ending in
  // Used and is reported with the results.
  r.dMaxDeviation_pct = value(in, "max_deviation_pct", 0.0);
  r.dMaxSpread = value(in, "max_spread", 0.0);
  o.status = UltrasonicCheckCal(&r, methods);
  o.values = {
      {"sos_calc", "m/s", r.dSosCalc}, {"u_sos_calc", "m/s", r.dU_SosCalc}, {"u_sos_band_pct", "%", r.dU_SosBand_pct},
      {"sos_mean", "m/s", r.dSosMean}, {"deviation_pct", "%", r.dDeviation_pct},
      {"deviation_in_u", "", r.dDeviationInU}, {"spread", "m/s", r.dSpread},
      {"max_deviation_pct", "%", r.dMaxDeviationUsed_pct}, {"max_spread", "m/s", r.dMaxSpreadUsed},
      {"pass", "", static_cast<double>(r.iPass)},
  };
  static const char* kPathNames[PELORIX_USM_MAX_PATHS] = {"deviation1_pct", "deviation2_pct", "deviation3_pct",
                                                          "deviation4_pct", "deviation5_pct", "deviation6_pct",
                                                          "deviation7_pct", "deviation8_pct"};
  // Only the paths measured get a column value, so rows with different numbers of paths differ in
  // length; the batch levels this out by name.
  for (int i = 0; i < in.paths; ++i) o.values.push_back({kPathNames[i], "%", r.adDeviation_pct[i]});
  addFlags(o, r.flags);
  addGasFlags(o, r.gasFlags);
}

// The common way for single runs and batch rows: read the texts, check what the device needs, stop
// if there is any error, then calculate. With volumeGiven the volume argument is an interval
// between two counter readings and takes the place of the volume key.
MeterOutcome computeWithVolume(const NamedTexts& texts, PelorixMethods methods, double volume, bool volumeGiven) {
  MeterOutcome o;
  std::memset(&o.run, 0, sizeof o.run);
  const Read in = readTexts(texts);
  o.run.iDevice = in.device;
  o.errors = in.errors;
  if (in.device == PELORIX_METER_LINEAR) {
    // Either pulse key counts as choosing pulses, so that a lone one is reported as incomplete and
    // not as a missing volume.
    const bool v = volumeGiven || given(in, "volume"), pulses = given(in, "pulses") || given(in, "meter_factor");
    if (v && pulses) o.errors.push_back("volume: give volume (or counter) or pulses with meter_factor, not both");
    if (!v && !pulses && !given(in, "counter")) o.errors.push_back("volume, counter or pulses with meter_factor: required");
    if (pulses && !(given(in, "pulses") && given(in, "meter_factor"))) o.errors.push_back("pulses and meter_factor: both required");
    // A single reading has no interval. The batch removes the counter key and sets volumeGiven
    // before it comes here, so this message concerns runs outside a counter batch.
    if (given(in, "counter") && !volumeGiven) o.errors.push_back("counter: a batch column (the interval is the difference of two rows)");
  }
  if ((in.device == PELORIX_METER_SONIC_TOROIDAL || in.device == PELORIX_METER_SONIC_CYLINDRICAL) && !given(in, "d"))
    o.errors.push_back("d: required (throat diameter)");
  // Past this line the required inputs are present and the composition is valid; the three
  // calculation functions rely on that and do not check again.
  if (!o.errors.empty()) return o;
  // Changes only this function's copy of the methods, which were passed by value.
  methods.iCstar = PELORIX_CSTAR_NONE;
  // Whatever is neither linear nor ultrasonic goes to the sonic calculation, so the device must
  // have been recognised beforehand.
  if (in.device == PELORIX_METER_LINEAR) linear(o, in, methods, volumeGiven ? volume : value(in, "volume", 0.0));
  else if (in.device == PELORIX_METER_ULTRASONIC) ultrasonic(o, in, methods);
  else sonic(o, in, methods);
  if (!o.errors.empty()) o.values.clear();  // a refused run has no results
  return o;
}

// Status numbers come from two sets; the meter's own texts are asked first and the range-check
// texts serve the numbers they do not cover.
std::string statusText(int status) {
  const char* t = Meter_StatusText(status);
  return t != nullptr ? t : RangeCheck_StatusText(status);
}

}  // namespace

bool isFieldMeter(const NamedTexts& texts) { return deviceLetter(deviceOfTexts(texts)) != 0; }

// Call it only for texts that isFieldMeter accepts, because an unknown device is not refused here.
MeterOutcome computeFieldMeter(const NamedTexts& texts, PelorixMethods methods) {
  return computeWithVolume(texts, methods, 0.0, false);
}

// A device name passed in replaces whatever the texts say; an empty one leaves them as they are.
// Removing the old entries first matters, as deviceOfTexts takes the first one it finds.
NamedTexts withDevice(const NamedTexts& texts, const std::string& device) {
  if (device.empty()) return texts;
  NamedTexts out;
  for (const auto& kv : texts)
    if (!sameKey(kv.first, "device")) out.push_back(kv);
  out.emplace_back("device", device);
  return out;
}

std::string fieldMeterKeysHelp() {
  std::string s = "Devices sonic (ISO 9300 toroidal throat), linear (turbine, rotary, diaphragm; AGA 7) and "
                  "ultrasonic (speed-of-sound check); keys (s, l, u: of which device):\n";
  for (const FieldKey& k : fieldKeys()) {
    char line[320];
    // snprintf cuts a line that would exceed the buffer; a longer meaning in the table needs a
    // larger buffer to show whole.
    std::snprintf(line, sizeof line, "  %-19s %-5s %-3s %s\n", k.name, k.unit, k.devices, k.meaning);
    s += line;
  }
  return s + "  inlet               -     s   static (default: p, T in the upstream pipe) or stagnation\n"
             "  sos1 .. sos8        m/s   u   measured speed of sound of each path\n";
}

bool fieldMeterBatch(const std::vector<CsvRecord>& records, char delimiter, PelorixMethods methods,
                     const std::string& device, std::string& out, int& rc) {
  // A false return means that the records are no batch of these meters, and it leaves out and rc
  // untouched, so the caller can still treat them as something else. At least a header and one row
  // are needed.
  if (records.size() < 2) return false;
  const std::vector<std::string>& header = records[0].fields;
  auto textsOf = [&](const CsvRecord& rec) {
    NamedTexts texts;
    // A short row yields just the keys it has cells for; the mismatch with the header is reported
    // later, when the row is calculated.
    for (std::size_t k = 0; k < header.size() && k < rec.fields.size(); ++k) texts.emplace_back(header[k], rec.fields[k]);
    return withDevice(texts, device);
  };
  int kind = -1;
  for (std::size_t i = 1; i < records.size(); ++i) {
    const int d = deviceOfTexts(textsOf(records[i]));
    const char letter = deviceLetter(d);
    if (letter == 0) return false;
    // Toroidal and cylindrical nozzles may share a batch, so both are counted as the toroidal
    // kind. Other mixtures make the function return false.
    const int k = letter == 's' ? PELORIX_METER_SONIC_TOROIDAL : d;
    if (kind >= 0 && k != kind) return false;  // one kind of meter a batch
    kind = k;
  }
  int counterColumn = -1;
  for (std::size_t k = 0; k < header.size(); ++k)
    if (sameKey(header[k], "counter")) counterColumn = static_cast<int>(k);

  // Result columns: those of the first row computed.
  struct Row {
    std::vector<std::string> cells;  // the input cells
    std::vector<MeterValue> values;
    std::vector<std::string> tail;   // status, status_text, flags, error
  };
  // Rows are held until the last one is calculated, because a later row can still add a result
  // column and the header has to come first.
  std::vector<Row> rows;
  std::vector<std::string> names;
  rc = 0;
  // NaN means that no counter reading has been seen yet.
  double previous = kNaN, totalV = 0.0, totalVb = 0.0, totalE = 0.0, totalM = 0.0;
  const bool totals = kind == PELORIX_METER_LINEAR;
  for (std::size_t i = 1; i < records.size(); ++i) {
    const CsvRecord& rec = records[i];
    MeterOutcome o;
    bool start = false;
    // Such a row leaves the previous reading alone, so the next good one covers the whole gap:
    // 100, a malformed row, then 130 gives an interval of 30.
    if (!rec.error.empty() || rec.fields.size() != header.size()) {
      o.errors.push_back(rec.error.empty() ? "the row has " + std::to_string(rec.fields.size()) + " cells, the header " +
                                                 std::to_string(header.size())
                                           : rec.error);
    } else if (counterColumn >= 0) {
      // The counter key is taken out because computeWithVolume receives the difference in its
      // place.
      NamedTexts rest;
      for (const auto& kv : textsOf(rec))
        if (!sameKey(kv.first, "counter")) rest.push_back(kv);
      const Parsed c = parseVolume(rec.fields[counterColumn]);
      if (!c.ok()) {
        o.errors.push_back("counter: " + c.error);
      } else if (std::isnan(previous)) {
        start = true;  // the first reading starts the count
        previous = c.value;
      } else if (c.value < previous) {
        o.errors.push_back("counter: the reading " + formatShortest(c.value) + " is below the one before (" +
                           formatShortest(previous) + "): a roll-over or reset is not guessed");
        // Counting goes on from the lower reading: 900, 20, 50 gives an error for the second row
        // and an interval of 30 for the third.
        previous = c.value;
      } else {
        o = computeWithVolume(rest, methods, c.value - previous, true);
        // Moves on even when the run was refused for another reason; the volume of that interval
        // is then missing from the totals.
        previous = c.value;
      }
    } else {
      o = computeWithVolume(textsOf(rec), methods, 0.0, false);
    }
    for (const MeterValue& v : o.values)  // the union of the rows' results, in order of appearance
      if (std::find(names.begin(), names.end(), v.name) == names.end()) names.push_back(v.name);
    // Doubtful rows are included in the totals; only refused rows and the starting reading add
    // nothing.
    if (totals && o.errors.empty()) {
      for (const MeterValue& v : o.values) {
        if (std::strcmp(v.name, "volume") == 0) totalV += v.value;
        if (std::strcmp(v.name, "volume_base") == 0) totalVb += v.value;
        if (std::strcmp(v.name, "energy") == 0) totalE += v.value;
        if (std::strcmp(v.name, "mass") == 0) totalM += v.value;
      }
    }
    Row row;
    row.cells = rec.fields;
    // Padding or cutting to the header's width keeps the result columns aligned for malformed rows
    // too.
    row.cells.resize(header.size());
    row.values = o.values;
    std::string flags, errors;
    for (const std::string& f : o.flags) flags += (flags.empty() ? "" : " ") + f;
    for (const std::string& e : o.errors) errors += (errors.empty() ? "" : "; ") + e;
    // A refused row has an empty status and its reasons in the error column; the first counter
    // reading shows the word start in place of a status text.
    row.tail = {start ? "" : (o.errors.empty() ? std::to_string(o.status) : ""),
                start ? "start" : (o.errors.empty() ? statusText(o.status) : ""), flags, errors};
    rows.push_back(row);
    const int code = start ? 0 : (o.errors.empty() ? (o.doubtful ? kExitDoubtful : 0) : kExitBadInput);
    // The whole batch reports its worst row; a starting reading counts as fine.
    if (code > rc) rc = code;
  }
  std::vector<std::string> h = header;
  // The prefix keeps a result apart from an input column of the same name, such as volume and
  // out.volume.
  for (const std::string& n : names) h.push_back("out." + n);
  h.insert(h.end(), {"status", "status_text", "flags", "error"});
  appendCsvRecord(out, h, delimiter);
  for (const Row& row : rows) {
    std::vector<std::string> line = row.cells;
    for (const std::string& n : names) {
      std::string cell;
      for (const MeterValue& v : row.values)
        if (n == v.name && std::isfinite(v.value)) cell = formatShortest(v.value);
      line.push_back(cell);
    }
    line.insert(line.end(), row.tail.begin(), row.tail.end());
    appendCsvRecord(out, line, delimiter);
  }
  // The total row follows the same column layout as the others. The volume in cubic feet is
  // converted from the summed base volume, and results for which a sum has no meaning, such as Z,
  // stay empty.
  if (totals) {
    std::vector<std::string> line(header.size());
    if (!line.empty()) line[0] = "total";
    for (const std::string& n : names) {
      if (n == "volume") line.push_back(formatShortest(totalV));
      else if (n == "volume_base") line.push_back(formatShortest(totalVb));
      else if (n == "volume_base_ft3") line.push_back(formatShortest(totalVb * kCubicFootPerCubicMetre));
      else if (n == "energy") line.push_back(formatShortest(totalE));
      else if (n == "mass") line.push_back(formatShortest(totalM));
      else line.push_back("");
    }
    // Fills the four closing columns, with the word total as the status text, so a reader can tell
    // this line from a meter run.
    line.insert(line.end(), {"", "total", "", ""});
    appendCsvRecord(out, line, delimiter);
  }
  return true;
}

}  // namespace pelorix::cli
