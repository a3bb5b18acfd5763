// C* at dense states and at plenum velocities with no throat: the isentropic search of Crit
// gives way to the exact throat wherever its throat is not sonic, and says so; a plenum
// velocity not below the speed of sound gives no C*.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "NGCal.h"
#include "PelorixMethods.h"
#include "RangeCheck.h"

namespace {

enum Component { kMethane = 0, kNitrogen = 1, kCO2 = 2, kEthane = 3, kPropane = 4, kIsobutane = 10, kNButane = 11 };

struct Gas {
  const char* name;
  std::vector<std::pair<int, double>> fractions;
};

NGParSTRUCT recordOf(const Gas& gas, double T_K, double p_Pa) {
  NGParSTRUCT r;
  std::memset(&r, 0, sizeof r);
  for (auto [i, x] : gas.fractions) r.adMixture[i] = x;
  r.dCbtj = 0;
  r.dPb = 101325.0;
  r.dTb = 293.15;
  r.dTf = T_K;
  r.dPf = p_Pa;
  r.bForceUpdate = 1;
  return r;
}

bool flagged(const NGParSTRUCT& r, int flag) { return (RangeCheck_Gas(&r) & PELORIX_RANGE_BIT(flag)) != 0; }

double exactCstar(const Gas& gas, double T_K, double p_Pa, double v) {
  NGParSTRUCT r = recordOf(gas, T_K, p_Pa);
  GasCal(&r, v, {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL}, nullptr);
  return r.dCstar;
}

const Gas kMethaneGas{"methane", {{kMethane, 1.0}}};

// Pure methane at 250 K and 18 MPa: the search ends far from the throat (C* 74.35); the exact
// throat, found independently by a scan along the isentrope, gives C* = 1.02798.
TEST(CstarSearch, DenseMethaneTakesTheExactThroat) {
  NGParSTRUCT r = recordOf(kMethaneGas, 250.0, 18.0e6);
  const double cstar = Crit(&r, 0.0);
  EXPECT_NEAR(cstar, 1.02798, 5e-6);
  EXPECT_EQ(cstar, r.dCstar);
  EXPECT_EQ(r.lStatus, NORMAL);
  EXPECT_TRUE(flagged(r, PELORIX_RANGE_CSTAR_SEARCH_REPLACED));
  EXPECT_TRUE(RangeCheck_FlagDoubtful(PELORIX_RANGE_CSTAR_SEARCH_REPLACED));
  // A copy of the record is the same result; a record with another C* is not.
  const NGParSTRUCT copy = r;
  EXPECT_TRUE(flagged(copy, PELORIX_RANGE_CSTAR_SEARCH_REPLACED));
  NGParSTRUCT other = r;
  other.dCstar = 1.0;
  EXPECT_FALSE(flagged(other, PELORIX_RANGE_CSTAR_SEARCH_REPLACED));
  // The exact road's record of the same state holds the same C*, but no search was replaced.
  NGParSTRUCT exact = recordOf(kMethaneGas, 250.0, 18.0e6);
  GasCal(&exact, 0.0, {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL}, nullptr);
  EXPECT_NEAR(exact.dCstar, 1.02798, 5e-6);
  EXPECT_FALSE(flagged(exact, PELORIX_RANGE_CSTAR_SEARCH_REPLACED));
}

// 50 % methane, 40 % nitrogen, 10 % hydrogen at 415.6 K and 58.1 MPa with a plenum velocity of
// 5.5 m/s: the search runs off to 2051 K and 304 MPa, where DETAIL's extrapolation meets the sonic
// condition at a pressure above the plenum's (C* 1.2745 with status 9000 before). A throat lies
// below p₀: the exact throat's C* (0.676488) stands in, flagged.
TEST(CstarSearch, SonicPointAbovePlenumPressureIsNoThroat) {
  const Gas gas{"methane, nitrogen, hydrogen", {{kMethane, 0.5}, {kNitrogen, 0.4}, {7, 0.1}}};
  const double T = 0x1.9f9fab9fab9fbp+8, p = 0x1.bb51737ed666p+25, v = 0x1.5f5f5f5f5f5f6p+2;
  NGParSTRUCT r = recordOf(gas, T, p);
  Crit(&r, v);
  EXPECT_EQ(r.lStatus, NORMAL);
  EXPECT_TRUE(flagged(r, PELORIX_RANGE_CSTAR_SEARCH_REPLACED));
  EXPECT_NEAR(r.dCstar, 0.676488, 5e-6);
  EXPECT_EQ(r.dCstar, exactCstar(gas, T, p, v));
}

// Where the search finds its throat it keeps its result and raises no flag.
TEST(CstarSearch, ConvergedSearchIsNotFlagged) {
  NGParSTRUCT r = recordOf(kMethaneGas, 288.15, 5.0e6);
  Crit(&r, 0.0);
  EXPECT_EQ(r.lStatus, NORMAL);
  EXPECT_FALSE(flagged(r, PELORIX_RANGE_CSTAR_SEARCH_REPLACED));
  EXPECT_NEAR(r.dCstar, exactCstar(kMethaneGas, 288.15, 5.0e6, 0.0), 1e-3);
}

// Over 250..300 K and 12..35 MPa every C* that Crit reports lies within 1e-3 of the exact one
// (the search's tolerance), for simple gases and normal-range mixtures.
TEST(CstarSearch, DenseGridWithinToleranceOfTheExactThroat) {
  const Gas gases[] = {
      kMethaneGas,
      {"methane-ethane", {{kMethane, 0.9}, {kEthane, 0.1}}},
      {"methane-nitrogen", {{kMethane, 0.8}, {kNitrogen, 0.2}}},
      {"methane-CO2-propane", {{kMethane, 0.85}, {kCO2, 0.1}, {kPropane, 0.05}}},
      {"normal range", {{kMethane, 0.8}, {kNitrogen, 0.05}, {kCO2, 0.05}, {kEthane, 0.07}, {kPropane, 0.025},
                        {kIsobutane, 0.0025}, {kNButane, 0.0025}}},
  };
  int states = 0, replaced = 0;
  for (const Gas& gas : gases)
    for (double T = 250.0; T <= 300.0; T += 5.0)
      for (double p = 12.0e6; p <= 35.0e6; p += 1.0e6) {
        SCOPED_TRACE(::testing::Message() << gas.name << " T=" << T << " p=" << p);
        NGParSTRUCT r = recordOf(gas, T, p);
        Crit(&r, 0.0);
        const bool wasReplaced = flagged(r, PELORIX_RANGE_CSTAR_SEARCH_REPLACED);
        const double exact = exactCstar(gas, T, p, 0.0);
        ASSERT_TRUE(std::isfinite(exact));
        EXPECT_NEAR(r.dCstar, exact, 1e-3);
        EXPECT_EQ(r.lStatus, NORMAL);
        ++states;
        if (wasReplaced) {
          ++replaced;
          EXPECT_EQ(r.dCstar, exact);
        }
      }
  EXPECT_EQ(states, 5 * 11 * 24);
  EXPECT_GT(replaced, 0);
}

// Methane at 5 MPa and 15 °C has w = 428 m/s: a plenum velocity at or above it leaves no throat
// (C* not a number, flagged); one below it gives a C*.
TEST(CstarPlenumVelocity, NotBelowTheSpeedOfSoundGivesNoCstar) {
  struct Case {
    double v;  // [m/s]
    bool cstar;
  };
  NGParSTRUCT sos = recordOf(kMethaneGas, 288.15, 5.0e6);
  SOS(&sos);
  ASSERT_NEAR(sos.dSOS, 428.0, 0.5);
  const Case cases[] = {{1000.0, false}, {sos.dSOS, false}, {-1000.0, false}, {300.0, true}, {30.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "v=" << c.v);
    NGParSTRUCT crit = recordOf(kMethaneGas, 288.15, 5.0e6);
    Crit(&crit, c.v);
    NGParSTRUCT exact = recordOf(kMethaneGas, 288.15, 5.0e6);
    PelorixThroat throat{};
    GasCal(&exact, c.v, {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL}, &throat);
    for (const NGParSTRUCT* r : {&crit, &exact}) {
      EXPECT_EQ(std::isfinite(r->dCstar), c.cstar);
      EXPECT_EQ(flagged(*r, PELORIX_RANGE_PLENUM_VELOCITY), !c.cstar);
      // The flowing state itself is computed in full.
      EXPECT_NEAR(r->dSOS, sos.dSOS, 1e-6 * sos.dSOS);
      if (!c.cstar) {
        EXPECT_NE(r->lStatus, NORMAL);
      }
    }
    EXPECT_EQ(std::isfinite(throat.dT), c.cstar);
  }
  EXPECT_TRUE(RangeCheck_FlagDoubtful(PELORIX_RANGE_PLENUM_VELOCITY));
}

}  // namespace
