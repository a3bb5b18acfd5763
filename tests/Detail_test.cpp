// AGA 8 DETAIL: published check values, the status paths of the density search and the run
// cycle, the cache rules, the derivatives against finite differences and the heating values.
#include "Detail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "reference/aga8_check_values.h"

namespace {

struct DetailDeleter {
  void operator()(Detail* p) const { Detail_Destroy(p); }
};
using DetailPtr = std::unique_ptr<Detail, DetailDeleter>;

DetailPtr makeDetail() {
  DetailPtr p(Detail_Construct());
  EXPECT_NE(p, nullptr);
  return p;
}

NGParSTRUCT makeGas(const double (&x)[NUMBEROFCOMPONENTS], double Tf_K, double Pf_Pa,
                    double Tb_K = 293.15, double Pb_Pa = 101325.0) {
  NGParSTRUCT gas;
  std::memset(&gas, 0, sizeof gas);
  std::memcpy(gas.adMixture, x, sizeof gas.adMixture);
  gas.dTf = Tf_K;
  gas.dPf = Pf_Pa;
  gas.dTb = Tb_K;
  gas.dPb = Pb_Pa;
  return gas;
}

// Demonstration gas at its flowing state (288.15 K, 1578100 Pa; base 293.15 K, 101325 Pa).
NGParSTRUCT demoGas() {
  double x[NUMBEROFCOMPONENTS];
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) x[i] = aga8ref::kDemoGasPercent[i] / 100.0;
  return makeGas(x, 288.15, 1578100.0);
}

NGParSTRUCT pureGas(int component, double Tf_K, double Pf_Pa) {
  double x[NUMBEROFCOMPONENTS] = {};
  x[component] = 1.0;
  return makeGas(x, Tf_K, Pf_Pa);
}

// Characterizes the mixture of `gas` on `pDetail` and prepares the temperature terms at T_K.
void prepareState(Detail* pDetail, NGParSTRUCT* gas, double T_K) {
  gas->bForceUpdate = 1;
  Detail_Run(pDetail, gas);
  pDetail->dT = T_K;
  Detail_temp(pDetail);
}

constexpr int kMethane = 0;
constexpr int kPropane = 4;
constexpr int kWater = 5;

// ---------------------------------------------------------------------------------------------
// Published check values.

// 2017 AGA 8 code, 21-component gas at 400 K and 12.80792403648801 mol/dm³ (no iteration).
TEST(Aga8Published, TwentyOneComponentGasAtGivenDensity) {
  const auto& ref = aga8ref::kAga8Code2017Point;
  DetailPtr detail = makeDetail();
  NGParSTRUCT gas = makeGas(ref.x, ref.T_K, 1.0e6);
  prepareState(detail.get(), &gas, ref.T_K);

  // Z is published to 16 digits; a 58-term sum in another order differs by a few units of the
  // last bit, so the tolerance is 1e-14 instead of half a unit in the 16th digit.
  EXPECT_NEAR(Detail_zdetail(detail.get(), ref.d_molPerDm3), ref.Z, 1e-14);
  Detail_pdetail(detail.get(), ref.d_molPerDm3);
  EXPECT_NEAR(detail->dPCalc * 1000.0, ref.P_kPa, 1e-9);
  EXPECT_NEAR(gas.dMrx, ref.M_gPerMol, 0.5e-8);
}

// The same point through the density search: 50 MPa at 400 K gives the published density.
TEST(Aga8Published, TwentyOneComponentGasDensityFromPressure) {
  const auto& ref = aga8ref::kAga8Code2017Point;
  DetailPtr detail = makeDetail();
  NGParSTRUCT gas = makeGas(ref.x, ref.T_K, ref.P_kPa * 1000.0);
  gas.bForceUpdate = 1;
  Detail_Run(detail.get(), &gas);
  EXPECT_EQ(gas.lStatus, NORMAL);
  // The search stops at a relative pressure residual of 1e-6.
  EXPECT_NEAR(gas.dDf, ref.d_molPerDm3, 1e-6 * ref.d_molPerDm3);
  EXPECT_NEAR(gas.dZf, ref.Z, 1e-6);
}

