// Quantity transaction records from one-second samples: flow time, the averages, IV and IMV,
// the contract day with its daylight-saving days, gaps, substitution, configuration changes and
// corrections.
#include "PelorixQtr.h"

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// 2026-03-02 15:00:00 UTC, a whole hour.
constexpr int64_t kT0 = 1772463600;

// A valid orifice meter that the tests alter one field at a time. A test of a refused
// configuration relies on this base being accepted, so that the altered field alone can be the
// cause.
PelorixQtrConfig meterConfig() {
  PelorixQtrConfig c;
  PelorixQtr_DefaultConfig(&c);
  std::strcpy(c.szMeterId, "FMP-0001");
  std::strcpy(c.szDeviceId, "EFM-17/ORIFICE-4IN");
  std::strcpy(c.szCompany, "Test Gas Co");
  // Samples with a zero differential fall below this cutoff and count as no flow; the lowest
  // flowing differential used in these tests, 1.0 inH2O, stays above it.
  c.dCutoff = 0.5;  // inH2O
  FlowParSTRUCT& m = c.tMeter;
  m.dCbtj = 1;
  m.dPatm = 0.101325;
  m.dPtmode = 0;
  m.dPipeType = 0;
  m.dPipeD = 102.26;
  m.dPipeMaterial = 0;
  m.dOrificeD = 50.8;
  m.dOrificeMaterial = 0;
  // The percentages sum to 100.0000. The sum is checked on creation and on every change, so a
  // component cannot be altered alone by more than the small tolerance.
  const double gas[NUMBEROFCOMPONENTS] = {96.5222, 0.2595, 0.5956, 1.8186, 0.4596, 0, 0, 0, 0, 0, 0.0977,
                                          0.1007, 0.0473, 0.0324, 0.0664, 0, 0, 0, 0, 0, 0};
  std::memcpy(m.dNG_Compents, gas, sizeof gas);
  return c;
}

// Gathers what a run emits, in the order of emission. Daily records are kept apart so that the
// tests can index periods by hour.
struct Output {
  std::vector<PelorixQtrRecord> periods, days;
  std::vector<PelorixQtrLog> log;
};

// A stretch of constant readings: differential in inH2O, static pressure in psia and temperature
// in °F.
struct Segment {
  int seconds;
  double hw, pf, tf;
};

// A run that keeps its output.
class Collector {
 public:
  // The offsets are set before the first sample, since they decide where the contract days begin.
  // A failed creation is reported here as a test failure.
  explicit Collector(const PelorixQtrConfig& c, const std::vector<PelorixQtrOffset>& offsets = {}) {
    int result = 0;
    run_ = PelorixQtr_Create(&c, &result);
    EXPECT_EQ(result, PELORIX_QTR_OK);
    if (!offsets.empty()) {
      EXPECT_EQ(PelorixQtr_SetUtcOffsets(run_, offsets.data(), static_cast<int>(offsets.size())), PELORIX_QTR_OK);
    }
  }
  // The collector owns the run; the copied records in its output do not depend on the handle, but
  // they end with the collector.
  ~Collector() { PelorixQtr_Destroy(run_); }
  // Draining after each sample keeps the output current while samples are still coming. The
  // daylight-saving test depends on it: its loop stops on the number of days already emitted.
  int push(const PelorixQtrSample& s) {
    const int r = PelorixQtr_Push(run_, &s, 1);
    drain();
    return r;
  }
  // The three trailing zeros are the live relative density, the live heating value and the pulses,
  // which an orifice sample without live inputs does not carry.
  int push(int64_t t, double hw, double pf, double tf, uint32_t flags = 0) { return push({t, hw, pf, tf, flags, 0.0, 0.0, 0.0}); }
  // Samples of segments from t, one a second; returns the time after the last.
  int64_t segments(int64_t t, const std::vector<Segment>& list) {
    for (const Segment& s : list)
      for (int k = 0; k < s.seconds; ++k) push(t++, s.hw, s.pf, s.tf);
    return t;
  }
  // Posts a change with a user and a reason, so the log entries can be checked for both. Call it
  // before pushing the sample of the same second: that sample then belongs to the new
  // configuration.
  int event(int64_t t, const char* parameter, double oldValue, double newValue) {
    PelorixQtrEvent e{};
    e.t = t;
    std::strcpy(e.szParameter, parameter);
    e.dOld = oldValue;
    e.dNew = newValue;
    std::strcpy(e.szUser, "tech7");
    std::strcpy(e.szReason, "plate change");
    const int r = PelorixQtr_Event(run_, &e);
    drain();
    return r;
  }
  // Closes the open period and day and hands out the collector's own output by reference.
  // References to its records stay valid while the collector lives and nothing more is pushed.
  Output& finish() {
    EXPECT_EQ(PelorixQtr_Finish(run_), PELORIX_QTR_OK);
    drain();
    return out;
  }
  PelorixQtrRun* handle() { return run_; }
  Output out;

 private:
  // Reads until the run has no more to give. Everything that is not a daily record is filed as a
  // period.
  void drain() {
    PelorixQtrRecord r;
    while (PelorixQtr_NextRecord(run_, &r)) (r.iKind == PELORIX_QTR_DAILY ? out.days : out.periods).push_back(r);
    PelorixQtrLog e;
    while (PelorixQtr_NextLog(run_, &e)) out.log.push_back(e);
  }
  PelorixQtrRun* run_ = nullptr;
};

// The tolerance scales with the expected value, so an expected zero demands exact equality. The
// substitution test uses this for a fault IV of 0.
void expectRel(double actual, double expected, double tol, const char* what) {
  EXPECT_NEAR(actual, expected, tol * std::fabs(expected)) << what;
}

// The exact fixtures of one hour of one-second samples (hw inH2O, Pf psia, Tf °F).
struct HourCase {
  // The extension is the mean of √(hw·Pf) over the flowing seconds, and IV is that mean times the
  // flow time. For B, √(25·400) = 100 and √(100·400) = 200 average to 150, and 150 × 3600 =
  // 540000. The formulaic hw is the squared mean of √hw, (5 + 10)² / 4 = 56.25, and the formulaic
  // Pf is 150² / 56.25 = 400.
  const char* name;
  std::vector<Segment> segments;
  double flowTime, hw, pf, tf, iv, extension, hwFormulaic, pfFormulaic;
  double linearExcess;  // √(h̄w·P̄f) of the linear averages over the average extension, − 1 (rounded)
};

