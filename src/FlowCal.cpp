#include "FlowCal.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "orifice_flow.h"
#include "result_status.h"

// The texts of this file are written in UTF-8 and compiled to GBK bytes.

namespace {

constexpr double kPi = 3.141592653589793;

// Absolute roughness K of the pipe types 0…11 [mm].
// clang-format off
constexpr double kPipeRoughness_mm[] = {
    /*  0 */ 0.029,
    /*  1 */ 0.075,
    /*  2 */ 0.075,
    /*  3 */ 0.075,
    /*  4 */ 0.1,
    /*  5 */ 0.15,
    /*  6 */ 1.0,
    /*  7 */ 2.1,
    /*  8 */ 0.04,
    /*  9 */ 0.15,
    /* 10 */ 0.13,
    /* 11 */ 0.25,
};
// clang-format on
static_assert(sizeof kPipeRoughness_mm / sizeof kPipeRoughness_mm[0] == 12, "12 pipe types");

// Linear expansion coefficient of the materials 0…14 [1e-6/K].
// clang-format off
constexpr double kExpansionCoefficient[] = {
    /*  0 */ 11.75,
    /*  1 */ 11.6,
    /*  2 */ 11.16,
    /*  3 */ 11.59,
    /*  4 */ 10.5,
    /*  5 */ 10.0,
    /*  6 */ 10.2,
    /*  7 */ 15.5,
    /*  8 */ 11.5,
    /*  9 */ 10.8,
    /* 10 */ 16.6,
    /* 11 */ 11.4,
    /* 12 */ 16.55,
    /* 13 */ 17.8,
    /* 14 */ 17.2,
};
// clang-format on
static_assert(sizeof kExpansionCoefficient / sizeof kExpansionCoefficient[0] == 15, "15 materials");
constexpr int kPipeTypes = sizeof kPipeRoughness_mm / sizeof kPipeRoughness_mm[0];
constexpr int kMaterials = sizeof kExpansionCoefficient / sizeof kExpansionCoefficient[0];

// Dynamic viscosity of natural gas: temperatures [K], absolute pressures [MPa] and the values
// [1e-8 Pa·s], one row per temperature, one column per pressure.
constexpr int kViscosityRows = 8;
constexpr int kViscosityColumns = 11;
constexpr double Dlndjs_Dlnd_T[kViscosityRows] = {258.15, 273.15, 288.15, 303.15,
                                                  318.15, 333.15, 348.15, 363.15};
constexpr double Dlndjs_Dlnd_P[kViscosityColumns] = {0.1, 1.0, 2.0, 3.0, 4.0, 5.0,
                                                     6.0, 7.0, 8.0, 9.0, 10.0};
// clang-format off
constexpr double Dlndjs_Dlnd_Data[kViscosityRows][kViscosityColumns] = {
    //          0.1     1     2     3     4     5     6     7     8     9    10 MPa
    /* 258.15 */ {976,  991, 1014, 1044, 1073, 1114, 1156, 1207, 1261, 1331, 1405},
    /* 273.15 */ {1027, 1040, 1063, 1091, 1118, 1151, 1185, 1230, 1276, 1331, 1389},
    /* 288.15 */ {1071, 1082, 1106, 1127, 1149, 1180, 1211, 1250, 1289, 1335, 1383},
    /* 303.15 */ {1123, 1135, 1153, 1174, 1195, 1224, 1253, 1289, 1324, 1366, 1409},
    /* 318.15 */ {1167, 1178, 1196, 1216, 1236, 1261, 1287, 1318, 1350, 1385, 1421},
    /* 333.15 */ {1213, 1224, 1239, 1257, 1275, 1297, 1320, 1346, 1373, 1403, 1435},
    /* 348.15 */ {1260, 1270, 1281, 1297, 1313, 1333, 1352, 1374, 1396, 1424, 1451},
    /* 363.15 */ {1303, 1312, 1323, 1338, 1352, 1372, 1391, 1412, 1432, 1456, 1482},
};
// clang-format on
constexpr double kViscosityTablePerMilliPascalSecond = 100000;  // 1e-8 Pa·s per mPa·s

constexpr double kMPa_Pa = 1e6;
constexpr double kkPa_Pa = 1e3;
constexpr double kCelsiusZero_K = 273.15;
constexpr double kDiameterReference_K = 293.15;  // bores are given at 20 °C
constexpr double kStandardAtmosphere_Pa = 101325.0;
constexpr double kMicro = 1e-6;

// Fixed-point text of any finite double with up to 5 decimals: sign, 309 integer digits,
// point, decimals and the terminating null.
constexpr int kMaxDigits = 5;
constexpr int kFixedTextSize = 1 + (DBL_MAX_10_EXP + 1) + 1 + kMaxDigits + 1;

// Base temperature [K] and pressure [Pa] of a reference-condition code of the conversions;
// both 0 for an unknown code.
struct BaseConditions {
  double T_K;
  double p_Pa;
};

BaseConditions conversionBase(int Cbtj) {
  switch (Cbtj) {
    case 0: return {293.15, kStandardAtmosphere_Pa};
    case 1: return {288.15, kStandardAtmosphere_Pa};
    case 2: return {273.15, kStandardAtmosphere_Pa};
    case 3: return {288.7055555, kStandardAtmosphere_Pa};  // 60 °F at one standard atmosphere
    default: return {0.0, 0.0};
  }
}

// Orifice volume flow at flowing conditions (ISO 5167-2):
//   qv = C·ε·(π/4)·d²·sqrt(2·Δp/ρ)/sqrt(1 − β⁴)     [m³/s]
// written as sqrt(2Δp/((1 − β⁴)ρ))·(d²·(factor·π)/4) with factor = C·ε (or E·C·ε).
double orificeVolumeFlow(double deltaP, double beta, double rho, double d, double factor) {
  return std::sqrt((deltaP + deltaP) / ((1 - std::pow(beta, 4)) * rho)) *
         (std::pow(d, 2) * (factor * kPi) / 4);
}

}  // namespace

