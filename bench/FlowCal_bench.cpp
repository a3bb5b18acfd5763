#include "FlowCal.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// The demonstration meter run, filled into fresh records as the demonstration does.
void fillSample(FlowParSTRUCT& flow, NGParSTRUCT& gas) {
  std::memset(&flow, 0, sizeof flow);
  std::memset(&gas, 0, sizeof gas);
  flow.dPatm = 0.0981;
  flow.dPf = 1.48;
  flow.dPfType = 0;
  flow.dDp = 12.5;
  flow.dTf = 15.0;
  flow.dCbtj = 0;
  flow.dPipeD = 259.38;
  flow.dOrificeD = 150.25;
  flow.dPipeType = 0;
  flow.dPtmode = 0;
  flow.dPipeMaterial = 2;
  flow.dOrificeMaterial = 9;
  const double kPercent[NUMBEROFCOMPONENTS] = {88.36, 0.68, 1.57, 6.25, 2.4,  0, 0,
                                               0.04,  0,    0,    0.15, 0.35, 0.05, 0.1,
                                               0.01,  0,    0,    0,    0,    0.04, 0};
  std::memcpy(flow.dNG_Compents, kPercent, sizeof kPercent);
  gas.bForceUpdate = 1;
}

void BM_OFlowCal_DemonstrationSample(benchmark::State& state) {
  FlowParSTRUCT flow;
  NGParSTRUCT gas;
  for (auto _ : state) {
    fillSample(flow, gas);
    OFlowCal(&flow, &gas);
    benchmark::DoNotOptimize(flow.dVFlowb);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OFlowCal_DemonstrationSample);

}  // namespace
