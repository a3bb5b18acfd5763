#ifndef PELORIX_FLOWCAL_H
#define PELORIX_FLOWCAL_H

#include "PelorixRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Velocity of approach factor 1/sqrt(1 - beta⁴).
double calculateE(double beta);
/// Relative density factor 1/sqrt(dRD_Real).
double calculateFG(double dRD_Real);
/// Flowing temperature factor sqrt(dTb_M / dTf), both in K.
double calculateFT(double dTb_M, double dTf);
/// Orifice expansibility factor (ISO 5167-2); pressures in one unit.
double calculateEpsilon(double dPf, double dDp, double beta, double dKappa);
/// Isentropic exponent from the flowing compressibility factor.
double calculateKappa(double dZf);
/// Pipe Reynolds number; Qf [m³/s], D [m], rho [kg/m³], mu [mPa·s].
double calculateReD(double Qf, double D, double rho, double mu);
/// Reader-Harris/Gallagher discharge coefficient (ISO 5167-2); D_mm [mm];
/// ptMode 0 flange, 1 corner, 2 D and D/2; 9007 with a diagnostic for another mode.
double calculateCd(double beta, double ReD, double D_mm, int ptMode);
/// Absolute roughness of a pipe type [mm]; 9007 with a diagnostic for an unknown code.
double calculateK(int dPipeType);
/// Roughness correction factor of the discharge coefficient; D_pipe and K in mm.
double calculateRoughnessFactor(double D_pipe, double K, double C);
/// Linear expansion coefficient of a material [1e-6/K]; 0 for an unknown code.
double CaiLiaoPzxs(const int tempCaiLiao);
/// Dynamic viscosity of natural gas [mPa·s] at pressure [MPa, absolute] and temperature [K].
double Dlndjs(double tempP_jy, double tempT);
/// value rounded to digits (1..5, 0 means 4) decimals; NaN with a diagnostic otherwise.
double format_double(double value, int digits);
/// Orifice flow: converts the flow record, fills the gas record and computes every result.
void OFlowCal(FlowParSTRUCT* ptFlowPar, NGParSTRUCT* ptNGPar);
/// Permanent pressure loss of a restriction (type 0..2; 0 otherwise), in the unit of tempDp.
double YaLiSunShi(double tempLiuChuXiShu, double tempZjb, double tempDp, int JieLiuZhuangZhi);
/// Volume flow at working conditions (Pf [Pa], Tf [K]) from base conditions of code Cbtj.
double FlowConvert_BaseToWork(double Pf, double Tf, double Zb, double Zf, double FlowBase,
                              int Cbtj);
/// Volume flow at base conditions of code Cbtj from working conditions (Pf [Pa], Tf [K]).
double FlowConvert_WorkToBase(double Pf, double Tf, double Zb, double Zf, double FlowWork,
                              int Cbtj);

#ifdef __cplusplus
}
#endif

#endif /* PELORIX_FLOWCAL_H */
