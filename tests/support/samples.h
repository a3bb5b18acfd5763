// The demonstration sample (an orifice meter on a 21-component gas) and record helpers shared
// by the tests and the benchmarks.
#ifndef PELORIX_TESTS_SUPPORT_SAMPLES_H
#define PELORIX_TESTS_SUPPORT_SAMPLES_H

#include <cstddef>
#include <cstring>

#include "FlowCal.h"
#include "FlowUncertainty.h"
#include "NGCal.h"

namespace pelorix::sample {

// Composition of the demonstration gas [mole %], in the component order.
// clang-format off
inline constexpr double kDemoPercent[NUMBEROFCOMPONENTS] = {
    88.36, 0.68, 1.57, 6.25, 2.4,   // methane, nitrogen, carbon dioxide, ethane, propane
    0,     0,    0.04, 0,    0,     // water, hydrogen sulfide, hydrogen, carbon monoxide, oxygen
    0.15,  0.35, 0.05, 0.1,  0.01,  // isobutane, n-butane, isopentane, n-pentane, n-hexane
    0,     0,    0,    0,           // n-heptane, n-octane, n-nonane, n-decane
    0.04,  0};                      // helium, argon
// clang-format on

// The demonstration gas as the orifice calculation hands it to the engine: mole fractions,
// reference condition 0 (base 293.15 K, 101325 Pa), flowing state p_Pa and T_K. The force
// flag is set, so that an engine that has seen the gas before recomputes every result.
inline NGParSTRUCT demonstrationGas(double p_Pa = 1578100.0, double T_K = 288.15) {
  NGParSTRUCT r;
  std::memset(&r, 0, sizeof r);
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) r.adMixture[i] = kDemoPercent[i] / 100.0;
  r.dCbtj = 0;
  r.dPb = 101325.0;
  r.dTb = 293.15;
  r.dPf = p_Pa;
  r.dTf = T_K;
  r.bForceUpdate = 1;
  return r;
}

// The demonstration meter run in the units of the flow record: 1.48 MPa gauge with 0.0981 MPa
// atmosphere, 12.5 kPa, 15 °C, flange tappings, 259.38 mm pipe and 150.25 mm bore at 20 °C.
inline FlowParSTRUCT demonstrationRun() {
  FlowParSTRUCT f;
  std::memset(&f, 0, sizeof f);
  f.dPatm = 0.0981;
  f.dPf = 1.48;
  f.dPfType = 0;
  f.dDp = 12.5;
  f.dTf = 15.0;
  f.dCbtj = 0;
  f.dPipeD = 259.38;
  f.dOrificeD = 150.25;
  f.dPipeType = 0;
  f.dPtmode = 0;
  f.dPipeMaterial = 2;
  f.dOrificeMaterial = 9;
  std::memcpy(f.dNG_Compents, kDemoPercent, sizeof kDemoPercent);
  return f;
}

// A zeroed gas record with the force flag set, as the demonstration hands it to OFlowCal.
inline NGParSTRUCT freshGasRecord() {
  NGParSTRUCT g;
  std::memset(&g, 0, sizeof g);
  g.bForceUpdate = 1;
  return g;
}

// Field-by-field bitwise equality of two gas records (the record has padding after dCbtj).
inline bool sameRecord(const NGParSTRUCT& a, const NGParSTRUCT& b) {
  const std::size_t first = offsetof(NGParSTRUCT, dPb);
  const std::size_t end = offsetof(NGParSTRUCT, dLhvMol) + sizeof(double);
  return a.lStatus == b.lStatus && a.bForceUpdate == b.bForceUpdate && a.dCbtj == b.dCbtj &&
         std::memcmp(a.adMixture, b.adMixture, sizeof a.adMixture) == 0 &&
         std::memcmp(reinterpret_cast<const char*>(&a) + first,
                     reinterpret_cast<const char*>(&b) + first, end - first) == 0;
}

// Standard uncertainties of the demonstration run's readings and dimensions, and 1 % of each
// component's fraction.
inline PelorixFlowUncertaintyInput demonstrationUncertainties() {
  PelorixFlowUncertaintyInput u;
  std::memset(&u, 0, sizeof u);
  u.dU_Dp = 0.0125;       // kPa
  u.dU_Pf = 0.001;        // MPa
  u.dU_Tf = 0.15;         // K
  u.dU_OrificeD = 0.02;   // mm
  u.dU_PipeD = 0.1;       // mm
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) u.adU_Compents[i] = kDemoPercent[i] * 0.01;
  return u;
}

}  // namespace pelorix::sample

#endif  // PELORIX_TESTS_SUPPORT_SAMPLES_H