// Velocity of approach factor: E = 1/sqrt(1 − β⁴).
double calculateE(double beta) { return 1 / std::sqrt(1 - std::pow(beta, 4)); }

// Relative density factor: FG = 1/sqrt(Gr), Gr the real relative density.
double calculateFG(double dRD_Real) { return 1 / std::sqrt(dRD_Real); }

// Flowing temperature factor: FT = sqrt(Tb/Tf), both [K].
double calculateFT(double dTb_M, double dTf) { return std::sqrt(dTb_M / dTf); }

// Expansibility factor of an orifice plate (ISO 5167-2:2003):
//   ε = 1 − (0.351 + 0.256·β⁴ + 0.93·β⁸)·(1 − (p2/p1)^(1/κ)),  p2/p1 = (p1 − Δp)/p1
double calculateEpsilon(double dPf, double dDp, double beta, double dKappa) {
  const double tau = (dPf - dDp) / dPf;
  double polynomial = 0.256 * std::pow(beta, 4) + 0.351;
  polynomial += 0.93 * std::pow(beta, 8);
  return 1 - polynomial * (1 - std::pow(tau, 1 / dKappa));
}

// Isentropic exponent from the flowing compressibility factor Z with the fixed heat-capacity
// ratio γ = 1.3:  κ = γ / (1 − (γ − 1)·(1/Z − 1))
double calculateKappa(double dZf) {
  const double gamma = 1.3;
  const double Z = dZf;
  return gamma / (1 - (gamma - 1) * (1 / Z - 1));
}

// Pipe Reynolds number: ReD = 4·qv·ρ/(π·D·μ), qv [m³/s], D [m], ρ [kg/m³], μ [mPa·s].
double calculateReD(double Qf, double D, double rho, double mu) {
  return (Qf * 4 * rho * 1000) / (D * kPi * mu);
}

