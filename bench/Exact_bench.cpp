// Exact properties and C* beside the quadrature and the isentropic search of Crit, on new inputs (a
// cycle of 101 distinct states or meter readings, none repeated within 100 calls) and on a
// repeated input, each named as such.
#include "PelorixMethods.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "support/samples.h"

namespace {

using pelorix::sample::demonstrationGas;
using pelorix::sample::demonstrationRun;

// 101 is prime, so multiplying the index by 37 or 53 and taking the remainder visits each value
// from 0 to 100 exactly once per cycle.
constexpr int kCycle = 101;

// The two method sets differ only in the C* setting, so the gap between benchmarks that are
// otherwise alike is the cost of the exact C*.
constexpr PelorixMethods kExactNoCstar{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL};
constexpr PelorixMethods kExactCstar{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL};

// Flowing states of the demonstration gas over 0.5 .. 10.5 MPa and 270 .. 320 K.
std::vector<NGParSTRUCT> newStates() {
  std::vector<NGParSTRUCT> states;
  for (int i = 0; i < kCycle; ++i) {
    // Pressure climbs in steps of 0.1 MPa while temperature jumps about, so neighbouring calls
    // differ in both. For i = 3 the pressure is 0.8 MPa and 111 % 101 = 10 gives 275 K.
    states.push_back(demonstrationGas(0.5e6 + 1.0e5 * i, 270.0 + 0.5 * ((i * 37) % kCycle)));
  }
  return states;
}

// Meter readings of the demonstration run: static pressure, temperature and differential
// pressure all new on every call.
std::vector<FlowParSTRUCT> newReadings() {
  std::vector<FlowParSTRUCT> runs;
  for (int i = 0; i < kCycle; ++i) {
    FlowParSTRUCT f = demonstrationRun();
    // The three readings run over 0.5 to 5.5, 0 to 30 and 5 to 25 in the record's own units. For i
    // = 2 they are 0.6, 0.3 * 74 = 22.2 and, since 106 % 101 = 5, 5 + 0.2 * 5 = 6.0. The rest of
    // the run stays as demonstrationRun() gives it.
    f.dPf = 0.5 + 0.05 * i;
    f.dTf = 0.0 + 0.3 * ((i * 37) % kCycle);
    f.dDp = 5.0 + 0.2 * ((i * 53) % kCycle);
    runs.push_back(f);
  }
  return runs;
}

void BM_SOS_KnownGasNewState(benchmark::State& state) {
  const std::vector<NGParSTRUCT> states = newStates();
  std::size_t n = 0;
  for (auto _ : state) {
    // The counter itself keeps growing and only the remainder picks the state, so call 101 uses
    // state 0 again. Copying leaves the stored state untouched by the call.
    NGParSTRUCT r = states[n++ % states.size()];
    benchmark::DoNotOptimize(SOS(&r));
  }
}
BENCHMARK(BM_SOS_KnownGasNewState)->Unit(benchmark::kMicrosecond);

// Uses the same state list as BM_SOS_KnownGasNewState, so SOS and GasCal timings refer to equal
// work on equal inputs.
void GasCalNewState(benchmark::State& state, PelorixMethods m) {
  const std::vector<NGParSTRUCT> states = newStates();
  std::size_t n = 0;
  for (auto _ : state) {
    NGParSTRUCT r = states[n++ % states.size()];
    benchmark::DoNotOptimize(GasCal(&r, 0.0, m, nullptr));
  }
}

void GasCalRepeated(benchmark::State& state, PelorixMethods m) {
  const NGParSTRUCT gas = demonstrationGas();
  for (auto _ : state) {
    // Even with a repeated input the record is copied afresh, so each call starts from the
    // original gas and not from the results of the call before.
    NGParSTRUCT r = gas;
    benchmark::DoNotOptimize(GasCal(&r, 0.0, m, nullptr));
  }
}

void BM_ExactProperties_KnownGasNewState(benchmark::State& state) { GasCalNewState(state, kExactNoCstar); }
BENCHMARK(BM_ExactProperties_KnownGasNewState)->Unit(benchmark::kMicrosecond);

void BM_ExactProperties_Repeated(benchmark::State& state) { GasCalRepeated(state, kExactNoCstar); }
BENCHMARK(BM_ExactProperties_Repeated)->Unit(benchmark::kMicrosecond);

void BM_ExactCstar_KnownGasNewState(benchmark::State& state) { GasCalNewState(state, kExactCstar); }
BENCHMARK(BM_ExactCstar_KnownGasNewState)->Unit(benchmark::kMicrosecond);

void BM_ExactCstar_Repeated(benchmark::State& state) { GasCalRepeated(state, kExactCstar); }
BENCHMARK(BM_ExactCstar_Repeated)->Unit(benchmark::kMicrosecond);

// A null m selects OFlowCal, which takes no method set. Any other value goes to OrificeCal. The
// test sits inside the timed loop for both, so it adds the same small cost to each side.
void OrificeNewReadings(benchmark::State& state, const PelorixMethods* m) {
  const std::vector<FlowParSTRUCT> runs = newReadings();
  std::size_t n = 0;
  for (auto _ : state) {
    FlowParSTRUCT f = runs[n++ % runs.size()];
    // A fresh gas record for each reading keeps results of the previous call out of this one.
    NGParSTRUCT g = pelorix::sample::freshGasRecord();
    if (m == nullptr) {
      OFlowCal(&f, &g);
    } else {
      OrificeCal(&f, &g, *m);
    }
    benchmark::DoNotOptimize(f.dVFlowb);
  }
}

// Same choice of road and same copying as OrificeNewReadings, so the difference between the two is
// due to the input being repeated.
void OrificeRepeated(benchmark::State& state, const PelorixMethods* m) {
  const FlowParSTRUCT run = demonstrationRun();
  for (auto _ : state) {
    FlowParSTRUCT f = run;
    NGParSTRUCT g = pelorix::sample::freshGasRecord();
    if (m == nullptr) {
      OFlowCal(&f, &g);
    } else {
      OrificeCal(&f, &g, *m);
    }
    benchmark::DoNotOptimize(f.dVFlowb);
  }
}

void BM_OrificeNoCstar_NewReadings(benchmark::State& state) { OrificeNewReadings(state, &kExactNoCstar); }
BENCHMARK(BM_OrificeNoCstar_NewReadings)->Unit(benchmark::kMicrosecond);

void BM_OrificeNoCstar_Repeated(benchmark::State& state) { OrificeRepeated(state, &kExactNoCstar); }
BENCHMARK(BM_OrificeNoCstar_Repeated)->Unit(benchmark::kMicrosecond);

void BM_OrificeExactCstar_NewReadings(benchmark::State& state) { OrificeNewReadings(state, &kExactCstar); }
BENCHMARK(BM_OrificeExactCstar_NewReadings)->Unit(benchmark::kMicrosecond);

void BM_OrificeExactCstar_Repeated(benchmark::State& state) { OrificeRepeated(state, &kExactCstar); }
BENCHMARK(BM_OrificeExactCstar_Repeated)->Unit(benchmark::kMicrosecond);

// The null pointer sends these readings down the OFlowCal road, beside the two OrificeCal method
// sets above.
void BM_OFlowCal_NewReadings(benchmark::State& state) { OrificeNewReadings(state, nullptr); }
BENCHMARK(BM_OFlowCal_NewReadings)->Unit(benchmark::kMicrosecond);

}  // namespace
