// The critical flow function of a sonic nozzle on the gas state: the isentropic search of Crit
// and the exact throat of the Helmholtz-energy functions.
#include "critical_flow.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "../kernel/heating_values.h"
#include "cstar_notes.h"
#include "isentrope.h"
#include "status.h"

namespace pelorix::engine {

namespace {

// Byte equality of two gas records over their fields (not the padding after dCbtj).
bool sameFields(const NGParSTRUCT& a, const NGParSTRUCT& b) {
  const char* pa = reinterpret_cast<const char*>(&a);
  const char* pb = reinterpret_cast<const char*>(&b);
  const std::size_t cbtjEnd = offsetof(NGParSTRUCT, dCbtj) + sizeof a.dCbtj;
  const std::size_t pbStart = offsetof(NGParSTRUCT, dPb);
  return std::memcmp(pa, pb, cbtjEnd) == 0 &&
         std::memcmp(pa + pbStart, pb + pbStart, sizeof(NGParSTRUCT) - pbStart) == 0;
}

bool sameBytes(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// True for a plenum velocity (v2 = v² [m²/s²]) at or above the upstream speed of sound w
// [m/s]: the gas cannot be brought to rest from it isentropically, so there is no throat.
bool plenumNotSubsonic(double w, double v2) { return std::isfinite(w) && w > 0.0 && v2 >= w * w; }

// The sonic condition at the state where the search ended (g), on the isentrope of the upstream
// enthalpy H [J/kg] and entropy S [J/(kg·K)], within the search's tolerances: its state search
// meets the enthalpy to 0.001 of its value and its enthalpy-drop loop stops on a change below
// 1 J/kg, so a throat it found properly has
//   |H + v²/2 − h − w²/2| <= 0.001·|h| + 1 J/kg;
// and it lies on the isentrope closely enough for C* = ρ* w* / √(ρ₀ p₀ Z₀) to hold the search's
// 1e-3: at a given enthalpy an entropy offset moves the density by Δln ρ = −Δs/(R/M) (ideal
// gas), so
//   |s − S| <= 0.0005·R/M,
// half the 1e-3 for the sonic residual and the real gas.
// And a throat lies downstream of the plenum: along the isentrope (∂h/∂p)_s = 1/ρ > 0, so the
// enthalpy drop h₀ + v²/2 − h* = w*²/2 > 0 needs p* below p₀ [Pa]. Far outside the equation's range
// (2051 K and 304 MPa on the isentrope of a gas at 416 K and 58 MPa) its extrapolation can meet
// the sonic condition at a pressure above p₀: no throat.
bool searchThroatIsSonic(const NGParSTRUCT& g, double H, double S, double v2, double P0) {
  const double sonic = H + v2 / 2.0 - g.dH - g.dSOS * g.dSOS / 2.0;  // [J/kg]
  const double gasConstant = kernel::kR * 1000.0 / g.dMrx;           // R/M [J/(kg·K)]
  return std::fabs(sonic) <= 1e-3 * std::fabs(g.dH) + 1.0 && std::fabs(g.dS - S) <= 5e-4 * gasConstant &&
         g.dPf < P0;
}

// The gas state as the isentropic search sees it.
struct Isentrope {
  GasState& s;
  void run(NGParSTRUCT& g) { s.runDetail(g); }
  double enthalpy(NGParSTRUCT& g) { return s.enthalpy(g); }
  double entropy(NGParSTRUCT& g, double* Hinc) { return s.entropy(g, Hinc); }
  double idealEnthalpy(NGParSTRUCT& g) { return s.idealEnthalpy(g); }
  double enthalpyOf(const NGParSTRUCT& g, double Ho, double Hinc) {
    return aga10::realEnthalpy(g.dTf, g.dDf, g.dZf, g.dMrx, Ho, Hinc);
  }
  // The flowing-state derivatives are formed again by every property evaluation.
  void finish(NGParSTRUCT&) {}
};

// Critical flow function of a sonic nozzle fed from the flowing (stagnation) state: the throat
// lies on the upstream isentrope where the enthalpy drop equals the kinetic energy gained,
// h₀ + v²/2 = h* + c*²/2, and
//   C* = ρ* c* / √(ρ₀ P₀ Z₀)                                                        [–]
// The flowing-state results are computed afresh after the search; a search that ends without
// a finite C*, or at a state that is no sonic throat (searchThroatIsSonic), gives way to the
// exact throat. A plenum velocity not below the upstream speed of sound has no throat: C* is
// then not a number.
double searchedCstar(GasState& state, NGParSTRUCT& g, double v, unsigned& notes) {
  const double v2 = v * v;  // [m²/s²]

  state.runProperties(g);
  if (plenumNotSubsonic(g.dSOS, v2)) {
    notes = kPlenumNotSubsonic;
    g.bForceUpdate = 1;
    state.runProperties(g);
    g.dCstar = std::nan("");
    heating::addMolarHeatingValues(g.dCbtj, g.adMixture, &g.dHhvMol, &g.dLhvMol);
    reportUnsoundGasResults(&g, true);
    return g.dCstar;
  }
  double DH = (g.dSOS * g.dSOS - v2) / 2.0;  // enthalpy drop to the throat [J/kg]

  const double S = g.dS;
  const double H = g.dH;
  const double R = g.dRhof;
  const double P = g.dPf;
  const double Z = g.dZf;
  const double T = g.dTf;

  Isentrope isentrope{state};
  for (int i = 1; i < MAX_NUM_OF_ITERATIONS; ++i) {
    // Once the enthalpy drop is not a number every further pass yields not a number too.
    if (std::isnan(DH)) break;
    const double tolerance = 1.0;  // [J/kg]
    stateOfEnthalpyAndEntropy(isentrope, g, H - DH, S, true);
    state.runProperties(g);
    const double DDH = DH;
    DH = (g.dSOS * g.dSOS - v2) / 2.0;
    if (std::fabs(DDH - DH) < tolerance) break;
  }

  g.dCstar = (g.dRhof * g.dSOS) / std::sqrt(R * P * Z);
  const bool sonic = searchThroatIsSonic(g, H, S, v2, P);

  g.dPf = P;
  g.dTf = T;
  // Every upstream result computed afresh at the upstream state, whatever the search left.
  g.bForceUpdate = 1;
  state.runProperties(g);
  if (!std::isfinite(g.dCstar) || !sonic) {
    notes = kSearchReplaced;
    const exact::CriticalFlow exact =
        exact::criticalFlow(state.exactMixture(g), upstreamOf(g), v);
    g.dCstar = exact.cstar;
    if (!std::isfinite(exact.cstar) && g.lStatus == NORMAL)
      g.lStatus = exact.throat.status != NORMAL ? exact.throat.status : GENERAL_CALCULATION_FAILURE;
  }
  heating::addMolarHeatingValues(g.dCbtj, g.adMixture, &g.dHhvMol, &g.dLhvMol);
  reportUnsoundGasResults(&g, true);
  return g.dCstar;
}

}  // namespace

double crit(GasState& state, NGParSTRUCT* record, double v) {
  CritCall& last = state.lastCrit();
  if (last.valid && record->bForceUpdate == 1 && sameBytes(last.velocity, v) &&
      sameFields(last.in, *record)) {
    *record = last.out;
    noteCstar(*record, last.notes);
    return last.cstar;
  }
  const NGParSTRUCT in = *record;
  unsigned notes = 0;
  const double cstar = searchedCstar(state, *record, v, notes);
  noteCstar(*record, notes);
  last.valid = in.bForceUpdate == 1;
  last.in = in;
  last.out = *record;
  last.velocity = v;
  last.cstar = cstar;
  last.notes = notes;
  return cstar;
}

void exactCstar(const exact::Mixture& mix, NGParSTRUCT& g, double v, PelorixThroat* throat) {
  const bool notSubsonic = plenumNotSubsonic(g.dSOS, v * v) ||
                           plenumNotSubsonic(std::sqrt(exact::properties(mix, g.dTf, g.dDf).w2), v * v);
  writeExactCstar(notSubsonic ? exact::CriticalFlow{} : exact::criticalFlow(mix, upstreamOf(g), v),
                  notSubsonic, g, throat);
}

bool plenumReachesSound(double w, double v) { return plenumNotSubsonic(w, v * v); }

void writeExactCstar(exact::CriticalFlow c, bool notSubsonic, NGParSTRUCT& g, PelorixThroat* throat) {
  if (notSubsonic) {
    c.cstar = c.rhoMass = std::nan("");
    c.throat.status = NORMAL;
    c.throat.T = c.throat.rho = c.throat.p = c.throat.w = std::nan("");
  }
  g.dCstar = c.cstar;
  noteCstar(g, notSubsonic ? kPlenumNotSubsonic : 0u);
  if (c.throat.status != NORMAL && g.lStatus == NORMAL) g.lStatus = c.throat.status;
  if (throat != nullptr) {
    throat->dP = c.throat.p;
    throat->dT = c.throat.T;
    throat->dD = c.throat.rho;
    throat->dRho = c.rhoMass;
    throat->dW = c.throat.w;
    throat->iSteps = c.throat.steps;
  }
}

}  // namespace pelorix::engine
