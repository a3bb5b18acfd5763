#include "FlowCal.h"

#include <benchmark/benchmark.h>

#include "support/samples.h"

namespace {

void BM_OFlowCal_DemonstrationSample(benchmark::State& state) {
  for (auto _ : state) {
    FlowParSTRUCT flow = pelorix::sample::demonstrationRun();
    NGParSTRUCT gas = pelorix::sample::freshGasRecord();
    OFlowCal(&flow, &gas);
    benchmark::DoNotOptimize(flow.dVFlowb);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OFlowCal_DemonstrationSample)->Unit(benchmark::kMicrosecond);

// New readings on every call (two flowing temperatures in turn): the full calculation.
void BM_OFlowCal_NewReadings(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    FlowParSTRUCT flow = pelorix::sample::demonstrationRun();
    NGParSTRUCT gas = pelorix::sample::freshGasRecord();
    flow.dTf += 0.01 * (n++ & 1);
    OFlowCal(&flow, &gas);
    benchmark::DoNotOptimize(flow.dVFlowb);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OFlowCal_NewReadings)->Unit(benchmark::kMicrosecond);

}  // namespace
