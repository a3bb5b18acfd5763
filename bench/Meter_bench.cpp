// The unrounded meter run (MeterCal, flange-tapped orifice, exact properties, no C*) beside the
// orifice road (OrificeCal, exact properties, no C*) on the same new readings: a cycle of 101
// distinct readings of pressure, differential pressure and temperature of the demonstration
// run, none repeated within 100 calls. Target: MeterCal at most 1.2 times OrificeCal.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "PelorixMeter.h"
#include "PelorixMethods.h"
#include "inputs.h"
#include "support/samples.h"

namespace {

constexpr PelorixMethods kExactNoCstar{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL};
static_assert(pelorix::bench::kCycle >= 97, "a cycle of at least 97 distinct inputs");

// The readings of newReadings() as meter runs: absolute pressure [Pa], Δp [Pa], T [K], the
// diameters at 20 °C [m] with the expansion coefficients of materials 2 and 9 [1/K].
std::vector<PelorixMeterRun> meterReadings() {
  std::vector<PelorixMeterRun> v;
  for (const FlowParSTRUCT& f : pelorix::bench::newReadings()) {
    PelorixMeterRun r;
    std::memset(&r, 0, sizeof r);
    r.iDevice = PELORIX_METER_ORIFICE_FLANGE;
    r.dPipeD = f.dPipeD / 1000;
    r.dSize = f.dOrificeD / 1000;
    r.dAlphaPipe = CaiLiaoPzxs(f.dPipeMaterial) * 1e-6;
    r.dAlphaSize = CaiLiaoPzxs(f.dOrificeMaterial) * 1e-6;
    r.dP = (f.dPf + f.dPatm) * 1e6;
    r.dDp = f.dDp * 1e3;
    r.dT = f.dTf + 273.15;
    for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) r.adMixture[i] = f.dNG_Compents[i] / 100;
    r.iCbtj = f.dCbtj;
    v.push_back(r);
  }
  return v;
}

void BM_MeterCalOrificeExactNoCstar_NewReadings(benchmark::State& state) {
  const std::vector<PelorixMeterRun> runs = meterReadings();
  std::size_t i = 0;
  for (auto _ : state) {
    PelorixMeterRun r = runs[i];
    i = (i + 1) % runs.size();
    MeterCal(&r, kExactNoCstar);
    benchmark::DoNotOptimize(r.dMassFlow);
  }
}
BENCHMARK(BM_MeterCalOrificeExactNoCstar_NewReadings)->Unit(benchmark::kMicrosecond);

void BM_OrificeCalExactNoCstar_NewReadings(benchmark::State& state) {
  const std::vector<FlowParSTRUCT> runs = pelorix::bench::newReadings();
  std::size_t i = 0;
  for (auto _ : state) {
    FlowParSTRUCT f = runs[i];
    i = (i + 1) % runs.size();
    NGParSTRUCT g = pelorix::sample::freshGasRecord();
    OrificeCal(&f, &g, kExactNoCstar);
    benchmark::DoNotOptimize(f.dMFlowb);
  }
}
BENCHMARK(BM_OrificeCalExactNoCstar_NewReadings)->Unit(benchmark::kMicrosecond);

// Each device on the same readings (its size at the demonstration bore).
void BM_MeterCalDevice_NewReadings(benchmark::State& state) {
  std::vector<PelorixMeterRun> runs = meterReadings();
  for (PelorixMeterRun& r : runs) {
    r.iDevice = static_cast<int>(state.range(0));
    r.dCcal = 0.8;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    PelorixMeterRun r = runs[i];
    i = (i + 1) % runs.size();
    MeterCal(&r, kExactNoCstar);
    benchmark::DoNotOptimize(r.dMassFlow);
  }
}
BENCHMARK(BM_MeterCalDevice_NewReadings)->DenseRange(0, PELORIX_METER_DEVICE_COUNT - 1)->Unit(benchmark::kMicrosecond);

// The bore solve on the same readings, for the flow of the demonstration bore.
void BM_MeterSolveBore_NewReadings(benchmark::State& state) {
  std::vector<PelorixMeterRun> runs = meterReadings();
  std::vector<double> flows;
  for (PelorixMeterRun r : runs) {
    MeterCal(&r, kExactNoCstar);
    flows.push_back(r.dMassFlow);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    PelorixMeterRun r = runs[i];
    MeterSolve(&r, kExactNoCstar, PELORIX_METER_SOLVE_SIZE, PELORIX_METER_TARGET_MASS, flows[i]);
    i = (i + 1) % runs.size();
    benchmark::DoNotOptimize(r.dSize);
  }
}
BENCHMARK(BM_MeterSolveBore_NewReadings)->Unit(benchmark::kMicrosecond);

}  // namespace
