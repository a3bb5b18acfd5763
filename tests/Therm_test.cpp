#include "Therm.h"
#include "support/samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

using pelorix::sample::demonstrationGas;

NGParSTRUCT zeroRecord() {
  NGParSTRUCT r;
  std::memset(&r, 0, sizeof r);
  return r;
}

NGParSTRUCT pureGas(int component, double dMrx, double T_K) {
  NGParSTRUCT r = zeroRecord();
  r.adMixture[component] = 1.0;
  r.dMrx = dMrx;
  r.dTf = T_K;
  return r;
}

Therm initialised() {
  Therm t;
  Therm_Init(&t);
  return t;
}

// ---------------------------------------------------------------------------------------
// Ideal-gas part.

TEST(ThermIdealGas, PureMethane) {
  // Values for pure methane with M = 16.043 g/mol.
  struct Row {
    double T_K, Cpi_JPerMolK, Ho_JPerKg, So_JPerKgK;
  };
  const Row rows[] = {{300.0, 35.77546, 628575.7, 11624.48},
                      {273.15, 34.87288, 569485.8, 11418.18}};
  Therm t = initialised();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.T_K);
    NGParSTRUCT r = pureGas(0, 16.043, row.T_K);
    EXPECT_NEAR(Therm_CpiMolar(&t, &r), row.Cpi_JPerMolK, 0.5e-5);
    EXPECT_NEAR(Therm_Ho(&t, &r), row.Ho_JPerKg, 0.05);
    EXPECT_NEAR(Therm_So(&t, &r), row.So_JPerKgK, 0.005);
  }
}

TEST(ThermIdealGas, MonatomicGases) {
  // Helium and argon: Cp° = 4.968 cal/(mol·K) at every temperature, h° = 4.968 T cal/mol,
  // s° = 4.968 ln T cal/(mol·K).
  Therm t = initialised();
  for (const auto& [component, M] : {std::pair<int, double>{19, 4.0026}, {20, 39.948}}) {
    for (const double T : {150.0, 288.15, 450.0}) {
      SCOPED_TRACE(component);
      SCOPED_TRACE(T);
      NGParSTRUCT r = pureGas(component, M, T);
      EXPECT_NEAR(Therm_CpiMolar(&t, &r), 20.786112, 1e-12);
      EXPECT_NEAR(Therm_Ho(&t, &r), 4.968 * T * 4.184 / M * 1000.0, 1e-9 * T);
      EXPECT_NEAR(Therm_So(&t, &r), 4.968 * std::log(T) * 4.184 / M * 1000.0, 1e-9);
    }
  }
}

TEST(ThermIdealGas, AbsentAndNegativeFractionsAreSkipped) {
  Therm t = initialised();
  NGParSTRUCT empty = pureGas(0, 16.043, 300.0);
  empty.adMixture[0] = 0.0;
  EXPECT_EQ(Therm_CpiMolar(&t, &empty), 0.0);
  EXPECT_EQ(Therm_Ho(&t, &empty), 0.0);
  EXPECT_EQ(Therm_So(&t, &empty), 0.0);

  NGParSTRUCT methane = pureGas(0, 16.043, 300.0);
  NGParSTRUCT withNegative = methane;
  withNegative.adMixture[3] = -0.2;
  EXPECT_EQ(Therm_CpiMolar(&t, &withNegative), Therm_CpiMolar(&t, &methane));
  EXPECT_EQ(Therm_Ho(&t, &withNegative), Therm_Ho(&t, &methane));
  EXPECT_EQ(Therm_So(&t, &withNegative), Therm_So(&t, &methane));
}