// Runs each hour under both averaging methods. The linear averages, IV and the extension must not
// depend on the method; only the averages that enter the IMV do.
TEST(QtrFixtures, OneHourAveragesAndIntegral) {
  const std::vector<HourCase> cases = {
      {"A on/off", {{1800, 100, 400, 60}, {1800, 0, 410, 55}}, 1800, 100, 400, 60, 360000, 200, 100, 400, 0},
      {"B two DP levels", {{1800, 25, 400, 60}, {1800, 100, 400, 60}}, 3600, 62.5, 400, 60, 540000, 150, 56.25, 400,
       0.0541},
      {"C DP and Pf co-vary", {{1800, 25, 300, 60}, {1800, 100, 500, 60}}, 3600, 62.5, 400, 60, 3600 * 155.10467,
       155.10467, 56.25, 427.68815, 0.0194},
  };
  for (const HourCase& c : cases) {
    for (int method : {PELORIX_QTR_AVERAGE_LINEAR, PELORIX_QTR_AVERAGE_FORMULAIC}) {
      SCOPED_TRACE(std::string(c.name) + (method ? " formulaic" : " linear"));
      PelorixQtrConfig config = meterConfig();
      config.iAveraging = method;
      Collector run(config);
      run.segments(kT0, c.segments);
      const Output& out = run.finish();
      ASSERT_EQ(out.periods.size(), 1u);
      const PelorixQtrRecord& r = out.periods[0];
      EXPECT_EQ(r.tStart, kT0);
      EXPECT_EQ(r.tEnd, kT0 + 3600);
      EXPECT_EQ(r.dFlowTime_s, c.flowTime);
      expectRel(r.dHw, c.hw, 1e-9, "linear hw");
      expectRel(r.dPf, c.pf, 1e-9, "linear Pf");
      expectRel(r.dTf, c.tf, 1e-9, "linear Tf");
      // C's extension and formulaic Pf are known to 8 digits (155.10467, 427.68815).
      const double tol = c.name[0] == 'C' ? 3e-8 : 1e-9;
      // Case C mixes √(25·300) = 86.6025 and √(100·500) = 223.6068, whose mean is the 155.10467 of
      // the table.
      expectRel(r.dIV, c.iv, tol, "IV");
      expectRel(r.dExtension, c.extension, tol, "average extension");
      // The pair used for the IMV is recorded separately, so a formulaic record still shows its
      // linear averages as well.
      expectRel(r.dHwImv, method ? c.hwFormulaic : c.hw, tol, "IMV hw");
      expectRel(r.dPfImv, method ? c.pfFormulaic : c.pf, tol, "IMV Pf");
      // For B the linear averages give √(62.5·400) = 158.114, which is 5.41 % above 150. The table
      // rounds this to four decimals, hence the tolerance of half a unit in the fourth.
      EXPECT_NEAR(std::sqrt(r.dHw * r.dPf) / r.dExtension - 1.0, c.linearExcess, 5e-5);
      // Exact equality, because the volume must be reproducible from the two recorded factors
      // without any rounding difference.
      EXPECT_EQ(r.dVolume, r.dIMV * r.dIV);
      EXPECT_GT(r.dVolume, 0.0);
      EXPECT_EQ(r.uFlags & (PELORIX_QTR_NO_DATA | PELORIX_QTR_IMV_FAILED | PELORIX_QTR_NO_FLOW), 0u);
    }
  }
}

TEST(QtrFixtures, ANoFlowSamplesAddNothing) {
  // The plain hour average (50, 405) would overstate the flow by 42.30 %: the flowing half alone counts.
  Collector run(meterConfig());
  run.segments(kT0, {{1800, 100, 400, 60}, {1800, 0, 410, 55}});
  const PelorixQtrRecord& r = run.finish().periods.at(0);
  // The plain averages give 3600 × √(50·405) = 512288, against the true IV of 1800 × 200 = 360000.
  EXPECT_NEAR(3600 * std::sqrt(50.0 * 405.0) / r.dIV - 1.0, 0.4230, 5e-5);
  // Shut-in seconds are still samples, so they count here and are no data gap; the flowing count
  // leaves them out.
  EXPECT_EQ(r.nSamples, 3600);
  EXPECT_EQ(r.nFlowing, 1800);
}

TEST(QtrFixtures, DNoFlowAllHourGivesPlainMeans) {
  Collector run(meterConfig());
  // The pressure rises by 0.01 psi a second, so a mean over all 3600 samples, 417.995, differs
  // clearly from the first or last reading.
  for (int i = 0; i < 3600; ++i) run.push(kT0 + i, 0.0, 400.0 + 0.01 * i, 60.0);
  const Output& out = run.finish();
  ASSERT_EQ(out.periods.size(), 1u);
  const PelorixQtrRecord& r = out.periods[0];
  EXPECT_EQ(r.dFlowTime_s, 0.0);
  EXPECT_EQ(r.dIV, 0.0);
  EXPECT_EQ(r.dVolume, 0.0);
  EXPECT_EQ(r.dExtension, 0.0);
  expectRel(r.dPf, 400.0 + 0.01 * 3599 / 2, 1e-9, "plain mean Pf");
  expectRel(r.dTf, 60.0, 1e-12, "plain mean Tf");
  // Masking both bits and comparing with both demands that each is set: one says there was no
  // flow, the other that the averages are therefore plain means.
  EXPECT_EQ(r.uFlags & (PELORIX_QTR_NO_FLOW | PELORIX_QTR_ASSUMED_NO_FLOW_MEANS),
            PELORIX_QTR_NO_FLOW | PELORIX_QTR_ASSUMED_NO_FLOW_MEANS);
  // Without the assumption the no-flow means are not reported.
  PelorixQtrConfig none = meterConfig();
  none.iNoFlowAverages = PELORIX_QTR_NO_FLOW_NONE;
  Collector bare(none);
  for (int i = 0; i < 3600; ++i) bare.push(kT0 + i, 0.0, 400.0 + 0.01 * i, 60.0);
  const PelorixQtrRecord& b = bare.finish().periods.at(0);
  // NaN marks an average that does not exist; a zero would read as a pressure.
  EXPECT_TRUE(std::isnan(b.dPf));
  EXPECT_EQ(b.uFlags & PELORIX_QTR_ASSUMED_NO_FLOW_MEANS, 0u);
}