// AGA Report No. 8 (1994), Table A.3-1: Gulf Coast gas at 65 °F and 750 psia, base 60 °F and
// 14.73 psia.
TEST(Aga8Published, GulfCoastGas) {
  const auto& ref = aga8ref::kGulfCoast;
  DetailPtr detail = makeDetail();
  NGParSTRUCT gas = makeGas(ref.x, aga8ref::kelvinFromFahrenheit(ref.Tf_degF),
                            ref.Pf_psia * aga8ref::kPaPerPsi,
                            aga8ref::kelvinFromFahrenheit(ref.Tb_degF),
                            ref.Pb_psia * aga8ref::kPaPerPsi);
  Detail_Run(detail.get(), &gas);
  EXPECT_EQ(gas.lStatus, NORMAL);
  EXPECT_NEAR(gas.dZf, ref.Zf, 0.5e-6);
  EXPECT_NEAR(gas.dRhof / aga8ref::kKgPerM3PerLbmPerFt3, ref.rhof_lbmPerFt3, 0.5e-5);
  EXPECT_NEAR(gas.dFpv, ref.Fpv, 0.5e-5);
}

// Checksums of AGA 8 Tables 4, 5 and 6 (sums of the printed values).
TEST(Aga8Tables, Checksums) {
  DetailPtr detail = makeDetail();
  double sumA = 0.0, sumAbsA = 0.0, sumA1to18 = 0.0, sumA13to58 = 0.0, sumU = 0.0;
  for (int n = 0; n < 58; ++n) {
    sumA += detail->adAn[n];
    sumAbsA += std::fabs(detail->adAn[n]);
    sumU += detail->adUn[n];
    if (n < 18) sumA1to18 += detail->adAn[n];
    if (n >= 12) sumA13to58 += detail->adAn[n];
  }
  EXPECT_NEAR(sumA, -3.5056745347087100599905, 1e-14);
  EXPECT_NEAR(sumAbsA, 41.9008542312912900599905, 1e-13);
  EXPECT_NEAR(sumA1to18, -3.87282038570871, 1e-14);
  EXPECT_NEAR(sumA13to58, 0.0729754252912899400095, 1e-14);
  EXPECT_DOUBLE_EQ(sumU, 315.0);

  double sumE = 0.0, sumU6 = 0.0, sumK = 0.0, sumG = 0.0;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    EXPECT_EQ(detail->adTable6Eij[i][i], 1.0);
    for (int j = i + 1; j < NUMBEROFCOMPONENTS; ++j) {
      sumE += detail->adTable6Eij[i][j] - 1.0;
      sumU6 += detail->adTable6Uij[i][j] - 1.0;
      sumK += detail->adTable6Kij[i][j] - 1.0;
      sumG += detail->adTable6Gij[i][j] - 1.0;
      EXPECT_EQ(detail->adTable6Eij[j][i], 0.0);
    }
  }
  EXPECT_NEAR(sumE, -1.553882, 1e-12);
  EXPECT_NEAR(sumU6, 2.044683, 1e-12);
  EXPECT_NEAR(sumK, -0.870360, 1e-12);
  EXPECT_NEAR(sumG, 0.791095, 1e-12);

  // All 21 components present: the per-position parameters are Table 5 in component order.
  NGParSTRUCT gas;
  std::memset(&gas, 0, sizeof gas);
  detail->iNCC = NUMBEROFCOMPONENTS;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) detail->aiCID[i] = i;
  Detail_paramdl(detail.get());
  double M = 0, E = 0, K = 0, G = 0, Q = 0, F = 0, S = 0, W = 0;
  for (int p = 0; p < NUMBEROFCOMPONENTS; ++p) {
    M += detail->dMri[p];
    E += detail->dEi[p];
    K += detail->dKi[p];
    G += detail->dGi[p];
    Q += detail->dQi[p];
    F += detail->dFi[p];
    S += detail->dSi[p];
    W += detail->dWi[p];
  }
  EXPECT_NEAR(M, 1152.0071, 1e-10);
  EXPECT_NEAR(E, 5862.244940, 1e-9);
  EXPECT_NEAR(K, 11.8684588, 1e-12);
  EXPECT_NEAR(G, 4.098113, 1e-12);
  EXPECT_NEAR(Q, 2.391026, 1e-12);
  EXPECT_EQ(F, 1.0);
  EXPECT_NEAR(S, 1.9722, 1e-12);
  EXPECT_EQ(W, 1.0);
}

// ---------------------------------------------------------------------------------------------
// Characterization and the equation of state.

