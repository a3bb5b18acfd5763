#include "FlowCal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "NGCal.h"
#include "reference/iso5167_orifice.h"
#include "support/gbk.h"
#include "support/samples.h"

namespace {

using pelorix::sample::gbk;

// The demonstration meter run: orifice plate with flange tappings, 21-component gas.
struct Sample {
  FlowParSTRUCT flow;
  NGParSTRUCT gas;
};

Sample demonstrationSample() {
  return {pelorix::sample::demonstrationRun(), pelorix::sample::freshGasRecord()};
}

// Runs OFlowCal on the sample and returns what it wrote to standard error.
std::string runCapturingStderr(Sample& s) {
  testing::internal::CaptureStderr();
  OFlowCal(&s.flow, &s.gas);
  return testing::internal::GetCapturedStderr();
}

double round4(double x) { return std::round(x * 1e4) / 1e4; }

constexpr double kPi = 3.141592653589793;

// ISO 5167 volume flow at flowing conditions [m³/s].
double volumeFlow(double C, double epsilon, double d_m, double beta, double deltaP_Pa,
                  double rho_kgPerM3) {
  return C * epsilon * kPi / 4 * d_m * d_m * std::sqrt(2 * deltaP_Pa / rho_kgPerM3) /
         std::sqrt(1 - std::pow(beta, 4));
}

}  // namespace

TEST(FlowCoefficients, SimpleFactors) {
  EXPECT_EQ(calculateE(0), 1.0);
  EXPECT_NEAR(calculateE(0.5), 1 / std::sqrt(0.9375), 1e-15);
  EXPECT_NEAR(calculateFG(0.64), 1.25, 1e-15);
  EXPECT_NEAR(calculateFT(293.15, 288.15), 1.0086, 0.5e-4);
  EXPECT_EQ(calculateKappa(1), 1.3);
  EXPECT_NEAR(calculateKappa(0.9), 1.3 / (1 - 0.3 / 9), 1e-15);
  EXPECT_NEAR(calculateReD(1, 1, 1, 1), 4000 / kPi, 1e-9);
  EXPECT_EQ(calculateEpsilon(1e6, 0, 0.6, 1.3), 1.0);
}

TEST(FlowCoefficients, ExpansibilityFactorOfIso5167) {
  for (const auto& row : iso5167::kExpansibility) {
    SCOPED_TRACE(testing::Message() << "beta " << row.beta << " p2/p1 " << row.pressureRatio
                                    << " kappa " << row.kappa);
    const double p1_Pa = 1e6;
    const double deltaP_Pa = (1 - row.pressureRatio) * p1_Pa;
    EXPECT_NEAR(calculateEpsilon(p1_Pa, deltaP_Pa, row.beta, row.kappa), row.epsilon, 0.5e-7);
  }
  // Differential pressure above the static pressure: negative ratio, not a number.
  EXPECT_TRUE(std::isnan(calculateEpsilon(1e5, 2e5, 0.5, 1.3)));
}

TEST(FlowCoefficients, DischargeCoefficientOfIso5167) {
  for (const auto& row : iso5167::kDischargeCoefficient) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(calculateCd(row.beta, row.ReD, row.D_mm, row.ptMode), row.C, 0.5e-7);
  }
}

TEST(FlowCoefficients, DischargeCoefficientTappingTerms) {
  // Corner tappings: the upstream and downstream tapping terms vanish, so the coefficient
  // is the sum of the first three terms.
  const double beta = 0.6;
  const double ReD = 2e5;
  const double A = std::pow(19000 * beta / ReD, 0.8);
  const double firstThree = 0.5961 + 0.0261 * beta * beta - 0.216 * std::pow(beta, 8) +
                            0.000521 * std::pow(1e6 * beta / ReD, 0.7) +
                            (0.0188 + 0.0063 * A) * std::pow(beta, 3.5) * std::pow(1e6 / ReD, 0.3);
  EXPECT_NEAR(calculateCd(beta, ReD, 100, 1), firstThree, 1e-15);
  // Small-pipe term only strictly below 71.12 mm; with D and D/2 tappings nothing else
  // depends on the diameter.
  EXPECT_EQ(calculateCd(beta, ReD, 71.12, 2), calculateCd(beta, ReD, 100, 2));
  EXPECT_GT(calculateCd(beta, ReD, 71.11, 2), calculateCd(beta, ReD, 100, 2));
  EXPECT_NEAR(calculateCd(beta, ReD, 50.8, 2) - calculateCd(beta, ReD, 100, 2),
              0.011 * (0.75 - beta) * (2.8 - 2.0), 1e-12);
}

