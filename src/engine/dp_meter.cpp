// A differential-pressure meter run on a computed gas, and its inverse solves.
#include "dp_meter.h"

#include <cmath>
#include <limits>

#include "../kernel/dp_meters.h"
#include "../kernel/orifice.h"
#include "status.h"

namespace pelorix::engine {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kPi = 3.141592653589793;
constexpr double kPaPerMPa = 1e6;
constexpr double kPaSPerMPaS = 1e-3;

constexpr bool sameCode(int publicCode, int kernelCode) { return publicCode == kernelCode; }
// setupOf copies the run's device and tap numbers into the kernel geometry without translation, so
// a code that differed between the two sides would select another device's equations. The build
// stops instead.
static_assert(sameCode(PELORIX_METER_DEVICE_COUNT, dp::kDeviceCount) &&
                  sameCode(PELORIX_METER_ORIFICE_FLANGE, dp::kOrificeFlange) &&
                  sameCode(PELORIX_METER_ORIFICE_CORNER, dp::kOrificeCorner) &&
                  sameCode(PELORIX_METER_ORIFICE_D_D2, dp::kOrificeDandD2) &&
                  sameCode(PELORIX_METER_ISA1932_NOZZLE, dp::kIsa1932Nozzle) &&
                  sameCode(PELORIX_METER_LONG_RADIUS_NOZZLE, dp::kLongRadiusNozzle) &&
                  sameCode(PELORIX_METER_VENTURI_NOZZLE, dp::kVenturiNozzle) &&
                  sameCode(PELORIX_METER_VENTURI_AS_CAST, dp::kVenturiAsCast) &&
                  sameCode(PELORIX_METER_VENTURI_MACHINED, dp::kVenturiMachined) &&
                  sameCode(PELORIX_METER_VENTURI_ROUGH_WELDED, dp::kVenturiRoughWelded) &&
                  sameCode(PELORIX_METER_CONE, dp::kCone) && sameCode(PELORIX_METER_WEDGE, dp::kWedge) &&
                  sameCode(PELORIX_METER_AGA3_FLANGE, dp::kAga3Flange) &&
                  sameCode(PELORIX_METER_TAP_DOWNSTREAM, dp::kDownstreamTap),
              "the public device codes are the kernel's");
// writeResults stores the kernel's limit bits in the run's flags as they are, so each bit needs
// the same meaning on both sides.
static_assert(PELORIX_METER_BIT(PELORIX_METER_BETA) == dp::kLimitBeta &&
                  PELORIX_METER_BIT(PELORIX_METER_BORE) == dp::kLimitBore &&
                  PELORIX_METER_BIT(PELORIX_METER_PIPE) == dp::kLimitPipe &&
                  PELORIX_METER_BIT(PELORIX_METER_REYNOLDS) == dp::kLimitReynolds &&
                  PELORIX_METER_BIT(PELORIX_METER_PRESSURE_RATIO) == dp::kLimitPressureRatio &&
                  PELORIX_METER_BIT(PELORIX_METER_ROUGHNESS) == dp::kLimitRoughness &&
                  PELORIX_METER_BIT(PELORIX_METER_UNCONFIRMED_FLOW) == dp::kUnconfirmedFlow &&
                  PELORIX_METER_BIT(PELORIX_METER_UNCONFIRMED_LOSS) == dp::kUnconfirmedLoss &&
                  PELORIX_METER_BIT(PELORIX_METER_UNCONFIRMED_LIMITS) == dp::kUnconfirmedLimits &&
                  PELORIX_METER_BIT(PELORIX_METER_NOT_SETTLED) == dp::kNoConvergence,
              "the meter flags are the kernel's limit bits");

// Pressure-ratio limit of the Δp solve: p2/p1 ≥ 0.75 (ISO 5167), x1 = Δp/p1 ≤ 0.2 (AGA 3).
constexpr double kPressureRatioMin = 0.75;
constexpr double kAga3X1Max = 0.2;
// Lower end of the Δp search, relative to its upper end.
constexpr double kDpSearchLow = 1e-9;
// Steps of the bracketed root search, and the largest relative miss of the target that a
// solve may end with (it ends at adjacent doubles, some 1e-15 off).
constexpr int kMaxSolveSteps = 400;
constexpr double kSolveTolerance = 1e-9;

// A reference temperature of zero asks for the kernel's default; meterRefusal lets zero through
// and turns negative values away.
double referenceTemperature(const PelorixMeterRun& r) {
  return r.dTref > 0.0 ? r.dTref : dp::kReferenceTemperature_K;
}

bool finite(double x) { return std::isfinite(x); }

// The state of a run that the flows are computed from.
struct Setup {
  dp::Geometry g;
  dp::Fluid f;
  bool viscosityTable;
};

// Both diameters are brought from the reference to the flowing temperature here, so the kernel
// calls work on expanded dimensions. The solves start from the same setup and vary one value in a
// copy of its geometry or fluid.
Setup setupOf(const PelorixMeterRun& r, const MeterGas& gas) {
  Setup s{};
  const double Tref = referenceTemperature(r);
  s.g.device = r.iDevice;
  s.g.D = dp::expanded(r.dPipeD, r.dAlphaPipe, r.dT, Tref);
  s.g.s = dp::expanded(r.dSize, r.dAlphaSize, r.dT, Tref);
  s.g.Ccal = r.dCcal;
  s.g.tap = r.iTap;
  s.f.p = r.dP;
  s.f.dp = r.dDp;
  s.f.rho = gas.rho;
  s.f.kappa = gas.kappa;
  s.f.mu = meterViscosity(r, &s.viscosityTable);
  return s;
}

dp::Flow flowOf(const Setup& s) {
  // The kernel is not called at rest. C is set to NaN because there is no flow to define it, and
  // statusOf skips its coefficient test for the same zero Δp, so a run at rest can still end as
  // NORMAL.
  if (s.f.dp == 0.0) {  // no differential pressure: no flow
    dp::Flow q;
    q.p1 = s.f.p;
    q.tau = 1.0;
    q.beta = dp::diameterRatio(s.g.device, s.g.D, s.g.s);
    q.E = dp::velocityOfApproach(q.beta);
    q.epsilon = 1.0;
    q.C = kNaN;
    q.pressureLoss = 0.0;
    q.converged = true;
    return q;
  }
  return dp::meterFlow(s.g, s.f);
}

void writeResults(PelorixMeterRun& r, const Setup& s, const dp::Flow& q, const MeterGas& gas) {
  r.dPipeDf = s.g.D;
  r.dSizef = s.g.s;
  r.dBeta = q.beta;
  r.dE = q.E;
  r.dC = q.C;
  r.dEpsilon = q.epsilon;
  r.dP1 = q.p1;
  r.dRho = gas.rho;
  r.dKappa = gas.kappa;
  r.dZ = gas.Z;
  r.dRhob = gas.rhob;
  r.dMuUsed = s.f.mu;
  r.dReD = q.ReD;
  r.dMassFlow = q.qm;
  // One mass flow gives both volumes: qm = 2 with rho = 12.5 and rhob = 0.8 gives 0.16 flowing and
  // 2.5 at base conditions. The energy flow builds on the base volume, because the heating value
  // is per base volume.
  r.dVolumeFlow = q.qm / gas.rho;
  r.dVolumeFlowBase = q.qm / gas.rhob;
  r.dEnergyFlow = r.dVolumeFlowBase * gas.hvPerM3b;
  r.dVelocity = q.qm == 0.0 ? 0.0 : r.dVolumeFlow / (kPi / 4.0 * s.g.D * s.g.D);
  r.dPressureLoss = q.pressureLoss;
  r.iPasses = q.passes;
  r.flags = dp::limitFlags(s.g, q, r.dRoughness);
  // This bit is added after the assignment above, which would otherwise wipe it out.
  if (s.viscosityTable) r.flags |= PELORIX_METER_BIT(PELORIX_METER_VISCOSITY_TABLE);
  r.gasFlags = gas.gasFlags;
}

// Reads the flows back from the run, so writeResults must come first. The gas status takes
// precedence, because the meter figures rest on that gas.
std::int32_t statusOf(const PelorixMeterRun& r, const dp::Flow& q, const MeterGas& gas, double dp) {
  if (gas.status != NORMAL) return gas.status;
  // Written as a negated conjunction so that a NaN coefficient, expansibility or flow also lands
  // here.
  if (dp != 0.0 && !(q.C > 0.0 && q.epsilon > 0.0 && q.qm >= 0.0)) return PELORIX_METER_OUTSIDE_EQUATION;
  // The base flow is NaN without base conditions; beyond the largest double (a base density next
  // to zero, a base pressure of 1e-303 Pa) it is no result.
  if (!q.converged || !finite(r.dMassFlow) || !finite(r.dVolumeFlow) || !finite(r.dVelocity) ||
      std::isinf(r.dVolumeFlowBase) || !(r.dBeta > 0.0 && r.dBeta < 1.0))
    return PELORIX_METER_NOT_CONVERGED;
  return NORMAL;
}

// Illinois false position on a bracket [a, b] of f (f(a), f(b) of opposite signs or zero),
// until the bracket holds no double between its ends. The end that stays is weighted down in
// the interpolation (wa), its value fa kept for the choice between adjacent ends.
template <class F>
double solveBracketed(F f, double a, double fa, double b, double fb, bool* ok) {
  *ok = true;
  if (fa == 0.0) return a;
  if (fb == 0.0) return b;
  // wa is the weight used for interpolation and may shrink; fa stays the true residual at a.
  double wa = fa;
  for (int step = 0; step < kMaxSolveSteps; ++step) {
    // The zero of the straight line through the two ends: a = 0 with weight -1 and b = 1 with fb =
    // 3 give c = 0.25.
    double c = (a * fb - b * wa) / (fb - wa);
    const double lo = std::fmin(a, b), hi = std::fmax(a, b);
    // Rounding can put the interpolated point on an end or outside the bracket; the midpoint then
    // takes its place. If even that is not strictly inside, no double is left between the ends.
    if (!(c > lo && c < hi)) c = 0.5 * (a + b);
    if (!(c > lo && c < hi)) return std::fabs(fa) < std::fabs(fb) ? a : b;  // adjacent doubles
    const double fc = f(c);
    if (!finite(fc)) {
      *ok = false;
      return c;
    }
    if (fc == 0.0) return c;
    // A change of sign between c and b means the root lies between them, so the old b becomes the
    // fixed end with its full residual as weight.
    if ((fc < 0.0) != (fb < 0.0)) {
      a = b;
      fa = wa = fb;
    } else {
      // The root is still on a's side, so its weight is halved to pull the next point towards a.
      // With a = 0, wa = -1, b = 0.25 and fb = 1 the next point would be 0.125; with wa = -0.5 it
      // is about 0.083.
      wa *= 0.5;
    }
    b = c;
    fb = fc;
    if (std::fabs(b - a) <= 2.0 * kEps * std::fabs(b)) return std::fabs(fa) < std::fabs(fb) ? a : b;
  }
  *ok = false;
  return b;
}

}  // namespace

