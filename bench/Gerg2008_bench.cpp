// GERG-2008 beside exact DETAIL through GasCal, on new inputs (a cycle of 101 distinct states or
// compositions, none repeated within 100 calls), and the parts of its cost: the composition
// (reducing functions and summed terms), the temperature terms, one residual evaluation, the
// ideal-gas part and the density solve.
#include "PelorixMethods.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "../src/kernel/gerg2008.h"
#include "support/samples.h"

namespace {

namespace gerg = pelorix::gerg2008;
using pelorix::sample::demonstrationGas;

constexpr int kCycle = 101;

constexpr PelorixMethods kDetail{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL};
constexpr PelorixMethods kGerg{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, PELORIX_EOS_GERG2008};
constexpr PelorixMethods kGergCstar{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_EXACT, PELORIX_EOS_GERG2008};

// Flowing states of the demonstration gas over 0.5 .. 10.5 MPa and 270 .. 320 K.
std::vector<NGParSTRUCT> newStates() {
  std::vector<NGParSTRUCT> states;
  for (int i = 0; i < kCycle; ++i)
    states.push_back(demonstrationGas(0.5e6 + 1.0e5 * i, 270.0 + 0.5 * ((i * 37) % kCycle)));
  return states;
}

// New gases: the demonstration gas with methane traded for ethane, nitrogen and carbon dioxide
// in 101 steps, each at a new state.
std::vector<NGParSTRUCT> newGases() {
  std::vector<NGParSTRUCT> gases = newStates();
  for (int i = 0; i < kCycle; ++i) {
    NGParSTRUCT& g = gases[static_cast<std::size_t>(i)];
    const double shift = 0.0002 * ((i * 53) % kCycle);
    g.adMixture[0] -= 3.0 * shift;
    g.adMixture[1] += shift;
    g.adMixture[2] += shift;
    g.adMixture[3] += shift;
  }
  return gases;
}

void run(benchmark::State& state, const std::vector<NGParSTRUCT>& inputs, PelorixMethods m) {
  std::size_t n = 0;
  for (auto _ : state) {
    NGParSTRUCT r = inputs[n++ % inputs.size()];
    benchmark::DoNotOptimize(GasCal(&r, 0.0, m, nullptr));
  }
}

void BM_DetailExact_KnownGasNewState(benchmark::State& s) { run(s, newStates(), kDetail); }
BENCHMARK(BM_DetailExact_KnownGasNewState)->Unit(benchmark::kMicrosecond);
void BM_Gerg2008_KnownGasNewState(benchmark::State& s) { run(s, newStates(), kGerg); }
BENCHMARK(BM_Gerg2008_KnownGasNewState)->Unit(benchmark::kMicrosecond);
void BM_DetailExact_NewGas(benchmark::State& s) { run(s, newGases(), kDetail); }
BENCHMARK(BM_DetailExact_NewGas)->Unit(benchmark::kMicrosecond);
void BM_Gerg2008_NewGas(benchmark::State& s) { run(s, newGases(), kGerg); }
BENCHMARK(BM_Gerg2008_NewGas)->Unit(benchmark::kMicrosecond);
void BM_Gerg2008Cstar_KnownGasNewState(benchmark::State& s) { run(s, newStates(), kGergCstar); }
BENCHMARK(BM_Gerg2008Cstar_KnownGasNewState)->Unit(benchmark::kMicrosecond);
// The same reading every call, beside the new ones: what the kept density and temperature
// terms save (not a speed for a new reading).
void BM_Gerg2008_Repeated(benchmark::State& s) { run(s, {demonstrationGas()}, kGerg); }
BENCHMARK(BM_Gerg2008_Repeated)->Unit(benchmark::kMicrosecond);
void BM_Gerg2008Cstar_Repeated(benchmark::State& s) { run(s, {demonstrationGas()}, kGergCstar); }
BENCHMARK(BM_Gerg2008Cstar_Repeated)->Unit(benchmark::kMicrosecond);

// ---- the parts ----

std::vector<gerg::Mixture> mixtures() {
  std::vector<gerg::Mixture> out(kCycle);
  const std::vector<NGParSTRUCT> gases = newGases();
  for (int i = 0; i < kCycle; ++i) gerg::mixtureOf(gases[static_cast<std::size_t>(i)].adMixture, &out[static_cast<std::size_t>(i)]);
  return out;
}

void BM_Gerg2008Part_Composition(benchmark::State& state) {
  const std::vector<NGParSTRUCT> gases = newGases();
  std::size_t n = 0;
  gerg::Mixture m;
  for (auto _ : state) benchmark::DoNotOptimize(gerg::mixtureOf(gases[n++ % gases.size()].adMixture, &m));
}
BENCHMARK(BM_Gerg2008Part_Composition)->Unit(benchmark::kMicrosecond);

void BM_Gerg2008Part_TemperatureTerms(benchmark::State& state) {
  const gerg::Mixture m = mixtures()[0];
  std::size_t n = 0;
  for (auto _ : state) {
    const gerg::TemperatureTerms tt = gerg::temperatureTerms(m, 270.0 + 0.5 * (n++ % kCycle));
    benchmark::DoNotOptimize(tt.sums[0][0]);
  }
}
BENCHMARK(BM_Gerg2008Part_TemperatureTerms)->Unit(benchmark::kMicrosecond);

void BM_Gerg2008Part_Residual(benchmark::State& state) {
  const gerg::Mixture m = mixtures()[0];
  const gerg::TemperatureTerms tt = gerg::temperatureTerms(m, 290.0);
  std::size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(gerg::residual(m, tt, 0.2 + 0.04 * (n++ % kCycle)).A01);
}
BENCHMARK(BM_Gerg2008Part_Residual)->Unit(benchmark::kMicrosecond);

void BM_Gerg2008Part_IdealGas(benchmark::State& state) {
  const gerg::Mixture m = mixtures()[0];
  std::size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(gerg::ideal(m, 270.0 + 0.5 * (n++ % kCycle)).cp);
}
BENCHMARK(BM_Gerg2008Part_IdealGas)->Unit(benchmark::kMicrosecond);

void BM_Gerg2008Part_DensitySolve(benchmark::State& state) {
  const gerg::Mixture m = mixtures()[0];
  const gerg::TemperatureTerms tt = gerg::temperatureTerms(m, 290.0);
  std::size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(gerg::gasDensity(m, tt, 500.0 + 100.0 * (n++ % kCycle)).rho);
}
BENCHMARK(BM_Gerg2008Part_DensitySolve)->Unit(benchmark::kMicrosecond);

}  // namespace
