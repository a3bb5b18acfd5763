// Uncertainty of differential-pressure meter runs: the rules for C and ε of each device's
// standard and the budget of the run's inputs.
#include "FlowUncertainty.h"

#include <cmath>
#include <limits>

#include "../engine/dp_meter.h"
#include "../kernel/constants.h"
#include "../kernel/dp_meters.h"
#include "meter_gas.h"

namespace {

namespace engine = pelorix::engine;
namespace dp = pelorix::dp;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kFlows = PELORIX_UNC_FLOW_COUNT;
constexpr int kSources = PELORIX_MUNC_SOURCE_COUNT;
// Relative step of the central differences of a reading or a diameter.
constexpr double kStep = 1e-4;

// clang-format off
constexpr const char* kSourceCodes[] = {
    "discharge_coefficient", "expansibility", "differential_pressure", "pressure", "temperature",
    "size", "pipe_diameter", "density", "density_base", "heating_value"};
// clang-format on
static_assert(sizeof kSourceCodes / sizeof kSourceCodes[0] == kSources, "one code per source");

struct Flows {
  double q[kFlows];
  bool ok;
};

// The flows of the run (qm, qv, qv,b, qE) with the gas computed for its p and T.
Flows flowsOf(PelorixMeterRun r, PelorixMethods m) {
  Flows f{};
  engine::MeterGas gas{};
  f.ok = engine::meterRefusal(r, false) == NORMAL && pelorix::api::meterGas(r, m, &gas) == NORMAL &&
         engine::meterCompute(r, gas) == NORMAL;
  f.q[PELORIX_UNC_MASS_FLOW] = r.dMassFlow;
  f.q[PELORIX_UNC_VOLUME_FLOW_FLOWING] = r.dVolumeFlow;
  f.q[PELORIX_UNC_VOLUME_FLOW_BASE] = r.dVolumeFlowBase;
  f.q[PELORIX_UNC_ENERGY_FLOW] = r.dEnergyFlow;
  return f;
}

bool validU(double u) { return std::isfinite(u) && u >= 0.0; }
bool validDefaultable(double u) { return std::isnan(u) || validU(u); }

void fillNaN(PelorixMeterUncertainty& r) {
  r.iUnconfirmed = 0;
  r.flags = 0;
  r.iRunStatus = 0;
  r.iPad = 0;
  r.dU95_C_pct = r.dU95_Epsilon_pct = kNaN;
  for (int k = 0; k < kFlows; ++k) r.adFlow[k] = r.adU_pct[k] = r.adU95_pct[k] = kNaN;
  for (PelorixBudgetLine& line : r.aBudget) {
    line.dValue = line.dU = line.dURel_pct = kNaN;
    for (int k = 0; k < kFlows; ++k) line.adSensitivity[k] = line.adContribution_pct[k] = line.adShare[k] = kNaN;
  }
}

// Half of the AGA 8 band of a state [%] (k = 1).
double bandHalf(double p_Pa, double T_K) {
  return FlowUncertainty_ZBandUncertainty(FlowUncertainty_ZBand(p_Pa, T_K)) / 2.0;
}

}  // namespace

// ISO 5167-2 orifices: the rule of FlowUncertainty_DischargeCoefficient.
// ISO 5167-3: ISA 1932 nozzle 0.8 % for β ≤ 0.6, (2β − 0.4) % above; long-radius nozzle 2.0 %;
//   Venturi nozzle (1.2 + 1.5β⁴) %.
// ISO 5167-4: classical Venturi tubes 0.7 % as cast, 1 % machined, 1.5 % rough-welded.
// ISO 5167-6: uncalibrated wedge about 4 %.
// Assumption to be confirmed: every one of these percentages as recalled from the standards.
double FlowUncertainty_MeterDischargeCoefficient(int iDevice, double beta, double D, double ReD) {
  if (!(std::isfinite(beta) && std::isfinite(D))) return kNaN;
  switch (iDevice) {
    case PELORIX_METER_ORIFICE_FLANGE:
    case PELORIX_METER_ORIFICE_CORNER:
    case PELORIX_METER_ORIFICE_D_D2:
      return FlowUncertainty_DischargeCoefficient(beta, D * 1000.0, ReD);
    case PELORIX_METER_ISA1932_NOZZLE:
      return beta <= 0.6 ? 0.8 : 2.0 * beta - 0.4;
    case PELORIX_METER_LONG_RADIUS_NOZZLE:
      return 2.0;
    case PELORIX_METER_VENTURI_NOZZLE:
      return 1.2 + 1.5 * std::pow(beta, 4);
    case PELORIX_METER_VENTURI_AS_CAST:
      return 0.7;
    case PELORIX_METER_VENTURI_MACHINED:
      return 1.0;
    case PELORIX_METER_VENTURI_ROUGH_WELDED:
      return 1.5;
    case PELORIX_METER_WEDGE:
      return 4.0;
    default:
      return kNaN;  // cone (calibration), AGA 3 (no rule at hand)
  }
}

