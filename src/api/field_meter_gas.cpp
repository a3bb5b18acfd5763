// The gas of a field-meter run by the chosen methods, and the uncertainty of its quantities.
#include "field_meter_gas.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "../kernel/constants.h"

namespace pelorix::api {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Relative step of the central differences in p and T, and the absolute step in a fraction.
constexpr double kRelativeStep = 1e-5;
constexpr double kFractionStep = 1e-5;
}  // namespace

BaseConditions baseConditions(int iCbtj, double Pb, double Tb) {
  if (const kernel::ReferenceCondition* ref = kernel::referenceCondition(iCbtj)) return {ref->Pb_Pa, ref->Tb_K};
  return {Pb, Tb};
}

bool mixtureValid(const double* x) {
  double sum = 0.0;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    // The finiteness test is needed besides the sign test, because a NaN compares false with zero
    // and would pass the latter. The sum need not be 1, only positive.
    if (!std::isfinite(x[i]) || x[i] < 0.0) return false;
    sum += x[i];
  }
  return sum > 0.0;
}

int fieldGas(const double* x, double p, double T, int iCbtj, double Pb, double Tb, PelorixMethods m, bool cstar,
             FieldGas* out) {
  NGParSTRUCT& g = out->g;
  std::memset(&g, 0, sizeof g);
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) g.adMixture[i] = x[i];
  g.dPf = p;
  g.dTf = T;
  g.dCbtj = iCbtj;
  const BaseConditions b = baseConditions(iCbtj, Pb, Tb);
  g.dPb = b.Pb;
  g.dTb = b.Tb;
  g.bForceUpdate = 1;
  // The methods come by value, so this replaces the caller's C* choice for this call only.
  m.iCstar = cstar ? PELORIX_CSTAR_EXACT : PELORIX_CSTAR_NONE;
  std::memset(&out->throat, 0, sizeof out->throat);
  out->status = GasCal(&g, 0.0, m, cstar ? &out->throat : nullptr);
  out->flags = out->status == PELORIX_UNKNOWN_METHOD ? 0 : RangeCheck_GasEos(&g, m.iEos);
  return out->status;
}

double stateUncertainty(const std::function<double(const double* x, double p, double T)>& q, const double* x,
                        double p, double T, double uP, double uT, const double* uX) {
  const double q0 = q(x, p, T);
  // The result is relative to q0, so a zero or non-finite q0 leaves nothing to divide by.
  if (!std::isfinite(q0) || q0 == 0.0) return kNaN;
  double sum = 0.0;
  if (uP > 0.0) {
    const double h = kRelativeStep * p;
    // Slope times uncertainty over q0. For q proportional to p, with p = 1e6 Pa and uP = 100 Pa,
    // this is 1e-4.
    const double s = (q(x, p + h, T) - q(x, p - h, T)) / (2.0 * h) * uP / q0;
    sum += s * s;
  }
  if (uT > 0.0) {
    const double h = kRelativeStep * T;
    const double s = (q(x, p, T + h) - q(x, p, T - h)) / (2.0 * h) * uT / q0;
    sum += s * s;
  }
  double total = 0.0;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) total += x[i];
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    if (!(uX[i] > 0.0) || !(x[i] > 0.0)) continue;
    // The step is at most half the fraction, so the lowered fraction stays positive: 0.04 is moved
    // by 1e-5, but 4e-6 only by 2e-6.
    const double h = std::fmin(kFractionStep, 0.5 * x[i]);
    double up[NUMBEROFCOMPONENTS], dn[NUMBEROFCOMPONENTS];
    for (int k = 0; k < NUMBEROFCOMPONENTS; ++k) {
      up[k] = x[k];
      dn[k] = x[k];
    }
    up[i] += h;
    dn[i] -= h;
    const double su = total + h, sd = total - h;
    for (int k = 0; k < NUMBEROFCOMPONENTS; ++k) {
      // Both mixtures are scaled back to the original total, so q sees a change of composition and
      // not of the sum.
      up[k] *= total / su;
      dn[k] *= total / sd;
    }
    const double s = (q(up, p, T) - q(dn, p, T)) / (2.0 * h) * uX[i] / q0;
    sum += s * s;
  }
  return std::sqrt(sum);
}

}  // namespace pelorix::api
