// Differential-pressure meter runs and their inverse solves, on the calling thread's gas state.
#include "PelorixMeter.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "../engine/dp_meter.h"
#include "field_meter_codes.h"
#include "field_meter_gas.h"
#include "meter_gas.h"
#include "../kernel/constants.h"

namespace engine = pelorix::engine;
namespace kernel = pelorix::kernel;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The doubtful mark separates flags that cast doubt on the result from those that only inform;
// Meter_FlagDoubtful hands it out.
struct FlagText {
  const char* code;
  const char* message;
  bool doubtful;
};
// Indexed by PelorixMeterFlag.
// clang-format off
constexpr FlagText kFlagTexts[] = {
    /*  0 */ {"beta_range", "diameter ratio (wedge: h/D) outside the device's range of use", true},
    /*  1 */ {"bore_small", "bore below the device's minimum", true},
    /*  2 */ {"pipe_diameter_range", "pipe diameter outside the device's range of use", true},
    /*  3 */ {"reynolds_range", "pipe Reynolds number outside the device's range of use", true},
    /*  4 */ {"pressure_ratio", "pressure ratio p2/p1 below 0.75 (AGA 3: dp/p1 above 0.2)", true},
    /*  5 */ {"roughness", "orifice pipe rougher than the ISO 5167-2 limits of Ra/D (Ra = K/pi) for this diameter ratio", true},
    /*  6 */ {"unconfirmed_flow", "the flow rests on an equation still to be confirmed against the standard (AGA 3 downstream-tap Y2, uncalibrated wedge C)", true},
    /*  7 */ {"unconfirmed_pressure_loss", "the pressure-loss equation of this nozzle is still to be confirmed against the standard", false},
    /*  8 */ {"unconfirmed_limits", "the limits of use of this device are still to be confirmed against the standard", false},
    /*  9 */ {"not_settled", "the discharge coefficient did not settle with the Reynolds number", true},
    /* 10 */ {"viscosity_table", "viscosity from the natural-gas table of the library", false},
};
// The position is the device number, which lookups in both directions rely on, so a new entry must
// stand where its number says.
constexpr const char* kDeviceCodes[] = {
    "orifice_flange", "orifice_corner", "orifice_d_d2", "isa1932_nozzle", "long_radius_nozzle",
    "venturi_nozzle", "venturi_as_cast", "venturi_machined", "venturi_rough_welded", "cone",
    "wedge", "aga3_flange"};
// Ordered by status code, starting at PELORIX_METER_UNKNOWN_DEVICE; Meter_StatusText subtracts
// that code to get the index.
constexpr const char* kStatusTexts[] = {
    "unknown_device", "size_not_below_pipe", "dp_not_below_p", "input_invalid", "not_converged",
    "no_solution", "null_argument", "outside_equation"};
// clang-format on
static_assert(sizeof kFlagTexts / sizeof kFlagTexts[0] == PELORIX_METER_FLAG_COUNT, "one text per flag");
// Proves the count only; two swapped entries would still compile.
static_assert(sizeof kDeviceCodes / sizeof kDeviceCodes[0] == PELORIX_METER_DEVICE_COUNT, "one code per device");
// Needs the status codes to run without gaps from the first to the last: eight texts, so the last
// code lies seven above the first.
static_assert(sizeof kStatusTexts / sizeof kStatusTexts[0] ==
                  PELORIX_METER_OUTSIDE_EQUATION - PELORIX_METER_UNKNOWN_DEVICE + 1,
              "one text per status");

// A caller's fluid brings only density and isentropic exponent. Compressibility, base density and
// heating value are NaN, so what depends on them can't pass for a calculated value, and the status
// is NORMAL as no gas calculation can have failed.
engine::MeterGas givenFluid(double rho, double kappa) {
  return {rho, kappa, kNaN, kNaN, kNaN, NORMAL, 0};
}

// Infinity would pass a plain "above zero" test, hence the finiteness checks.
bool fluidValid(double rho, double kappa) {
  return std::isfinite(rho) && rho > 0.0 && std::isfinite(kappa) && kappa > 0.0;
}

// Refusal, gas, then the run or solve.
template <class Step>
int withGas(PelorixMeterRun* r, PelorixMethods m, Step step) {
  // Shared by MeterCal and MeterSolve, so both refuse the same runs before spending a gas
  // calculation on them. The step sees only a run that passed.
  if (r == nullptr) return PELORIX_METER_NULL_ARGUMENT;
  const int refusal = engine::meterRefusal(*r, false);
  if (refusal != NORMAL) {
    engine::meterRefuse(*r, refusal);
    return refusal;
  }
  engine::MeterGas gas{};
  // Only an unknown method stops here, before the step touches the run. Other gas statuses travel
  // on in gas.status for the step to deal with.
  if (pelorix::api::meterGas(*r, m, &gas) == PELORIX_UNKNOWN_METHOD) return PELORIX_UNKNOWN_METHOD;
  return step(*r, gas);
}

template <class Step>
int withFluid(PelorixMeterRun* r, double rho, double kappa, Step step) {
  // The counterpart of withGas for a given fluid: no gas calculation takes place, and density and
  // exponent are checked in its stead.
  if (r == nullptr) return PELORIX_METER_NULL_ARGUMENT;
  int refusal = engine::meterRefusal(*r, true);
  // A refusal of the run itself takes precedence; the fluid is judged only once the run has
  // passed.
  if (refusal == NORMAL && !fluidValid(rho, kappa)) refusal = PELORIX_METER_INPUT_INVALID;
  if (refusal != NORMAL) {
    engine::meterRefuse(*r, refusal);
    return refusal;
  }
  return step(*r, givenFluid(rho, kappa));
}

}  // namespace

