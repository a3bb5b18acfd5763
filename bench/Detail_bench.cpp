// AGA 8 DETAIL timings for the demonstration gas at its flowing state (288.15 K, 1578100 Pa;
// base 293.15 K, 101325 Pa).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Detail.h"
#include "inputs.h"
#include "support/samples.h"

namespace {

// One evaluation of the equation of state at the flowing density.
void BM_Detail_zdetail(benchmark::State& state) {
  Detail* pDetail = Detail_Construct();
  NGParSTRUCT gas = pelorix::sample::demonstrationGas();
  Detail_Run(pDetail, &gas);
  double d = gas.dDf;
  for (auto _ : state) {
    benchmark::DoNotOptimize(d);
    benchmark::DoNotOptimize(Detail_zdetail(pDetail, d));
  }
  Detail_Destroy(pDetail);
}
BENCHMARK(BM_Detail_zdetail);

// Density search (bracketing and refinement) at the flowing pressure and temperature.
void BM_Detail_ddetail(benchmark::State& state) {
  Detail* pDetail = Detail_Construct();
  NGParSTRUCT gas = pelorix::sample::demonstrationGas();
  Detail_Run(pDetail, &gas);
  for (auto _ : state) {
    Detail_ddetail(pDetail, &gas);
    benchmark::DoNotOptimize(pDetail->dRho);
  }
  if (gas.lStatus != NORMAL) state.SkipWithError("density search failed");
  Detail_Destroy(pDetail);
}
BENCHMARK(BM_Detail_ddetail);

// Full run, repeated inputs: characterization, base state and flowing state.
void BM_Detail_Run_Forced_Repeated(benchmark::State& state) {
  Detail* pDetail = Detail_Construct();
  NGParSTRUCT gas = pelorix::sample::demonstrationGas();
  for (auto _ : state) {
    gas.bForceUpdate = 1;
    Detail_Run(pDetail, &gas);
    benchmark::DoNotOptimize(gas.dZf);
  }
  if (gas.lStatus != NORMAL) state.SkipWithError("run failed");
  Detail_Destroy(pDetail);
}
BENCHMARK(BM_Detail_Run_Forced_Repeated);

// Run with the force flag cleared and nothing changed: only Fpv is recomputed.
void BM_Detail_Run_Unchanged(benchmark::State& state) {
  Detail* pDetail = Detail_Construct();
  NGParSTRUCT gas = pelorix::sample::demonstrationGas();
  Detail_Run(pDetail, &gas);
  for (auto _ : state) {
    gas.bForceUpdate = 0;
    Detail_Run(pDetail, &gas);
    benchmark::DoNotOptimize(gas.dFpv);
  }
  Detail_Destroy(pDetail);
}
BENCHMARK(BM_Detail_Run_Unchanged);

// Forced run on every input of the cycle in turn.
void runCycle(benchmark::State& state, const std::vector<NGParSTRUCT>& inputs) {
  Detail* pDetail = Detail_Construct();
  size_t n = 0;
  for (auto _ : state) {
    NGParSTRUCT gas = inputs[n];
    n = n + 1 == inputs.size() ? 0 : n + 1;
    Detail_Run(pDetail, &gas);
    benchmark::DoNotOptimize(gas.dZf);
  }
  Detail_Destroy(pDetail);
}

// Forced run with a new gas at a new state on every call (a cycle of 101): characterization,
// temperature terms and one density search at each of the base and flowing states.
void BM_Detail_Run_NewGasNewState(benchmark::State& state) {
  runCycle(state, pelorix::bench::newGasesNewStates());
}
BENCHMARK(BM_Detail_Run_NewGasNewState);

// Forced run of the demonstration gas at a new state on every call (a cycle of 101).
void BM_Detail_Run_KnownGasNewState(benchmark::State& state) {
  runCycle(state, pelorix::bench::knownGasNewStates());
}
BENCHMARK(BM_Detail_Run_KnownGasNewState);

}  // namespace