TEST(FlowCoefficients, UnknownCodesAreReported) {
  const struct {
    int code;
    std::string message;
  } kTappings[] = {{3, gbk("未知取压方式: 3\n")}, {-1, gbk("未知取压方式: -1\n")}};
  for (const auto& c : kTappings) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(calculateCd(0.5, 1e6, 100, c.code), 9007.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }
  const struct {
    int code;
    std::string message;
  } kPipes[] = {{12, gbk("未知管道类型: 12\n")}, {-1, gbk("未知管道类型: -1\n")}};
  for (const auto& c : kPipes) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(calculateK(c.code), 9007.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }
  // The diagnostics begin with "未知" in GBK.
  EXPECT_EQ(gbk("未知"), "\xCE\xB4\xD6\xAA");

  testing::internal::CaptureStderr();
  EXPECT_EQ(CaiLiaoPzxs(15), 0.0);
  EXPECT_EQ(CaiLiaoPzxs(-1), 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(FlowCoefficients, RoughnessAndMaterialTables) {
  const double kRoughness_mm[] = {0.029, 0.075, 0.075, 0.075, 0.1,  0.15,
                                  1.0,   2.1,   0.04,  0.15,  0.13, 0.25};
  for (int code = 0; code < 12; ++code) EXPECT_EQ(calculateK(code), kRoughness_mm[code]) << code;
  const double kExpansion[] = {11.75, 11.6, 11.16, 11.59, 10.5, 10.0, 10.2, 15.5,
                               11.5,  10.8, 16.6,  11.4,  16.55, 17.8, 17.2};
  for (int code = 0; code < 15; ++code) EXPECT_EQ(CaiLiaoPzxs(code), kExpansion[code]) << code;
}

TEST(FlowCoefficients, RoughnessFactor) {
  EXPECT_EQ(calculateRoughnessFactor(1, 0.0004, 0.6), 1.0);      // K/D exactly at the limit
  EXPECT_EQ(calculateRoughnessFactor(259.38, 0.029, 0.6), 1.0);  // smooth pipe
  // K/D = 0.01: 1 + (0.011/0.6)·sqrt(10000 − 400)
  EXPECT_NEAR(calculateRoughnessFactor(100, 1, 0.6), 1 + 0.011 / 0.6 * std::sqrt(9600.0), 1e-12);
}

TEST(GasViscosity, TableInterpolation) {
  // Grid points, including the corners and inner grid lines.
  EXPECT_DOUBLE_EQ(Dlndjs(0.1, 273.15), 0.01027);
  EXPECT_DOUBLE_EQ(Dlndjs(0.1, 258.15), 0.00976);
  EXPECT_DOUBLE_EQ(Dlndjs(10.0, 363.15), 0.01482);
  EXPECT_DOUBLE_EQ(Dlndjs(2.0, 288.15), 0.01106);
  EXPECT_DOUBLE_EQ(Dlndjs(9.0, 348.15), 0.01424);
  // Middle of a cell: the mean of its four corners.
  EXPECT_NEAR(Dlndjs(0.55, 265.65), (976 + 991 + 1027 + 1040) / 4.0 / 100000, 1e-15);
  EXPECT_NEAR(Dlndjs(7.5, 340.65), (1346 + 1373 + 1374 + 1396) / 4.0 / 100000, 1e-15);
  // On an inner pressure line, between two temperatures; on an inner temperature line,
  // between two pressures.
  EXPECT_NEAR(Dlndjs(5.0, 295.65), (1180 + 1224) / 2.0 / 100000, 1e-15);
  EXPECT_NEAR(Dlndjs(4.5, 318.15), (1236 + 1261) / 2.0 / 100000, 1e-15);
  // Outside the table the nearest table value holds.
  EXPECT_DOUBLE_EQ(Dlndjs(0.01, 200.0), 0.00976);
  EXPECT_DOUBLE_EQ(Dlndjs(25.0, 400.0), 0.01482);
  EXPECT_DOUBLE_EQ(Dlndjs(3.0, 500.0), Dlndjs(3.0, 363.15));
  EXPECT_DOUBLE_EQ(Dlndjs(-1.0, 303.15), Dlndjs(0.1, 303.15));
  // Not a number escapes the clamping.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(Dlndjs(nan, 300.0)));
  EXPECT_TRUE(std::isnan(Dlndjs(1.0, nan)));
}

TEST(FormatDouble, RoundsThroughFixedPointText) {
  EXPECT_EQ(format_double(0.57924972, 4), 0.5792);
  EXPECT_EQ(format_double(0.57924972, 0), format_double(0.57924972, 4));
  EXPECT_EQ(format_double(150.2447, 2), 150.24);
  EXPECT_EQ(format_double(-1.23456789, 5), -1.23457);
  EXPECT_EQ(format_double(0.01096875, 5), 0.01097);
  // 2.675 is stored as 2.67499999…: the text rounds down, unlike round(x·100)/100.
  EXPECT_EQ(format_double(2.675, 2), 2.67);
  EXPECT_EQ(format_double(0, 3), 0.0);
}

TEST(FormatDouble, KeepsTheMagnitudeOfEveryFiniteValue) {
  const double kValues[] = {1e44, 1.234567e100, 1e300, DBL_MAX, -DBL_MAX};
  for (double v : kValues) EXPECT_EQ(format_double(v, 5), v) << v;
  EXPECT_EQ(format_double(std::numeric_limits<double>::infinity(), 2),
            std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(format_double(std::numeric_limits<double>::quiet_NaN(), 2)));
}

TEST(FormatDouble, InvalidDigitCount) {
  const std::string kMessage = "Error: Invalid digit value (must be 1-5 or 0 for default)\n";
  ASSERT_EQ(kMessage.size(), 58u);
  for (int digits : {6, -1, 100}) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(std::isnan(format_double(1.5, digits))) << digits;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kMessage) << digits;
  }
}

