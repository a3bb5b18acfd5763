// Linear meters (turbine, rotary, diaphragm): AGA 7 / EN 12405-1 conversion of the metered
// volume to base conditions with Zf and Zb of the chosen methods, its uncertainty and energy.
#include "PelorixSonicLinearUltrasonic.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "FlowUncertainty.h"
#include "field_meter_gas.h"
#include "../kernel/linear_meter.h"

namespace {

// Stands in results that could not be had; arithmetic carries it on, so one missing input shows in
// whatever is derived from it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPercent = 100.0;
constexpr double kCoverage = 2.0;  // k of the expanded uncertainties

bool isNumber(double v) { return std::isfinite(v); }  // finite

// Leaves the inputs as they were and overwrites the results listed here, so numbers from an
// earlier calculation can't be read as new ones. A new result field has to join the list.
void refuse(PelorixLinearRun& r, int status) {
  double* results[] = {&r.dVolumeUsed, &r.dZ, &r.dZb, &r.dRho, &r.dRhob, &r.dPbUsed, &r.dTbUsed, &r.dConversion,
                       &r.dVolumeBase, &r.dMass, &r.dHsPerM3, &r.dEnergy, &r.dU_Conversion_pct,
                       &r.dU95_Conversion_pct, &r.dU95_VolumeBase_pct};
  for (double* x : results) *x = kNaN;
  r.iZfBand = PELORIX_Z_BAND_OUTSIDE;
  r.iZbBand = PELORIX_Z_BAND_OUTSIDE;
  r.flags = 0;
  r.gasFlags = 0;
  r.iStatus = status;
}

// Runs before anything is calculated or written. Finiteness comes first, so the range checks below
// compare real numbers only.
int refusalOf(const PelorixLinearRun& r) {
  const double values[] = {r.dVolume, r.dPulseNum, r.dMeterFactor, r.dP, r.dT, r.dU_P, r.dU_T, r.dU_Volume_pct};
  for (double v : values)
    if (!isNumber(v)) return PELORIX_METER_INPUT_INVALID;
  // Pressure and absolute temperature must be above zero; volume, pulses and uncertainties may be
  // zero.
  if (!(r.dVolume >= 0.0 && r.dPulseNum >= 0.0 && r.dMeterFactor >= 0.0 && r.dP > 0.0 && r.dT > 0.0 &&
        r.dU_P >= 0.0 && r.dU_T >= 0.0 && r.dU_Volume_pct >= 0.0))
    return PELORIX_METER_INPUT_INVALID;
  // A positive factor selects pulses, and dVolume must then be 0: 5000 pulses at 0.01 give a
  // volume of 50. With factor 0, dVolume is used and the pulses are ignored.
  if (r.dMeterFactor > 0.0 && r.dVolume != 0.0) return PELORIX_METER_INPUT_INVALID;  // one of the two
  // Two finite factors can still overflow, as 1e200 times 1e200 does.
  if (!isNumber(r.dPulseNum * r.dMeterFactor)) return PELORIX_METER_INPUT_INVALID;    // beyond a double
  if (!pelorix::api::mixtureValid(r.adMixture)) return PELORIX_METER_INPUT_INVALID;
  for (double u : r.adU_Mixture)
    if (!(isNumber(u) && u >= 0.0)) return PELORIX_METER_INPUT_INVALID;
  // dPb and dTb are checked only when the code is outside 0..2 and the base conditions must come
  // from the run itself.
  if (!(r.iCbtj >= 0 && r.iCbtj <= 2) && !(isNumber(r.dPb) && r.dPb > 0.0 && isNumber(r.dTb) && r.dTb > 0.0))
    return PELORIX_METER_INPUT_INVALID;
  if (r.iBandMode == PELORIX_FM_BAND_GIVEN) {
    if (!(isNumber(r.dU_Zf_pct) && r.dU_Zf_pct >= 0.0 && isNumber(r.dU_Zb_pct) && r.dU_Zb_pct >= 0.0))
      return PELORIX_METER_INPUT_INVALID;
  } else if (r.iBandMode != PELORIX_FM_BAND_TABLES) {
    return PELORIX_METER_INPUT_INVALID;
  }
  return NORMAL;
}

}  // namespace