// The bore enters the IMV, so one IMV cannot serve both halves of the hour. The record must be cut
// at the change, with each part keeping its own IV, IMV and configuration version.
TEST(QtrFixtures, EBoreChangeMidHourCutsTheRecord) {
  Collector run(meterConfig());
  // The returned time is the first second without a sample, which makes the change and the next
  // sample share kT0 + 1800.
  int64_t t = run.segments(kT0, {{1800, 25, 400, 60}});
  ASSERT_EQ(run.event(t, "dOrificeD", 50.8, 52.0), PELORIX_QTR_OK);
  run.segments(t, {{1800, 100, 400, 60}});
  const Output& out = run.finish();
  ASSERT_EQ(out.periods.size(), 2u);
  ASSERT_EQ(out.log.size(), 1u);
  const PelorixQtrLog& e = out.log[0];
  EXPECT_EQ(e.iType, PELORIX_QTR_LOG_CHANGE);
  EXPECT_STREQ(e.szParameter, "dOrificeD");
  EXPECT_EQ(e.dOld, 50.8);
  EXPECT_EQ(e.dNew, 52.0);
  EXPECT_EQ(e.t, kT0 + 1800);
  EXPECT_STREQ(e.szUser, "tech7");
  const PelorixQtrRecord& a = out.periods[0];
  const PelorixQtrRecord& b = out.periods[1];
  // The parts meet at the same instant: the end of a record is exclusive, so no second is lost or
  // counted twice.
  EXPECT_EQ(a.tEnd, kT0 + 1800);
  EXPECT_EQ(b.tStart, kT0 + 1800);
  EXPECT_TRUE(a.uFlags & PELORIX_QTR_CUT_BY_CHANGE);
  // An accepted change raises the version by one, which ties a record to the configuration that
  // produced it.
  EXPECT_EQ(a.lConfigVersion + 1, b.lConfigVersion);
  expectRel(a.dIV, 1800 * 100.0, 1e-12, "first IV");
  expectRel(b.dIV, 1800 * 200.0, 1e-12, "second IV");
  EXPECT_EQ(a.dVolume, a.dIMV * a.dIV);
  EXPECT_EQ(b.dVolume, b.dIMV * b.dIV);
  // The second record is that of a run with the new bore from the start: its own IMV.
  PelorixQtrConfig bigger = meterConfig();
  bigger.tMeter.dOrificeD = 52.0;
  Collector fresh(bigger);
  fresh.segments(kT0 + 1800, {{1800, 100, 400, 60}});
  const PelorixQtrRecord& f = fresh.finish().periods.at(0);
  // Exact equality shows that nothing of the first half leaks into the second: neither its
  // averages nor its bore.
  EXPECT_EQ(b.dIMV, f.dIMV);
  // The bore area alone grows by (52.0 / 50.8)² = 1.048, so the margin of 1 % is met comfortably.
  EXPECT_GT(b.dIMV, a.dIMV * 1.01);  // a larger bore passes more per unit of extension
  // The day sums both.
  ASSERT_EQ(out.days.size(), 1u);
  // The day adds the volumes in the order of the periods, so the sum matches to the last bit.
  EXPECT_EQ(out.days[0].dVolume, a.dVolume + b.dVolume);
}

// US central time of 2026: CST, CDT from 8 March 08:00 UTC, CST from 1 November 07:00 UTC.
std::vector<PelorixQtrOffset> central2026() { return {{0, -21600}, {1772956800, -18000}, {1793516400, -21600}}; }

// The hour counts cover the day before the change, the day that holds it and the day after.
struct DayCase {
  const char* name;
  int64_t start;  // 09:00 local of the day before the day of the change
  std::vector<size_t> hours;
};

// A contract day runs from 09:00 to 09:00 local time, not for 24 hours. In spring, 7 March 15:00
// UTC to 8 March 14:00 UTC makes 23 hours; in fall, 31 October 14:00 UTC to 1 November 15:00 UTC
// makes 25.
TEST(QtrFixtures, FDaylightSavingDaysAndDailySums) {
  const std::vector<DayCase> cases = {
      {"normal", 1772550000, {24, 24, 24}},              // 3 March 09:00 CST = 15:00 UTC
      // The contract day from 7 March 09:00 CST holds the change at 02:00 on 8 March.
      {"spring", 1772809200, {24, 23, 24}},              // 6 March 09:00 CST
      {"fall", 1793368800, {24, 25, 24}},                // 30 October 09:00 CDT = 14:00 UTC
  };
  // A fixed seed makes every execution see the same readings.
  std::mt19937_64 rng(26);
  std::uniform_real_distribution<double> wobble(-1.0, 1.0);
  for (const DayCase& c : cases) {
    SCOPED_TRACE(c.name);
    PelorixQtrConfig config = meterConfig();
    config.iContractHour = 9;
    Collector run(config, central2026());
    int64_t t = c.start;
    // Counts pushed seconds, in spite of its name. The limit of 4 × 86400 ends the loop if the run
    // never emits three days.
    int64_t days = 0;
    while (run.out.days.size() < 3 && days < 4 * 86400) {
      // The differential stays between 20 and 100 inH2O, above the cutoff, so every hour has flow
      // and contributes to the sums.
      run.push(t, 60 + 40 * wobble(rng), 500 + 5 * wobble(rng), 55 + wobble(rng));
      ++t;
      ++days;
    }
    const Output& out = run.out;
    ASSERT_EQ(out.days.size(), 3u);
    size_t first = 0;
    for (size_t d = 0; d < 3; ++d) {
      const PelorixQtrRecord& day = out.days[d];
      // The day stores the numbers of its first and last period, both inclusive, which is why one
      // is added.
      EXPECT_EQ(static_cast<size_t>(day.lLast - day.lFirst + 1), c.hours[d]);
      EXPECT_EQ(day.tEnd - day.tStart, static_cast<int64_t>(c.hours[d]) * 3600);
      // The sums are rebuilt in the order of the periods. Floating-point addition depends on
      // order, and the comparisons below are exact.
      double v = 0, ft = 0, iv = 0, e = 0;
      for (size_t h = first; h < first + c.hours[d]; ++h) {
        v += out.periods[h].dVolume;
        ft += out.periods[h].dFlowTime_s;
        iv += out.periods[h].dIV;
        e += out.periods[h].dEnergy;
      }
      EXPECT_EQ(day.dVolume, v);
      EXPECT_EQ(day.dFlowTime_s, ft);
      EXPECT_EQ(day.dIV, iv);
      EXPECT_EQ(day.dEnergy, e);
      // The day starts at 09:00 local.
      EXPECT_EQ(((day.tStart + day.iOffsetStart_s) % 86400 + 86400) % 86400, 9 * 3600);
      // The periods of all days stand in one list, so the next day's hours begin where this day's
      // end.
      first += c.hours[d];
    }
  }
}

