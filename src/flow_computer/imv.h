// The integral multiplier value: the flow equation of a meter road evaluated once at a record's
// averages, turned into the factor of the integral value, V = IMV × IV.
#ifndef PELORIX_SRC_FLOW_COMPUTER_IMV_H
#define PELORIX_SRC_FLOW_COMPUTER_IMV_H

#include <cmath>
#include <cstdint>

#include "PelorixQtr.h"

namespace pelorix::flow_computer {

// The flow at one state of the live inputs (sample units of the configuration).
struct FlowAt {
  double volume_m3PerS = 0.0;  // at base conditions
  double energy_MJPerS = 0.0;
  double mass_kgPerS = 0.0;
  std::int32_t status = NORMAL;
  bool ok = false;             // finite, positive flow with a normal status
};

// The road of the configuration (iRoad) at (hw, Pf, Tf): the orifice road of OrificeCal
// (ISO 5167-2 with AGA 8 DETAIL) or the same orifice through MeterCal (unrounded), on the gas
// methods of the configuration; other roads join here behind the same signature.
FlowAt flowAt(const PelorixQtrConfig& config, double hw, double pf, double tf);

// A linear meter's pulses converted to base conditions at (Pf, Tf).
struct LinearAt {
  double volume_m3 = 0.0;  // at base conditions
  double energy_MJ = 0.0;
  double mass_kg = 0.0;
  std::int32_t status = NORMAL;
  bool ok = false;
};

// pulses × tMeter.dMeterFactor [m³] at (Pf, Tf) of the sample units to base conditions by
// LinearMeterCal: Vb = Vf·(pf/pb)·(Tb/Tf)·(Zb/Zf), Z of the configuration's gas methods.
LinearAt linearAt(const PelorixQtrConfig& config, double pulses, double pf, double tf);

// IMV [m³ per s·√(hw·Pf)] from a flow at (hw, Pf): q / √(hw·Pf).
inline double imvOf(const FlowAt& q, double hw, double pf) { return q.volume_m3PerS / std::sqrt(hw * pf); }

}  // namespace pelorix::flow_computer

#endif  // PELORIX_SRC_FLOW_COMPUTER_IMV_H