TEST(ThermIdealGas, EnthalpyAndEntropyIntegrateTheHeatCapacity) {
  // dh°/dT = Cp° and T ds°/dT = Cp° for a mixture holding every component, so that each
  // row, the negative characteristic temperatures included, enters.
  Therm t = initialised();
  NGParSTRUCT r = zeroRecord();
  for (double& x : r.adMixture) x = 1.0 / NUMBEROFCOMPONENTS;
  r.dMrx = 50.0;
  const double dT_K = 0.01;
  for (const double T : {160.0, 288.15, 470.0}) {
    SCOPED_TRACE(T);
    r.dTf = T;
    const double cp = Therm_CpiMolar(&t, &r) * 1000.0 / r.dMrx;
    r.dTf = T + dT_K;
    const double hUp = Therm_Ho(&t, &r), sUp = Therm_So(&t, &r);
    r.dTf = T - dT_K;
    const double hDown = Therm_Ho(&t, &r), sDown = Therm_So(&t, &r);
    EXPECT_NEAR((hUp - hDown) / (2.0 * dT_K), cp, 1e-6 * cp);
    EXPECT_NEAR(T * (sUp - sDown) / (2.0 * dT_K), cp, 1e-6 * cp);
  }
}

TEST(ThermIdealGas, GaussLegendreRuleIsExactToDegree19) {
  const Therm t = initialised();
  ASSERT_EQ(t.GK_points, 5);
  for (int k = 0; k <= 19; ++k) {
    double sum = 0.0;
    for (int i = 0; i < t.GK_points; ++i)
      sum += t.GK_weight[i] * (std::pow(t.GK_root[i], k) + std::pow(-t.GK_root[i], k));
    const double exact = k % 2 == 0 ? 2.0 / (k + 1) : 0.0;
    EXPECT_NEAR(sum, exact, 1e-15) << "x^" << k;
  }
}

TEST(ThermIdealGas, CothIsTheReciprocalOfTanh) {
  for (const double x : {-3.0, -0.5, 0.25, 1.0, 20.0})
    EXPECT_DOUBLE_EQ(Therm_coth(x) * std::tanh(x), 1.0);
}

// ---------------------------------------------------------------------------------------
// Real-gas part, on an AGA 8 object of its own.

class ThermRealGas : public ::testing::Test {
 protected:
  void SetUp() override {
    detail = Detail_Construct();
    ASSERT_NE(detail, nullptr);
    Therm_Init(&therm);
  }
  void TearDown() override { Detail_Destroy(detail); }

  // Every property of the record, computed from scratch.
  NGParSTRUCT run(NGParSTRUCT r) {
    r.bForceUpdate = 1;
    Therm_Run(&therm, &r, detail);
    return r;
  }
  NGParSTRUCT runAt(NGParSTRUCT r, double p_Pa, double T_K) {
    r.dPf = p_Pa;
    r.dTf = T_K;
    return run(r);
  }

  Detail* detail = nullptr;
  Therm therm;
};

// States of a lean natural gas at and above metering conditions.
struct State {
  const char* name;
  double p_Pa, T_K;
};
const State kStates[] = {{"Metering", 1578100.0, 288.15},
                         {"Transmission", 8.0e6, 300.0},
                         {"ColdDense", 12.0e6, 270.0}};

TEST_F(ThermRealGas, HeatCapacityMatchesTemperatureDerivatives) {
  // At constant pressure: Cp = (∂h/∂T)_P and Cp / T = (∂s/∂T)_P.
  const double dT_K = 0.01;
  for (const State& s : kStates) {
    SCOPED_TRACE(s.name);
    const NGParSTRUCT mid = runAt(demonstrationGas(), s.p_Pa, s.T_K);
    const NGParSTRUCT up = runAt(demonstrationGas(), s.p_Pa, s.T_K + dT_K);
    const NGParSTRUCT down = runAt(demonstrationGas(), s.p_Pa, s.T_K - dT_K);
    EXPECT_NEAR((up.dH - down.dH) / (2.0 * dT_K), mid.dCp, 1e-5 * mid.dCp);
    EXPECT_NEAR((up.dS - down.dS) / (2.0 * dT_K), mid.dCp / s.T_K, 1e-5 * mid.dCp / s.T_K);
  }
}

