#include "Therm.h"

#include <cmath>
#include <cstring>

namespace {

// Joules per thermochemical calorie.
constexpr double kCalTh = 4.184;

// Reference pressure of the ideal-gas entropy [Pa].
constexpr double kEntropyRefPressure_Pa = 101325.0;

// Molar gas constant per kilomole, turns a molar term into J/(kg·K) with M in g/mol.
constexpr double kRgasPerKmol = 8314.51;

// 10-point Gauss–Legendre rule on [−1, 1]: positive nodes x and their weights w; each node
// stands for the pair ±x.
constexpr int kGaussPairs = 5;
// clang-format off
constexpr double kGaussRoot[kGaussPairs] = {
    0.14887433898163122, 0.4333953941292472, 0.6794095682990244, 0.8650633666889845,
    0.9739065285171717};
constexpr double kGaussWeight[kGaussPairs] = {
    0.29552422471475287, 0.26926671930999635, 0.21908636251598204, 0.1494513491505806,
    0.06667134430868814};
// clang-format on

// AGA 10 ideal-gas heat capacity coefficients, one row per component (component order of
// the gas record), columns A … K:
//   Cp° = B + C (D/T / sinh(D/T))² + E (F/T / cosh(F/T))²
//             + G (H/T / sinh(H/T))² + I (J/T / cosh(J/T))²          [cal/(mol·K)]
// A [cal/mol] and K [cal/(mol·K)] are the enthalpy and entropy integration constants;
// D, F, H, J are characteristic temperatures [K]. An unused term has coefficient 0 and
// characteristic temperature 100.
constexpr int kThermColumns = 11;
// clang-format off
constexpr double kAga10IdealGas[NUMBEROFCOMPONENTS][kThermColumns] = {
    //            A          B         C         D          E          F         G         H          I         J         K
    /*  0 */ {-29776.4,  7.95454,  43.9417,  1037.09,  1.56373,   813.205,  -24.9027, 1019.98,  -10.1601, 1070.14,  -20.0615},
    /*  1 */ {-3495.34,  6.95587,  0.272892, 662.738,  -0.291318, -680.562, 1.7898,   1740.06,  0,        100,      4.49823},
    /*  2 */ {20.7307,   6.96237,  2.68645,  500.371,  -2.56429,  -530.443, 3.91921,  500.198,  2.1329,   2197.22,  5.81381},
    /*  3 */ {-37524.4,  7.98139,  24.3668,  752.32,   3.5399,    272.846,  8.44724,  1020.13,  -13.2732, 869.51,   -22.401},
    /*  4 */ {-56072.1,  8.14319,  37.0629,  735.402,  9.38159,   247.19,   13.4556,  1454.78,  -11.7342, 984.518,  -24.0426},
    /*  5 */ {-13773.1,  7.97183,  6.27078,  2572.63,  2.0501,    1156.72,  0,        100,      0,        100,      -3.24989},
    /*  6 */ {-10085.4,  7.9468,   -0.0838,  433.801,  2.85539,   843.792,  6.31595,  1481.43,  -2.88457, 1102.23,  -0.51551},
    /*  7 */ {-5565.6,   6.66789,  2.33458,  2584.98,  0.749019,  559.656,  0,        100,      0,        100,      -7.94821},
    /*  8 */ {-2753.49,  6.95854,  2.02441,  1541.22,  0.096774,  3674.81,  0,        100,      0,        100,      6.23387},
    /*  9 */ {-3497.45,  6.96302,  2.40013,  2522.05,  2.21752,   1154.15,  0,        100,      0,        100,      9.19749},
    /* 10 */ {-72387,    17.8143,  58.2062,  1787.39,  40.7621,   808.645,  0,        100,      0,        100,      -44.1341},
    /* 11 */ {-72674.8,  18.6383,  57.4178,  1792.73,  38.6599,   814.151,  0,        100,      0,        100,      -46.1938},
    /* 12 */ {-91505.5,  21.3861,  74.341,   1701.58,  47.0587,   775.899,  0,        100,      0,        100,      -60.2474},
    /* 13 */ {-83845.2,  22.5012,  69.5789,  1719.58,  46.2164,   802.174,  0,        100,      0,        100,      -62.2197},
    /* 14 */ {-94982.5,  26.6225,  80.3819,  1718.49,  55.6598,   802.069,  0,        100,      0,        100,      -77.5366},
    /* 15 */ {-103353,   30.4029,  90.6941,  1669.32,  63.2028,   786.001,  0,        100,      0,        100,      -92.0164},
    /* 16 */ {-109674,   34.0847,  100.253,  1611.55,  69.7675,   768.847,  0,        100,      0,        100,      -106.149},
    /* 17 */ {-122599,   38.5014,  111.446,  1646.48,  80.5015,   781.588,  0,        100,      0,        100,      -122.444},
    /* 18 */ {-133564,   42.7143,  122.173,  1654.85,  90.2255,   785.564,  0,        100,      0,        100,      -138.006},
    /* 19 */ {0,         4.968,    0,        100,      0,         100,      0,        100,      0,        100,      0},
    /* 20 */ {0,         4.968,    0,        100,      0,         100,      0,        100,      0,        100,      0},
};
// clang-format on
static_assert(sizeof kAga10IdealGas / sizeof kAga10IdealGas[0] == NUMBEROFCOMPONENTS,
              "one row of ideal-gas coefficients per component");

// Coefficients A … K of one component, read through the column numbers of the object.
struct IdealGasRow {
  double A, B, C, D, E, F, G, H, I, J, K;
};

IdealGasRow idealGasRow(const Therm* therm, int i) {
  const double* c = therm->ThermConstants[i];
  return {c[therm->coefA], c[therm->coefB], c[therm->coefC], c[therm->coefD],
          c[therm->coefE], c[therm->coefF], c[therm->coefG], c[therm->coefH],
          c[therm->coefI], c[therm->coefJ], c[therm->coefK]};
}

// Mixture sums Σ x·term of the ideal-gas heat capacity [cal/(mol·K)], enthalpy [cal/mol]
// and entropy [cal/(mol·K)] at T = dTf over the components with x > 0. The hyperbolic
// functions of a component are evaluated once for all the sums asked for.
struct IdealGasSums {
  double Cp, H, S;
};

// A hyperbolic term whose coefficient is 0 adds exactly zero while every function of its
// argument θ/T stays finite, which holds for 0 < θ/T < 700; it is then left out. (The sums
// start from B, A + B·T or K + B·ln T, which are never −0, so adding ±0 changes nothing.)
bool vanishes(double coefficient, double argument) {
  return coefficient == 0.0 && argument > 0.0 && argument < 700.0;
}

IdealGasSums idealGasSums(const Therm* therm, const NGParSTRUCT* ptNGPar, bool needCp,
                          bool needH, bool needS) {
  const double T = ptNGPar->dTf;
  const double lnT = needS ? std::log(T) : 0.0;
  IdealGasSums sums{0.0, 0.0, 0.0};
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    const double x = ptNGPar->adMixture[i];
    if (!(x > 0.0)) continue;
    const IdealGasRow r = idealGasRow(therm, i);
    const double DT = r.D / T, FT = r.F / T, HT = r.H / T, JT = r.J / T;
    const bool useC = !vanishes(r.C, DT), useE = !vanishes(r.E, FT);
    const bool useG = !vanishes(r.G, HT), useI = !vanishes(r.I, JT);
    const bool hyperbolic = needCp || needS, tangent = needH || needS;
    const double sinhD = hyperbolic && useC ? std::sinh(DT) : 0.0;
    const double coshF = hyperbolic && useE ? std::cosh(FT) : 0.0;
    const double sinhH = hyperbolic && useG ? std::sinh(HT) : 0.0;
    const double coshJ = hyperbolic && useI ? std::cosh(JT) : 0.0;
    const double cothD = tangent && useC ? 1.0 / std::tanh(DT) : 0.0;  // Therm_coth
    const double tanhF = tangent && useE ? std::tanh(FT) : 0.0;
    const double cothH = tangent && useG ? 1.0 / std::tanh(HT) : 0.0;
    const double tanhJ = tangent && useI ? std::tanh(JT) : 0.0;
    if (needCp) {
      double term = r.B;
      if (useC) term += r.C * ((DT / sinhD) * (DT / sinhD));
      if (useE) term += r.E * ((FT / coshF) * (FT / coshF));
      if (useG) term += r.G * ((HT / sinhH) * (HT / sinhH));
      if (useI) term += r.I * ((JT / coshJ) * (JT / coshJ));
      sums.Cp += x * term;
    }
    if (needH) {
      double term = r.A + r.B * T;
      if (useC) term += r.C * r.D * cothD;
      if (useE) term -= r.E * r.F * tanhF;
      if (useG) term += r.G * r.H * cothH;
      if (useI) term -= r.I * r.J * tanhJ;
      sums.H += x * term;
    }
    if (needS) {
      double term = r.K + r.B * lnT;
      if (useC) term += r.C * (DT * cothD - std::log(sinhD));
      if (useE) term -= r.E * (FT * tanhF - std::log(coshF));
      if (useG) term += r.G * (HT * cothH - std::log(sinhH));
      if (useI) term -= r.I * (JT * tanhJ - std::log(coshJ));
      sums.S += x * term;
    }
  }
  return sums;
}

