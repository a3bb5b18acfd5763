#include "NGCal.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <utility>
#include <vector>

#include "Detail.h"
#include "Therm.h"
#include "inputs.h"
#include "support/samples.h"

namespace {

using pelorix::sample::demonstrationGas;

// Walks a cycle of inputs, one per call.
template <typename T>
class Cycle {
 public:
  explicit Cycle(std::vector<T> v) : v_(std::move(v)) {}
  const T& next() {
    const T& x = v_[n_];
    n_ = n_ + 1 == v_.size() ? 0 : n_ + 1;
    return x;
  }

 private:
  std::vector<T> v_;
  size_t n_ = 0;
};

void BM_SOS_Repeated(benchmark::State& state) {
  const NGParSTRUCT gas = demonstrationGas();
  for (auto _ : state) {
    NGParSTRUCT r = gas;
    benchmark::DoNotOptimize(SOS(&r));
  }
}
BENCHMARK(BM_SOS_Repeated);

void BM_SOS_NewGasNewState(benchmark::State& state) {
  Cycle<NGParSTRUCT> inputs(pelorix::bench::newGasesNewStates());
  for (auto _ : state) {
    NGParSTRUCT r = inputs.next();
    benchmark::DoNotOptimize(SOS(&r));
  }
}
BENCHMARK(BM_SOS_NewGasNewState);

void BM_SOS_KnownGasNewState(benchmark::State& state) {
  Cycle<NGParSTRUCT> inputs(pelorix::bench::knownGasNewStates());
  for (auto _ : state) {
    NGParSTRUCT r = inputs.next();
    benchmark::DoNotOptimize(SOS(&r));
  }
}
BENCHMARK(BM_SOS_KnownGasNewState);

// Enthalpy and entropy alone at the state of a completed run (own AGA 8 and AGA 10 objects).
class ThermAtState {
 public:
  ThermAtState() : detail_(Detail_Construct()), gas_(demonstrationGas()) {
    Therm_Init(&therm_);
    Therm_Run(&therm_, &gas_, detail_);
  }
  ~ThermAtState() { Detail_Destroy(detail_); }
  ThermAtState(const ThermAtState&) = delete;
  ThermAtState& operator=(const ThermAtState&) = delete;

  Therm* therm() { return &therm_; }
  Detail* detail() { return detail_; }
  NGParSTRUCT* gas() { return &gas_; }

 private:
  Therm therm_;
  Detail* detail_;
  NGParSTRUCT gas_;
};

void BM_ThermH_Repeated(benchmark::State& state) {
  ThermAtState s;
  for (auto _ : state) benchmark::DoNotOptimize(Therm_H(s.therm(), s.gas(), s.detail()));
}
BENCHMARK(BM_ThermH_Repeated);

void BM_ThermS_Repeated(benchmark::State& state) {
  ThermAtState s;
  for (auto _ : state) benchmark::DoNotOptimize(Therm_S(s.therm(), s.gas(), s.detail()));
}
BENCHMARK(BM_ThermS_Repeated);

void BM_Crit_Repeated(benchmark::State& state) {
  const NGParSTRUCT gas = demonstrationGas();
  for (auto _ : state) {
    NGParSTRUCT r = gas;
    benchmark::DoNotOptimize(Crit(&r, 0.0));
  }
}
BENCHMARK(BM_Crit_Repeated)->Unit(benchmark::kMicrosecond);

void BM_Crit_KnownGasNewState(benchmark::State& state) {
  Cycle<NGParSTRUCT> inputs(pelorix::bench::knownGasNewStates());
  for (auto _ : state) {
    NGParSTRUCT r = inputs.next();
    benchmark::DoNotOptimize(Crit(&r, 0.0));
  }
}
BENCHMARK(BM_Crit_KnownGasNewState)->Unit(benchmark::kMicrosecond);

}  // namespace