TEST_F(ThermRealGas, PressureDerivativesFollowMaxwellRelations) {
  // With v = 1/ρ: (∂h/∂P)_T = v − T (∂v/∂T)_P and (∂s/∂P)_T = −(∂v/∂T)_P. The densities are
  // those of the AGA 8 run, the enthalpy and entropy those of the departure integrals.
  const double dT_K = 0.01;
  for (const State& s : kStates) {
    SCOPED_TRACE(s.name);
    const double dp_Pa = 1e-5 * s.p_Pa;
    const NGParSTRUCT mid = runAt(demonstrationGas(), s.p_Pa, s.T_K);
    const NGParSTRUCT pUp = runAt(demonstrationGas(), s.p_Pa + dp_Pa, s.T_K);
    const NGParSTRUCT pDown = runAt(demonstrationGas(), s.p_Pa - dp_Pa, s.T_K);
    const NGParSTRUCT tUp = runAt(demonstrationGas(), s.p_Pa, s.T_K + dT_K);
    const NGParSTRUCT tDown = runAt(demonstrationGas(), s.p_Pa, s.T_K - dT_K);
    const double v = 1.0 / mid.dRhof;                                      // [m³/kg]
    const double dvdT = (1.0 / tUp.dRhof - 1.0 / tDown.dRhof) / (2.0 * dT_K);  // [m³/(kg·K)]
    const double dhdP = (pUp.dH - pDown.dH) / (2.0 * dp_Pa);
    const double dsdP = (pUp.dS - pDown.dS) / (2.0 * dp_Pa);
    EXPECT_NEAR(dhdP, v - s.T_K * dvdT, 1e-6 * std::fabs(v - s.T_K * dvdT));
    EXPECT_NEAR(dsdP, -dvdT, 1e-6 * std::fabs(dvdT));
  }
}

TEST_F(ThermRealGas, LowDensityLimitIsTheIdealGas) {
  const NGParSTRUCT r = runAt(demonstrationGas(), 1.0, 288.15);
  const double cvIdeal = r.dCpi - 1000.0 * RGAS / r.dMrx;
  // At 1 Pa the departures are a few parts in 1e8.
  EXPECT_NEAR(r.dCp, r.dCpi, 1e-6 * r.dCpi);
  EXPECT_NEAR(r.dCv, cvIdeal, 1e-6 * cvIdeal);
  EXPECT_NEAR(r.dH, r.dHo, 1e-6 * std::fabs(r.dHo));
  EXPECT_NEAR(r.dk, r.dCpi / cvIdeal, 1e-6);
  const double cIdeal = std::sqrt(r.dk * 1000.0 * RGAS * r.dTf / r.dMrx);
  EXPECT_NEAR(r.dSOS, cIdeal, 1e-6 * cIdeal);
  EXPECT_NEAR(r.dKappa, r.dk, 1e-6);
}

TEST_F(ThermRealGas, EntropyOfMixingOfIdealBinary) {
  // At vanishing pressure, s(mixture) − Σ w s(pure at the same T and P) = −R Σ x ln x / M.
  const double p_Pa = 100.0, T_K = 300.0;
  const double x[2] = {0.7, 0.3};
  const int component[2] = {0, 3};  // methane, ethane
  NGParSTRUCT mix = zeroRecord();
  mix.dPb = 101325.0;
  mix.dTb = 288.15;
  NGParSTRUCT pure[2] = {mix, mix};
  for (int n = 0; n < 2; ++n) {
    mix.adMixture[component[n]] = x[n];
    pure[n].adMixture[component[n]] = 1.0;
  }
  mix = runAt(mix, p_Pa, T_K);
  double weighted = 0.0, mixing = 0.0;
  for (int n = 0; n < 2; ++n) {
    pure[n] = runAt(pure[n], p_Pa, T_K);
    const double w = x[n] * pure[n].dMrx / mix.dMrx;  // mass fraction
    weighted += w * pure[n].dS;
    mixing -= RGAS * x[n] * std::log(x[n]) * 1000.0 / mix.dMrx;
  }
  EXPECT_NEAR(mix.dS - weighted, mixing, 1e-3);
}

