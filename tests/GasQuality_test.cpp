#include "GasQuality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "support/samples.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ISO 6976:2016, Annex D, example 1: mole fractions and their standard uncertainties.
struct Example1 {
  double x[NUMBEROFCOMPONENTS] = {};
  double u[NUMBEROFCOMPONENTS] = {};
  Example1() {
    x[0] = 0.933212, u[0] = 0.000346;  // methane
    x[3] = 0.025656, u[3] = 0.000243;  // ethane
    x[4] = 0.015368, u[4] = 0.000148;  // propane
    x[1] = 0.010350, u[1] = 0.000195;  // nitrogen
    x[2] = 0.015414, u[2] = 0.000111;  // carbon dioxide
  }
};

PelorixGasQuality calculate(const double* x, const double* u, double t1_C = 15, double t2_C = 15,
                            double p2_kPa = 101.325, int mode = PELORIX_QUALITY_SUM_REFUSE) {
  PelorixGasQuality r;
  std::memset(&r, 0, sizeof r);
  const int status = GasQuality_Calculate(x, u, t1_C, t2_C, p2_kPa, mode, &r);
  EXPECT_EQ(status, r.iStatus);
  return r;
}

// The 18 quantities of a values record, in declared order.
constexpr int kCount = sizeof(PelorixQualityValues) / sizeof(double);
void list(const PelorixQualityValues& v, double (&out)[kCount]) { std::memcpy(out, &v, sizeof v); }

}  // namespace

// ISO 6976:2016, Annex D, example 1 (t1 = t2 = 15 °C, p2 = 101.325 kPa): every printed value,
// to half a unit in its last printed digit.
TEST(GasQualityPublished, AnnexDExample1) {
  const Example1 ex;
  const PelorixGasQuality r = calculate(ex.x, ex.u);
  ASSERT_EQ(r.iStatus, PELORIX_QUALITY_OK);
  EXPECT_EQ(r.bNormalized, 0);
  EXPECT_NEAR(r.value.dM, 17.388430, 0.5e-6);
  EXPECT_NEAR(r.value.dZ, 0.99776224, 0.5e-8);
  EXPECT_NEAR(r.value.dHcG, 906.179959, 0.5e-6);
  EXPECT_NEAR(r.u.dHcG, 0.615609872, 0.5e-9);
  EXPECT_NEAR(r.value.dHmG, 52.113961, 0.5e-6);
  EXPECT_NEAR(r.u.dHmG, 0.024301, 0.5e-6);
  EXPECT_NEAR(r.value.dHvG, 38.410611, 0.5e-6);
  EXPECT_NEAR(r.u.dHvG, 0.026267, 0.5e-6);
}

// The same example: values computed independently from the same tables (not printed in the
// standard), to half a unit in the last digit given.
TEST(GasQualityPublished, AnnexDExample1Independent) {
  const Example1 ex;
  const PelorixGasQuality r = calculate(ex.x, ex.u);
  ASSERT_EQ(r.iStatus, PELORIX_QUALITY_OK);
  EXPECT_NEAR(r.value.dHcN, 817.101846, 0.5e-6);
  EXPECT_NEAR(r.value.dHmN, 46.9911224, 0.5e-7);
  EXPECT_NEAR(r.value.dHvN, 34.6348217, 0.5e-7);
  EXPECT_NEAR(r.value.dRho, 0.737050318, 0.5e-9);
  EXPECT_NEAR(r.value.dRho_Ideal, 0.735400979, 0.5e-9);
  EXPECT_NEAR(r.value.dG, 0.601418735, 0.5e-9);
  EXPECT_NEAR(r.value.dG_Ideal, 0.600316034, 0.5e-9);
  EXPECT_NEAR(r.value.dWG, 49.5293629, 0.5e-7);
  EXPECT_NEAR(r.value.dWN, 44.6605925, 0.5e-7);
}

// The uncertainty of every quantity from the mole fractions is the derivative of the result
// with respect to each fraction times its uncertainty: checked against central differences of
// the calculation itself, one component at a time (the table-value part is the difference of
// the variances with and without the fraction's uncertainty).
TEST(GasQualityUncertainty, CompositionPartIsTheDerivativeOfTheResult) {
  const Example1 ex;
  for (int j : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(j);
    double only[NUMBEROFCOMPONENTS] = {};
    only[j] = ex.u[j];
    double withU[kCount], without[kCount], up[kCount], down[kCount];
    list(calculate(ex.x, only).u, withU);
    list(calculate(ex.x, nullptr).u, without);
    double x[NUMBEROFCOMPONENTS];
    std::memcpy(x, ex.x, sizeof x);
    const double h = 1e-6;
    x[j] = ex.x[j] + h;
    list(calculate(x, nullptr, 15, 15, 101.325, PELORIX_QUALITY_SUM_REFUSE).value, up);
    x[j] = ex.x[j] - h;
    list(calculate(x, nullptr).value, down);
    for (int i = 0; i < kCount; ++i) {
      SCOPED_TRACE(i);
      const double expected = std::fabs(up[i] - down[i]) / (2 * h) * ex.u[j];
      const double got = std::sqrt(std::fmax(withU[i] * withU[i] - without[i] * without[i], 0.0));
      EXPECT_NEAR(got, expected, 1e-6 * expected + 1e-7 * without[i]);
    }
  }
}

