#include "imv.h"

#include <cmath>

#include "PelorixMethods.h"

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
}  // namespace

FlowAt flowAt(const PelorixQtrConfig& config, double hw, double pf, double tf) {
  FlowAt out;
  const RoadUnits r = toRoad(config.iUnits, hw, pf, tf);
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

}  // namespace pelorix::flow_computer
