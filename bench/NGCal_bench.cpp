/*
 * Times speed of sound, enthalpy, entropy, full property runs and the critical flow search, on
 * repeated inputs, on new states of one gas and on new gases at new states. SOS and Crit get a
 * copy of a gas record on each call, while the Therm functions work on objects the benchmark holds
 * itself. Those objects must be initialised and run once before Therm_H or Therm_S can be timed
 * alone, which the holder classes do in their constructors, outside the timed loops.
 */
#include "NGCal.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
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
  // The vector must not be empty, because next() reads an element before it checks for the end.
  explicit Cycle(std::vector<T> v) : v_(std::move(v)) {}
  const T& next() {
    // The reference points into the stored vector. Callers copy from it before changing anything,
    // so each round of the cycle sees the same inputs.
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
    // The copy gives each call the untouched input, not the record as the last call left it.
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
  // Therm_Init has to come before Therm_Run, and Therm_Run needs the Detail object and the gas
  // record, which the initialiser list has set up by then. Once constructed, the three hold one
  // completed run.
  explicit ThermAtState(const NGParSTRUCT& in = demonstrationGas())
      : detail_(Detail_Construct()), gas_(in) {
    Therm_Init(&therm_);
    Therm_Run(&therm_, &gas_, detail_);
  }
  ~ThermAtState() { Detail_Destroy(detail_); }
  // The object owns a raw Detail pointer. A copy would hold the same pointer, and Detail_Destroy
  // would be called on it twice.
  ThermAtState(const ThermAtState&) = delete;
  ThermAtState& operator=(const ThermAtState&) = delete;

  // The accessors hand out the live members, so whatever a call writes through them stays for the
  // next call on this object.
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
  // All calls use the same three objects, and construction has already done the property run, so
  // only the enthalpy call is timed.
  for (auto _ : state) benchmark::DoNotOptimize(Therm_H(s.therm(), s.gas(), s.detail()));
}
BENCHMARK(BM_ThermH_Repeated);

void BM_ThermS_Repeated(benchmark::State& state) {
  ThermAtState s;
  for (auto _ : state) benchmark::DoNotOptimize(Therm_S(s.therm(), s.gas(), s.detail()));
}
BENCHMARK(BM_ThermS_Repeated);

// A caller's kCycle object pairs, each left by Therm_Run at its own input of a cycle: a call on
// the next pair on every iteration meets objects and a record at a state that differs from
// those of the last kCycle - 1 calls.
class ThermAtStates {
 public:
  explicit ThermAtStates(const std::vector<NGParSTRUCT>& inputs) {
    // ThermAtState can be neither copied nor moved, so the vector holds pointers to it. Each
    // element makes its own full run here, before timing starts.
    for (const NGParSTRUCT& in : inputs) pairs_.push_back(std::make_unique<ThermAtState>(in));
  }
  ThermAtState& next() {
    // Like Cycle::next(), this needs at least one element. It returns the pair itself and not a
    // copy, since the objects' own state is part of what is measured.
    ThermAtState& s = *pairs_[n_];
    n_ = n_ + 1 == pairs_.size() ? 0 : n_ + 1;
    return s;
  }

 private:
  std::vector<std::unique_ptr<ThermAtState>> pairs_;
  size_t n_ = 0;
};

void BM_ThermH_NewGasNewState(benchmark::State& state) {
  ThermAtStates pairs(pelorix::bench::newGasesNewStates());
  for (auto _ : state) {
    // Stepping to the next pair is inside the timed loop, but the property run behind each pair is
    // not.
    ThermAtState& s = pairs.next();
    benchmark::DoNotOptimize(Therm_H(s.therm(), s.gas(), s.detail()));
  }
}
BENCHMARK(BM_ThermH_NewGasNewState);

void BM_ThermH_KnownGasNewState(benchmark::State& state) {
  ThermAtStates pairs(pelorix::bench::knownGasNewStates());
  for (auto _ : state) {
    ThermAtState& s = pairs.next();
    benchmark::DoNotOptimize(Therm_H(s.therm(), s.gas(), s.detail()));
  }
}
BENCHMARK(BM_ThermH_KnownGasNewState);

