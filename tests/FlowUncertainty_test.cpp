#include "FlowUncertainty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Detail.h"
#include "support/samples.h"

namespace {

using pelorix::sample::demonstrationUncertainties;

PelorixFlowUncertainty run(const FlowParSTRUCT& flow, const PelorixFlowUncertaintyInput& u) {
  PelorixFlowUncertainty r;
  std::memset(&r, 0, sizeof r);
  const int status = FlowUncertainty_Orifice(&flow, &u, &r);
  EXPECT_EQ(status, r.iStatus);
  return r;
}

double sensitivity(const PelorixFlowUncertainty& r, int source, int flow = PELORIX_UNC_MASS_FLOW) {
  return r.aBudget[source].adSensitivity[flow];
}

// AGA 8 DETAIL Z of the demonstration gas at p [Pa], T [K], from a Detail object of its own.
double zOf(double p_Pa, double T_K) {
  NGParSTRUCT g = pelorix::sample::demonstrationGas(p_Pa, T_K);
  Detail* det = Detail_Construct();
  Detail_Run(det, &g);
  Detail_Destroy(det);
  return g.dZf;
}

}  // namespace

// The sensitivities of the mass flow, taken through the calculation, against the textbook form
// qm = C/√(1 − β⁴)·ε·(π/4)·d²·√(2·Δp·ρ1), which takes C and ε as known without error:
// d 2/(1 − β⁴), D −2β⁴/(1 − β⁴), Δp ½, ρ1 ½ (Z −½), C and ε 1. The calculation keeps what the
// textbook form leaves out: C depends on β and on Re_D (which moves with the flow), ε on β and
// Δp/p1, so the two agree to within these effects (below 0.01 at this β, 0.0015 for C, ε, Z).
TEST(FlowUncertaintySensitivity, TextbookInputsAgreeWithTheAnalyticForm) {
  const FlowParSTRUCT flow = pelorix::sample::demonstrationRun();
  const PelorixFlowUncertainty r = run(flow, demonstrationUncertainties());
  ASSERT_EQ(r.iStatus, PELORIX_UNC_OK);
  const double beta = 0.5792;  // at the flowing temperature (OFlowCal)
  const double b4 = std::pow(beta, 4);
  EXPECT_NEAR(sensitivity(r, PELORIX_UNC_BORE), 2 / (1 - b4), 0.01);
  EXPECT_NEAR(sensitivity(r, PELORIX_UNC_PIPE), -2 * b4 / (1 - b4), 0.01);
  EXPECT_NEAR(sensitivity(r, PELORIX_UNC_DIFFERENTIAL_PRESSURE), 0.5, 0.005);
  EXPECT_NEAR(sensitivity(r, PELORIX_UNC_Z_FLOWING), -0.5, 0.0015);
  EXPECT_NEAR(sensitivity(r, PELORIX_UNC_DISCHARGE_COEFFICIENT), 1.0, 0.0015);
  EXPECT_NEAR(sensitivity(r, PELORIX_UNC_EXPANSIBILITY), 1.0, 0.0015);
  // Z at base conditions changes the base volume (and not the mass flow) one for one.
  EXPECT_EQ(sensitivity(r, PELORIX_UNC_Z_BASE), 0.0);
  EXPECT_NEAR(sensitivity(r, PELORIX_UNC_Z_BASE, PELORIX_UNC_VOLUME_FLOW_BASE), 1.0, 1e-6);
  EXPECT_EQ(sensitivity(r, PELORIX_UNC_CALORIFIC_VALUE), 0.0);
  EXPECT_NEAR(sensitivity(r, PELORIX_UNC_CALORIFIC_VALUE, PELORIX_UNC_ENERGY_FLOW), 1.0, 1e-6);
}

