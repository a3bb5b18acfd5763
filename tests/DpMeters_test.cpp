// Differential-pressure meter equations on their own: the check cases of every device to their
// printed digits, published single values of the factors, and AGA 3 in US customary units.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FlowCal.h"
#include "kernel/dp_meters.h"
#include "reference/dp_meter_cases.h"
#include "support/printed.h"

namespace {

using namespace pelorix;
using printed::expectPrinted;

dp::Flow gasFlow(const dpref::GasCase& c) {
  dp::Geometry g;
  g.device = c.device;
  g.D = c.D;
  g.s = c.s;
  g.Ccal = c.Ccal;
  dp::Fluid f;
  f.p = dpref::kGasP1_Pa;
  f.dp = c.dp_Pa;
  f.rho = dpref::kGasRho;
  f.mu = dpref::kGasMu;
  f.kappa = dpref::kGasKappa;
  return dp::meterFlow(g, f);
}

class GasCases : public testing::TestWithParam<dpref::GasCase> {};

TEST_P(GasCases, PrintedDigits) {
  const dpref::GasCase& c = GetParam();
  const dp::Flow q = gasFlow(c);
  ASSERT_TRUE(q.converged);
  expectPrinted(q.beta, c.beta, "beta");
  expectPrinted(q.ReD, c.ReD, "ReD");
  expectPrinted(q.C, c.C, "C");
  expectPrinted(q.epsilon, c.epsilon, "epsilon");
  expectPrinted(q.qm, c.qm, "qm");
  if (*c.loss != '\0')
    expectPrinted(q.pressureLoss, c.loss, "pressure loss");
  else
    EXPECT_TRUE(std::isnan(q.pressureLoss));
  EXPECT_LT(q.passes, 10);
}

INSTANTIATE_TEST_SUITE_P(DpMeters, GasCases, testing::ValuesIn(dpref::kGasCases),
                         [](const testing::TestParamInfo<dpref::GasCase>& i) { return std::string(i.param.name); });

class LiquidCases : public testing::TestWithParam<dpref::LiquidCase> {};

TEST_P(LiquidCases, MassFlow) {
  const dpref::LiquidCase& c = GetParam();
  dp::Geometry g;
  g.device = c.device;
  g.D = 0.07366;
  g.s = 0.05;
  g.Ccal = c.Ccal;
  dp::Fluid f;
  f.p = 2e5;
  f.dp = 2e5 - 1.83e5;
  f.rho = 999.1;
  f.mu = 0.0011;
  f.kappa = 1.33;
  const dp::Flow q = dp::meterFlow(g, f);
  EXPECT_NEAR(q.qm, c.qm, 1e-13 * c.qm);
}

INSTANTIATE_TEST_SUITE_P(DpMeters, LiquidCases, testing::ValuesIn(dpref::kLiquidCases),
                         [](const testing::TestParamInfo<dpref::LiquidCase>& i) { return std::string(i.param.name); });

// Single published values of the factors (an independent implementation's tests and the
// ISO 5167-4:2003 example).
TEST(DpMeters, PublishedFactors) {
  const double beta = 0.0222 / 0.0739;
  EXPECT_NEAR(dp::orificeEpsilon(beta, 1e3 / 1e5, 1.4), 0.9974739057343425, 1e-15);
  EXPECT_NEAR(dp::aga3Y1(beta, 1e3 / 1e5, 1.4), 0.9970510687411718, 1e-15);
  // The published value comes from the power form τ^a, which loses about ε_machine/(1 − τ) =
  // 2e-14 for Δp/p1 = 0.01; the factor here is evaluated without that cancellation.
  EXPECT_NEAR(dp::isentropicEpsilon(beta, 1e3 / 1e5, 1.4), 0.9945702344566746, 2e-14);
  // κ → 1: the independent value 0.99240742330628 and the public implementation's test value
  expectPrinted(dp::isentropicEpsilon(beta, 0.01, 1.0), "0.99240742330628", "kappa 1");
  EXPECT_NEAR(dp::isentropicEpsilon(beta, 0.01, 1.0), 0.9924074233062772, 3e-15);
  expectPrinted(dp::isentropicEpsilon(0.6, 0.5e5 / 60e5, 1.3), "0.994236", "Venturi example");
  EXPECT_NEAR(dp::coneBeta(0.2575, 0.184), 0.6995709873957624, 1e-15);
  EXPECT_NEAR(dp::wedgeBeta(0.2027, 0.0608), 0.5022531424646643, 1e-15);
  EXPECT_NEAR(dp::wedgeC(dp::wedgeBeta(0.2, 0.06)), 0.724792059539853, 1e-15);
  EXPECT_NEAR(dp::orificePressureLoss(0.61512, 0.05 / 0.07366, 17e3), 9069.474705745388, 1e-11);
}

// Discharge coefficients at a given mass flow (the Reynolds number follows from it).
TEST(DpMeters, PublishedDischargeCoefficients) {
  const double pi = 3.141592653589793;
  {
    const double D = 0.07391, ReD = 4 * 0.12 / (pi * 1.85e-5 * D);
    EXPECT_NEAR(calculateCd(0.0222 / D, ReD, D * 1000, 0), 0.5990326277163659, 1e-15);
  }
  const double D = 0.07391, beta = 0.0422 / D, ReD = 4 * 0.1 / (pi * 1.8e-5 * D);
  EXPECT_NEAR(dp::longRadiusC(beta, ReD), 0.9805503704679863, 1e-15);
  EXPECT_NEAR(dp::isa1932C(beta, ReD), 0.9635849973250495, 1e-15);
  EXPECT_NEAR(dp::venturiNozzleC(beta), 0.97006025505, 1e-11);
}

// AGA 3: both branches of the regrouped equation meet at Xc.
TEST(DpMeters, Aga3LowReynoldsSwitchIsContinuous) {
  const double Xc = 1.142139337256165;
  const dp::Aga3Terms t = dp::aga3Terms(0.5, 4.026);
  const double below = dp::aga3Cd(t, Xc * (1 - 1e-13), nullptr);
  const double above = dp::aga3Cd(t, Xc * (1 + 1e-13), nullptr);
  expectPrinted(below, "0.632439327", "below Xc");
  expectPrinted(above, "0.632439327", "above Xc");
}

// AGA 3 (API MPMS 14.3.1), Cd(FT) written out directly (not regrouped), against the regrouped
// form of the procedure (API MPMS 14.3.4) below Xc.
double aga3Direct(double beta, double D_in, double ReD) {
  const double L = 1.0 / D_in, b4 = std::pow(beta, 4), A = std::pow(19000 * beta / ReD, 0.8);
  const double M1 = std::fmax(2.8 - D_in, 0.0), M2 = 2 * L / (1 - beta);
  const double CiCT = 0.5961 + 0.0291 * beta * beta - 0.2290 * std::pow(beta, 8) + 0.003 * (1 - beta) * M1;
  const double up = (0.0433 + 0.0712 * std::exp(-8.5 * L) - 0.1145 * std::exp(-6.0 * L)) * (1 - 0.23 * A) * b4 / (1 - b4);
  const double dn = -0.0116 * (M2 - 0.52 * std::pow(M2, 1.3)) * std::pow(beta, 1.1) * (1 - 0.14 * A);
  return CiCT + up + dn + 0.000511 * std::pow(1e6 * beta / ReD, 0.7) +
         (0.0210 + 0.0049 * A) * b4 * std::pow(1e6 / ReD, 0.35);
}

TEST(DpMeters, Aga3RegroupedEqualsDirectEquation) {
  struct Row { double beta, D_in, ReD; };
  const Row rows[] = {{0.2, 2.067, 1e4}, {0.5, 4.026, 1.29e6}, {0.75, 12.0, 5e7}, {0.4, 2.5, 4000}};
  for (const Row& r : rows)
    EXPECT_NEAR(dp::aga3CdAtReynolds(r.beta, r.D_in, r.ReD), aga3Direct(r.beta, r.D_in, r.ReD), 1e-12)
        << r.beta << " " << r.D_in << " " << r.ReD;
}

TEST(DpMeters, Aga3UsCustomaryCase) {
  const dpref::Aga3Case& c = dpref::kAga3Case;
  const dp::Aga3UsResult r =
      dp::aga3FlowUs(2.000, 4.026, 0.00000925, 0.00000620, 50, 500, 50, 1.8, 0.010268, 1.3, dp::kUpstreamTap);
  ASSERT_TRUE(r.converged);
  expectPrinted(r.d_in, c.d_in, "d");
  expectPrinted(r.D_in, c.D_in, "D");
  expectPrinted(r.beta, c.beta, "beta");
  expectPrinted(r.Ev, c.Ev, "Ev");
  expectPrinted(r.x, c.x1, "x1");
  expectPrinted(r.Y, c.Y1, "Y1");
  // Cd to its six printed figures; its longer form to the 1e-9 at which the direct and the
  // regrouped equation were found to agree when it was computed.
  expectPrinted(r.Cd, "0.603004", "Cd");
  EXPECT_NEAR(r.Cd, std::strtod(c.Cd, nullptr), 1e-9);
  expectPrinted(r.ReD, c.ReD, "ReD");
  expectPrinted(r.qm_lbmPerH, c.qm_lbmPerH, "qm");
  // The converged Cd solves Cd = Cd(FT)(Re_D) of the direct equation.
  EXPECT_NEAR(r.Cd, aga3Direct(r.beta, r.D_in, r.ReD), 1e-14);
  // ISO 5167-2 at the same β, D and Re_D; ISO 2003 ε at the same point.
  expectPrinted(calculateCd(r.beta, r.ReD, r.D_in * 25.4, 0), c.isoC, "ISO C");
  expectPrinted(dp::orificeEpsilon(r.beta, r.x, 1.3), c.isoEpsilon, "ISO epsilon");
  // Y2 with Pf1 − ΔP/N3 as the downstream tap.
  const double P2 = 500 - 50 / dp::kAga3N3Us;
  expectPrinted(dp::aga3Y2(r.beta, 50 / (dp::kAga3N3Us * P2), 1.3), c.Y2, "Y2 (x2 form)");
  expectPrinted(r.Y * std::sqrt(500 / P2), c.Y2, "Y2 (Y1 form)");
}

}  // namespace

namespace {

// Small Δp/p1: 1 − ε falls in proportion to Δp/p1 down to 1e-14, with no noise of cancellation
// (a power form τ^a gives ε above 1 there).
TEST(DpMeters, ExpansibilityAtSmallPressureDrops) {
  for (double beta : {0.3, 0.6, 0.75}) {
    const double slopeIsentropic = (1 - pelorix::dp::isentropicEpsilon(beta, 1e-8, 1.3)) / 1e-8;
    const double slopeOrifice = (1 - pelorix::dp::orificeEpsilon(beta, 1e-8, 1.3)) / 1e-8;
    for (double x = 1e-14; x < 1e-7; x *= 10) {
      EXPECT_NEAR((1 - pelorix::dp::isentropicEpsilon(beta, x, 1.3)) / x / slopeIsentropic, 1.0, 0.05) << beta << " " << x;
      EXPECT_NEAR((1 - pelorix::dp::orificeEpsilon(beta, x, 1.3)) / x / slopeOrifice, 1.0, 0.05) << beta << " " << x;
    }
  }
}

}  // namespace