// Zero viscosity asks for the table, and fromTable reports that choice for the run's flags. The
// table takes MPa and its result is scaled from mPa·s: 0.011 becomes 1.1e-5 Pa·s.
double meterViscosity(const PelorixMeterRun& r, bool* fromTable) {
  *fromTable = r.dMu == 0.0;
  if (!*fromTable) return r.dMu;
  return orifice::viscosity(r.dP / kPaPerMPa, r.dT) * kPaSPerMPaS;
}

// Returns the first reason found, so the order decides which status a run with several faults
// gets. The finiteness test comes before the ranges because infinity would pass a test such as >
// 0.
std::int32_t meterRefusal(const PelorixMeterRun& r, bool fluidGiven) {
  if (!dp::knownDevice(r.iDevice)) return PELORIX_METER_UNKNOWN_DEVICE;
  const double values[] = {r.dPipeD, r.dSize, r.dAlphaPipe, r.dAlphaSize, r.dTref, r.dCcal,
                           r.dRoughness, r.dP, r.dT, r.dDp, r.dMu};
  for (double v : values)
    if (!finite(v)) return PELORIX_METER_INPUT_INVALID;
  if (!(r.dPipeD > 0.0 && r.dSize > 0.0 && r.dP > 0.0 && r.dT > 0.0 && r.dDp >= 0.0 &&
        r.dMu >= 0.0 && r.dRoughness >= 0.0 && r.dTref >= 0.0 && r.dCcal >= 0.0))
    return PELORIX_METER_INPUT_INVALID;
  // With the fluid given, zero no longer stands for the viscosity table, so a positive value is
  // required.
  if (fluidGiven && !(r.dMu > 0.0)) return PELORIX_METER_INPUT_INVALID;
  if (r.iDevice == PELORIX_METER_CONE && !(r.dCcal > 0.0)) return PELORIX_METER_INPUT_INVALID;
  if (r.iDevice == PELORIX_METER_AGA3_FLANGE && r.iTap != PELORIX_METER_TAP_UPSTREAM &&
      r.iTap != PELORIX_METER_TAP_DOWNSTREAM)
    return PELORIX_METER_INPUT_INVALID;
  if (!fluidGiven) {
    for (double x : r.adMixture)
      if (!finite(x) || x < 0.0) return PELORIX_METER_INPUT_INVALID;
    // Pb and Tb matter only when the reference code is outside 0..2; with a code inside, their
    // values are not examined.
    if (!(r.iCbtj >= 0 && r.iCbtj <= 2) &&
        !(finite(r.dPb) && r.dPb > 0.0 && finite(r.dTb) && r.dTb > 0.0))
      return PELORIX_METER_INPUT_INVALID;
  }
  const double Tref = referenceTemperature(r);
  const double Df = dp::expanded(r.dPipeD, r.dAlphaPipe, r.dT, Tref);
  const double sf = dp::expanded(r.dSize, r.dAlphaSize, r.dT, Tref);
  if (!(Df > 0.0 && sf > 0.0)) return PELORIX_METER_INPUT_INVALID;
  // Compared at both temperatures, since the materials may expand differently: 99.99 in a pipe of
  // 100, with coefficients 2e-5 and 1e-5 and 20 K of warming, becomes 100.03 against 100.02.
  if (!(r.dSize < r.dPipeD && sf < Df)) return PELORIX_METER_SIZE_NOT_BELOW_PIPE;
  const bool downstreamTap = r.iDevice == PELORIX_METER_AGA3_FLANGE && r.iTap == PELORIX_METER_TAP_DOWNSTREAM;
  // With the static pressure taken upstream, p2 = p − Δp has to stay positive. At a downstream tap
  // p1 = p + Δp, so Δp has no such bound.
  if (!downstreamTap && !(r.dDp < r.dP)) return PELORIX_METER_DP_NOT_BELOW_P;
  return NORMAL;
}