// Exact key comparison: equal values of equal sign; a NaN never matches.
bool sameKeys(const double* a, const double* b, int n) {
  bool same = true;
  for (int i = 0; i < n; ++i) same &= a[i] == b[i] && std::signbit(a[i]) == std::signbit(b[i]);
  return same;
}

// The three ideal-gas sums at dTf, taken from the memo when composition and temperature
// recur bit for bit. Each sum is formed the same way whichever of them is asked for, so
// forming all three at once changes none of them.
IdealGasSums memoIdealGasSums(Therm* therm, const NGParSTRUCT* ptNGPar) {
  if (therm->iIdealMemoValid && sameKeys(&therm->dIdealMemoT, &ptNGPar->dTf, 1) &&
      sameKeys(therm->adIdealMemoMixture, ptNGPar->adMixture, NUMBEROFCOMPONENTS))
    return {therm->dIdealMemoCp, therm->dIdealMemoH, therm->dIdealMemoS};
  const IdealGasSums sums = idealGasSums(therm, ptNGPar, true, true, true);
  std::memcpy(therm->adIdealMemoMixture, ptNGPar->adMixture, sizeof therm->adIdealMemoMixture);
  therm->dIdealMemoT = ptNGPar->dTf;
  therm->dIdealMemoCp = sums.Cp;
  therm->dIdealMemoH = sums.H;
  therm->dIdealMemoS = sums.S;
  therm->iIdealMemoValid = 1;
  return sums;
}

