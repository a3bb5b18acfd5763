// The private per-thread cache of the calculation engine.
#include "engine_cache.h"

#include <cmath>
#include <cstring>
#include <new>

namespace pelorix::engine {

namespace {

// Releases the thread's cache when the thread ends.
struct CacheHolder {
  Cache* cache = nullptr;
  bool failed = false;
  CacheHolder() = default;
  CacheHolder(const CacheHolder&) = delete;
  CacheHolder& operator=(const CacheHolder&) = delete;
  // After the thread's end no cache is made again (a later call computes without one).
  ~CacheHolder() {
    delete cache;
    cache = nullptr;
    failed = true;
  }
};
thread_local CacheHolder tlCache;

// An entry for all integrands serves any request; one for the entropy serves the enthalpy.
bool covers(aga10::Integrands have, aga10::Integrands want) {
  if (have == aga10::Integrands::kAll) return true;
  if (have == aga10::Integrands::kEntropy) return want != aga10::Integrands::kAll;
  return want == aga10::Integrands::kEnthalpy;
}

}  // namespace

Cache* threadCache() {
  if (tlCache.cache == nullptr && !tlCache.failed) {
    tlCache.cache = new (std::nothrow) Cache();
    tlCache.failed = tlCache.cache == nullptr;
  }
  return tlCache.cache;
}

void clear(Cache* c) {
  if (c != nullptr) *c = Cache();
}

CompositionEntry* findComposition(Cache& c, const double* adMixture) {
  // The composition the engine's object holds is the one asked for most.
  for (CompositionEntry& e : c.compositions.entry)
    if (e.id != 0 && e.id == c.objectComposition && sameKeys(e.adMixture, adMixture, kN))
      return &e;
  for (CompositionEntry& e : c.compositions.entry)
    if (e.id != 0 && sameKeys(e.adMixture, adMixture, kN)) return &e;
  return nullptr;
}

const CompositionEntry* storeComposition(Cache& c, const double* adMixture,
                                         const aga8::Mixture& m) {
  CompositionEntry& e = c.compositions.fill();
  e.id = c.nextId++;
  std::memcpy(e.adMixture, adMixture, sizeof e.adMixture);
  e.mixture = m;
  e.hasMixing = false;
  return &e;
}

const aga8::TemperatureTerms* findTemperature(const Cache& c, uint64_t composition, double T) {
  if (composition == 0) return nullptr;
  for (const TemperatureEntry& e : c.temperatures.entry)
    if (e.composition == composition && sameKey(e.terms.T, T)) return &e.terms;
  return nullptr;
}

const aga8::TemperatureTerms* storeTemperature(Cache& c, uint64_t composition,
                                               const aga8::TemperatureTerms& t) {
  TemperatureEntry& e = c.temperatures.fill();
  e.composition = composition;
  e.terms = t;
  return &e.terms;
}

const StateEntry* findState(const Cache& c, uint64_t composition, double Tterms, double T,
                            double P, aga8::LimitMode mode) {
  if (composition == 0) return nullptr;
  for (const StateEntry& e : c.states.entry)
    if (e.composition == composition && e.mode == mode && sameKey(e.P, P) && sameKey(e.T, T) &&
        sameKey(e.Tterms, Tterms))
      return &e;
  return nullptr;
}

void storeState(Cache& c, const StateEntry& e) {
  if (e.composition != 0) c.states.fill() = e;
}

const aga10::IdealGasSums* findIdeal(const Cache& c, const double* adMixture, double T) {
  for (const IdealEntry& e : c.ideal.entry)
    if (e.valid && sameKey(e.T, T) && sameKeys(e.adMixture, adMixture, kN)) return &e.sums;
  return nullptr;
}

void storeIdeal(Cache& c, const double* adMixture, double T, const aga10::IdealGasSums& s) {
  IdealEntry& e = c.ideal.fill();
  std::memcpy(e.adMixture, adMixture, sizeof e.adMixture);
  e.T = T;
  e.sums = s;
  e.valid = true;
}

const aga10::Departures* findDepartures(const Cache& c, uint64_t composition, double Tterms,
                                        double T, double rho, aga10::Integrands needed) {
  if (composition == 0) return nullptr;
  for (const DepartureEntry& e : c.departures.entry)
    if (e.composition == composition && covers(e.needed, needed) && sameKey(e.rho, rho) &&
        sameKey(e.T, T) && sameKey(e.Tterms, Tterms))
      return &e.sums;
  return nullptr;
}

void storeDepartures(Cache& c, const DepartureEntry& e) {
  if (e.composition != 0) c.departures.fill() = e;
}

}  // namespace pelorix::engine
