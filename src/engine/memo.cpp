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
  return want == aga10::Integrands::kEnthalpy;
}

using aga8::kTable4;

}  // namespace

CompositionEntry* Memo::findComposition(const double* adMixture, uint64_t held) {
  if (!on_) return nullptr;
  // The composition the state holds is the one asked for most.
  for (CompositionEntry& e : compositions_.entry)
    if (e.id != 0 && e.id == held && sameKeys(e.adMixture, adMixture, kN)) return &e;
  for (CompositionEntry& e : compositions_.entry)
    if (e.id != 0 && sameKeys(e.adMixture, adMixture, kN)) return &e;
  return nullptr;
}

const CompositionEntry* Memo::composition(uint64_t id) const {
  for (const CompositionEntry& e : compositions_.entry)
    if (id != 0 && e.id == id) return &e;
  return nullptr;
}

const CompositionEntry* Memo::storeComposition(const double* adMixture, const aga8::Mixture& m) {
  // Off, the entry still stands for the composition the state holds: it is never found again.
  CompositionEntry& e = compositions_.fill();
  e.id = nextId_++;
  std::memcpy(e.adMixture, adMixture, sizeof e.adMixture);
  e.mixture = m;
  e.hasMixing = false;
  return &e;
}

const aga8::TemperatureTerms* Memo::findTemperature(uint64_t composition, double T) const {
  if (composition == 0 || !on_) return nullptr;
  for (const TemperatureEntry& e : temperatures_.entry)
    if (e.composition == composition && sameKey(e.terms.T, T)) return &e.terms;
  return nullptr;
}

const aga8::TemperatureTerms* Memo::storeTemperature(uint64_t composition, const aga8::Mixture& m,
                                                     double T) {
  TemperatureEntry& e = temperatures_.fill();
  e.composition = composition;
  // Formed in place: the terms are not copied.
  return new (&e.terms) aga8::TemperatureTerms(aga8::temperatureTerms(m, T, kTable4.a, kTable4.u));
}

const StateEntry* Memo::findState(uint64_t composition, double Tterms, double T, double P,
                                  aga8::LimitMode mode) const {
  if (composition == 0 || !on_) return nullptr;
  for (const StateEntry& e : states_.entry)
    if (e.composition == composition && e.mode == mode && sameKey(e.P, P) && sameKey(e.T, T) &&
        sameKey(e.Tterms, Tterms))
      return &e;
  return nullptr;
}

void Memo::storeState(const StateEntry& e) {
  if (e.composition != 0) states_.fill() = e;
}

const aga10::IdealGasSums* Memo::findIdeal(const double* adMixture, double T) const {
  if (!on_) return nullptr;
  for (const IdealEntry& e : ideal_.entry)
    if (e.valid && sameKey(e.T, T) && sameKeys(e.adMixture, adMixture, kN)) return &e.sums;
  return nullptr;
}

void Memo::storeIdeal(const double* adMixture, double T, const aga10::IdealGasSums& s) {
  IdealEntry& e = ideal_.fill();
  std::memcpy(e.adMixture, adMixture, sizeof e.adMixture);
  e.T = T;
  e.sums = s;
  e.valid = true;
}

const aga10::Departures* Memo::findDepartures(uint64_t composition, double Tterms, double T,
                                              double rho, aga10::Integrands needed) const {
  if (composition == 0 || !on_) return nullptr;
  for (const DepartureEntry& e : departures_.entry)
    if (e.composition == composition && covers(e.needed, needed) && sameKey(e.rho, rho) &&
        sameKey(e.T, T) && sameKey(e.Tterms, Tterms))
      return &e.sums;
  return nullptr;
}

void Memo::storeDepartures(const DepartureEntry& e) {
  if (e.composition != 0) departures_.fill() = e;
}

}  // namespace pelorix::engine