TEST(PressureLoss, Restrictions) {
  EXPECT_EQ(YaLiSunShi(0.6, 0, 1234.5, 0), 1234.5);
  // (sqrt(0.5) − 0.15)/(sqrt(0.5) + 0.15)·1000
  const double expected = (std::sqrt(0.5) - 0.15) / (std::sqrt(0.5) + 0.15) * 1000;
  for (int type : {0, 1, 2}) EXPECT_NEAR(YaLiSunShi(0.6, 0.5, 1000, type), expected, 1e-10);
  EXPECT_EQ(YaLiSunShi(0.6, 0.5, 1000, 3), 0.0);
  EXPECT_EQ(YaLiSunShi(0.6, 0.5, 1000, -1), 0.0);
  EXPECT_TRUE(std::isnan(YaLiSunShi(0.6, 1.5, 1000, 0)));
}

TEST(FlowConversion, BaseAndWorkingConditions) {
  EXPECT_DOUBLE_EQ(FlowConvert_BaseToWork(101325, 293.15, 0.998, 0.998, 7.5, 0), 7.5);
  const double work = FlowConvert_BaseToWork(4e6, 280, 0.998, 0.91, 7.5, 0);
  EXPECT_NEAR(work, 7.5 * 101325 / 4e6 * 280 / 293.15 * 0.91 / 0.998, 1e-14);
  EXPECT_NEAR(FlowConvert_WorkToBase(4e6, 280, 0.998, 0.91, work, 0), 7.5, 1e-13);
  EXPECT_DOUBLE_EQ(FlowConvert_BaseToWork(202650, 288.15, 0.99, 0.99, 10, 1), 5.0);
  EXPECT_DOUBLE_EQ(FlowConvert_WorkToBase(202650, 273.15, 0.99, 0.99, 5, 2), 10.0);
  // Code 3: 60 °F at one standard atmosphere.
  EXPECT_DOUBLE_EQ(FlowConvert_BaseToWork(101325, 288.7055555, 1, 1, 3, 3), 3.0);
  EXPECT_DOUBLE_EQ(FlowConvert_WorkToBase(202650, 288.7055555, 1, 1, 3, 3), 6.0);
  for (int code : {4, -1}) {
    EXPECT_TRUE(std::isnan(FlowConvert_BaseToWork(4e6, 280, 1, 1, 1, code))) << code;
    EXPECT_TRUE(std::isnan(FlowConvert_WorkToBase(4e6, 280, 1, 1, 1, code))) << code;
  }
}