// ISO 5167-2 orifices: 3.5·Δp/(κ·p1) %; ISO 5167-3/-4/-6 (isentropic ε): (4 + 100β⁸)·Δp/p1 %.
// Assumption to be confirmed: both as recalled from the standards.
double FlowUncertainty_MeterExpansibility(int iDevice, double beta, double dDp, double dP1, double dKappa) {
  switch (iDevice) {
    case PELORIX_METER_ORIFICE_FLANGE:
    case PELORIX_METER_ORIFICE_CORNER:
    case PELORIX_METER_ORIFICE_D_D2:
      return FlowUncertainty_Expansibility(dDp, dP1, dKappa);
    case PELORIX_METER_ISA1932_NOZZLE:
    case PELORIX_METER_LONG_RADIUS_NOZZLE:
    case PELORIX_METER_VENTURI_NOZZLE:
    case PELORIX_METER_VENTURI_AS_CAST:
    case PELORIX_METER_VENTURI_MACHINED:
    case PELORIX_METER_VENTURI_ROUGH_WELDED:
    case PELORIX_METER_WEDGE:
      return (4.0 + 100.0 * std::pow(beta, 8)) * dDp / dP1;
    default:
      return kNaN;  // cone, AGA 3: no rule at hand
  }
}

const char* FlowUncertainty_MeterSourceCode(int iSource) {
  return iSource >= 0 && iSource < kSources ? kSourceCodes[iSource] : nullptr;
}