// Discharge coefficient of an orifice plate, Reader-Harris/Gallagher equation (ISO 5167-2:2003):
//   C = 0.5961 + 0.0261β² − 0.216β⁸ + 0.000521(10⁶β/ReD)^0.7
//       + (0.0188 + 0.0063A)β^3.5(10⁶/ReD)^0.3
//       + (0.043 + 0.080e^(−10L1) − 0.123e^(−7L1))(1 − 0.11A)β⁴/(1 − β⁴)
//       − 0.031(M'2 − 0.8M'2^1.1)β^1.3,
//   A = (19000β/ReD)^0.8,  M'2 = 2L'2/(1 − β),
// plus 0.011(0.75 − β)(2.8 − D/25.4) for D < 71.12 mm.  D_mm [mm].
double calculateCd(double beta, double ReD, double D_mm, int ptMode) {
  double L1 = 0;
  double L2 = 0;
  switch (ptMode) {
    case 0:  // flange tappings: 25.4 mm from either face
      L1 = 25.4 / D_mm;
      L2 = 25.4 / D_mm;
      break;
    case 1:  // corner tappings
      L1 = 0;
      L2 = 0;
      break;
    case 2:  // D and D/2 tappings
      L1 = 1;
      L2 = 0.47;
      break;
    default:
      std::fprintf(stderr, "未知取压方式: %d\n", ptMode);
      return FLOW_CALC_ERROR;
  }

  const double beta4 = std::pow(beta, 4);
  const double term1 = (0.0261 * std::pow(beta, 2) + 0.5961) - 0.216 * std::pow(beta, 8);
  const double term2 = 0.000521 * std::pow(beta * 1000000 / ReD, 0.7);
  const double A = std::pow(beta * 19000 / ReD, 0.8);
  const double term3 =
      std::pow(beta, 3.5) * (0.0063 * A + 0.0188) * std::pow(1000000 / ReD, 0.3);
  const double term4 = beta4 *
                       ((0.08 * std::exp(-10 * L1) + 0.043) - 0.123 * std::exp(-7 * L1)) *
                       (1 - 0.11 * A) / (1 - beta4);
  const double M2 = 2 * L2 / (1 - beta);
  const double term5 = std::pow(beta, 1.3) * (-0.031) * (M2 - 0.8 * std::pow(M2, 1.1));

  double Cd = term1 + term2 + term3 + term4 + term5;
  if (D_mm < 71.12) {
    Cd += 0.011 * (0.75 - beta) * (2.8 - D_mm / 25.4);
  }
  return Cd;
}

// Absolute roughness of a pipe type [mm].
double calculateK(int dPipeType) {
  if (dPipeType < 0 || dPipeType > 11) {
    std::fprintf(stderr, "未知管道类型: %d\n", dPipeType);
    return FLOW_CALC_ERROR;
  }
  return kPipeRoughness_mm[dPipeType];
}

// Roughness correction of the discharge coefficient; K and D_pipe in one unit:
//   G = 1 for K/D ≤ 0.0004, otherwise G = 1 + (0.011/C)·sqrt(10⁶·K/D − 400)
double calculateRoughnessFactor(double D_pipe, double K, double C) {
  const double K_over_D = K / D_pipe;
  if (K_over_D <= 0.0004) {
    return 1;
  }
  const double term = K_over_D * 1000000 - 400;
  return std::sqrt(term) * (0.011 / C) + 1;
}

// Linear expansion coefficient of a material [1e-6/K]; 0 for an unknown code.
double CaiLiaoPzxs(const int tempCaiLiao) {
  if (tempCaiLiao < 0 || tempCaiLiao > 14) {
    return 0;
  }
  return kExpansionCoefficient[tempCaiLiao];
}

