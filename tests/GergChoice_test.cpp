// The choice of GERG-2008 through the entry points: GasCal, OrificeCal and GasStateCalEos
// against the check state of the equation, the named dense states, the method codes it takes,
// and DETAIL with the GERG-2008 ideal-gas part.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Detail.h"
#include "FlowCal.h"
#include "NGCal.h"
#include "PelorixMethods.h"
#include "RangeCheck.h"
#include "Therm.h"
#include "kernel/gerg2008_tables.h"
#include "reference/gerg2008_check_state.h"
#include "support/samples.h"

namespace {

namespace gerg = pelorix::gerg2008;
using pelorix::reference::kGergCheckFractions;
using pelorix::reference::kGergCheckState;

constexpr PelorixMethods kGerg{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, PELORIX_EOS_GERG2008};
constexpr PelorixMethods kGergCstar{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_EXACT,
                                    PELORIX_EOS_GERG2008};
constexpr PelorixMethods kDetail{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL};

NGParSTRUCT gasOfGergOrder(const double* gergOrder, double p_Pa, double T_K) {
  NGParSTRUCT g = pelorix::sample::demonstrationGas(p_Pa, T_K);
  for (int d = 0; d < NUMBEROFCOMPONENTS; ++d) g.adMixture[d] = gergOrder[gerg::kFromLibraryOrder[d]];
  return g;
}

// The record's flowing state at the check state: density, Z, and the properties per mass.
TEST(GergChoice, GasCalAtTheCheckState) {
  const auto& c = kGergCheckState;
  NGParSTRUCT g = gasOfGergOrder(kGergCheckFractions, c.p_kPa * 1000.0, c.T_K);
  ASSERT_EQ(GasCal(&g, 0.0, kGergCstar, nullptr), NORMAL);
  const double perKg = 1000.0 / c.M_gPerMol;
  const double rel = 2e-14;  // 16 printed digits, see the kernel test
  EXPECT_NEAR(g.dMrx, c.M_gPerMol, 0.5e-10);
  EXPECT_NEAR(g.dDf, c.rho_molPerDm3, rel * c.rho_molPerDm3);
  EXPECT_NEAR(g.dZf, c.Z, rel * c.Z);
  EXPECT_NEAR(g.dRhof, c.rho_molPerDm3 * c.M_gPerMol, rel * g.dRhof);
  EXPECT_NEAR(g.dCv, c.cv_JPerMolK * perKg, rel * g.dCv);
  EXPECT_NEAR(g.dCp, c.cp_JPerMolK * perKg, rel * g.dCp);
  EXPECT_NEAR(g.dSOS, c.w_mPerS, rel * c.w_mPerS);
  EXPECT_NEAR(g.dKappa, c.kappa, rel * c.kappa);
  // h and s per mass: tolerances of the integration constants (1e-4 J/mol, 1e-7 J/(mol·K)).
  EXPECT_NEAR(g.dH, c.h_JPerMol * perKg, 1e-4 * perKg);
  EXPECT_NEAR(g.dS, c.s_JPerMolK * perKg, 1e-7 * perKg);
  EXPECT_TRUE(std::isfinite(g.dCstar) && g.dCstar > 0.0);
  EXPECT_NEAR(g.dFpv, std::sqrt(g.dZb / g.dZf), 1e-15);
  EXPECT_GT(g.dHhvMol, 0.0);
}

TEST(GergChoice, GasStateCalEosAtTheCheckDensity) {
  const auto& c = kGergCheckState;
  NGParSTRUCT g = gasOfGergOrder(kGergCheckFractions, c.p_kPa * 1000.0, c.T_K);
  PelorixState s{};
  ASSERT_EQ(GasStateCalEos(&g, c.T_K, c.rho_molPerDm3, kGerg, &s), NORMAL);
  const double rel = 2e-14;
  EXPECT_NEAR(s.dP, c.p_kPa * 1000.0, rel * c.p_kPa * 1000.0);
  EXPECT_NEAR(s.dZ, c.Z, rel * c.Z);
  EXPECT_NEAR(s.dDPDD, c.dpdrho * 1000.0, rel * c.dpdrho * 1000.0);
  EXPECT_NEAR(s.dDPDT, c.dpdT * 1000.0, rel * c.dpdT * 1000.0);
  EXPECT_NEAR(s.dW, c.w_mPerS, rel * c.w_mPerS);
  EXPECT_NEAR(s.dKappa, c.kappa, rel * c.kappa);
  EXPECT_NEAR(s.dJT, c.jt_KPerkPa * 1000.0, rel * c.jt_KPerkPa * 1000.0);
}

// DETAIL and GERG-2008 agree within DETAIL's uncertainty in its normal range (0.1 % in Z) for
// the demonstration gas at metering states; Fpv and the relative densities follow.
TEST(GergChoice, AgreesWithDetailInItsNormalRange) {
  for (double p : {101325.0, 1578100.0, 6e6, 12e6}) {
    for (double T : {270.0, 288.15, 320.0}) {
      SCOPED_TRACE(testing::Message() << p << " Pa, " << T << " K");
      NGParSTRUCT d = pelorix::sample::demonstrationGas(p, T);
      NGParSTRUCT g = d;
      ASSERT_EQ(GasCal(&d, 0.0, kDetail, nullptr), NORMAL);
      ASSERT_EQ(GasCal(&g, 0.0, kGerg, nullptr), NORMAL);
      EXPECT_NEAR(g.dZf, d.dZf, 1e-3 * d.dZf);
      EXPECT_NEAR(g.dZb, d.dZb, 1e-4);
      EXPECT_NEAR(g.dFpv, d.dFpv, 1e-3 * d.dFpv);
      EXPECT_NEAR(g.dRD_Real, d.dRD_Real, 1e-3 * d.dRD_Real);
      EXPECT_NEAR(g.dSOS, d.dSOS, 2e-3 * d.dSOS);
      EXPECT_EQ(g.dHhvMol, d.dHhvMol);  // the library's table
    }
  }
}

// A 20 % hydrogen blend and pure hydrogen over 250..350 K and 0.1..20 MPa: every result sound.
TEST(GergChoice, HydrogenBlendsComputeWithoutFailure) {
  const double blend[NUMBEROFCOMPONENTS] = {0.72, 0.01, 0.01, 0.05, 0.01, 0, 0, 0, 0, 0, 0,
                                            0,    0,    0,    0.2,  0,    0, 0, 0, 0, 0};
  const double hydrogen[NUMBEROFCOMPONENTS] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  for (const double* x : {blend, hydrogen}) {
    for (double T = 250.0; T <= 350.0; T += 25.0) {
      for (double p : {1e5, 1e6, 5e6, 10e6, 15e6, 20e6}) {
        SCOPED_TRACE(testing::Message() << x[14] << " H2, " << p << " Pa, " << T << " K");
        NGParSTRUCT g = gasOfGergOrder(x, p, T);
        EXPECT_EQ(GasCal(&g, 0.0, kGergCstar, nullptr), NORMAL);
        EXPECT_TRUE(std::isfinite(g.dCstar) && g.dSOS > 0.0 && g.dCv > 0.0);
      }
    }
  }
}

// Cold methane: a liquid-like state and a metastable gas are named, never passed as normal.
TEST(GergChoice, DenseStatesAreNamed) {
  const double methane[NUMBEROFCOMPONENTS] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  struct Row {
    double p_Pa;
    int status;
  };
  const Row rows[] = {{1.5e5, NORMAL}, {2.5e5, PELORIX_TWO_PHASE_STATE},
                      {1e7, PELORIX_LIQUID_LIKE_STATE}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.p_Pa);
    NGParSTRUCT g = gasOfGergOrder(methane, r.p_Pa, 120.0);
    EXPECT_EQ(GasCal(&g, 0.0, kGerg, nullptr), r.status);
    EXPECT_EQ(g.lStatus, r.status);
  }
}