TEST_F(ThermRealGas, EnthalpyAndEntropyAloneReproduceTheFullRun) {
  for (const State& s : kStates) {
    SCOPED_TRACE(s.name);
    NGParSTRUCT r = runAt(demonstrationGas(), s.p_Pa, s.T_K);
    const NGParSTRUCT full = r;
    r.dH = r.dHo = r.dS = 0.0;
    EXPECT_DOUBLE_EQ(Therm_H(&therm, &r, detail), full.dH);
    EXPECT_DOUBLE_EQ(r.dH, full.dH);
    EXPECT_DOUBLE_EQ(r.dHo, full.dHo);
    EXPECT_DOUBLE_EQ(Therm_S(&therm, &r, detail), full.dS);
    EXPECT_DOUBLE_EQ(r.dS, full.dS);
    // The quadrature leaves the flowing-state derivatives in the AGA 8 object.
    EXPECT_DOUBLE_EQ(detail->dZ, full.dZf);
  }
}

TEST_F(ThermRealGas, EntropyCacheIsUsedAndRefreshed) {
  NGParSTRUCT r = runAt(demonstrationGas(), 1578100.0, 288.15);
  const double s = Therm_S(&therm, &r, detail);
  EXPECT_EQ(therm.dTold, r.dTf);
  EXPECT_EQ(therm.dMrxold, r.dMrx);
  EXPECT_DOUBLE_EQ(therm.dSi, Therm_So(&therm, &r));

  // Same temperature and molar mass: the stored ideal-gas entropy is used as it stands.
  therm.dSi += 100.0;
  EXPECT_NEAR(Therm_S(&therm, &r, detail), s + 100.0, 1e-9);

  // A composition change that keeps the molar mass exactly (the two butanes swapped) forms
  // the ideal-gas entropy of the new composition.
  NGParSTRUCT swapped = r;
  std::swap(swapped.adMixture[10], swapped.adMixture[11]);
  Detail_Run(detail, &swapped);
  Therm fresh;
  Therm_Init(&fresh);
  EXPECT_EQ(Therm_S(&therm, &swapped, detail), Therm_S(&fresh, &swapped, detail));
  EXPECT_DOUBLE_EQ(therm.dSi, Therm_So(&therm, &swapped));
  r.bForceUpdate = 1;
  Detail_Run(detail, &r);

  // A new temperature refreshes it.
  r.dTf = 293.15;
  Detail_Run(detail, &r);
  const double sNew = Therm_S(&therm, &r, detail);
  EXPECT_EQ(therm.dTold, 293.15);
  EXPECT_DOUBLE_EQ(therm.dSi, Therm_So(&therm, &r));
  EXPECT_DOUBLE_EQ(sNew, run(r).dS);

  // A not-a-number key counts as different.
  therm.dTold = NAN;
  therm.dSi = 0.0;
  Therm_S(&therm, &r, detail);
  EXPECT_DOUBLE_EQ(therm.dSi, Therm_So(&therm, &r));
}

// Two gases of equal molar mass one after the other on one object: 95 % methane with 5 % n-butane,
// then with 5 % isobutane, at 300 K and 5 MPa. The second entropy is the isobutane gas's own,
// 8742.176 J/(kg·K), not 8782.012 (its value with the n-butane gas's ideal-gas entropy).
TEST_F(ThermRealGas, EntropyOfTwoGasesOfEqualMolarMass) {
  NGParSTRUCT nButane = zeroRecord();
  nButane.adMixture[0] = 0.95;
  nButane.adMixture[11] = 0.05;
  nButane.dPb = 101325.0;
  nButane.dTb = 293.15;
  nButane.dPf = 5.0e6;
  nButane.dTf = 300.0;
  nButane.bForceUpdate = 1;
  NGParSTRUCT isobutane = nButane;
  std::swap(isobutane.adMixture[10], isobutane.adMixture[11]);
  Detail_Run(detail, &nButane);
  Therm_S(&therm, &nButane, detail);
  Detail_Run(detail, &isobutane);
  EXPECT_EQ(isobutane.dMrx, nButane.dMrx);
  EXPECT_NEAR(Therm_S(&therm, &isobutane, detail), 8742.176, 0.0005);
}