// Rebuilds the daily averages from the hourly records under each weighting.
TEST(QtrContractDay, DailyAveragesAreTheChosenWeightingOfThePeriods) {
  for (int weighting : {PELORIX_QTR_DAILY_FLOW_TIME, PELORIX_QTR_DAILY_VOLUME}) {
    SCOPED_TRACE(weighting);
    PelorixQtrConfig config = meterConfig();
    config.iDailyWeighting = weighting;
    Collector run(config);
    // The flowing part grows from 600 s in hour 0 to 2900 s in hour 23 while the readings drift as
    // well. The two weightings therefore give different averages, and a mix-up would be seen.
    const int64_t day = 1772409600;  // 2026-03-02 00:00 UTC, contract hour 0
    // Hours of different flow time, differential, pressure and temperature.
    for (int h = 0; h < 24; ++h)
      for (int i = 0; i < 3600; ++i)
        run.push(day + 3600 * h + i, i < 600 + 100 * h ? 20.0 + 3 * h : 0.0, 300.0 + 10 * h, 40.0 + h);
    const Output& out = run.finish();
    ASSERT_EQ(out.days.size(), 1u);
    double w = 0, hw = 0, pf = 0, tf = 0;
    for (const PelorixQtrRecord& r : out.periods) {
      const double weight = weighting == PELORIX_QTR_DAILY_VOLUME ? r.dVolume : r.dFlowTime_s;
      w += weight;
      hw += r.dHw * weight;
      pf += r.dPf * weight;
      tf += r.dTf * weight;
    }
    const PelorixQtrRecord& d = out.days[0];
    // The averages are ratios of sums, so a few units of rounding are allowed here, unlike for the
    // exact daily totals.
    expectRel(d.dHw, hw / w, 1e-14, "daily hw");
    expectRel(d.dPf, pf / w, 1e-14, "daily Pf");
    expectRel(d.dTf, tf / w, 1e-14, "daily Tf");
    EXPECT_TRUE(d.uFlags & PELORIX_QTR_ASSUMED_DAILY_WEIGHTING);
    EXPECT_EQ(d.dExtension, d.dIV / d.dFlowTime_s);
  }
}

// Formulaic averaging chooses hw and Pf so that √(hw·Pf) gives back the average extension. The
// identity must hold for any readings, hence the random ones.
TEST(QtrFormulaic, IdentityOnRandomFlowingData) {
  std::mt19937_64 rng(2126);
  std::uniform_real_distribution<double> hw(1.0, 200.0), pf(50.0, 1500.0), tf(20.0, 100.0);
  PelorixQtrConfig config = meterConfig();
  config.iAveraging = PELORIX_QTR_AVERAGE_FORMULAIC;
  // Periods of 5 minutes divide the 7200 samples into 24 records, each an independent check of the
  // identity.
  config.iPeriod_min = 5;
  Collector run(config);
  for (int i = 0; i < 7200; ++i) run.push(kT0 + i, hw(rng), pf(rng), tf(rng));
  const Output& out = run.finish();
  ASSERT_EQ(out.periods.size(), 24u);
  for (const PelorixQtrRecord& r : out.periods) {
    EXPECT_NEAR(std::sqrt(r.dHwImv * r.dPfImv), r.dIV / r.dFlowTime_s, 1e-12 * r.dExtension);
    // By the Cauchy–Schwarz inequality the mean of √(hw·Pf) is at most √(mean hw · mean Pf), with
    // equality only if the two stay in proportion, which random readings do not.
    EXPECT_GT(std::sqrt(r.dHw * r.dPf), r.dExtension);  // the linear averages overstate it
  }
}

TEST(QtrContractDay, ContractHourChangeGivesOneShortDayAndOneEvent) {
  PelorixQtrConfig config = meterConfig();
  config.iContractHour = 9;
  Collector run(config);  // UTC
  // 32400 s after midnight, so the first sample opens a full contract day.
  const int64_t day0 = 1772442000;  // 2026-03-02 09:00 UTC
  int64_t t = day0;
  for (; t < day0 + 86400 + 3 * 3600; ++t) run.push(t, 50, 400, 60);  // into the second day, 12:00
  // The change comes three hours into the second day. That day keeps its 09:00 start and ends at
  // the next 06:00.
  ASSERT_EQ(run.event(t, "iContractHour", 9, 6), PELORIX_QTR_OK);
  // Samples go on to 6 March 09:00, long enough for whole days under the new hour to follow the
  // short one.
  for (; t < day0 + 4 * 86400; ++t) run.push(t, 50, 400, 60);
  const Output& out = run.finish();
  ASSERT_EQ(out.log.size(), 1u);
  EXPECT_STREQ(out.log[0].szParameter, "iContractHour");
  EXPECT_EQ(out.log[0].dOld, 9);
  std::vector<int64_t> lengths;
  for (const PelorixQtrRecord& d : out.days) lengths.push_back(d.tEnd - d.tStart);
  // 24 h, the short day from 09:00 to the next 06:00 (21 h), then days of 06:00.
  ASSERT_GE(lengths.size(), 3u);
  EXPECT_EQ(lengths[0], 86400);
  EXPECT_EQ(lengths[1], 21 * 3600);
  EXPECT_TRUE(out.days[1].uFlags & PELORIX_QTR_CONTRACT_HOUR_CHANGED);
  EXPECT_EQ(lengths[2], 86400);
  EXPECT_EQ((out.days[2].tStart % 86400), 6 * 3600);
}

TEST(QtrGaps, MissingSamplesAreNoDataNeverInterpolated) {
  Collector run(meterConfig());
  // The middle 20 minutes are never pushed; the run learns of the gap when the sample at 2400 s
  // arrives.
  for (int i = 0; i < 3600; ++i)
    if (i < 1200 || i >= 2400) run.push(kT0 + i, 100, 400, 60);
  const Output& out = run.finish();
  const PelorixQtrRecord& r = out.periods.at(0);
  EXPECT_EQ(r.dNoData_s, 1200.0);
  EXPECT_EQ(r.dFlowTime_s, 2400.0);
  // The missing seconds add neither IV nor flow time, although both neighbours of the gap read the
  // same flow.
  expectRel(r.dIV, 2400 * 200.0, 1e-12, "IV of the samples present");
  EXPECT_TRUE(r.uFlags & PELORIX_QTR_NO_DATA);
  ASSERT_EQ(out.log.size(), 1u);
  EXPECT_EQ(out.log[0].iType, PELORIX_QTR_LOG_NO_DATA);
  // The gap is logged as a half-open span: it begins at the first missing second and ends at the
  // time of the next sample.
  EXPECT_EQ(out.log[0].t, kT0 + 1200);
  EXPECT_EQ(out.log[0].tTo, kT0 + 2400);
}

