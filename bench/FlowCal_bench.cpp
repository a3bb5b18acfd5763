/*
 * Times the full orifice calculation, OFlowCal, on one repeated reading and on a cycle of changing
 * ones. Both loops give each call its own flow record and a fresh gas record, so no call starts
 * from another's results.
 */
#include "FlowCal.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "inputs.h"
#include "support/samples.h"

namespace {

void BM_OFlowCal_Repeated(benchmark::State& state) {
  for (auto _ : state) {
    // The run is built inside the loop, so its construction is timed along with the calculation.
    FlowParSTRUCT flow = pelorix::sample::demonstrationRun();
    NGParSTRUCT gas = pelorix::sample::freshGasRecord();
    OFlowCal(&flow, &gas);
    benchmark::DoNotOptimize(flow.dVFlowb);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OFlowCal_Repeated)->Unit(benchmark::kMicrosecond);

// New readings on every call (a cycle of 101 readings of pressure, differential pressure and
// temperature): the full calculation.
void BM_OFlowCal_NewReadings(benchmark::State& state) {
  // Built before the loop and therefore not timed.
  const std::vector<FlowParSTRUCT> inputs = pelorix::bench::newReadings();
  size_t n = 0;
  for (auto _ : state) {
    FlowParSTRUCT flow = inputs[n];
    n = n + 1 == inputs.size() ? 0 : n + 1;
    NGParSTRUCT gas = pelorix::sample::freshGasRecord();
    OFlowCal(&flow, &gas);
    benchmark::DoNotOptimize(flow.dVFlowb);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OFlowCal_NewReadings)->Unit(benchmark::kMicrosecond);

}  // namespace
