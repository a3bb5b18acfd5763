// The meter entries: the check cases through the C interface, the orifice against an
// independent recalculation of ISO 5167-2 and against calculateCd, no staircase in the bore,
// AGA 3 in SI against US customary units, refusals, flags and the inverse solves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "FlowCal.h"
#include "FlowUncertainty.h"
#include "PelorixMeter.h"
#include "PelorixMethods.h"
#include "kernel/dp_meters.h"
#include "reference/dp_meter_cases.h"
#include "support/printed.h"
#include "support/samples.h"

namespace {

using printed::expectPrinted;

constexpr double kPi = 3.141592653589793;

PelorixMeterRun demoGasRun(int device, double D, double s, double p_Pa, double T_K, double dp_Pa) {
  PelorixMeterRun r;
  std::memset(&r, 0, sizeof r);
  r.iDevice = device;
  r.dPipeD = D;
  r.dSize = s;
  r.dP = p_Pa;
  r.dT = T_K;
  r.dDp = dp_Pa;
  r.dMu = 1.1e-5;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) r.adMixture[i] = pelorix::sample::kDemoPercent[i] / 100.0;
  r.iCbtj = 0;
  return r;
}

PelorixMeterRun fluidRun(const dpref::GasCase& c) {
  PelorixMeterRun r;
  std::memset(&r, 0, sizeof r);
  r.iDevice = c.device;
  r.dPipeD = c.D;
  r.dSize = c.s;
  r.dCcal = c.Ccal;
  r.dP = dpref::kGasP1_Pa;
  r.dT = 293.15;
  r.dDp = c.dp_Pa;
  r.dMu = dpref::kGasMu;
  return r;
}

class EntryCases : public testing::TestWithParam<dpref::GasCase> {};

TEST_P(EntryCases, PrintedDigitsThroughTheInterface) {
  const dpref::GasCase& c = GetParam();
  PelorixMeterRun r = fluidRun(c);
  ASSERT_EQ(MeterCal_Fluid(&r, dpref::kGasRho, dpref::kGasKappa), NORMAL);
  expectPrinted(r.dBeta, c.beta, "beta");
  expectPrinted(r.dReD, c.ReD, "ReD");
  expectPrinted(r.dC, c.C, "C");
  expectPrinted(r.dEpsilon, c.epsilon, "epsilon");
  expectPrinted(r.dMassFlow, c.qm, "qm");
  expectPrinted(r.dPressureLoss, c.loss, "pressure loss");
  EXPECT_DOUBLE_EQ(r.dVolumeFlow, r.dMassFlow / dpref::kGasRho);
  EXPECT_DOUBLE_EQ(r.dVelocity, r.dVolumeFlow / (kPi / 4 * c.D * c.D));
  EXPECT_TRUE(std::isnan(r.dVolumeFlowBase));
}

// Round trips of the inverse solves: the size and Δp of the case found again from its flow.
TEST_P(EntryCases, SolvesRoundTrip) {
  const dpref::GasCase& c = GetParam();
  PelorixMeterRun r = fluidRun(c);
  ASSERT_EQ(MeterCal_Fluid(&r, dpref::kGasRho, dpref::kGasKappa), NORMAL);
  const double qm = r.dMassFlow;
  PelorixMeterRun s = fluidRun(c);
  s.dSize = 0.9 * c.s;
  ASSERT_EQ(MeterSolve_Fluid(&s, dpref::kGasRho, dpref::kGasKappa, PELORIX_METER_SOLVE_SIZE,
                             PELORIX_METER_TARGET_MASS, qm),
            NORMAL);
  EXPECT_NEAR(s.dSize, c.s, 1e-14 * c.s);
  EXPECT_NEAR(s.dMassFlow, qm, 4e-16 * qm * 8);
  PelorixMeterRun t = fluidRun(c);
  t.dDp = 1.0;
  ASSERT_EQ(MeterSolve_Fluid(&t, dpref::kGasRho, dpref::kGasKappa, PELORIX_METER_SOLVE_DP,
                             PELORIX_METER_TARGET_VOLUME, qm / dpref::kGasRho),
            NORMAL);
  EXPECT_NEAR(t.dDp, c.dp_Pa, 1e-13 * c.dp_Pa);
  // No bore within the device's β range passes five times the flow.
  PelorixMeterRun u = fluidRun(c);
  EXPECT_EQ(MeterSolve_Fluid(&u, dpref::kGasRho, dpref::kGasKappa, PELORIX_METER_SOLVE_SIZE,
                             PELORIX_METER_TARGET_MASS, 5 * qm),
            PELORIX_METER_NO_SOLUTION);
  EXPECT_TRUE(std::isnan(u.dMassFlow));
  // No Δp up to p2/p1 = 0.75 passes fifty times the flow.
  PelorixMeterRun v = fluidRun(c);
  EXPECT_EQ(MeterSolve_Fluid(&v, dpref::kGasRho, dpref::kGasKappa, PELORIX_METER_SOLVE_DP,
                             PELORIX_METER_TARGET_MASS, 50 * qm),
            PELORIX_METER_NO_SOLUTION);
}

