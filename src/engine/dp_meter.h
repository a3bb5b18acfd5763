// A differential-pressure meter run on a computed gas: the input checks, the diameters at
// flowing temperature, the flows and flags, and the inverse solves for the size or Δp.
#ifndef PELORIX_SRC_ENGINE_DP_METER_H
#define PELORIX_SRC_ENGINE_DP_METER_H

#include <cstdint>

#include "PelorixMeter.h"

namespace pelorix::engine {

// The gas at the static tap, from the gas methods or given.
struct MeterGas {
  double rho;           // density [kg/m³]
  double kappa;         // isentropic exponent
  double Z;             // compressibility factor (NaN: not known)
  double rhob;          // density at base conditions [kg/m³] (NaN: not known)
  double hvPerM3b;      // superior heating value per base volume [MJ/m³] (NaN: not known)
  std::int32_t status;  // status of the gas calculation
  PelorixRangeFlags gasFlags;
};

// The refusal of a run's inputs (PELORIX_METER_...), NORMAL when it can be computed. With
// fluidGiven the viscosity must be given.
std::int32_t meterRefusal(const PelorixMeterRun& run, bool fluidGiven);
// Every result field NaN (zero passes, no flags), the status set.
void meterRefuse(PelorixMeterRun& run, std::int32_t status);
// The viscosity of a run [Pa·s]: the given one, or the natural-gas table at p1 and T.
double meterViscosity(const PelorixMeterRun& run, bool* fromTable);
// The results of a run on its gas; returns the status.
std::int32_t meterCompute(PelorixMeterRun& run, const MeterGas& gas);
// The inverse solve (PELORIX_METER_SOLVE_...) on its gas; returns the status.
std::int32_t meterSolve(PelorixMeterRun& run, const MeterGas& gas, int solve, int target, double value);

}  // namespace pelorix::engine

#endif  // PELORIX_SRC_ENGINE_DP_METER_H