// The orifice flow by GERG-2008 differs from DETAIL's by the difference of the densities and Fpv.
TEST(GergChoice, OrificeCalHonoursTheChoice) {
  FlowParSTRUCT fd = pelorix::sample::demonstrationRun(), fg = fd;
  NGParSTRUCT gd = pelorix::sample::freshGasRecord(), gg = gd;
  ASSERT_EQ(OrificeCal(&fd, &gd, kDetail), NORMAL);
  ASSERT_EQ(OrificeCal(&fg, &gg, kGerg), NORMAL);
  EXPECT_NE(gd.dZf, gg.dZf);
  EXPECT_NEAR(gg.dZf, gd.dZf, 1e-3 * gd.dZf);
  EXPECT_NEAR(fg.dVFlowb, fd.dVFlowb, 1e-3 * fd.dVFlowb);
  EXPECT_NE(fg.dVFlowb, fd.dVFlowb);
}

// Codes the equation does not take are refused and leave the record untouched.
TEST(GergChoice, UnknownMethodCombinations) {
  const PelorixMethods bad[] = {
      {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_NONE, PELORIX_EOS_GERG2008},
      {PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_SEARCH, PELORIX_EOS_GERG2008},
      {PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, 2},
      {PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, -1},
  };
  for (const PelorixMethods& m : bad) {
    NGParSTRUCT g = pelorix::sample::demonstrationGas();
    const NGParSTRUCT before = g;
    EXPECT_EQ(GasCal(&g, 0.0, m, nullptr), PELORIX_UNKNOWN_METHOD);
    EXPECT_TRUE(pelorix::sample::sameRecord(g, before));
    PelorixState s{};
    EXPECT_EQ(GasStateCalEos(&g, 300.0, 1.0, m, &s), PELORIX_UNKNOWN_METHOD);
  }
}

