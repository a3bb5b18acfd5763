// One run of a gas record on the gas state, by the methods asked for, and the calling thread's
// gas state.
#include <cmath>
#include <memory>
#include <new>

#include "run.h"

#include "../kernel/heating_values.h"
#include "../kernel/gerg2008.h"
#include "critical_flow.h"
#include "gerg_state.h"
#include "status.h"

namespace pelorix::engine {

namespace {

// Exact properties at the record's flowing state (after an AGA 8 run of that state), into the
// record on the scales of SOS: the entropy with the pressure term ln(p/p°) − ln Z of the record
// and the entropy of mixing R Σ x ln x.
void writeExactProperties(NGParSTRUCT& g, const exact::Mixture& mix, const exact::Properties& pr) {
  const double perKg = 1000.0 / g.dMrx;
  const double R = kernel::kR;
  g.dHo = pr.hi * perKg;
  g.dCpi = pr.cpi * perKg;
  g.dCv = pr.cv * perKg;
  g.dCp = pr.cp * perKg;
  g.dH = pr.h * perKg;
  g.dS = (pr.id.s * perKg - R * mix.mixingSum * perKg) -
         R * perKg *
             (std::log(g.dPf / kernel::kStandardAtmosphere_Pa) - std::log(g.dZf) + pr.a.A00 +
              pr.a.A10);
  g.dk = g.dCp / g.dCv;
  g.dSOS = std::sqrt(pr.w2);
  g.dKappa = g.dRhof * pr.w2 / g.dPf;
}

// The AGA 8 run leaves the temperature terms of the flowing temperature, which the residual
// part takes; a temperature within the run's tolerance of the last one forms its own.
void exactProperties(GasState& state, NGParSTRUCT& g) {
  const exact::Mixture& mix = state.exactMixture(g);
  const aga8::TemperatureTerms* t = state.termsAt(g.dTf);
  writeExactProperties(g, mix,
                       t != nullptr ? exact::stateProperties(mix, *t, g.dDf)
                                    : exact::properties(mix, g.dTf, g.dDf));
}

// The DETAIL residual with the GERG-2008 ideal-gas part (on the gas constant of DETAIL), its
// properties and, when asked, its exact C*. Fractions the ideal part cannot take leave every
// property and C* not a number.
void exactProperties2017(GasState& state, NGParSTRUCT& g, const exact::Mixture& mix, bool cstar,
                         double v, PelorixThroat* throat) {
  // The GERG-2008 mixture the gas state keeps for the composition (only its ideal-gas terms
  // are read).
  const gerg2008::Mixture* idealPart = state.gerg().mixture(g.adMixture);
  if (idealPart == nullptr) {
    g.dHo = g.dH = g.dS = g.dCpi = g.dCp = g.dCv = g.dk = g.dSOS = g.dKappa = std::nan("");
    if (cstar) g.dCstar = std::nan("");
    return;
  }
  const gerg2008::Detail2017 model{mix, *idealPart};
  writeExactProperties(g, mix, exact::properties(model, g.dTf, g.dDf));
  if (!cstar) return;
  const bool notSubsonic = plenumReachesSound(g.dSOS, v);
  writeExactCstar(notSubsonic ? exact::CriticalFlow{} : exact::criticalFlow(model, upstreamOf(g), v),
                  notSubsonic, g, throat);
}

// Properties at the upstream state by the chosen method, and C* (none or exact). The record's
// AGA 8 results are those of its run.
void withoutSearch(GasState& state, NGParSTRUCT& g, const Request& r) {
  if (r.properties == PELORIX_PROPERTIES_QUADRATURE)
    state.runProperties(g);
  else
    state.runDetail(g);
  if (r.heatingValues) {
    g.dHhvMol = 0.0;
    g.dLhvMol = 0.0;
    heating::addMolarHeatingValues(g.dCbtj, g.adMixture, &g.dHhvMol, &g.dLhvMol);
  }
  g.dCstar = 0.0;
  const bool exactProps = r.properties == PELORIX_PROPERTIES_EXACT;
  const bool exact2017 = r.properties == PELORIX_PROPERTIES_EXACT_2017;
  if (!exactProps && !exact2017 && r.cstar != PELORIX_CSTAR_EXACT) return;
  if (exactProps) exactProperties(state, g);
  if (exact2017) {
    exactProperties2017(state, g, state.exactMixture(g), r.cstar == PELORIX_CSTAR_EXACT,
                        r.velocity, r.throat);
    return;
  }
  if (r.cstar == PELORIX_CSTAR_EXACT) exactCstar(state.exactMixture(g), g, r.velocity, r.throat);
}

}  // namespace

int32_t run(GasState& state, NGParSTRUCT* record, const Request& r) {
  if (r.eos == PELORIX_EOS_GERG2008) {
    state.lastCrit().valid = false;
    return runGerg(state.gerg(), record, r);
  }
  if (r.cstar == PELORIX_CSTAR_SEARCH) {
    crit(state, record, r.velocity);
    // Crit's results carry the status rule already; exact properties written over them when
    // asked take it again.
    if (r.properties == PELORIX_PROPERTIES_EXACT_2017)
      exactProperties2017(state, *record, state.exactMixture(*record), false, r.velocity, nullptr);
    else if (r.properties != PELORIX_PROPERTIES_EXACT)
      return record->lStatus;
    else
      exactProperties(state, *record);
  } else {
    state.lastCrit().valid = false;
    NGParSTRUCT g = *record;
    if (r.fresh) {
      if (g.lStatus == MAX_DENSITY_IN_BRAKET_EXCEEDED) state.runDetail(g);
      g.bForceUpdate = 1;
    }
    withoutSearch(state, g, r);
    *record = g;
  }
  if (r.properties != kAga8Only) reportUnsoundGasResults(record, r.heatingValues);
  return record->lStatus;
}

int32_t runState(GasState& state, NGParSTRUCT* record, double T, double rho, PelorixState* out) {
  state.lastCrit().valid = false;
  NGParSTRUCT& g = *record;
  state.runDetail(g);
  const exact::Mixture& mix = state.exactMixture(g);
  const exact::Properties pr = exact::properties(mix, T, rho);
  const double perKg = 1000.0 / g.dMrx;
  PelorixState& s = *out;
  s.dT = T;
  s.dD = rho;
  s.dP = pr.p;
  s.dZ = pr.Z;
  s.dH = pr.h * perKg;
  s.dS = (pr.s - kernel::kR * mix.mixingSum) * perKg;
  s.dCv = pr.cv * perKg;
  s.dCp = pr.cp * perKg;
  s.dW = pr.w2 > 0.0 ? std::sqrt(pr.w2) : std::nan("");
  s.dKappa = rho * g.dMrx * pr.w2 / pr.p;
  s.dJT = pr.jt * kernel::kPaPerMPa;
  s.dDPDD = pr.dpdrho * kernel::kR * T * 1000.0;
  s.dDPDT = rho * 1000.0 * kernel::kR * (1.0 + pr.a.A01 + pr.a.A11);
  // The status describes the state computed, by the rule of the other entry points: every
  // property finite, cv and w² above zero (the record's own search does not enter it).
  const double all[] = {s.dP,  s.dZ,      s.dH,   s.dS,    s.dCv,  s.dCp,
                        s.dW,  s.dKappa,  s.dJT,  s.dDPDD, s.dDPDT};
  bool sound = s.dCv > 0.0 && pr.w2 > 0.0;
  for (double x : all) sound = sound && std::isfinite(x);
  g.lStatus = sound ? NORMAL : GENERAL_CALCULATION_FAILURE;
  return g.lStatus;
}

// ---- the calling thread's gas state ----

namespace {

// Released when the thread ends, or earlier by releaseThreadState.
thread_local std::unique_ptr<GasState> tlState;

#ifdef PELORIX_TEST_HOOKS
thread_local bool tlFailCreation = false;
#endif

}  // namespace

#ifdef PELORIX_TEST_HOOKS
// Test hooks: make the calling thread's next creation of its gas state fail; the state itself.
void failNextCreation() { tlFailCreation = true; }
const GasState* heldThreadState() { return tlState.get(); }
#endif

bool makeThreadState() {
  tlState.reset();
#ifdef PELORIX_TEST_HOOKS
  const bool fail = tlFailCreation;
  tlFailCreation = false;
  if (fail) return false;
#endif
  tlState.reset(new (std::nothrow) GasState());
  return tlState != nullptr;
}

GasState* threadState() {
  if (tlState == nullptr) makeThreadState();
  return tlState.get();
}

void releaseThreadState() { tlState.reset(); }

}  // namespace pelorix::engine
