// The orifice functions of the interface: the ISO 5167-2 equations and tables with the
// diagnostics of unknown codes, and OFlowCal on the calling thread's gas state.
#include "FlowCal.h"

#include <limits>
#include <cstdio>

#include "../engine/orifice.h"
#include "../kernel/orifice.h"

namespace engine = pelorix::engine;
namespace orifice = pelorix::orifice;

double calculateE(double beta) { return orifice::velocityOfApproach(beta); }

double calculateFG(double dRD_Real) { return orifice::relativeDensityFactor(dRD_Real); }

double calculateFT(double dTb_M, double dTf) { return orifice::temperatureFactor(dTb_M, dTf); }

double calculateEpsilon(double dPf, double dDp, double beta, double dKappa) {
  return orifice::expansibility(dPf, dDp, beta, dKappa);
}

double calculateKappa(double dZf) { return orifice::kappaOfZ(dZf); }

// Units as the kernel takes them in the flow iteration of FlowUncertainty.cpp: Qf in m³/s, D in
// metres, rho in kg/m³, mu in mPa·s, the unit in which Dlndjs gives it.
double calculateReD(double Qf, double D, double rho, double mu) {
  return orifice::reynolds(Qf, D, rho, mu);
}

// One evaluation at the given ReD, without iteration: ReD itself depends on the flow and so on C,
// so a caller solving for the flow has to repeat calculateReD and this call until C settles. D_mm
// is in millimetres, while calculateReD takes metres.
double calculateCd(double beta, double ReD, double D_mm, int ptMode) {
  orifice::Tappings t;
  // t is read only once the tapping mode is accepted; a refused mode is reported and leaves
  // through the error value.
  if (!orifice::tappings(ptMode, D_mm, &t)) {
    engine::reportUnknownTapping(ptMode);
    return FLOW_CALC_ERROR;
  }
  return orifice::dischargeCoefficient(beta, ReD, D_mm, t);
}

double calculateK(int dPipeType) {
  double K;
  // K holds a roughness only when the lookup returns true, so the failure path must not return it.
  if (orifice::pipeRoughness(dPipeType, &K)) return K;
  engine::reportUnknownPipeType(dPipeType);
  return FLOW_CALC_ERROR;
}

double calculateRoughnessFactor(double D_pipe, double K, double C) {
  return orifice::roughnessFactor(D_pipe, K, C);
}

double CaiLiaoPzxs(const int tempCaiLiao) { return orifice::expansionCoefficient(tempCaiLiao); }

// Takes the pressure in MPa and the temperature in kelvin.
double Dlndjs(double tempP_jy, double tempT) { return orifice::viscosity(tempP_jy, tempT); }

// value rounded to digits decimals (0 means 4) through its fixed-point text.
double format_double(double value, int digits) {
  // Must come before the range check, which would refuse 0: 2.34567 with digits 0 gives 2.3457.
  if (digits == 0) digits = 4;
  if (digits < 1 || digits > orifice::kMaxDecimals) {
    static const char kMessage[] = "Error: Invalid digit value (must be 1-5 or 0 for default)\n";
    // The length leaves out the terminating zero.
    std::fwrite(kMessage, 1, sizeof kMessage - 1, stderr);
    // NaN compares unequal even to itself, so callers need isnan here, not a comparison with
    // FLOW_CALC_ERROR.
    return std::numeric_limits<double>::quiet_NaN();
  }
  return orifice::roundToDecimals(value, digits);
}

// Orifice flow with the gas properties of Crit at a plenum velocity of 0.
void OFlowCal(FlowParSTRUCT* ptFlowPar, NGParSTRUCT* ptNGPar) {
  engine::orificeFlow(ptFlowPar, ptNGPar, engine::critRequest(0));
}

double YaLiSunShi(double tempLiuChuXiShu, double tempZjb, double tempDp, int JieLiuZhuangZhi) {
  return orifice::pressureLoss(tempLiuChuXiShu, tempZjb, tempDp, JieLiuZhuangZhi);
}

double FlowConvert_BaseToWork(double Pf, double Tf, double Zb, double Zf, double FlowBase,
                              int Cbtj) {
  return orifice::baseToWork(Pf, Tf, Zb, Zf, FlowBase, Cbtj);
}

// Same parameter order as FlowConvert_BaseToWork, base Z before flowing Z; swapped doubles would
// compile unnoticed.
double FlowConvert_WorkToBase(double Pf, double Tf, double Zb, double Zf, double FlowWork,
                              int Cbtj) {
  return orifice::workToBase(Pf, Tf, Zb, Zf, FlowWork, Cbtj);
}