// Without composition uncertainties only the table values count: u(Hc,G)² = Σ (x_j u(Hs_j))².
TEST(GasQualityUncertainty, TableValuesAlone) {
  const Example1 ex;
  const PelorixGasQuality r = calculate(ex.x, nullptr);
  const double expected = std::sqrt(std::pow(0.933212 * 0.19, 2) + std::pow(0.025656 * 0.51, 2) +
                                    std::pow(0.015368 * 0.51, 2));
  EXPECT_NEAR(r.u.dHcG, expected, 1e-12);
}

// Pure components: values that follow from the tables alone.
TEST(GasQualityPublished, PureComponents) {
  struct Row {
    const char* name;
    int component;
    double t1_C, t2_C;
    double HcG, HcN, Z;
  };
  const Row rows[] = {
      // water: gross value L°, net value 0
      {"Water15", 5, 15, 15, 44.431, 0.0, 1 - 0.2562 * 0.2562},
      // hydrogen: net = 286.15 − L°(15 °C)
      {"Hydrogen15", 7, 15, 20, 286.15, 286.15 - 44.431, 1 - 0.01 * 0.01},
      // methane at 60 °F (15.55 °C) for both references, and at 25 °C combustion
      {"Methane60F", 0, 15.55, 15.55, 891.46, 891.46 - 2 * 44.408, 1 - 0.04437 * 0.04437},
      {"Methane25", 0, 25, 0, 890.58, 890.58 - 2 * 44.013, 1 - 0.04886 * 0.04886},
      {"CarbonMonoxide0", 8, 0, 20, 282.80, 282.80, 1 - 0.0203 * 0.0203},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    double x[NUMBEROFCOMPONENTS] = {};
    x[row.component] = 1.0;
    const PelorixGasQuality r = calculate(x, nullptr, row.t1_C, row.t2_C);
    ASSERT_EQ(r.iStatus, PELORIX_QUALITY_OK);
    EXPECT_NEAR(r.value.dHcG, row.HcG, 1e-12);
    EXPECT_NEAR(r.value.dHcN, row.HcN, 1e-12);
    EXPECT_NEAR(r.value.dZ, row.Z, 1e-15);
  }
}

// The 15.55 °C metering reference is 60 °F (288.705556 K) in the ideal molar volume; its
// ideal density differs from that at 15 °C by the ratio of the temperatures.
TEST(GasQualityLimits, SixtyFahrenheitIsItsOwnTemperature) {
  const Example1 ex;
  const PelorixGasQuality at15 = calculate(ex.x, nullptr, 15, 15);
  const PelorixGasQuality at60F = calculate(ex.x, nullptr, 15, 15.55);
  // 2e-9: the temperature is printed to six decimals
  EXPECT_NEAR(at60F.value.dRho_Ideal / at15.value.dRho_Ideal, 288.15 / 288.705556, 2e-9);
  // 60 °F written out in Celsius selects the same column
  const PelorixGasQuality exact = calculate(ex.x, nullptr, 15, (60 - 32) / 1.8);
  EXPECT_EQ(exact.iStatus, PELORIX_QUALITY_OK);
  EXPECT_EQ(exact.value.dRho, at60F.value.dRho);
}

