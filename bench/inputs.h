// Cycles of distinct inputs for the benchmarks of new readings: each benchmark walks a cycle of
// kCycle inputs, so that no input recurs within the last 96 calls.
#ifndef PELORIX_BENCH_INPUTS_H
#define PELORIX_BENCH_INPUTS_H

#include <vector>

#include "FlowCal.h"
#include "NGCal.h"
#include "support/samples.h"

namespace pelorix::bench {

inline constexpr int kCycle = 101;

// Demonstration gas at kCycle flowing states spread over 1..8 MPa and 270..320 K.
inline std::vector<NGParSTRUCT> knownGasNewStates() {
  std::vector<NGParSTRUCT> v;
  for (int i = 0; i < kCycle; ++i) {
    const double p = 1.0e6 + 7.0e6 * ((i * 37) % kCycle) / kCycle;
    const double T = 270.0 + 50.0 * ((i * 53) % kCycle) / kCycle;
    v.push_back(sample::demonstrationGas(p, T));
  }
  return v;
}

// kCycle gases near the demonstration gas (methane traded against ethane and nitrogen), each
// at its own flowing state.
inline std::vector<NGParSTRUCT> newGasesNewStates() {
  std::vector<NGParSTRUCT> v = knownGasNewStates();
  for (int i = 0; i < kCycle; ++i) {
    const double shift = 0.0002 * (i + 1);
    v[i].adMixture[0] -= 2.0 * shift;
    v[i].adMixture[3] += shift;
    v[i].adMixture[1] += shift;
  }
  return v;
}

// The demonstration meter run with kCycle readings of pressure, differential pressure and
// temperature.
inline std::vector<FlowParSTRUCT> newReadings() {
  std::vector<FlowParSTRUCT> v;
  for (int i = 0; i < kCycle; ++i) {
    FlowParSTRUCT f = sample::demonstrationRun();
    f.dPf = 1.2 + 0.6 * ((i * 37) % kCycle) / kCycle;
    f.dDp = 8.0 + 10.0 * ((i * 59) % kCycle) / kCycle;
    f.dTf = 5.0 + 20.0 * ((i * 53) % kCycle) / kCycle;
    v.push_back(f);
  }
  return v;
}

}  // namespace pelorix::bench

#endif  // PELORIX_BENCH_INPUTS_H