void BM_ThermS_NewGasNewState(benchmark::State& state) {
  ThermAtStates pairs(pelorix::bench::newGasesNewStates());
  for (auto _ : state) {
    ThermAtState& s = pairs.next();
    benchmark::DoNotOptimize(Therm_S(s.therm(), s.gas(), s.detail()));
  }
}
BENCHMARK(BM_ThermS_NewGasNewState);

void BM_ThermS_KnownGasNewState(benchmark::State& state) {
  ThermAtStates pairs(pelorix::bench::knownGasNewStates());
  for (auto _ : state) {
    ThermAtState& s = pairs.next();
    benchmark::DoNotOptimize(Therm_S(s.therm(), s.gas(), s.detail()));
  }
}
BENCHMARK(BM_ThermS_KnownGasNewState);

// Therm_Run alone (forced) on one pair of a caller's objects.
void runProperties(ThermAtState& s, const NGParSTRUCT& in) {
  *s.gas() = in;
  // The record has just been overwritten with the input, while the Therm and Detail objects keep
  // what earlier calls left in them.
  Therm_Run(s.therm(), s.gas(), s.detail());
  benchmark::DoNotOptimize(s.gas()->dSOS);
}

void BM_ThermRun_Repeated(benchmark::State& state) {
  // Construction already ran the demonstration gas once, so the first timed call does not meet
  // newly created objects.
  ThermAtState s;
  const NGParSTRUCT gas = demonstrationGas();
  for (auto _ : state) runProperties(s, gas);
}
BENCHMARK(BM_ThermRun_Repeated);

void BM_ThermRun_NewGasNewState(benchmark::State& state) {
  ThermAtState s;
  Cycle<NGParSTRUCT> inputs(pelorix::bench::newGasesNewStates());
  // One pair of objects serves the whole cycle, unlike ThermAtStates, so each run meets objects
  // left at a different input.
  for (auto _ : state) runProperties(s, inputs.next());
}
BENCHMARK(BM_ThermRun_NewGasNewState);

void BM_ThermRun_KnownGasNewState(benchmark::State& state) {
  ThermAtState s;
  Cycle<NGParSTRUCT> inputs(pelorix::bench::knownGasNewStates());
  for (auto _ : state) runProperties(s, inputs.next());
}
BENCHMARK(BM_ThermRun_KnownGasNewState);

// Therm_Run, then Therm_H and Therm_S at the state it left, on a caller's objects: the
// properties of one reading.
void runEnthalpyEntropy(ThermAtState& s, const NGParSTRUCT& in) {
  *s.gas() = in;
  Therm_Run(s.therm(), s.gas(), s.detail());
  // Therm_H and Therm_S read the record and objects as Therm_Run left them, so the run must stay
  // first.
  benchmark::DoNotOptimize(Therm_H(s.therm(), s.gas(), s.detail()));
  benchmark::DoNotOptimize(Therm_S(s.therm(), s.gas(), s.detail()));
}

void BM_ThermRunHS_Repeated(benchmark::State& state) {
  ThermAtState s;
  const NGParSTRUCT gas = demonstrationGas();
  for (auto _ : state) runEnthalpyEntropy(s, gas);
}
BENCHMARK(BM_ThermRunHS_Repeated);

void BM_ThermRunHS_NewGasNewState(benchmark::State& state) {
  ThermAtState s;
  Cycle<NGParSTRUCT> inputs(pelorix::bench::newGasesNewStates());
  for (auto _ : state) runEnthalpyEntropy(s, inputs.next());
}
BENCHMARK(BM_ThermRunHS_NewGasNewState);

void BM_ThermRunHS_KnownGasNewState(benchmark::State& state) {
  ThermAtState s;
  Cycle<NGParSTRUCT> inputs(pelorix::bench::knownGasNewStates());
  for (auto _ : state) runEnthalpyEntropy(s, inputs.next());
}
BENCHMARK(BM_ThermRunHS_KnownGasNewState);

void BM_Crit_Repeated(benchmark::State& state) {
  const NGParSTRUCT gas = demonstrationGas();
  for (auto _ : state) {
    NGParSTRUCT r = gas;
    benchmark::DoNotOptimize(Crit(&r, 0.0));
  }
}
// Reported in microseconds, as is the other Crit benchmark. The SOS and Therm ones keep the
// library's default of nanoseconds, so mind the unit when comparing.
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
