// Sonic nozzles, linear meters and the ultrasonic speed-of-sound check: the check cases of the
// equations, perfect-gas closed forms reproduced by argon and nitrogen at low pressure, the
// linear conversion against Z of the library's own gas calculation, a known speed offset
// reported back, refusals and flags.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "PelorixMethods.h"
#include "PelorixSonicLinearUltrasonic.h"
#include "kernel/linear_meter.h"
#include "kernel/sonic_nozzle.h"
#include "kernel/ultrasonic_check.h"
#include "support/samples.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kArgon = 20;
constexpr int kNitrogen = 1;
constexpr double kArgonM = 39.948e-3;  // AGA 8 DETAIL molar mass of argon [kg/mol]
constexpr double kRLibrary = 8.314510;
constexpr PelorixMethods kExact{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL};

bool has(PelorixMeterFlags flags, int flag) { return (flags & PELORIX_METER_BIT(flag)) != 0; }

// Half a unit in the last printed digit of `printed`, as a tolerance.
void expectDigits(double value, double printed, double halfUnit) { EXPECT_NEAR(value, printed, halfUnit) << value; }

// ----- equations -----

TEST(SonicNozzleEquations, IdealGasCheckCase) {
  // M 0.0289647 kg/mol, R 8.314462618, κ 1.4, p0 5 bar, T0 293.15 K, d 10 mm, μ0 1.81e-5 Pa·s.
  const double Cstar = pelorix::sonic::idealCstar(1.4);
  expectDigits(Cstar, 0.684731, 5e-7);
  const pelorix::sonic::Flow f = pelorix::sonic::massFlow(0.010, Cstar, 5e5, 293.15, 0.0289647, 8.314462618, 1.81e-5);
  ASSERT_TRUE(f.settled);
  expectDigits(f.Re, 647177, 0.5);
  expectDigits(f.Cd, 0.992519, 5e-7);
  expectDigits(f.qm, 9.200076e-2, 5e-9);
  EXPECT_LT(f.passes, 10);
  // A Reynolds number far below the range leaves no positive Cd: no flow, not settled.
  const pelorix::sonic::Flow g = pelorix::sonic::massFlow(1e-4, Cstar, 10.0, 293.15, 0.0289647, 8.314462618, 1e-3);
  EXPECT_FALSE(g.settled);
  EXPECT_TRUE(std::isnan(g.qm));
}

TEST(SonicNozzleEquations, PerfectGasRatiosAndStagnation) {
  expectDigits(pelorix::sonic::idealCriticalRatio(1.4), 0.528, 5e-4);
  // κ = 5/3: C*i = sqrt(5/3·(3/4)^4) = (9/16)·sqrt(5/3), p*/p0 = (3/4)^(5/2).
  EXPECT_NEAR(pelorix::sonic::idealCstar(5.0 / 3.0), 9.0 / 16.0 * std::sqrt(5.0 / 3.0), 1e-15);
  EXPECT_NEAR(pelorix::sonic::idealCriticalRatio(5.0 / 3.0), std::pow(0.75, 2.5), 1e-15);
  // β = 0.1 (Cd = 1), κ = 1.4.
  const pelorix::sonic::Stagnation s = pelorix::sonic::stagnationOfStatic(0.1, 1.0, 1.4);
  expectDigits(s.Ma1, 5.787e-3, 5e-7);
  expectDigits(s.p0p1, 1.0000234, 5e-8);
  expectDigits(s.T0T1, 1.0000067, 5e-8);
  EXPECT_TRUE(std::isnan(pelorix::sonic::stagnationOfStatic(1.1, 1.0, 1.4).Ma1));
  EXPECT_EQ(pelorix::sonic::stagnationOfStatic(0.0, 1.0, 1.4).p0p1, 1.0);
}