// Pressure and temperature act through the density ρ1 = p1·M/(Z·R·T1), Z included:
// ∂ln qm/∂ln p1 = ½·(1 − ∂ln Z/∂ln p1) and ∂ln qm/∂ln T1 = −½·(1 + ∂ln Z/∂ln T1), with the
// derivatives of Z from the AGA 8 object. The remainder is the thermal expansion of the bores
// (about +0.006 for T1) and the Reynolds number and ε (below 0.002).
TEST(FlowUncertaintySensitivity, PressureAndTemperatureActThroughZ) {
  const FlowParSTRUCT flow = pelorix::sample::demonstrationRun();
  const PelorixFlowUncertainty r = run(flow, demonstrationUncertainties());
  ASSERT_EQ(r.iStatus, PELORIX_UNC_OK);
  const double p = 1578100.0, T = 288.15, h = 1e-4;
  const double dlnZdlnp = (std::log(zOf(p * (1 + h), T)) - std::log(zOf(p * (1 - h), T))) / (2 * h);
  const double dlnZdlnT = (std::log(zOf(p, T * (1 + h))) - std::log(zOf(p, T * (1 - h)))) / (2 * h);
  ASSERT_LT(dlnZdlnp, -0.03);  // the real-gas part is large enough to be seen
  EXPECT_NEAR(sensitivity(r, PELORIX_UNC_PRESSURE), 0.5 * (1 - dlnZdlnp), 0.002);
  EXPECT_NEAR(sensitivity(r, PELORIX_UNC_TEMPERATURE), -0.5 * (1 + dlnZdlnT), 0.009);
  // The volume at flowing conditions qm/ρ1 moves the other way by the whole density term.
  EXPECT_NEAR(sensitivity(r, PELORIX_UNC_PRESSURE, PELORIX_UNC_VOLUME_FLOW_FLOWING),
              sensitivity(r, PELORIX_UNC_PRESSURE) - (1 - dlnZdlnp), 1e-6);
}

// The composition acts on the energy flow qE = qm·Hs/M through the molar heating value (a sum
// over the fractions as given) and the molar mass (of the normalized fractions) beside the
// density: ∂ln qE/∂ln x_j − ∂ln qm/∂ln x_j = x_j·Hs_j/Hs − x_j·(M_j − M)/M, with the AGA 8
// molar masses and the molar heating values at combustion 0 °C.
TEST(FlowUncertaintySensitivity, CompositionActsThroughMolarMassAndHeatingValue) {
  const FlowParSTRUCT flow = pelorix::sample::demonstrationRun();
  const PelorixFlowUncertainty r = run(flow, demonstrationUncertainties());
  ASSERT_EQ(r.iStatus, PELORIX_UNC_OK);
  NGParSTRUCT g = pelorix::sample::demonstrationGas();
  Detail* det = Detail_Construct();
  Detail_Run(det, &g);
  g.dHhvMol = g.dLhvMol = 0;
  Detail_dhvMol(det, &g);
  Detail_Destroy(det);
  struct Row {
    const char* name;
    int component;
    double M_j, Hs_j;  // AGA 8 molar mass [g/mol]; molar heating value at 0 °C [kJ/mol]
  };
  const Row rows[] = {{"Methane", 0, 16.043, 892.97},
                      {"Nitrogen", 1, 28.0135, 0.0},
                      {"Ethane", 3, 30.07, 1564.34},
                      {"Propane", 4, 44.097, 2224.01}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const double x = g.adMixture[row.component];
    const double expected = x * row.Hs_j / g.dHhvMol - x * (row.M_j - g.dMrx) / g.dMrx;
    const int source = PELORIX_UNC_COMPONENT + row.component;
    EXPECT_NEAR(sensitivity(r, source, PELORIX_UNC_ENERGY_FLOW) - sensitivity(r, source), expected, 1e-5);
  }
}