TEST_F(ThermRealGas, IsentropicSearchReturnsToTheEntryState) {
  for (const State& s : kStates) {
    SCOPED_TRACE(s.name);
    NGParSTRUCT r = runAt(demonstrationGas(), s.p_Pa, s.T_K);
    const NGParSTRUCT entry = r;
    Therm_HS_Mode(&therm, &r, detail, entry.dH, entry.dS, 1);
    EXPECT_NEAR(r.dTf, entry.dTf, 1e-9 * entry.dTf);
    EXPECT_NEAR(r.dPf, entry.dPf, 0.01 * entry.dPf);
    EXPECT_NEAR(r.dS, entry.dS, 1e-3 * std::fabs(entry.dS));
    // Only the enthalpy, entropy and AGA 8 results belong to the new state.
    EXPECT_EQ(r.dCp, entry.dCp);
    EXPECT_EQ(r.dCv, entry.dCv);
    EXPECT_EQ(r.dk, entry.dk);
    EXPECT_EQ(r.dSOS, entry.dSOS);
    EXPECT_EQ(r.dKappa, entry.dKappa);

    // Without a guess the search starts at 1013250 Pa and 273.15 K and stops when the
    // residuals change by less than 0.001 of the targets: within about 0.3 K and 2 %.
    NGParSTRUCT cold = entry;
    Therm_HS_Mode(&therm, &cold, detail, entry.dH, entry.dS, 0);
    EXPECT_NEAR(cold.dTf, entry.dTf, 0.5);
    EXPECT_NEAR(cold.dPf, entry.dPf, 0.03 * entry.dPf);
  }
}

TEST_F(ThermRealGas, IsentropicSearchFindsTheThroatState) {
  // The state on the upstream isentrope with an enthalpy lower by Δh lies at a lower
  // pressure and temperature; found from the upstream state and again found from scratch.
  const NGParSTRUCT upstream = runAt(demonstrationGas(), 1578100.0, 288.15);
  const double dh_JPerKg = 0.5 * upstream.dSOS * upstream.dSOS * 0.85;
  NGParSTRUCT guessed = upstream;
  Therm_HS_Mode(&therm, &guessed, detail, upstream.dH - dh_JPerKg, upstream.dS, 1);
  EXPECT_LT(guessed.dTf, upstream.dTf);
  EXPECT_LT(guessed.dPf, upstream.dPf);
  EXPECT_NEAR(guessed.dH, upstream.dH - dh_JPerKg, 1e-3 * std::fabs(upstream.dH));
  EXPECT_NEAR(guessed.dS, upstream.dS, 1e-3 * std::fabs(upstream.dS));
  // The record holds the AGA 8 results of the state found.
  const NGParSTRUCT again = runAt(guessed, guessed.dPf, guessed.dTf);
  EXPECT_DOUBLE_EQ(guessed.dZf, again.dZf);
  EXPECT_DOUBLE_EQ(guessed.dH, again.dH);
}

TEST_F(ThermRealGas, IsentropicSearchKeepsItsBounds) {
  // Targets beyond the reach of the bounds around the entry state end on the bound: the
  // trial pressure is clamped to [0.1 P, 2 P] and the secant temperature to at most 1.5 T.
  struct Case {
    const char* name;
    double dh_JPerKg, ds_JPerKgK;
    double pRatio, TRatio;  // expected bound reached, 0 where none
  };
  const Case cases[] = {{"HighPressure", 0.0, -800.0, 2.0, 0.0},
                        {"LowPressure", 0.0, 1500.0, 0.1, 0.0},
                        {"HighTemperature", 6.0e5, 0.0, 2.0, 1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NGParSTRUCT r = runAt(demonstrationGas(), 1578100.0, 288.15);
    const NGParSTRUCT entry = r;
    Therm_HS_Mode(&therm, &r, detail, entry.dH + c.dh_JPerKg, entry.dS + c.ds_JPerKgK, 1);
    EXPECT_GE(r.dPf, 0.1 * entry.dPf);
    EXPECT_LE(r.dPf, 2.0 * entry.dPf);
    EXPECT_LE(r.dTf, 1.5 * entry.dTf);
    EXPECT_GT(r.dTf, 0.67 * entry.dTf);
    if (c.pRatio > 0.0) {
      EXPECT_DOUBLE_EQ(r.dPf, c.pRatio * entry.dPf);
    }
    if (c.TRatio > 0.0) {
      EXPECT_DOUBLE_EQ(r.dTf, c.TRatio * entry.dTf);
    }
  }
}

}  // namespace