TEST(OrificeFlow, DemonstrationSample) {
  Sample s = demonstrationSample();
  EXPECT_EQ(runCapturingStderr(s), "");
  const FlowParSTRUCT& flow = s.flow;
  const NGParSTRUCT& gas = s.gas;

  EXPECT_EQ(gas.lStatus, NORMAL);
  EXPECT_NEAR(gas.dHhvMol, 960.426307, 0.5e-6);
  EXPECT_NEAR(gas.dLhvMol, 866.409227, 0.5e-6);

  // Converted inputs and base conditions of code 0.
  EXPECT_DOUBLE_EQ(flow.dPf, 1578100);
  EXPECT_DOUBLE_EQ(gas.dPf, 1578100);
  EXPECT_DOUBLE_EQ(flow.dDp, 12500);
  EXPECT_DOUBLE_EQ(flow.dTf, 288.15);
  EXPECT_DOUBLE_EQ(gas.dTf, 288.15);
  EXPECT_EQ(flow.dPatm, 0.0981);
  EXPECT_EQ(flow.dPb_M, 101325.0);
  EXPECT_EQ(flow.dTb_M, 293.15);
  EXPECT_EQ(gas.dPb, 101325.0);
  EXPECT_EQ(gas.dTb, 293.15);
  EXPECT_EQ(gas.dCbtj, 0);
  EXPECT_EQ(flow.dNG_Compents[0], 88.36);
  EXPECT_DOUBLE_EQ(gas.adMixture[0], 0.8836);
  EXPECT_DOUBLE_EQ(gas.adMixture[19], 0.0004);

  // Bores at 288.15 K, diameter ratio and rounded coefficients.
  EXPECT_EQ(flow.dOrificeD, 150.24);
  EXPECT_EQ(flow.dPipeD, 259.37);
  EXPECT_EQ(flow.dBeta, 0.5792);
  EXPECT_EQ(flow.dE, 1.0615);
  EXPECT_EQ(flow.dFT, 1.0086);
  EXPECT_EQ(flow.dFpv, round4(gas.dFpv));
  EXPECT_EQ(flow.dFG, round4(1 / std::sqrt(gas.dRD_Real)));
  EXPECT_EQ(flow.dKappa, round4(1.3 / (1 - 0.3 * (1 / gas.dZf - 1))));
  EXPECT_NEAR(flow.dDViscosity, Dlndjs(1.5781, 288.15), 0.5e-5);
  EXPECT_NEAR(flow.dDExpCoefficient,
              1 - (0.351 + 0.256 * std::pow(0.5792, 4) + 0.93 * std::pow(0.5792, 8)) *
                      (1 - std::pow(1565600.0 / 1578100.0, 1 / flow.dKappa)),
              0.5e-4);
  EXPECT_EQ(flow.dRoughNessPipe, 1.0);

  // Converged coefficient and the flows of the last pass.
  const double C = flow.dCd;
  EXPECT_NEAR(calculateCd(flow.dBeta, flow.dRnPipe, flow.dPipeD, 0), C, 2e-6 * C);
  EXPECT_GT(C, 0.59);
  EXPECT_LT(C, 0.62);
  const double Qf = volumeFlow(C, flow.dDExpCoefficient, flow.dOrificeD / 1000, flow.dBeta,
                               12500, gas.dRhof);
  EXPECT_NEAR(flow.dVFlowf, Qf, 1e-12 * Qf);
  EXPECT_NEAR(flow.dRnPipe, 4 * Qf * gas.dRhof / (kPi * flow.dPipeD / 1000 * flow.dDViscosity / 1000),
              1e-9 * flow.dRnPipe);
  const double Qb = Qf * flow.dFpv * flow.dFpv * (1578100 / 101325.0) * (293.15 / 288.15);
  EXPECT_NEAR(flow.dVFlowb, Qb, 1e-12 * Qb);
  EXPECT_NEAR(flow.dMFlowb, Qb * gas.dRhob, 1e-12 * flow.dMFlowb);
  // Energy flow with the real molar density at base conditions: mass flow over molar mass
  // times the heating value (the ideal-gas density Pb/(R·Tb) would be low by the factor Zb).
  // The tolerance allows for the rounding of the record's density ρb = Db·M.
  EXPECT_NEAR(flow.dEFlowb, flow.dMFlowb / gas.dMrx * gas.dHhvMol, 1e-10 * flow.dEFlowb);
  EXPECT_NEAR(flow.dEFlowb, Qb * gas.dDb * gas.dHhvMol, 1e-12 * flow.dEFlowb);
  EXPECT_NEAR(flow.dVelocityFlow, Qf / (kPi / 4 * std::pow(flow.dPipeD / 1000, 2)),
              1e-12 * flow.dVelocityFlow);

  // Fields that no calculation writes.
  EXPECT_EQ(flow.dBk, 0.0);
  EXPECT_EQ(flow.dCdCorrect, 0.0);
  EXPECT_EQ(flow.dCdNozell, 0.0);
  EXPECT_EQ(flow.dPressLost, 0.0);
}