// The budget adds up: the combined uncertainty is the root sum of squares of the
// contributions, each a sensitivity times a relative uncertainty, the shares sum to 1, and the
// expanded uncertainty is twice the combined one. The flows are those of OFlowCal.
TEST(FlowUncertaintyBudget, AddsUp) {
  FlowParSTRUCT flow = pelorix::sample::demonstrationRun();
  const PelorixFlowUncertainty r = run(flow, demonstrationUncertainties());
  ASSERT_EQ(r.iStatus, PELORIX_UNC_OK);
  NGParSTRUCT gas = pelorix::sample::freshGasRecord();
  OFlowCal(&flow, &gas);
  EXPECT_EQ(r.adFlow[PELORIX_UNC_MASS_FLOW], flow.dMFlowb);
  EXPECT_EQ(r.adFlow[PELORIX_UNC_VOLUME_FLOW_FLOWING], flow.dVFlowf);
  EXPECT_EQ(r.adFlow[PELORIX_UNC_VOLUME_FLOW_BASE], flow.dVFlowb);
  EXPECT_EQ(r.adFlow[PELORIX_UNC_ENERGY_FLOW], flow.dEFlowb);
  EXPECT_EQ(r.iZfBand, PELORIX_Z_BAND_0P1);
  EXPECT_EQ(r.iZbBand, PELORIX_Z_BAND_0P1);
  EXPECT_EQ(r.flags, 0u);
  EXPECT_EQ(r.dU95_C_pct, 0.5);  // 0.2 <= β <= 0.6, D above 71.12 mm
  EXPECT_NEAR(r.dU95_Epsilon_pct, 3.5 * 12500 / (flow.dKappa * 1578100), 1e-12);
  const PelorixBudgetLine& dp = r.aBudget[PELORIX_UNC_DIFFERENTIAL_PRESSURE];
  EXPECT_EQ(dp.dValue, 12.5);
  EXPECT_NEAR(dp.dURel_pct, 0.1, 1e-12);
  EXPECT_NEAR(r.aBudget[PELORIX_UNC_PRESSURE].dValue, 1.5781, 1e-12);
  EXPECT_NEAR(r.aBudget[PELORIX_UNC_TEMPERATURE].dValue, 288.15, 1e-12);
  EXPECT_NEAR(r.aBudget[PELORIX_UNC_Z_FLOWING].dURel_pct, 0.05, 1e-12);  // 0.1 % at k = 2
  for (int k = 0; k < PELORIX_UNC_FLOW_COUNT; ++k) {
    SCOPED_TRACE(k);
    double variance = 0, shares = 0;
    for (const PelorixBudgetLine& line : r.aBudget) {
      EXPECT_NEAR(line.adContribution_pct[k], std::fabs(line.adSensitivity[k]) * line.dURel_pct, 1e-15);
      variance += line.adContribution_pct[k] * line.adContribution_pct[k];
      shares += line.adShare[k];
    }
    EXPECT_NEAR(r.adU_pct[k], std::sqrt(variance), 1e-15);
    EXPECT_NEAR(shares, 1.0, 1e-12);
    EXPECT_EQ(r.adU95_pct[k], 2 * r.adU_pct[k]);
    EXPECT_GT(r.adU95_pct[k], 0.5);  // at least the rule for C
  }
  // absent components have no part
  EXPECT_EQ(r.aBudget[PELORIX_UNC_COMPONENT + 5].adContribution_pct[PELORIX_UNC_ENERGY_FLOW], 0.0);
}

