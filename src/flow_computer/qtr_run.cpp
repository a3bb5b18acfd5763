/*
 * Turns a stream of meter samples into period records, daily records and log entries. An accepted
 * sample first closes the periods that end at or before it, then joins the sums of the open one. A
 * closed period is evaluated, handed to the record sink and added to the open day, which is handed
 * out when its contract day ends. Changes of the configuration cut the open period, so each record
 * rests on one configuration. Time may not run backwards, and finish closes what is left. The
 * corrections at the end need a finished period record but no run.
 */
#include "qtr_run.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "imv.h"

namespace pelorix::flow_computer {

namespace {

// Marks a value that does not exist or could not be calculated. It carries through sums and fails
// every "greater than" test, and the code below relies on both.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const char* const kInputNames[3] = {"hw", "pf", "tf"};
constexpr std::uint32_t kBadBits[3] = {PELORIX_QTR_BAD_HW, PELORIX_QTR_BAD_PF, PELORIX_QTR_BAD_TF};
// Flags of a period record that its day carries too.
constexpr std::uint32_t kDayFlags = PELORIX_QTR_NO_DATA | PELORIX_QTR_SUBSTITUTED | PELORIX_QTR_IMV_FAILED |
                                    PELORIX_QTR_ASSUMED_NO_FLOW_MEANS | PELORIX_QTR_REJECTED_SAMPLES |
                                    PELORIX_QTR_CUT_BY_CHANGE;

void copyText(char* to, std::size_t size, const char* from) {
  // Text longer than the target is cut, and the result is terminated in either case; size must be
  // at least 1.
  const std::size_t n = strnlen(from, size - 1);
  std::memcpy(to, from, n);
  to[n] = '\0';
}

// The averages the IMV is evaluated at, from a record's stored sums: linear, or formulaic
// h̄w = (DPIV / flow time)², P̄f = (IV / DPIV)²; Tf linear in both.
void imvInputs(const PelorixQtrConfig& c, const PelorixQtrRecord& r, double& hw, double& pf, double& tf) {
  // Two seconds at hw 4 and 16 with pf 100 give DPIV = 2 + 4 = 6 and IV = 20 + 40 = 60. The
  // formulaic averages are then (6/2)² = 9 and (60/6)² = 100, where the linear mean of hw is 10.
  // The divisions need a record with flow.
  if (c.iAveraging == PELORIX_QTR_AVERAGE_FORMULAIC) {
    const double a = r.dDPIV / r.dFlowTime_s;
    const double b = r.dIV / r.dDPIV;
    hw = a * a;
    pf = b * b;
  } else {
    hw = r.dHw;
    pf = r.dPf;
  }
  tf = r.dTf;
}

// A linear meter's record: V from its pulse total at its flow-time linear averages of Pf and Tf
// (the conversion at the averaged state stands for the sum of the conversions of the samples;
// no IV and no IMV).
void evaluateLinear(const PelorixQtrConfig& c, PelorixQtrRecord& r) {
  r.dHwImv = r.dHw;
  r.dPfImv = r.dPf;
  r.dTfImv = r.dTf;
  r.dIMV = kNaN;
  const LinearAt q = linearAt(c, r.dPulses, r.dPf, r.dTf);
  r.lStatus = q.status;
  if (!q.ok) {
    r.uFlags |= PELORIX_QTR_IMV_FAILED;
    r.dVolume = r.dEnergy = r.dMass = r.dFaultVolume = kNaN;
    return;
  }
  r.dVolume = q.volume_m3;
  r.dEnergy = (r.uFlags & PELORIX_QTR_LIVE_ENERGY) ? r.dVolume * r.dHv : q.energy_MJ;
  r.dMass = q.mass_kg;
  r.dFaultVolume = kNaN;
}

// V = IMV × IV, energy and mass of a flowing record at its IMV inputs.
void evaluate(const PelorixQtrConfig& c, PelorixQtrRecord& r) {
  if (c.iRoad == PELORIX_QTR_ROAD_LINEAR) return evaluateLinear(c, r);
  // The inputs are stored in the record, so it shows the state at which its IMV was taken.
  imvInputs(c, r, r.dHwImv, r.dPfImv, r.dTfImv);
  const FlowAt q = flowAt(c, r.dHwImv, r.dPfImv, r.dTfImv);
  r.lStatus = q.status;
  if (!q.ok) {
    r.uFlags |= PELORIX_QTR_IMV_FAILED;
    r.dIMV = r.dVolume = r.dEnergy = r.dMass = r.dFaultVolume = kNaN;
    return;
  }
  // At hw 9 and pf 100 the root is 30, so a flow of 1.5 m³/s gives an IMV of 0.05. With an IV of
  // 60 over two seconds the volume is 3 m³, the same as 1.5 m³/s for two seconds.
  r.dIMV = imvOf(q, r.dHwImv, r.dPfImv);
  r.dVolume = r.dIMV * r.dIV;
  // Energy and mass follow the volume through their ratios at the evaluated state. A live heating
  // value takes precedence; the flag is not yet set while a period closes, so this branch serves a
  // later correction of such a record.
  r.dEnergy = (r.uFlags & PELORIX_QTR_LIVE_ENERGY) ? r.dVolume * r.dHv : r.dVolume * (q.energy_MJPerS / q.volume_m3PerS);
  r.dMass = r.dVolume * (q.mass_kgPerS / q.volume_m3PerS);
  r.dFaultVolume = r.dIMV * r.dFaultIV;
}

}  // namespace

Run::Run(const PelorixQtrConfig& config, RecordSink records, LogSink log)
    : config_(config), records_(std::move(records)), log_(std::move(log)) {}

bool Run::setUtcOffsets(const PelorixQtrOffset* rules, int n) {
  // Refused once the first sample is in, because the open period and day already have boundaries
  // from the old rules.
  if (started_) return false;
  return clock_.setRules(rules, n);
}

void Run::openPeriod(std::int64_t start) {
  // A day opens with its first period and stays open across periods, so a cut inside the day does
  // not reset its sums.
  if (!dayOpen_) {
    day_ = PelorixQtrRecord{};
    day_.tStart = start;
    day_.iOffsetStart_s = clock_.offsetAt(start);
    day_.lFirst = periodNumber_ + 1;
    // If the second before the start belongs to the same contract day, the run joins that day
    // midway and its record is partial.
    if (clock_.contractDay(start - 1, config_.iContractHour) == clock_.contractDay(start, config_.iContractHour))
      day_.uFlags |= PELORIX_QTR_PARTIAL;
    dayEnd_ = clock_.dayEndAfter(start, config_.iContractHour);
    dayHw_ = dayPf_ = dayTf_ = dayWeight_ = dayPfAll_ = dayTfAll_ = dayAllWeight_ = 0.0;
    dayRd_ = dayRdWeight_ = dayHv_ = dayHvWeight_ = 0.0;
    dayOpen_ = true;
  }
  period_ = Accumulator{};
  period_.start = start;
  // Limiting the end to dayEnd_ keeps a period within one day, and advanceTo needs the two to be
  // equal to notice that the day is over. After a cut at 10:20 an hourly period runs to 11:00,
  // back on the normal grid.
  period_.end = std::min(clock_.boundaryAfter(start, std::int64_t{config_.iPeriod_min} * 60), dayEnd_);
  open_ = true;
}

void Run::advanceTo(std::int64_t t) {
  // An end equal to t also closes, so a sample exactly on a boundary belongs to the new period. A
  // gap of several hours yields a record for each period in it, empty ones included.
  while (open_ && period_.end <= t) {
    const std::int64_t e = period_.end;
    // The period goes first because closing it adds it to the day that the next line may hand out.
    closePeriod(e, 0);
    if (e == dayEnd_) closeDay(e);
    openPeriod(e);
  }
}

void Run::closePeriod(std::int64_t end, std::uint32_t extraFlags) {
  const Accumulator& a = period_;
  const double dt = config_.iSampleInterval_s;
  PelorixQtrRecord r{};
  r.iKind = PELORIX_QTR_PERIOD;
  r.lRecord = ++periodNumber_;
  r.lFirst = r.lLast = r.lRecord;
  r.tStart = a.start;
  r.tEnd = end;
  r.iOffsetStart_s = clock_.offsetAt(a.start);
  r.lConfigVersion = configVersion_;
  r.nSamples = a.n;
  r.nFlowing = a.nFlow;
  r.uFlags = a.flags | extraFlags;
  r.lStatus = NORMAL;
  r.dFlowTime_s = static_cast<double>(a.nFlow) * dt;
  // An hour with 3590 samples at 1 s has 10 s without data. The lower limit matters when a change
  // cuts between samples: at a 5 s interval, samples at 0 and 5 and a cut at 7 would give 7 − 10 =
  // −3.
  r.dNoData_s = std::max(0.0, static_cast<double>(end - a.start) - static_cast<double>(a.n) * dt);
  if (r.dNoData_s > 0.0) r.uFlags |= PELORIX_QTR_NO_DATA;
  r.dIV = a.sumExt * dt;
  r.dDPIV = a.sumSqrtHw * dt;
  r.dFaultFlowTime_s = a.faultN * dt;
  r.dFaultIV = a.faultExt * dt;
  r.dPulses = a.pulses;
  r.dVolumeRef = r.dAveragingError = kNaN;
  if (a.nFlow > 0) {
    const double nf = static_cast<double>(a.nFlow);
    r.dHw = a.sumHw / nf;
    r.dPf = a.sumPf / nf;
    r.dTf = a.sumTf / nf;
    r.dExtension = r.dIV / r.dFlowTime_s;
    evaluate(config_, r);
  } else {
    r.uFlags |= PELORIX_QTR_NO_FLOW;
    // Samples without flow mean a differential of zero; no samples at all mean it is unknown.
    r.dHw = a.n > 0 ? 0.0 : kNaN;
    if (a.n > 0 && config_.iNoFlowAverages == PELORIX_QTR_NO_FLOW_PLAIN) {
      r.dPf = a.allPf / static_cast<double>(a.n);
      r.dTf = a.allTf / static_cast<double>(a.n);
      r.uFlags |= PELORIX_QTR_ASSUMED_NO_FLOW_MEANS;
    } else {
      r.dPf = r.dTf = kNaN;
    }
    r.dHwImv = r.dHw;
    r.dPfImv = r.dPf;
    r.dTfImv = r.dTf;
  }
  // Live relative density and heating value: flow-time averages, or plain means without flow.
  r.dRd = a.nRd > 0 ? a.sumRd / a.nRd : (a.nFlow == 0 && a.allNRd > 0 ? a.allRd / a.allNRd : kNaN);
  r.dHv = a.nHv > 0 ? a.sumHv / a.nHv : (a.nFlow == 0 && a.allNHv > 0 ? a.allHv / a.allNHv : kNaN);
  // Replaces the energy from evaluate, which used the heating value of the configured gas. The
  // flag stays in the record so that a correction uses the measured value again.
  if (a.nHv > 0 && std::isfinite(r.dVolume)) {
    r.dEnergy = r.dVolume * r.dHv;
    r.uFlags |= PELORIX_QTR_LIVE_ENERGY;
  }
  if (config_.iReference) {
    r.dVolumeRef = a.refVolume;
    // A volume of 1001 against a reference of 1000 gives 0.001. A reference that is NaN or zero
    // fails the test and gives NaN.
    r.dAveragingError = a.refVolume > 0.0 ? r.dVolume / a.refVolume - 1.0 : kNaN;
  }
  // Open is cleared before the sink is called; the caller of closePeriod opens the next period
  // when there is one.
  open_ = false;
  if (records_) records_(r);
  addToDay(r);
}

void Run::addToDay(const PelorixQtrRecord& r) {
  PelorixQtrRecord& d = day_;
  d.lLast = r.lRecord;
  d.lConfigVersion = r.lConfigVersion;
  d.nSamples += r.nSamples;
  d.nFlowing += r.nFlowing;
  d.dFlowTime_s += r.dFlowTime_s;
  d.dNoData_s += r.dNoData_s;
  d.dIV += r.dIV;
  d.dDPIV += r.dDPIV;
  // One period whose evaluation failed has a NaN volume, which makes the day's volume NaN instead
  // of a total that silently lacks that period.
  d.dVolume += r.dVolume;
  d.dEnergy += r.dEnergy;
  d.dMass += r.dMass;
  d.dFaultFlowTime_s += r.dFaultFlowTime_s;
  d.dFaultIV += r.dFaultIV;
  d.dFaultVolume += r.dFaultVolume;
  d.dPulses += r.dPulses;
  if (config_.iReference) d.dVolumeRef += r.dVolumeRef;
  d.uFlags |= r.uFlags & kDayFlags;
  if (r.lStatus != NORMAL) d.lStatus = r.lStatus;
  // Daily averages: the period averages weighted by flow time or by volume.
  const double w = config_.iDailyWeighting == PELORIX_QTR_DAILY_VOLUME ? r.dVolume : r.dFlowTime_s;
  if (r.nFlowing > 0 && std::isfinite(r.dRd)) {
    dayRd_ += r.dRd * r.dFlowTime_s;
    dayRdWeight_ += r.dFlowTime_s;
  }
  if (r.nFlowing > 0 && std::isfinite(r.dHv)) {
    dayHv_ += r.dHv * r.dFlowTime_s;
    dayHvWeight_ += r.dFlowTime_s;
  }
  d.uFlags |= r.uFlags & PELORIX_QTR_LIVE_ENERGY;
  if (r.nFlowing > 0 && w > 0.0) {
    dayHw_ += r.dHw * w;
    dayPf_ += r.dPf * w;
    dayTf_ += r.dTf * w;
    dayWeight_ += w;
  } else if (r.nFlowing == 0 && r.nSamples > 0 && std::isfinite(r.dPf)) {
    dayPfAll_ += r.dPf * static_cast<double>(r.nSamples);
    dayTfAll_ += r.dTf * static_cast<double>(r.nSamples);
    dayAllWeight_ += static_cast<double>(r.nSamples);
  }
}

void Run::closeDay(std::int64_t end) {
  PelorixQtrRecord& d = day_;
  d.iKind = PELORIX_QTR_DAILY;
  d.lRecord = ++dayNumber_;
  d.tEnd = end;
  // The day starts from a zeroed record and takes over abnormal statuses alone, so zero here means
  // that none occurred.
  if (d.lStatus == 0) d.lStatus = NORMAL;
  if (end < dayEnd_) d.uFlags |= PELORIX_QTR_PARTIAL;
  if (dayWeight_ > 0.0) {
    d.dHw = d.dHwImv = dayHw_ / dayWeight_;
    d.dPf = d.dPfImv = dayPf_ / dayWeight_;
    d.dTf = d.dTfImv = dayTf_ / dayWeight_;
    d.dExtension = d.dIV / d.dFlowTime_s;
    // This is the day's effective multiplier, total volume over total IV, and not an evaluation of
    // the flow equation at the daily averages.
    d.dIMV = config_.iRoad == PELORIX_QTR_ROAD_LINEAR ? kNaN : d.dVolume / d.dIV;
    d.uFlags |= PELORIX_QTR_ASSUMED_DAILY_WEIGHTING;
  } else {
    d.uFlags |= PELORIX_QTR_NO_FLOW;
    const bool means = dayAllWeight_ > 0.0;
    d.dHw = d.dHwImv = d.nSamples > 0 ? 0.0 : kNaN;
    d.dPf = d.dPfImv = means ? dayPfAll_ / dayAllWeight_ : kNaN;
    d.dTf = d.dTfImv = means ? dayTfAll_ / dayAllWeight_ : kNaN;
  }
  d.dRd = dayRdWeight_ > 0.0 ? dayRd_ / dayRdWeight_ : kNaN;
  d.dHv = dayHvWeight_ > 0.0 ? dayHv_ / dayHvWeight_ : kNaN;
  if (config_.iReference) {
    d.dAveragingError = d.dVolumeRef > 0.0 ? d.dVolume / d.dVolumeRef - 1.0 : kNaN;
  } else {
    d.dVolumeRef = d.dAveragingError = kNaN;
  }
  dayOpen_ = false;
  if (records_) records_(d);
}

void Run::logSubstitution(int k, bool on, std::int64_t t) {
  // The state is kept so that push logs the start and the end of a failure and not each failed
  // sample.
  substituting_[k] = on;
  PelorixQtrLog e{};
  e.iType = PELORIX_QTR_LOG_SUBSTITUTION;
  e.t = e.tTo = t;
  copyText(e.szParameter, sizeof e.szParameter, kInputNames[k]);
  e.dOld = on ? 0.0 : 1.0;
  e.dNew = on ? 1.0 : 0.0;
  e.dStatedOld = kNaN;
  copyText(e.szReason, sizeof e.szReason, on ? "input failed: substitution begins" : "input good again");
  e.lConfigVersion = configVersion_;
  if (log_) log_(e);
}

// The value of input k of a sample: the reading, or its substitute. False when the sample
// cannot be used.
bool Run::inputValue(int k, double raw, bool bad, double& value) {
  // A good reading also becomes the next last good value. That value outlives periods and changes
  // of the configuration; until a first good reading exists, the sample cannot be used.
  if (!bad) {
    value = raw;
    lastGood_[k] = raw;
    haveGood_[k] = true;
    return true;
  }
  switch (config_.aiSubstitution[k]) {
    case PELORIX_QTR_SUBSTITUTE_LAST_GOOD:
      if (!haveGood_[k]) return false;
      value = lastGood_[k];
      return true;
    case PELORIX_QTR_SUBSTITUTE_FIXED:
      value = config_.adSubstitute[k];
      return true;
    default:
      return false;
  }
}

int Run::push(const PelorixQtrSample& s) {
  if (finished_) return PELORIX_QTR_FINISHED;
  const std::int64_t dt = config_.iSampleInterval_s;
  const std::int64_t maxGap_s = std::int64_t{config_.iMaxGap_days > 0 ? config_.iMaxGap_days : 400} * 86400;
  // A sample may fall exactly on the instant of the last change, as the change has already opened
  // a period there, but it must lie after the last sample.
  const bool early = (haveSample_ && s.t <= lastSampleT_) || s.t < lastT_;
  // The limit bounds the records a single wrong clock value can produce: at one-minute periods,
  // 400 days already make 576000. Before the first sample there is nothing to measure a gap from.
  const bool late = started_ && s.t - std::max(lastT_, haveSample_ ? lastSampleT_ : lastT_) > maxGap_s;
  if (early || late) {
    PelorixQtrLog e{};
    e.iType = PELORIX_QTR_LOG_REJECTED;
    e.t = e.tTo = s.t;
    e.dOld = e.dNew = e.dStatedOld = kNaN;
    copyText(e.szReason, sizeof e.szReason, early ? "sample not after the previous one" : "sample beyond the largest gap");
    e.lConfigVersion = configVersion_;
    if (log_) log_(e);
    // A rejected sample leaves the time marks alone, so the next valid one is still judged against
    // the last accepted time.
    if (open_) period_.flags |= PELORIX_QTR_REJECTED_SAMPLES;
    return PELORIX_QTR_OUT_OF_ORDER;
  }
  if (!started_) {
    started_ = true;
    // The first period starts on the grid and not at the sample. With hourly periods and a first
    // sample at 10:20, it starts at 10:00 and 1200 s count as no data.
    openPeriod(clock_.boundaryAtOrBefore(s.t, std::int64_t{config_.iPeriod_min} * 60));
  }
  // Must come before the sums are touched, or the sample would be counted in a period that has
  // already ended.
  advanceTo(s.t);
  if (haveSample_ && s.t - lastSampleT_ > dt) {
    PelorixQtrLog e{};
    e.iType = PELORIX_QTR_LOG_NO_DATA;
    // The gap starts one interval after the last sample: at 1 s, samples at 100 and 105 log a gap
    // from 101 to 105.
    e.t = lastSampleT_ + dt;
    e.tTo = s.t;
    e.dOld = e.dNew = e.dStatedOld = kNaN;
    copyText(e.szReason, sizeof e.szReason, "no samples");
    e.lConfigVersion = configVersion_;
    if (log_) log_(e);
  }
  lastSampleT_ = s.t;
  lastT_ = s.t;
  haveSample_ = true;

  const double raw[3] = {s.dHw, s.dPf, s.dTf};
  double v[3];
  bool substituted = false;
  for (int k = 0; k < 3; ++k) {
    const bool bad = (s.uFlags & kBadBits[k]) != 0 || !plausibleReading(config_.iUnits, k, raw[k]);
    if (bad != substituting_[k] && (!bad || config_.aiSubstitution[k] != PELORIX_QTR_SUBSTITUTE_NONE))
      logSubstitution(k, bad, s.t);
    // The return comes before the sample count is raised, and that is what makes closePeriod
    // report the time as missing.
    if (!inputValue(k, raw[k], bad, v[k])) return PELORIX_QTR_OK;  // its second is no data
    substituted = substituted || bad;
  }
  Accumulator& a = period_;
  ++a.n;
  a.allPf += v[1];
  a.allTf += v[2];
  const bool liveRd = (s.uFlags & PELORIX_QTR_LIVE_RD) && std::isfinite(s.dRd) && s.dRd > 0.0;
  const bool liveHv = (s.uFlags & PELORIX_QTR_LIVE_HV) && std::isfinite(s.dHv) && s.dHv > 0.0;
  if (liveRd) {
    a.allRd += s.dRd;
    a.allNRd += 1.0;
  }
  if (liveHv) {
    a.allHv += s.dHv;
    a.allNHv += 1.0;
  }
  if (substituted) a.flags |= PELORIX_QTR_SUBSTITUTED;
  const bool linear = config_.iRoad == PELORIX_QTR_ROAD_LINEAR;
  // A negative or non-finite count is taken as zero pulses.
  const double pulses = std::isfinite(s.dPulses) && s.dPulses > 0.0 ? s.dPulses : 0.0;
  // The comparison is strict and configFault keeps the cutoff at or above zero, so on the orifice
  // roads a flowing sample has a positive differential and the roots below are real.
  if (linear ? pulses > config_.dCutoff : v[0] > config_.dCutoff) {
    ++a.nFlow;
    a.pulses += pulses;
    a.sumHw += v[0];
    a.sumPf += v[1];
    a.sumTf += v[2];
    const double ext = std::sqrt(v[0] * v[1]);
    a.sumExt += ext;
    a.sumSqrtHw += std::sqrt(v[0]);
    if (liveRd) {
      a.sumRd += s.dRd;
      a.nRd += 1.0;
    }
    if (liveHv) {
      a.sumHv += s.dHv;
      a.nHv += 1.0;
    }
    // These sums hold the share of the period that rests on substituted inputs; it becomes the
    // fault volume through the same IMV.
    if (substituted) {
      a.faultN += 1.0;
      a.faultExt += ext;
    }
    if (config_.iReference && linear) {
      const LinearAt q = linearAt(config_, pulses, v[1], v[2]);
      a.refVolume += q.ok ? q.volume_m3 : kNaN;
    } else if (config_.iReference) {
      // The reference evaluates the full flow equation for each sample, the costly calculation
      // that the single IMV of a period replaces. One failed sample makes the whole reference NaN.
      const FlowAt q = flowAt(config_, v[0], v[1], v[2]);
      a.refVolume += q.ok ? q.volume_m3PerS * static_cast<double>(dt) : kNaN;
    }
  }
  return PELORIX_QTR_OK;
}

int Run::event(const PelorixQtrEvent& ev) { return events(&ev, 1); }

// A group of changes at one instant is one change of the configuration: checked as a whole (a
// new gas analysis changes several components, each of which alone would break the sum), one
// cut, one new configuration version, one log entry for each parameter.
int Run::events(const PelorixQtrEvent* list, int n) {
  if (finished_) return PELORIX_QTR_FINISHED;
  if (n <= 0 || !list) return PELORIX_QTR_BAD_ARGUMENT;
  const std::int64_t t = list[0].t;
  for (int k = 1; k < n; ++k)
    if (list[k].t != t) return PELORIX_QTR_BAD_ARGUMENT;
  // The instant must lie after the last sample, which has already been summed under the old
  // configuration, but may equal that of an earlier change.
  if ((haveSample_ && t <= lastSampleT_) || t < lastT_) return PELORIX_QTR_OUT_OF_ORDER;
  // All changes go into a copy, so a refused group leaves the running configuration as it was.
  PelorixQtrConfig next = config_;
  std::vector<PelorixQtrLog> entries(static_cast<std::size_t>(n));
  std::string fault;
  for (int k = 0; k < n; ++k) {
    const PelorixQtrEvent& ev = list[k];
    PelorixQtrLog& e = entries[static_cast<std::size_t>(k)];
    char name[PELORIX_QTR_TEXT_SIZE];
    copyText(name, sizeof name, ev.szParameter);
    double old = kNaN;
    // setParameter is called even after a fault, so the remaining entries still get their old
    // values. If a group names a parameter twice, the second entry's old value is the first one's
    // new value.
    if (!setParameter(next, name, ev.dNew, old) && fault.empty()) fault = std::string("unknown parameter ") + name;
    e.t = e.tTo = t;
    copyText(e.szParameter, sizeof e.szParameter, name);
    e.dOld = old;
    e.dNew = ev.dNew;
    e.dStatedOld = ev.dOld;
    copyText(e.szUser, sizeof e.szUser, ev.szUser);
    copyText(e.szReason, sizeof e.szReason, ev.szReason);
  }
  if (fault.empty()) fault = configFault(next);
  if (!fault.empty()) {
    for (PelorixQtrLog& e : entries) {
      e.iType = PELORIX_QTR_LOG_REFUSED_CHANGE;
      // The fault takes the place of the user's reason in every entry of the refused group.
      copyText(e.szReason, sizeof e.szReason, fault.c_str());
      e.lConfigVersion = configVersion_;
      if (log_) log_(e);
    }
    return PELORIX_QTR_BAD_ARGUMENT;
  }
  // Before the first sample a change sets the configuration the records start with.
  const bool recording = started_;
  if (recording) {
    advanceTo(t);
    // The cut has to precede the assignment of the new configuration, because closePeriod
    // evaluates with config_ and stamps its version. A change exactly on a boundary finds a period
    // that has just started and cuts nothing.
    if (period_.start < t) closePeriod(t, PELORIX_QTR_CUT_BY_CHANGE);
  }
  const bool hourChanged = next.iContractHour != config_.iContractHour;
  config_ = next;
  ++configVersion_;
  if (recording) {
    if (hourChanged) {
      // The day in progress ends at the first boundary of the new contract hour.
      dayEnd_ = clock_.dayEndAfter(t, config_.iContractHour);
      day_.uFlags |= PELORIX_QTR_CONTRACT_HOUR_CHANGED;
    }
    openPeriod(t);
  }
  lastT_ = std::max(lastT_, t);
  for (PelorixQtrLog& e : entries) {
    e.iType = PELORIX_QTR_LOG_CHANGE;
    e.lConfigVersion = configVersion_;
    if (log_) log_(e);
  }
  return PELORIX_QTR_OK;
}

int Run::finish() {
  if (finished_) return PELORIX_QTR_FINISHED;
  finished_ = true;
  if (!started_) return PELORIX_QTR_OK;
  // The last sample stands for a full interval, so the run ends one interval after it, or at a
  // later change.
  const std::int64_t end = haveSample_ ? std::max(lastSampleT_ + config_.iSampleInterval_s, lastT_) : lastT_;
  advanceTo(end);
  if (period_.start < end) {
    closePeriod(end, PELORIX_QTR_PARTIAL);
    closeDay(end);
  } else if (day_.lLast >= day_.lFirst && day_.lLast > 0) {
    closeDay(end);
  }
  open_ = false;
  return PELORIX_QTR_OK;
}

// Corrections. A constant error leaves IV untouched: V' = IMV' × IV (API MPMS 21.1 IV/IMV
// method). A differential span error k (true hw = k·hw) scales √hw by √k, so IV' = √k·IV and
// DPIV' = √k·DPIV; the IMV is evaluated anew at the corrected averages.
bool correctImv(const PelorixQtrConfig& corrected, const PelorixQtrRecord& original, PelorixQtrRecord& out) {
  // Daily records are refused because their averages are weighted means of periods, so a day is
  // corrected through its periods.
  if (original.iKind != PELORIX_QTR_PERIOD || !configFault(corrected).empty()) return false;
  out = original;
  // The failure flag is cleared because the new evaluation sets it again if it fails too.
  out.uFlags = (original.uFlags & ~PELORIX_QTR_IMV_FAILED) | PELORIX_QTR_CORRECTED;
  out.dVolumeRef = out.dAveragingError = kNaN;
  if (original.nFlowing > 0) {
    out.lStatus = NORMAL;
    evaluate(corrected, out);
  }
  return true;
}

bool correctSpan(const PelorixQtrConfig& config, const PelorixQtrRecord& original, double k, PelorixQtrRecord& out) {
  if (original.iKind != PELORIX_QTR_PERIOD || !(k > 0.0) || !std::isfinite(k) || !configFault(config).empty())
    return false;
  // With k = 1.21 the factor is 1.1, so an IV of 1000 becomes 1100. In formulaic averaging hw then
  // rises by 1.21, while pf stays the same because the factor cancels in IV / DPIV.
  const double s = std::sqrt(k);
  out = original;
  out.uFlags = (original.uFlags & ~PELORIX_QTR_IMV_FAILED) | PELORIX_QTR_CORRECTED;
  out.dVolumeRef = out.dAveragingError = kNaN;
  out.dIV = s * original.dIV;
  out.dDPIV = s * original.dDPIV;
  out.dFaultIV = s * original.dFaultIV;
  if (original.nFlowing > 0) {
    out.dHw = k * original.dHw;
    out.dExtension = out.dIV / out.dFlowTime_s;
    out.lStatus = NORMAL;
    evaluate(config, out);
  }
  return true;
}

std::int64_t halfWayDay(std::int64_t lastVerification, std::int64_t presentVerification) {
  const std::int64_t span = presentVerification - lastVerification;
  // An odd span rounds up to the later day: 5 days give day 3, and 4 days give day 2.
  return lastVerification + (span + 1) / 2;
}

}  // namespace pelorix::flow_computer