// Entropy of mixing sum Σ x ln x over the fractions that are not zero [–], kept for the
// composition it was formed for.
double mixingSum(Therm* therm, const NGParSTRUCT* ptNGPar) {
  if (therm->iMixingMemoValid &&
      sameKeys(therm->adMixingMemoMixture, ptNGPar->adMixture, NUMBEROFCOMPONENTS))
    return therm->dMixingMemo;
  double sum = 0.0;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    const double x = ptNGPar->adMixture[i];
    if (x != 0.0) sum += x * std::log(x);
  }
  std::memcpy(therm->adMixingMemoMixture, ptNGPar->adMixture, sizeof therm->adMixingMemoMixture);
  therm->dMixingMemo = sum;
  therm->iMixingMemoValid = 1;
  return sum;
}

// Departure integrals ∫₀^ρ f(δ)/δ dδ of AGA 10 by the Gauss–Legendre rule, each returned as
// the bare weighted sum Σ w·f(δ)/δ (the integral is 0.5·ρ times it).
struct Departures {
  double Hinc;   // f = ∂Z/∂T                    [1/K]
  double Cvinc;  // f = 2 ∂Z/∂T + T ∂²Z/∂T²       [1/K]
  double Sinc;   // f = Z + T ∂Z/∂T − 1           [–]
};

// Which integrands a caller needs. Only the AGA 8 evaluations that enter them are made at
// the nodes; each evaluation writes nothing but its own result (and work array), which the
// final evaluations at ρ overwrite.
enum class Integrands { kEnthalpy, kEntropy, kAll };

// Z, ∂Z/∂T and ∂²Z/∂T² at the flowing density ρ, left in the Detail object.
void flowingStateDerivatives(Detail* detail, double rho) {
  Detail_zdetail(detail, rho);
  Detail_dZdT(detail, rho);
  Detail_d2ZdT2(detail, rho);
}