// Checks the inputs, calculates the gas, converts, then adds the uncertainties. An unknown method
// returns before any result is written; another gas status lets the calculation run on and is
// returned at the end.
int LinearMeterCal(PelorixLinearRun* ptRun, PelorixMethods tMethods) {
  namespace api = pelorix::api;
  if (ptRun == nullptr) return PELORIX_METER_NULL_ARGUMENT;
  PelorixLinearRun& r = *ptRun;
  const int refusal = refusalOf(r);
  if (refusal != NORMAL) {
    refuse(r, refusal);
    return refusal;
  }
  api::FieldGas gas{};
  if (api::fieldGas(r.adMixture, r.dP, r.dT, r.iCbtj, r.dPb, r.dTb, tMethods, false, &gas) == PELORIX_UNKNOWN_METHOD)
    return PELORIX_UNKNOWN_METHOD;
  const NGParSTRUCT& g = gas.g;
  const api::BaseConditions b = api::baseConditions(r.iCbtj, r.dPb, r.dTb);
  r.dVolumeUsed = r.dMeterFactor > 0.0 ? r.dPulseNum * r.dMeterFactor : r.dVolume;
  r.dZ = g.dZf;
  r.dZb = g.dZb;
  r.dRho = g.dRhof;
  r.dRhob = g.dRhob;
  r.dPbUsed = b.Pb;
  r.dTbUsed = b.Tb;
  r.dConversion = pelorix::linear::conversionFactor(r.dP, b.Pb, r.dT, b.Tb, g.dZf, g.dZb);
  r.dVolumeBase = r.dConversion * r.dVolumeUsed;
  // Mass takes the density at flowing conditions, because the volume used is the metered one, not
  // the base volume.
  r.dMass = r.dVolumeUsed * g.dRhof;
  // kJ/mol · mol/dm³ = MJ/m³; the heating values are known at the reference codes 0..2 only.
  r.dHsPerM3 = r.iCbtj >= 0 && r.iCbtj <= 2 ? g.dHhvMol * g.dDb : kNaN;
  r.dEnergy = r.dVolumeBase * r.dHsPerM3;
  r.gasFlags = gas.flags;
  r.flags = 0;

  // Uncertainty of C: p, T and the composition through the calculation (Zb/Zf included), and
  // the equation's own uncertainty of Zf and Zb, uncorrelated.
  const PelorixMethods m = tMethods;
  const int code = r.iCbtj;
  const double Pb = r.dPb, Tb = r.dTb;
  // Recalculates the gas for each shifted p, T or composition, so Zf and Zb move along with them,
  // while the base conditions stay fixed. A failed gas calculation gives NaN instead of a
  // misleading factor.
  auto conversion = [&](const double* x, double p, double T) {
    api::FieldGas s{};
    api::fieldGas(x, p, T, code, Pb, Tb, m, false, &s);
    if (s.status != NORMAL) return kNaN;
    return pelorix::linear::conversionFactor(p, b.Pb, T, b.Tb, s.g.dZf, s.g.dZb);
  };
  double uSum = 0.0;
  for (double u : r.adU_Mixture) uSum += u;
  // Negative uncertainties were refused earlier, so the sum is zero only when each one is, and the
  // repeated gas calculations can be skipped.
  const double uState = (r.dU_P > 0.0 || r.dU_T > 0.0 || uSum > 0.0)
                            ? api::stateUncertainty(conversion, r.adMixture, r.dP, r.dT, r.dU_P, r.dU_T, r.adU_Mixture)
                            : 0.0;
  r.iZfBand = FlowUncertainty_ZBand(r.dP, r.dT);
  r.iZbBand = FlowUncertainty_ZBand(b.Pb, b.Tb);
  double uZf, uZb;
  if (r.iBandMode == PELORIX_FM_BAND_GIVEN) {
    // Given values are taken as standard uncertainties, so only the percent is removed.
    uZf = r.dU_Zf_pct / kPercent;
    uZb = r.dU_Zb_pct / kPercent;
  } else {
    // Table values are expanded ones and are divided by k too: 0.1 % becomes 0.1 / 2 / 100 =
    // 0.0005.
    uZf = FlowUncertainty_ZBandUncertainty(r.iZfBand) / kCoverage / kPercent;
    uZb = FlowUncertainty_ZBandUncertainty(r.iZbBand) / kCoverage / kPercent;
    // Without a table value the NaN passes into the three uncertainty results; the flag tells why,
    // and the converted volume remains usable.
    if (!(isNumber(uZf) && isNumber(uZb))) r.flags |= PELORIX_METER_BIT(PELORIX_FM_NO_BAND);
  }
  // Uncorrelated parts add as squares: 0.0003 and 0.0004 give 0.0005, reported as 0.05 % and,
  // expanded, 0.1 %.
  const double uC = std::sqrt(uState * uState + uZf * uZf + uZb * uZb);
  const double uV = r.dU_Volume_pct / kPercent;
  r.dU_Conversion_pct = uC * kPercent;
  r.dU95_Conversion_pct = kCoverage * uC * kPercent;
  r.dU95_VolumeBase_pct = kCoverage * std::sqrt(uC * uC + uV * uV) * kPercent;
  // A volume near the largest double can convert to one beyond it: refused, not reported as inf.
  if (gas.status == NORMAL && !(isNumber(r.dVolumeBase) && isNumber(r.dMass) && !std::isinf(r.dEnergy))) {
    refuse(r, PELORIX_METER_INPUT_INVALID);
    return r.iStatus;
  }
  r.iStatus = gas.status;
  return r.iStatus;
}

int LinearMeterCal_Record(const FlowParSTRUCT* ptFlowPar, PelorixMethods tMethods, PelorixLinearRun* ptRun) {
  constexpr double kPaPerMPa = 1e6;
  constexpr double kCelsiusZero_K = 273.15;
  if (ptFlowPar == nullptr || ptRun == nullptr) return PELORIX_METER_NULL_ARGUMENT;
  const FlowParSTRUCT& f = *ptFlowPar;
  PelorixLinearRun& r = *ptRun;
  // Clears whatever the caller had put in the run, so it must precede the assignments. The input
  // uncertainties stay zero.
  std::memset(&r, 0, sizeof r);
  r.dPulseNum = f.dPulseNum;
  r.dMeterFactor = f.dMeterFactor;
  r.dVolume = 0.0;
  // Type 0 is gauge pressure: 4.0 MPa with 0.1 MPa atmospheric gives 4.1e6 Pa. Any other type is
  // taken as absolute.
  r.dP = (f.dPfType == 0 ? f.dPf + f.dPatm : f.dPf) * kPaPerMPa;
  r.dT = f.dTf + kCelsiusZero_K;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) r.adMixture[i] = f.dNG_Compents[i] / kPercent;
  r.iCbtj = f.dCbtj;
  r.dPb = f.dPb_M;
  r.dTb = f.dTb_M;
  // Checked here because LinearMeterCal would read a zero factor as "volume given" and convert the
  // zero volume without complaint. The negated test catches NaN as well.
  if (!(f.dMeterFactor > 0.0)) {  // the record's pulses need their volume per pulse
    refuse(r, PELORIX_METER_INPUT_INVALID);
    return r.iStatus;
  }
  return LinearMeterCal(&r, tMethods);
}