TEST(Aga8Characterization, PureMethane) {
  DetailPtr detail = makeDetail();
  NGParSTRUCT gas = pureGas(kMethane, 288.15, 101325.0);
  Detail_Run(detail.get(), &gas);
  ASSERT_EQ(detail->iNCC, 1);
  const double K = 0.4619255;  // Table 5 K of methane
  EXPECT_NEAR(detail->dKp3, K * K * K, 1e-15);
  EXPECT_NEAR(detail->dU, 151.3183, 1e-12);
  EXPECT_EQ(detail->dW, 0.0);
  EXPECT_EQ(detail->dQp2, 0.0);
  EXPECT_EQ(detail->dF, 0.0);
  EXPECT_NEAR(gas.dRD_Ideal, 0.5539220, 0.5e-7);
}

TEST(Aga8Characterization, FractionsAreNormalizedAndNonPositiveOnesLeftOut) {
  const auto& ref = aga8ref::kAga8Code2017Point;
  DetailPtr detail = makeDetail();
  double scaled[NUMBEROFCOMPONENTS];
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) scaled[i] = ref.x[i] * 0.98;
  NGParSTRUCT gas = makeGas(scaled, 300.0, 5.0e6);
  Detail_Run(detail.get(), &gas);
  EXPECT_NEAR(gas.dMrx, ref.M_gPerMol, 0.5e-8);

  // A negative or NaN entry is an absent component.
  double x[NUMBEROFCOMPONENTS] = {};
  x[kMethane] = 0.9;
  x[3] = 0.1;
  NGParSTRUCT clean = makeGas(x, 300.0, 5.0e6);
  x[kPropane] = -0.05;
  x[kWater] = std::numeric_limits<double>::quiet_NaN();
  NGParSTRUCT dirty = makeGas(x, 300.0, 5.0e6);
  DetailPtr other = makeDetail();
  Detail_Run(detail.get(), &clean);
  Detail_Run(other.get(), &dirty);
  EXPECT_EQ(other->iNCC, 2);
  EXPECT_EQ(dirty.dMrx, clean.dMrx);
  EXPECT_EQ(dirty.dZf, clean.dZf);
}

TEST(Aga8EquationOfState, ZeroDensity) {
  DetailPtr detail = makeDetail();
  NGParSTRUCT gas = demoGas();
  prepareState(detail.get(), &gas, 288.15);
  EXPECT_EQ(Detail_zdetail(detail.get(), 0.0), 1.0);
  Detail_pdetail(detail.get(), 0.0);
  EXPECT_EQ(detail->dPCalc, 0.0);
  EXPECT_EQ(Detail_dZdT(detail.get(), 0.0), 0.0);
  EXPECT_EQ(Detail_d2ZdT2(detail.get(), 0.0), 0.0);
  EXPECT_NEAR(Detail_dZdD(detail.get(), 0.0), detail->dB, 1e-15);
}

// Relative densities: Z of air at 101325 Pa from its second virial coefficient.
TEST(Aga8RelativeDensity, AirCompressibilityAtTheThreeBaseTemperatures) {
  struct Row {
    double Tb_K, Za;
  };
  const Row rows[] = {{293.15, 0.9996297}, {288.15, 0.9995796}, {273.15, 0.9994097}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Tb_K);
    DetailPtr detail = makeDetail();
    NGParSTRUCT gas = demoGas();
    gas.dTb = row.Tb_K;
    Detail_Run(detail.get(), &gas);
    EXPECT_NEAR(gas.dRD_Real * gas.dZb / gas.dRD_Ideal, row.Za, 0.5e-7);
  }
}

// ---------------------------------------------------------------------------------------------
// Derivatives of Z against central differences of Detail_zdetail.

// Half hydrogen: the high-temperature parameter F enters the terms 13, 27, 30 and 35.
NGParSTRUCT hydrogenMethane() {
  double x[NUMBEROFCOMPONENTS] = {};
  x[kMethane] = 0.5;
  x[7] = 0.5;
  return makeGas(x, 300.0, 1e6);
}

struct DerivativeCase {
  const char* name;
  NGParSTRUCT gas;
  double T_K;
  double d_molPerDm3;
};

