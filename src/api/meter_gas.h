// The gas of a meter run at its static tap by the chosen gas methods, shared by the meter
// entries and their uncertainty.
#ifndef PELORIX_SRC_API_METER_GAS_H
#define PELORIX_SRC_API_METER_GAS_H

#include "PelorixMeter.h"
#include "../engine/dp_meter.h"

namespace pelorix::api {

// The gas at (dP, dT) of the run by the methods (no C*); returns its status, or
// PELORIX_UNKNOWN_METHOD (out untouched) for methods that the gas calculation does not know.
int meterGas(const PelorixMeterRun& r, PelorixMethods m, engine::MeterGas* out);

}  // namespace pelorix::api

#endif  // PELORIX_SRC_API_METER_GAS_H