// A sample far in the future would fill the output with empty records, so the gap is limited. A
// refused time must not move the run's clock, and the next, earlier sample proves this by being
// accepted.
TEST(QtrGaps, ATimeBeyondTheLargestGapIsRefused) {
  PelorixQtrConfig config = meterConfig();
  config.iMaxGap_days = 2;
  Collector run(config);
  run.push(kT0, 100, 400, 60);
  EXPECT_EQ(run.push(kT0 + 2 * 86400 + 2, 100, 400, 60), PELORIX_QTR_OUT_OF_ORDER);  // a wrong clock
  EXPECT_EQ(run.push(kT0 + 2 * 86400, 100, 400, 60), PELORIX_QTR_OK);
  const Output& out = run.finish();
  // The samples lie 48 hours apart: the hour of the first, 47 empty hours and the hour of the last
  // make 49 records.
  EXPECT_EQ(out.periods.size(), 49u);
  ASSERT_GE(out.log.size(), 1u);
  EXPECT_EQ(out.log[0].iType, PELORIX_QTR_LOG_REJECTED);
}

TEST(QtrGaps, LongGapGivesEmptyRecordsOfEachHour) {
  Collector run(meterConfig());
  run.push(kT0, 100, 400, 60);
  run.push(kT0 + 5 * 3600, 100, 400, 60);
  const Output& out = run.finish();
  ASSERT_EQ(out.periods.size(), 6u);
  // Hours 1 to 4 hold no sample, yet each gets its own record, so the sequence of hours has no
  // holes.
  for (int h = 1; h < 5; ++h) {
    EXPECT_EQ(out.periods[h].dNoData_s, 3600.0);
    EXPECT_EQ(out.periods[h].dVolume, 0.0);
    EXPECT_TRUE(std::isnan(out.periods[h].dPf));
  }
  // The run is finished one second into this hour, so its record does not span the full period.
  EXPECT_TRUE(out.periods[5].uFlags & PELORIX_QTR_PARTIAL);
}

// The last three fields are what the 60 failed seconds must produce: either time without data, or
// flow time and IV computed with a substitute.
struct SubstitutionCase {
  const char* name;
  int policy;
  double fixed;
  double noData, faultFlowTime, faultIV;
};

TEST(QtrSubstitution, FailedStaticPressureByPolicy) {
  // 60 s of the static pressure failed (flagged) in the middle of the hour; last good value 400.
  const std::vector<SubstitutionCase> cases = {
      {"none", PELORIX_QTR_SUBSTITUTE_NONE, 0, 60, 0, 0},
      {"last good", PELORIX_QTR_SUBSTITUTE_LAST_GOOD, 0, 0, 60, 60 * 200.0},
      {"fixed", PELORIX_QTR_SUBSTITUTE_FIXED, 625, 0, 60, 60 * 250.0},
  };
  for (const SubstitutionCase& c : cases) {
    SCOPED_TRACE(c.name);
    PelorixQtrConfig config = meterConfig();
    // Index 1 selects the static pressure; index 2 is the temperature, as the refused
    // configurations further down use it.
    config.aiSubstitution[1] = c.policy;
    config.adSubstitute[1] = c.fixed;
    Collector run(config);
    for (int i = 0; i < 3600; ++i) {
      const bool failed = i >= 1000 && i < 1060;
      // The failed samples carry a pressure of 0 together with the flag. Were that reading used in
      // spite of the flag, the extension would drop to zero and the fault IV would miss its
      // expected value.
      run.push(kT0 + i, 100, failed ? 0.0 : 400.0, 60, failed ? PELORIX_QTR_BAD_PF : 0u);
    }
    const Output& out = run.finish();
    const PelorixQtrRecord& r = out.periods.at(0);
    EXPECT_EQ(r.dNoData_s, c.noData);
    EXPECT_EQ(r.dFaultFlowTime_s, c.faultFlowTime);
    // With the last good pressure √(100·400) = 200 a second, with the fixed one √(100·625) = 250.
    expectRel(r.dFaultIV, c.faultIV, 1e-12, "fault IV");
    EXPECT_EQ((r.uFlags & PELORIX_QTR_SUBSTITUTED) != 0, c.faultFlowTime > 0);
    if (c.faultFlowTime > 0) {
      // The share of the volume that rests on substituted readings uses the same IMV as the whole
      // record, so it can be stated separately.
      EXPECT_EQ(r.dFaultVolume, r.dIMV * r.dFaultIV);
      ASSERT_EQ(out.log.size(), 2u);  // begins, ends
      EXPECT_EQ(out.log[0].iType, PELORIX_QTR_LOG_SUBSTITUTION);
      EXPECT_EQ(out.log[0].t, kT0 + 1000);
      EXPECT_EQ(out.log[1].t, kT0 + 1060);
    }
  }
}

