// ISO 9300 critical-flow Venturi nozzle runs on the exact real-gas C* of the chosen methods.
#include "PelorixSonicLinearUltrasonic.h"

#include <cmath>
#include <limits>

#include "FlowUncertainty.h"
#include "field_meter_gas.h"
#include "../kernel/constants.h"
#include "../kernel/dp_meters.h"
#include "../kernel/orifice.h"
#include "../kernel/sonic_nozzle.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Bounds the static-to-stagnation iteration. Using up the passes leaves settled false, which
// raises the not-settled flag.
constexpr int kMaxStagnationPasses = 50;
constexpr double kPaPerMPa = 1e6;
constexpr double kPaSPerMPaS = 1e-3;
constexpr double kKgPerG = 1e-3;

PelorixMeterFlags bit(int flag) { return PELORIX_METER_BIT(flag); }

bool isNumber(double v) { return std::isfinite(v); }  // finite

// Overwrites the results with NaN and clears counters and flags, so a refused run cannot show
// numbers from an earlier call. The inputs stay as given.
void refuse(PelorixSonicRun& r, int status) {
  double* results[] = {&r.dThroatDf, &r.dBeta, &r.dMa1, &r.dP0, &r.dT0, &r.dRho0, &r.dZ0, &r.dKappa0,
                       &r.dMolarMass, &r.dCstar, &r.dCstarIdeal, &r.dThroatP, &r.dThroatT, &r.dThroatW,
                       &r.dCriticalRatio, &r.dBackRatio, &r.dBackRatioLimit, &r.dMuUsed, &r.dCd, &r.dU95_Cd_pct, &r.dReNozzle,
                       &r.dMassFlow, &r.dVolumeFlow0, &r.dVolumeFlowBase, &r.dEnergyFlow};
  for (double* x : results) *x = kNaN;
  r.iPasses = 0;
  r.iStagnationPasses = 0;
  r.flags = 0;
  r.gasFlags = 0;
  r.iStatus = status;
}

// Only reads the record. The first failing check decides the status, so the device is judged
// before any number.
int refusalOf(const PelorixSonicRun& r) {
  if (r.iDevice == PELORIX_METER_SONIC_CYLINDRICAL) return PELORIX_FM_NO_CONSTANTS;
  if (r.iDevice != PELORIX_METER_SONIC_TOROIDAL) return PELORIX_METER_UNKNOWN_DEVICE;
  // dPb and dTb are not in this list because they matter only when iCbtj is outside 0..2; they are
  // checked further down.
  const double values[] = {r.dThroatD, r.dPipeD, r.dAlphaThroat, r.dTref, r.dP, r.dT, r.dP2, r.dBackRatioMax, r.dMu};
  for (double v : values)
    if (!isNumber(v)) return PELORIX_METER_INPUT_INVALID;
  // Zero is accepted where it means "not given": dPipeD then gives beta 0, dTref the kernel's
  // reference temperature, dBackRatioMax the computed critical ratio, dMu the viscosity table, and
  // dP2 no choking check.
  if (!(r.dThroatD > 0.0 && r.dPipeD >= 0.0 && r.dTref >= 0.0 && r.dP > 0.0 && r.dT > 0.0 && r.dP2 >= 0.0 &&
        r.dBackRatioMax >= 0.0 && r.dBackRatioMax < 1.0 && r.dMu >= 0.0))
    return PELORIX_METER_INPUT_INVALID;
  if (r.iInlet != PELORIX_SONIC_STATIC && r.iInlet != PELORIX_SONIC_STAGNATION) return PELORIX_METER_INPUT_INVALID;
  if (!pelorix::api::mixtureValid(r.adMixture)) return PELORIX_METER_INPUT_INVALID;
  if (!(r.iCbtj >= 0 && r.iCbtj <= 2) && !(isNumber(r.dPb) && r.dPb > 0.0 && isNumber(r.dTb) && r.dTb > 0.0))
    return PELORIX_METER_INPUT_INVALID;
  const double Tref = r.dTref > 0.0 ? r.dTref : pelorix::dp::kReferenceTemperature_K;
  // The same expansion as in SonicNozzleCal, so the diameter compared with the pipe is the one the
  // run uses.
  const double df = pelorix::dp::expanded(r.dThroatD, r.dAlphaThroat, r.dT, Tref);
  if (!(df > 0.0)) return PELORIX_METER_INPUT_INVALID;
  if (r.dPipeD > 0.0 && !(df < r.dPipeD)) return PELORIX_METER_SIZE_NOT_BELOW_PIPE;
  return NORMAL;
}

}  // namespace

