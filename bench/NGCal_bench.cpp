#include "NGCal.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <utility>

#include "Detail.h"
#include "Therm.h"

namespace {

// The demonstration gas at its flowing state, force flag set.
NGParSTRUCT demonstrationGas() {
  NGParSTRUCT r;
  std::memset(&r, 0, sizeof r);
  const std::pair<int, double> percent[] = {{0, 88.36}, {1, 0.68},  {2, 1.57},  {3, 6.25},
                                            {4, 2.4},   {7, 0.04},  {10, 0.15}, {11, 0.35},
                                            {12, 0.05}, {13, 0.1},  {14, 0.01}, {19, 0.04}};
  for (const auto& [i, x] : percent) r.adMixture[i] = x / 100.0;
  r.dCbtj = 0;
  r.dPb = 101325.0;
  r.dTb = 293.15;
  r.dPf = 1578100.0;
  r.dTf = 288.15;
  r.bForceUpdate = 1;
  return r;
}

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

}  // namespace