// ISO 5167-2 rule for the discharge coefficient of orifice plates (k = 2), branch by branch.
TEST(FlowUncertaintyRules, DischargeCoefficient) {
  struct Row {
    const char* name;
    double beta, D_mm, ReD, U_pct;
  };
  const Row rows[] = {
      {"Beta0p15", 0.15, 100, 1e6, 0.55},
      {"Beta0p2", 0.2, 100, 1e6, 0.5},
      {"Beta0p6", 0.6, 100, 1e6, 0.5},
      {"Beta0p7", 0.7, 100, 1e6, 0.6669},
      {"Beta0p75", 0.75, 100, 1e6, 0.75025},
      {"SmallPipe", 0.5, 50.8, 1e6, 0.68},           // + 0.9·0.25·(2.8 − 2)
      {"SmallPipeLimit", 0.5, 71.12, 1e6, 0.5},       // not below 71.12 mm
      {"LowReynolds", 0.6, 100, 5000, 1.0},           // + 0.5 for β > 0.5
      {"LowReynoldsBeta0p5", 0.5, 100, 5000, 0.5},    // β not above 0.5
      {"Both", 0.7, 50.8, 9999, 0.6669 + 0.9 * 0.05 * 0.8 + 0.5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(FlowUncertainty_DischargeCoefficient(row.beta, row.D_mm, row.ReD), row.U_pct, 1e-12);
  }
  EXPECT_TRUE(std::isnan(FlowUncertainty_DischargeCoefficient(std::nan(""), 100, 1e6)));
  EXPECT_NEAR(FlowUncertainty_Expansibility(12.5, 1578.1, 1.3), 3.5 * 12.5 / (1.3 * 1578.1), 1e-15);
}

// AGA 8 bands of the uncertainty of Z by state.
TEST(FlowUncertaintyRules, ZBands) {
  struct Row {
    const char* name;
    double p_MPa, T_K;
    int band;
  };
  const Row rows[] = {
      {"Demonstration", 1.5781, 288.15, PELORIX_Z_BAND_0P1},
      {"Corner12MPa265K", 12, 265, PELORIX_Z_BAND_0P1},
      {"Above12MPa", 12.1, 300, PELORIX_Z_BAND_0P3},
      {"Below265K", 5, 264, PELORIX_Z_BAND_0P3},
      {"Corner17MPa211K", 17, 211, PELORIX_Z_BAND_0P3},
      {"Above17MPa", 20, 300, PELORIX_Z_BAND_0P5},
      {"Above394K", 5, 400, PELORIX_Z_BAND_0P5},
      {"Above70MPa", 100, 300, PELORIX_Z_BAND_1P0},
      {"Above140MPa", 150, 300, PELORIX_Z_BAND_OUTSIDE},
      {"Below143K", 1, 140, PELORIX_Z_BAND_OUTSIDE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FlowUncertainty_ZBand(row.p_MPa * 1e6, row.T_K), row.band);
  }
  EXPECT_EQ(FlowUncertainty_ZBandUncertainty(PELORIX_Z_BAND_0P3), 0.3);
  EXPECT_TRUE(std::isnan(FlowUncertainty_ZBandUncertainty(PELORIX_Z_BAND_OUTSIDE)));
  EXPECT_STREQ(FlowUncertainty_ZBandCode(PELORIX_Z_BAND_1P0), "aga8_1.0");
  EXPECT_EQ(FlowUncertainty_ZBandCode(PELORIX_Z_BAND_COUNT), nullptr);
}

// Given uncertainties of Z and of the calorific value take the place of the bands and the
// ISO 6976 table values; outside every band Z from the tables is unknown and so are the flows'
// uncertainties, while given ones still count.
TEST(FlowUncertaintyBudget, GivenZAndCalorificValue) {
  FlowParSTRUCT flow = pelorix::sample::demonstrationRun();
  PelorixFlowUncertaintyInput u = demonstrationUncertainties();
  u.iZMode = PELORIX_UNC_GIVEN;
  u.dU_Zf_pct = 0.2;
  u.dU_Zb_pct = 0.0;
  u.iHsMode = PELORIX_UNC_GIVEN;
  u.dU_Hs_pct = 0.1;
  PelorixFlowUncertainty r = run(flow, u);
  ASSERT_EQ(r.iStatus, PELORIX_UNC_OK);
  EXPECT_NEAR(r.aBudget[PELORIX_UNC_Z_FLOWING].adContribution_pct[PELORIX_UNC_MASS_FLOW], 0.1, 0.0003);
  EXPECT_EQ(r.aBudget[PELORIX_UNC_Z_BASE].adContribution_pct[PELORIX_UNC_VOLUME_FLOW_BASE], 0.0);
  EXPECT_NEAR(r.aBudget[PELORIX_UNC_CALORIFIC_VALUE].adContribution_pct[PELORIX_UNC_ENERGY_FLOW], 0.1, 1e-6);
  // Not a number for one state leaves that state to its band: 0.1 % at k = 2 for the base.
  u.dU_Zb_pct = std::nan("");
  r = run(flow, u);
  ASSERT_EQ(r.iStatus, PELORIX_UNC_OK);
  EXPECT_NEAR(r.aBudget[PELORIX_UNC_Z_BASE].dURel_pct, 0.05, 1e-12);
  EXPECT_NEAR(r.aBudget[PELORIX_UNC_Z_FLOWING].dURel_pct, 0.2, 1e-12);

  flow.dTf = 230.0;  // 503 K: outside every band
  PelorixFlowUncertaintyInput tables = demonstrationUncertainties();
  r = run(flow, tables);
  ASSERT_EQ(r.iStatus, PELORIX_UNC_OK);
  EXPECT_EQ(r.iZfBand, PELORIX_Z_BAND_OUTSIDE);
  EXPECT_TRUE(std::isnan(r.adU95_pct[PELORIX_UNC_MASS_FLOW]));
  r = run(flow, u);
  EXPECT_EQ(r.iZfBand, PELORIX_Z_BAND_OUTSIDE);
  EXPECT_TRUE(std::isfinite(r.adU95_pct[PELORIX_UNC_MASS_FLOW]));
}

// A run outside the ranges in which the rules hold gets its number and the flag beside it.
TEST(FlowUncertaintyBudget, OutsideTheRulesIsFlagged) {
  struct Row {
    const char* name;
    double pipe_mm, bore_mm, dp_kPa;
    int flag;
  };
  const Row rows[] = {
      {"BetaAbove0p75", 259.38, 200.0, 12.5, PELORIX_RANGE_BETA},
      {"PipeBelow50mm", 40.0, 20.0, 12.5, PELORIX_RANGE_PIPE_DIAMETER},
      {"PressureRatioBelow0p75", 259.38, 150.25, 450.0, PELORIX_RANGE_PRESSURE_RATIO},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FlowParSTRUCT flow = pelorix::sample::demonstrationRun();
    flow.dPipeD = row.pipe_mm;
    flow.dOrificeD = row.bore_mm;
    flow.dDp = row.dp_kPa;
    const PelorixFlowUncertainty r = run(flow, demonstrationUncertainties());
    ASSERT_EQ(r.iStatus, PELORIX_UNC_OK);
    EXPECT_NE(r.flags & PELORIX_RANGE_BIT(row.flag), 0u);
    EXPECT_TRUE(std::isfinite(r.adU95_pct[PELORIX_UNC_MASS_FLOW]));
  }
  // Outside the AGA 8 normal range of composition the bands of Z do not hold: flagged too.
  FlowParSTRUCT oxygen = pelorix::sample::demonstrationRun();
  oxygen.dNG_Compents[9] = 0.5;
  oxygen.dNG_Compents[0] -= 0.5;
  EXPECT_NE(run(oxygen, demonstrationUncertainties()).flags & PELORIX_RANGE_BIT(PELORIX_RANGE_OXYGEN), 0u);
  // A low Reynolds number: the same meter at a tenth of a kilopascal and near atmosphere.
  FlowParSTRUCT low = pelorix::sample::demonstrationRun();
  low.dPf = 0.01;
  low.dDp = 0.0001;
  const PelorixFlowUncertainty r = run(low, demonstrationUncertainties());
  EXPECT_NE(r.flags & PELORIX_RANGE_BIT(PELORIX_RANGE_REYNOLDS), 0u);
  EXPECT_GT(r.dU95_C_pct, 0.99);  // the 0.5 % of β > 0.5 with Re_D < 10000 is added
}

// Bad input is refused with its status and no number.
TEST(FlowUncertaintyBudget, RefusedInputs) {
  const FlowParSTRUCT flow = pelorix::sample::demonstrationRun();
  struct Row {
    const char* name;
    void (*spoil)(PelorixFlowUncertaintyInput&);
  };
  const Row rows[] = {
      {"NegativeDp", [](PelorixFlowUncertaintyInput& u) { u.dU_Dp = -1; }},
      {"NaNTemperature", [](PelorixFlowUncertaintyInput& u) { u.dU_Tf = std::nan(""); }},
      {"NegativeComponent", [](PelorixFlowUncertaintyInput& u) { u.adU_Compents[3] = -0.1; }},
      {"UnknownZMode", [](PelorixFlowUncertaintyInput& u) { u.iZMode = 2; }},
      {"GivenZNegative", [](PelorixFlowUncertaintyInput& u) { u.iZMode = PELORIX_UNC_GIVEN, u.dU_Zb_pct = -0.1; }},
      {"UnknownHsMode", [](PelorixFlowUncertaintyInput& u) { u.iHsMode = -1; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PelorixFlowUncertaintyInput u = demonstrationUncertainties();
    row.spoil(u);
    const PelorixFlowUncertainty r = run(flow, u);
    EXPECT_EQ(r.iStatus, PELORIX_UNC_INPUT_INVALID);
    EXPECT_TRUE(std::isnan(r.adU95_pct[PELORIX_UNC_MASS_FLOW]));
    EXPECT_TRUE(std::isnan(r.aBudget[PELORIX_UNC_BORE].adSensitivity[0]));
  }
  const PelorixFlowUncertaintyInput u = demonstrationUncertainties();
  PelorixFlowUncertainty r;
  EXPECT_EQ(FlowUncertainty_Orifice(nullptr, &u, &r), PELORIX_UNC_NULL_ARGUMENT);
  EXPECT_EQ(FlowUncertainty_Orifice(&flow, nullptr, &r), PELORIX_UNC_NULL_ARGUMENT);
  EXPECT_EQ(FlowUncertainty_Orifice(&flow, &u, nullptr), PELORIX_UNC_NULL_ARGUMENT);

  // An unknown tapping mode: OFlowCal reports it and computes with 9007 as C; no budget.
  FlowParSTRUCT badMode = flow;
  badMode.dPtmode = 7;
  testing::internal::CaptureStderr();
  r = run(badMode, u);
  const std::string diagnostics = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.iStatus, PELORIX_UNC_CALCULATION_FAILED);
  EXPECT_FALSE(diagnostics.empty());
  EXPECT_STREQ(FlowUncertainty_StatusCode(r.iStatus), "calculation_failed");

  // No differential pressure, no flow: no relative uncertainty either.
  FlowParSTRUCT noFlow = flow;
  noFlow.dDp = 0.0;
  EXPECT_EQ(run(noFlow, u).iStatus, PELORIX_UNC_CALCULATION_FAILED);
}

// Without a heating value (reference code 3) the energy flow has no uncertainty; the others do.
TEST(FlowUncertaintyBudget, NoHeatingValue) {
  FlowParSTRUCT flow = pelorix::sample::demonstrationRun();
  flow.dCbtj = 3;
  flow.dPb_M = 101325;
  flow.dTb_M = 288.15;
  const PelorixFlowUncertainty r = run(flow, demonstrationUncertainties());
  ASSERT_EQ(r.iStatus, PELORIX_UNC_OK);
  EXPECT_EQ(r.adFlow[PELORIX_UNC_ENERGY_FLOW], 0.0);
  EXPECT_TRUE(std::isnan(r.adU95_pct[PELORIX_UNC_ENERGY_FLOW]));
  EXPECT_TRUE(std::isfinite(r.adU95_pct[PELORIX_UNC_VOLUME_FLOW_BASE]));
  EXPECT_STREQ(FlowUncertainty_SourceCode(PELORIX_UNC_COMPONENT + 20), "argon");
}
