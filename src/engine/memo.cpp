// The entries a gas state keeps, found by exact keys and replaced in turn.
#include "memo.h"

#include <new>

#include "../kernel/aga8_tables.h"

namespace pelorix::engine {

namespace {

// An entry for all integrands serves any request; one for the entropy serves the enthalpy.
bool covers(aga10::Integrands have, aga10::Integrands want) {
  if (have == aga10::Integrands::kAll) return true;
  if (have == aga10::Integrands::kEntropy) return want != aga10::Integrands::kAll;
  // An entry for the enthalpy alone serves only that request: with kEnthalpy kept and kEntropy
  // wanted the sums are computed anew.
  return want == aga10::Integrands::kEnthalpy;
}

using aga8::kTable4;

}  // namespace

// The pointer is into a slot, so it holds only until fill() comes round to that slot again.
CompositionEntry* Memo::findComposition(const double* adMixture, uint64_t held) {
  if (!on_) return nullptr;
  // The composition the state holds is the one asked for most.
  for (CompositionEntry& e : compositions_.entry)
    if (e.id != 0 && e.id == held && sameKeys(e.adMixture, adMixture, kN)) return &e;
  for (CompositionEntry& e : compositions_.entry)
    if (e.id != 0 && sameKeys(e.adMixture, adMixture, kN)) return &e;
  return nullptr;
}

// Ignores on_, so the temperature terms can still reach their mixture while the memo is off.
const CompositionEntry* Memo::composition(uint64_t id) const {
  for (const CompositionEntry& e : compositions_.entry)
    if (id != 0 && e.id == id) return &e;
  return nullptr;
}

const CompositionEntry& Memo::characterization(const double* adMixture, uint64_t held) {
  if (const CompositionEntry* known = findComposition(adMixture, held)) return *known;
  aga8::ComponentTable c;
  aga8::selectComponentParameters(adMixture, &c);
  CompositionEntry& e = compositions_.fill();
  // A fresh id is what retires old results: temperature, state and departure entries of the
  // composition replaced here keep its former id and cannot match the new one, so they need no
  // clearing.
  e.id = nextId_++;
  std::memcpy(e.adMixture, adMixture, sizeof e.adMixture);
  e.mixture = aga8::characterize(c, kTable4.a);
  // The slot may be a reused one, whose mixing sum belongs to the composition before.
  e.hasMixing = false;
  return e;
}

const aga8::TemperatureTerms* Memo::temperatureTerms(uint64_t composition, double T) {
  if (composition == 0) return nullptr;
  if (on_)
    for (const TemperatureEntry& e : temperatures_.entry)
      if (e.composition == composition && sameKey(e.terms.T, T)) return &e.terms;
  // Only a miss needs the mixture, so terms kept earlier are still found after their composition
  // has left its slot.
  const CompositionEntry* c = this->composition(composition);
  if (c == nullptr) return nullptr;
  TemperatureEntry& e = temperatures_.fill();
  e.composition = composition;
  // Formed in place: the terms are not copied.
  return new (&e.terms)
      aga8::TemperatureTerms(aga8::temperatureTerms(c->mixture, T, kTable4.a, kTable4.u));
}

// Tterms and T are separate keys because the terms may have been formed at a slightly different
// temperature from the state's.
const StateEntry* Memo::findState(uint64_t composition, double Tterms, double T, double P,
                                  aga8::LimitMode mode) const {
  if (composition == 0 || !on_) return nullptr;
  for (const StateEntry& e : states_.entry)
    if (e.composition == composition && e.mode == mode && sameKey(e.P, P) && sameKey(e.T, T) &&
        sameKey(e.Tterms, Tterms))
      return &e;
  return nullptr;
}

// U and the contents of c beyond T are not compared, so they must follow from the composition and
// Tterms; a hit would otherwise answer for other inputs. Returned by value, the result outlasts
// its slot.
StateEntry Memo::densityState(uint64_t composition, double Tterms, const aga8::Coefficients& c,
                              double U, double P, aga8::LimitMode mode) {
  if (const StateEntry* known = findState(composition, Tterms, c.T, P, mode)) return *known;
  StateEntry e;
  e.composition = composition;
  e.Tterms = Tterms;
  e.T = c.T;
  e.P = P;
  e.mode = mode;
  e.search = aga8::searchDensity(c, U, P, mode);
  e.Z = aga8::evaluate(c, e.search.rho, aga8::kZ).Z;
  // findState refuses id 0, so keeping such a result would only push out a usable one.
  if (composition != 0) states_.fill() = e;
  return e;
}

// Keyed by the fractions, not an id, so it works for a composition that was never characterized.
aga10::IdealGasSums Memo::idealSums(const double* adMixture, double T) {
  if (on_)
    for (const IdealEntry& e : ideal_.entry)
      if (e.valid && sameKey(e.T, T) && sameKeys(e.adMixture, adMixture, kN)) return e.sums;
  IdealEntry& e = ideal_.fill();
  std::memcpy(e.adMixture, adMixture, sizeof e.adMixture);
  e.T = T;
  e.sums = aga10::idealGasSums(aga10::standardIdealGasTable(), adMixture, T);
  e.valid = true;
  return e.sums;
}

// Formed on first request and kept in the composition's entry; without an entry it is computed
// each time and not kept.
double Memo::mixing(const double* adMixture, uint64_t held) {
  CompositionEntry* e = findComposition(adMixture, held);
  if (e == nullptr) return aga10::mixingSum(adMixture);
  if (!e->hasMixing) {
    e->mixing = aga10::mixingSum(adMixture);
    e->hasMixing = true;
  }
  return e->mixing;
}

// The quadrature q is not a key, so all calls on one memo must pass the same one.
aga10::Departures Memo::departures(uint64_t composition, double Tterms,
                                   const aga8::Coefficients& c, const aga10::Quadrature& q,
                                   double rho, aga10::Integrands needed) {
  if (composition != 0 && on_)
    for (const DepartureEntry& e : departures_.entry)
      if (e.composition == composition && covers(e.needed, needed) && sameKey(e.rho, rho) &&
          sameKey(e.T, c.T) && sameKey(e.Tterms, Tterms))
        return e.sums;
  const aga10::Departures sums = aga10::departures(q, c, rho, needed);
  // A wider request adds an entry beside the narrower: kEnthalpy, then kAll at the same state,
  // fills two slots.
  if (composition != 0) departures_.fill() = {composition, Tterms, c.T, rho, needed, sums};
  return sums;
}

}  // namespace pelorix::engine