// Evaluates the needed Z, ∂Z/∂T and ∂²Z/∂T² at every node and then, with finish set, all
// three at ρ itself, so that the Detail object describes the flowing state on return.
Departures departures(const Therm* therm, Detail* detail, double rho, double T,
                      Integrands needed, bool finish = true) {
  const bool needZ = needed != Integrands::kEnthalpy;
  const bool needCv = needed == Integrands::kAll;
  Departures sums{0.0, 0.0, 0.0};
  for (int i = 0; i < therm->GK_points; ++i) {
    const double w = therm->GK_weight[i];
    const double nodes[2] = {rho * (1.0 + therm->GK_root[i]) / 2.0,
                             rho * (1.0 - therm->GK_root[i]) / 2.0};
    for (const double delta : nodes) {
      if (needZ) Detail_zdetail(detail, delta);
      Detail_dZdT(detail, delta);
      if (needCv) Detail_d2ZdT2(detail, delta);
      sums.Hinc += w * detail->ddZdT / delta;
      if (needCv) sums.Cvinc += w * (2.0 * detail->ddZdT + T * detail->dd2ZdT2) / delta;
      if (needZ) sums.Sinc += w * (detail->dZ + T * detail->ddZdT - 1.0) / delta;
    }
  }
  if (finish) flowingStateDerivatives(detail, rho);
  return sums;
}

// Real-gas enthalpy from the ideal-gas value and the departure sum [J/kg]:
//   h = h° + R T [(Z − 1) − T ∫₀^ρ (∂Z/∂T) dδ/δ] / M
double realEnthalpy(const NGParSTRUCT* ptNGPar, double Ho, double Hinc) {
  const double T = ptNGPar->dTf;
  const double rho = ptNGPar->dDf;
  return Ho + T * kRgasPerKmol * ((ptNGPar->dZf - 1.0) - T * Hinc * 0.5 * rho) / ptNGPar->dMrx;
}

// Real-gas entropy from the ideal-gas value at the reference pressure, the entropy of mixing
// and the departure sum [J/(kg·K)]:
//   s = s° − R Σ x ln x / M − R [ln(P/P0) − ln Z + ∫₀^ρ (Z + T ∂Z/∂T − 1) dδ/δ] / M
double realEntropy(Therm* therm, const NGParSTRUCT* ptNGPar, double Si, double Sinc) {
  const double rho = ptNGPar->dDf;
  const double Smixing = mixingSum(therm, ptNGPar) * RGAS;  // [J/(mol·K)]
  return (Si - Smixing * 1000.0 / ptNGPar->dMrx) -
         kRgasPerKmol *
             (std::log(ptNGPar->dPf / kEntropyRefPressure_Pa) - std::log(ptNGPar->dZf) +
              Sinc * 0.5 * rho) /
             ptNGPar->dMrx;
}

}  // namespace

void Therm_Init(Therm* therm) {
  therm->CAL_TH = kCalTh;
  therm->coefA = 0;
  therm->coefB = 1;
  therm->coefC = 2;
  therm->coefD = 3;
  therm->coefE = 4;
  therm->coefF = 5;
  therm->coefG = 6;
  therm->coefH = 7;
  therm->coefI = 8;
  therm->coefJ = 9;
  therm->coefK = 10;
  therm->dPdD = 0.0;
  therm->dPdT = 0.0;
  therm->dSi = 0.0;
  therm->dTold = 0.0;
  therm->dMrxold = 0.0;
  therm->iIdealMemoValid = 0;
  therm->iMixingMemoValid = 0;
  therm->GK_points = kGaussPairs;
  for (int i = 0; i < kGaussPairs; ++i) {
    therm->GK_root[i] = kGaussRoot[i];
    therm->GK_weight[i] = kGaussWeight[i];
  }
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i)
    for (int c = 0; c < kThermColumns; ++c) therm->ThermConstants[i][c] = kAga10IdealGas[i][c];
}

// AGA 10 ideal-gas molar heat capacity of the mixture at T = dTf [J/(mol·K)]:
//   Cp° = Σ x [B + C (D/T / sinh(D/T))² + E (F/T / cosh(F/T))²
//              + G (H/T / sinh(H/T))² + I (J/T / cosh(J/T))²] · CAL_TH
double Therm_CpiMolar(Therm* therm, NGParSTRUCT* ptNGPar) {
  return memoIdealGasSums(therm, ptNGPar).Cp * therm->CAL_TH;
}

double Therm_coth(double x) { return 1.0 / std::tanh(x); }

// AGA 10 ideal-gas specific enthalpy at T = dTf [J/kg]:
//   h° = Σ x [A + B T + C D coth(D/T) − E F tanh(F/T) + G H coth(H/T) − I J tanh(J/T)]
//        · CAL_TH / M · 1000
double Therm_Ho(Therm* therm, NGParSTRUCT* ptNGPar) {
  const double sum = memoIdealGasSums(therm, ptNGPar).H;
  return sum * therm->CAL_TH / ptNGPar->dMrx * 1000.0;
}