INSTANTIATE_TEST_SUITE_P(Meter, EntryCases, testing::ValuesIn(dpref::kGasCases),
                         [](const testing::TestParamInfo<dpref::GasCase>& i) { return std::string(i.param.name); });

// ISO 5167-2 written out here from the standard (independent of the library's code): C by the
// Reader-Harris/Gallagher equation, ε of 2003, and the mass flow by fixed-point iteration.
double rhgC(double beta, double ReD, double D_mm, double L1, double L2) {
  const double A = std::pow(19000.0 * beta / ReD, 0.8);
  const double M2 = 2.0 * L2 / (1.0 - beta);
  double C = 0.5961 + 0.0261 * beta * beta - 0.216 * std::pow(beta, 8) +
             0.000521 * std::pow(1e6 * beta / ReD, 0.7) +
             (0.0188 + 0.0063 * A) * std::pow(beta, 3.5) * std::pow(1e6 / ReD, 0.3) +
             (0.043 + 0.080 * std::exp(-10.0 * L1) - 0.123 * std::exp(-7.0 * L1)) * (1.0 - 0.11 * A) *
                 std::pow(beta, 4) / (1.0 - std::pow(beta, 4)) -
             0.031 * (M2 - 0.8 * std::pow(M2, 1.1)) * std::pow(beta, 1.3);
  if (D_mm < 71.12) C += 0.011 * (0.75 - beta) * (2.8 - D_mm / 25.4);
  return C;
}

double isoOrificeMassFlow(int tapping, double D, double d, double p1, double dp, double rho,
                          double mu, double kappa) {
  const double beta = d / D, D_mm = D * 1000;
  const double L1 = tapping == 0 ? 25.4 / D_mm : tapping == 1 ? 0.0 : 1.0;
  const double L2 = tapping == 0 ? 25.4 / D_mm : tapping == 1 ? 0.0 : 0.47;
  const double eps = 1 - (0.351 + 0.256 * std::pow(beta, 4) + 0.93 * std::pow(beta, 8)) *
                             (1 - std::pow((p1 - dp) / p1, 1 / kappa));
  const double K = eps / std::sqrt(1 - std::pow(beta, 4)) * kPi / 4 * d * d * std::sqrt(2 * dp * rho);
  double C = 0.6;
  for (int i = 0; i < 100; ++i) C = rhgC(beta, 4 * C * K / (kPi * mu * D), D_mm, L1, L2);
  return C * K;
}

