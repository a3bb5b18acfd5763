#include "NGCal.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <utility>

#include "Detail.h"
#include "Therm.h"
#include "support/samples.h"

namespace {

using pelorix::sample::demonstrationGas;

void BM_SOS(benchmark::State& state) {
  const NGParSTRUCT gas = demonstrationGas();
  for (auto _ : state) {
    NGParSTRUCT r = gas;
    benchmark::DoNotOptimize(SOS(&r));
  }
}
BENCHMARK(BM_SOS);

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

void BM_ThermH(benchmark::State& state) {
  ThermAtState s;
  for (auto _ : state) benchmark::DoNotOptimize(Therm_H(s.therm(), s.gas(), s.detail()));
}
BENCHMARK(BM_ThermH);

void BM_ThermS(benchmark::State& state) {
  ThermAtState s;
  for (auto _ : state) benchmark::DoNotOptimize(Therm_S(s.therm(), s.gas(), s.detail()));
}
BENCHMARK(BM_ThermS);

void BM_Crit(benchmark::State& state) {
  const NGParSTRUCT gas = demonstrationGas();
  for (auto _ : state) {
    NGParSTRUCT r = gas;
    benchmark::DoNotOptimize(Crit(&r, 0.0));
  }
}
BENCHMARK(BM_Crit)->Unit(benchmark::kMicrosecond);

// A new flowing state on every call (two temperatures in turn): the full isentropic search.
void BM_Crit_NewState(benchmark::State& state) {
  const NGParSTRUCT gas = demonstrationGas();
  int n = 0;
  for (auto _ : state) {
    NGParSTRUCT r = gas;
    r.dTf += 0.01 * (n++ & 1);
    benchmark::DoNotOptimize(Crit(&r, 0.0));
  }
}
BENCHMARK(BM_Crit_NewState)->Unit(benchmark::kMicrosecond);

}  // namespace
