// Speed-of-sound check of a transit-time ultrasonic meter against the real-gas speed of sound
// of the chosen methods, with the calculated value's own uncertainty.
#include "PelorixSonicLinearUltrasonic.h"

#include <cmath>
#include <limits>

#include "FlowUncertainty.h"
#include "field_meter_gas.h"
#include "../kernel/ultrasonic_check.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPercent = 100.0;
constexpr double kCoverage = 2.0;  // k of the AGA 8 bands

bool isNumber(double v) { return std::isfinite(v); }  // finite

// Clears the whole deviation array, not just the first nPaths entries, and sets iPass to 0, so a
// refused check cannot read as passed.
void refuse(PelorixUsmCheck& r, int status) {
  double* results[] = {&r.dSosCalc, &r.dU_SosCalc, &r.dU_SosBand_pct, &r.dSosMean, &r.dDeviation_pct,
                       &r.dDeviationInU, &r.dSpread, &r.dMaxDeviationUsed_pct, &r.dMaxSpreadUsed};
  for (double* x : results) *x = kNaN;
  for (double& x : r.adDeviation_pct) x = kNaN;
  r.iPass = 0;
  r.iBand = PELORIX_Z_BAND_OUTSIDE;
  r.flags = 0;
  r.gasFlags = 0;
  r.iStatus = status;
}

int refusalOf(const PelorixUsmCheck& r) {
  // Must come before the loop below, which uses nPaths as its index bound. Entries beyond nPaths
  // are not examined.
  if (!(r.nPaths >= 1 && r.nPaths <= PELORIX_USM_MAX_PATHS)) return PELORIX_METER_INPUT_INVALID;
  for (int i = 0; i < r.nPaths; ++i)
    if (!(isNumber(r.adPathSos[i]) && r.adPathSos[i] > 0.0)) return PELORIX_METER_INPUT_INVALID;
  const double values[] = {r.dP, r.dT, r.dU_P, r.dU_T, r.dMaxDeviation_pct, r.dMaxSpread};
  for (double v : values)
    if (!isNumber(v)) return PELORIX_METER_INPUT_INVALID;
  // Zero is allowed for the uncertainties, meaning no contribution, and for the two limits, which
  // then take the default values.
  if (!(r.dP > 0.0 && r.dT > 0.0 && r.dU_P >= 0.0 && r.dU_T >= 0.0 && r.dMaxDeviation_pct >= 0.0 && r.dMaxSpread >= 0.0))
    return PELORIX_METER_INPUT_INVALID;
  if (!pelorix::api::mixtureValid(r.adMixture)) return PELORIX_METER_INPUT_INVALID;
  for (double u : r.adU_Mixture)
    if (!(isNumber(u) && u >= 0.0)) return PELORIX_METER_INPUT_INVALID;
  // dU_Sos_pct is checked only in the mode that reads it.
  if (r.iBandMode == PELORIX_FM_BAND_GIVEN) {
    if (!(isNumber(r.dU_Sos_pct) && r.dU_Sos_pct >= 0.0)) return PELORIX_METER_INPUT_INVALID;
  } else if (r.iBandMode != PELORIX_FM_BAND_TABLES) {
    return PELORIX_METER_INPUT_INVALID;
  }
  return NORMAL;
}

}  // namespace