// DETAIL with the GERG-2008 ideal-gas part: the residual and so Z and the densities are those of
// DETAIL; the ideal-gas heat capacity is that of GERG-2008, R + R* (n0_3 + Σ ...), on the gas
// constant of DETAIL (= R*), so it exceeds GERG-2008's own by R* − R.
TEST(GergChoice, Detail2017IdealPart) {
  const double methane[NUMBEROFCOMPONENTS] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  NGParSTRUCT d = gasOfGergOrder(methane, 101325.0, 298.15);
  NGParSTRUCT e = d, g = d;
  const PelorixMethods k2017{PELORIX_PROPERTIES_EXACT_2017, PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL};
  ASSERT_EQ(GasCal(&d, 0.0, {PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL},
                   nullptr),
            NORMAL);
  ASSERT_EQ(GasCal(&e, 0.0, k2017, nullptr), NORMAL);
  ASSERT_EQ(GasCal(&g, 0.0, kGerg, nullptr), NORMAL);
  EXPECT_EQ(e.dZf, d.dZf);
  EXPECT_EQ(e.dDf, d.dDf);
  const double cpi2017 = e.dCpi * e.dMrx / 1000.0, cpiGerg = g.dCpi * g.dMrx / 1000.0;
  EXPECT_NEAR(cpi2017 - cpiGerg, gerg::kRstar - gerg::kR, 1e-12);
  EXPECT_NE(e.dCpi, d.dCpi);
  EXPECT_TRUE(std::isfinite(e.dCstar));
  EXPECT_NEAR(e.dCstar, d.dCstar, 1e-4 * d.dCstar);
}

}  // namespace