TEST(LinearMeterEquations, Aga7CheckCase) {
  // Vf 1000 ft³, Pf 514.73 psia, Pb 14.73 psia, Tf 50 °F, Tb 60 °F, Zf 0.9000, Zb 0.9980.
  const pelorix::linear::Aga7Factors f = pelorix::linear::aga7Factors(514.73, 14.73, 509.67, 519.67, 0.9, 0.998);
  expectDigits(1000.0 * pelorix::linear::aga7Product(f), 39509.664, 5e-4);
  expectDigits(1000.0 * pelorix::linear::conversionFactor(514.73, 14.73, 509.67, 519.67, 0.9, 0.998), 39509.664, 5e-4);
  // Base pressure other than 14.73 psia: Fpb carries it.
  const pelorix::linear::Aga7Factors g = pelorix::linear::aga7Factors(514.73, 14.65, 509.67, 519.67, 0.9, 0.998);
  EXPECT_NEAR(pelorix::linear::aga7Product(g),
              pelorix::linear::conversionFactor(514.73, 14.65, 509.67, 519.67, 0.9, 0.998), 1e-12);
}

TEST(UltrasonicEquations, TransitTimesGiveSpeedAndVelocity) {
  struct Case {
    double L, phi, c, v;
  };
  const Case cases[] = {{0.3, kPi / 4, 400.0, 10.0}, {0.5, kPi / 3, 350.0, -3.0}, {0.2, 1.0, 430.0, 0.0}};
  for (const Case& k : cases) {
    const double td = k.L / (k.c + k.v * std::cos(k.phi)), tu = k.L / (k.c - k.v * std::cos(k.phi));
    EXPECT_NEAR(Ultrasonic_PathSpeedOfSound(k.L, td, tu), k.c, 1e-10 * k.c);
    EXPECT_NEAR(Ultrasonic_PathVelocity(k.L, k.phi, td, tu), k.v, 1e-9 * k.c);
  }
  EXPECT_TRUE(std::isnan(Ultrasonic_PathSpeedOfSound(0.3, 0.0, 1e-3)));
  EXPECT_TRUE(std::isnan(Ultrasonic_PathVelocity(0.3, 2.0, 1e-3, 1e-3)));
}

// ----- sonic nozzle runs -----

PelorixSonicRun sonicRun(int component, double p, double T, double d) {
  PelorixSonicRun r;
  std::memset(&r, 0, sizeof r);
  r.iDevice = PELORIX_METER_SONIC_TOROIDAL;
  r.iInlet = PELORIX_SONIC_STAGNATION;
  r.dThroatD = d;
  r.dP = p;
  r.dT = T;
  r.dMu = 2.27e-5;
  if (component >= 0) r.adMixture[component] = 1.0;
  return r;
}

TEST(SonicNozzle, LowPressureMonatomicAndDiatomicGasesGiveThePerfectGasCstar) {
  struct Case {
    int component;
    double kappa, tolerance;
  };
  // Argon is κ = 5/3 exactly as a perfect gas; nitrogen at 300 K has cp/cv of the ideal gas
  // within about 5e-4 of 1.4. At 1 kPa the real-gas departure of Z is below 1e-5.
  const Case cases[] = {{kArgon, 5.0 / 3.0, 1e-5}, {kNitrogen, 1.4, 3e-4}};
  for (const Case& c : cases) {
    PelorixSonicRun r = sonicRun(c.component, 1e3, 300.0, 0.002);
    ASSERT_EQ(SonicNozzleCal(&r, kExact), NORMAL);
    EXPECT_NEAR(r.dCstar / pelorix::sonic::idealCstar(c.kappa), 1.0, c.tolerance) << c.component;
    EXPECT_NEAR(r.dCriticalRatio / pelorix::sonic::idealCriticalRatio(c.kappa), 1.0, 2 * c.tolerance);
  }
}