TEST(Meter, OrificeEqualsIndependentRecalculationAndCalculateCd) {
  struct Row { int tapping; double D, d, p, T, dp; };
  const Row rows[] = {{0, 0.2, 0.1, 4e6, 288.15, 25e3}, {1, 0.1, 0.06, 1.5e6, 300.0, 50e3},
                      {2, 0.3, 0.09, 7e6, 280.0, 10e3}, {0, 0.06, 0.03, 2e6, 293.15, 30e3},
                      {1, 0.5, 0.35, 1e6, 310.0, 60e3}};
  PelorixMethods exact{};
  for (const Row& w : rows) {
    PelorixMeterRun r = demoGasRun(w.tapping, w.D, w.d, w.p, w.T, w.dp);
    r.dAlphaPipe = 11.16e-6;
    r.dAlphaSize = 16.6e-6;
    ASSERT_EQ(MeterCal(&r, exact), NORMAL);
    const double qm = isoOrificeMassFlow(w.tapping, r.dPipeDf, r.dSizef, w.p, w.dp, r.dRho, r.dMuUsed, r.dKappa);
    EXPECT_NEAR(r.dMassFlow, qm, 2e-15 * qm) << w.D << " " << w.d;
    EXPECT_DOUBLE_EQ(r.dC, calculateCd(r.dBeta, r.dReD, r.dPipeDf * 1000, w.tapping));
    // Diameters at the flowing temperature by the linear law from 20 °C.
    EXPECT_DOUBLE_EQ(r.dPipeDf, w.D * (1 + 11.16e-6 * (w.T - 293.15)));
    EXPECT_DOUBLE_EQ(r.dSizef, w.d * (1 + 16.6e-6 * (w.T - 293.15)));
    // Base flow and energy from the gas state.
    EXPECT_DOUBLE_EQ(r.dVolumeFlowBase * r.dRhob, r.dMassFlow);
    EXPECT_GT(r.dEnergyFlow, 0.0);
  }
}

// The flow follows the bore without steps: twenty-one bores 0.0005 mm apart around 20 mm give
// rising flows whose successive differences agree to 1e-4 (qm ∝ d² makes them grow by about
// 5e-5 a step); a road that rounds the bore to 0.01 mm gives 20.000 and 20.0049 mm one flow.
TEST(Meter, NoStaircaseInTheBore) {
  PelorixMethods exact{};
  std::vector<double> q;
  for (int i = 0; i <= 20; ++i) {
    PelorixMeterRun r = demoGasRun(PELORIX_METER_ORIFICE_FLANGE, 0.05, (19.995 + 0.0005 * i) / 1000,
                                   1.5e6, 293.15, 20e3);
    ASSERT_EQ(MeterCal(&r, exact), NORMAL);
    q.push_back(r.dMassFlow);
  }
  for (int i = 0; i + 2 <= 20; ++i) {
    ASSERT_GT(q[i + 1] - q[i], 0.0) << i;
    EXPECT_NEAR((q[i + 2] - q[i + 1]) / (q[i + 1] - q[i]), 1.0, 1e-4) << i;
  }

  FlowParSTRUCT f = pelorix::sample::demonstrationRun();
  f.dTf = 20.0;
  f.dPipeD = 50.0;
  double road[2];
  const double bores[2] = {20.000, 20.0049};
  for (int i = 0; i < 2; ++i) {
    FlowParSTRUCT g = f;
    g.dOrificeD = bores[i];
    NGParSTRUCT gas;
    std::memset(&gas, 0, sizeof gas);
    OrificeCal(&g, &gas, exact);
    road[i] = g.dMFlowb;
  }
  EXPECT_EQ(road[0], road[1]);
}

// AGA 3 in SI through the entry against the US customary calculation of the same run (the
// US constants Nc and NIc are rounded to six figures).
TEST(Meter, Aga3SiAgreesWithUsCustomary) {
  const double psi = 6894.757293168361, inch = 0.0254, lbmPerFt3 = 16.018463373960138;
  for (int tap : {PELORIX_METER_TAP_UPSTREAM, PELORIX_METER_TAP_DOWNSTREAM}) {
    const pelorix::dp::Aga3UsResult us =
        pelorix::dp::aga3FlowUs(2.0, 4.026, 0.00000925, 0.00000620, 50, 500, 50, 1.8, 0.010268, 1.3, tap);
    PelorixMeterRun r;
    std::memset(&r, 0, sizeof r);
    r.iDevice = PELORIX_METER_AGA3_FLANGE;
    r.iTap = tap;
    r.dPipeD = 4.026 * inch;
    r.dSize = 2.0 * inch;
    r.dAlphaPipe = 0.00000620 * 1.8;
    r.dAlphaSize = 0.00000925 * 1.8;
    r.dT = 283.15;  // 50 °F
    r.dP = 500 * psi;
    r.dDp = 50 / pelorix::dp::kAga3N3Us * psi;
    r.dMu = 0.010268e-3;
    ASSERT_EQ(MeterCal_Fluid(&r, 1.8 * lbmPerFt3, 1.3), NORMAL);
    EXPECT_NEAR(r.dBeta, us.beta, 1e-15);
    EXPECT_NEAR(r.dEpsilon, us.Y, 1e-15);
    EXPECT_NEAR(r.dC, us.Cd, 1e-8);
    EXPECT_NEAR(r.dReD, us.ReD, 1e-5 * us.ReD);
    EXPECT_NEAR(r.dMassFlow * 3600 / 0.45359237, us.qm_lbmPerH, 1e-5 * us.qm_lbmPerH);
    const PelorixMeterFlags expected = tap == PELORIX_METER_TAP_DOWNSTREAM
                                           ? PELORIX_METER_BIT(PELORIX_METER_UNCONFIRMED_FLOW) |
                                                 PELORIX_METER_BIT(PELORIX_METER_UNCONFIRMED_LIMITS)
                                           : PELORIX_METER_BIT(PELORIX_METER_UNCONFIRMED_LIMITS);
    EXPECT_EQ(r.flags, expected);
  }
}