// Dynamic viscosity of natural gas by bilinear interpolation in pressure [MPa, absolute] and
// temperature [K], clamped to the table [mPa·s].
double Dlndjs(double tempP_jy, double tempT) {
  const double* T = Dlndjs_Dlnd_T;
  const double* P = Dlndjs_Dlnd_P;

  if (tempT < T[0]) tempT = T[0];
  if (tempT > T[kViscosityRows - 1]) tempT = T[kViscosityRows - 1];
  if (tempP_jy < P[0]) tempP_jy = P[0];
  if (tempP_jy > P[kViscosityColumns - 1]) tempP_jy = P[kViscosityColumns - 1];

  // First cell whose closed interval holds the value: an inner grid point falls into the
  // lower cell, at its upper edge.
  int m = 0;
  for (int i = 0; i < kViscosityRows - 1; ++i) {
    if (T[i] <= tempT && tempT <= T[i + 1]) {
      m = i;
      break;
    }
  }
  int n = 0;
  for (int i = 0; i < kViscosityColumns - 1; ++i) {
    if (P[i] <= tempP_jy && tempP_jy <= P[i + 1]) {
      n = i;
      break;
    }
  }

  const double dP = P[n + 1] - P[n];
  const double ky = dP == 0 ? 0 : (tempP_jy - P[n]) / dP;
  const double dT = T[m + 1] - T[m];
  const double kx = dT == 0 ? 0 : (tempT - T[m]) / dT;

  const double s1 = Dlndjs_Dlnd_Data[m][n] +
                    (Dlndjs_Dlnd_Data[m][n + 1] - Dlndjs_Dlnd_Data[m][n]) * ky;
  const double s2 = Dlndjs_Dlnd_Data[m + 1][n] +
                    (Dlndjs_Dlnd_Data[m + 1][n + 1] - Dlndjs_Dlnd_Data[m + 1][n]) * ky;
  return ((s2 - s1) * kx + s1) / kViscosityTablePerMilliPascalSecond;
}

// value rounded to digits decimals (0 means 4) through its fixed-point text.
double format_double(double value, int digits) {
  if (digits == 0) {
    digits = 4;
  }
  if (digits < 1 || digits > kMaxDigits) {
    static const char kMessage[] = "Error: Invalid digit value (must be 1-5 or 0 for default)\n";
    std::fwrite(kMessage, 1, sizeof kMessage - 1, stderr);
    return std::numeric_limits<double>::quiet_NaN();
  }
  char buffer[kFixedTextSize];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
  return std::strtod(buffer, nullptr);
}

namespace {

// True when the tapping mode, the pipe type and both material codes are in their tables.
bool knownCodes(const FlowParSTRUCT& f) {
  const auto in = [](int code, int last) { return code >= 0 && code <= last; };
  return in(f.dPtmode, 2) && in(f.dPipeType, kPipeTypes - 1) && in(f.dPipeMaterial, kMaterials - 1) &&
         in(f.dOrificeMaterial, kMaterials - 1);
}

// True when every result that OFlowCal writes into the flow record is a finite number.
bool flowResultsFinite(const FlowParSTRUCT& f) {
  const double results[] = {f.dFpv,   f.dOrificeD, f.dPipeD, f.dBeta, f.dE,  f.dFG,
                            f.dFT,    f.dKappa,    f.dDViscosity, f.dDExpCoefficient, f.dVFlowf,
                            f.dCd,    f.dRoughNessPipe, f.dRnPipe, f.dVFlowb, f.dMFlowb,
                            f.dEFlowb, f.dVelocityFlow};
  for (double r : results)
    if (!std::isfinite(r)) return false;
  return true;
}

}  // namespace