TEST(QtrInputs, RefusedSamplesEventsAndConfigurations) {
  Collector run(meterConfig());
  EXPECT_EQ(run.push(kT0, 100, 400, 60), PELORIX_QTR_OK);
  // Time must strictly increase: a repeated second is refused just like an earlier one.
  EXPECT_EQ(run.push(kT0, 100, 400, 60), PELORIX_QTR_OUT_OF_ORDER);
  EXPECT_EQ(run.push(kT0 - 5, 100, 400, 60), PELORIX_QTR_OUT_OF_ORDER);
  // Parameter names must match a configuration field exactly; an unknown name is refused, not
  // ignored.
  EXPECT_EQ(run.event(kT0 + 1, "dOrificeDiameter", 50.8, 52.0), PELORIX_QTR_BAD_ARGUMENT);
  EXPECT_EQ(run.event(kT0 + 1, "dOrificeD", 50.8, 200.0), PELORIX_QTR_BAD_ARGUMENT);  // above the pipe
  EXPECT_EQ(run.event(kT0 + 1, "iPeriod_min", 60, 7), PELORIX_QTR_BAD_ARGUMENT);
  const Output& out = run.finish();
  ASSERT_EQ(out.periods.size(), 1u);  // refused events cut nothing
  EXPECT_TRUE(out.periods[0].uFlags & PELORIX_QTR_REJECTED_SAMPLES);
  // Two refused samples and three refused changes. Refusals are logged in the order they occur, so
  // the first refused change has index 2.
  ASSERT_EQ(out.log.size(), 5u);
  EXPECT_EQ(out.log[0].iType, PELORIX_QTR_LOG_REJECTED);
  EXPECT_EQ(out.log[2].iType, PELORIX_QTR_LOG_REFUSED_CHANGE);
  // A finished run takes no more samples, even with a later time.
  EXPECT_EQ(run.push(kT0 + 10, 100, 400, 60), PELORIX_QTR_FINISHED);

  struct Bad {
    const char* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*spoil)(PelorixQtrConfig&);
  };
  // Each entry spoils one setting of the valid base. Periods of 5 and 60 minutes are used
  // elsewhere in these tests, whereas 7 does not divide the hour and 90 exceeds it. A fixed −500
  // °F lies below absolute zero at −459.67 °F.
  const Bad bad[] = {
      {"period 7 min", [](PelorixQtrConfig& c) { c.iPeriod_min = 7; }},
      {"period 90 min", [](PelorixQtrConfig& c) { c.iPeriod_min = 90; }},
      {"contract hour 24", [](PelorixQtrConfig& c) { c.iContractHour = 24; }},
      {"negative cutoff", [](PelorixQtrConfig& c) { c.dCutoff = -1; }},
      {"NaN cutoff", [](PelorixQtrConfig& c) { c.dCutoff = std::nan(""); }},
      {"bore above pipe", [](PelorixQtrConfig& c) { c.tMeter.dOrificeD = 110; }},
      {"composition 90 %", [](PelorixQtrConfig& c) { c.tMeter.dNG_Compents[0] -= 10; }},
      {"unknown units", [](PelorixQtrConfig& c) { c.iUnits = 2; }},
      {"fixed static pressure -1", [](PelorixQtrConfig& c) {
         c.aiSubstitution[1] = PELORIX_QTR_SUBSTITUTE_FIXED;
         c.adSubstitute[1] = -1;
       }},
      {"fixed temperature -500 F", [](PelorixQtrConfig& c) {
         c.aiSubstitution[2] = PELORIX_QTR_SUBSTITUTE_FIXED;
         c.adSubstitute[2] = -500;
       }},
  };
  for (const Bad& b : bad) {
    PelorixQtrConfig c = meterConfig();
    b.spoil(c);
    int result = 0;
    // Creation must both return no run and name the reason; the entry's name identifies the
    // failing row.
    EXPECT_EQ(PelorixQtr_Create(&c, &result), nullptr) << b.name;
    EXPECT_EQ(result, PELORIX_QTR_BAD_CONFIG) << b.name;
  }
}

TEST(QtrInputs, ChangeBeforeTheFirstSampleSetsTheStartingConfiguration) {
  Collector run(meterConfig());
  // The change lies 30 days before the samples. It sets the run's clock without opening a period,
  // so the time in between is no data gap.
  ASSERT_EQ(run.event(kT0 - 86400 * 30, "dOrificeD", 50.8, 52.0), PELORIX_QTR_OK);
  EXPECT_EQ(run.push(kT0 - 86400 * 31, 100, 400, 60), PELORIX_QTR_OUT_OF_ORDER);  // before the change
  run.segments(kT0, {{3600, 100, 400, 60}});
  const Output& out = run.finish();
  ASSERT_EQ(out.periods.size(), 1u);  // no records for the month before the samples
  // The version counts accepted changes, including one made before the first sample.
  EXPECT_EQ(out.periods[0].lConfigVersion, 1);
  EXPECT_EQ(out.periods[0].tStart, kT0);
}

// Samples of two hours with varying flow, the same for every run of a test.
void twoHours(Collector& run, double hwScale = 1.0) {
  // The generator is created anew with a fixed seed on each call, so two runs receive the same
  // readings and differ only in their configuration or in hwScale.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int i = 0; i < 7200; ++i) run.push(kT0 + i, hwScale * (80 + 30 * u(rng)), 450 + 10 * u(rng), 50 + u(rng));
}

// A wrong constant affects the IMV but not the IV, which holds just the readings. A stored record
// can therefore be corrected with the right configuration and must equal a run that had it from
// the start.
TEST(QtrCorrection, ConstantCorrectionEqualsAFreshRun) {
  struct Case {
    const char* name;
    void (*fix)(PelorixQtrConfig&);
  };
  const Case cases[] = {
      {"bore", [](PelorixQtrConfig& c) { c.tMeter.dOrificeD = 50.2; }},
      {"composition", [](PelorixQtrConfig& c) {
         // One percentage point moves from methane to carbon dioxide, so the composition still
         // sums to 100.
         c.tMeter.dNG_Compents[0] -= 1.0;
         c.tMeter.dNG_Compents[2] += 1.0;
       }},
      {"pipe", [](PelorixQtrConfig& c) { c.tMeter.dPipeD = 102.0; }},
  };
  for (int method : {PELORIX_QTR_AVERAGE_LINEAR, PELORIX_QTR_AVERAGE_FORMULAIC}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      PelorixQtrConfig wrong = meterConfig();
      wrong.iAveraging = method;
      // Copied after the averaging method is set, so the two configurations differ in the
      // corrected constant alone.
      PelorixQtrConfig right = wrong;
      c.fix(right);
      Collector original(wrong), fresh(right);
      twoHours(original);
      twoHours(fresh);
      const Output& o = original.finish();
      const Output& f = fresh.finish();
      ASSERT_EQ(o.periods.size(), 2u);
      for (size_t k = 0; k < 2; ++k) {
        PelorixQtrRecord corrected;
        ASSERT_EQ(PelorixQtr_CorrectImv(&right, &o.periods[k], &corrected), PELORIX_QTR_OK);
        EXPECT_EQ(corrected.dIV, o.periods[k].dIV);
        // Exact equality is possible because the averages that enter the IMV depend on the samples
        // only, and these are the same in both runs.
        EXPECT_EQ(corrected.dVolume, f.periods[k].dVolume);
        EXPECT_EQ(corrected.dEnergy, f.periods[k].dEnergy);
        // Without this check a correction that changes nothing would go unnoticed if the constant
        // had no effect.
        EXPECT_NE(corrected.dVolume, o.periods[k].dVolume);
        EXPECT_TRUE(corrected.uFlags & PELORIX_QTR_CORRECTED);
      }
    }
  }
}

