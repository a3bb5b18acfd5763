// AGA Report No. 10 (2003): the equations of the thermodynamic properties.
#include "aga10.h"

#include <cmath>

namespace pelorix::aga10 {

namespace {

// Molar gas constant per kilomole, turns a molar term into J/(kg·K) with M in g/mol.
constexpr double kRgasPerKmol = 8314.51;

// A hyperbolic term whose coefficient is 0 adds exactly zero while every function of its
// argument θ/T stays finite, which holds for 0 < θ/T < 700; it is then left out. (The sums
// start from B, A + B·T or K + B·ln T, which are never −0, so adding ±0 changes nothing.)
bool vanishes(double coefficient, double argument) {
  return coefficient == 0.0 && argument > 0.0 && argument < 700.0;
}

}  // namespace

// 10-point Gauss–Legendre rule on [−1, 1]: positive nodes x and their weights w.
// clang-format off
const double kGaussRoot[5] = {
    0.14887433898163122, 0.4333953941292472, 0.6794095682990244, 0.8650633666889845,
    0.9739065285171717};
const double kGaussWeight[5] = {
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
// clang-format off
const double kAga10IdealGas[kernel::kNumComponents][kThermColumns] = {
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

IdealGasTable standardIdealGasTable() {
  return {kAga10IdealGas, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
}

// The hyperbolic functions of a component are evaluated once for all three sums.
IdealGasSums idealGasSums(const IdealGasTable& table, const double* x, double T) {
  const double lnT = std::log(T);
  IdealGasSums sums{0.0, 0.0, 0.0};
  for (int i = 0; i < kernel::kNumComponents; ++i) {
    const double xi = x[i];
    if (!(xi > 0.0)) continue;
    const double* c = table.rows[i];
    const double A = c[table.col[0]], B = c[table.col[1]], C = c[table.col[2]];
    const double D = c[table.col[3]], E = c[table.col[4]], F = c[table.col[5]];
    const double G = c[table.col[6]], H = c[table.col[7]], I = c[table.col[8]];
    const double J = c[table.col[9]], K = c[table.col[10]];
    const double DT = D / T, FT = F / T, HT = H / T, JT = J / T;
    const bool useC = !vanishes(C, DT), useE = !vanishes(E, FT);
    const bool useG = !vanishes(G, HT), useI = !vanishes(I, JT);
    const double sinhD = useC ? std::sinh(DT) : 0.0;
    const double coshF = useE ? std::cosh(FT) : 0.0;
    const double sinhH = useG ? std::sinh(HT) : 0.0;
    const double coshJ = useI ? std::cosh(JT) : 0.0;
    const double cothD = useC ? 1.0 / std::tanh(DT) : 0.0;
    const double tanhF = useE ? std::tanh(FT) : 0.0;
    const double cothH = useG ? 1.0 / std::tanh(HT) : 0.0;
    const double tanhJ = useI ? std::tanh(JT) : 0.0;
    {
      double term = B;
      if (useC) term += C * ((DT / sinhD) * (DT / sinhD));
      if (useE) term += E * ((FT / coshF) * (FT / coshF));
      if (useG) term += G * ((HT / sinhH) * (HT / sinhH));
      if (useI) term += I * ((JT / coshJ) * (JT / coshJ));
      sums.Cp += xi * term;
    }
    {
      double term = A + B * T;
      if (useC) term += C * D * cothD;
      if (useE) term -= E * F * tanhF;
      if (useG) term += G * H * cothH;
      if (useI) term -= I * J * tanhJ;
      sums.H += xi * term;
    }
    {
      double term = K + B * lnT;
      if (useC) term += C * (DT * cothD - std::log(sinhD));
      if (useE) term -= E * (FT * tanhF - std::log(coshF));
      if (useG) term += G * (HT * cothH - std::log(sinhH));
      if (useI) term -= I * (JT * tanhJ - std::log(coshJ));
      sums.S += xi * term;
    }
  }
  return sums;
}

double mixingSum(const double* x) {
  double sum = 0.0;
  for (int i = 0; i < kernel::kNumComponents; ++i)
    if (x[i] != 0.0) sum += x[i] * std::log(x[i]);
  return sum;
}

Departures departures(const Quadrature& q, const aga8::Coefficients& t, double rho,
                      Integrands needed) {
  const bool needZ = needed != Integrands::kEnthalpy;
  const bool needCv = needed == Integrands::kAll;
  const unsigned want = aga8::kdZdT | (needZ ? aga8::kZ : 0u) | (needCv ? aga8::kd2ZdT2 : 0u);
  const double T = t.T;
  Departures sums{0.0, 0.0, 0.0};
  // Nodes in the order of the sums: for each pair, ρ(1 + x)/2, then ρ(1 − x)/2.
  constexpr int kPairsAtOnce = aga8::kMaxDensities / 2;
  for (int first = 0; first < q.pairs; first += kPairsAtOnce) {
    const int pairs = q.pairs - first < kPairsAtOnce ? q.pairs - first : kPairsAtOnce;
    double nodes[aga8::kMaxDensities];
    for (int i = 0; i < pairs; ++i) {
      nodes[2 * i] = rho * (1.0 + q.root[first + i]) / 2.0;
      nodes[2 * i + 1] = rho * (1.0 - q.root[first + i]) / 2.0;
    }
    aga8::Evaluation e[aga8::kMaxDensities];
    aga8::evaluateMany(t, nodes, 2 * pairs, want, e);
    for (int j = 0; j < 2 * pairs; ++j) {
      const double w = q.weight[first + j / 2];
      const double delta = nodes[j];
      sums.Hinc += w * e[j].dZdT / delta;
      if (needCv) sums.Cvinc += w * (2.0 * e[j].dZdT + T * e[j].d2ZdT2) / delta;
      if (needZ) sums.Sinc += w * (e[j].Z + T * e[j].dZdT - 1.0) / delta;
    }
  }
  return sums;
}

HeatCapacities heatCapacities(double Cpo, double T, double rho, double Z, double dZdT,
                              double dZdD, double Cvinc) {
  const double Cv = Cpo - kernel::kR * (1.0 + T * Cvinc * 0.5 * rho);
  const double a = Z + T * dZdT;
  const double b = Z + rho * dZdD;
  return {Cv, Cv + kernel::kR * a * a / b};
}

double soundSpeedSquared(double k, double T, double M, double Z, double rho, double dZdD) {
  return k * kernel::kR * 1000.0 * T / M * (Z + rho * dZdD);
}

double realEnthalpy(double T, double rho, double Z, double Mr, double Ho, double Hinc) {
  return Ho + T * kRgasPerKmol * ((Z - 1.0) - T * Hinc * 0.5 * rho) / Mr;
}

double realEntropy(double Si, double mixing, double P, double Z, double rho, double Mr,
                   double Sinc) {
  const double Smixing = mixing * kernel::kR;  // [J/(mol·K)]
  return (Si - Smixing * 1000.0 / Mr) -
         kRgasPerKmol * (std::log(P / kernel::kStandardAtmosphere_Pa) - std::log(Z) + Sinc * 0.5 * rho) /
             Mr;
}

}  // namespace pelorix::aga10