// Orifice meter: converts the flow record to Pa and K, fills the gas record through the AGA 8
// and AGA 10 engine, corrects the bores for thermal expansion, iterates the discharge
// coefficient with the pipe Reynolds number and writes the flows; gasStep fills the gas record
// (OFlowCal: Crit with a plenum velocity of 0).
void pelorixOrificeFlow(FlowParSTRUCT* ptFlowPar, NGParSTRUCT* ptNGPar,
                        void (*gasStep)(NGParSTRUCT*, void*), void* context) {
  FlowParSTRUCT& flow = *ptFlowPar;
  NGParSTRUCT& gas = *ptNGPar;

  const double tempPatm = flow.dPatm * kMPa_Pa;
  const double tempPf = flow.dPf * kMPa_Pa;
  const double tempDP = flow.dDp * kkPa_Pa;
  const double tempTf = flow.dTf + kCelsiusZero_K;

  flow.dPf = flow.dPfType == 0 ? tempPatm + tempPf : tempPf;  // gauge or absolute
  gas.dPf = flow.dPf;
  flow.dDp = tempDP;
  flow.dTf = tempTf;
  gas.dTf = tempTf;

  // Base conditions of codes 0, 1, 2; for any other code the caller's values stay.
  gas.dCbtj = flow.dCbtj;
  constexpr double kBaseTemperature_K[] = {293.15, 288.15, 273.15};
  if (flow.dCbtj >= 0 && flow.dCbtj <= 2) {
    gas.dPb = kStandardAtmosphere_Pa;
    flow.dPb_M = kStandardAtmosphere_Pa;
    gas.dTb = kBaseTemperature_K[flow.dCbtj];
    flow.dTb_M = kBaseTemperature_K[flow.dCbtj];
  }

  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    gas.adMixture[i] = flow.dNG_Compents[i] / 100;
  }

  gasStep(ptNGPar, context);
  pelorix::status::reportUnsoundGasResults(ptNGPar, true);  // a gas step of any method

  // Coefficients.
  flow.dFpv = format_double(gas.dFpv, 4);
  flow.dOrificeD = format_double(
      (CaiLiaoPzxs(flow.dOrificeMaterial) * kMicro * (flow.dTf - kDiameterReference_K) + 1) *
          flow.dOrificeD,
      2);
  flow.dPipeD = format_double(
      (CaiLiaoPzxs(flow.dPipeMaterial) * kMicro * (flow.dTf - kDiameterReference_K) + 1) *
          flow.dPipeD,
      2);
  flow.dBeta = format_double(flow.dOrificeD / flow.dPipeD, 4);
  flow.dE = format_double(calculateE(flow.dBeta), 4);
  flow.dFG = format_double(calculateFG(gas.dRD_Real), 4);
  flow.dFT = format_double(calculateFT(flow.dTb_M, flow.dTf), 4);
  flow.dKappa = format_double(calculateKappa(gas.dZf), 4);
  flow.dDViscosity = format_double(Dlndjs(flow.dPf / kMPa_Pa, flow.dTf), 5);
  flow.dDExpCoefficient =
      format_double(calculateEpsilon(flow.dPf, flow.dDp, flow.dBeta, flow.dKappa), 4);

  // Starting value of the iteration, with C = 0.6 and the extra factor E.
  const double D = flow.dPipeD / 1000;     // [m]
  const double d = flow.dOrificeD / 1000;  // [m]
  const double beta = flow.dBeta;
  const double P1 = flow.dPf;
  const double deltaP = flow.dDp;
  const double Tf = flow.dTf;
  const double C_initial = 0.6;

  const double Qf_initial = orificeVolumeFlow(deltaP, beta, gas.dRhof, d,
                                              flow.dE * C_initial * flow.dDExpCoefficient);
  flow.dVFlowf = Qf_initial;

  double currentC = C_initial;
  const double tolerance = 1e-6;
  double currentReD = calculateReD(Qf_initial, D, gas.dRhof, flow.dDViscosity);
  int iter = 0;

  // Discharge coefficient against the Reynolds number, until C changes by less than the
  // tolerance (relative) or after MAX_NUM_OF_ITERATIONS + 1 passes.
  const int maxIter = MAX_NUM_OF_ITERATIONS;
  double prevC = 0;
  do {
    prevC = currentC;
    currentC = calculateCd(beta, currentReD, flow.dPipeD, flow.dPtmode);
    const double Qf =
        orificeVolumeFlow(deltaP, beta, gas.dRhof, d, flow.dDExpCoefficient * currentC);
    flow.dVFlowf = Qf;
    currentReD = calculateReD(Qf, D, gas.dRhof, flow.dDViscosity);
    ++iter;
    if (iter > maxIter) {
      std::fputc('\n', stderr);
      break;
    }
  } while (std::fabs(currentC - prevC) / currentC > tolerance);
  const bool converged = std::fabs(currentC - prevC) / currentC <= tolerance;

  // Results: the roughness correction reaches only the reported discharge coefficient.
  const double K = calculateK(flow.dPipeType);
  const double G_me = calculateRoughnessFactor(flow.dPipeD, K, currentC);
  const double C_corrected = currentC * G_me;
  flow.dCd = C_corrected;
  flow.dRoughNessPipe = G_me;
  flow.dRnPipe = currentReD;

  // Volume flow at base conditions: qb = qf·(Zb/Zf)·(p1/pb)·(Tb/Tf), Zb/Zf = Fpv².
  const double Qn = flow.dVFlowf * (flow.dFpv * flow.dFpv * P1 / flow.dPb_M) * flow.dTb_M / Tf;
  flow.dVFlowb = Qn;
  flow.dMFlowb = Qn * gas.dRhob;  // [kg/s]
  // Energy flow: base volume flow times the real molar density at base conditions times the
  // molar superior heating value, m³/s · mol/dm³ · kJ/mol = MJ/s.
  flow.dEFlowb = Qn * gas.dHhvMol * gas.dDb;
  flow.dVelocityFlow = flow.dVFlowf / (std::pow(flow.dPipeD / 2000, 2) * kPi);  // [m/s]

  // What the flow could not compute goes into the gas record's status, unless the gas
  // calculation already reported a failure there.
  if (gas.lStatus == NORMAL) {
    if (!knownCodes(flow))
      gas.lStatus = FLOW_CALC_ERROR;
    else if (!converged || !flowResultsFinite(flow))
      gas.lStatus = FLOW_CALC_DIEDAI_ERROR;
  }
}