// Application limits and bad input: each refused with its status and no number.
TEST(GasQualityLimits, RefusedInputs) {
  const Example1 ex;
  double negative[NUMBEROFCOMPONENTS], notFinite[NUMBEROFCOMPONENTS], short99[NUMBEROFCOMPONENTS];
  double badU[NUMBEROFCOMPONENTS];
  std::memcpy(negative, ex.x, sizeof negative);
  negative[1] = -1e-9;
  std::memcpy(notFinite, ex.x, sizeof notFinite);
  notFinite[2] = kNaN;
  std::memcpy(short99, ex.x, sizeof short99);
  short99[0] -= 0.01;
  std::memcpy(badU, ex.u, sizeof badU);
  badU[4] = -0.0001;
  const double zeros[NUMBEROFCOMPONENTS] = {};
  struct Row {
    const char* name;
    const double* x;
    const double* u;
    double t1_C, t2_C, p2_kPa;
    int mode;
    int status;
  };
  const Row rows[] = {
      {"Combustion10C", ex.x, ex.u, 10, 15, 101.325, 0, PELORIX_QUALITY_COMBUSTION_TEMPERATURE},
      {"Combustion15p6C", ex.x, ex.u, 15.6, 15, 101.325, 0, PELORIX_QUALITY_COMBUSTION_TEMPERATURE},
      {"Metering25C", ex.x, ex.u, 15, 25, 101.325, 0, PELORIX_QUALITY_METERING_TEMPERATURE},
      {"MeteringNaN", ex.x, ex.u, 15, kNaN, 101.325, 0, PELORIX_QUALITY_METERING_TEMPERATURE},
      {"Pressure89p99", ex.x, ex.u, 15, 15, 89.99, 0, PELORIX_QUALITY_METERING_PRESSURE},
      {"Pressure110p01", ex.x, ex.u, 15, 15, 110.01, 0, PELORIX_QUALITY_METERING_PRESSURE},
      {"PressureNaN", ex.x, ex.u, 15, 15, kNaN, 0, PELORIX_QUALITY_METERING_PRESSURE},
      {"NegativeFraction", negative, ex.u, 15, 15, 101.325, 1, PELORIX_QUALITY_COMPOSITION_INVALID},
      {"FractionNaN", notFinite, ex.u, 15, 15, 101.325, 1, PELORIX_QUALITY_COMPOSITION_INVALID},
      {"SumZero", zeros, nullptr, 15, 15, 101.325, 1, PELORIX_QUALITY_COMPOSITION_INVALID},
      {"Sum0p99Refused", short99, ex.u, 15, 15, 101.325, 0, PELORIX_QUALITY_COMPOSITION_SUM},
      {"SumModeUnknown", ex.x, ex.u, 15, 15, 101.325, 2, PELORIX_QUALITY_SUM_MODE},
      {"NegativeUncertainty", ex.x, badU, 15, 15, 101.325, 0, PELORIX_QUALITY_UNCERTAINTY_INVALID},
      {"NullComposition", nullptr, ex.u, 15, 15, 101.325, 0, PELORIX_QUALITY_NULL_ARGUMENT},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const PelorixGasQuality r = calculate(row.x, row.u, row.t1_C, row.t2_C, row.p2_kPa, row.mode);
    EXPECT_EQ(r.iStatus, row.status);
    double v[kCount], u[kCount];
    list(r.value, v);
    list(r.u, u);
    for (int i = 0; i < kCount; ++i) EXPECT_TRUE(std::isnan(v[i]) && std::isnan(u[i])) << i;
  }
  EXPECT_EQ(GasQuality_Calculate(ex.x, ex.u, 15, 15, 101.325, 0, nullptr), PELORIX_QUALITY_NULL_ARGUMENT);
}

// Accepted edges: both ends of the pressure range, every listed temperature, a sum off by less
// than 0.0001 when refusing.
TEST(GasQualityLimits, AcceptedEdges) {
  const Example1 ex;
  for (double p2 : {90.0, 110.0}) EXPECT_EQ(calculate(ex.x, ex.u, 15, 15, p2).iStatus, PELORIX_QUALITY_OK);
  for (double t1 : {0.0, 15.0, 15.55, 20.0, 25.0})
    for (double t2 : {0.0, 15.0, 15.55, 20.0}) EXPECT_EQ(calculate(ex.x, ex.u, t1, t2).iStatus, PELORIX_QUALITY_OK);
  double near[NUMBEROFCOMPONENTS];
  std::memcpy(near, ex.x, sizeof near);
  near[0] += 0.00009;
  const PelorixGasQuality r = calculate(near, ex.u);
  EXPECT_EQ(r.iStatus, PELORIX_QUALITY_OK);
  EXPECT_EQ(r.bNormalized, 0);
}

// A sum other than 1, normalized: the result says so and equals that of the normalized
// composition.
TEST(GasQualityLimits, NormalizedSum) {
  const Example1 ex;
  double scaled[NUMBEROFCOMPONENTS], uScaled[NUMBEROFCOMPONENTS];
  for (int j = 0; j < NUMBEROFCOMPONENTS; ++j) scaled[j] = ex.x[j] * 0.99, uScaled[j] = ex.u[j] * 0.99;
  const PelorixGasQuality r = calculate(scaled, uScaled, 15, 15, 101.325, PELORIX_QUALITY_SUM_NORMALIZE);
  ASSERT_EQ(r.iStatus, PELORIX_QUALITY_OK);
  EXPECT_EQ(r.bNormalized, 1);
  EXPECT_NEAR(r.dSum, 0.99, 1e-12);
  EXPECT_NEAR(r.value.dHcG, 906.179959, 0.5e-6);
  EXPECT_NEAR(r.u.dHcG, 0.615609872, 0.5e-9);
}

