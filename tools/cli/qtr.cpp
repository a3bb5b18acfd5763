/*
 * Turns CSV samples and configuration events into hourly and daily quantity records, checks stored
 * records by computing them again, and writes corrections beside them. At the centre, produceQtr
 * feeds events and samples to a PelorixQtrRun, drains its log and records, and hands finished text
 * lines to the caller's sinks. runQtr ties the sinks to files, runVerify to a line-by-line
 * comparison, and runCorrect uses them to collect re-integrated records. Log, records and
 * corrections are hash chains seeded from the bytes of config.json, so a changed byte there breaks
 * all three. addQtrCommands comes before parsing, runQtrCommands after it.
 */
#include "cli/qtr.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <tuple>
#include <sstream>

#include <date/date.h>
#include <date/tz.h>
#include <nlohmann/json.hpp>

#include "cli/file_digest.hpp"
#include "cli/provenance.hpp"

namespace pelorix::cli {

namespace {

// Exit codes of the commands. Doubtful stands for a finished run with a failed IMV and for stored
// records that do not verify; bad input also covers files that cannot be opened or written.
constexpr int kExitOk = 0;
constexpr int kExitDoubtful = 1;
constexpr int kExitBadInput = 2;

using ojson = nlohmann::ordered_json;

// ---- time -------------------------------------------------------------------------------

std::string formatUtc(int64_t t) {
  return date::format("%FT%TZ", date::sys_seconds{std::chrono::seconds{t}});
}

// Local time with its offset, made by shifting the instant and formatting it as if it were UTC.
// For t = 0 and an offset of -21600 s this gives 1969-12-31T18:00:00-06:00. The sign is printed
// apart from the absolute value, so that -12600 s becomes -03:30 and the minutes carry no sign of
// their own.
std::string formatLocal(int64_t t, int32_t offset_s) {
  const std::string local = date::format("%FT%T", date::sys_seconds{std::chrono::seconds{t + offset_s}});
  const int32_t a = std::abs(offset_s);
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset_s < 0 ? '-' : '+', a / 3600, (a % 3600) / 60);
  return local + zone;
}

// UTC seconds of "2026-03-02T15:00:00Z" (the Z, or a space for the T, may be left out) or of
// a whole number of seconds since 1970.
bool parseUtc(std::string_view s, int64_t& t) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  if (s.empty()) return false;
  // A minus sign in first place belongs to a number of seconds before 1970, so only one found
  // later marks a calendar date. In the branch for seconds, t may already be overwritten when the
  // range test fails; callers must not use it after false.
  if (s.find('-', 1) == std::string_view::npos) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), t);
    // 1900-01-01 to 2200-01-01, the span of the time-zone rules
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && t >= -2208988800LL && t < 7258118400LL;
  }
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
  char sep = 0;
  int used = 0;
  // %n stores how many characters were read and does not count among the seven conversions. It is
  // what lets the next test refuse trailing text: 2026-03-02T15:00:00Z has 20 characters, used is
  // 19, and the one left over must be the Z.
  if (std::sscanf(std::string(s).c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &sep, &h, &mi, &se, &used) != 7)
    return false;
  if ((sep != 'T' && sep != ' ') || (used != static_cast<int>(s.size()) && !(used + 1 == static_cast<int>(s.size()) && s.back() == 'Z')))
    return false;
  const date::year_month_day ymd{date::year{y}, date::month{static_cast<unsigned>(mo)}, date::day{static_cast<unsigned>(d)}};
  // ok() refuses days that the calendar lacks, such as 30 February. A second of 60 is refused too,
  // so leap seconds have no representation here.
  if (!ymd.ok() || y < 1900 || y >= 2200 || h > 23 || mi > 59 || se > 59 || h < 0 || mi < 0 || se < 0) return false;
  t = std::chrono::duration_cast<std::chrono::seconds>(date::sys_days{ymd}.time_since_epoch()).count() + h * 3600 +
      mi * 60 + se;
  return true;
}

// The UTC-offset rules of a time-zone name from 1900 to 2200 (the system's tz database).
bool zoneRules(const std::string& name, std::vector<PelorixQtrOffset>& rules, std::string& error) {
  rules.clear();
  // No rules at all means UTC; the empty list is passed on to the run as it is.
  if (name.empty() || name == "UTC") return true;
  try {
    const date::time_zone* zone = date::locate_zone(name);
    auto t = date::sys_seconds{date::sys_days{date::year{1900} / 1 / 1}.time_since_epoch()};
    const auto last = date::sys_seconds{date::sys_days{date::year{2200} / 1 / 1}.time_since_epoch()};
    // Walks from one interval of constant rules to the next, each starting where the last one
    // ended. The size limit and the test for an end that does not advance keep the loop finite
    // whatever the database returns.
    while (t < last && rules.size() < 4000) {
      const date::sys_info info = zone->get_info(t);
      const auto offset = static_cast<int32_t>(info.offset.count());
      // The database also starts a new interval when only the abbreviation or the daylight-saving
      // part changes. Such intervals are merged, so each entry is a real change of offset, with
      // the UTC second from which it holds.
      if (rules.empty() || rules.back().iOffset_s != offset) rules.push_back({t.time_since_epoch().count(), offset});
      if (info.end <= t) break;
      t = info.end;
    }
    return true;
  } catch (const std::exception& e) {
    error = "time_zone: " + name + " is not in the time-zone database (" + e.what() + ")";
    return false;
  }
}

// ---- configuration ----------------------------------------------------------------------

bool choice(const ojson& j, const char* key, const std::vector<std::string>& names, int& out, std::string& error) {
  // An absent key leaves out as it was, which is how the defaults set earlier survive. The stored
  // value is the position in names, so the order of a caller's list must match the numbering of
  // the field it fills: for {"si", "us"}, "us" stores 1.
  if (!j.contains(key)) return true;
  if (!j[key].is_string()) {
    error = std::string(key) + " must be a string";
    return false;
  }
  const std::string v = j[key].get<std::string>();
  for (size_t k = 0; k < names.size(); ++k)
    if (v == names[k]) {
      out = static_cast<int>(k);
      return true;
    }
  error = std::string(key) + ": '" + v + "' is none of the choices";
  return false;
}