int FlowUncertainty_Meter(const PelorixMeterRun* ptRun, PelorixMethods tMethods,
                          const PelorixMeterUncertaintyInput* ptInput, PelorixMeterUncertainty* ptResult) {
  if (ptResult == nullptr) return PELORIX_UNC_NULL_ARGUMENT;
  PelorixMeterUncertainty& res = *ptResult;
  fillNaN(res);
  if (ptRun == nullptr || ptInput == nullptr) return res.iStatus = PELORIX_UNC_NULL_ARGUMENT;
  const PelorixMeterUncertaintyInput& in = *ptInput;
  const double given[] = {in.dU_Dp, in.dU_P, in.dU_T, in.dU_Size, in.dU_PipeD};
  const double defaults[] = {in.dU95_C_pct, in.dU95_Epsilon_pct, in.dU_Rho_pct, in.dU_Rhob_pct, in.dU_Hs_pct};
  for (double u : given)
    if (!validU(u)) return res.iStatus = PELORIX_UNC_INPUT_INVALID;
  for (double u : defaults)
    if (!validDefaultable(u)) return res.iStatus = PELORIX_UNC_INPUT_INVALID;

  PelorixMeterRun run = *ptRun;
  res.iRunStatus = MeterCal(&run, tMethods);
  if (res.iRunStatus == MEMORY_ALLOCATION_ERROR) return res.iStatus = PELORIX_UNC_MEMORY;
  if (res.iRunStatus != NORMAL || !(run.dMassFlow > 0.0)) return res.iStatus = PELORIX_UNC_CALCULATION_FAILED;
  res.flags = run.flags;
  res.adFlow[PELORIX_UNC_MASS_FLOW] = run.dMassFlow;
  res.adFlow[PELORIX_UNC_VOLUME_FLOW_FLOWING] = run.dVolumeFlow;
  res.adFlow[PELORIX_UNC_VOLUME_FLOW_BASE] = run.dVolumeFlowBase;
  res.adFlow[PELORIX_UNC_ENERGY_FLOW] = run.dEnergyFlow;

  // C and ε: given, or the device's rule.
  res.dU95_C_pct = in.dU95_C_pct;
  if (std::isnan(res.dU95_C_pct)) {
    res.dU95_C_pct = FlowUncertainty_MeterDischargeCoefficient(run.iDevice, run.dBeta, run.dPipeDf, run.dReD);
    if (std::isfinite(res.dU95_C_pct)) res.iUnconfirmed |= PELORIX_MUNC_C_RULE_UNCONFIRMED;
  }
  res.dU95_Epsilon_pct = in.dU95_Epsilon_pct;
  if (std::isnan(res.dU95_Epsilon_pct)) {
    res.dU95_Epsilon_pct =
        FlowUncertainty_MeterExpansibility(run.iDevice, run.dBeta, run.dDp, run.dP1, run.dKappa);
    if (std::isfinite(res.dU95_Epsilon_pct)) res.iUnconfirmed |= PELORIX_MUNC_EPSILON_RULE_UNCONFIRMED;
  }
  const pelorix::kernel::ReferenceCondition* ref = pelorix::kernel::referenceCondition(run.iCbtj);
  const double pb = ref != nullptr ? ref->Pb_Pa : run.dPb;
  const double Tb = ref != nullptr ? ref->Tb_K : run.dTb;
  const double uRho = std::isnan(in.dU_Rho_pct) ? bandHalf(run.dP, run.dT) : in.dU_Rho_pct;
  const double uRhob = std::isnan(in.dU_Rhob_pct) ? bandHalf(pb, Tb) : in.dU_Rhob_pct;

  // Sensitivities of the factors from the flow equation, per flow (qm, qv, qv,b, qE):
  // qm ∝ C·ε·sqrt(ρ1), qv = qm/ρ1, qv,b = qm/ρb, qE = qm·Hs/M (no ρb).
  struct Line {
    int source;
    double value, uRel_pct;
    double s[kFlows];
  };
  const Line factorLines[] = {
      {PELORIX_MUNC_DISCHARGE_COEFFICIENT, run.dC, res.dU95_C_pct / 2.0, {1.0, 1.0, 1.0, 1.0}},
      {PELORIX_MUNC_EXPANSIBILITY, run.dEpsilon, res.dU95_Epsilon_pct / 2.0, {1.0, 1.0, 1.0, 1.0}},
      {PELORIX_MUNC_DENSITY, run.dRho, uRho, {0.5, -0.5, 0.5, 0.5}},
      {PELORIX_MUNC_DENSITY_BASE, run.dRhob, uRhob, {0.0, 0.0, -1.0, 0.0}},
      {PELORIX_MUNC_HEATING_VALUE, run.dEnergyFlow / run.dVolumeFlowBase, in.dU_Hs_pct, {0.0, 0.0, 0.0, 1.0}},
  };
  for (const Line& l : factorLines) {
    PelorixBudgetLine& b = res.aBudget[l.source];
    b.dValue = l.value;
    b.dURel_pct = l.uRel_pct;
    b.dU = l.value * l.uRel_pct / 100.0;
    for (int k = 0; k < kFlows; ++k) b.adSensitivity[k] = l.s[k];
  }

  // Sensitivities of the readings and diameters by central differences of the run.
  struct Reading {
    int source;
    double PelorixMeterRun::*field;
    double u;
  };
  const Reading readings[] = {
      {PELORIX_MUNC_DIFFERENTIAL_PRESSURE, &PelorixMeterRun::dDp, in.dU_Dp},
      {PELORIX_MUNC_PRESSURE, &PelorixMeterRun::dP, in.dU_P},
      {PELORIX_MUNC_TEMPERATURE, &PelorixMeterRun::dT, in.dU_T},
      {PELORIX_MUNC_SIZE, &PelorixMeterRun::dSize, in.dU_Size},
      {PELORIX_MUNC_PIPE, &PelorixMeterRun::dPipeD, in.dU_PipeD},
  };
  for (const Reading& rd : readings) {
    PelorixBudgetLine& b = res.aBudget[rd.source];
    const double x = ptRun->*rd.field;
    b.dValue = x;
    b.dU = rd.u;
    b.dURel_pct = 100.0 * rd.u / x;
    PelorixMeterRun up = *ptRun, down = *ptRun;
    up.*rd.field = x * (1.0 + kStep);
    down.*rd.field = x * (1.0 - kStep);
    const Flows fu = flowsOf(up, tMethods), fd = flowsOf(down, tMethods);
    for (int k = 0; k < kFlows; ++k)
      b.adSensitivity[k] = (fu.ok && fd.ok) ? (fu.q[k] - fd.q[k]) / (2.0 * kStep * res.adFlow[k]) : kNaN;
  }

  // Contributions, combination, shares.
  for (int k = 0; k < kFlows; ++k) {
    double sum = 0.0;
    for (PelorixBudgetLine& b : res.aBudget) {
      b.adContribution_pct[k] = std::fabs(b.adSensitivity[k]) * b.dURel_pct;
      if (b.adSensitivity[k] == 0.0) b.adContribution_pct[k] = 0.0;  // a source that the flow does not see
      sum += b.adContribution_pct[k] * b.adContribution_pct[k];
    }
    res.adU_pct[k] = std::sqrt(sum);
    res.adU95_pct[k] = 2.0 * res.adU_pct[k];
    for (PelorixBudgetLine& b : res.aBudget)
      b.adShare[k] = b.adContribution_pct[k] * b.adContribution_pct[k] / sum;
  }
  return res.iStatus = PELORIX_UNC_OK;
}