// A transmitter span error multiplies each hw by k, so each √(hw·Pf) and with it IV changes by √k:
// 0.9798 for 0.96 and 1.0247 for 1.05. The value 1.0 checks that a correction by nothing changes
// nothing.
TEST(QtrCorrection, SpanErrorScalesIvBySquareRootOfK) {
  for (double k : {0.96, 1.0, 1.05}) {
    SCOPED_TRACE(k);
    PelorixQtrConfig config = meterConfig();
    Collector original(config), fresh(config);
    twoHours(original);
    // The smallest scaled differential is about 48 inH2O, far above the cutoff. The flow time
    // stays the same, a condition for the √k rule.
    twoHours(fresh, k);  // what the transmitter should have read
    const Output& o = original.finish();
    const Output& f = fresh.finish();
    for (size_t h = 0; h < 2; ++h) {
      PelorixQtrRecord corrected;
      ASSERT_EQ(PelorixQtr_CorrectSpan(&config, &o.periods[h], k, &corrected), PELORIX_QTR_OK);
      EXPECT_EQ(corrected.dIV, std::sqrt(k) * o.periods[h].dIV);
      // The fresh run sums scaled samples one by one while the correction scales the finished sum,
      // so the two may differ by rounding.
      expectRel(corrected.dIV, f.periods[h].dIV, 1e-12, "IV");
      expectRel(corrected.dVolume, f.periods[h].dVolume, 1e-12, "volume");
      // The average hw itself is linear in k, unlike IV.
      expectRel(corrected.dHw, f.periods[h].dHw, 1e-12, "hw");
    }
  }
  PelorixQtrRecord r{}, out;
  EXPECT_EQ(PelorixQtr_CorrectSpan(nullptr, &r, 1.0, &out), PELORIX_QTR_BAD_ARGUMENT);
  PelorixQtrConfig config = meterConfig();
  EXPECT_EQ(PelorixQtr_CorrectSpan(&config, &r, -1.0, &out), PELORIX_QTR_BAD_ARGUMENT);
  // Corrections work on period records; a daily record is refused.
  r.iKind = PELORIX_QTR_DAILY;
  EXPECT_EQ(PelorixQtr_CorrectImv(&config, &r, &out), PELORIX_QTR_BAD_ARGUMENT);
}

TEST(QtrCorrection, HalfWayStartOfTheFederalRule) {
  // Verifications on 15 June and 15 December 2015: volumes corrected back to 15 September 2015.
  int y = 0, m = 0, d = 0;
  ASSERT_EQ(PelorixQtr_CorrectionStart(2015, 6, 15, 2015, 12, 15, 0, &y, &m, &d), PELORIX_QTR_OK);
  // Packs the date into one number, year first, so that a single comparison shows a wrong year,
  // month or day.
  EXPECT_EQ(y * 10000 + m * 100 + d, 20150915);
  // With the last input set to 1 the start moves to the first day of the month.
  ASSERT_EQ(PelorixQtr_CorrectionStart(2015, 6, 15, 2015, 12, 15, 1, &y, &m, &d), PELORIX_QTR_OK);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20150901);
  // 2015 is no leap year, so 29 February is an invalid date; the next call has the two
  // verifications in reverse order.
  EXPECT_EQ(PelorixQtr_CorrectionStart(2015, 2, 29, 2015, 12, 15, 0, &y, &m, &d), PELORIX_QTR_BAD_ARGUMENT);
  EXPECT_EQ(PelorixQtr_CorrectionStart(2015, 12, 15, 2015, 6, 15, 0, &y, &m, &d), PELORIX_QTR_BAD_ARGUMENT);
}

TEST(QtrInputs, NewGasAnalysisIsOneChangeOfSeveralComponents) {
  Collector run(meterConfig());
  run.segments(kT0, {{1800, 100, 400, 60}});
  // Methane down by 1 %, carbon dioxide up by 1 %: each alone breaks the sum of 100 %.
  PelorixQtrEvent analysis[2] = {};
  const char* names[2] = {"dNG_Compents.methane", "dNG_Compents.carbon dioxide"};
  const double values[2][2] = {{96.5222, 95.5222}, {0.5956, 1.5956}};
  for (int k = 0; k < 2; ++k) {
    analysis[k].t = kT0 + 1800;
    std::strcpy(analysis[k].szParameter, names[k]);
    analysis[k].dOld = values[k][0];
    analysis[k].dNew = values[k][1];
    std::strcpy(analysis[k].szUser, "lab");
  }
  // Alone, the first change would leave a sum of 99 %, so it must be refused and change nothing.
  EXPECT_EQ(PelorixQtr_Event(run.handle(), &analysis[0]), PELORIX_QTR_BAD_ARGUMENT);
  // As one set the changes keep the sum at 100 %, since the check applies to the configuration
  // after both.
  ASSERT_EQ(PelorixQtr_Events(run.handle(), analysis, 2), PELORIX_QTR_OK);
  analysis[1].t = kT0 + 1801;
  EXPECT_EQ(PelorixQtr_Events(run.handle(), analysis, 2), PELORIX_QTR_BAD_ARGUMENT);  // two times
  // Sampling resumes one second after the change. Second 1800 stays without a sample and accounts
  // for the last log entry.
  run.segments(kT0 + 1801, {{1799, 100, 400, 60}});
  const Output& out = run.finish();
  ASSERT_EQ(out.periods.size(), 2u);
  EXPECT_EQ(out.periods[1].lConfigVersion, 1);  // one version for both
  // The set with two different times was refused as a bad call and left no entry of its own: 1 + 2
  // + 1 = 4.
  ASSERT_EQ(out.log.size(), 4u);  // the refused single change, then both, then the missing second
  EXPECT_EQ(out.log[0].iType, PELORIX_QTR_LOG_REFUSED_CHANGE);
  EXPECT_EQ(out.log[1].iType, PELORIX_QTR_LOG_CHANGE);
  EXPECT_EQ(out.log[2].iType, PELORIX_QTR_LOG_CHANGE);
  EXPECT_EQ(out.log[2].dOld, 0.5956);
  EXPECT_EQ(out.log[2].dNew, 1.5956);
  // The second record is that of the new gas: a fresh run with it gives the same IMV.
  PelorixQtrConfig newGas = meterConfig();
  newGas.tMeter.dNG_Compents[0] = 95.5222;
  newGas.tMeter.dNG_Compents[2] = 1.5956;
  Collector fresh(newGas);
  // The same seconds as the second record, so the averages agree and the IMV can be compared
  // exactly.
  fresh.segments(kT0 + 1801, {{1799, 100, 400, 60}});
  EXPECT_NE(out.periods[1].dIMV, out.periods[0].dIMV);
  EXPECT_EQ(out.periods[1].dIMV, fresh.finish().periods.at(0).dIMV);
}