// Cuts to size - 1 bytes and always terminates, so size must be at least 1. The callers refuse
// longer texts beforehand, because a text cut here would enter the records without notice.
void copyText(char* to, size_t size, const std::string& from) {
  const size_t n = std::min(size - 1, from.size());
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// The position of a name is its index in dNG_Compents: "ethane" is the fourth name and fills
// element 3. Reordering the list would assign mole percents to the wrong components.
const char* const kComponentNames[NUMBEROFCOMPONENTS] = {
    "methane", "nitrogen", "carbon dioxide", "ethane", "propane", "water", "hydrogen sulfide",
    "hydrogen", "carbon monoxide", "oxygen", "isobutane", "n-butane", "isopentane", "n-pentane",
    "n-hexane", "n-heptane", "n-octane", "n-nonane", "n-decane", "helium", "argon"};

// Copies the named constants into the flow record by way of a table that holds, for each key, a
// pointer to its field. Keys that are absent keep what the default configuration put there, and an
// unknown key is an error, so that a misspelt constant cannot silently leave a default in force.
bool readMeter(const ojson& m, FlowParSTRUCT& f, std::string& error) {
  struct Num {
    const char* key;
    double* d;
    int* i;
  };
  // Each row sets exactly one of the two pointers; the one that is set decides whether a whole
  // number is demanded.
  const Num nums[] = {{"dCbtj", nullptr, &f.dCbtj},           {"dPb_M", &f.dPb_M, nullptr},
                      {"dTb_M", &f.dTb_M, nullptr},           {"dPatm", &f.dPatm, nullptr},
                      {"dPtmode", nullptr, &f.dPtmode},       {"dPipeType", nullptr, &f.dPipeType},
                      {"dPipeD", &f.dPipeD, nullptr},         {"dPipeMaterial", nullptr, &f.dPipeMaterial},
                      {"dOrificeD", &f.dOrificeD, nullptr},   {"dOrificeMaterial", nullptr, &f.dOrificeMaterial},
                      {"dMeterFactor", &f.dMeterFactor, nullptr}};  // m³ per pulse of a linear meter
  for (auto it = m.begin(); it != m.end(); ++it) {
    if (it.key() == "dNG_Compents") {
      if (!it->is_object()) {
        error = "meter.dNG_Compents must be an object of component names and mole percent";
        return false;
      }
      for (auto c = it->begin(); c != it->end(); ++c) {
        // Names are compared exactly, including case and the spaces inside them.
        const auto* name = std::find_if(std::begin(kComponentNames), std::end(kComponentNames),
                                        [&](const char* n) { return c.key() == n; });
        if (name == std::end(kComponentNames) || !c->is_number()) {
          error = "meter.dNG_Compents: '" + c.key() + "' is no component with a number";
          return false;
        }
        f.dNG_Compents[name - std::begin(kComponentNames)] = c->get<double>();
      }
      continue;
    }
    const auto* n = std::find_if(std::begin(nums), std::end(nums), [&](const Num& x) { return it.key() == x.key; });
    if (n == std::end(nums) || !it->is_number()) {
      error = "meter: '" + it.key() + "' is no constant of the orifice road with a number";
      return false;
    }
    if (n->d) {
      *n->d = it->get<double>();
    } else {
      // The JSON library tells 2 from 2.0: the second is a floating-point number and is refused
      // for a code field, rather than being cut to an integer.
      if (!it->is_number_integer()) {
        error = "meter." + it.key() + " must be a whole number";
        return false;
      }
      *n->i = it->get<int>();
    }
  }
  return true;
}

// The order of inputs gives the index in both arrays: hw 0, pf 1, tf 2. An input that is not named
// keeps its default mode.
bool readSubstitution(const ojson& s, PelorixQtrConfig& c, std::string& error) {
  const char* const inputs[3] = {"hw", "pf", "tf"};
  for (auto it = s.begin(); it != s.end(); ++it) {
    const auto* k = std::find_if(std::begin(inputs), std::end(inputs), [&](const char* n) { return it.key() == n; });
    if (k == std::end(inputs)) {
      error = "substitution: '" + it.key() + "' is none of hw, pf, tf";
      return false;
    }
    const auto i = static_cast<size_t>(k - std::begin(inputs));
    if (it->is_string() && *it == "none") {
      c.aiSubstitution[i] = PELORIX_QTR_SUBSTITUTE_NONE;
    } else if (it->is_string() && *it == "last_good") {
      c.aiSubstitution[i] = PELORIX_QTR_SUBSTITUTE_LAST_GOOD;
    } else if (it->is_object() && it->size() == 1 && it->contains("fixed") && (*it)["fixed"].is_number()) {
      // The size test above refuses an object with further keys beside "fixed". The substitute
      // value is written only in this mode; in the others it keeps its default.
      c.aiSubstitution[i] = PELORIX_QTR_SUBSTITUTE_FIXED;
      c.adSubstitute[i] = (*it)["fixed"].get<double>();
    } else {
      error = "substitution." + it.key() + " must be \"none\", \"last_good\" or {\"fixed\": value}";
      return false;
    }
  }
  return true;
}

// ---- records ----------------------------------------------------------------------------

struct Field {
  const char* name;
  // Pointers to members, exactly one of them set per row. recordJson and recordFromJson walk the
  // same table, so a field added there is written and read back without further code. Its position
  // fixes the order of the keys, and with it the hashed bytes of every line.
  double PelorixQtrRecord::*d;
  int64_t PelorixQtrRecord::*i;
};
// The numeric fields of a record in the order of the files.
const Field kFields[] = {
    {"samples", nullptr, &PelorixQtrRecord::nSamples},
    {"flowing_samples", nullptr, &PelorixQtrRecord::nFlowing},
    {"flow_time_s", &PelorixQtrRecord::dFlowTime_s, nullptr},
    {"no_data_s", &PelorixQtrRecord::dNoData_s, nullptr},
    {"iv", &PelorixQtrRecord::dIV, nullptr},
    {"dpiv", &PelorixQtrRecord::dDPIV, nullptr},
    {"average_extension", &PelorixQtrRecord::dExtension, nullptr},
    {"hw", &PelorixQtrRecord::dHw, nullptr},
    {"pf", &PelorixQtrRecord::dPf, nullptr},
    {"tf", &PelorixQtrRecord::dTf, nullptr},
    {"hw_imv", &PelorixQtrRecord::dHwImv, nullptr},
    {"pf_imv", &PelorixQtrRecord::dPfImv, nullptr},
    {"tf_imv", &PelorixQtrRecord::dTfImv, nullptr},
    {"imv", &PelorixQtrRecord::dIMV, nullptr},
    {"volume_m3", &PelorixQtrRecord::dVolume, nullptr},
    {"energy_MJ", &PelorixQtrRecord::dEnergy, nullptr},
    {"mass_kg", &PelorixQtrRecord::dMass, nullptr},
    {"volume_reference_m3", &PelorixQtrRecord::dVolumeRef, nullptr},
    {"averaging_error", &PelorixQtrRecord::dAveragingError, nullptr},
    {"fault_flow_time_s", &PelorixQtrRecord::dFaultFlowTime_s, nullptr},
    {"fault_iv", &PelorixQtrRecord::dFaultIV, nullptr},
    {"fault_volume_m3", &PelorixQtrRecord::dFaultVolume, nullptr},
    {"first_record", nullptr, &PelorixQtrRecord::lFirst},
    {"last_record", nullptr, &PelorixQtrRecord::lLast},
    {"config_version", nullptr, &PelorixQtrRecord::lConfigVersion},
    {"rd", &PelorixQtrRecord::dRd, nullptr},
    {"hv_MJPerM3", &PelorixQtrRecord::dHv, nullptr},
};

// Pairs a flag bit with its word for the text column. A bit without an entry is missing from the
// text but is still kept in flag_bits.
struct FlagName {
  uint32_t bit;
  const char* name;
};
const FlagName kFlagNames[] = {
    {PELORIX_QTR_NO_FLOW, "no_flow"},
    {PELORIX_QTR_NO_DATA, "no_data"},
    {PELORIX_QTR_SUBSTITUTED, "substituted"},
    {PELORIX_QTR_CUT_BY_CHANGE, "cut_by_change"},
    {PELORIX_QTR_PARTIAL, "partial"},
    {PELORIX_QTR_IMV_FAILED, "imv_failed"},
    {PELORIX_QTR_ASSUMED_NO_FLOW_MEANS, "assumed_no_flow_means"},
    {PELORIX_QTR_CONTRACT_HOUR_CHANGED, "contract_hour_changed"},
    {PELORIX_QTR_ASSUMED_DAILY_WEIGHTING, "assumed_daily_weighting"},
    {PELORIX_QTR_REJECTED_SAMPLES, "rejected_samples"},
    {PELORIX_QTR_CORRECTED, "corrected"},
    {PELORIX_QTR_LIVE_ENERGY, "live_energy"},
};

// Joins the words in table order with a vertical bar, which keeps them in one CSV field. With
// NO_DATA and PARTIAL set the text is no_data|partial; with no flag it is empty.
std::string flagText(uint32_t flags) {
  std::string s;
  for (const FlagName& f : kFlagNames)
    if (flags & f.bit) s += (s.empty() ? "" : "|") + std::string(f.name);
  return s;
}

// JSON has no NaN or infinity, so such a value is stored as null. recordFromJson turns null back
// into NaN.
ojson number(double v) { return std::isfinite(v) ? ojson(v) : ojson(nullptr); }

// Builds the stored form of a record. Keys keep their insertion order in ordered_json, which
// matters because the line is hashed and later compared byte for byte: moving or renaming a key
// here makes runVerify report a difference on records already stored. The sequence number and the
// hashes are added by Chain.
ojson recordJson(const PelorixQtrRecord& r, const QtrSetup& setup, const std::string& configHash) {
  ojson j;
  j["record"] = r.lRecord;
  j["kind"] = r.iKind == PELORIX_QTR_DAILY ? "daily" : "hourly";
  j["meter_id"] = setup.config.szMeterId;
  j["device_id"] = setup.config.szDeviceId;
  j["company"] = setup.config.szCompany;
  j["start"] = formatUtc(r.tStart);
  j["end"] = formatUtc(r.tEnd);
  j["local_start"] = formatLocal(r.tStart, r.iOffsetStart_s);
  j["offset_s"] = r.iOffsetStart_s;
  j["config_sha256"] = configHash;
  j["quantity_basis"] = "IV";
  // Reals go through number() for the sake of NaN; the integer fields are written directly.
  for (const Field& f : kFields) j[f.name] = f.d ? number(r.*f.d) : ojson(r.*f.i);
  if (setup.config.iRoad == PELORIX_QTR_ROAD_LINEAR) {  // the volume comes from the pulse total
    j["quantity_basis"] = "pulses";
    j["pulses"] = number(r.dPulses);
  }
  j["status"] = r.lStatus;
  j["flags"] = flagText(r.uFlags);
  j["flag_bits"] = r.uFlags;
  return j;
}

// Restores a record from its stored line. Only what the calculation needs is read; the identifying
// texts and hashes are not part of the record struct. A missing key or a wrong type throws inside
// and ends as false, with r possibly half filled.
bool recordFromJson(const ojson& j, PelorixQtrRecord& r) {
  try {
    r = PelorixQtrRecord{};
    // Clears r first, so members that the line does not carry are zero rather than left from the
    // previous record.
    r.lRecord = j.at("record").get<int64_t>();
    r.iKind = j.at("kind") == "daily" ? PELORIX_QTR_DAILY : PELORIX_QTR_PERIOD;
    if (!parseUtc(j.at("start").get<std::string>(), r.tStart) || !parseUtc(j.at("end").get<std::string>(), r.tEnd))
      return false;
    r.iOffsetStart_s = j.at("offset_s").get<int32_t>();
    for (const Field& f : kFields) {
      // A null is accepted for a real field and becomes NaN. In an integer field it makes the
      // conversion throw, and the record is refused.
      const ojson& v = j.at(f.name);
      if (f.d)
        r.*f.d = v.is_null() ? std::nan("") : v.get<double>();
      else
        r.*f.i = v.get<int64_t>();
    }
    if (j.contains("pulses")) r.dPulses = j["pulses"].is_null() ? std::nan("") : j["pulses"].get<double>();
    r.lStatus = j.at("status").get<int32_t>();
    // The flags are taken from the bits, not from the text, since the text leaves out bits that
    // have no name.
    r.uFlags = j.at("flag_bits").get<uint32_t>();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Report units of the quantities: m³, MJ, kg, or US Mcf (10³ ft³, 1 ft³ = 0.028316846592 m³),
// MMBtu (10⁶ International Table Btu, 1 Btu = 1.05505585262 kJ) and lbm (0.45359237 kg). The
// volume stays at the base conditions of the meter's reference code: only its unit changes.
struct ReportUnits {
  // SI quantity in one report unit; a value is divided by it, not multiplied.
  double m3PerVolume, MJPerEnergy, kgPerMass;
};
constexpr ReportUnits kSiReport{1.0, 1.0, 1.0};
// One Mcf is 28.316846592 m³ and one MMBtu is 1055.05585262 MJ. A volume of 1000 m³ is thus
// reported as 1000 / 28.316846592 = 35.31467 Mcf.
constexpr ReportUnits kUsReport{1e3 * 0.028316846592, 1e6 * 1.05505585262e-3, 0.45359237};

// The report line of a record: quantities to 5 decimals, averages to 3 (values stay unrounded in
// qtr.jsonl, in m³, MJ and kg).
std::string csvHeader(bool us) {
  // The columns must stay in the order in which csvLine writes them; nothing ties the two together
  // but their order. Only the unit names differ between the two headers.
  return us ? "record,start_utc,end_utc,local_start,flow_time_s,iv,average_extension,hw,pf,tf,imv,volume_Mcf,"
              "energy_MMBtu,mass_lbm,no_data_s,fault_flow_time_s,fault_volume_Mcf,averaging_error,status,flags,"
              "config_sha256"
            : "record,start_utc,end_utc,local_start,flow_time_s,iv,average_extension,hw,pf,tf,imv,volume_m3,energy_MJ,"
              "mass_kg,no_data_s,fault_flow_time_s,fault_volume_m3,averaging_error,status,flags,config_sha256";
}

// Formats one report line. A value that is not finite gives an empty field, so the number of
// columns never changes.
std::string csvLine(const PelorixQtrRecord& r, const std::string& hash, bool us) {
  const ReportUnits& u = us ? kUsReport : kSiReport;
  auto fixed = [](double v, int decimals) {
    if (!std::isfinite(v)) return std::string();
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return std::string(b);
  };
  // Nine significant digits for values that can be far below 1. With five decimals 0.0000123456
  // would shrink to 0.00001, while this form prints 1.23456e-05.
  auto general = [](double v) {
    if (!std::isfinite(v)) return std::string();
    char b[64];
    std::snprintf(b, sizeof b, "%.9g", v);
    return std::string(b);
  };
  // The IMV is volume per unit of IV, so it is divided by the volume unit just as the volume is;
  // IV times IMV then still gives the reported volume, apart from rounding.
  std::string s = std::to_string(r.lRecord) + "," + formatUtc(r.tStart) + "," + formatUtc(r.tEnd) + "," +
                  formatLocal(r.tStart, r.iOffsetStart_s) + "," + fixed(r.dFlowTime_s, 5) + "," + fixed(r.dIV, 5) +
                  "," + fixed(r.dExtension, 5) + "," + fixed(r.dHw, 3) + "," + fixed(r.dPf, 3) + "," +
                  fixed(r.dTf, 3) + "," + general(r.dIMV / u.m3PerVolume) + "," + fixed(r.dVolume / u.m3PerVolume, 5) + "," +
                  fixed(r.dEnergy / u.MJPerEnergy, 5) +
                  "," + fixed(r.dMass / u.kgPerMass, 5) + "," + fixed(r.dNoData_s, 5) + "," +
                  fixed(r.dFaultFlowTime_s, 5) + "," + fixed(r.dFaultVolume / u.m3PerVolume, 5) + "," + general(r.dAveragingError) + "," + std::to_string(r.lStatus) +
                  "," + flagText(r.uFlags) + "," + hash;
  return s;
}

// ---- hash chain -------------------------------------------------------------------------

constexpr std::string_view kHashKey = ",\"hash\":\"";

// A JSON-lines file whose every line carries its sequence number, the hash of the line before
// (the seed for the first) and its own hash: SHA-256 of the previous hash, a line feed and the
// line's bytes up to ,"hash".
class Chain {
 public:
  // seq is the number of the last line already written, so a new chain starts with 0 and its first
  // line gets 1. To continue a stored chain, the caller passes the hash and the number of its last
  // line. The counter name is kept as a pointer and must outlive the chain.
  Chain(LineSink sink, std::string seed, const char* counter, int64_t seq = 0)
      : sink_(std::move(sink)), prev_(std::move(seed)), counter_(counter), seq_(seq) {}
  // Appends one record to the chain. The counter comes first and the previous hash last, so that
  // the record's own hash can be added behind them as plain text.
  void write(ojson j) {
    ojson line;
    line[counter_] = ++seq_;
    for (auto it = j.begin(); it != j.end(); ++it) line[it.key()] = *it;
    line["prev"] = prev_;
    std::string text = line.dump();
    // The hash covers the text without the closing brace, because this is exactly what stands
    // before ,"hash" in the finished line. checkChain can then cut the line at that point and hash
    // the bytes as they are, with no need to rebuild the JSON.
    text.pop_back();  // the closing brace
    const std::string hash = sha256Hex(prev_ + "\n" + text);
    text.append(kHashKey).append(hash).append("\"}");
    prev_ = hash;
    // With an empty sink the chain still advances; only the output is dropped.
    if (sink_) sink_(text);
  }
  const std::string& last() const { return prev_; }

 private:
  LineSink sink_;
  std::string prev_;
  const char* counter_;
  int64_t seq_;
};

// ---- input files ------------------------------------------------------------------------

// Splits one CSV line; a field may be quoted with "" for a quote inside.
std::vector<std::string> splitCsv(std::string_view line) {
  // The text a,"b ""x""",c gives the three fields a, b "x" and c. An empty line gives one empty
  // field, and a comma at the end adds an empty last one.
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // A doubled quote must be tested before a single one, or the first of the pair would end the
      // quoted part.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cur += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cur += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// Reads a whole field as a number, without regard to the locale. Text after the number makes it
// fail, so "1.5 kPa" is refused and not read as 1.5. Since an empty field succeeds with NaN, a
// caller that needs a value must test for it, as readEvents does for the new value.
bool parseNumber(std::string_view s, double& v) {
  while (!s.empty() && (s.front() == ' ')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  if (s.empty()) {
    v = std::nan("");  // an empty field is a failed reading
    return true;
  }
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Reads all events into memory and stops at the first bad line. The header must match in names and
// order, since the fields are then taken by position.
bool readEvents(const std::string& path, std::vector<PelorixQtrEvent>& events, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> head = splitCsv(line);
  const std::vector<std::string> want = {"t_utc", "parameter", "old", "new", "user", "reason"};
  if (head != want) {
    error = path + ": the header must be t_utc,parameter,old,new,user,reason";
    return false;
  }
  for (int n = 2; std::getline(in, line); ++n) {
    if (line.empty() || line == "\r") continue;
    const std::vector<std::string> f = splitCsv(line);
    PelorixQtrEvent e{};
    // The old value may be empty and is then NaN, which the log shows as null. A change without a
    // new value has no meaning, so that one must be finite.
    if (f.size() != 6 || !parseUtc(f[0], e.t) || !parseNumber(f[2], e.dOld) || !parseNumber(f[3], e.dNew) ||
        !std::isfinite(e.dNew)) {
      error = path + ": line " + std::to_string(n) + ": needs a time, a parameter, old and new numbers, user, reason";
      return false;
    }
    // Texts that would not fit with their terminator are refused here, so that copyText below
    // cannot shorten them.
    if (f[1].size() >= sizeof e.szParameter || f[4].size() >= sizeof e.szUser || f[5].size() >= sizeof e.szReason) {
      error = path + ": line " + std::to_string(n) + ": a text is longer than 63 bytes";
      return false;
    }
    // produceQtr goes through the events with a single index and never looks back, so the order is
    // a condition of its work. Equal times are allowed and later form one change.
    if (!events.empty() && e.t < events.back().t) {
      error = path + ": line " + std::to_string(n) + ": events must be in time order";
      return false;
    }
    copyText(e.szParameter, sizeof e.szParameter, f[1]);
    copyText(e.szUser, sizeof e.szUser, f[4]);
    copyText(e.szReason, sizeof e.szReason, f[5]);
    events.push_back(e);
  }
  return true;
}

// Reads samples line by line: the columns t_utc, hw, pf, tf, and optionally flags, rd (live
// relative density) and hv (live superior heating value, MJ/m³), in any order; an empty rd or hv
// is no live reading.
class SampleReader {
 public:
  // Maps each known column to its place in the file. For the header hw,t_utc,pf,tf, column_[0]
  // (t_utc) becomes 1 and column_[1] (hw) becomes 0; an absent optional column stays -1.
  bool open(const std::string& path, std::string& error) {
    path_ = path;
    in_.open(path);
    if (!in_) {
      error = path + ": cannot be read";
      return false;
    }
    std::string head;
    std::getline(in_, head);
    if (!head.empty() && head.back() == '\r') head.pop_back();
    const std::vector<std::string> names = splitCsv(head);
    const char* const known[kColumns] = {"t_utc", "hw", "pf", "tf", "flags", "rd", "hv", "pulses"};
    for (int& c : column_) c = -1;
    for (size_t k = 0; k < names.size(); ++k) {
      const auto* at = std::find_if(std::begin(known), std::end(known), [&](const char* n) { return names[k] == n; });
      // Unknown and repeated names are both refused. Hence a header that passes has at most
      // kColumns names, and every field of a valid line fits into the array in next().
      if (at == std::end(known) || column_[at - std::begin(known)] >= 0) {
        error = path + ": column '" + names[k] + "' is unknown or given twice (t_utc,hw,pf,tf[,flags][,rd][,hv][,pulses])";
        return false;
      }
      column_[at - std::begin(known)] = static_cast<int>(k);
    }
    if (column_[0] < 0 || column_[1] < 0 || column_[2] < 0 || column_[3] < 0) {
      error = path + ": the header must name t_utc, hw, pf and tf (and may name flags, rd, hv, pulses)";
      return false;
    }
    width_ = static_cast<int>(names.size());
    return true;
  }
  // 1 a sample, 0 the end, -1 a bad line (error set).
  int next(PelorixQtrSample& s, std::string& error) {
    for (;;) {
      if (!std::getline(in_, line_)) return 0;
      // Blank lines count as well, so the numbers in messages match the file.
      ++lineNo_;
      if (!line_.empty() && line_.back() == '\r') line_.pop_back();
      if (!line_.empty()) break;
    }
    // The fields are views into line_, valid until the next line is read. Unlike splitCsv, this
    // split copies nothing and knows no quotes, which suffices for times and numbers.
    std::string_view v(line_);
    std::string_view f[kColumns];
    int n = 0;
    for (;;) {
      const size_t comma = v.find(',');
      // Fields beyond the array are counted but not stored; the comparison of n with width_ then
      // refuses the line.
      if (n < kColumns) f[n] = v.substr(0, comma);
      ++n;
      if (comma == std::string_view::npos) break;
      v.remove_prefix(comma + 1);
    }
    s = PelorixQtrSample{};
    double flags = 0, rd = 0, hv = 0, pulses = 0;
    auto field = [&](int c) { return f[column_[c]]; };
    // The width is tested first and the chain stops at the first failure, so field() looks only at
    // fields that the line really has. An empty hw, pf or tf passes as NaN, a failed reading. An
    // empty flags field does not pass: its NaN fails the test for 0 or more.
    const bool ok = n == width_ && parseUtc(field(0), s.t) && parseNumber(field(1), s.dHw) &&
                    parseNumber(field(2), s.dPf) && parseNumber(field(3), s.dTf) &&
                    (column_[4] < 0 || (parseNumber(field(4), flags) && flags >= 0 && flags <= 255 &&
                                        flags == std::floor(flags))) &&
                    (column_[5] < 0 || parseNumber(field(5), rd)) && (column_[6] < 0 || parseNumber(field(6), hv)) &&
                    (column_[7] < 0 || parseNumber(field(7), pulses));
    if (!ok) {
      // lineNo_ counts the lines after the header, hence the 1 added.
      error = path_ + ": line " + std::to_string(lineNo_ + 1) + ": a time and numbers in every column are needed";
      return -1;
    }
    // Only the three bits for bad inputs are taken from the file. The bits for live rd and hv are
    // set below from the readings themselves, so a file cannot claim a live value that it does not
    // give.
    s.uFlags = static_cast<uint32_t>(flags) & (PELORIX_QTR_BAD_HW | PELORIX_QTR_BAD_PF | PELORIX_QTR_BAD_TF);
    if (column_[5] >= 0 && std::isfinite(rd)) {
      s.dRd = rd;
      s.uFlags |= PELORIX_QTR_LIVE_RD;
    }
    // An empty pulses field reaches the run as NaN; without the column the member keeps its
    // initial value.
    if (column_[7] >= 0) s.dPulses = pulses;
    if (column_[6] >= 0 && std::isfinite(hv)) {
      s.dHv = hv;
      s.uFlags |= PELORIX_QTR_LIVE_HV;
    }
    return 1;
  }

 private:
  static constexpr int kColumns = 8;
  std::string path_, line_;
  std::ifstream in_;
  int column_[kColumns] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int width_ = 0;
  int64_t lineNo_ = 0;
};

// These words are part of the hashed log lines. With a changed word, logs stored earlier would no
// longer equal their recomputation in runVerify.
const char* logType(int type) {
  switch (type) {
    case PELORIX_QTR_LOG_CHANGE: return "change";
    case PELORIX_QTR_LOG_NO_DATA: return "no_data";
    case PELORIX_QTR_LOG_SUBSTITUTION: return "substitution";
    case PELORIX_QTR_LOG_REJECTED: return "rejected_sample";
    case PELORIX_QTR_LOG_REFUSED_CHANGE: return "refused_change";
    default: return "other";
  }
}

std::string readFile(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Hashes the configuration the run has at this moment, so a caller that wants the hash of a
// version must ask while that version is in force. The first call obtains the length, the second
// fills a buffer with one byte more for the terminator, which is cut off before hashing.
std::string configHashOf(PelorixQtrRun* run) {
  const int n = PelorixQtr_ConfigText(run, nullptr, 0);
  std::string text(static_cast<size_t>(n) + 1, '\0');
  PelorixQtr_ConfigText(run, text.data(), n + 1);
  text.resize(static_cast<size_t>(n));
  return sha256Hex(text);
}

// The content of config.json: the program's identification and the run's parameters, split from
// key=value lines at the first equals sign. The hash is taken from the unsplit text, so it equals
// configHashOf for the same state of the run.
ojson snapshotJson(PelorixQtrRun* run, const QtrSetup& setup) {
  const int n = PelorixQtr_ConfigText(run, nullptr, 0);
  std::string text(static_cast<size_t>(n) + 1, '\0');
  PelorixQtr_ConfigText(run, text.data(), n + 1);
  text.resize(static_cast<size_t>(n));
  ojson parameters = ojson::object();
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    parameters[line.substr(0, eq)] = line.substr(eq + 1);
  }
  ojson j;
  j["software"] = "pelorix";
  j["version"] = libraryVersion();
  j["build"] = buildText();
  j["time_zone"] = setup.timeZone.empty() ? "UTC" : setup.timeZone;
  j["parameters"] = parameters;
  // The key is written only for US reports; a snapshot without it means SI.
  if (setup.usReport) j["report_units"] = "us";  // the report CSVs only; the records stay SI
  j["config_sha256"] = sha256Hex(text);
  return j;
}

}  // namespace

// Reads the file and leaves the rest to readQtrConfigText, where path serves only as the prefix of
// messages.
bool readQtrConfig(const std::string& path, QtrSetup& setup, std::string& error) {
  bool ok = false;
  const std::string text = readFile(path, ok);
  if (!ok) {
    error = path + ": cannot be read";
    return false;
  }
  return readQtrConfigText(text, path, setup, error);
}

// Fills setup from JSON text in a fixed order: defaults, known keys, time-zone rules, then a trial
// run. On false, error holds the first problem and setup may be partly filled, so it must not be
// used.
bool readQtrConfigText(const std::string& text, const std::string& path, QtrSetup& setup, std::string& error) {
  ojson j;
  try {
    j = ojson::parse(text);
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return false;
  }
  if (!j.is_object()) {
    error = path + ": must be a JSON object";
    return false;
  }
  PelorixQtrConfig& c = setup.config;
  // The defaults have to come first, since every later step writes only the keys that are present.
  PelorixQtr_DefaultConfig(&c);
  // A key outside this list is an error, because a misspelt one would otherwise leave its default
  // in force unnoticed. A new setting has to be added here as well as read below.
  const std::vector<std::string> known = {"meter_id", "device_id", "company", "units", "sample_interval_s",
                                          "period_min", "contract_hour", "time_zone", "cutoff", "averaging",
                                          "daily_weighting", "no_flow_averages", "substitution", "reference",
                                          "methods", "meter", "max_gap_days", "road", "report_units"};
  try {
    for (auto it = j.begin(); it != j.end(); ++it)
      if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
        error = path + ": '" + it.key() + "' is no configuration key";
        return false;
      }
    auto text64 = [&](const char* key, char* to) {
      if (j.contains(key)) {
        // A value of the wrong JSON type throws here, as in the conversions below, and the catch
        // at the end turns it into a message with the path.
        const std::string v = j[key].get<std::string>();
        if (v.size() >= PELORIX_QTR_TEXT_SIZE) throw std::runtime_error(std::string(key) + " is longer than 63 bytes");
        copyText(to, PELORIX_QTR_TEXT_SIZE, v);
      }
    };
    text64("meter_id", c.szMeterId);
    text64("device_id", c.szDeviceId);
    text64("company", c.szCompany);
    if (j.contains("sample_interval_s")) c.iSampleInterval_s = j["sample_interval_s"].get<int>();
    if (j.contains("period_min")) c.iPeriod_min = j["period_min"].get<int>();
    if (j.contains("contract_hour")) c.iContractHour = j["contract_hour"].get<int>();
    if (j.contains("cutoff")) c.dCutoff = j["cutoff"].get<double>();
    if (j.contains("reference")) c.iReference = j["reference"].get<bool>() ? 1 : 0;
    if (j.contains("max_gap_days")) c.iMaxGap_days = j["max_gap_days"].get<int>();
    if (j.contains("time_zone")) setup.timeZone = j["time_zone"].get<std::string>();
    int methods = 0, reportUnits = 0;
    if (!choice(j, "units", {"si", "us"}, c.iUnits, error) ||
        !choice(j, "averaging", {"linear", "formulaic"}, c.iAveraging, error) ||
        !choice(j, "daily_weighting", {"flow_time", "volume"}, c.iDailyWeighting, error) ||
        !choice(j, "no_flow_averages", {"plain", "none"}, c.iNoFlowAverages, error) ||
        !choice(j, "methods", {"exact", "aga10"}, methods, error) ||
        !choice(j, "road", {"orifice", "standard", "linear"}, c.iRoad, error) ||
        !choice(j, "report_units", {"si", "us"}, reportUnits, error)) {
      error = path + ": " + error;
      return false;
    }
    // "exact" is choice 0, also when the key is absent, and "aga10" is choice 1, which selects the
    // quadrature.
    c.tMethods.iProperties = methods ? PELORIX_PROPERTIES_QUADRATURE : PELORIX_PROPERTIES_EXACT;
    setup.usReport = reportUnits == 1;
    if (j.contains("substitution") && !readSubstitution(j["substitution"], c, error)) {
      error = path + ": " + error;
      return false;
    }
    if (!j.contains("meter") || !j["meter"].is_object()) {
      error = path + ": 'meter' (the orifice constants) is needed";
      return false;
    }
    if (!readMeter(j["meter"], c.tMeter, error)) {
      error = path + ": " + error;
      return false;
    }
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return false;
  }
  if (!zoneRules(setup.timeZone, setup.offsets, error)) {
    error = path + ": " + error;
    return false;
  }
  int result = 0;
  // Makes a run and discards it, so that the engine itself judges the combined values, such as
  // bore against pipe, before a caller opens any output.
  PelorixQtrRun* probe = PelorixQtr_Create(&c, &result);
  if (!probe) {
    error = path + ": the configuration is refused (periods divide 60 min, contract hour 0 to 23, a cutoff not "
                   "below 0, the bore below the pipe, the composition summing to 100 %)";
    return false;
  }
  PelorixQtr_Destroy(probe);
  return true;
}

// Computes the whole set of lines for the given inputs and passes them to the sinks, without
// knowing whether they are stored or compared. The same inputs must give the same lines in the
// same order, since runVerify depends on it. Sinks may be empty. The result is doubtful when at
// least one record carries the flag of a failed IMV.
int produceQtr(const QtrInputs& in, const QtrSinks& sinks) {
  QtrSetup setup;
  std::string error;
  std::vector<PelorixQtrEvent> events;
  SampleReader samples;
  if (!readQtrConfig(in.config, setup, error) || (!in.events.empty() && !readEvents(in.events, events, error)) ||
      !samples.open(in.samples, error)) {
    std::cerr << "pelorix: " << error << '\n';
    return kExitBadInput;
  }
  int result = 0;
  // The run belongs to this pointer, so it is destroyed on every return below.
  std::unique_ptr<PelorixQtrRun, void (*)(PelorixQtrRun*)> run(PelorixQtr_Create(&setup.config, &result),
                                                               PelorixQtr_Destroy);
  if (!run || PelorixQtr_SetUtcOffsets(run.get(), setup.offsets.data(), static_cast<int>(setup.offsets.size())) !=
                  PELORIX_QTR_OK) {
    std::cerr << "pelorix: the run cannot be made\n";
    return kExitBadInput;
  }
  // The snapshot, and its hash as the seed of both chains.
  const std::string snapshot = snapshotJson(run.get(), setup).dump(2);
  // The sinks receive lines without a line feed and add it themselves.
  std::istringstream snapLines(snapshot);
  for (std::string line; std::getline(snapLines, line);)
    if (sinks.snapshot) sinks.snapshot(line);
  // The line feed is added because the stored file ends with one; the hash then equals that of
  // config.json as read from disk, which is the seed that runVerify and runCorrect compute. A seed
  // given by the caller takes precedence.
  const std::string seed = sinks.seed.empty() ? sha256Hex(snapshot + "\n") : sinks.seed;
  Chain log(sinks.log, seed, "seq");
  Chain records(sinks.records, seed, "seq");
  // Version 0 is the configuration before any change. Its hash must be taken now, while the run
  // still has that state.
  std::map<int64_t, std::string> hashes{{0, configHashOf(run.get())}};
  if (sinks.hourly) sinks.hourly(csvHeader(setup.usReport));
  if (sinks.daily) sinks.daily(csvHeader(setup.usReport));
  bool doubtful = false;

  // Empties the run's log and then its records. The order matters: a change in the log enters the
  // hash of its version into the map, and the records drained afterwards look it up there.
  auto drain = [&]() {
    PelorixQtrLog e;
    while (PelorixQtr_NextLog(run.get(), &e)) {
      if (e.iType == PELORIX_QTR_LOG_CHANGE) hashes[e.lConfigVersion] = configHashOf(run.get());
      ojson j;
      j["time"] = formatUtc(e.t);
      j["type"] = logType(e.iType);
      if (e.iType == PELORIX_QTR_LOG_NO_DATA) j["to"] = formatUtc(e.tTo);
      j["parameter"] = e.szParameter;
      j["old"] = number(e.dOld);
      j["new"] = number(e.dNew);
      j["stated_old"] = number(e.dStatedOld);
      j["user"] = e.szUser;
      j["reason"] = e.szReason;
      j["config_version"] = e.lConfigVersion;
      // The count test avoids the [] operator on an unknown version, which would insert an empty
      // hash into the map.
      j["config_sha256"] = hashes.count(e.lConfigVersion) ? hashes[e.lConfigVersion] : std::string();
      log.write(j);
    }
    PelorixQtrRecord r;
    while (PelorixQtr_NextRecord(run.get(), &r)) {
      const std::string& h = hashes[r.lConfigVersion];
      records.write(recordJson(r, setup, h));
      const LineSink& csv = r.iKind == PELORIX_QTR_DAILY ? sinks.daily : sinks.hourly;
      if (csv) csv(csvLine(r, h, setup.usReport));
      doubtful = doubtful || (r.uFlags & PELORIX_QTR_IMV_FAILED);
    }
  };

  // Index of the first event not yet applied; it only moves forward.
  size_t nextEvent = 0;
  // The events of one time, as one change.
  auto applyGroup = [&]() {
    // Needs at least one event left. With event times 10, 10, 20 the first call passes two events
    // and leaves nextEvent at 2; the second passes the remaining one.
    size_t end = nextEvent + 1;
    while (end < events.size() && events[end].t == events[nextEvent].t) ++end;
    PelorixQtr_Events(run.get(), &events[nextEvent], static_cast<int>(end - nextEvent));
    nextEvent = end;
  };
  PelorixQtrSample s;
  for (;;) {
    const int got = samples.next(s, error);
    // A bad line ends the run at once. Lines made from the samples before it have already gone to
    // the sinks.
    if (got < 0) {
      std::cerr << "pelorix: " << error << '\n';
      return kExitBadInput;
    }
    if (got == 0) break;
    // Events at or before the time of a sample come first, so a change at 15:00:00 already applies
    // to the sample of 15:00:00. Each group is drained before the next is applied, so that the
    // configuration hash is taken while its own version is in force.
    while (nextEvent < events.size() && events[nextEvent].t <= s.t) {
      applyGroup();
      drain();
    }
    // One sample at a time, drained at once: log entries and records come out in a fixed order,
    // and the output need not gather until the end.
    PelorixQtr_Push(run.get(), &s, 1);
    drain();
  }
  while (nextEvent < events.size()) applyGroup();
  PelorixQtr_Finish(run.get());
  // Finishing can complete further records, so the run is drained once more before its state is
  // judged.
  drain();
  return doubtful ? kExitDoubtful : kExitOk;
}

// Walks a stored chain from its seed and returns the first fault, or an empty text when all lines
// hold. For every line it checks the form, the hash, the sequence number and the link, in that
// order. A file without lines passes here; for the log and the records, runVerify finds missing
// lines by comparison.
std::string checkChain(const std::string& path, const std::string& seed, const char* counter) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return path + ": cannot be read";
  std::string prev = seed, line;
  int64_t n = 0;
  while (std::getline(in, line)) {
    ++n;
    const std::string where = path + ": line " + std::to_string(n) + ": ";
    // Searches from the end, as the same characters might also occur in a text field further
    // forward.
    const size_t at = line.rfind(kHashKey);
    // After the key, which has 9 characters, exactly 64 hash digits and the two closing characters
    // must follow. With the key at position 200 the line must be 200 + 9 + 64 + 2 = 275 bytes
    // long.
    if (at == std::string::npos || line.size() != at + kHashKey.size() + 64 + 2 || line.compare(line.size() - 2, 2, "\"}") != 0)
      return where + "no hash at the end of the line";
    const std::string body = line.substr(0, at);
    const std::string hash = line.substr(at + kHashKey.size(), 64);
    // Hashes the stored bytes themselves, not a parsed and rewritten form, so even a changed space
    // shows.
    if (sha256Hex(prev + "\n" + body) != hash) return where + "the hash does not match the line and the one before";
    ojson j;
    try {
      j = ojson::parse(line);
    } catch (const std::exception&) {
      return where + "not JSON";
    }
    if (!j.contains(counter) || !j[counter].is_number_integer() || j[counter].get<int64_t>() != n)
      return where + "sequence number " + (j.contains(counter) ? j[counter].dump() : "missing") + ", expected " +
             std::to_string(n);
    if (!j.contains("prev") || j["prev"] != prev) return where + "does not follow the line before";
    prev = hash;
  }
  // The loop ends in the same way at the end of the file and at a read error; only bad() tells
  // them apart.
  if (in.bad()) return path + ": read error";
  return {};
}

// ---- commands ---------------------------------------------------------------------------

struct QtrCommands {
  // Targets of the command-line options, shared by the three subcommands. CLI11 writes into these
  // members while parsing, so the object must exist from addQtrCommands until the command has run.
  CLI::App* qtr = nullptr;
  CLI::App* verify = nullptr;
  CLI::App* correct = nullptr;
  QtrInputs inputs;
  std::string dir = ".";
  // correct
  std::string corrected, method = "imv", parameter, oldValue, newValue, reason, author, time, from, to;
  // Used by the span method alone; 1.0 stands for an unchanged hw.
  double k = 1.0;
};

namespace {

// The order is that of the sinks in QtrSinks: runQtr and runVerify pass sink(0) to sink(4) by
// position. The two must be changed together, or lines would land in the wrong file.
const char* const kFiles[] = {"config.json", "log.jsonl", "qtr.jsonl", "hourly.csv", "daily.csv"};

// An empty directory gives the bare file name; "out" and "out/" both give out/log.jsonl.
std::string joinPath(const std::string& dir, const char* file) {
  return dir.empty() || dir.back() == '/' ? dir + file : dir + "/" + file;
}

// Writes the five files of a run. The sample lines themselves are not checked beforehand, only the
// header, so a bad line found later still ends in an error after the files have been opened.
int runQtr(const QtrCommands& c) {
  // The inputs are read once before any output file is opened, so that refused inputs leave
  // the records of an earlier run as they were.
  {
    QtrSetup setup;
    std::vector<PelorixQtrEvent> events;
    SampleReader samples;
    std::string error;
    if (!readQtrConfig(c.inputs.config, setup, error) ||
        (!c.inputs.events.empty() && !readEvents(c.inputs.events, events, error)) ||
        !samples.open(c.inputs.samples, error)) {
      std::cerr << "pelorix: " << error << '\n';
      return kExitBadInput;
    }
  }
  std::ofstream out[5];
  for (int k = 0; k < 5; ++k) {
    out[k].open(joinPath(c.dir, kFiles[k]), std::ios::binary | std::ios::trunc);
    if (!out[k]) {
      std::cerr << "pelorix: " << joinPath(c.dir, kFiles[k]) << ": cannot be written\n";
      return kExitBadInput;
    }
  }
  // Each sink holds a reference to the array of streams, which therefore has to outlive the call
  // of produceQtr.
  auto sink = [&out](int k) { return [&out, k](std::string_view line) { out[k] << line << '\n'; }; };
  const int rc = produceQtr(c.inputs, {sink(0), sink(1), sink(2), sink(3), sink(4), {}});
  // Flushing first makes errors of buffered writes visible in the stream state tested below. A
  // failed write takes precedence over the result of the calculation.
  for (auto& o : out) o.flush();
  for (int k = 0; k < 5; ++k)
    if (!out[k]) {
      std::cerr << "pelorix: " << joinPath(c.dir, kFiles[k]) << ": write failed\n";
      return kExitBadInput;
    }
  return rc;
}

// Compares the lines a run writes with those of a file.
class Comparer {
 public:
  // A file that cannot be opened is recorded as a fault and not thrown, so that the other files
  // are still compared.
  explicit Comparer(const std::string& path) : path_(path), in_(path, std::ios::binary) {
    if (!in_) fault_ = path + ": cannot be read";
  }
  void line(std::string_view produced) {
    ++n_;
    // Only the first fault is kept. After a missing or inserted line all later ones would be
    // shifted, and reporting each would hide the cause. Lines are still counted.
    if (!fault_.empty()) return;
    std::string stored;
    if (!std::getline(in_, stored)) {
      fault_ = path_ + ": line " + std::to_string(n_) + " is missing";
    } else if (stored != produced) {
      // The program's identification may differ when another build recomputes the records;
      // the chains, seeded with the stored snapshot, still hold every byte of it.
      const bool identification = !softKeys_.empty() && std::any_of(softKeys_.begin(), softKeys_.end(), [&](const std::string& k) {
        return stored.compare(0, k.size(), k) == 0 && produced.compare(0, k.size(), k) == 0;
      });
      // Takes the value from a line of the snapshot: the text two characters after the first
      // colon, without the comma at the end. The line "version": "0.1.0", gives "0.1.0" with its
      // quotes.
      auto value = [](std::string_view line) {
        std::string v(line.substr(line.find(':') + 2));
        if (!v.empty() && v.back() == ',') v.pop_back();
        return v;
      };
      if (identification)
        notes_.push_back(path_ + ": recorded " + value(stored) + ", recomputed by " + value(produced));
      else
        fault_ = path_ + ": line " + std::to_string(n_) + " differs from the recomputed record";
    }
  }
  // Sets the line beginnings under which a difference is a note and not a fault. Both the stored
  // and the produced line must begin with the same key.
  void tolerate(std::vector<std::string> keys) { softKeys_ = std::move(keys); }
  const std::vector<std::string>& notes() const { return notes_; }
  // Call after the last produced line: a line still left in the file has no counterpart in the
  // recomputation.
  std::string finish() {
    std::string rest;
    if (fault_.empty() && std::getline(in_, rest)) fault_ = path_ + ": line " + std::to_string(n_ + 1) + " is not recomputed";
    return fault_;
  }

 private:
  std::string path_;
  std::ifstream in_;
  std::string fault_;
  std::vector<std::string> softKeys_, notes_;
  int64_t n_ = 0;
};

// Checks stored records in two ways: the chains by their own hashes, then every line of the five
// files against a new calculation from the inputs. The first needs only the stored files; the
// second also shows whether the records follow from the samples.
int runVerify(const QtrCommands& c) {
  bool ok = false;
  const std::string snapshot = readFile(joinPath(c.dir, "config.json"), ok);
  if (!ok) {
    std::cerr << "pelorix: " << joinPath(c.dir, "config.json") << ": cannot be read\n";
    return kExitBadInput;
  }
  // The seed comes from the stored bytes and is handed to produceQtr below. A snapshot recomputed
  // by another build differs in its identification lines, and its own hash would make every
  // chained line differ as well.
  const std::string seed = sha256Hex(snapshot);
  std::vector<std::string> faults;
  for (const char* file : {"log.jsonl", "qtr.jsonl"}) {
    const std::string f = checkChain(joinPath(c.dir, file), seed, "seq");
    if (!f.empty()) faults.push_back(f);
  }
  // Corrections exist only after the command correct has run, so their absence is no fault. Only
  // their chain is checked; they are not computed again.
  const std::string corrections = joinPath(c.dir, "corrections.jsonl");
  if (std::ifstream(corrections)) {
    const std::string f = checkChain(corrections, seed, "seq");
    if (!f.empty()) faults.push_back(f);
  }
  std::vector<std::unique_ptr<Comparer>> cmp;
  for (const char* file : kFiles) cmp.push_back(std::make_unique<Comparer>(joinPath(c.dir, file)));
  auto sink = [&cmp](int k) { return [&cmp, k](std::string_view line) { cmp[static_cast<size_t>(k)]->line(line); }; };
  // The beginnings include the two spaces of indentation that dump(2) writes for keys at the top
  // level.
  cmp[0]->tolerate({"  \"version\": ", "  \"build\": "});
  const int rc = produceQtr(c.inputs, {sink(0), sink(1), sink(2), sink(3), sink(4), seed});
  if (rc == kExitBadInput) return rc;
  for (auto& x : cmp) {
    const std::string f = x->finish();
    if (!f.empty()) faults.push_back(f);
  }
  for (const std::string& n : cmp[0]->notes()) std::cout << "NOTE " << n << '\n';
  for (const std::string& f : faults) std::cout << "FAIL " << f << '\n';
  if (faults.empty()) std::cout << "OK: hash chains, sequence numbers and every record recomputed from the samples\n";
  return faults.empty() ? kExitOk : kExitDoubtful;
}

// Appends corrections to corrections.jsonl and leaves the original files untouched. It checks the
// arguments, verifies the stored chains, then reads qtr.jsonl once: each period record inside the
// interval is corrected by the chosen method, and a daily record is rebuilt from the hours read
// before it.
int runCorrect(const QtrCommands& c) {
  QtrSetup original, fixed;
  std::string error;
  if (!readQtrConfig(c.inputs.config, original, error) ||
      (!c.corrected.empty() && !readQtrConfig(c.corrected, fixed, error))) {
    std::cerr << "pelorix: " << error << '\n';
    return kExitBadInput;
  }
  // Only span gets past the next checks without a corrected configuration; it then works with the
  // original one.
  if (c.corrected.empty()) fixed = original;
  if (c.method != "imv" && c.method != "span" && c.method != "reintegrate") {
    std::cerr << "pelorix: --method must be imv, span or reintegrate\n";
    return kExitBadInput;
  }
  if (c.method != "span" && c.corrected.empty()) {
    std::cerr << "pelorix: --method " << c.method << " needs --corrected (the corrected configuration)\n";
    return kExitBadInput;
  }
  // Re-integration: the records of a fresh run of the stored samples and events with the
  // corrected configuration, by kind, start and end.
  std::map<std::tuple<int, int64_t, int64_t>, PelorixQtrRecord> fresh;
  if (c.method == "reintegrate") {
    if (c.inputs.samples.empty()) {
      std::cerr << "pelorix: --method reintegrate needs --samples (and --events when there were any)\n";
      return kExitBadInput;
    }
    std::vector<std::string> lines;
    const QtrInputs in{c.inputs.samples, c.corrected, c.inputs.events};
    // Only the third sink, for the records, is connected; snapshot, log and CSV lines are dropped.
    const int rc = produceQtr(in, {nullptr, nullptr, [&lines](std::string_view l) { lines.emplace_back(l); },
                                   nullptr, nullptr, {}});
    if (rc == kExitBadInput) return rc;
    for (const std::string& l : lines) {
      PelorixQtrRecord r;
      if (recordFromJson(ojson::parse(l), r)) fresh[{r.iKind, r.tStart, r.tEnd}] = r;
    }
  }
  // Takes the quantities of the fresh record but keeps the number and the first and last record of
  // the original, so the correction still points to what it replaces. It returns false when no
  // fresh record has the same kind, start and end, for instance when the corrected configuration
  // has another period length.
  auto freshOf = [&fresh](const PelorixQtrRecord& r, PelorixQtrRecord& out) {
    const auto it = fresh.find({r.iKind, r.tStart, r.tEnd});
    if (it == fresh.end()) return false;
    out = it->second;
    out.lRecord = r.lRecord;
    out.lFirst = r.lFirst;
    out.lLast = r.lLast;
    out.uFlags |= PELORIX_QTR_CORRECTED;
    return true;
  };
  // Without limits the interval covers every record.
  int64_t from = INT64_MIN, to = INT64_MAX, when = 0;
  if ((!c.from.empty() && !parseUtc(c.from, from)) || (!c.to.empty() && !parseUtc(c.to, to)) ||
      c.time.empty() || !parseUtc(c.time, when)) {
    std::cerr << "pelorix: --from, --to and --time take UTC times (2026-03-02T15:00:00Z); --time is needed\n";
    return kExitBadInput;
  }
  if (c.reason.empty() || c.author.empty()) {
    std::cerr << "pelorix: a correction needs --reason and --author\n";
    return kExitBadInput;
  }
  bool ok = false;
  const std::string snapshot = readFile(joinPath(c.dir, "config.json"), ok);
  const std::string seed = sha256Hex(snapshot);
  const std::string qtrPath = joinPath(c.dir, "qtr.jsonl");
  // A correction refers to its original by hash, so the originals must verify before anything is
  // appended.
  const std::string chainFault = checkChain(qtrPath, seed, "seq");
  if (!ok || !chainFault.empty()) {
    std::cerr << "pelorix: the original records do not verify: " << chainFault << '\n';
    return kExitDoubtful;
  }
  const std::string corrPath = joinPath(c.dir, "corrections.jsonl");
  // State from which the chain of corrections continues. Without a file it starts at the seed and
  // number 0; otherwise the loop leaves the hash and the number of the last stored line here, and
  // the next correction follows on directly.
  std::string prev = seed;
  int64_t seq = 0;
  if (std::ifstream existing{corrPath}) {
    const std::string f = checkChain(corrPath, seed, "seq");
    if (!f.empty()) {
      std::cerr << "pelorix: " << f << '\n';
      return kExitDoubtful;
    }
    for (std::string line; std::getline(existing, line);) {
      ++seq;
      prev = line.substr(line.rfind(kHashKey) + kHashKey.size(), 64);
    }
  }
  std::ofstream out(corrPath, std::ios::binary | std::ios::app);
  Chain chain([&out](std::string_view l) { out << l << '\n'; }, prev, "seq", seq);
  // The corrected configuration is hashed by way of a run made for this alone, in the same form as
  // the hashes in the records.
  std::string fixedHash;
  {
    int r = 0;
    PelorixQtrRun* probe = PelorixQtr_Create(&fixed.config, &r);
    fixedHash = probe ? configHashOf(probe) : std::string();
    PelorixQtr_Destroy(probe);
  }
  std::ifstream in(qtrPath, std::ios::binary);
  int corrected = 0;
  // Running state of the current day. It relies on each daily record standing in qtr.jsonl after
  // the period records it sums.
  PelorixQtrRecord day{};
  bool dayTouched = false;
  double dayV = 0, dayE = 0, dayM = 0, dayIV = 0, dayDPIV = 0;
  for (std::string line; std::getline(in, line);) {
    ojson j = ojson::parse(line);
    PelorixQtrRecord r;
    if (!recordFromJson(j, r)) {
      std::cerr << "pelorix: " << qtrPath << ": a record cannot be read\n";
      return kExitBadInput;
    }
    const std::string originalHash = j["hash"].get<std::string>();
    // The fields that tie a correction to its original and say why it was made. Parameter, old and
    // new value are recorded as the user typed them and do not enter the calculation.
    auto header = [&](ojson& o, const PelorixQtrRecord& orig) {
      o["correction_of"] = orig.lRecord;
      o["kind"] = orig.iKind == PELORIX_QTR_DAILY ? "daily" : "hourly";
      o["original_sha256"] = originalHash;
      o["method"] = c.method == "imv" ? "imv_reevaluation" : c.method == "span" ? "iv_scaling" : "reintegration";
      o["parameter"] = c.parameter;
      o["old"] = c.oldValue;
      o["new"] = c.newValue;
      o["interval_from"] = c.from.empty() ? std::string() : formatUtc(from);
      o["interval_to"] = c.to.empty() ? std::string() : formatUtc(to);
      o["reason"] = c.reason;
      o["author"] = c.author;
      o["time"] = formatUtc(when);
    };
    if (r.iKind == PELORIX_QTR_PERIOD) {
      PelorixQtrRecord n = r;
      // Only a record lying wholly inside the interval is corrected. With --from 15:30 the hour
      // from 15:00 to 16:00 stays as it is, and the one from 16:00 is the first to change.
      const bool inside = r.tStart >= from && r.tEnd <= to;
      if (inside) {
        const int rc = c.method == "imv"    ? PelorixQtr_CorrectImv(&fixed.config, &r, &n)
                       : c.method == "span" ? PelorixQtr_CorrectSpan(&fixed.config, &r, c.k, &n)
                       : freshOf(r, n)      ? PELORIX_QTR_OK
                                            : PELORIX_QTR_BAD_ARGUMENT;
        if (rc != PELORIX_QTR_OK) {
          std::cerr << "pelorix: record " << r.lRecord << " cannot be corrected\n";
          return kExitBadInput;
        }
        ojson o;
        // The header goes in first and already holds the kind, so that key is left out when the
        // corrected record is copied behind it.
        header(o, r);
        ojson body = recordJson(n, fixed, fixedHash);
        for (auto it = body.begin(); it != body.end(); ++it)
          if (it.key() != "kind") o[it.key()] = *it;
        chain.write(o);
        ++corrected;
        dayTouched = true;
      }
      // The sums take corrected and unchanged hours alike, since n is a copy of the original where
      // nothing was corrected.
      dayV += n.dVolume;
      dayE += n.dEnergy;
      dayM += n.dMass;
      dayIV += n.dIV;
      dayDPIV += n.dDPIV;
    } else {
      // The daily record is not tested against the interval itself: one corrected hour is enough
      // to make a correction for the day.
      if (dayTouched) {
        // The day of corrected and unchanged hours: the sums anew, the averages as they were.
        day = r;
        day.dVolume = dayV;
        day.dEnergy = dayE;
        day.dMass = dayM;
        day.dIV = dayIV;
        day.dDPIV = dayDPIV;
        // Extension and IMV follow from the new sums, so that they agree with them: a volume of
        // 1200 m³ on an IV of 400 gives an IMV of 3. Without flow time or IV the quotient is set
        // to 0 instead of dividing by zero.
        day.dExtension = day.dFlowTime_s > 0 ? dayIV / day.dFlowTime_s : 0.0;
        day.dIMV = dayIV > 0 ? dayV / dayIV : 0.0;
        // Not computed anew for the day, so stored as null instead of the values of the original.
        day.dVolumeRef = day.dAveragingError = std::nan("");
        day.uFlags |= PELORIX_QTR_CORRECTED;
        if (c.method == "span") {
          // The span factor applies to hw itself; the IV, which carries its square root, has
          // already been scaled in the hours.
          day.dHw *= c.k;
          day.dHwImv *= c.k;
        }
        ojson o;
        header(o, r);
        ojson body = recordJson(day, fixed, fixedHash);
        for (auto it = body.begin(); it != body.end(); ++it)
          if (it.key() != "kind") o[it.key()] = *it;
        chain.write(o);
      }
      // Reset after every daily record, touched or not, or the hours of one day would enter the
      // sums of the next.
      dayTouched = false;
      dayV = dayE = dayM = dayIV = dayDPIV = 0;
    }
  }
  out.flush();
  if (!out) {
    std::cerr << "pelorix: " << corrPath << ": write failed\n";
    return kExitBadInput;
  }
  std::cout << corrected << " records corrected into " << corrPath << '\n';
  return kExitOk;
}

}  // namespace

// Declares the three subcommands and binds their options to one shared object. The caller must
// keep the returned pointer until parsing and running are over, because CLI11 writes through
// references into it.
std::shared_ptr<QtrCommands> addQtrCommands(CLI::App& app) {
  auto c = std::make_shared<QtrCommands>();
  // The lambda refers to the local pointer and is called only within this function; the options
  // themselves are bound to the members of the object.
  auto inputs = [&c](CLI::App* s) {
    s->add_option("-s,--samples", c->inputs.samples, "CSV of samples: t_utc,hw,pf,tf[,flags][,rd][,hv]")->required();
    s->add_option("-c,--config", c->inputs.config, "JSON configuration of the meter")->required();
    s->add_option("-e,--events", c->inputs.events, "CSV of configuration events: t_utc,parameter,old,new,user,reason");
    s->add_option("-d,--dir", c->dir, "directory of config.json, log.jsonl, qtr.jsonl, hourly.csv, daily.csv")
        ->capture_default_str();
  };
  c->qtr = app.add_subcommand("qtr", "hourly and daily quantity transaction records from one-second samples");
  inputs(c->qtr);
  c->verify = app.add_subcommand("verify-log", "check the hash chains and recompute every record from the samples");
  inputs(c->verify);
  c->correct = app.add_subcommand("correct", "correction records of stored records, beside the originals");
  c->correct->add_option("-c,--config", c->inputs.config, "JSON configuration the records were made with")->required();
  c->correct->add_option("-d,--dir", c->dir, "directory of the records")->capture_default_str();
  c->correct->add_option("--corrected", c->corrected, "JSON configuration with the corrected constant (method imv)");
  // Optional here, unlike in the other two commands: only reintegrate needs samples, and
  // runCorrect checks that.
  c->correct->add_option("-s,--samples", c->inputs.samples, "samples CSV of the records (method reintegrate)");
  c->correct->add_option("-e,--events", c->inputs.events, "events CSV of the records (method reintegrate)");
  c->correct->add_option("--method", c->method, "imv: IMV evaluated anew, IV kept; span: IV scaled by sqrt(k); "
                                                "reintegrate: the samples run anew with the corrected configuration")
      ->capture_default_str();
  c->correct->add_option("--k", c->k, "span factor: true hw = k x recorded hw")->capture_default_str();
  c->correct->add_option("--parameter", c->parameter, "the corrected parameter");
  c->correct->add_option("--old", c->oldValue, "its value in the records");
  c->correct->add_option("--new", c->newValue, "its corrected value");
  c->correct->add_option("--from", c->from, "first instant of the effective interval (UTC)");
  c->correct->add_option("--to", c->to, "end of the effective interval (UTC)");
  c->correct->add_option("--reason", c->reason, "why")->required();
  c->correct->add_option("--author", c->author, "who")->required();
  c->correct->add_option("--time", c->time, "when the correction is made (UTC)")->required();
  return c;
}

// Runs the subcommand found while parsing and stores its exit code. Returns false and leaves
// exitCode alone when none of the three was given, so the caller can try its other commands.
bool runQtrCommands(const std::shared_ptr<QtrCommands>& c, int& exitCode) {
  if (*c->qtr) {
    exitCode = runQtr(*c);
  } else if (*c->verify) {
    exitCode = runVerify(*c);
  } else if (*c->correct) {
    exitCode = runCorrect(*c);
  } else {
    return false;
  }
  return true;
}

}  // namespace pelorix::cli
