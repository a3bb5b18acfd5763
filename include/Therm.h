#ifndef PELORIX_THERM_H
#define PELORIX_THERM_H

#include "Detail.h"
#include "NGCal.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * AGA 10 state object: calorie-to-joule factor, column numbers of the ideal-gas
 * coefficient table, the 10-point Gauss-Legendre rule of the density quadrature, the
 * 21 x 11 ideal-gas coefficients (columns A..K) and the ideal-gas entropy cache.
 *
 * Inputs a caller may edit: CAL_TH, the column numbers, GK_points (1..5), GK_root, GK_weight
 * and ThermConstants; every call reads them as they stand. The entropy cache (dSi with the
 * temperature, molar mass, fractions and table it was formed for) is reused by Therm_S only
 * while all of them are those of the call and the table is the standard one Therm_Init loads;
 * a cache written by hand is used as it stands under the same conditions. Everything the
 * object computes with is in its bytes: a copy of an object gives what the object gives.
 */
typedef struct tagTherm {
  double CAL_TH;  /* joules per thermochemical calorie */
  int coefA, coefB, coefC, coefD, coefE, coefF, coefG, coefH, coefI, coefJ, coefK;
  double dPdD;    /* reserved */
  double dPdT;    /* reserved */
  double dSi;     /* cached ideal-gas entropy [J/(kg·K)] */
  double dTold;   /* temperature of the cached entropy [K] */
  double dMrxold; /* molar mass of the cached entropy [g/mol] */
  int GK_points;  /* node pairs of the quadrature */
  double GK_root[5];
  double GK_weight[5];
  double ThermConstants[NUMBEROFCOMPONENTS][11];
  double adSiMixture[NUMBEROFCOMPONENTS]; /* fractions of the cached entropy */
  int bSiStandardTable; /* non-zero: the cached entropy was formed with the standard table */
} Therm;

/// Fills every field (constants, quadrature, coefficient table); allocates nothing.
void Therm_Init(Therm* therm);
/// Molar ideal-gas heat capacity at constant pressure at dTf [J/(mol·K)].
double Therm_CpiMolar(Therm* therm, NGParSTRUCT* ptNGPar);
/// Hyperbolic cotangent, 1 / tanh(x).
double Therm_coth(double x);
/// Ideal-gas specific enthalpy at dTf [J/kg].
double Therm_Ho(Therm* therm, NGParSTRUCT* ptNGPar);
/// Ideal-gas specific entropy at dTf, without pressure and mixing terms [J/(kg·K)].
double Therm_So(Therm* therm, NGParSTRUCT* ptNGPar);

/// Every AGA 10 property at the record's flowing state (runs AGA 8 first).
void Therm_Run(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail);
/// Writes dHo, dCpi, dCv, dCp, dH, dS; needs the AGA 8 run and ddZdD at dDf.
void Therm_CprCvrHS(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail);
/// Real-gas enthalpy at the current state [J/kg]; writes dHo and dH.
double Therm_H(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail);
/// Real-gas entropy at the current state [J/(kg·K)]; writes dS, may refresh the cache.
double Therm_S(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail);
/// Pressure and temperature with enthalpy H [J/kg] and entropy S [J/(kg·K)], left in
/// dPf and dTf; bGuess non-zero starts from (and bounds around) the current state.
/// Reports nothing when a loop uses up its passes; stops when the density solver
/// leaves MAX_NUM_OF_ITERATIONS_EXCEEDED in lStatus.
void Therm_HS_Mode(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, double H, double S,
                   int bGuess);

#ifdef __cplusplus
}
#endif

#endif /* PELORIX_THERM_H */
