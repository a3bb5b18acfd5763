// Speed of the flow-computer records: one-second samples of one orifice meter through the
// accumulators, an IMV per hour and the daily roll-up. The samples are a cycle of 100 003
// distinct readings, each pushed with a new time, so no two consecutive calls see one input.
#include <cmath>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "PelorixQtr.h"

namespace {

PelorixQtrConfig benchConfig(int averaging) {
  PelorixQtrConfig c;
  PelorixQtr_DefaultConfig(&c);
  c.dCutoff = 0.5;
  c.iAveraging = averaging;
  c.iContractHour = 9;
  FlowParSTRUCT& m = c.tMeter;
  m.dCbtj = 1;
  m.dPatm = 0.101325;
  m.dPipeD = 102.26;
  m.dOrificeD = 50.8;
  const double gas[NUMBEROFCOMPONENTS] = {96.5222, 0.2595, 0.5956, 1.8186, 0.4596, 0, 0, 0, 0, 0, 0.0977,
                                          0.1007, 0.0473, 0.0324, 0.0664, 0, 0, 0, 0, 0, 0};
  std::memcpy(m.dNG_Compents, gas, sizeof gas);
  return c;
}

std::vector<PelorixQtrSample> cycle() {
  std::vector<PelorixQtrSample> s(100003);
  for (size_t i = 0; i < s.size(); ++i) {
    const double x = static_cast<double>(i);
    s[i] = {0, 60 + 30 * std::sin(x / 900.0) + 1e-4 * static_cast<double>(i % 97), 500 + 3 * std::cos(x / 1300.0),
            55 + 2 * std::sin(x / 5000.0), 0u, 0.0, 0.0, 0.0};
    if (i % 7919 < 300) s[i].dHw = 0.0;  // shut-in spells below the cutoff
  }
  return s;
}

void QtrSamples(benchmark::State& state) {
  const std::vector<PelorixQtrSample> samples = cycle();
  const PelorixQtrConfig config = benchConfig(static_cast<int>(state.range(0)));
  PelorixQtrRun* run = PelorixQtr_Create(&config, nullptr);
  std::vector<PelorixQtrSample> batch(4096);
  int64_t t = 1772463600;
  size_t k = 0;
  PelorixQtrRecord r;
  PelorixQtrLog e;
  for (auto _ : state) {
    for (PelorixQtrSample& s : batch) {
      s = samples[k];
      s.t = t++;
      k = k + 1 == samples.size() ? 0 : k + 1;
    }
    PelorixQtr_Push(run, batch.data(), static_cast<int>(batch.size()));
    while (PelorixQtr_NextRecord(run, &r)) benchmark::DoNotOptimize(r.dVolume);
    while (PelorixQtr_NextLog(run, &e)) benchmark::DoNotOptimize(e.t);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(batch.size()));
  PelorixQtr_Destroy(run);
}
BENCHMARK(QtrSamples)->Arg(PELORIX_QTR_AVERAGE_LINEAR)->Arg(PELORIX_QTR_AVERAGE_FORMULAIC);

}  // namespace
