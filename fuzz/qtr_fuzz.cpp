// Fuzz target of the flow-computer records: a configuration, UTC-offset rules, and a program of
// samples (any bit patterns of the readings and flags, steps forward and back in time, gaps)
// and configuration events (any parameter name of a short list, any value). Oracles:
//   order       records of each kind are numbered from 1 without a gap and tile time: each
//               starts where the one before ended, a period record inside its day;
//   sums        a daily record's volume, flow time and IV are the sums of its period records
//               (NaN only where a period's is);
//   bounds      flow time and no-data time lie within the record's duration, not below zero;
// and the sanitizers.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PelorixQtr.h"
#include "fuzz_support.h"

namespace {

using namespace pelorix::fuzz;

[[noreturn]] void fail(const char* oracle, const char* what) {
  std::fprintf(stderr, "oracle %s: %s\n", oracle, what);
  std::abort();
}

struct Check {
  int64_t lastPeriod = 0, lastDay = 0, periodEnd = INT64_MIN, dayEnd = INT64_MIN;
  double v = 0, ft = 0, iv = 0;
  bool nan = false;
  void record(const PelorixQtrRecord& r) {
    const double span = static_cast<double>(r.tEnd - r.tStart);
    if (!(r.tEnd > r.tStart)) fail("order", "empty record");
    if (!(r.dFlowTime_s >= 0 && r.dFlowTime_s <= span && r.dNoData_s >= 0 && r.dNoData_s <= span))
      fail("bounds", "flow time or no-data time outside the record");
    if (r.iKind == PELORIX_QTR_PERIOD) {
      if (r.lRecord != lastPeriod + 1) fail("order", "period numbers");
      if (periodEnd != INT64_MIN && r.tStart < periodEnd) fail("order", "periods overlap");
      lastPeriod = r.lRecord;
      periodEnd = r.tEnd;
      v += r.dVolume;
      ft += r.dFlowTime_s;
      iv += r.dIV;
      nan = nan || std::isnan(r.dVolume);
    } else {
      if (r.lRecord != lastDay + 1) fail("order", "day numbers");
      if (r.lLast != lastPeriod || (dayEnd != INT64_MIN && r.tStart < dayEnd)) fail("order", "day and its periods");
      if (r.tEnd != periodEnd) fail("order", "a day ends with its last period");
      lastDay = r.lRecord;
      dayEnd = r.tEnd;
      const bool same = nan ? std::isnan(r.dVolume) : r.dVolume == v;
      if (!same || r.dFlowTime_s != ft || r.dIV != iv) fail("sums", "daily record is not the sum of its periods");
      v = ft = iv = 0;
      nan = false;
    }
  }
};

const char* const kParameters[] = {"dOrificeD", "dPipeD", "iContractHour", "iPeriod_min", "dCutoff", "iAveraging",
                                   "dNG_Compents.methane", "aiSubstitution.pf", "adSubstitute.pf", "dCbtj", "bogus"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  PelorixQtrConfig c;
  PelorixQtr_DefaultConfig(&c);
  c.iUnits = in.u8() & 1;
  const int periods[] = {1, 5, 10, 15, 30, 60};
  c.iPeriod_min = periods[in.u8() % 6];
  c.iContractHour = in.u8() % 24;
  c.dCutoff = in.linear(0, 5);
  c.iAveraging = in.u8() & 1;
  c.iDailyWeighting = in.u8() & 1;
  c.iNoFlowAverages = in.u8() & 1;
  for (int k = 0; k < 3; ++k) {
    c.aiSubstitution[k] = in.u8() % 3;
    c.adSubstitute[k] = in.linear(1, 500);
  }
  c.iReference = (in.u8() & 7) == 0 ? 1 : 0;  // the flow equation of every sample: slow, so seldom
  FlowParSTRUCT& m = c.tMeter;
  m.dCbtj = 1;
  m.dPipeD = 102.26;
  m.dOrificeD = in.linear(10, 70);
  m.dNG_Compents[0] = 96.0;
  m.dNG_Compents[1] = 1.0;
  m.dNG_Compents[3] = 3.0;
  PelorixQtrRun* run = PelorixQtr_Create(&c, nullptr);
  if (!run) return 0;
  std::vector<PelorixQtrOffset> offsets;
  const int nOffsets = in.u8() % 4;
  int64_t t = 1772463600 + in.i32() % 100000;
  for (int k = 0; k < nOffsets; ++k)
    offsets.push_back({t + 3600 * (k + 1) * (1 + in.u8() % 8), (in.u8() % 4 - 2) * 1800 + 3600 * (in.u8() % 3)});
  PelorixQtr_SetUtcOffsets(run, offsets.data(), static_cast<int>(offsets.size()));
  Check check;
  auto drain = [&]() {
    PelorixQtrRecord r;
    while (PelorixQtr_NextRecord(run, &r)) check.record(r);
    PelorixQtrLog e;
    while (PelorixQtr_NextLog(run, &e)) {
    }
  };
  for (int op = 0; op < 600 && !in.done(); ++op) {
    const std::uint8_t kind = in.u8();
    if (kind < 200) {
      // A run of samples at one reading.
      const int n = 1 + in.u8();
      const bool wild = kind < 10;
      PelorixQtrSample s{};
      s.dHw = wild ? in.raw() : in.linear(0, 200);
      s.dPf = wild ? in.raw() : in.linear(10, 1500);
      s.dTf = wild ? in.raw() : in.linear(0, 120);
      s.uFlags = kind < 30 ? in.u8() : 0u;
      for (int k = 0; k < n; ++k) {
        s.t = t++;
        PelorixQtr_Push(run, &s, 1);
      }
    } else if (kind < 230) {
      t += in.u16() * (kind & 7);  // a gap
    } else if (kind < 240) {
      t -= in.u8();  // back in time: refused
      PelorixQtrSample s{t, 10, 400, 60, 0, 0.0, 0.0, 0.0};
      PelorixQtr_Push(run, &s, 1);
    } else {
      PelorixQtrEvent e{};
      e.t = t;
      std::snprintf(e.szParameter, sizeof e.szParameter, "%s", kParameters[in.u8() % 11]);
      e.dNew = in.u8() & 1 ? in.linear(-2, 80) : std::floor(in.linear(-2, 70));
      PelorixQtr_Event(run, &e);
    }
    drain();
  }
  PelorixQtr_Finish(run);
  drain();
  PelorixQtr_Destroy(run);
  return 0;
}