// AGA 10 ideal-gas specific entropy at T = dTf and the reference pressure, without the
// entropy of mixing [J/(kg·K)]:
//   s° = Σ x [K + B ln T + C (D/T coth(D/T) − ln sinh(D/T)) − E (F/T tanh(F/T) − ln cosh(F/T))
//             + G (H/T coth(H/T) − ln sinh(H/T)) − I (J/T tanh(J/T) − ln cosh(J/T))]
//        · CAL_TH / M · 1000
double Therm_So(Therm* therm, NGParSTRUCT* ptNGPar) {
  const double sum = memoIdealGasSums(therm, ptNGPar).S;
  return sum * therm->CAL_TH / ptNGPar->dMrx * 1000.0;
}

// AGA 10 real-gas heat capacities, enthalpy and entropy at the flowing state, molar forms:
//   Cv = Cp° − R [1 + T ∫₀^ρ (2 ∂Z/∂T + T ∂²Z/∂T²) dδ/δ]
//   Cp = Cv + R (Z + T ∂Z/∂T)² / (Z + ρ ∂Z/∂ρ)
// written per unit mass [J/(kg·K)], with the enthalpy [J/kg] and entropy [J/(kg·K)].
void Therm_CprCvrHS(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail) {
  const double T = ptNGPar->dTf;
  const double rho = ptNGPar->dDf;
  // Therm_CpiMolar, Therm_Ho and Therm_So in one pass over the components.
  const IdealGasSums ideal = memoIdealGasSums(therm, ptNGPar);
  const double Cpo = ideal.Cp * therm->CAL_TH;  // [J/(mol·K)]
  ptNGPar->dHo = ideal.H * therm->CAL_TH / ptNGPar->dMrx * 1000.0;
  const double Si = ideal.S * therm->CAL_TH / ptNGPar->dMrx * 1000.0;
  ptNGPar->dCpi = Cpo * 1000.0 / ptNGPar->dMrx;

  const Departures sums = departures(therm, detail, rho, T, Integrands::kAll);

  const double Cv = Cpo - RGAS * (1.0 + T * sums.Cvinc * 0.5 * rho);  // [J/(mol·K)]
  const double a = ptNGPar->dZf + T * detail->ddZdT;
  const double b = ptNGPar->dZf + rho * detail->ddZdD;
  const double Cp = Cv + RGAS * a * a / b;  // [J/(mol·K)]
  ptNGPar->dCv = Cv / ptNGPar->dMrx * 1000.0;
  ptNGPar->dCp = Cp / ptNGPar->dMrx * 1000.0;
  ptNGPar->dH = realEnthalpy(ptNGPar, ptNGPar->dHo, sums.Hinc);
  ptNGPar->dS = realEntropy(therm, ptNGPar, Si, sums.Sinc);
}

// AGA 10 properties at the flowing state; speed of sound [m/s] and isentropic exponent:
//   c² = k R T / M (Z + ρ ∂Z/∂ρ),   κ = ρ_mass c² / P
void Therm_Run(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail) {
  Detail_Run(detail, ptNGPar);
  Detail_dZdD(detail, ptNGPar->dDf);
  Therm_CprCvrHS(therm, ptNGPar, detail);
  ptNGPar->dk = ptNGPar->dCp / ptNGPar->dCv;
  const double c2 = ptNGPar->dk * RGAS * 1000.0 * ptNGPar->dTf / ptNGPar->dMrx *
                    (ptNGPar->dZf + ptNGPar->dDf * detail->ddZdD);  // [m²/s²]
  ptNGPar->dSOS = std::sqrt(c2);
  ptNGPar->dKappa = ptNGPar->dRhof * c2 / ptNGPar->dPf;
}

double Therm_H(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail) {
  ptNGPar->dHo = Therm_Ho(therm, ptNGPar);
  const Departures sums =
      departures(therm, detail, ptNGPar->dDf, ptNGPar->dTf, Integrands::kEnthalpy);
  ptNGPar->dH = realEnthalpy(ptNGPar, ptNGPar->dHo, sums.Hinc);
  return ptNGPar->dH;
}

