#include "NGCal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <thread>
#include <utility>

#include "Detail.h"
#include "Therm.h"
#include "support/engine_access.h"
#include "support/samples.h"

// The allocation-failure hook of the engine module.
extern "C" void NGCal_TestFailAllocation(int which);

namespace {

using pelorix::sample::demonstrationGas;
using pelorix::testing::engineState;
using pelorix::sample::sameRecord;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(NGCalClosedForm, PerfectGasCriticalFlowFunction) {
  struct Row {
    double kappa, Z, Cperf, CRi;
  };
  const Row rows[] = {{1.4, 0.9, 0.684731, 0.721770}, {1.3, 1.0, 0.667262, 0.667262}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kappa);
    NGParSTRUCT r = demonstrationGas();
    r.dKappa = row.kappa;
    r.dZf = row.Z;
    const NGParSTRUCT before = r;
    EXPECT_NEAR(Cperf(&r), row.Cperf, 0.5e-6);
    EXPECT_NEAR(CRi(&r), row.CRi, 0.5e-6);
    EXPECT_TRUE(sameRecord(r, before));
  }
}

TEST(NGCalEngine, InitAndUnInit) {
  NGParSTRUCT r = demonstrationGas();
  EXPECT_EQ(NGCal_UnInit(), 0);
  EXPECT_EQ(engineState(), nullptr);
  EXPECT_EQ(NGCal_Init(&r), NGCal_NGCal);
  ASSERT_NE(engineState(), nullptr);
  // The new engine computes with the standard AGA 10 object (5 node pairs, 4.184 J/cal): what
  // a freshly initialized caller's pair gives.
  NGParSTRUCT viaEngine = r, viaObjects = r;
  SOS(&viaEngine);
  Detail* d = Detail_Construct();
  Therm t;
  Therm_Init(&t);
  EXPECT_EQ(t.GK_points, 5);
  EXPECT_EQ(t.CAL_TH, 4.184);
  Therm_Run(&t, &viaObjects, d);
  Detail_Destroy(d);
  viaObjects.dCstar = 0.0;
  EXPECT_TRUE(sameRecord(viaEngine, viaObjects));
  // A second creation replaces the engine (the first one is released, not leaked).
  EXPECT_EQ(NGCal_Init(&r), NGCal_NGCal);
  EXPECT_EQ(NGCal_UnInit(), 0);
  EXPECT_EQ(NGCal_UnInit(), 0);
  EXPECT_EQ(engineState(), nullptr);
}

TEST(NGCalCrit, DemonstrationGas) {
  NGCal_UnInit();
  NGParSTRUCT r = demonstrationGas();
  const NGParSTRUCT entry = r;
  const double cstar = Crit(&r, 0.0);
  EXPECT_NE(engineState(), nullptr);
  EXPECT_EQ(cstar, r.dCstar);
  EXPECT_GT(cstar, 0.67);
  EXPECT_LT(cstar, 0.69);
  // Lean gas: the real critical flow function lies close to C*_perf / √Z.
  EXPECT_NEAR(cstar, CRi(&r), 0.005 * cstar);
  EXPECT_EQ(r.dPf, entry.dPf);
  EXPECT_EQ(r.dTf, entry.dTf);
  EXPECT_EQ(r.lStatus, NORMAL);
  EXPECT_EQ(r.bForceUpdate, 1);

  // The flowing-state results are those of SOS on the same gas.
  NGParSTRUCT viaSos = demonstrationGas();
  EXPECT_EQ(SOS(&viaSos), viaSos.dSOS);
  EXPECT_EQ(viaSos.dCstar, 0.0);
  EXPECT_DOUBLE_EQ(r.dSOS, viaSos.dSOS);
  EXPECT_DOUBLE_EQ(r.dH, viaSos.dH);
  EXPECT_DOUBLE_EQ(r.dS, viaSos.dS);
  EXPECT_DOUBLE_EQ(r.dKappa, viaSos.dKappa);
  EXPECT_DOUBLE_EQ(r.dZf, viaSos.dZf);

  // The heating values are those of one characterization.
  Detail* own = Detail_Construct();
  ASSERT_NE(own, nullptr);
  NGParSTRUCT once = demonstrationGas();
  Detail_Run(own, &once);
  Detail_dhvMol(own, &once);
  Detail_Destroy(own);
  EXPECT_GT(r.dHhvMol, r.dLhvMol);
  EXPECT_DOUBLE_EQ(r.dHhvMol, once.dHhvMol);
  EXPECT_DOUBLE_EQ(r.dLhvMol, once.dLhvMol);

  // The same call on the same record gives the same result.
  EXPECT_EQ(Crit(&r, 0.0), cstar);
}

TEST(NGCalCrit, PlenumVelocityLowersTheEnthalpyDrop) {
  // With gas already moving upstream the throat lies closer to the upstream state, so
  // the throat density, and with it C*, rises.
  NGParSTRUCT still = demonstrationGas();
  NGParSTRUCT moving = demonstrationGas();
  const double cstill = Crit(&still, 0.0);
  const double cmoving = Crit(&moving, 50.0);
  EXPECT_GT(cmoving, cstill);
  EXPECT_EQ(moving.dPf, still.dPf);
  EXPECT_EQ(moving.dSOS, still.dSOS);
}

// Engine creation that fails at the AGA 8 object (0) or at the AGA 10 block (1).
// Crit of a record on an engine of its own thread, created for this one call.
NGParSTRUCT critOnFreshEngine(NGParSTRUCT r, double v_mPerS) {
  std::thread([&r, v_mPerS] { Crit(&r, v_mPerS); }).join();
  return r;
}