TEST(OrificeFlow, PressureTypeAndBaseConditions) {
  Sample gauge = demonstrationSample();
  runCapturingStderr(gauge);

  // Absolute reading: the atmospheric pressure has no effect.
  Sample absolute = demonstrationSample();
  absolute.flow.dPfType = 1;
  absolute.flow.dPf = 1.5781;
  absolute.flow.dPatm = 0.5;
  runCapturingStderr(absolute);
  EXPECT_DOUBLE_EQ(absolute.flow.dPf, 1578100);
  EXPECT_DOUBLE_EQ(absolute.flow.dVFlowb, gauge.flow.dVFlowb);

  // Gauge reading without atmosphere: the value is taken as absolute.
  Sample noAtmosphere = demonstrationSample();
  noAtmosphere.flow.dPatm = 0;
  noAtmosphere.flow.dPf = 1.5781;
  runCapturingStderr(noAtmosphere);
  EXPECT_DOUBLE_EQ(noAtmosphere.flow.dPf, 1578100);

  // Code 3: the caller's base conditions of both records stay.
  Sample code3 = demonstrationSample();
  code3.flow.dCbtj = 3;
  code3.flow.dPb_M = 101560;
  code3.flow.dTb_M = 288.7055555;
  code3.gas.dPb = 101560;
  code3.gas.dTb = 288.7055555;
  runCapturingStderr(code3);
  EXPECT_EQ(code3.flow.dPb_M, 101560.0);
  EXPECT_EQ(code3.flow.dTb_M, 288.7055555);
  EXPECT_EQ(code3.gas.dPb, 101560.0);
  EXPECT_EQ(code3.gas.dTb, 288.7055555);
  EXPECT_EQ(code3.gas.dCbtj, 3);

  // At 20 °C the bores keep their size.
  Sample at20 = demonstrationSample();
  at20.flow.dTf = 20.0;
  runCapturingStderr(at20);
  EXPECT_EQ(at20.flow.dOrificeD, 150.25);
  EXPECT_EQ(at20.flow.dPipeD, 259.38);
}

TEST(OrificeFlow, FailurePaths) {
  // Unknown tapping mode: two passes, each with its diagnostic; 9007 is the coefficient.
  Sample tappings = demonstrationSample();
  tappings.flow.dPtmode = 5;
  EXPECT_EQ(runCapturingStderr(tappings), gbk("未知取压方式: 5\n未知取压方式: 5\n"));
  EXPECT_EQ(tappings.flow.dCd, 9007.0);

  // Unknown pipe type: the roughness 9007 inflates the reported correction factor only; the
  // reported coefficient is the one the flows use.
  Sample reference = demonstrationSample();
  runCapturingStderr(reference);
  Sample pipe = demonstrationSample();
  pipe.flow.dPipeType = 12;
  EXPECT_EQ(runCapturingStderr(pipe), gbk("未知管道类型: 12\n"));
  EXPECT_GT(pipe.flow.dRoughNessPipe, 2.0);
  EXPECT_EQ(pipe.flow.dCd, reference.flow.dCd);
  EXPECT_EQ(pipe.flow.dVFlowb, reference.flow.dVFlowb);

  // Unknown material: no thermal correction, only the rounding.
  Sample material = demonstrationSample();
  material.flow.dOrificeMaterial = 15;
  EXPECT_EQ(runCapturingStderr(material), "");
  EXPECT_EQ(material.flow.dOrificeD, 150.25);

  // Differential pressure above the static pressure: not a number, one pass.
  Sample inverted = demonstrationSample();
  inverted.flow.dDp = 2000;  // kPa
  EXPECT_EQ(runCapturingStderr(inverted), "");
  EXPECT_TRUE(std::isnan(inverted.flow.dDExpCoefficient));
  EXPECT_TRUE(std::isnan(inverted.flow.dVFlowb));
}

TEST(OrificeFlow, IterationEndsAfterItsPassLimit) {
  // A vanishing differential pressure drives the Reynolds number so low that the
  // coefficient oscillates without settling; the iteration stops after 101 passes with a
  // newline on standard error and keeps the flows of its last pass.
  Sample s = demonstrationSample();
  s.flow.dDp = 1e-14;  // kPa
  EXPECT_EQ(runCapturingStderr(s), "\n");
  const double Qf = volumeFlow(s.flow.dCd, s.flow.dDExpCoefficient, s.flow.dOrificeD / 1000,
                               s.flow.dBeta, s.flow.dDp, s.gas.dRhof);
  EXPECT_NEAR(s.flow.dVFlowf, Qf, 1e-12 * Qf);
}