// Z not above 0.9 (n-heptane, Z = 1 − 0.3668² at 15 °C): the real-gas volumetric values are
// refused, the molar, mass-based and ideal-gas ones are given.
TEST(GasQualityLimits, CompressionFactorAtMost0p9) {
  double x[NUMBEROFCOMPONENTS] = {};
  x[15] = 1.0;
  const PelorixGasQuality r = calculate(x, nullptr);
  EXPECT_EQ(r.iStatus, PELORIX_QUALITY_COMPRESSION_FACTOR);
  EXPECT_NEAR(r.value.dZ, 1 - 0.3668 * 0.3668, 1e-15);
  EXPECT_EQ(r.value.dHcG, 4857.18);
  EXPECT_TRUE(std::isfinite(r.value.dHmG) && std::isfinite(r.value.dHvG_Ideal) &&
              std::isfinite(r.value.dWG_Ideal) && std::isfinite(r.u.dHvG_Ideal));
  for (double v : {r.value.dHvG, r.value.dHvN, r.value.dRho, r.value.dG, r.value.dWG, r.value.dWN,
                   r.u.dHvG, r.u.dWN})
    EXPECT_TRUE(std::isnan(v));
  // Methane with n-heptane: Z = 0.9 where Σ x·s = √0.1, at an n-heptane fraction of 0.84307.
  for (double heptane : {0.842, 0.844}) {
    SCOPED_TRACE(heptane);
    double binary[NUMBEROFCOMPONENTS] = {};
    binary[0] = 1 - heptane;
    binary[15] = heptane;
    const PelorixGasQuality b = calculate(binary, nullptr);
    EXPECT_EQ(b.iStatus, heptane < 0.843 ? PELORIX_QUALITY_OK : PELORIX_QUALITY_COMPRESSION_FACTOR);
    EXPECT_EQ(std::isnan(b.value.dHvG), heptane > 0.843);
  }
}

TEST(GasQualityLimits, StatusTexts) {
  for (int s = 0; s < PELORIX_QUALITY_STATUS_COUNT; ++s) {
    ASSERT_NE(GasQuality_StatusCode(s), nullptr);
    ASSERT_NE(GasQuality_StatusMessage(s), nullptr);
  }
  EXPECT_STREQ(GasQuality_StatusCode(PELORIX_QUALITY_COMPRESSION_FACTOR), "compression_factor");
  EXPECT_EQ(GasQuality_StatusCode(PELORIX_QUALITY_STATUS_COUNT), nullptr);
  EXPECT_EQ(GasQuality_StatusMessage(-1), nullptr);
}

// Energy flow from the contract's calorific value: the demonstration run after OFlowCal, at its
// metering reference (293.15 K, 101325 Pa), equals the base volume flow times the real gross
// calorific value per cubic metre of the normalized composition at 20 °C, and an unlisted
// metering reference is refused.
TEST(GasQualityEnergyFlow, FromTheVolumetricCalorificValue) {
  FlowParSTRUCT flow = pelorix::sample::demonstrationRun();
  NGParSTRUCT gas = pelorix::sample::freshGasRecord();
  OFlowCal(&flow, &gas);
  PelorixGasQuality q;
  const double qE = GasQuality_OrificeEnergyFlow(&flow, 0.0, &q);
  ASSERT_EQ(q.iStatus, PELORIX_QUALITY_OK);
  EXPECT_NEAR(q.dT2_C, 20.0, 1e-9);
  EXPECT_NEAR(q.dP2_kPa, 101.325, 1e-12);
  EXPECT_NEAR(q.dSum, 1.0, 1e-12);
  EXPECT_NEAR(qE, flow.dVFlowb * q.value.dHvG, 1e-12 * qE);
  // Both routes are real-gas ones: the molar one takes the AGA 8 molar density at base
  // conditions and the older molar heating values, this one the ISO 6976:2016 tables and
  // summation factors. They agree within the difference of the two editions' values (about
  // 5e-5 for this gas).
  EXPECT_NEAR(qE / flow.dEFlowb, 1.0, 2e-4);

  flow.dTb_M = 300.0;
  EXPECT_TRUE(std::isnan(GasQuality_OrificeEnergyFlow(&flow, 0.0, &q)));
  EXPECT_EQ(q.iStatus, PELORIX_QUALITY_METERING_TEMPERATURE);
  EXPECT_TRUE(std::isnan(GasQuality_OrificeEnergyFlow(nullptr, 0.0, nullptr)));
}