TEST(SonicNozzle, ArgonAtLowPressureGivesThePerfectGasMassFlow) {
  // At 10 kPa and 300 K argon's Z departs from 1 by −6.4e-5 (second virial coefficient
  // −16 cm³/mol): the real-gas C* may differ from the perfect gas's by about that much.
  const double p0 = 1e4, T0 = 300.0, d = 0.04, mu = 2.27e-5;
  PelorixSonicRun r = sonicRun(kArgon, p0, T0, d);
  r.dMu = mu;
  ASSERT_EQ(SonicNozzleCal(&r, kExact), NORMAL);
  // ISO 9300 with the perfect-gas C* and Cd = 0.9959 − 2.720/sqrt(Re), iterated here.
  const double Cstar = 9.0 / 16.0 * std::sqrt(5.0 / 3.0);
  const double q1 = kPi / 4 * d * d * Cstar * p0 / std::sqrt(kRLibrary * T0 / kArgonM);
  double Cd = 0.9959, qm = q1 * Cd;
  for (int i = 0; i < 50; ++i) {
    Cd = 0.9959 - 2.720 / std::sqrt(4 * qm / (kPi * d * mu));
    qm = q1 * Cd;
  }
  EXPECT_NEAR(r.dMassFlow / qm, 1.0, 1e-4);
  EXPECT_NEAR(r.dCd, Cd, 1e-6);
  EXPECT_NEAR(r.dCd, 0.9959 - 2.720 / std::sqrt(r.dReNozzle), 1e-15);
  EXPECT_NEAR(r.dReNozzle, 4 * r.dMassFlow / (kPi * d * mu), 1e-9 * r.dReNozzle);
  EXPECT_NEAR(r.dMolarMass, kArgonM, 1e-12);
  EXPECT_TRUE(has(r.flags, PELORIX_FM_CHOKE_UNCHECKED));
  EXPECT_FALSE(has(r.flags, PELORIX_FM_REYNOLDS));
}

TEST(SonicNozzle, BackPressureAgainstTheCriticalRatioOrAGivenLimit) {
  struct Case {
    double p2_over_p0, limit;
    bool flagged;
  };
  // Argon's critical ratio is 0.487: below it choked, above it not; a diffuser's limit given.
  const Case cases[] = {{0.40, 0.0, false}, {0.55, 0.0, true}, {0.55, 0.8, false}, {0.85, 0.8, true}};
  for (const Case& c : cases) {
    PelorixSonicRun r = sonicRun(kArgon, 5e3, 300.0, 0.002);
    r.dP2 = c.p2_over_p0 * 5e3;
    r.dBackRatioMax = c.limit;
    ASSERT_EQ(SonicNozzleCal(&r, kExact), NORMAL);
    EXPECT_EQ(has(r.flags, PELORIX_FM_BACK_PRESSURE), c.flagged) << c.p2_over_p0 << " " << c.limit;
    EXPECT_FALSE(has(r.flags, PELORIX_FM_CHOKE_UNCHECKED));
    EXPECT_NEAR(r.dBackRatio, c.p2_over_p0, 1e-15);
  }
}

TEST(SonicNozzle, StaticInletIsConvertedToStagnation) {
  // Natural gas, 30 bar: no pipe and stagnation input give the same run; a pipe of β = 0.1
  // raises p0 and T0 by the isentropic relations of Ma1 at the static κ.
  PelorixSonicRun a = sonicRun(-1, 3e6, 290.0, 0.01);
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) a.adMixture[i] = pelorix::sample::kDemoPercent[i] / 100.0;
  PelorixSonicRun b = a;
  b.iInlet = PELORIX_SONIC_STATIC;
  ASSERT_EQ(SonicNozzleCal(&a, kExact), NORMAL);
  ASSERT_EQ(SonicNozzleCal(&b, kExact), NORMAL);
  EXPECT_EQ(a.dMassFlow, b.dMassFlow);
  EXPECT_EQ(b.dP0, 3e6);
  PelorixSonicRun c = b;
  c.dPipeD = 0.1;
  ASSERT_EQ(SonicNozzleCal(&c, kExact), NORMAL);
  EXPECT_TRUE(has(c.flags, PELORIX_FM_UNCONFIRMED_STAGNATION));
  EXPECT_GT(c.dP0, 3e6);
  // Small Ma1: β²·Cd = Ma1·(2/(κ+1))^(−(κ+1)/(2(κ−1))) to within Ma1² terms.
  const double kap = c.dKappa0;
  const double Ma1 = 0.01 * c.dCd * std::pow(2.0 / (kap + 1.0), (kap + 1.0) / (2.0 * (kap - 1.0)));
  EXPECT_NEAR(c.dMa1 / Ma1, 1.0, 1e-4);
  EXPECT_NEAR(c.dP0 / 3e6, std::pow(1.0 + (kap - 1.0) / 2.0 * Ma1 * Ma1, kap / (kap - 1.0)), 1e-7);
  EXPECT_GT(c.dMassFlow, a.dMassFlow);
  EXPECT_LT(c.dMassFlow / a.dMassFlow - 1.0, 1e-4);
  EXPECT_GT(c.iStagnationPasses, 1);
}