namespace {

// Therm_S, also handing back the enthalpy departure sum of the same nodes. Without finish
// the Detail object is left at the last node; the caller evaluates the flowing state later.
double entropyAndHinc(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, double* Hinc,
                      bool finish) {
  const Departures sums =
      departures(therm, detail, ptNGPar->dDf, ptNGPar->dTf, Integrands::kEntropy, finish);
  // The ideal-gas entropy is cached for the last temperature and molar mass (exact match).
  if (therm->dTold != ptNGPar->dTf || therm->dMrxold != ptNGPar->dMrx) {
    therm->dSi = Therm_So(therm, ptNGPar);
    therm->dTold = ptNGPar->dTf;
    therm->dMrxold = ptNGPar->dMrx;
  }
  ptNGPar->dS = realEntropy(therm, ptNGPar, therm->dSi, sums.Sinc);
  *Hinc = sums.Hinc;
  return ptNGPar->dS;
}

}  // namespace

double Therm_S(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail) {
  double Hinc;
  return entropyAndHinc(therm, ptNGPar, detail, &Hinc, true);
}

// Pressure and temperature with enthalpy H and entropy S: an outer secant search on the
// temperature for the enthalpy, and for every trial temperature an inner secant search on
// the pressure for the entropy. Both stop when the residual changes by less than 0.001 of
// the target between two trials.
// The entropy evaluations inside the search leave the flowing-state derivatives of the
// Detail object unevaluated, since the next AGA 8 run and evaluation replace them; every
// return evaluates them for the state left in the record.
void Therm_HS_Mode(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, double H, double S,
                   int bGuess) {
  const double h0 = H;
  const double s0 = S;
  const double tolerance = 0.001;
  double t1, px, pmax, pmin, tmax, tmin;
  if (bGuess) {
    t1 = ptNGPar->dTf;
    px = ptNGPar->dPf;
    pmax = 2.0 * px;
    pmin = 0.1 * px;
    tmax = 1.5 * t1;
    tmin = 0.67 * t1;
  } else {
    t1 = 273.15;
    px = 1013250.0;
    pmax = P_MAX;
    pmin = 10000.0;
    tmax = T_MAX;
    tmin = T_MIN;
  }
  double t2 = t1 + 10.0;

  // The residual of the entry state stands for that of t1.
  Detail_Run(detail, ptNGPar);
  double h1 = Therm_H(therm, ptNGPar, detail) - h0;

  for (int i = 0; i < MAX_NUM_OF_ITERATIONS; ++i) {
    ptNGPar->dTf = t2;

    double p1 = px;
    double p2 = 0.1 * px;
    // Enthalpy departure sum of the last entropy evaluation, made at the current state.
    double Hinc;
    ptNGPar->dPf = p1;
    Detail_Run(detail, ptNGPar);
    double s1 = entropyAndHinc(therm, ptNGPar, detail, &Hinc, false) - s0;
    for (int j = 0; j < MAX_NUM_OF_ITERATIONS; ++j) {
      ptNGPar->dPf = p2;
      Detail_Run(detail, ptNGPar);
      const double s2 = entropyAndHinc(therm, ptNGPar, detail, &Hinc, false) - s0;
      const double delta2 = std::fabs(s1 - s2) / s0;
      if (delta2 < tolerance) break;
      const double p0 = p2;
      p2 = (p1 * s2 - p2 * s1) / (s2 - s1);
      if (p2 <= pmin) p2 = pmin;
      if (p2 >= pmax) p2 = pmax;
      p1 = p0;
      s1 = s2;
    }

    if (ptNGPar->lStatus == MAX_NUM_OF_ITERATIONS_EXCEEDED) {
      flowingStateDerivatives(detail, ptNGPar->dDf);
      return;
    }

    // Therm_H at the state of the last entropy evaluation: its quadrature is that one's.
    ptNGPar->dHo = Therm_Ho(therm, ptNGPar);
    ptNGPar->dH = realEnthalpy(ptNGPar, ptNGPar->dHo, Hinc);
    double h2 = ptNGPar->dH - h0;
    const double delta1 = std::fabs(h1 - h2) / h0;
    if (delta1 < tolerance && i > 0) {
      flowingStateDerivatives(detail, ptNGPar->dDf);
      return;
    }

    const double t0 = t2;
    t2 = (t1 * h2 - t2 * h1) / (h2 - h1);
    if (t2 >= tmax) t2 = tmax;
    if (t2 <= tmin) {
      // Below the lower bound: step 10 K up from the last trial instead.
      t2 = t0 + 10.0;
      ptNGPar->dTf = t2;
      Detail_Run(detail, ptNGPar);
      h2 = Therm_H(therm, ptNGPar, detail) - h0;
    }
    t1 = t0;
    h1 = h2;
  }
  flowingStateDerivatives(detail, ptNGPar->dDf);
}
