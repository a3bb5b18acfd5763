// ISO 5167-2 orifice meters: the equations of the flow, the discharge coefficient and its
// roughness correction, the tables of pipe roughness, material expansion and gas viscosity, and
// the volume conversions between base and working conditions.
#include "orifice.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "constants.h"

namespace pelorix::orifice {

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
static_assert(kPipeTypes == sizeof kPipeRoughness_mm / sizeof kPipeRoughness_mm[0], "pipe types");
static_assert(kMaterials == sizeof kExpansionCoefficient / sizeof kExpansionCoefficient[0], "materials");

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

constexpr double kStandardAtmosphere_Pa = kernel::kStandardAtmosphere_Pa;

// Fixed-point text of any finite double with up to 5 decimals: sign, 309 integer digits,
// point, decimals and the terminating null.

constexpr int kFixedTextSize = 1 + (DBL_MAX_10_EXP + 1) + 1 + kMaxDecimals + 1;

// Base temperature [K] and pressure [Pa] of a reference-condition code of the conversions;
// both 0 for an unknown code.
struct BaseConditions {
  double T_K;
  double p_Pa;
};

BaseConditions conversionBase(int Cbtj) {
  if (const kernel::ReferenceCondition* r = kernel::referenceCondition(Cbtj)) return {r->Tb_K, r->Pb_Pa};
  if (Cbtj == 3) return {kernel::kSixtyFahrenheit_K, kStandardAtmosphere_Pa};
  return {0.0, 0.0};
}

}  // namespace

double volumeFlow(double deltaP, double beta, double rho, double d, double factor) {
  return std::sqrt((deltaP + deltaP) / ((1 - std::pow(beta, 4)) * rho)) *
         (std::pow(d, 2) * (factor * kPi) / 4);
}

// Velocity of approach factor: E = 1/sqrt(1 − β⁴).
double velocityOfApproach(double beta) { return 1 / std::sqrt(1 - std::pow(beta, 4)); }

// Relative density factor: FG = 1/sqrt(Gr), Gr the real relative density.
double relativeDensityFactor(double dRD_Real) { return 1 / std::sqrt(dRD_Real); }

// Flowing temperature factor: FT = sqrt(Tb/Tf), both [K].
double temperatureFactor(double dTb_M, double dTf) { return std::sqrt(dTb_M / dTf); }

// Expansibility factor of an orifice plate (ISO 5167-2:2003):
//   ε = 1 − (0.351 + 0.256·β⁴ + 0.93·β⁸)·(1 − (p2/p1)^(1/κ)),  p2/p1 = (p1 − Δp)/p1
double expansibility(double dPf, double dDp, double beta, double dKappa) {
  const double tau = (dPf - dDp) / dPf;
  double polynomial = 0.256 * std::pow(beta, 4) + 0.351;
  polynomial += 0.93 * std::pow(beta, 8);
  return 1 - polynomial * (1 - std::pow(tau, 1 / dKappa));
}

// Isentropic exponent from the flowing compressibility factor Z with the fixed heat-capacity
// ratio γ = 1.3:  κ = γ / (1 − (γ − 1)·(1/Z − 1))
double kappaOfZ(double dZf) {
  const double gamma = 1.3;
  const double Z = dZf;
  return gamma / (1 - (gamma - 1) * (1 / Z - 1));
}

// Pipe Reynolds number: ReD = 4·qv·ρ/(π·D·μ), qv [m³/s], D [m], ρ [kg/m³], μ [mPa·s].
double reynolds(double Qf, double D, double rho, double mu) {
  return (Qf * 4 * rho * 1000) / (D * kPi * mu);
}

bool tappings(int ptMode, double D_mm, Tappings* out) {
  switch (ptMode) {
    case 0:  // flange tappings: 25.4 mm from either face
      *out = {25.4 / D_mm, 25.4 / D_mm};
      return true;
    case 1:  // corner tappings
      *out = {0, 0};
      return true;
    case 2:  // D and D/2 tappings
      *out = {1, 0.47};
      return true;
    default:
      return false;
  }
}