// Impossible inputs are refused with every result NaN; limits crossed are flags only.
TEST(Meter, RefusalsAndFlags) {
  struct Row {
    const char* name;
    int device;
    double D, s, p, dp, mu, Ccal;
    int status;
  };
  const double nan = std::nan("");
  const Row rows[] = {
      {"UnknownDevice", 12, 0.1, 0.05, 1e6, 1e4, 1e-5, 0, PELORIX_METER_UNKNOWN_DEVICE},
      {"NegativeDevice", -1, 0.1, 0.05, 1e6, 1e4, 1e-5, 0, PELORIX_METER_UNKNOWN_DEVICE},
      {"BoreEqualsPipe", 0, 0.1, 0.1, 1e6, 1e4, 1e-5, 0, PELORIX_METER_SIZE_NOT_BELOW_PIPE},
      {"ConeDiameterAbovePipe", 9, 0.1, 0.12, 1e6, 1e4, 1e-5, 0.8, PELORIX_METER_SIZE_NOT_BELOW_PIPE},
      {"DpEqualsP", 3, 0.1, 0.05, 1e6, 1e6, 1e-5, 0, PELORIX_METER_DP_NOT_BELOW_P},
      {"NanPressure", 4, 0.1, 0.05, nan, 1e4, 1e-5, 0, PELORIX_METER_INPUT_INVALID},
      {"InfiniteBore", 6, 0.1, HUGE_VAL, 1e6, 1e4, 1e-5, 0, PELORIX_METER_INPUT_INVALID},
      {"NegativeDp", 0, 0.1, 0.05, 1e6, -1, 1e-5, 0, PELORIX_METER_INPUT_INVALID},
      {"ConeWithoutC", 9, 0.1, 0.07, 1e6, 1e4, 1e-5, 0, PELORIX_METER_INPUT_INVALID},
      {"NoViscosity", 0, 0.1, 0.05, 1e6, 1e4, 0, 0, PELORIX_METER_INPUT_INVALID},
  };
  for (const Row& w : rows) {
    PelorixMeterRun r;
    std::memset(&r, 0, sizeof r);
    r.iDevice = w.device;
    r.dPipeD = w.D;
    r.dSize = w.s;
    r.dP = w.p;
    r.dT = 290;
    r.dDp = w.dp;
    r.dMu = w.mu;
    r.dCcal = w.Ccal;
    EXPECT_EQ(MeterCal_Fluid(&r, 8.0, 1.3), w.status) << w.name;
    EXPECT_EQ(r.iStatus, w.status) << w.name;
    EXPECT_TRUE(std::isnan(r.dMassFlow) && std::isnan(r.dC)) << w.name;
  }
  EXPECT_EQ(MeterCal_Fluid(nullptr, 8.0, 1.3), PELORIX_METER_NULL_ARGUMENT);

  // β = 0.8 for an orifice and a Venturi tube of 40 mm (Re_D 1.2e6 too): computed, flagged.
  PelorixMeterRun r;
  std::memset(&r, 0, sizeof r);
  r.iDevice = PELORIX_METER_ORIFICE_CORNER;
  r.dPipeD = 0.1;
  r.dSize = 0.08;
  r.dP = 1e6;
  r.dT = 290;
  r.dDp = 3e5;
  r.dMu = 1.1e-5;
  ASSERT_EQ(MeterCal_Fluid(&r, 8.0, 1.3), NORMAL);
  EXPECT_GT(r.dMassFlow, 0.0);
  EXPECT_EQ(r.flags, PELORIX_METER_BIT(PELORIX_METER_BETA) | PELORIX_METER_BIT(PELORIX_METER_PRESSURE_RATIO));
  r.iDevice = PELORIX_METER_VENTURI_MACHINED;
  r.dPipeD = 0.04;
  r.dSize = 0.032;
  r.dDp = 1e4;
  ASSERT_EQ(MeterCal_Fluid(&r, 8.0, 1.3), NORMAL);
  EXPECT_EQ(r.flags, PELORIX_METER_BIT(PELORIX_METER_BETA) | PELORIX_METER_BIT(PELORIX_METER_PIPE) |
                         PELORIX_METER_BIT(PELORIX_METER_REYNOLDS) |
                         PELORIX_METER_BIT(PELORIX_METER_UNCONFIRMED_LIMITS));
  for (int f = 0; f < PELORIX_METER_FLAG_COUNT; ++f) {
    ASSERT_NE(Meter_FlagCode(f), nullptr);
    ASSERT_NE(Meter_FlagMessage(f), nullptr);
  }
  EXPECT_EQ(Meter_FlagCode(PELORIX_METER_FLAG_COUNT), nullptr);
  EXPECT_EQ(Meter_FlagDoubtful(PELORIX_METER_UNCONFIRMED_LIMITS), 0);
  EXPECT_EQ(Meter_FlagDoubtful(PELORIX_METER_BETA), 1);
  for (int d = 0; d < PELORIX_METER_DEVICE_COUNT; ++d) EXPECT_EQ(Meter_DeviceOfCode(Meter_DeviceCode(d)), d);
  EXPECT_EQ(Meter_DeviceOfCode("orifice"), -1);
  EXPECT_STREQ(Meter_StatusText(PELORIX_METER_NO_SOLUTION), "no_solution");
}