namespace pelorix::api {

// The gas at the static tap by the methods (no C*); PELORIX_UNKNOWN_METHOD for methods that
// the gas calculation does not know.
int meterGas(const PelorixMeterRun& r, PelorixMethods m, engine::MeterGas* out) {
  FieldGas gas;
  // The status is returned as well as stored in the result, so the caller can tell an unknown
  // method, for which the output is left unwritten, from a calculation that ended with another
  // status.
  const int status = fieldGas(r.adMixture, r.dP, r.dT, r.iCbtj, r.dPb, r.dTb, m, false, &gas);
  if (status == PELORIX_UNKNOWN_METHOD) return status;
  const NGParSTRUCT& g = gas.g;
  out->rho = g.dRhof;
  out->kappa = g.dKappa;
  out->Z = g.dZf;
  out->rhob = g.dRhob;
  // kJ/mol · mol/dm³ = MJ/m³; none for base conditions without a heating-value table
  out->hvPerM3b = kernel::referenceCondition(r.iCbtj) != nullptr ? g.dHhvMol * g.dDb : kNaN;
  out->status = status;
  out->gasFlags = gas.flags;
  return status;
}

}  // namespace pelorix::api

// The result of the engine's computation is passed back unchanged as the status.
int MeterCal(PelorixMeterRun* ptRun, PelorixMethods tMethods) {
  return withGas(ptRun, tMethods, [](PelorixMeterRun& r, const engine::MeterGas& g) {
    return engine::meterCompute(r, g);
  });
}

int MeterCal_Fluid(PelorixMeterRun* ptRun, double dRho, double dKappa) {
  return withFluid(ptRun, dRho, dKappa, [](PelorixMeterRun& r, const engine::MeterGas& g) {
    return engine::meterCompute(r, g);
  });
}

// Differs from MeterCal only in the step. The lambda may capture by reference because withGas runs
// it before returning.
int MeterSolve(PelorixMeterRun* ptRun, PelorixMethods tMethods, int iSolve, int iTarget,
               double dTarget) {
  return withGas(ptRun, tMethods, [&](PelorixMeterRun& r, const engine::MeterGas& g) {
    return engine::meterSolve(r, g, iSolve, iTarget, dTarget);
  });
}

// Takes the same solve arguments as MeterSolve, but density and exponent stay as given throughout.
int MeterSolve_Fluid(PelorixMeterRun* ptRun, double dRho, double dKappa, int iSolve, int iTarget,
                     double dTarget) {
  return withFluid(ptRun, dRho, dKappa, [&](PelorixMeterRun& r, const engine::MeterGas& g) {
    return engine::meterSolve(r, g, iSolve, iTarget, dTarget);
  });
}

const char* Meter_DeviceCode(int iDevice) {
  // The field-meter table is asked first and answers null for numbers it does not hold; only then
  // is the number looked up here. A number unknown to both gives null.
  if (const char* other = pelorix::api::fieldMeterDeviceCode(iDevice)) return other;
  return iDevice >= 0 && iDevice < PELORIX_METER_DEVICE_COUNT ? kDeviceCodes[iDevice] : nullptr;
}

// Compares exactly, so "cone" matches the table here and "Cone" does not. Codes not found go on to
// the field-meter lookup, whose answer is returned as it is.
int Meter_DeviceOfCode(const char* szCode) {
  if (szCode == nullptr) return -1;
  for (int i = 0; i < PELORIX_METER_DEVICE_COUNT; ++i)
    if (std::strcmp(kDeviceCodes[i], szCode) == 0) return i;
  return pelorix::api::fieldMeterDeviceOfCode(szCode);
}

// Takes a flag's number, not its bit mask; numbers outside the table give null.
const char* Meter_FlagCode(int iFlag) {
  return iFlag >= 0 && iFlag < PELORIX_METER_FLAG_COUNT ? kFlagTexts[iFlag].code : nullptr;
}

const char* Meter_FlagMessage(int iFlag) {
  return iFlag >= 0 && iFlag < PELORIX_METER_FLAG_COUNT ? kFlagTexts[iFlag].message : nullptr;
}

// Flag 3 gives 1 and flag 10 gives 0. A number outside the table also gives 0, so 0 alone does not
// prove that the flag exists.
int Meter_FlagDoubtful(int iFlag) {
  return iFlag >= 0 && iFlag < PELORIX_METER_FLAG_COUNT && kFlagTexts[iFlag].doubtful ? 1 : 0;
}

const char* Meter_StatusText(int iStatus) {
  if (const char* other = pelorix::api::fieldMeterStatusText(iStatus)) return other;
  // Must come before the subtraction below, which would otherwise index outside the table. The
  // first code maps to index 0, the code two above it to "dp_not_below_p".
  if (iStatus < PELORIX_METER_UNKNOWN_DEVICE || iStatus > PELORIX_METER_OUTSIDE_EQUATION) return nullptr;
  return kStatusTexts[iStatus - PELORIX_METER_UNKNOWN_DEVICE];
}
