// The critical flow function of a sonic nozzle on the gas state: the isentropic search of Crit
// and the exact throat of the Helmholtz-energy functions.
#include "critical_flow.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "../kernel/heating_values.h"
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
// a finite C* gives way to the exact throat.
double searchedCstar(GasState& state, NGParSTRUCT& g, double v) {
  const double v2 = v * v;  // [m²/s²]

  state.runProperties(g);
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

  g.dPf = P;
  g.dTf = T;
  // Every upstream result computed afresh at the upstream state, whatever the search left.
  g.bForceUpdate = 1;
  state.runProperties(g);
  if (!std::isfinite(g.dCstar)) {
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
    return last.cstar;
  }
  const NGParSTRUCT in = *record;
  const double cstar = searchedCstar(state, *record, v);
  last.valid = in.bForceUpdate == 1;
  last.in = in;
  last.out = *record;
  last.velocity = v;
  last.cstar = cstar;
  return cstar;
}

void exactCstar(const exact::Mixture& mix, NGParSTRUCT& g, double v, PelorixThroat* throat) {
  const exact::CriticalFlow c = exact::criticalFlow(mix, upstreamOf(g), v);
  g.dCstar = c.cstar;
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