TEST(SonicNozzle, RefusalsAndTheCylindricalThroat) {
  PelorixSonicRun r = sonicRun(kArgon, 5e3, 300.0, 0.002);
  r.iDevice = PELORIX_METER_SONIC_CYLINDRICAL;
  EXPECT_EQ(SonicNozzleCal(&r, kExact), PELORIX_FM_NO_CONSTANTS);
  EXPECT_TRUE(std::isnan(r.dMassFlow));
  EXPECT_STREQ(Meter_StatusText(PELORIX_FM_NO_CONSTANTS), "no_constants");
  struct Case {
    double PelorixSonicRun::*field;
    double value;
    int status;
  };
  const Case cases[] = {{&PelorixSonicRun::dThroatD, 0.0, PELORIX_METER_INPUT_INVALID},
                        {&PelorixSonicRun::dP, -1.0, PELORIX_METER_INPUT_INVALID},
                        {&PelorixSonicRun::dT, NAN, PELORIX_METER_INPUT_INVALID},
                        {&PelorixSonicRun::dBackRatioMax, 1.0, PELORIX_METER_INPUT_INVALID},
                        {&PelorixSonicRun::dPipeD, 0.001, PELORIX_METER_SIZE_NOT_BELOW_PIPE}};
  for (const Case& c : cases) {
    PelorixSonicRun s = sonicRun(kArgon, 5e3, 300.0, 0.002);
    s.*c.field = c.value;
    EXPECT_EQ(SonicNozzleCal(&s, kExact), c.status);
    EXPECT_TRUE(std::isnan(s.dMassFlow));
  }
  EXPECT_EQ(SonicNozzleCal(nullptr, kExact), PELORIX_METER_NULL_ARGUMENT);
  PelorixSonicRun u = sonicRun(kArgon, 5e3, 300.0, 0.002);
  EXPECT_EQ(SonicNozzleCal(&u, PelorixMethods{7, 0, 0}), PELORIX_UNKNOWN_METHOD);
  EXPECT_STREQ(Meter_DeviceCode(PELORIX_METER_SONIC_TOROIDAL), "sonic");
  EXPECT_EQ(Meter_DeviceOfCode("ultrasonic"), PELORIX_METER_ULTRASONIC);
  EXPECT_EQ(Meter_DeviceOfCode("orifice_flange"), PELORIX_METER_ORIFICE_FLANGE);
}

// A base pressure next to zero (1e-303 Pa at reference code 3) gives GERG-2008 a base density of
// 5e-309 kg/m³ and a base flow beyond the largest double: a failure, not status 9000 beside an
// infinite base flow (as before, for the sonic nozzle and the differential-pressure meters).
TEST(SonicNozzle, BaseFlowBeyondTheLargestDoubleIsNoResult) {
  const PelorixMethods gerg{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, PELORIX_EOS_GERG2008};
  PelorixSonicRun r = sonicRun(0, 1e8, 300.0, 0.5);
  r.iCbtj = 3;
  r.dPb = 1e-303;
  r.dTb = 290.0;
  EXPECT_EQ(SonicNozzleCal(&r, gerg), PELORIX_METER_NOT_CONVERGED);
  EXPECT_TRUE(std::isinf(r.dVolumeFlowBase));  // kept, as the status says
  PelorixMeterRun m;
  std::memset(&m, 0, sizeof m);
  m.iDevice = PELORIX_METER_ORIFICE_FLANGE;
  m.dPipeD = 0.2;
  m.dSize = 0.1;
  m.dP = 1e8;
  m.dT = 300.0;
  m.dDp = 1e5;
  m.adMixture[0] = 1.0;
  m.iCbtj = 3;
  m.dPb = 1e-303;
  m.dTb = 290.0;
  EXPECT_EQ(MeterCal(&m, gerg), PELORIX_METER_NOT_CONVERGED);
  m.dPb = 101325.0;
  EXPECT_EQ(MeterCal(&m, gerg), NORMAL);
}