// The gas at the tap follows the methods: DETAIL's properties beside the exact ones give the
// same density (AGA 8 alone) and an isentropic exponent within the quadrature's error.
TEST(Meter, GasMethodsAndSolvesOnAGas) {
  PelorixMethods exact{};
  PelorixMethods detail{PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL};
  PelorixMeterRun a = demoGasRun(PELORIX_METER_ORIFICE_FLANGE, 0.2, 0.1, 4e6, 288.15, 25e3);
  a.dMu = 0;  // the natural-gas table
  PelorixMeterRun b = a;
  ASSERT_EQ(MeterCal(&a, exact), NORMAL);
  ASSERT_EQ(MeterCal(&b, detail), NORMAL);
  EXPECT_EQ(a.dRho, b.dRho);
  EXPECT_NEAR(a.dKappa, b.dKappa, 1e-6 * a.dKappa);
  EXPECT_TRUE(a.flags & PELORIX_METER_BIT(PELORIX_METER_VISCOSITY_TABLE));
  PelorixMethods unknown{7, 0, 0};
  PelorixMeterRun c = a;
  EXPECT_EQ(MeterCal(&c, unknown), PELORIX_UNKNOWN_METHOD);
  EXPECT_EQ(std::memcmp(&c, &a, sizeof c), 0);

  // Base volume target, bore solve: the bore found gives the base flow back.
  PelorixMeterRun s = a;
  s.dSize = 0.12;
  ASSERT_EQ(MeterSolve(&s, exact, PELORIX_METER_SOLVE_SIZE, PELORIX_METER_TARGET_VOLUME_BASE, a.dVolumeFlowBase), NORMAL);
  EXPECT_NEAR(s.dSize, 0.1, 1e-14);
  EXPECT_NEAR(s.dVolumeFlowBase, a.dVolumeFlowBase, 1e-15 * a.dVolumeFlowBase * 4);
}

}  // namespace

