// Orifice meter (ISO 5167-2) on the gas state. The texts of this file are written in UTF-8 and
// compiled to GBK bytes.
#include "orifice.h"

#include <cmath>
#include <cstdio>

#include "../kernel/constants.h"
#include "../kernel/orifice.h"
#include "status.h"

namespace pelorix::engine {

namespace {


// Discharge coefficient of the road: a tapping mode outside the table reports itself and gives
// FLOW_CALC_ERROR as the coefficient.
double dischargeCoefficient(double beta, double ReD, double D_mm, int ptMode) {
  orifice::Tappings t;
  if (!orifice::tappings(ptMode, D_mm, &t)) {
    reportUnknownTapping(ptMode);
    return FLOW_CALC_ERROR;
  }
  return orifice::dischargeCoefficient(beta, ReD, D_mm, t);
}

// The readings in Pa and K, into both records; the base state of codes 0, 1, 2 (for any other
// code the caller's values stay); the composition in mole fractions.
void convertInputs(FlowParSTRUCT& flow, NGParSTRUCT& gas) {
  const double p_Pa = flow.dPf * kernel::kPaPerMPa;
  const double atmosphere_Pa = flow.dPatm * kernel::kPaPerMPa;
  flow.dPf = kernel::absolutePressure(p_Pa, flow.dPfType == 0, atmosphere_Pa);
  gas.dPf = flow.dPf;
  flow.dDp = flow.dDp * kernel::kPaPerkPa;
  flow.dTf = flow.dTf + kernel::kCelsiusZero_K;
  gas.dTf = flow.dTf;

  gas.dCbtj = flow.dCbtj;
  if (const kernel::ReferenceCondition* ref = kernel::referenceCondition(flow.dCbtj)) {
    gas.dPb = ref->Pb_Pa;
    flow.dPb_M = ref->Pb_Pa;
    gas.dTb = ref->Tb_K;
    flow.dTb_M = ref->Tb_K;
  }
  for (int i = 0; i < kernel::kNumComponents; ++i) gas.adMixture[i] = flow.dNG_Compents[i] / 100;
}

// The coefficients of the flow equation, each rounded as the record reports it.
void coefficients(FlowParSTRUCT& flow, const NGParSTRUCT& gas) {
  flow.dFpv = orifice::roundToDecimals(gas.dFpv, 4);
  flow.dOrificeD = orifice::boreAtTemperature(flow.dOrificeD, flow.dOrificeMaterial, flow.dTf);
  flow.dPipeD = orifice::boreAtTemperature(flow.dPipeD, flow.dPipeMaterial, flow.dTf);
  flow.dBeta = orifice::roundToDecimals(flow.dOrificeD / flow.dPipeD, 4);
  flow.dE = orifice::roundToDecimals(orifice::velocityOfApproach(flow.dBeta), 4);
  flow.dFG = orifice::roundToDecimals(orifice::relativeDensityFactor(gas.dRD_Real), 4);
  flow.dFT = orifice::roundToDecimals(orifice::temperatureFactor(flow.dTb_M, flow.dTf), 4);
  flow.dKappa = orifice::roundToDecimals(orifice::kappaOfZ(gas.dZf), 4);
  flow.dDViscosity = orifice::roundToDecimals(orifice::viscosity(flow.dPf / kernel::kPaPerMPa, flow.dTf), 5);
  flow.dDExpCoefficient = orifice::roundToDecimals(
      orifice::expansibility(flow.dPf, flow.dDp, flow.dBeta, flow.dKappa), 4);
}

// Discharge coefficient against the Reynolds number from C = 0.6 (with the extra factor E),
// until C changes by less than 1e-6 (relative) or after MAX_NUM_OF_ITERATIONS + 1 passes.
// Leaves the volume flow at flowing conditions in the record; returns whether C converged.
bool iterateDischargeCoefficient(FlowParSTRUCT& flow, const NGParSTRUCT& gas, double* C,
                                 double* ReD) {
  const double D = flow.dPipeD / 1000;     // [m]
  const double d = flow.dOrificeD / 1000;  // [m]
  const double beta = flow.dBeta;
  const double deltaP = flow.dDp;
  const double C_initial = 0.6;
  const double tolerance = 1e-6;

  flow.dVFlowf = orifice::volumeFlow(deltaP, beta, gas.dRhof, d,
                                     flow.dE * C_initial * flow.dDExpCoefficient);
  double currentC = C_initial;
  double currentReD = orifice::reynolds(flow.dVFlowf, D, gas.dRhof, flow.dDViscosity);
  int iter = 0;
  double prevC = 0;
  do {
    prevC = currentC;
    currentC = dischargeCoefficient(beta, currentReD, flow.dPipeD, flow.dPtmode);
    flow.dVFlowf =
        orifice::volumeFlow(deltaP, beta, gas.dRhof, d, flow.dDExpCoefficient * currentC);
    currentReD = orifice::reynolds(flow.dVFlowf, D, gas.dRhof, flow.dDViscosity);
    ++iter;
    if (iter > MAX_NUM_OF_ITERATIONS) {
      std::fputc('\n', stderr);
      break;
    }
  } while (std::fabs(currentC - prevC) / currentC > tolerance);
  *C = currentC;
  *ReD = currentReD;
  return std::fabs(currentC - prevC) / currentC <= tolerance;
}

// The reported coefficients and the flows:
//   qb = qf·(Zb/Zf)·(p1/pb)·(Tb/Tf), Zb/Zf = Fpv²;  qm = qb·ρb;  qE = qb·ρn,b·Hs
// with ρn,b the real molar density at base conditions: m³/s · mol/dm³ · kJ/mol = MJ/s.
// dCd is the discharge coefficient C the flows use; the roughness correction factor is
// reported beside it and enters neither (a pipe rougher than ISO 5167-2 allows for the run's β
// is flagged by the range check instead).
void results(FlowParSTRUCT& flow, const NGParSTRUCT& gas, double C, double ReD) {
  double K = FLOW_CALC_ERROR;
  if (!orifice::pipeRoughness(flow.dPipeType, &K)) reportUnknownPipeType(flow.dPipeType);
  const double G_me = orifice::roughnessFactor(flow.dPipeD, K, C);
  flow.dCd = C;
  flow.dRoughNessPipe = G_me;
  flow.dRnPipe = ReD;

  const double Qn = flow.dVFlowf * (flow.dFpv * flow.dFpv * flow.dPf / flow.dPb_M) * flow.dTb_M / flow.dTf;
  flow.dVFlowb = Qn;
  flow.dMFlowb = Qn * gas.dRhob;  // [kg/s]
  flow.dEFlowb = Qn * gas.dHhvMol * gas.dDb;
  flow.dVelocityFlow = orifice::meanVelocity(flow.dVFlowf, flow.dPipeD);
}

// True when the tapping mode, the pipe type and both material codes are in their tables.
bool knownCodes(const FlowParSTRUCT& f) {
  double K;
  return orifice::knownTappingMode(f.dPtmode) && orifice::pipeRoughness(f.dPipeType, &K) &&
         orifice::knownMaterial(f.dPipeMaterial) && orifice::knownMaterial(f.dOrificeMaterial);
}

// True when every result that the road writes into the flow record is a finite number.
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

void reportUnknownTapping(int ptMode) { std::fprintf(stderr, "未知取压方式: %d\n", ptMode); }

void reportUnknownPipeType(int pipeType) { std::fprintf(stderr, "未知管道类型: %d\n", pipeType); }

void orificeFlow(FlowParSTRUCT* ptFlowPar, NGParSTRUCT* ptNGPar, const Request& request) {
  FlowParSTRUCT& flow = *ptFlowPar;
  NGParSTRUCT& gas = *ptNGPar;
  convertInputs(flow, gas);

  GasState* state = threadState();
  if (state != nullptr)
    run(*state, &gas, request);
  else
    gas.lStatus = MEMORY_ALLOCATION_ERROR;
  reportUnsoundGasResults(&gas, true);  // a gas step of any method

  coefficients(flow, gas);
  double C, ReD;
  const bool converged = iterateDischargeCoefficient(flow, gas, &C, &ReD);
  results(flow, gas, C, ReD);

  // What the flow could not compute goes into the gas record's status, unless the gas
  // calculation already reported a failure there.
  if (gas.lStatus == NORMAL) {
    if (!knownCodes(flow))
      gas.lStatus = FLOW_CALC_ERROR;
    else if (!converged || !flowResultsFinite(flow))
      gas.lStatus = FLOW_CALC_DIEDAI_ERROR;
  }
}

}  // namespace pelorix::engine