void OFlowCal(FlowParSTRUCT* ptFlowPar, NGParSTRUCT* ptNGPar) {
  pelorixOrificeFlow(ptFlowPar, ptNGPar, [](NGParSTRUCT* gas, void*) { Crit(gas, 0); }, nullptr);
}

// Permanent pressure loss of a restriction, in the unit of tempDp:
//   Δϖ = Δp·(sqrt(1 − β) − Cβ²)/(sqrt(1 − β) + Cβ²)
double YaLiSunShi(double tempLiuChuXiShu, double tempZjb, double tempDp, int JieLiuZhuangZhi) {
  double ylss = 0;
  if (static_cast<unsigned>(JieLiuZhuangZhi) <= 2) {
    const double C = tempLiuChuXiShu;
    const double beta = tempZjb;
    ylss = ((std::sqrt(1 - beta) - C * std::pow(beta, 2)) * tempDp) /
           (C * std::pow(beta, 2) + std::sqrt(1 - beta));
  }
  return ylss;
}

// Volume flow at working conditions: qf = qb·(pb/pf)·(Tf/Tb)·(Zf/Zb); Pf [Pa], Tf [K].
double FlowConvert_BaseToWork(double Pf, double Tf, double Zb, double Zf, double FlowBase,
                              int Cbtj) {
  const BaseConditions base = conversionBase(Cbtj);
  return FlowBase * base.p_Pa * Tf * Zf / Pf / base.T_K / Zb;
}

// Volume flow at base conditions: qb = qf·(pf/pb)·(Tb/Tf)·(Zb/Zf); Pf [Pa], Tf [K].
double FlowConvert_WorkToBase(double Pf, double Tf, double Zb, double Zf, double FlowWork,
                              int Cbtj) {
  const BaseConditions base = conversionBase(Cbtj);
  return FlowWork * Pf * base.T_K * Zb / base.p_Pa / Tf / Zf;
}