namespace {

// The rules for C and ε of each device at points named by the standards' statements.
TEST(MeterUncertainty, RulesOfTheDevices) {
  struct Row { int device; double beta, D, ReD, U95_pct; };
  const Row rows[] = {
      {PELORIX_METER_ORIFICE_FLANGE, 0.5, 0.2, 1e6, 0.5},
      {PELORIX_METER_ORIFICE_CORNER, 0.15, 0.2, 1e6, 0.55},
      {PELORIX_METER_ISA1932_NOZZLE, 0.5, 0.2, 1e6, 0.8},
      {PELORIX_METER_ISA1932_NOZZLE, 0.7, 0.2, 1e6, 1.0},
      {PELORIX_METER_LONG_RADIUS_NOZZLE, 0.5, 0.2, 1e6, 2.0},
      {PELORIX_METER_VENTURI_NOZZLE, 0.6, 0.2, 1e6, 1.2 + 1.5 * 0.1296},
      {PELORIX_METER_VENTURI_AS_CAST, 0.5, 0.2, 1e6, 0.7},
      {PELORIX_METER_VENTURI_MACHINED, 0.5, 0.2, 1e6, 1.0},
      {PELORIX_METER_VENTURI_ROUGH_WELDED, 0.5, 0.3, 1e6, 1.5},
      {PELORIX_METER_WEDGE, 0.5, 0.2, 1e6, 4.0},
  };
  for (const Row& r : rows)
    EXPECT_NEAR(FlowUncertainty_MeterDischargeCoefficient(r.device, r.beta, r.D, r.ReD), r.U95_pct, 1e-12) << r.device;
  EXPECT_TRUE(std::isnan(FlowUncertainty_MeterDischargeCoefficient(PELORIX_METER_CONE, 0.6, 0.2, 1e6)));
  EXPECT_TRUE(std::isnan(FlowUncertainty_MeterDischargeCoefficient(PELORIX_METER_AGA3_FLANGE, 0.5, 0.1, 1e6)));
  EXPECT_NEAR(FlowUncertainty_MeterExpansibility(PELORIX_METER_ORIFICE_D_D2, 0.5, 2e4, 1e6, 1.3), 3.5 * 0.02 / 1.3, 1e-15);
  EXPECT_NEAR(FlowUncertainty_MeterExpansibility(PELORIX_METER_VENTURI_AS_CAST, 0.5, 2e4, 1e6, 1.3),
              (4 + 100 * std::pow(0.5, 8)) * 0.02, 1e-15);
  EXPECT_TRUE(std::isnan(FlowUncertainty_MeterExpansibility(PELORIX_METER_CONE, 0.6, 2e4, 1e6, 1.3)));
}

// The budget of an orifice and a Venturi tube against the ISO 5167-1 combination
//   (u(qm)/qm)² = (u(C)/C)² + (u(ε)/ε)² + (2β⁴/(1 − β⁴))²(u(D)/D)² + (2/(1 − β⁴))²(u(d)/d)²
//                 + ¼(u(Δp)/Δp)² + ¼(u(ρ1)/ρ1)²
// (the numerical budget also sees C move with Re_D, by far below 1e-3 of the result).
TEST(MeterUncertainty, BudgetFollowsTheIso5167CombinationEquation) {
  PelorixMethods exact{};
  for (int device : {PELORIX_METER_ORIFICE_FLANGE, PELORIX_METER_VENTURI_AS_CAST}) {
    PelorixMeterRun r = demoGasRun(device, 0.2, 0.1, 4e6, 288.15, 25e3);
    PelorixMeterUncertaintyInput in{};
    in.dU95_C_pct = std::nan("");
    in.dU95_Epsilon_pct = std::nan("");
    in.dU_Dp = 50.0;
    in.dU_Size = 0.00005;
    in.dU_PipeD = 0.0002;
    in.dU_Rho_pct = 0.05;
    in.dU_Rhob_pct = std::nan("");
    in.dU_Hs_pct = 0.1;
    PelorixMeterUncertainty u;
    ASSERT_EQ(FlowUncertainty_Meter(&r, exact, &in, &u), PELORIX_UNC_OK);
    PelorixMeterRun c = r;
    ASSERT_EQ(MeterCal(&c, exact), NORMAL);
    const double b4 = std::pow(c.dBeta, 4);
    const double uC = u.dU95_C_pct / 2, uE = u.dU95_Epsilon_pct / 2;
    const double uD = 2 * b4 / (1 - b4) * 100 * 0.0002 / 0.2, ud = 2 / (1 - b4) * 100 * 0.00005 / 0.1;
    const double uDp = 0.5 * 100 * 50 / 25e3, uRho = 0.5 * 0.05;
    const double expected = std::sqrt(uC * uC + uE * uE + uD * uD + ud * ud + uDp * uDp + uRho * uRho);
    EXPECT_NEAR(u.adU_pct[PELORIX_UNC_MASS_FLOW], expected, 1e-3 * expected) << device;
    EXPECT_EQ(u.iUnconfirmed, PELORIX_MUNC_C_RULE_UNCONFIRMED | PELORIX_MUNC_EPSILON_RULE_UNCONFIRMED);
    EXPECT_DOUBLE_EQ(u.adU95_pct[PELORIX_UNC_MASS_FLOW], 2 * u.adU_pct[PELORIX_UNC_MASS_FLOW]);
    double shares = 0;
    for (const PelorixBudgetLine& b : u.aBudget) shares += b.adShare[PELORIX_UNC_MASS_FLOW];
    EXPECT_NEAR(shares, 1.0, 1e-12);
    EXPECT_TRUE(std::isfinite(u.adU_pct[PELORIX_UNC_ENERGY_FLOW]));
  }
  // A cone without a given uncertainty of its calibration has none.
  PelorixMeterRun cone = demoGasRun(PELORIX_METER_CONE, 0.2, 0.14, 4e6, 288.15, 25e3);
  cone.dCcal = 0.8;
  PelorixMeterUncertaintyInput in{};
  in.dU95_C_pct = std::nan("");
  in.dU95_Epsilon_pct = std::nan("");
  in.dU_Rho_pct = in.dU_Rhob_pct = in.dU_Hs_pct = std::nan("");
  PelorixMeterUncertainty u;
  ASSERT_EQ(FlowUncertainty_Meter(&cone, exact, &in, &u), PELORIX_UNC_OK);
  EXPECT_TRUE(std::isnan(u.adU_pct[PELORIX_UNC_MASS_FLOW]));
  in.dU_Dp = -1;
  EXPECT_EQ(FlowUncertainty_Meter(&cone, exact, &in, &u), PELORIX_UNC_INPUT_INVALID);
}

}  // namespace