// ----- linear meters -----

PelorixLinearRun linearRun(double p, double T) {
  PelorixLinearRun r;
  std::memset(&r, 0, sizeof r);
  r.dVolume = 125.0;
  r.dP = p;
  r.dT = T;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) r.adMixture[i] = pelorix::sample::kDemoPercent[i] / 100.0;
  r.iCbtj = 1;
  return r;
}

TEST(LinearMeter, ConversionIsThePressureTemperatureAndZRatioOfTheLibrarysGas) {
  struct Case {
    double p, T;
    int code;
  };
  const Case cases[] = {{1578100.0, 288.15, 1}, {5e6, 275.0, 0}, {2e5, 310.0, 2}};
  for (const Case& c : cases) {
    PelorixLinearRun r = linearRun(c.p, c.T);
    r.iCbtj = c.code;
    ASSERT_EQ(LinearMeterCal(&r, kExact), NORMAL);
    NGParSTRUCT g = pelorix::sample::demonstrationGas(c.p, c.T);
    g.dCbtj = c.code;
    const double Tb[] = {293.15, 288.15, 273.15};
    g.dPb = 101325.0;
    g.dTb = Tb[c.code];
    g.bForceUpdate = 1;
    ASSERT_EQ(GasCal(&g, 0.0, kExact, nullptr), NORMAL);
    const double C = c.p * Tb[c.code] * g.dZb / (101325.0 * c.T * g.dZf);
    EXPECT_NEAR(r.dConversion / C, 1.0, 1e-15);
    EXPECT_NEAR(r.dVolumeBase, 125.0 * C, 1e-12 * 125.0 * C);
    EXPECT_NEAR(r.dEnergy, r.dVolumeBase * g.dHhvMol * g.dDb, 1e-12 * r.dEnergy);
  }
}

TEST(LinearMeter, PulsesTimesMeterFactorAndRefusals) {
  PelorixLinearRun a = linearRun(1578100.0, 288.15);
  PelorixLinearRun b = a;
  b.dVolume = 0.0;
  b.dPulseNum = 12500.0;
  b.dMeterFactor = 0.01;
  ASSERT_EQ(LinearMeterCal(&a, kExact), NORMAL);
  ASSERT_EQ(LinearMeterCal(&b, kExact), NORMAL);
  EXPECT_EQ(a.dVolumeBase, b.dVolumeBase);
  PelorixLinearRun both = b;
  both.dVolume = 1.0;
  EXPECT_EQ(LinearMeterCal(&both, kExact), PELORIX_METER_INPUT_INVALID);
  EXPECT_TRUE(std::isnan(both.dVolumeBase));
  PelorixLinearRun bad = a;
  bad.adU_Mixture[3] = -1e-3;
  EXPECT_EQ(LinearMeterCal(&bad, kExact), PELORIX_METER_INPUT_INVALID);
  // Volumes whose product or conversion lies beyond the largest double: refused, never inf.
  PelorixLinearRun huge = b;
  huge.dPulseNum = 1e300;
  huge.dMeterFactor = 1e10;
  EXPECT_EQ(LinearMeterCal(&huge, kExact), PELORIX_METER_INPUT_INVALID);
  PelorixLinearRun big = a;
  big.dVolume = 1e307;  // its energy (C ≈ 16, Hs ≈ 38 MJ/m³) lies beyond
  EXPECT_EQ(LinearMeterCal(&big, kExact), PELORIX_METER_INPUT_INVALID);
  EXPECT_TRUE(std::isnan(big.dVolumeBase));
}

