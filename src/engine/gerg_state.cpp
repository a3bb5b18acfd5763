// GERG-2008 runs on the gas state: per composition the characterized mixture (reducing
// functions, the term sets and departure functions summed over the components), per
// temperature the n τ^t of every term; per state the density solve and the properties.
#include "gerg_state.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "../kernel/aga8.h"
#include "../kernel/heating_values.h"
#include "critical_flow.h"
#include "run.h"
#include "status.h"

namespace pelorix::engine {

void GergState::clear() {
  const bool on = on_;
  *this = GergState{};
  on_ = on;
}

const gerg2008::Mixture* GergState::mixture(const double* adMixture) {
  if (on_)
    for (CompositionEntry& e : compositions_.entry)
      if (e.id != 0 && sameKeys(e.adMixture, adMixture, kN)) {
        current_ = &e;
        return e.valid ? &e.mixture : nullptr;
      }
  CompositionEntry& e = compositions_.fill();
  e.id = nextId_++;
  std::memcpy(e.adMixture, adMixture, sizeof e.adMixture);
  e.hasBase = false;
  e.valid = gerg2008::mixtureOf(adMixture, &e.mixture);
  current_ = &e;
  return e.valid ? &e.mixture : nullptr;
}

const gerg2008::TemperatureTerms& GergState::terms(double T) {
  if (on_)
    for (const TemperatureEntry& e : temperatures_.entry)
      if (e.composition == current_->id && sameKey(e.terms.T, T)) return e.terms;
  TemperatureEntry& e = temperatures_.fill();
  e.composition = current_->id;
  // Formed in place: the terms are not copied.
  return *new (&e.terms) gerg2008::TemperatureTerms(gerg2008::temperatureTerms(current_->mixture, T));
}

const gerg2008::DensitySolve* GergState::keptDensity(double T, double p) const {
  if (on_)
    for (const StateEntry& e : states_.entry)
      if (e.composition == current_->id && sameKey(e.T, T) && sameKey(e.p, p)) return &e.density;
  return nullptr;
}

gerg2008::DensitySolve GergState::density(const gerg2008::TemperatureTerms& tt, double p) {
  if (const gerg2008::DensitySolve* kept = keptDensity(tt.T, p)) return *kept;
  const gerg2008::DensitySolve d = gerg2008::gasDensity(current_->mixture, tt, p);
  StateEntry& e = states_.fill();
  e.composition = current_->id;
  e.T = tt.T;
  e.p = p;
  e.density = d;
  return d;
}

gerg2008::DensitySolve GergState::baseDensity(double T, double p) {
  CompositionEntry& c = *current_;
  if (on_ && c.hasBase && sameKey(c.baseT, T) && sameKey(c.baseP, p)) return c.base;
  // The base state needs no temperature derivatives: its terms are formed without them and not
  // kept (a flowing state at the same temperature forms its own).
  const gerg2008::DensitySolve* kept = keptDensity(T, p);
  const gerg2008::DensitySolve d =
      kept != nullptr ? *kept
                      : gerg2008::gasDensity(c.mixture, gerg2008::temperatureTerms(c.mixture, T, false), p);
  c.hasBase = true;
  c.baseT = T;
  c.baseP = p;
  c.base = d;
  return d;
}

namespace {

constexpr double kR = gerg2008::kR;

// The worse of two density statuses: a failure, then a liquid-like state, then two phases.
int32_t worse(int32_t a, int32_t b) {
  auto rank = [](int32_t s) {
    if (s == NORMAL) return 0;
    if (s == PELORIX_TWO_PHASE_STATE) return 1;
    if (s == PELORIX_LIQUID_LIKE_STATE) return 2;
    return 3;
  };
  return rank(b) > rank(a) ? b : a;
}

void writeNaN(NGParSTRUCT& g) {
  const double nan = std::nan("");
  for (double* f : {&g.dZb, &g.dZf, &g.dFpv, &g.dDb, &g.dDf, &g.dRhob, &g.dRhof, &g.dRD_Ideal,
                    &g.dRD_Real, &g.dHo, &g.dH, &g.dS, &g.dCpi, &g.dCp, &g.dCv, &g.dk, &g.dKappa,
                    &g.dSOS, &g.dCstar})
    *f = nan;
}

}  // namespace

int32_t runGerg(GergState& state, NGParSTRUCT* record, const Request& r) {
  NGParSTRUCT g = *record;
  // The record leaves with the force flag set: its results are GERG-2008's, so a DETAIL run that
  // receives it next (SOS, Crit) must recompute rather than take them for its own.
  g.bForceUpdate = 1;
  g.dHhvMol = 0.0;
  g.dLhvMol = 0.0;
  const gerg2008::Mixture* mix = state.mixture(g.adMixture);
  if (mix == nullptr) {
    writeNaN(g);
    g.dMrx = std::nan("");
    g.lStatus = GENERAL_CALCULATION_FAILURE;
    *record = g;
    return g.lStatus;
  }
  g.dMrx = mix->M;

  // Base state: density, Z, mass density [kg/m³ = mol/dm³ · g/mol] and relative densities.
  const gerg2008::DensitySolve base = state.baseDensity(g.dTb, g.dPb / 1000.0);
  g.dDb = base.rho;
  g.dZb = base.Z;
  g.dRhob = base.rho * mix->M;
  const aga8::RelativeDensity rd =
      aga8::relativeDensity(mix->M, g.dZb, g.dTb, g.dPb / kernel::kPaPerMPa);
  g.dRD_Ideal = rd.ideal;
  g.dRD_Real = rd.real;

  // Flowing state and every property there.
  const gerg2008::TemperatureTerms& tf = state.terms(g.dTf);
  const gerg2008::DensitySolve flowing = state.density(tf, g.dPf / 1000.0);
  const gerg2008::AtTemperature model{*mix, tf};
  const exact::Properties pr = exact::properties(model, g.dTf, flowing.rho);
  g.dDf = flowing.rho;
  g.dZf = pr.Z;
  g.dRhof = flowing.rho * mix->M;
  g.dFpv = std::sqrt(g.dZb / g.dZf);
  const double perKg = 1000.0 / mix->M;
  g.dHo = pr.hi * perKg;
  g.dCpi = pr.cpi * perKg;
  g.dCv = pr.cv * perKg;
  g.dCp = pr.cp * perKg;
  g.dH = pr.h * perKg;
  g.dS = (pr.s - kR * mix->mixingSum) * perKg;
  g.dk = g.dCp / g.dCv;
  g.dSOS = std::sqrt(pr.w2);
  g.dKappa = g.dRhof * pr.w2 / g.dPf;
  g.lStatus = worse(flowing.status, base.status);

  g.dCstar = 0.0;
  if (r.cstar == PELORIX_CSTAR_EXACT) {
    const bool notSubsonic = plenumReachesSound(g.dSOS, r.velocity);
    const GergAtLastTemperature throatModel(*mix, tf);
    writeExactCstar(notSubsonic ? exact::CriticalFlow{}
                                : exact::criticalFlow(throatModel, upstreamOf(g), r.velocity),
                    notSubsonic, g, r.throat);
  }
  if (r.heatingValues) heating::addMolarHeatingValues(g.dCbtj, g.adMixture, &g.dHhvMol, &g.dLhvMol);
  *record = g;
  // A named state keeps its name; otherwise results that are not sound say so.
  if (record->lStatus != PELORIX_LIQUID_LIKE_STATE && record->lStatus != PELORIX_TWO_PHASE_STATE)
    reportUnsoundGasResults(record, r.heatingValues);
  return record->lStatus;
}

int32_t runGergState(GergState& state, NGParSTRUCT* record, double T, double rho,
                     PelorixState* out) {
  NGParSTRUCT& g = *record;
  PelorixState& s = *out;
  const gerg2008::Mixture* mix = state.mixture(g.adMixture);
  s.dT = T;
  s.dD = rho;
  if (mix == nullptr) {
    const double nan = std::nan("");
    s.dP = s.dZ = s.dH = s.dS = s.dCv = s.dCp = s.dW = s.dKappa = s.dJT = s.dDPDD = s.dDPDT = nan;
    g.dMrx = nan;
    g.lStatus = GENERAL_CALCULATION_FAILURE;
    return g.lStatus;
  }
  g.dMrx = mix->M;
  const gerg2008::AtTemperature model{*mix, state.terms(T)};
  const exact::Properties pr = exact::properties(model, T, rho);
  const double perKg = 1000.0 / mix->M;
  s.dP = pr.p;
  s.dZ = pr.Z;
  s.dH = pr.h * perKg;
  s.dS = (pr.s - kR * mix->mixingSum) * perKg;
  s.dCv = pr.cv * perKg;
  s.dCp = pr.cp * perKg;
  s.dW = pr.w2 > 0.0 ? std::sqrt(pr.w2) : std::nan("");
  s.dKappa = rho * mix->M * pr.w2 / pr.p;
  s.dJT = pr.jt * kernel::kPaPerMPa;
  s.dDPDD = pr.dpdrho * kR * T * 1000.0;
  s.dDPDT = rho * 1000.0 * kR * (1.0 + pr.a.A01 + pr.a.A11);
  const double all[] = {s.dP, s.dZ, s.dH, s.dS, s.dCv, s.dCp, s.dW, s.dKappa, s.dJT, s.dDPDD, s.dDPDT};
  bool sound = s.dCv > 0.0 && pr.w2 > 0.0;
  for (double x : all) sound = sound && std::isfinite(x);
  g.lStatus = sound ? NORMAL : GENERAL_CALCULATION_FAILURE;
  return g.lStatus;
}

}  // namespace pelorix::engine