namespace {

// Far outside the limits: a cone's ε below zero gives no flow (status, results kept); a Δp
// solve at a pressure near the smallest double ends (no solution) instead of searching on.
TEST(Meter, OutsideTheEquations) {
  PelorixMeterRun r;
  std::memset(&r, 0, sizeof r);
  r.iDevice = PELORIX_METER_CONE;
  r.dPipeD = 0.1;
  r.dSize = 0.005;  // β near 1
  r.dCcal = 0.8;
  r.dP = 1e6;
  r.dT = 290;
  r.dDp = 0.9e6;
  r.dMu = 1e-5;
  EXPECT_EQ(MeterCal_Fluid(&r, 8.0, 1.0), PELORIX_METER_OUTSIDE_EQUATION);
  EXPECT_LT(r.dEpsilon, 0.0);
  EXPECT_TRUE(r.flags & PELORIX_METER_BIT(PELORIX_METER_PRESSURE_RATIO));

  PelorixMeterRun s;
  std::memset(&s, 0, sizeof s);
  s.iDevice = PELORIX_METER_VENTURI_AS_CAST;
  s.dPipeD = 0.2;
  s.dSize = 0.1;
  s.dP = 1e-305;
  s.dT = 290;
  s.dMu = 1e-5;
  EXPECT_EQ(MeterSolve_Fluid(&s, 8.0, 1.3, PELORIX_METER_SOLVE_DP, PELORIX_METER_TARGET_MASS, 1.0),
            PELORIX_METER_NO_SOLUTION);
}

}  // namespace

#include <thread>