TEST(LinearMeter, PulsesOfAFlowRecord) {
  FlowParSTRUCT f = pelorix::sample::demonstrationRun();
  f.dPulseNum = 5000.0;
  f.dMeterFactor = 0.002;
  PelorixLinearRun r;
  ASSERT_EQ(LinearMeterCal_Record(&f, kExact, &r), NORMAL);
  PelorixLinearRun v;
  std::memset(&v, 0, sizeof v);
  v.dVolume = 10.0;
  v.dP = (f.dPfType == 0 ? f.dPf + f.dPatm : f.dPf) * 1e6;
  v.dT = f.dTf + 273.15;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) v.adMixture[i] = f.dNG_Compents[i] / 100.0;
  v.iCbtj = f.dCbtj;
  ASSERT_EQ(LinearMeterCal(&v, kExact), NORMAL);
  EXPECT_EQ(r.dVolumeBase, v.dVolumeBase);
  EXPECT_EQ(f.dPulseNum, 5000.0);  // the record is not changed
  f.dMeterFactor = 0.0;
  EXPECT_EQ(LinearMeterCal_Record(&f, kExact, &r), PELORIX_METER_INPUT_INVALID);
  EXPECT_EQ(LinearMeterCal_Record(nullptr, kExact, &r), PELORIX_METER_NULL_ARGUMENT);
}

TEST(LinearMeter, UncertaintyOfTheConversionFactor) {
  // Z's own uncertainties alone: they add in quadrature.
  PelorixLinearRun r = linearRun(1578100.0, 288.15);
  r.iBandMode = PELORIX_FM_BAND_GIVEN;
  r.dU_Zf_pct = 0.05;
  r.dU_Zb_pct = 0.01;
  r.dU_Volume_pct = 0.1;
  ASSERT_EQ(LinearMeterCal(&r, kExact), NORMAL);
  EXPECT_NEAR(r.dU_Conversion_pct, std::hypot(0.05, 0.01), 1e-12);
  EXPECT_NEAR(r.dU95_VolumeBase_pct, 2 * std::sqrt(0.05 * 0.05 + 0.01 * 0.01 + 0.1 * 0.1), 1e-12);
  // Near atmospheric pressure C is nearly p/pb·Tb/T: u(C)/C ≈ u(p)/p and u(T)/T.
  PelorixLinearRun s = linearRun(110000.0, 288.15);
  s.iBandMode = PELORIX_FM_BAND_GIVEN;
  s.dU_P = 110.0;  // 0.1 %
  ASSERT_EQ(LinearMeterCal(&s, kExact), NORMAL);
  EXPECT_NEAR(s.dU_Conversion_pct, 0.1, 0.1 * 3e-3);
  s.dU_P = 0.0;
  s.dU_T = 0.28815;  // 0.1 %
  ASSERT_EQ(LinearMeterCal(&s, kExact), NORMAL);
  EXPECT_NEAR(s.dU_Conversion_pct, 0.1, 0.1 * 1e-2);
  // AGA 8 bands: 0.1 % (k = 2) at both states of the demonstration run.
  PelorixLinearRun t = linearRun(1578100.0, 288.15);
  ASSERT_EQ(LinearMeterCal(&t, kExact), NORMAL);
  EXPECT_NEAR(t.dU95_Conversion_pct, std::hypot(0.1, 0.1), 1e-12);
  PelorixLinearRun far = linearRun(1578100.0, 480.0);
  ASSERT_EQ(LinearMeterCal(&far, kExact), NORMAL);
  EXPECT_TRUE(has(far.flags, PELORIX_FM_NO_BAND));
  EXPECT_TRUE(std::isnan(far.dU_Conversion_pct));
}

// ----- ultrasonic check -----

PelorixUsmCheck usmCheck(double p, double T) {
  PelorixUsmCheck r;
  std::memset(&r, 0, sizeof r);
  r.dP = p;
  r.dT = T;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) r.adMixture[i] = pelorix::sample::kDemoPercent[i] / 100.0;
  return r;
}

double demoSpeedOfSound(double p, double T) {
  NGParSTRUCT g = pelorix::sample::demonstrationGas(p, T);
  g.bForceUpdate = 1;
  GasCal(&g, 0.0, kExact, nullptr);
  return g.dSOS;
}