namespace {

// GERG-2008 ranges: normal 90..450 K and up to 35 MPa, extended 60..700 K and up to 70 MPa;
// outside the normal range only a larger uncertainty, outside both doubtful; the AGA 8
// composition ranges do not apply (a 20 % hydrogen blend is inside GERG-2008's range).
TEST(GergChoice, RangeFlags) {
  struct Row {
    const char* name;
    double T_K, p_Pa;
    bool normal, extended;
  };
  const Row rows[] = {
      {"Metering", 288.15, 5e6, false, false},     {"NormalEdgeHigh", 450.0, 35e6, false, false},
      {"NormalEdgeLow", 90.0, 1e5, false, false},  {"ExtendedHot", 600.0, 10e6, true, false},
      {"ExtendedDense", 300.0, 60e6, true, false}, {"ExtendedCold", 60.0, 1e4, true, false},
      {"TooHot", 701.0, 1e6, true, true},          {"TooDense", 300.0, 71e6, true, true},
      {"TooCold", 59.0, 1e4, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    NGParSTRUCT g = pelorix::sample::demonstrationGas(r.p_Pa, r.T_K);
    g.adMixture[0] -= 0.2;
    g.adMixture[7] += 0.2;  // 20 % hydrogen
    g.lStatus = NORMAL;
    g.dCv = 1.0;
    g.dSOS = 1.0;
    const PelorixRangeFlags f = RangeCheck_GasEos(&g, PELORIX_EOS_GERG2008);
    EXPECT_EQ((f & PELORIX_RANGE_BIT(PELORIX_RANGE_GERG_NORMAL)) != 0, r.normal);
    EXPECT_EQ((f & PELORIX_RANGE_BIT(PELORIX_RANGE_GERG_EXTENDED)) != 0, r.extended);
    for (int flag = PELORIX_RANGE_METHANE; flag <= PELORIX_RANGE_TEMPERATURE_UNCERTAINTY; ++flag)
      EXPECT_EQ(f & PELORIX_RANGE_BIT(flag), 0u) << flag;
    const PelorixRangeFlags d = RangeCheck_GasEos(&g, PELORIX_EOS_DETAIL);
    EXPECT_EQ(d, RangeCheck_Gas(&g));
    EXPECT_NE(d & PELORIX_RANGE_BIT(PELORIX_RANGE_HYDROGEN), 0u);
  }
  EXPECT_EQ(RangeCheck_FlagDoubtful(PELORIX_RANGE_GERG_NORMAL), 0);
  EXPECT_EQ(RangeCheck_FlagDoubtful(PELORIX_RANGE_GERG_EXTENDED), 1);
  EXPECT_EQ(RangeCheck_FlagDoubtful(PELORIX_RANGE_STATUS_DENSE_STATE), 1);
  NGParSTRUCT g = pelorix::sample::demonstrationGas();
  for (int status : {PELORIX_LIQUID_LIKE_STATE, PELORIX_TWO_PHASE_STATE}) {
    g.lStatus = status;
    const PelorixRangeFlags f = RangeCheck_GasEos(&g, PELORIX_EOS_GERG2008);
    EXPECT_NE(f & PELORIX_RANGE_BIT(PELORIX_RANGE_STATUS_DENSE_STATE), 0u);
    EXPECT_EQ(f & PELORIX_RANGE_BIT(PELORIX_RANGE_STATUS_UNKNOWN), 0u);
  }
}

}  // namespace

namespace {

// A record that GERG-2008 filled and that then goes to SOS unchanged is recomputed by DETAIL:
// the results are DETAIL's, not GERG-2008's taken for its own.
TEST(GergChoice, DetailAfterGergRecomputes) {
  NGParSTRUCT a = pelorix::sample::demonstrationGas();
  SOS(&a);
  ASSERT_EQ(a.lStatus, NORMAL);
  const NGParSTRUCT detail = a;
  ASSERT_EQ(GasCal(&a, 0.0, kGerg, nullptr), NORMAL);
  EXPECT_NE(a.dZf, detail.dZf);
  SOS(&a);
  ASSERT_EQ(a.lStatus, NORMAL);
  EXPECT_EQ(a.dZf, detail.dZf);
  EXPECT_EQ(a.dDf, detail.dDf);
  EXPECT_EQ(a.dSOS, detail.dSOS);
  EXPECT_EQ(a.dMrx, detail.dMrx);
}

// A record whose results another calculation wrote since the engine's last run (GERG-2008 on
// another gas, or a caller's own AGA 8 and AGA 10 objects) is recomputed even with the force flag
// cleared: Crit gives what a fresh engine gives. Before, the engine took the other gas's results for
// its own: Crit's search started from them (C* 0.055 and 1.74 in two such sequences, status 9000),
// or its throat failed the sonic check and the exact throat's C* stood in for the search's.
TEST(GergChoice, RunWithoutForceFlagAfterAnotherCalculationRecomputes) {
  NGParSTRUCT expected = pelorix::sample::demonstrationGas();
  NGCal_UnInit();
  Crit(&expected, 0.0);
  ASSERT_EQ(expected.lStatus, NORMAL);
  ASSERT_NEAR(expected.dCstar, 0.6796, 1e-4);

  NGParSTRUCT other = pelorix::sample::demonstrationGas();
  for (double& x : other.adMixture) x = 0.0;
  other.adMixture[0] = 0.5;
  other.adMixture[7] = 0.5;  // half hydrogen
  const auto otherObjects = [&](NGParSTRUCT& r) {
    Detail* detail = Detail_Construct();
    Therm* therm = static_cast<Therm*>(std::calloc(1, sizeof(Therm)));
    ASSERT_TRUE(detail != nullptr && therm != nullptr);
    Therm_Init(therm);
    Detail_Run(detail, &r);
    Therm_S(therm, &r, detail);
    Detail_Destroy(detail);
    std::free(therm);
  };
  const auto gerg = [&](NGParSTRUCT& r) { GasCal(&r, 0.0, kGerg, nullptr); };
  for (int writer = 0; writer < 2; ++writer) {
    SCOPED_TRACE(writer == 0 ? "GERG-2008" : "caller's objects");
    NGCal_UnInit();
    NGParSTRUCT r = pelorix::sample::demonstrationGas();
    SOS(&r);  // the engine holds the demonstration gas at this state
    std::memcpy(r.adMixture, other.adMixture, sizeof r.adMixture);
    r.bForceUpdate = 1;
    if (writer == 0) gerg(r); else otherObjects(r);
    std::memcpy(r.adMixture, expected.adMixture, sizeof r.adMixture);
    r.bForceUpdate = 0;
    Crit(&r, 0.0);
    EXPECT_EQ(r.lStatus, NORMAL);
    EXPECT_EQ(r.dCstar, expected.dCstar);
    EXPECT_EQ(r.dZf, expected.dZf);
    EXPECT_EQ(r.dH, expected.dH);
  }
}

}  // namespace
