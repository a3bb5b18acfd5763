// The exact road on a new gas at a new state, and 1,000 states of one gas by 1,000 GasCal calls
// against one GasCalStates call. New inputs: every call takes the next of 101 batches of 1,000
// distinct states (101,000 states in all, none repeated within 100 calls); repeated: the same
// state 1,000 times.
#include "PelorixArrays.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "inputs.h"
#include "support/samples.h"

namespace {

// Each timed pass handles one batch of 1,000 states. Passes 0 to 100 walk the 101 batches, and
// pass 101 starts again at batch 0.
constexpr int kBatch = 1000;
constexpr int kBatches = 101;
constexpr PelorixMethods kExactNoCstar{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL};

void BM_ExactProperties_NewGasNewState(benchmark::State& state) {
  const std::vector<NGParSTRUCT> inputs = pelorix::bench::newGasesNewStates();
  std::size_t n = 0;
  for (auto _ : state) {
    // The call gets its own copy of the record, so the stored inputs stay as built for the next
    // round. The copy is part of the measured time.
    NGParSTRUCT r = inputs[n];
    n = n + 1 == inputs.size() ? 0 : n + 1;
    benchmark::DoNotOptimize(GasCal(&r, 0.0, kExactNoCstar, nullptr));
  }
}
BENCHMARK(BM_ExactProperties_NewGasNewState)->Unit(benchmark::kMicrosecond);

// 101 batches of 1,000 states over 0.5 .. 12 MPa and 265 .. 335 K on two coprime cycles.
struct Batches {
  std::vector<double> p, T;
  // With repeated set, all 101,000 entries hold one state, so both modes read memory of the same
  // size and layout.
  explicit Batches(bool repeated) : p(kBatch * kBatches), T(kBatch * kBatches) {
    for (std::size_t i = 0; i < p.size(); ++i) {
      // The index is scattered over the range by a multiplier and a prime modulus. For i = 1 the
      // pressure is 0.5e6 + 11.5e6 * 7919 / 100003, about 1.411 MPa, and the remainder for
      // temperature is 4710, giving about 268.3 K. Pressure alone comes round again at i = 100003,
      // but temperature has the modulus 100019, so the pair is still new there. The products reach
      // about 1.06e10 and need a 64-bit size_t.
      p[i] = repeated ? 1578100.0 : 0.5e6 + 11.5e6 * static_cast<double>((i * 7919) % 100003) / 100003.0;
      T[i] = repeated ? 288.15 : 265.0 + 70.0 * static_cast<double>((i * 104729) % 100019) / 100019.0;
    }
  }
  // Batch b starts at element b * 1000, so batch must stay within 0 to 100. The pointer is valid
  // only while this object lives.
  const double* pressures(int batch) const { return p.data() + batch * kBatch; }
  const double* temperatures(int batch) const { return T.data() + batch * kBatch; }
};

void singles(benchmark::State& state, bool repeated) {
  const Batches b(repeated);
  const NGParSTRUCT gas = pelorix::sample::demonstrationGas();
  std::vector<NGParSTRUCT> out(kBatch);
  int batch = 0;
  for (auto _ : state) {
    const double* p = b.pressures(batch);
    const double* T = b.temperatures(batch);
    for (int i = 0; i < kBatch; ++i) {
      // The whole record is reset to the gas before its state is set, so nothing the previous pass
      // wrote into this slot reaches the call.
      out[i] = gas;
      out[i].dPf = p[i];
      out[i].dTf = T[i];
      benchmark::DoNotOptimize(GasCal(&out[i], 0.0, kExactNoCstar, nullptr));
    }
    benchmark::ClobberMemory();
    batch = batch + 1 == kBatches ? 0 : batch + 1;
  }
  // Counting states instead of passes gives a rate per state that can be set directly against the
  // one from array().
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void array(benchmark::State& state, bool repeated) {
  const Batches b(repeated);
  const NGParSTRUCT gas = pelorix::sample::demonstrationGas();
  std::vector<NGParSTRUCT> out(kBatch);
  std::vector<int32_t> status(kBatch);
  int batch = 0;
  for (auto _ : state) {
    // One call covers the whole batch, with a record and a status slot for each of its 1,000
    // states. The gas is passed once, where singles() copies it for each state.
    benchmark::DoNotOptimize(GasCalStates(&gas, b.pressures(batch), b.temperatures(batch), kBatch,
                                          nullptr, kExactNoCstar, out.data(), status.data(),
                                          nullptr));
    benchmark::ClobberMemory();
    batch = batch + 1 == kBatches ? 0 : batch + 1;
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_GasCal_1000KnownGasNewStates(benchmark::State& state) { singles(state, false); }
BENCHMARK(BM_GasCal_1000KnownGasNewStates)->Unit(benchmark::kMicrosecond);
void BM_GasCalStates_1000KnownGasNewStates(benchmark::State& state) { array(state, false); }
BENCHMARK(BM_GasCalStates_1000KnownGasNewStates)->Unit(benchmark::kMicrosecond);
void BM_GasCal_1000Repeated(benchmark::State& state) { singles(state, true); }
BENCHMARK(BM_GasCal_1000Repeated)->Unit(benchmark::kMicrosecond);
void BM_GasCalStates_1000Repeated(benchmark::State& state) { array(state, true); }
BENCHMARK(BM_GasCalStates_1000Repeated)->Unit(benchmark::kMicrosecond);

}  // namespace