TEST(UltrasonicCheck, AKnownOffsetIsReported) {
  const double c = demoSpeedOfSound(1578100.0, 288.15);
  struct Case {
    double offset_pct;
    bool pass;
  };
  const Case cases[] = {{0.3, false}, {-0.3, false}, {0.1, true}, {0.0, true}};
  for (const Case& k : cases) {
    PelorixUsmCheck r = usmCheck(1578100.0, 288.15);
    r.nPaths = 4;
    for (int i = 0; i < 4; ++i) r.adPathSos[i] = c * (1.0 + k.offset_pct / 100.0);
    r.iBandMode = PELORIX_FM_BAND_GIVEN;
    r.dU_Sos_pct = 0.1;
    ASSERT_EQ(UltrasonicCheckCal(&r, kExact), NORMAL);
    EXPECT_NEAR(r.dDeviation_pct, k.offset_pct, 1e-10);
    EXPECT_NEAR(r.adDeviation_pct[3], k.offset_pct, 1e-10);
    EXPECT_NEAR(r.dDeviationInU, k.offset_pct / 0.1, 1e-8);
    EXPECT_EQ(r.iPass, k.pass ? 1 : 0) << k.offset_pct;
    EXPECT_EQ(has(r.flags, PELORIX_FM_SOS_DEVIATION), !k.pass);
    EXPECT_TRUE(has(r.flags, PELORIX_FM_UNCONFIRMED_ACCEPTANCE));
    EXPECT_EQ(r.dMaxDeviationUsed_pct, 0.2);
    EXPECT_EQ(r.dSpread, 0.0);
    EXPECT_TRUE(std::isnan(r.adDeviation_pct[4]));
  }
}

TEST(UltrasonicCheck, SpreadAndLimitsGiven) {
  const double c = demoSpeedOfSound(5e6, 300.0);
  PelorixUsmCheck r = usmCheck(5e6, 300.0);
  r.nPaths = 3;
  r.adPathSos[0] = c - 0.1;
  r.adPathSos[1] = c;
  r.adPathSos[2] = c + 0.1;
  ASSERT_EQ(UltrasonicCheckCal(&r, kExact), NORMAL);
  EXPECT_NEAR(r.dSpread, 0.2, 1e-9);
  EXPECT_NEAR(r.dSosMean, c, 1e-9);
  EXPECT_TRUE(has(r.flags, PELORIX_FM_SOS_SPREAD));
  EXPECT_EQ(r.iPass, 0);
  EXPECT_TRUE(has(r.flags, PELORIX_FM_UNCONFIRMED_SOS_BAND));
  EXPECT_NEAR(r.dU_SosBand_pct, 0.05, 1e-12);  // 0.1 % band (k = 2) at 5 MPa, 300 K
  r.dMaxSpread = 0.25;
  r.dMaxDeviation_pct = 0.5;
  ASSERT_EQ(UltrasonicCheckCal(&r, kExact), NORMAL);
  EXPECT_EQ(r.iPass, 1);
  EXPECT_FALSE(has(r.flags, PELORIX_FM_UNCONFIRMED_ACCEPTANCE));
  // Uncertainty of the composition raises the calculated value's uncertainty.
  const double u0 = r.dU_SosCalc;
  r.adU_Mixture[1] = 0.002;  // nitrogen
  ASSERT_EQ(UltrasonicCheckCal(&r, kExact), NORMAL);
  EXPECT_GT(r.dU_SosCalc, u0);
  r.nPaths = 0;
  EXPECT_EQ(UltrasonicCheckCal(&r, kExact), PELORIX_METER_INPUT_INVALID);
}

TEST(FieldMeterFlags, EveryFlagHasACodeAndAMessage) {
  for (int f = 0; f < PELORIX_FM_FLAG_COUNT; ++f) {
    ASSERT_NE(FieldMeter_FlagCode(f), nullptr);
    EXPECT_GT(std::strlen(FieldMeter_FlagMessage(f)), 10u);
  }
  EXPECT_EQ(FieldMeter_FlagCode(PELORIX_FM_FLAG_COUNT), nullptr);
  EXPECT_EQ(FieldMeter_FlagDoubtful(PELORIX_FM_BACK_PRESSURE), 1);
  EXPECT_EQ(FieldMeter_FlagDoubtful(PELORIX_FM_CHOKE_UNCHECKED), 0);
}

}  // namespace