// Discharge coefficient of an orifice plate, Reader-Harris/Gallagher equation (ISO 5167-2:2003):
//   C = 0.5961 + 0.0261β² − 0.216β⁸ + 0.000521(10⁶β/ReD)^0.7
//       + (0.0188 + 0.0063A)β^3.5(10⁶/ReD)^0.3
//       + (0.043 + 0.080e^(−10L1) − 0.123e^(−7L1))(1 − 0.11A)β⁴/(1 − β⁴)
//       − 0.031(M'2 − 0.8M'2^1.1)β^1.3,
//   A = (19000β/ReD)^0.8,  M'2 = 2L'2/(1 − β),
// plus 0.011(0.75 − β)(2.8 − D/25.4) for D < 71.12 mm.  D_mm [mm].
double dischargeCoefficient(double beta, double ReD, double D_mm, const Tappings& t) {
  const double L1 = t.L1;
  const double L2 = t.L2;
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

bool pipeRoughness(int dPipeType, double* K_mm) {
  if (dPipeType < 0 || dPipeType >= kPipeTypes) return false;
  *K_mm = kPipeRoughness_mm[dPipeType];
  return true;
}

// Roughness correction of the discharge coefficient; K and D_pipe in one unit:
//   G = 1 for K/D ≤ 0.0004, otherwise G = 1 + (0.011/C)·sqrt(10⁶·K/D − 400)
double roughnessFactor(double D_pipe, double K, double C) {
  const double K_over_D = K / D_pipe;
  if (K_over_D <= 0.0004) {
    return 1;
  }
  const double term = K_over_D * 1000000 - 400;
  return std::sqrt(term) * (0.011 / C) + 1;
}

namespace {

// Upper limits of the relative roughness of the upstream pipe for orifice plates with corner,
// flange and D and D/2 tappings, ISO 5167-2:2003 Table 3: 10⁴·Ra/D against β, linear between
// the tabulated β, the first value below β = 0.30 and the last above 0.75. Ra, the arithmetical
// mean deviation of the roughness profile, from the pipe's absolute (equivalent uniform sand)
// roughness K as Ra = K/π.
struct RoughnessLimit {
  double beta, limit;  // β, 10⁴·Ra/D
};
// clang-format off
constexpr RoughnessLimit kRoughnessLimits[] = {
    {0.30, 25.0}, {0.32, 18.1}, {0.34, 12.9}, {0.36, 10.0}, {0.38, 8.3},
    {0.40, 7.1},  {0.45, 5.6},  {0.50, 4.9},  {0.60, 4.2},  {0.75, 4.0},
};
// clang-format on

}  // namespace

double roughnessLimit(double beta) {
  constexpr int n = sizeof kRoughnessLimits / sizeof kRoughnessLimits[0];
  if (beta <= kRoughnessLimits[0].beta) return kRoughnessLimits[0].limit;
  for (int i = 1; i < n; ++i) {
    const RoughnessLimit& a = kRoughnessLimits[i - 1];
    const RoughnessLimit& b = kRoughnessLimits[i];
    if (beta <= b.beta) return a.limit + (b.limit - a.limit) * (beta - a.beta) / (b.beta - a.beta);
  }
  return kRoughnessLimits[n - 1].limit;
}

bool tooRough(double K, double D, double beta) {
  const double relative = 1e4 * (K / kPi) / D;  // 10⁴·Ra/D
  return !(relative <= roughnessLimit(beta));
}

double expansionCoefficient(int material) {
  if (material < 0 || material >= kMaterials) return 0;
  return kExpansionCoefficient[material];
}

bool knownMaterial(int material) { return material >= 0 && material < kMaterials; }

// Dynamic viscosity of natural gas by bilinear interpolation in pressure [MPa, absolute] and
// temperature [K], clamped to the table [mPa·s].
double viscosity(double tempP_jy, double tempT) {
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

namespace {

// The value of the fixed-point text of |value| with `digits` decimals, in integer arithmetic:
// value = m·2^(e−53) with the integer m < 2^53, so |value|·10^d = m·10^d / 2^(53−e) exactly;
// N is that quotient rounded to the nearest integer, ties to even, and N / 10^d (both exact
// doubles, N < 2^52) the correctly rounded value of the text "N" with the point d digits
// from its end. False where |value|·10^d is not below 2^52 or the division might be carried
// out in a wider format than double.
bool roundedByIntegers(double value, int digits, double* out) {
  constexpr uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000};
  static_assert(sizeof kPowers / sizeof kPowers[0] == kMaxDecimals + 1, "a power per digit count");
  if (FLT_EVAL_METHOD != 0) return false;
  const uint64_t S = kPowers[digits];
  const double scale = static_cast<double>(S);
  const double a = std::fabs(value);
  if (!(a < 0x1p52 / scale)) return false;
  uint64_t N = 0;
  if (a >= 0x1p-80) {  // below, |value|·10^d < 2^-63: N = 0
    int e = 0;
    const double fraction = std::frexp(a, &e);
    const uint64_t m = static_cast<uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - e;  // at least 2, at most 133
    // P = m·S < 2^70 as hi·2^64 + lo.
    const uint64_t p0 = (m & 0xffffffffu) * S, p1 = (m >> 32) * S;
    const uint64_t lo = p0 + (p1 << 32);
    const uint64_t hi = (p1 >> 32) + (lo < p0 ? 1u : 0u);
    if (shift < 71) {
      // Quotient, remainder and half of 2^shift.
      uint64_t q, rHi, rLo, halfHi, halfLo;
      if (shift < 64) {
        q = (lo >> shift) | (hi << (64 - shift));
        rHi = 0;
        rLo = lo & ((uint64_t{1} << shift) - 1);
        halfHi = 0;
        halfLo = uint64_t{1} << (shift - 1);
      } else {
        q = hi >> (shift - 64);
        rHi = hi & ((uint64_t{1} << (shift - 64)) - 1);
        rLo = lo;
        halfHi = shift == 64 ? 0 : uint64_t{1} << (shift - 65);
        halfLo = shift == 64 ? uint64_t{1} << 63 : 0;
      }
      const bool above = rHi > halfHi || (rHi == halfHi && rLo > halfLo);
      const bool tie = rHi == halfHi && rLo == halfLo;
      N = q + ((above || (tie && (q & 1u) != 0)) ? 1u : 0u);
    }  // else P < 2^70 ≤ half of 2^shift: N = 0
  }
  *out = std::copysign(static_cast<double>(N) / scale, value);
  return true;
}

}  // namespace

// The fixed-point text is the correctly rounded decimal of the binary value (ties to even on the
// exact value, as the C library's "%.*f" in the default rounding mode), read back correctly
// rounded; neither step depends on the locale. Not finite: NaN keeps only its sign (the text
// "nan" or "-nan"), an infinity stays. The value of the text is formed in integers where it
// can be; else the text is written and read.
double roundToDecimals(double value, int digits) {
  if (std::isnan(value)) return std::copysign(std::numeric_limits<double>::quiet_NaN(), value);
  if (std::isinf(value)) return value;
  double rounded = 0.0;
  if (roundedByIntegers(value, digits, &rounded)) return rounded;
  char buffer[kFixedTextSize];
  const std::to_chars_result text =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
  std::from_chars(buffer, text.ptr, rounded);
  return rounded;
}

double expandedDiameter(double d20_mm, int material, double T_K) {
  constexpr double kMicro = 1e-6;
  return (expansionCoefficient(material) * kMicro * (T_K - kDiameterReference_K) + 1) * d20_mm;
}

double boreAtTemperature(double d20_mm, int material, double T_K) {
  return roundToDecimals(expandedDiameter(d20_mm, material, T_K), 2);
}

double meanVelocity(double qv, double D_mm) { return qv / (std::pow(D_mm / 2000, 2) * kPi); }

// Permanent pressure loss of a restriction, in the unit of tempDp:
//   Δϖ = Δp·(sqrt(1 − β) − Cβ²)/(sqrt(1 − β) + Cβ²)
double pressureLoss(double tempLiuChuXiShu, double tempZjb, double tempDp, int JieLiuZhuangZhi) {
  double ylss = 0;
  if (static_cast<unsigned>(JieLiuZhuangZhi) <= 2) {
    const double C = tempLiuChuXiShu;
    const double beta = tempZjb;
    ylss = ((std::sqrt(1 - beta) - C * std::pow(beta, 2)) * tempDp) /
           (C * std::pow(beta, 2) + std::sqrt(1 - beta));
  }
  return ylss;
}

double baseToWork(double Pf, double Tf, double Zb, double Zf, double FlowBase, int Cbtj) {
  const BaseConditions base = conversionBase(Cbtj);
  return FlowBase * base.p_Pa * Tf * Zf / Pf / base.T_K / Zb;
}

double workToBase(double Pf, double Tf, double Zb, double Zf, double FlowWork, int Cbtj) {
  const BaseConditions base = conversionBase(Cbtj);
  return FlowWork * Pf * base.T_K * Zb / base.p_Pa / Tf / Zf;
}

}  // namespace pelorix::orifice