// An unknown method returns before anything is written to the record, so iStatus and the results
// keep their former values; the return value carries the code.
int SonicNozzleCal(PelorixSonicRun* ptRun, PelorixMethods tMethods) {
  namespace api = pelorix::api;
  namespace sonic = pelorix::sonic;
  if (ptRun == nullptr) return PELORIX_METER_NULL_ARGUMENT;
  PelorixSonicRun& r = *ptRun;
  const int refusal = refusalOf(r);
  if (refusal != NORMAL) {
    refuse(r, refusal);
    return refusal;
  }
  // The throat at the inlet temperature, from its reference temperature.
  const double Tref = r.dTref > 0.0 ? r.dTref : pelorix::dp::kReferenceTemperature_K;
  const double df = pelorix::dp::expanded(r.dThroatD, r.dAlphaThroat, r.dT, Tref);
  const double beta = r.dPipeD > 0.0 ? df / r.dPipeD : 0.0;
  // Without a pipe diameter beta is 0 and no approach velocity can be worked out, so the inlet
  // state is used as the stagnation state.
  const bool convert = r.iInlet == PELORIX_SONIC_STATIC && beta > 0.0;

  // Isentropic exponent of the static state for the conversion to stagnation.
  double kappa1 = kNaN;
  api::FieldGas gas{};
  if (convert) {
    if (api::fieldGas(r.adMixture, r.dP, r.dT, r.iCbtj, r.dPb, r.dTb, tMethods, false, &gas) == PELORIX_UNKNOWN_METHOD)
      return PELORIX_UNKNOWN_METHOD;
    // Kept apart because the loop overwrites gas. It stays the exponent of the measured static
    // state through all passes.
    kappa1 = gas.g.dKappa;
  }
  double p0 = r.dP, T0 = r.dT, Ma1 = 0.0;
  bool settled = !convert, tableMu = false;
  double mu0 = kNaN;
  sonic::Flow flow{};
  int passes = 0;
  // Fixed-point iteration starting at the measured state: the gas at p0 and T0 gives C*, the flow
  // gives Cd, and Cd gives the next stagnation ratios.
  for (passes = 1; passes <= kMaxStagnationPasses; ++passes) {
    if (api::fieldGas(r.adMixture, p0, T0, r.iCbtj, r.dPb, r.dTb, tMethods, true, &gas) == PELORIX_UNKNOWN_METHOD)
      return PELORIX_UNKNOWN_METHOD;
    tableMu = r.dMu == 0.0;
    mu0 = tableMu ? pelorix::orifice::viscosity(p0 / kPaPerMPa, T0) * kPaSPerMPaS : r.dMu;
    flow = sonic::massFlow(df, gas.g.dCstar, p0, T0, gas.g.dMrx * kKgPerG, pelorix::kernel::kR, mu0);
    if (!convert) break;
    const sonic::Stagnation st = sonic::stagnationOfStatic(beta, flow.Cd, kappa1);
    // The ratios multiply the measured dP and dT, not the previous p0 and T0, so corrections do
    // not build up from pass to pass.
    const double p0n = r.dP * st.p0p1, T0n = r.dT * st.T0T1;
    Ma1 = st.Ma1;
    // Leaves p0 and T0 at their last finite values with settled still false.
    if (!(isNumber(p0n) && isNumber(T0n))) break;
    // Exact equality is intended: gas, flow and mu0 then belong to the very p0 and T0 that are
    // reported.
    if (p0n == p0 && T0n == T0) {
      settled = true;
      break;
    }
    p0 = p0n;
    T0 = T0n;
  }
  // A loop that runs out ends with the counter one above the limit.
  if (passes > kMaxStagnationPasses) passes = kMaxStagnationPasses;

  const NGParSTRUCT& g = gas.g;
  r.dThroatDf = df;
  r.dBeta = beta;
  r.dMa1 = Ma1;
  r.dP0 = p0;
  r.dT0 = T0;
  r.dRho0 = g.dRhof;
  r.dZ0 = g.dZf;
  r.dKappa0 = g.dKappa;
  r.dMolarMass = g.dMrx * kKgPerG;
  r.dCstar = g.dCstar;
  r.dCstarIdeal = sonic::idealCstar(g.dKappa);
  r.dThroatP = gas.throat.dP;
  r.dThroatT = gas.throat.dT;
  r.dThroatW = gas.throat.dW;
  r.dCriticalRatio = gas.throat.dP / p0;
  r.dBackRatio = r.dP2 > 0.0 ? r.dP2 / p0 : kNaN;
  // With a throat pressure of 2.7 MPa and p0 of 5 MPa the default limit is 0.54, so a dP2 of 4 MPa
  // (ratio 0.8) raises the back-pressure flag.
  r.dBackRatioLimit = r.dBackRatioMax > 0.0 ? r.dBackRatioMax : r.dCriticalRatio;
  r.dMuUsed = mu0;
  r.dCd = flow.Cd;
  r.dU95_Cd_pct = sonic::kToroidalU95Cd_pct;
  r.dReNozzle = flow.Re;
  r.dMassFlow = flow.qm;
  r.dVolumeFlow0 = flow.qm / g.dRhof;
  r.dVolumeFlowBase = flow.qm / g.dRhob;
  // kJ/mol · mol/dm³ = MJ/m³; the heating values are known at the reference codes 0..2 only.
  r.dEnergyFlow = r.iCbtj >= 0 && r.iCbtj <= 2 ? r.dVolumeFlowBase * g.dHhvMol * g.dDb : kNaN;
  r.iPasses = flow.passes;
  r.iStagnationPasses = convert ? passes : 0;
  r.gasFlags = gas.flags;

  PelorixMeterFlags f = bit(PELORIX_FM_UNCONFIRMED_LIMITS) | bit(PELORIX_FM_UNCONFIRMED_CSTAR);
  if (beta > sonic::kBetaMax) f |= bit(PELORIX_FM_BETA);
  // Written as a negated range so that a NaN Reynolds number also raises the flag.
  if (!(flow.Re >= sonic::kToroidalReMin && flow.Re <= sonic::kToroidalReMax)) f |= bit(PELORIX_FM_REYNOLDS);
  if (convert) f |= bit(PELORIX_FM_UNCONFIRMED_STAGNATION);
  if (r.dP2 > 0.0) {
    if (!(r.dBackRatio <= r.dBackRatioLimit)) f |= bit(PELORIX_FM_BACK_PRESSURE);
  } else {
    f |= bit(PELORIX_FM_CHOKE_UNCHECKED);
  }
  // Two iterations must settle: the one inside massFlow and the stagnation loop here.
  if (!flow.settled || !settled) f |= bit(PELORIX_FM_NOT_SETTLED);
  if (tableMu) f |= bit(PELORIX_FM_VISCOSITY_TABLE);
  r.flags = f;

  // A gas status other than NORMAL is kept; non-convergence is reported only when the gas
  // calculation itself succeeded.
  int status = gas.status;
  // A base density next to zero (a base pressure of 1e-303 Pa) gives a base flow beyond the
  // largest double: not finite, so not a result.
  if (status == NORMAL && (!flow.settled || !settled || !isNumber(flow.qm) || !isNumber(r.dVolumeFlowBase)))
    status = PELORIX_METER_NOT_CONVERGED;
  r.iStatus = status;
  return status;
}