TEST(Aga8Derivatives, MatchCentralDifferences) {
  const auto& ref = aga8ref::kAga8Code2017Point;
  const DerivativeCase cases[] = {
      {"DemoGasFlowing", demoGas(), 288.15, 0.7},
      {"TwentyOneComponentsDense", makeGas(ref.x, ref.T_K, 1e6), ref.T_K, ref.d_molPerDm3},
      {"TwentyOneComponentsCold", makeGas(ref.x, 250.0, 1e6), 250.0, 3.0},
      {"HydrogenMethane", hydrogenMethane(), 300.0, 8.0},
  };
  for (const DerivativeCase& c : cases) {
    SCOPED_TRACE(c.name);
    DetailPtr detail = makeDetail();
    NGParSTRUCT gas = c.gas;
    const double d = c.d_molPerDm3;
    const auto zAt = [&](double T_K, double d_molPerDm3) {
      detail->dT = T_K;
      Detail_temp(detail.get());
      return Detail_zdetail(detail.get(), d_molPerDm3);
    };
    prepareState(detail.get(), &gas, c.T_K);
    const double hT = 0.05;  // [K]
    const double zm = zAt(c.T_K - hT, d);
    const double zp = zAt(c.T_K + hT, d);
    const double z0 = zAt(c.T_K, d);
    const double hd = 1e-5 * d;
    const double dZdD_fd = (Detail_zdetail(detail.get(), d + hd) -
                            Detail_zdetail(detail.get(), d - hd)) / (2.0 * hd);

    const double dZdT = Detail_dZdT(detail.get(), d);
    const double d2ZdT2 = Detail_d2ZdT2(detail.get(), d);
    const double dZdD = Detail_dZdD(detail.get(), d);
    EXPECT_EQ(detail->ddZdT, dZdT);
    EXPECT_EQ(detail->dd2ZdT2, d2ZdT2);
    EXPECT_EQ(detail->ddZdD, dZdD);
    EXPECT_NEAR(dZdT, (zp - zm) / (2.0 * hT), 1e-7 * std::fabs(dZdT) + 1e-12);
    EXPECT_NEAR(d2ZdT2, (zp - 2.0 * z0 + zm) / (hT * hT), 1e-4 * std::fabs(d2ZdT2) + 1e-10);
    EXPECT_NEAR(dZdD, dZdD_fd, 1e-7 * std::fabs(dZdD) + 1e-12);

    // B's temperature derivatives likewise.
    const auto bAt = [&](double T_K) {
      detail->dT = T_K;
      Detail_bvir(detail.get());
      return detail->dB;
    };
    const double bm = bAt(c.T_K - hT), bp = bAt(c.T_K + hT), b0 = bAt(c.T_K);
    EXPECT_NEAR(detail->ddBdT, (bp - bm) / (2.0 * hT), 1e-7 * std::fabs(detail->ddBdT));
    EXPECT_NEAR(detail->dd2BdT2, (bp - 2.0 * b0 + bm) / (hT * hT), 1e-4 * std::fabs(detail->dd2BdT2));
  }
}

// ---------------------------------------------------------------------------------------------
// Density search and run status.