// Calls that repeat their predecessor's record and engine state are answered from the stored
// outcome; whatever the history, each result equals that of a fresh engine.
TEST(NGCalCrit, RepeatedCallsEqualAFreshEngine) {
  NGCal_UnInit();
  NGParSTRUCT methane;
  std::memset(&methane, 0, sizeof methane);
  methane.adMixture[0] = 1.0;
  methane.dPb = 101325.0;
  methane.dTb = 288.15;
  methane.dPf = 5.0e6;
  methane.dTf = 300.0;
  methane.bForceUpdate = 1;
  const NGParSTRUCT demo = demonstrationGas();
  const NGParSTRUCT demoWant = critOnFreshEngine(demo, 0.0);
  const NGParSTRUCT demoMovingWant = critOnFreshEngine(demo, 10.0);
  const NGParSTRUCT methaneWant = critOnFreshEngine(methane, 0.0);

  struct Call {
    const NGParSTRUCT* in;
    double v_mPerS;
    const NGParSTRUCT* want;
  };
  const Call calls[] = {{&demo, 0.0, &demoWant},       {&demo, 0.0, &demoWant},
                        {&demo, 0.0, &demoWant},       {&demo, 0.0, &demoWant},
                        {&demo, 10.0, &demoMovingWant}, {&demo, 10.0, &demoMovingWant},
                        {&demo, 10.0, &demoMovingWant}, {&demo, 0.0, &demoWant},
                        {&methane, 0.0, &methaneWant}, {&methane, 0.0, &methaneWant},
                        {&methane, 0.0, &methaneWant}, {&demo, 0.0, &demoWant},
                        {&demo, 0.0, &demoWant}};
  int n = 0;
  for (const Call& call : calls) {
    SCOPED_TRACE(n++);
    NGParSTRUCT r = *call.in;
    const double cstar = Crit(&r, call.v_mPerS);
    EXPECT_TRUE(sameRecord(r, *call.want));
    EXPECT_TRUE(sameBits(cstar, call.want->dCstar));
  }

  // An engine changed between two equal calls is not taken for the stored one.
  NGParSTRUCT r = demo;
  Crit(&r, 0.0);
  r = methane;
  SOS(&r);
  r = demo;
  Crit(&r, 0.0);
  EXPECT_TRUE(sameRecord(r, demoWant));
}

TEST(NGCalEngine, CreationFailureIsReportedAndTouchesNothingElse) {
  for (const int which : {0, 1}) {
    for (const bool crit : {false, true}) {
      SCOPED_TRACE(which);
      SCOPED_TRACE(crit ? "Crit" : "SOS");
      NGCal_UnInit();
      NGCal_TestFailAllocation(which);
      NGParSTRUCT r = demonstrationGas();
      r.lStatus = NORMAL;
      NGParSTRUCT expected = r;
      expected.lStatus = MEMORY_ALLOCATION_ERROR;
      EXPECT_EQ(crit ? Crit(&r, 0.0) : SOS(&r), 0.0);
      EXPECT_TRUE(sameRecord(r, expected));
      EXPECT_EQ(engineState(), nullptr);
    }
  }
  NGCal_UnInit();
}

// A failed creation leaves no engine; the next call makes one.
TEST(NGCalEngine, FailedCreationIsRetried) {
  NGParSTRUCT reference = demonstrationGas();
  const double cstar = Crit(&reference, 0.0);

  NGCal_UnInit();
  NGCal_TestFailAllocation(1);
  NGParSTRUCT r = demonstrationGas();
  EXPECT_EQ(NGCal_Init(&r), MEMORY_ALLOCATION_ERROR);
  ASSERT_EQ(engineState(), nullptr);

  EXPECT_EQ(Crit(&r, 0.0), cstar);
  EXPECT_NE(engineState(), nullptr);
  EXPECT_EQ(r.lStatus, NORMAL);
}

TEST(NGCalCrit, BadInputEndsWithoutFault) {
  // Nothing is validated; the calculation must still end, restore the flowing state and
  // raise no sanitizer report.
  struct Case {
    const char* name;
    double p_Pa, T_K;
    int component;  // -1: composition unchanged
    double fraction;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"ZeroPressure", 0.0, 288.15, -1, 0.0},
      {"NegativePressure", -1.0e6, 288.15, -1, 0.0},
      {"NanPressure", nan, 288.15, -1, 0.0},
      {"ZeroTemperature", 1578100.0, 0.0, -1, 0.0},
      {"NegativeTemperature", 1578100.0, -20.0, -1, 0.0},
      {"NanTemperature", 1578100.0, nan, -1, 0.0},
      {"NegativeFraction", 1578100.0, 288.15, 1, -0.05},
      {"NanFraction", 1578100.0, 288.15, 1, nan},
      {"EmptyComposition", 1578100.0, 288.15, 99, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NGParSTRUCT r = demonstrationGas();
    r.dPf = c.p_Pa;
    r.dTf = c.T_K;
    if (c.component == 99) {
      for (double& x : r.adMixture) x = 0.0;
    } else if (c.component >= 0) {
      r.adMixture[c.component] = c.fraction;
    }
    Crit(&r, 0.0);
    EXPECT_TRUE(sameBits(r.dPf, c.p_Pa));
    EXPECT_TRUE(sameBits(r.dTf, c.T_K));
    EXPECT_NE(r.lStatus, MEMORY_ALLOCATION_ERROR);
    NGParSTRUCT viaSos = r;
    SOS(&viaSos);
    EXPECT_EQ(viaSos.dCstar, 0.0);
  }
}

}  // namespace