// Sets the results to NaN so that no figure of an earlier run stays beside the new status; the
// inputs are left as they were.
void meterRefuse(PelorixMeterRun& r, std::int32_t status) {
  double* results[] = {&r.dPipeDf, &r.dSizef, &r.dBeta, &r.dE, &r.dC, &r.dEpsilon, &r.dP1,
                       &r.dRho, &r.dKappa, &r.dZ, &r.dRhob, &r.dMuUsed, &r.dReD, &r.dMassFlow,
                       &r.dVolumeFlow, &r.dVolumeFlowBase, &r.dEnergyFlow, &r.dVelocity,
                       &r.dPressureLoss};
  for (double* x : results) *x = kNaN;
  r.iPasses = 0;
  r.flags = 0;
  r.gasFlags = 0;
  r.iStatus = status;
}

std::int32_t meterCompute(PelorixMeterRun& r, const MeterGas& gas) {
  const Setup s = setupOf(r, gas);
  const dp::Flow q = flowOf(s);
  writeResults(r, s, q, gas);
  r.iStatus = statusOf(r, q, gas, s.f.dp);
  return r.iStatus;
}

// Turns the target into a mass flow, brackets the unknown size or Δp, finds the root and then
// computes the whole run with the value found. The gas is held fixed throughout.
std::int32_t meterSolve(PelorixMeterRun& r, const MeterGas& gas, int solve, int target, double value) {
  if (solve == PELORIX_METER_SOLVE_FLOW) return meterCompute(r, gas);
  // Stays NaN for an unknown target, which the test below then refuses.
  double qm = kNaN;
  if (target == PELORIX_METER_TARGET_MASS) qm = value;
  else if (target == PELORIX_METER_TARGET_VOLUME) qm = value * gas.rho;
  else if (target == PELORIX_METER_TARGET_VOLUME_BASE) qm = value * gas.rhob;
  if (!(solve == PELORIX_METER_SOLVE_SIZE || solve == PELORIX_METER_SOLVE_DP) || !finite(qm) ||
      !(qm > 0.0)) {
    meterRefuse(r, PELORIX_METER_INPUT_INVALID);
    return r.iStatus;
  }
  Setup s = setupOf(r, gas);
  bool ok = false;
  if (solve == PELORIX_METER_SOLVE_SIZE) {
    // The size at flowing temperature over the device's β range (wedge: h/D range).
    const dp::BetaRange br = dp::betaRange(r.iDevice);
    double lo, hi;
    if (r.iDevice == PELORIX_METER_WEDGE) {
      lo = br.min * s.g.D;
      hi = br.max * s.g.D;
    } else if (r.iDevice == PELORIX_METER_CONE) {  // dc = D·sqrt(1 − β²) falls with β
      // The largest β belongs to the smallest cone: β = 0.6 gives a cone of 0.8·D.
      lo = s.g.D * std::sqrt(1.0 - br.max * br.max);
      hi = s.g.D * std::sqrt(1.0 - br.min * br.min);
    } else {
      lo = br.min * s.g.D;
      hi = br.max * s.g.D;
    }
    auto residual = [&](double size) {
      dp::Geometry g = s.g;
      g.s = size;
      return dp::meterFlow(g, s.f).qm - qm;
    };
    const double flo = residual(lo), fhi = residual(hi);
    // Finite ends on the same side of the target mean that the range does not bracket it, reported
    // as no solution; a non-finite end is reported as not converged.
    if (!(finite(flo) && finite(fhi)) || (flo > 0.0) == (fhi > 0.0)) {
      meterRefuse(r, (finite(flo) && finite(fhi)) ? PELORIX_METER_NO_SOLUTION : PELORIX_METER_NOT_CONVERGED);
      return r.iStatus;
    }
    const double sf = solveBracketed(residual, lo, flo, hi, fhi, &ok);
    // Undoes the thermal expansion, as dSize is held at the reference temperature: a root of
    // 50.008 with a coefficient of 1.6e-5 and 10 K of warming gives 50.
    r.dSize = sf / (1.0 + r.dAlphaSize * (r.dT - referenceTemperature(r)));
  } else {
    const bool downstreamTap = r.iDevice == PELORIX_METER_AGA3_FLANGE && r.iTap == PELORIX_METER_TAP_DOWNSTREAM;
    double hi;
    // With the tap downstream, 0.2 / 0.8 gives Δp = 0.25·p2: for p2 = 4 MPa that is 1 MPa, p1 is 5
    // MPa and the ratio is 0.2.
    if (r.iDevice == PELORIX_METER_AGA3_FLANGE)  // Δp/p1 ≤ 0.2, p1 = p2 + Δp downstream
      hi = downstreamTap ? kAga3X1Max / (1.0 - kAga3X1Max) * r.dP : kAga3X1Max * r.dP;
    else
      hi = (1.0 - kPressureRatioMin) * r.dP;
    auto residual = [&](double dpv) {
      dp::Fluid f = s.f;
      f.dp = dpv;
      return dp::meterFlow(s.g, f).qm - qm;
    };
    // The lowest Δp tried rises by decades where a coefficient has no value at its Re_D.
    double lo = kDpSearchLow * hi;
    double flo = residual(lo);
    // Eight decades take the lower end from 1e-9 to at most 0.1 of the upper end, so it stays
    // below it.
    for (int decade = 0; !finite(flo) && decade < 8; ++decade) flo = residual(lo *= 10.0);
    const double fhi = residual(hi);
    if (!(finite(flo) && finite(fhi)) || (flo > 0.0) == (fhi > 0.0)) {
      meterRefuse(r, (finite(flo) && finite(fhi)) ? PELORIX_METER_NO_SOLUTION : PELORIX_METER_NOT_CONVERGED);
      return r.iStatus;
    }
    r.dDp = solveBracketed(residual, lo, flo, hi, fhi, &ok);
  }
  meterCompute(r, gas);
  // The run of the value found gives the target, unless the flow jumps there (far outside the
  // limits, where C has no meaning): then the solve did not settle.
  const double got = target == PELORIX_METER_TARGET_MASS     ? r.dMassFlow
                     : target == PELORIX_METER_TARGET_VOLUME ? r.dVolumeFlow
                                                             : r.dVolumeFlowBase;
  // Only a NORMAL status is replaced, so a more specific one from meterCompute survives. The
  // negated comparison also catches a NaN flow.
  if ((!ok || !(std::fabs(got - value) <= kSolveTolerance * value)) && r.iStatus == NORMAL)
    r.iStatus = PELORIX_METER_NOT_CONVERGED;
  return r.iStatus;
}

}  // namespace pelorix::engine