namespace {

// Meter runs and solves on four threads at once (each on its own gas state) give the results
// of the same runs on one thread, bit for bit.
TEST(EngineThreads, MeterRunsAndSolvesOnThreads) {
  constexpr int kRuns = 24;
  auto runOf = [](int i) {
    PelorixMeterRun r = demoGasRun(i % PELORIX_METER_DEVICE_COUNT, 0.2, i % PELORIX_METER_DEVICE_COUNT == PELORIX_METER_WEDGE ? 0.06 : 0.11,
                                   2e6 + 1e5 * i, 280 + i, 10e3 + 500 * i);
    r.dCcal = 0.8;
    r.dMu = 0;
    return r;
  };
  auto compute = [&](int i, PelorixMeterRun* out) {
    PelorixMeterRun r = runOf(i);
    MeterCal(&r, PelorixMethods{});
    if (i % 2) MeterSolve(&r, PelorixMethods{}, PELORIX_METER_SOLVE_SIZE, PELORIX_METER_TARGET_MASS, 0.9 * r.dMassFlow);
    *out = r;
  };
  PelorixMeterRun serial[kRuns], parallel[kRuns];
  for (int i = 0; i < kRuns; ++i) compute(i, &serial[i]);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = t; i < kRuns; i += 4) compute(i, &parallel[i]);
    });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kRuns; ++i) {
    const PelorixMeterRun &a = serial[i], &b = parallel[i];
    const double x[] = {a.dSize, a.dC, a.dEpsilon, a.dRho, a.dKappa, a.dRhob, a.dMassFlow, a.dVolumeFlowBase, a.dEnergyFlow};
    const double y[] = {b.dSize, b.dC, b.dEpsilon, b.dRho, b.dKappa, b.dRhob, b.dMassFlow, b.dVolumeFlowBase, b.dEnergyFlow};
    EXPECT_EQ(std::memcmp(x, y, sizeof x), 0) << i;
    EXPECT_EQ(a.iStatus, b.iStatus) << i;
    EXPECT_EQ(a.flags, b.flags) << i;
  }
}

}  // namespace

namespace {

// Base conditions given (reference code 3): the base volume at them, no energy flow (no
// heating-value table there); at 293.15 K and 101325 Pa the base volume of code 0.
TEST(Meter, BaseConditionsGiven) {
  PelorixMeterRun a = demoGasRun(PELORIX_METER_ORIFICE_CORNER, 0.2, 0.1, 4e6, 288.15, 25e3);
  PelorixMeterRun b = a;
  b.iCbtj = 3;
  b.dPb = 101325.0;
  b.dTb = 293.15;
  ASSERT_EQ(MeterCal(&a, PelorixMethods{}), NORMAL);
  ASSERT_EQ(MeterCal(&b, PelorixMethods{}), NORMAL);
  EXPECT_EQ(a.dVolumeFlowBase, b.dVolumeFlowBase);
  EXPECT_TRUE(std::isfinite(a.dEnergyFlow));
  EXPECT_TRUE(std::isnan(b.dEnergyFlow));
}

}  // namespace

namespace {

// Orifice pipe roughness against ISO 5167-2 Table 3 (10⁴·Ra/D ≤ 4.9 at β = 0.5, 25 at β ≤ 0.3),
// Ra = K/π: in a 100 mm pipe K = 0.15 mm passes at β = 0.5, 0.16 mm does not; at β = 0.3
// 0.75 mm passes, 0.8 mm does not. Other devices take no roughness limit.
TEST(Meter, OrificeRoughnessAgainstTheTable) {
  struct Row { int device; double d, K_mm; bool flagged; };
  const Row rows[] = {{PELORIX_METER_ORIFICE_FLANGE, 0.05, 0.15, false},
                      {PELORIX_METER_ORIFICE_FLANGE, 0.05, 0.16, true},
                      {PELORIX_METER_ORIFICE_CORNER, 0.03, 0.75, false},
                      {PELORIX_METER_ORIFICE_D_D2, 0.03, 0.80, true},
                      {PELORIX_METER_LONG_RADIUS_NOZZLE, 0.05, 0.80, false}};
  for (const Row& w : rows) {
    PelorixMeterRun r;
    std::memset(&r, 0, sizeof r);
    r.iDevice = w.device;
    r.dPipeD = 0.1;
    r.dSize = w.d;
    r.dRoughness = w.K_mm / 1000;
    r.dP = 1e6;
    r.dT = 290;
    r.dDp = 1e4;
    r.dMu = 1.1e-5;
    ASSERT_EQ(MeterCal_Fluid(&r, 8.0, 1.3), NORMAL);
    EXPECT_EQ((r.flags & PELORIX_METER_BIT(PELORIX_METER_ROUGHNESS)) != 0, w.flagged) << w.device << " " << w.K_mm;
  }
}

}  // namespace
