#include "imv.h"

#include <cmath>

#include "PelorixMeter.h"
#include "PelorixMethods.h"
#include "PelorixSonicLinearUltrasonic.h"
#include "../kernel/orifice.h"

namespace pelorix::flow_computer {

namespace {
// Unit factors of the samples to the road's MPa, kPa and °C.
constexpr double kKPaPerInH2O60F = 0.24884;            // inH2O at 60 °F
constexpr double kMPaPerPsi = 6.894757293168361e-3;    // lbf/in², g = 9.80665 m/s², 1 lb = 0.45359237 kg

struct RoadUnits {
  double hw_kPa, pf_MPa, tf_C;
};

RoadUnits toRoad(int units, double hw, double pf, double tf) {
  if (units == PELORIX_QTR_UNITS_US) return {hw * kKPaPerInH2O60F, pf * kMPaPerPsi, (tf - 32.0) / 1.8};
  return {hw, pf, tf};
}


// The orifice of the flow record's constants as MeterCal takes it (SI, unrounded): tappings
// 0/1/2 → flange, corner, D and D/2; diameters mm → m at 20 °C; expansion coefficients of the
// materials [1/K]; the pipe type's roughness (MeterCal only flags it; it does not correct C);
// composition mole % → mole fractions; the reference code and base state of the record.
FlowAt standardRoad(const PelorixQtrConfig& config, const RoadUnits& r) {
  constexpr double kPaPerKPa = 1e3, kPaPerMPa = 1e6, kMPerMm = 1e-3, kPerMicro = 1e-6, kZeroC_K = 273.15;
  static constexpr int kDevice[3] = {PELORIX_METER_ORIFICE_FLANGE, PELORIX_METER_ORIFICE_CORNER,
                                     PELORIX_METER_ORIFICE_D_D2};
  const FlowParSTRUCT& m = config.tMeter;
  FlowAt out;
  PelorixMeterRun run{};
  run.iDevice = m.dPtmode >= 0 && m.dPtmode <= 2 ? kDevice[m.dPtmode] : -1;
  run.dPipeD = m.dPipeD * kMPerMm;
  run.dSize = m.dOrificeD * kMPerMm;
  run.dAlphaPipe = orifice::expansionCoefficient(m.dPipeMaterial) * kPerMicro;
  run.dAlphaSize = orifice::expansionCoefficient(m.dOrificeMaterial) * kPerMicro;
  run.dTref = orifice::kDiameterReference_K;
  double k_mm = 0.0;
  run.dRoughness = orifice::pipeRoughness(m.dPipeType, &k_mm) ? k_mm * kMPerMm : 0.0;
  run.dP = r.pf_MPa * kPaPerMPa;
  run.dT = r.tf_C + kZeroC_K;
  run.dDp = r.hw_kPa * kPaPerKPa;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) run.adMixture[i] = m.dNG_Compents[i] / 100.0;
  run.iCbtj = m.dCbtj;
  run.dPb = m.dPb_M;
  run.dTb = m.dTb_M;
  out.status = MeterCal(&run, config.tMethods);
  out.volume_m3PerS = run.dVolumeFlowBase;
  out.energy_MJPerS = run.dEnergyFlow;
  out.mass_kgPerS = run.dMassFlow;
  out.ok = out.status == NORMAL && std::isfinite(out.volume_m3PerS) && out.volume_m3PerS > 0.0 &&
           std::isfinite(out.energy_MJPerS) && std::isfinite(out.mass_kgPerS);
  return out;
}
}  // namespace

FlowAt flowAt(const PelorixQtrConfig& config, double hw, double pf, double tf) {
  const RoadUnits r = toRoad(config.iUnits, hw, pf, tf);
  if (config.iRoad == PELORIX_QTR_ROAD_STANDARD) return standardRoad(config, r);
  FlowAt out;
  FlowParSTRUCT flow = config.tMeter;
  flow.dDp = r.hw_kPa;
  flow.dPf = r.pf_MPa;
  flow.dPfType = 1;  // absolute
  flow.dTf = r.tf_C;
  NGParSTRUCT gas{};
  out.status = OrificeCal(&flow, &gas, config.tMethods);
  out.volume_m3PerS = flow.dVFlowb;
  out.energy_MJPerS = flow.dEFlowb;
  out.mass_kgPerS = flow.dMFlowb;
  out.ok = out.status == NORMAL && std::isfinite(out.volume_m3PerS) && out.volume_m3PerS > 0.0 &&
           std::isfinite(out.energy_MJPerS) && std::isfinite(out.mass_kgPerS);
  return out;
}

LinearAt linearAt(const PelorixQtrConfig& config, double pulses, double pf, double tf) {
  LinearAt out;
  const RoadUnits r = toRoad(config.iUnits, 0.0, pf, tf);
  FlowParSTRUCT flow = config.tMeter;
  flow.dPulseNum = pulses;
  flow.dPf = r.pf_MPa;
  flow.dPfType = 1;  // absolute
  flow.dTf = r.tf_C;
  PelorixLinearRun run{};
  out.status = LinearMeterCal_Record(&flow, config.tMethods, &run);
  out.volume_m3 = run.dVolumeBase;
  out.energy_MJ = run.dEnergy;
  out.mass_kg = run.dMass;
  out.ok = out.status == NORMAL && std::isfinite(out.volume_m3) && out.volume_m3 >= 0.0 &&
           std::isfinite(out.energy_MJ) && std::isfinite(out.mass_kg);
  return out;
}

}  // namespace pelorix::flow_computer
