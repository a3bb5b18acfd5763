// The AGA 8 and AGA 10 kernels on their own: published values, and the derivatives of the fused
// evaluation against difference quotients of the compressibility factor.
#include <gtest/gtest.h>

#include <cmath>

#include "NGCal.h"
#include "kernel/aga10.h"
#include "kernel/aga8.h"
#include "reference/aga8_check_values.h"

namespace {

using namespace pelorix;

double kU[aga8::kNumTerms];
double kA[aga8::kNumTerms];

struct Tables {
  Tables() {
    for (int n = 0; n < aga8::kNumTerms; ++n) {
      kA[n] = aga8::kAga8Table4[n].a;
      kU[n] = aga8::kAga8Table4[n].u;
    }
  }
} const kTables;

aga8::Mixture mixtureOf(const double* x) {
  aga8::ComponentTable c;
  aga8::selectComponents(x, &c);
  return aga8::characterize(c.view(), kA);
}

TEST(Aga8Kernel, PublishedTwentyOneComponentPoint) {
  const aga8ref::StatePoint& s = aga8ref::kAga8Code2017Point;
  const aga8::Mixture m = mixtureOf(s.x);
  EXPECT_NEAR(m.Mr, s.M_gPerMol, 0.5e-8);
  const aga8::TemperatureTerms t = aga8::temperatureTerms(m, s.T_K, kA, kU);
  EXPECT_NEAR(aga8::evaluate(t.view(), s.d_molPerDm3, aga8::kZ).Z, s.Z, 1e-14);
  const aga8::Pressure p = aga8::pressure(t.view(), s.d_molPerDm3);
  EXPECT_NEAR(p.P * 1000.0, s.P_kPa, 1e-8);

  // The density search finds the published density again at the published pressure.
  const aga8::DensitySearch r =
      aga8::searchDensity(t.view(), m.U, s.P_kPa / 1000.0, aga8::LimitMode::kNormal);
  EXPECT_EQ(r.status, NORMAL);
  EXPECT_NEAR(r.rho, s.d_molPerDm3, 1e-9 * s.d_molPerDm3);
}

// ∂Z/∂T, ∂²Z/∂T² and ∂Z/∂d of one evaluation against central differences of Z, at a dilute, a
// dense and a very dense state of the 21-component gas and of a gas with hydrogen and water.
TEST(Aga8Kernel, DerivativesMatchDifferenceQuotients) {
  double wet[NUMBEROFCOMPONENTS] = {0.7, 0.02, 0.03, 0.05, 0.02, 0.01, 0.0, 0.15, 0.02};
  const double* gases[] = {aga8ref::kAga8Code2017Point.x, wet};
  const double states[][2] = {{250.0, 0.5}, {320.0, 8.0}, {400.0, 12.8}};
  for (const double* x : gases) {
    const aga8::Mixture m = mixtureOf(x);
    for (const auto& st : states) {
      const double T = st[0], d = st[1];
      SCOPED_TRACE(T);
      auto Z = [&](double TT, double dd) {
        return aga8::evaluate(aga8::temperatureTerms(m, TT, kA, kU).view(), dd, aga8::kZ).Z;
      };
      const aga8::Evaluation e =
          aga8::evaluate(aga8::temperatureTerms(m, T, kA, kU).view(), d,
                         aga8::kZ | aga8::kdZdT | aga8::kd2ZdT2 | aga8::kdZdD);
      EXPECT_EQ(e.Z, Z(T, d));
      const double h1 = 1e-5 * T, h2 = 1e-3 * T, hD = 1e-5 * d;
      const double dZdT = (Z(T + h1, d) - Z(T - h1, d)) / (2 * h1);
      const double d2ZdT2 = (Z(T + h2, d) - 2 * Z(T, d) + Z(T - h2, d)) / (h2 * h2);
      const double dZdD = (Z(T, d + hD) - Z(T, d - hD)) / (2 * hD);
      EXPECT_NEAR(e.dZdT, dZdT, 1e-7 * std::fabs(dZdT) + 1e-12);
      EXPECT_NEAR(e.d2ZdT2, d2ZdT2, 1e-4 * std::fabs(d2ZdT2) + 1e-12);
      EXPECT_NEAR(e.dZdD, dZdD, 1e-7 * std::fabs(dZdD) + 1e-12);
    }
  }
}

// At zero density every density term vanishes.
TEST(Aga8Kernel, ZeroDensity) {
  const aga8::Mixture m = mixtureOf(aga8ref::kAga8Code2017Point.x);
  const aga8::TemperatureTerms t = aga8::temperatureTerms(m, 300.0, kA, kU);
  const aga8::Evaluation e =
      aga8::evaluate(t.view(), 0.0, aga8::kZ | aga8::kdZdT | aga8::kd2ZdT2 | aga8::kdZdD);
  EXPECT_EQ(e.Z, 1.0);
  EXPECT_EQ(e.dZdT, 0.0);
  EXPECT_EQ(e.d2ZdT2, 0.0);
  EXPECT_DOUBLE_EQ(e.dZdD, t.virial.B);
}

// AGA 10 ideal-gas sums of pure methane (M = 16.043 g/mol) at 300 K against the values of the
// ideal-gas property table: Cp° 35.77546 J/(mol·K), h° 628575.7 J/kg, s° 11624.48 J/(kg·K).
TEST(Aga10Kernel, MethaneIdealGasSums) {
  double x[NUMBEROFCOMPONENTS] = {1.0};
  const aga10::IdealGasSums s = aga10::idealGasSums(aga10::standardIdealGasTable(), x, 300.0);
  constexpr double kCalTh = 4.184, M = 16.043;
  EXPECT_NEAR(s.Cp * kCalTh, 35.77546, 0.5e-5);
  EXPECT_NEAR(s.H * kCalTh / M * 1000.0, 628575.7, 0.05);
  EXPECT_NEAR(s.S * kCalTh / M * 1000.0, 11624.48, 0.005);
  EXPECT_EQ(aga10::mixingSum(x), 0.0);
}

}  // namespace
