// The critical flow function of a sonic nozzle on the gas state: the isentropic search of Crit
// and the exact throat of the Helmholtz-energy functions.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "../kernel/aga8_tables.h"
#include "../kernel/heating_values.h"
#include "gas_state.h"
#include "isentrope.h"
#include "status.h"

namespace pelorix::engine {

namespace {

constexpr double kCalTh = 4.184;  // joules per thermochemical calorie (AGA 10)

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

}  // namespace

// The gas state as the isentropic search sees it.
struct GasState::Isentrope {
  GasState& s;
  void run(NGParSTRUCT& g) { s.runDetail(g); }
  double enthalpy(NGParSTRUCT& g) { return s.enthalpy(g); }
  double entropy(NGParSTRUCT& g, double* Hinc) { return s.entropyAndHinc(g, Hinc); }
  double idealEnthalpy(NGParSTRUCT& g) { return s.idealSums(g).H * kCalTh / g.dMrx * 1000.0; }
  double enthalpyOf(const NGParSTRUCT& g, double Ho, double Hinc) {
    return aga10::realEnthalpy(g.dTf, g.dDf, g.dZf, g.dMrx, Ho, Hinc);
  }
  // The flowing-state derivatives are formed again by every property evaluation.
  void finish(NGParSTRUCT&) {}
};

// The mixture of the exact functions: the held characterization with the record's molar mass
// and fractions.
exact::Mixture GasState::exactMixture(const NGParSTRUCT& g) const {
  return exact::mixtureOf(mixture_, aga8::kTable4.a, g.dMrx, aga10::standardIdealGasTable(), kCalTh,
                          g.adMixture);
}

// Critical flow function of a sonic nozzle fed from the flowing (stagnation) state: the throat
// lies on the upstream isentrope where the enthalpy drop equals the kinetic energy gained,
// h₀ + v²/2 = h* + c*²/2, and
//   C* = ρ* c* / √(ρ₀ P₀ Z₀)                                                        [–]
// The flowing-state results are computed afresh after the search; a search that ends without
// a finite C* gives way to the exact throat.
double GasState::searchedCstar(NGParSTRUCT& g, double v) {
  const double v2 = v * v;  // [m²/s²]

  runProperties(g);
  double DH = (g.dSOS * g.dSOS - v2) / 2.0;  // enthalpy drop to the throat [J/kg]

  const double S = g.dS;
  const double H = g.dH;
  const double R = g.dRhof;
  const double P = g.dPf;
  const double Z = g.dZf;
  const double T = g.dTf;

  Isentrope isentrope{*this};
  for (int i = 1; i < MAX_NUM_OF_ITERATIONS; ++i) {
    // Once the enthalpy drop is not a number every further pass yields not a number too.
    if (std::isnan(DH)) break;
    const double tolerance = 1.0;  // [J/kg]
    stateOfEnthalpyAndEntropy(isentrope, g, H - DH, S, true);
    runProperties(g);
    const double DDH = DH;
    DH = (g.dSOS * g.dSOS - v2) / 2.0;
    if (std::fabs(DDH - DH) < tolerance) break;
  }

  g.dCstar = (g.dRhof * g.dSOS) / std::sqrt(R * P * Z);

  g.dPf = P;
  g.dTf = T;
  // Every upstream result computed afresh at the upstream state, whatever the search left.
  g.bForceUpdate = 1;
  runProperties(g);
  if (!std::isfinite(g.dCstar)) {
    const exact::CriticalFlow exact = exact::criticalFlow(exactMixture(g), upstreamOf(g), v);
    g.dCstar = exact.cstar;
    if (!std::isfinite(exact.cstar) && g.lStatus == NORMAL)
      g.lStatus = exact.throat.status != NORMAL ? exact.throat.status : GENERAL_CALCULATION_FAILURE;
  }
  heating::addMolarHeatingValues(g.dCbtj, g.adMixture, &g.dHhvMol, &g.dLhvMol);
  reportUnsoundGasResults(&g, true);
  return g.dCstar;
}

double GasState::crit(NGParSTRUCT* record, double v) {
  if (lastCrit_.valid && record->bForceUpdate == 1 && sameBytes(lastCrit_.velocity, v) &&
      sameFields(lastCrit_.in, *record)) {
    *record = lastCrit_.out;
    return lastCrit_.cstar;
  }
  const NGParSTRUCT in = *record;
  const double cstar = searchedCstar(*record, v);
  lastCrit_.valid = in.bForceUpdate == 1;
  lastCrit_.in = in;
  lastCrit_.out = *record;
  lastCrit_.velocity = v;
  lastCrit_.cstar = cstar;
  return cstar;
}

// Exact C* from the upstream state of the record, with its throat.
void GasState::exactCstar(NGParSTRUCT& g, const exact::Mixture& mix, const Request& r) {
  const exact::CriticalFlow c = exact::criticalFlow(mix, upstreamOf(g), r.velocity);
  g.dCstar = c.cstar;
  if (c.throat.status != NORMAL && g.lStatus == NORMAL) g.lStatus = c.throat.status;
  if (r.throat != nullptr) {
    r.throat->dP = c.throat.p;
    r.throat->dT = c.throat.T;
    r.throat->dD = c.throat.rho;
    r.throat->dRho = c.rhoMass;
    r.throat->dW = c.throat.w;
    r.throat->iSteps = c.throat.steps;
  }
}

}  // namespace pelorix::engine