TEST(QtrLiveInputs, HeatingValueAndRelativeDensityAreFlowTimeAverages) {
  // Fixture A's on/off hour with a live heating value of 40 MJ/m³ while flowing and 30 shut in,
  // and a live relative density of 0.60 and 0.62; then an hour shut in.
  Collector run(meterConfig());
  // The two flags declare the density and heating value of a sample to be live readings.
  auto live = [&run](int64_t t, double hw, double rd, double hv) {
    run.push({t, hw, 400, 60, PELORIX_QTR_LIVE_RD | PELORIX_QTR_LIVE_HV, rd, hv, 0.0});
  };
  // The readings change together with the flow, so a plain hourly mean would give 35 MJ/m³ and
  // 0.61. The expected 40 and 0.60 come from the flowing half alone.
  for (int i = 0; i < 3600; ++i) live(kT0 + i, i < 1800 ? 100 : 0, i < 1800 ? 0.60 : 0.62, i < 1800 ? 40 : 30);
  // The heating value alternates between 35 and 36, which makes the plain mean of the shut-in hour
  // 35.5.
  for (int i = 3600; i < 7200; ++i) live(kT0 + i, 0, 0.61, 35 + (i % 2));
  const Output& out = run.finish();
  ASSERT_EQ(out.periods.size(), 2u);
  const PelorixQtrRecord& a = out.periods[0];
  EXPECT_EQ(a.dHv, 40.0);
  expectRel(a.dRd, 0.60, 1e-12, "live relative density");
  // With a live heating value the energy is the recorded volume times the recorded average,
  // exactly.
  EXPECT_EQ(a.dEnergy, a.dVolume * 40.0);
  EXPECT_TRUE(a.uFlags & PELORIX_QTR_LIVE_ENERGY);
  const PelorixQtrRecord& shut = out.periods[1];
  expectRel(shut.dHv, 35.5, 1e-12, "plain mean without flow");
  EXPECT_EQ(shut.dEnergy, 0.0);
  ASSERT_EQ(out.days.size(), 1u);
  EXPECT_EQ(out.days[0].dHv, 40.0);  // weighted by flow time: the shut-in hour adds nothing
  // Without the live flag the numbers are not readings.
  Collector plain(meterConfig());
  for (int i = 0; i < 3600; ++i) plain.push({kT0 + i, 100, 400, 60, 0u, 0.6, 40, 0.0});
  const PelorixQtrRecord& p = plain.finish().periods.at(0);
  EXPECT_TRUE(std::isnan(p.dHv));
  EXPECT_FALSE(p.uFlags & PELORIX_QTR_LIVE_ENERGY);
  // Energy then comes from another heating value than the unflagged 40 in the sample.
  EXPECT_NE(p.dEnergy, p.dVolume * 40.0);
}

TEST(QtrAudit, ConfigurationTextNamesEveryParameterAndFollowsChanges) {
  Collector run(meterConfig());
  char text[4096];
  const int n = PelorixQtr_ConfigText(run.handle(), text, sizeof text);
  // A length between zero and the buffer size shows that the whole text fitted; the searches below
  // need it uncut.
  ASSERT_GT(n, 0);
  ASSERT_LT(n, static_cast<int>(sizeof text));
  const std::string before(text);
  // Numbers are written with 17 significant digits, enough to read back the same double. That is
  // why 50.8 appears as 50.799999999999997.
  for (const char* key : {"dOrificeD=50.799999999999997\n", "iContractHour=0\n", "dNG_Compents.methane=96.522",
                          "szMeterId=FMP-0001\n", "dCutoff=0.5\n"})
    EXPECT_NE(before.find(key), std::string::npos) << key;
  run.push(kT0, 100, 400, 60);
  // Within the 0.01 % of the composition's sum; a larger change of one component is refused.
  EXPECT_EQ(run.event(kT0 + 10, "dNG_Compents.methane", 96.5222, 96.5), PELORIX_QTR_BAD_ARGUMENT);
  // The new value lowers the sum by 0.0047 %, inside the tolerance, whereas 96.5 would lower it by
  // 0.0222 %.
  EXPECT_EQ(run.event(kT0 + 10, "dNG_Compents.methane", 96.5222, 96.5175), PELORIX_QTR_OK);
  PelorixQtr_ConfigText(run.handle(), text, sizeof text);
  EXPECT_NE(std::string(text).find("dNG_Compents.methane=96.517499999999998\n"), std::string::npos);
  // The start of the text must stay as it was: a change rewrites the value concerned and nothing
  // in front of it.
  EXPECT_EQ(std::string(text).substr(0, 40), before.substr(0, 40));
}

TEST(QtrReference, AveragingErrorOfTheIvMethodIsSmall) {
  PelorixQtrConfig config = meterConfig();
  // Turns on the reference volume, without which there is nothing to measure the averaging error
  // against.
  config.iReference = 1;
  Collector run(config);
  for (int i = 0; i < 3600; ++i) run.push(kT0 + i, i < 1800 ? 25 : 100, 400, 60);  // fixture B
  const PelorixQtrRecord& r = run.finish().periods.at(0);
  // The IV method carries the √hw dependence; what remains is Cd(Re) and Y at the averages.
  EXPECT_LT(std::fabs(r.dAveragingError), 2e-3);
  // A zero reference would make the relative error above meaningless.
  EXPECT_GT(r.dVolumeRef, 0.0);
}

TEST(QtrCpp, ObjectOwnsItsRunAndGivesTheSameRecords) {
  pelorix::QtrRun run(meterConfig());
  ASSERT_TRUE(run.ok());
  for (int i = 0; i < 3600; ++i) run.push({kT0 + i, i < 1800 ? 25.0 : 100.0, 400, 60, 0, 0.0, 0.0, 0.0});  // fixture B
  run.finish();
  PelorixQtrRecord r, day;
  // Records come out in order: the hour first, then the day that contains it, then nothing more.
  ASSERT_TRUE(run.next(r));
  ASSERT_TRUE(run.next(day));
  EXPECT_FALSE(run.next(day));
  EXPECT_EQ(day.iKind, PELORIX_QTR_DAILY);
  expectRel(r.dExtension, 150.0, 1e-12, "average extension");
  // Moving hands the run over and leaves the source without one, so the run is released once.
  pelorix::QtrRun moved(std::move(run));
  EXPECT_FALSE(run.ok());
  PelorixQtrConfig bad = meterConfig();
  bad.iPeriod_min = 0;
  // A refused configuration does not throw; the object exists without a run, and the caller must
  // ask ok() before using it.
  pelorix::QtrRun refused(bad);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.result(), PELORIX_QTR_BAD_CONFIG);
}

}  // namespace
