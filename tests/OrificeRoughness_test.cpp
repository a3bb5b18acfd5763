// The reported discharge coefficient is the one the flows use, whatever the pipe's roughness;
// a pipe rougher than ISO 5167-2 allows for the run's diameter ratio is flagged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "FlowCal.h"
#include "NGCal.h"
#include "RangeCheck.h"
#include "support/samples.h"

namespace {

struct Metered {
  FlowParSTRUCT flow;
  NGParSTRUCT gas;
};

Metered calculate(FlowParSTRUCT flow) {
  Metered r{flow, {}};
  std::memset(&r.gas, 0, sizeof r.gas);
  r.gas.bForceUpdate = 1;
  OFlowCal(&r.flow, &r.gas);
  return r;
}

// The demonstration run on every pipe type: the flows do not depend on the roughness, and the
// reported C is theirs, not C times the roughness factor (which made 0.968 of a C of 0.6027 for
// 0.15 mm and 2.18 for 2.1 mm).
TEST(OrificeRoughness, ReportedCoefficientIsTheFlowsOne) {
  const Metered smooth = calculate(pelorix::sample::demonstrationRun());
  EXPECT_NEAR(smooth.flow.dCd, 0.6, 0.01);
  for (int type = 0; type <= 11; ++type) {
    SCOPED_TRACE(type);
    FlowParSTRUCT f = pelorix::sample::demonstrationRun();
    f.dPipeType = type;
    const Metered r = calculate(f);
    EXPECT_EQ(r.flow.dCd, smooth.flow.dCd);
    for (auto q : {&FlowParSTRUCT::dVFlowf, &FlowParSTRUCT::dVFlowb, &FlowParSTRUCT::dMFlowb, &FlowParSTRUCT::dEFlowb})
      EXPECT_EQ(r.flow.*q, smooth.flow.*q);
    // The flow equation with the reported C gives the flow at flowing conditions:
    //   qv,f = C·ε·(π/4)·d²·√(2Δp/ρf)/√(1 − β⁴).
    const double d = r.flow.dOrificeD / 1000.0;
    const double b4 = std::pow(r.flow.dBeta, 4);
    const double q = r.flow.dCd * r.flow.dDExpCoefficient * (3.141592653589793 / 4.0) * d * d *
                     std::sqrt(2.0 * r.flow.dDp / r.gas.dRhof) / std::sqrt(1.0 - b4);
    EXPECT_NEAR(q, r.flow.dVFlowf, 1e-9 * r.flow.dVFlowf);
  }
}

// ISO 5167-2 upper limits of 10⁴·Ra/D (Ra = K/π): 25 up to β = 0.30, 7.1 at 0.40, 5.6 at 0.45,
// 4.2 at 0.60, 4.0 at 0.75. At 20 °C the bores keep their size.
TEST(OrificeRoughness, PipeRougherThanTheLimitIsFlagged) {
  struct Case {
    int pipeType;  // absolute roughness K: 5 → 0.15 mm, 6 → 1.0 mm, 7 → 2.1 mm
    double D_mm, d_mm;
    bool flagged;
  };
  const Case cases[] = {
      {5, 259.38, 150.25, false},  // 10⁴·Ra/D = 1.84, β = 0.579
      {7, 259.38, 150.25, true},   // 25.8
      {6, 259.38, 150.25, true},   // 12.3
      {7, 1000.0, 250.0, false},   // 6.68 below 25 at β = 0.25
      {7, 1000.0, 400.0, false},   // 6.68 below 7.1 at β = 0.40
      {7, 1000.0, 450.0, true},    // 6.68 above 5.6 at β = 0.45
      {6, 1000.0, 700.0, false},   // 3.18 below 4.07 at β = 0.70
      {0, 50.0, 25.0, false},      // 1.85 below 4.9 at β = 0.50
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.pipeType << " D " << c.D_mm << " d " << c.d_mm);
    FlowParSTRUCT f = pelorix::sample::demonstrationRun();
    f.dTf = 20.0;
    f.dPipeType = c.pipeType;
    f.dPipeD = c.D_mm;
    f.dOrificeD = c.d_mm;
    const Metered r = calculate(f);
    const bool flagged = (RangeCheck_Flow(&r.flow) & PELORIX_RANGE_BIT(PELORIX_RANGE_PIPE_ROUGHNESS)) != 0;
    EXPECT_EQ(flagged, c.flagged);
  }
  EXPECT_TRUE(RangeCheck_FlagDoubtful(PELORIX_RANGE_PIPE_ROUGHNESS));
  EXPECT_STREQ(RangeCheck_FlagCode(PELORIX_RANGE_PIPE_ROUGHNESS), "pipe_roughness_range");
}

}  // namespace
