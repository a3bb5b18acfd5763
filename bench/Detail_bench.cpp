// AGA 8 DETAIL timings for the demonstration gas at its flowing state (288.15 K, 1578100 Pa;
// base 293.15 K, 101325 Pa).
#include <benchmark/benchmark.h>

#include <cstring>

#include "Detail.h"

namespace {

NGParSTRUCT demoGas() {
  // Demonstration gas, mole percent in the component order of NGCal.h.
  const double kMolePercent[NUMBEROFCOMPONENTS] = {88.36, 0.68, 1.57, 6.25, 2.4, 0.0,  0.0,
                                                   0.04,  0.0,  0.0,  0.15, 0.35, 0.05, 0.1,
                                                   0.01,  0.0,  0.0,  0.0,  0.0,  0.04, 0.0};
  NGParSTRUCT gas;
  std::memset(&gas, 0, sizeof gas);
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) gas.adMixture[i] = kMolePercent[i] / 100.0;
  gas.dTb = 293.15;
  gas.dPb = 101325.0;
  gas.dTf = 288.15;
  gas.dPf = 1578100.0;
  gas.bForceUpdate = 1;
  return gas;
}

// One evaluation of the equation of state at the flowing density.
void BM_Detail_zdetail(benchmark::State& state) {
  Detail* pDetail = Detail_Construct();
  NGParSTRUCT gas = demoGas();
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
  NGParSTRUCT gas = demoGas();
  Detail_Run(pDetail, &gas);
  for (auto _ : state) {
    Detail_ddetail(pDetail, &gas);
    benchmark::DoNotOptimize(pDetail->dRho);
  }
  if (gas.lStatus != NORMAL) state.SkipWithError("density search failed");
  Detail_Destroy(pDetail);
}
BENCHMARK(BM_Detail_ddetail);

// Full run: characterization, base state and flowing state.
void BM_Detail_Run_Forced(benchmark::State& state) {
  Detail* pDetail = Detail_Construct();
  NGParSTRUCT gas = demoGas();
  for (auto _ : state) {
    gas.bForceUpdate = 1;
    Detail_Run(pDetail, &gas);
    benchmark::DoNotOptimize(gas.dZf);
  }
  if (gas.lStatus != NORMAL) state.SkipWithError("run failed");
  Detail_Destroy(pDetail);
}
BENCHMARK(BM_Detail_Run_Forced);

// Run with the force flag cleared and nothing changed: only Fpv is recomputed.
void BM_Detail_Run_Unchanged(benchmark::State& state) {
  Detail* pDetail = Detail_Construct();
  NGParSTRUCT gas = demoGas();
  Detail_Run(pDetail, &gas);
  for (auto _ : state) {
    gas.bForceUpdate = 0;
    Detail_Run(pDetail, &gas);
    benchmark::DoNotOptimize(gas.dFpv);
  }
  Detail_Destroy(pDetail);
}
BENCHMARK(BM_Detail_Run_Unchanged);

}  // namespace
