// Gas quality (ISO 6976:2016) and the uncertainty budget of the orifice flow: the same input on
// every call, and a cycle of 97 distinct inputs that no memo has seen in the previous call.
#include "FlowUncertainty.h"
#include "GasQuality.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "support/samples.h"

namespace {

constexpr int kCycle = 97;

// The demonstration composition as mole fractions, with methane traded against ethane by
// n·1e-4 for input n of a cycle.
std::vector<std::vector<double>> compositions() {
  std::vector<std::vector<double>> all;
  for (int n = 0; n < kCycle; ++n) {
    std::vector<double> x(NUMBEROFCOMPONENTS);
    for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) x[i] = pelorix::sample::kDemoPercent[i] / 100.0;
    x[0] -= n * 1e-4;
    x[3] += n * 1e-4;
    all.push_back(x);
  }
  return all;
}

void BM_GasQuality_Repeated(benchmark::State& state) {
  const std::vector<double> x = compositions()[0];
  double u[NUMBEROFCOMPONENTS];
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) u[i] = x[i] * 0.01;
  PelorixGasQuality r;
  for (auto _ : state) {
    GasQuality_Calculate(x.data(), u, 15, 15, 101.325, PELORIX_QUALITY_SUM_NORMALIZE, &r);
    benchmark::DoNotOptimize(r.u.dWG);
  }
}
BENCHMARK(BM_GasQuality_Repeated)->Unit(benchmark::kMicrosecond);

void BM_GasQuality_NewInputs(benchmark::State& state) {
  const auto all = compositions();
  double u[NUMBEROFCOMPONENTS];
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) u[i] = all[0][i] * 0.01;
  PelorixGasQuality r;
  int n = 0;
  for (auto _ : state) {
    GasQuality_Calculate(all[n].data(), u, 15, 15, 101.325, PELORIX_QUALITY_SUM_NORMALIZE, &r);
    benchmark::DoNotOptimize(r.u.dWG);
    n = (n + 1) % kCycle;
  }
}
BENCHMARK(BM_GasQuality_NewInputs)->Unit(benchmark::kMicrosecond);

void BM_FlowUncertainty_Repeated(benchmark::State& state) {
  const FlowParSTRUCT flow = pelorix::sample::demonstrationRun();
  const PelorixFlowUncertaintyInput u = pelorix::sample::demonstrationUncertainties();
  PelorixFlowUncertainty r;
  for (auto _ : state) {
    FlowUncertainty_Orifice(&flow, &u, &r);
    benchmark::DoNotOptimize(r.adU95_pct[0]);
  }
}
BENCHMARK(BM_FlowUncertainty_Repeated)->Unit(benchmark::kMicrosecond);

// New readings and a new composition on every call.
void BM_FlowUncertainty_NewInputs(benchmark::State& state) {
  const auto all = compositions();
  std::vector<FlowParSTRUCT> runs;
  for (int n = 0; n < kCycle; ++n) {
    FlowParSTRUCT f = pelorix::sample::demonstrationRun();
    f.dDp += 0.05 * n;
    f.dTf += 0.1 * n;
    for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) f.dNG_Compents[i] = all[n][i] * 100.0;
    runs.push_back(f);
  }
  const PelorixFlowUncertaintyInput u = pelorix::sample::demonstrationUncertainties();
  PelorixFlowUncertainty r;
  int n = 0;
  for (auto _ : state) {
    FlowUncertainty_Orifice(&runs[n], &u, &r);
    benchmark::DoNotOptimize(r.adU95_pct[0]);
    n = (n + 1) % kCycle;
  }
}
BENCHMARK(BM_FlowUncertainty_NewInputs)->Unit(benchmark::kMicrosecond);

}  // namespace