TEST(Aga8Status, DensitySearchOutcomes) {
  struct Case {
    const char* name;
    int component;
    double Tf_K, Pf_Pa;
    int32_t status;
    bool densityZero;
  };
  const Case cases[] = {
      {"MethaneNormal", kMethane, 300.0, 5.0e6, NORMAL, false},
      {"ZeroFlowingPressure", kMethane, 300.0, 0.0, NEGATIVE_DENSITY_DERIVATIVE, true},
      {"NegativeFlowingPressure", kMethane, 300.0, -1.0e5, NEGATIVE_DENSITY_DERIVATIVE, true},
      {"PropaneLiquidSide", kPropane, 200.0, 1.0e6, NEGATIVE_DENSITY_DERIVATIVE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DetailPtr detail = makeDetail();
    NGParSTRUCT gas = pureGas(c.component, c.Tf_K, c.Pf_Pa);
    gas.lStatus = GENERAL_CALCULATION_FAILURE;  // a search overwrites any earlier status
    Detail_Run(detail.get(), &gas);
    EXPECT_EQ(gas.lStatus, c.status);
    if (c.densityZero) {
      EXPECT_EQ(gas.dDf, 0.0);
      EXPECT_EQ(gas.dZf, 1.0);
    }
  }
}

// Far below the method's range the refinement does not converge: 150 iterations, then 9004
// with the last evaluated density.
TEST(Aga8Status, RefinementIterationLimit) {
  DetailPtr detail = makeDetail();
  NGParSTRUCT gas = pureGas(kMethane, 50.0, 1.5e8);
  prepareState(detail.get(), &gas, 50.0);
  detail->dP = 150.0;  // [MPa]
  gas.lStatus = 0;
  Detail_ddetail(detail.get(), &gas);
  EXPECT_EQ(gas.lStatus, MAX_NUM_OF_ITERATIONS_EXCEEDED);
  const double pLast = detail->dPCalc;
  Detail_pdetail(detail.get(), detail->dRho);
  EXPECT_EQ(detail->dPCalc, pLast);
  EXPECT_GE(detail->dRho, detail->dRhoL);
  EXPECT_LE(detail->dRho, detail->dRhoH);
}

// A zero target pressure ends the bracketing after one evaluation with 9005 and density 0.
TEST(Aga8Status, ZeroTargetPressure) {
  DetailPtr detail = makeDetail();
  NGParSTRUCT gas = demoGas();
  prepareState(detail.get(), &gas, 288.15);
  detail->dP = 0.0;
  detail->dRho = 5.0;
  Detail_ddetail(detail.get(), &gas);
  EXPECT_EQ(gas.lStatus, NEGATIVE_DENSITY_DERIVATIVE);
  EXPECT_EQ(detail->dRho, 0.0);
}

// When the first trial density already gives more than the target pressure the bracket starts
// at zero density. Helium at 300 K and 50 MPa has |B| above 0.167 RT/P, so the first trial is
// 1.15 times the ideal-gas density.
TEST(Aga8Status, BracketFromZeroDensity) {
  DetailPtr detail = makeDetail();
  NGParSTRUCT gas = pureGas(19, 300.0, 5.0e7);
  prepareState(detail.get(), &gas, 300.0);
  detail->dP = 50.0;  // [MPa]
  ASSERT_GE(std::fabs(detail->dB), 0.167 * RGASKJ * 300.0 / 50.0);
  Detail_braket(detail.get(), &gas);
  EXPECT_EQ(gas.lStatus, NORMAL);
  EXPECT_EQ(detail->dRhoL, 0.0);
  EXPECT_EQ(detail->dPRhoL, 0.0);
  EXPECT_DOUBLE_EQ(detail->dRhoH, 1.15 / (300.0 * RGASKJ / 50.0));
  EXPECT_GT(detail->dPRhoH, 50.0);
}

// A failed base-state search is not hidden by a successful flowing-state search in the same
// run; a later run that succeeds reports NORMAL again.
TEST(Aga8Status, BaseFailureSurvivesFlowingSuccess) {
  DetailPtr detail = makeDetail();
  NGParSTRUCT gas = demoGas();
  gas.dPb = 0.0;
  Detail_Run(detail.get(), &gas);
  EXPECT_EQ(gas.lStatus, NEGATIVE_DENSITY_DERIVATIVE);
  EXPECT_EQ(gas.dDb, 0.0);
  EXPECT_EQ(gas.dZb, 1.0);

  DetailPtr fresh = makeDetail();
  NGParSTRUCT good = demoGas();
  Detail_Run(fresh.get(), &good);
  EXPECT_EQ(gas.dZf, good.dZf);  // the flowing state itself is sound
  EXPECT_EQ(gas.dDf, good.dDf);

  gas.dPb = 101325.0;
  Detail_Run(detail.get(), &gas);
  EXPECT_EQ(gas.lStatus, NORMAL);
  EXPECT_EQ(gas.dZb, good.dZb);
}

// A non-positive compressibility factor: 9003, force flag cleared, Fpv left alone; the next
// run with unchanged inputs recomputes nothing and reports 9003 again.
TEST(Aga8Status, GeneralCalculationFailure) {
  DetailPtr detail = makeDetail();
  NGParSTRUCT gas = demoGas();
  gas.dTf = std::numeric_limits<double>::quiet_NaN();
  gas.dFpv = -7.0;
  Detail_Run(detail.get(), &gas);
  EXPECT_EQ(gas.lStatus, GENERAL_CALCULATION_FAILURE);
  EXPECT_EQ(gas.bForceUpdate, 0);
  EXPECT_EQ(gas.dFpv, -7.0);
  gas.lStatus = 0;
  Detail_Run(detail.get(), &gas);
  EXPECT_EQ(gas.lStatus, GENERAL_CALCULATION_FAILURE);

  // Far outside the range the equation of state gives Z < 0 with a finite density.
  NGParSTRUCT cold = pureGas(kMethane, 50.0, 1.5e8);
  Detail_Run(detail.get(), &cold);
  EXPECT_EQ(cold.lStatus, GENERAL_CALCULATION_FAILURE);
  EXPECT_LT(cold.dZf, 0.0);
}

// A record entering with the bracketing marker 9006 skips the density limit and doubles the
// step; the search still ends in NORMAL at the same density.
TEST(Aga8Status, RecordEnteringWithBracketMarker) {
  DetailPtr detail = makeDetail();
  NGParSTRUCT normal = demoGas();
  Detail_Run(detail.get(), &normal);
  for (double Pf_Pa : {1578100.0, 3.0e7}) {
    SCOPED_TRACE(Pf_Pa);
    NGParSTRUCT marked = demoGas();
    NGParSTRUCT plain = demoGas();
    marked.dPf = plain.dPf = Pf_Pa;
    marked.lStatus = MAX_DENSITY_IN_BRAKET_EXCEEDED;
    DetailPtr a = makeDetail();
    DetailPtr b = makeDetail();
    Detail_Run(a.get(), &marked);
    Detail_Run(b.get(), &plain);
    EXPECT_EQ(marked.lStatus, NORMAL);
    EXPECT_NEAR(marked.dDf, plain.dDf, 2e-6 * plain.dDf);
  }
}

// Bad input never crashes or hangs and never leaves the bracketing marker behind.
TEST(Aga8Status, BadInputEndsWithAStatus) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    int component;  // -1: leave the composition as it is
    double fraction;
    double Tf_K, Pf_Pa, Tb_K, Pb_Pa;
  };
  const Case cases[] = {
      {"NaNFraction", 3, nan, 288.15, 1578100.0, 293.15, 101325.0},
      {"InfiniteFraction", 3, inf, 288.15, 1578100.0, 293.15, 101325.0},
      {"NegativeInfiniteFraction", 3, -inf, 288.15, 1578100.0, 293.15, 101325.0},
      {"NegativeFraction", 3, -0.5, 288.15, 1578100.0, 293.15, 101325.0},
      {"AllZero", -2, 0.0, 288.15, 1578100.0, 293.15, 101325.0},
      {"AllNegative", -3, -0.1, 288.15, 1578100.0, 293.15, 101325.0},
      {"NaNPressure", -1, 0.0, 288.15, nan, 293.15, nan},
      {"InfinitePressure", -1, 0.0, 288.15, inf, 293.15, inf},
      {"NegativeInfinitePressure", -1, 0.0, 288.15, -inf, 293.15, -inf},
      {"HugePressure", -1, 0.0, 288.15, 1e300, 293.15, 1e250},
      {"TinyPressure", -1, 0.0, 288.15, 1e-300, 293.15, 1e-300},
      {"NaNTemperature", -1, 0.0, nan, 1578100.0, nan, 101325.0},
      {"InfiniteTemperature", -1, 0.0, inf, 1578100.0, inf, 101325.0},
      {"ZeroTemperature", -1, 0.0, 0.0, 1578100.0, 0.0, 101325.0},
      {"NegativeTemperature", -1, 0.0, -100.0, 1578100.0, -5.0, 101325.0},
      {"HugeTemperature", -1, 0.0, 1e300, 1578100.0, 1e300, 101325.0},
      {"TinyTemperature", -1, 0.0, 1e-300, 1578100.0, 1e-300, 101325.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DetailPtr detail = makeDetail();
    NGParSTRUCT gas = demoGas();
    if (c.component >= 0) gas.adMixture[c.component] = c.fraction;
    if (c.component <= -2)
      for (double& x : gas.adMixture) x = c.fraction;
    gas.dTf = c.Tf_K;
    gas.dPf = c.Pf_Pa;
    gas.dTb = c.Tb_K;
    gas.dPb = c.Pb_Pa;
    for (int run = 0; run < 2; ++run) {
      Detail_Run(detail.get(), &gas);
      Detail_dhvMol(detail.get(), &gas);
      Detail_dZdT(detail.get(), gas.dDf);
      Detail_d2ZdT2(detail.get(), gas.dDf);
      Detail_dZdD(detail.get(), gas.dDf);
      EXPECT_TRUE(gas.lStatus == NORMAL || gas.lStatus == GENERAL_CALCULATION_FAILURE ||
                  gas.lStatus == MAX_NUM_OF_ITERATIONS_EXCEEDED ||
                  gas.lStatus == NEGATIVE_DENSITY_DERIVATIVE)
          << gas.lStatus;
      gas.bForceUpdate = 1;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Run cycle: force flag and cache keys.

class Aga8Cache : public ::testing::Test {
 protected:
  static constexpr double kStale = -123.0;  // marks a result the run must not rewrite

  void SetUp() override {
    detail_ = makeDetail();
    gas_ = demoGas();
    Detail_Run(detail_.get(), &gas_);
    ASSERT_EQ(gas_.lStatus, NORMAL);
    ASSERT_EQ(gas_.bForceUpdate, 1);
    first_ = gas_;
  }
  void markResults() {
    gas_.dDb = gas_.dRhob = gas_.dRD_Real = gas_.dRD_Ideal = kStale;
    gas_.dDf = gas_.dRhof = kStale;
    gas_.lStatus = 4711;
    gas_.bForceUpdate = 0;
  }
  bool baseRecomputed() const { return gas_.dDb != kStale; }
  bool flowingRecomputed() const { return gas_.dDf != kStale; }

  DetailPtr detail_;
  NGParSTRUCT gas_{};
  NGParSTRUCT first_{};
};

TEST_F(Aga8Cache, ForcedRunRepeatsTheResults) {
  Detail_Run(detail_.get(), &gas_);
  EXPECT_EQ(gas_.bForceUpdate, 1);
  EXPECT_EQ(gas_.lStatus, first_.lStatus);
  EXPECT_EQ(gas_.dMrx, first_.dMrx);
  EXPECT_EQ(gas_.dZb, first_.dZb);
  EXPECT_EQ(gas_.dZf, first_.dZf);
  EXPECT_EQ(gas_.dDb, first_.dDb);
  EXPECT_EQ(gas_.dDf, first_.dDf);
  EXPECT_EQ(gas_.dRhob, first_.dRhob);
  EXPECT_EQ(gas_.dRhof, first_.dRhof);
  EXPECT_EQ(gas_.dFpv, first_.dFpv);
  EXPECT_EQ(gas_.dRD_Real, first_.dRD_Real);
}

TEST_F(Aga8Cache, UnchangedInputsRecomputeOnlyFpv) {
  markResults();
  gas_.dZb = 4.0;
  gas_.dZf = 1.0;
  Detail_Run(detail_.get(), &gas_);
  EXPECT_FALSE(baseRecomputed());
  EXPECT_FALSE(flowingRecomputed());
  EXPECT_EQ(gas_.dFpv, 2.0);
  EXPECT_EQ(gas_.lStatus, 4711);
  EXPECT_EQ(gas_.bForceUpdate, 0);
}

TEST_F(Aga8Cache, BasePressureTolerance) {
  markResults();
  gas_.dPb += 0.0009765625;  // 2^-10 Pa, added exactly; just below the 0.001 Pa tolerance
  Detail_Run(detail_.get(), &gas_);
  EXPECT_FALSE(baseRecomputed());
  EXPECT_EQ(gas_.bForceUpdate, 0);

  gas_.dPb += 1.0;
  Detail_Run(detail_.get(), &gas_);
  EXPECT_TRUE(baseRecomputed());
  EXPECT_TRUE(flowingRecomputed());  // the base step sets the flag
  EXPECT_EQ(gas_.bForceUpdate, 1);
  EXPECT_EQ(gas_.dZf, first_.dZf);
  EXPECT_EQ(gas_.lStatus, NORMAL);
}

TEST_F(Aga8Cache, FlowingTemperatureChange) {
  markResults();
  gas_.dTf += 5.0;
  Detail_Run(detail_.get(), &gas_);
  EXPECT_FALSE(baseRecomputed());
  EXPECT_EQ(gas_.dRD_Real, kStale);
  EXPECT_TRUE(flowingRecomputed());
  EXPECT_EQ(gas_.bForceUpdate, 1);

  DetailPtr fresh = makeDetail();
  NGParSTRUCT expected = demoGas();
  expected.dTf += 5.0;
  Detail_Run(fresh.get(), &expected);
  EXPECT_EQ(gas_.dZf, expected.dZf);
}

TEST_F(Aga8Cache, FlowingPressureChangeAlone) {
  markResults();
  gas_.dPf = 3.0e6;
  Detail_Run(detail_.get(), &gas_);
  EXPECT_FALSE(baseRecomputed());
  EXPECT_TRUE(flowingRecomputed());
  EXPECT_EQ(gas_.bForceUpdate, 0);
  EXPECT_EQ(gas_.lStatus, NORMAL);

  DetailPtr fresh = makeDetail();
  NGParSTRUCT expected = demoGas();
  expected.dPf = 3.0e6;
  Detail_Run(fresh.get(), &expected);
  EXPECT_EQ(gas_.dZf, expected.dZf);
  EXPECT_EQ(gas_.dRhof, expected.dRhof);
}

// Methane 0.5 with CO2 0.25 and water 0.25 has the same weighted signature (3.75) as methane
// 0.5 with ethane 0.25 and propane 0.25; the switch must still recharacterize the mixture.
TEST(Aga8CompositionChange, EqualSignatureIsStillAChange) {
  double first[NUMBEROFCOMPONENTS] = {};
  first[kMethane] = 0.5;
  first[2] = 0.25;
  first[kWater] = 0.25;
  double second[NUMBEROFCOMPONENTS] = {};
  second[kMethane] = 0.5;
  second[3] = 0.25;
  second[kPropane] = 0.25;

  DetailPtr detail = makeDetail();
  NGParSTRUCT gas = makeGas(first, 400.0, 2.0e6);
  Detail_Run(detail.get(), &gas);
  EXPECT_EQ(detail->dOldMixID, 3.75);
  gas.bForceUpdate = 0;
  std::memcpy(gas.adMixture, second, sizeof second);
  Detail_Run(detail.get(), &gas);
  EXPECT_EQ(detail->dOldMixID, 3.75);

  DetailPtr fresh = makeDetail();
  NGParSTRUCT expected = makeGas(second, 400.0, 2.0e6);
  Detail_Run(fresh.get(), &expected);
  EXPECT_EQ(gas.dMrx, expected.dMrx);
  EXPECT_EQ(gas.dZf, expected.dZf);
  EXPECT_EQ(gas.dZb, expected.dZb);
  EXPECT_EQ(gas.dRhof, expected.dRhof);

  NGParSTRUCT back = gas;
  std::memcpy(back.adMixture, first, sizeof first);
  EXPECT_EQ(Detail_compositionchange(detail.get(), &back), 1);
  EXPECT_EQ(Detail_compositionchange(detail.get(), &back), 0);
}

TEST(Aga8CompositionChange, ZeroAndNaNCompositions) {
  DetailPtr detail = makeDetail();
  NGParSTRUCT gas;
  std::memset(&gas, 0, sizeof gas);
  EXPECT_EQ(Detail_compositionchange(detail.get(), &gas), 0);  // fresh object, all zero
  gas.adMixture[3] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Detail_compositionchange(detail.get(), &gas), 1);
  EXPECT_EQ(Detail_compositionchange(detail.get(), &gas), 1);  // NaN never equals itself
}

// ---------------------------------------------------------------------------------------------
// Molar heating values.

TEST(Aga8HeatingValues, DemonstrationGasAtCodeZeroAndDoubling) {
  DetailPtr detail = makeDetail();
  NGParSTRUCT gas = demoGas();
  gas.dCbtj = 0;
  gas.dHhvMol = gas.dLhvMol = 55.0;
  Detail_Run(detail.get(), &gas);  // the characterization clears both sums
  Detail_dhvMol(detail.get(), &gas);
  EXPECT_NEAR(gas.dHhvMol, aga8ref::kDemoHhvMol_kJPerMol, 0.5e-6);
  EXPECT_NEAR(gas.dLhvMol, aga8ref::kDemoLhvMol_kJPerMol, 0.5e-6);
  Detail_dhvMol(detail.get(), &gas);
  EXPECT_NEAR(gas.dHhvMol, 2.0 * aga8ref::kDemoHhvMol_kJPerMol, 1e-6);
  EXPECT_NEAR(gas.dLhvMol, 2.0 * aga8ref::kDemoLhvMol_kJPerMol, 1e-6);
}

TEST(Aga8HeatingValues, ReferenceCodes) {
  struct Row {
    int code;
    double hhv_kJPerMol, lhv_kJPerMol;
  };
  const Row rows[] = {{0, 892.97, 802.82}, {1, 891.56, 802.69}, {2, 891.09, 802.65},
                      {3, 0.0, 0.0},       {-1, 0.0, 0.0},      {7, 0.0, 0.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    DetailPtr detail = makeDetail();
    NGParSTRUCT gas = pureGas(kMethane, 288.15, 101325.0);
    gas.dCbtj = row.code;
    Detail_Run(detail.get(), &gas);
    Detail_dhvMol(detail.get(), &gas);
    EXPECT_EQ(gas.dHhvMol, row.hhv_kJPerMol);
    EXPECT_EQ(gas.dLhvMol, row.lhv_kJPerMol);
  }
}

TEST(Aga8HeatingValues, FractionsAsTheyStand) {
  double x[NUMBEROFCOMPONENTS] = {};
  x[kWater] = 0.5;
  x[8] = 0.49;  // carbon monoxide
  NGParSTRUCT gas = makeGas(x, 400.0, 101325.0);
  gas.dCbtj = 1;
  Detail_dhvMol(nullptr, &gas);
  EXPECT_NEAR(gas.dHhvMol, 0.5 * 44.43 + 0.49 * 282.91, 1e-12);
  EXPECT_NEAR(gas.dLhvMol, 0.49 * 282.91, 1e-12);
}

}  // namespace