int UltrasonicCheckCal(PelorixUsmCheck* ptCheck, PelorixMethods tMethods) {
  namespace api = pelorix::api;
  namespace usm = pelorix::usm;
  if (ptCheck == nullptr) return PELORIX_METER_NULL_ARGUMENT;
  PelorixUsmCheck& r = *ptCheck;
  const int refusal = refusalOf(r);
  if (refusal != NORMAL) {
    refuse(r, refusal);
    return refusal;
  }
  api::FieldGas gas{};
  // Reference code 0 with zero base values is enough, since only the speed of sound, flags and
  // status are used here.
  if (api::fieldGas(r.adMixture, r.dP, r.dT, 0, 0.0, 0.0, tMethods, false, &gas) == PELORIX_UNKNOWN_METHOD)
    return PELORIX_UNKNOWN_METHOD;
  const double c = gas.g.dSOS;
  r.dSosCalc = c;
  r.gasFlags = gas.flags;
  PelorixMeterFlags f = 0;

  // The calculated value's standard uncertainty: p, T and composition through the equation,
  // and the equation's own band. Without a given band the AGA 8 band of Z at the state is taken
  // for the speed of sound too (an assumption to confirm against AGA Report No. 10).
  const PelorixMethods m = tMethods;
  // Recomputes the speed of sound at the states stateUncertainty asks for. A state that fails
  // gives NaN, so its number is not taken for a valid speed.
  auto sos = [&](const double* x, double p, double T) {
    api::FieldGas s{};
    api::fieldGas(x, p, T, 0, 0.0, 0.0, m, false, &s);
    return s.status == NORMAL ? s.g.dSOS : kNaN;
  };
  double uSum = 0.0;
  // The entries were checked to be non-negative, so they cannot cancel and a positive sum means at
  // least one is set.
  for (double u : r.adU_Mixture) uSum += u;
  const double uState = (r.dU_P > 0.0 || r.dU_T > 0.0 || uSum > 0.0)
                            ? api::stateUncertainty(sos, r.adMixture, r.dP, r.dT, r.dU_P, r.dU_T, r.adU_Mixture)
                            : 0.0;
  r.iBand = FlowUncertainty_ZBand(r.dP, r.dT);
  double uBand;
  if (r.iBandMode == PELORIX_FM_BAND_GIVEN) {
    uBand = r.dU_Sos_pct / kPercent;
  } else {
    // The table value is a percentage at k = 2, so 0.1 % becomes a relative standard uncertainty
    // of 0.0005.
    uBand = FlowUncertainty_ZBandUncertainty(r.iBand) / kCoverage / kPercent;
    f |= PELORIX_METER_BIT(PELORIX_FM_UNCONFIRMED_SOS_BAND);
    // A NaN band carries through to dU_SosCalc, and dDeviationInU then comes out as NaN too.
    if (!isNumber(uBand)) f |= PELORIX_METER_BIT(PELORIX_FM_NO_BAND);
  }
  r.dU_SosBand_pct = uBand * kPercent;
  // Both parts are relative and combine as a root sum of squares: 0.0003 and 0.0004 give 0.0005,
  // which is 0.2 m/s at c = 400 m/s.
  r.dU_SosCalc = c * std::sqrt(uState * uState + uBand * uBand);

  const usm::PathStatistics st = usm::pathStatistics(r.adPathSos, r.nPaths);
  r.dSosMean = st.mean;
  r.dSpread = st.spread;
  r.dDeviation_pct = usm::relativeDeviation(st.mean, c) * kPercent;
  r.dDeviationInU = r.dU_SosCalc > 0.0 ? (st.mean - c) / r.dU_SosCalc : kNaN;  // NaN: no uncertainty known
  r.dMaxDeviationUsed_pct = r.dMaxDeviation_pct > 0.0 ? r.dMaxDeviation_pct : PELORIX_USM_DEFAULT_DEVIATION_PCT;
  r.dMaxSpreadUsed = r.dMaxSpread > 0.0 ? r.dMaxSpread : PELORIX_USM_DEFAULT_SPREAD;
  // One defaulted limit is enough to raise the flag, even if the caller gave the other.
  if (!(r.dMaxDeviation_pct > 0.0 && r.dMaxSpread > 0.0)) f |= PELORIX_METER_BIT(PELORIX_FM_UNCONFIRMED_ACCEPTANCE);
  bool pathsWithin = true;
  // Runs over the full array so that unused slots hold NaN and not values from an earlier check.
  for (int i = 0; i < PELORIX_USM_MAX_PATHS; ++i) {
    if (i >= r.nPaths) {
      r.adDeviation_pct[i] = kNaN;
      continue;
    }
    r.adDeviation_pct[i] = usm::relativeDeviation(r.adPathSos[i], c) * kPercent;
    // The negated comparison makes a NaN deviation, as from a failed gas calculation, count as
    // outside the limit.
    if (!(std::fabs(r.adDeviation_pct[i]) <= r.dMaxDeviationUsed_pct)) pathsWithin = false;
  }
  if (!pathsWithin) f |= PELORIX_METER_BIT(PELORIX_FM_PATH_DEVIATION);
  if (!(std::fabs(r.dDeviation_pct) <= r.dMaxDeviationUsed_pct)) f |= PELORIX_METER_BIT(PELORIX_FM_SOS_DEVIATION);
  if (!(r.dSpread <= r.dMaxSpreadUsed)) f |= PELORIX_METER_BIT(PELORIX_FM_SOS_SPREAD);
  r.flags = f;
  // Passing takes a normal gas status, each path and the mean within the deviation limit, and the
  // spread within its own. The calculated uncertainty and the unconfirmed flags do not affect the
  // verdict.
  r.iPass = gas.status == NORMAL && pathsWithin && !(f & PELORIX_METER_BIT(PELORIX_FM_SOS_DEVIATION)) &&
                    !(f & PELORIX_METER_BIT(PELORIX_FM_SOS_SPREAD))
                ? 1
                : 0;
  r.iStatus = gas.status;
  return r.iStatus;
}

// A length or transit time that is not finite and positive returns NaN instead of reaching the
// kernel.
double Ultrasonic_PathSpeedOfSound(double dL, double dTd, double dTu) {
  if (!(isNumber(dL) && dL > 0.0 && isNumber(dTd) && dTd > 0.0 && isNumber(dTu) && dTu > 0.0)) return kNaN;
  return pelorix::usm::pathSpeedOfSound(dL, dTd, dTu);
}

double Ultrasonic_PathVelocity(double dL, double dPhi, double dTd, double dTu) {
  if (!(isNumber(dL) && dL > 0.0 && isNumber(dTd) && dTd > 0.0 && isNumber(dTu) && dTu > 0.0 && isNumber(dPhi) &&
        std::cos(dPhi) > 0.0))
    return kNaN;
  return pelorix::usm::pathVelocity(dL, dPhi, dTd, dTu);
}
