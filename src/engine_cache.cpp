// The private caches of the AGA 8 and AGA 10 objects: the engine's per-thread cache and the
// per-thread caches of the AGA 8 objects a caller owns.
#include "engine_cache.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "Detail.h"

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

// Counts of table loads; an entry made under an earlier count is void.
std::atomic<uint64_t> gDetailTablesLoads{0};
std::atomic<uint64_t> gThermTablesLoads{0};

// Caches of the AGA 8 objects a caller owns, per thread, by the object's address: a few
// objects, replaced in turn. Nothing is stored in or behind the object, so any Detail may be
// passed (made by Detail_Construct, copied, or allocated by the caller). Entries are keyed by
// exact inputs and hold what the constant tables give, so a slot left by an object released
// with free() gives a later object at the same address the same results as a recomputation.
constexpr int kObjectSlots = 4;
struct ObjectCaches {
  struct Slot {
    const tagDetail* object = nullptr;
    uint64_t tablesLoads = 0;
    Cache* cache = nullptr;
  };
  Slot slot[kObjectSlots];
  int next = 0;
  bool ended = false;
  ObjectCaches() = default;
  ObjectCaches(const ObjectCaches&) = delete;
  ObjectCaches& operator=(const ObjectCaches&) = delete;
  // After the thread's end no cache is made again (a later call computes without one).
  ~ObjectCaches() {
    for (Slot& s : slot) {
      delete s.cache;
      s.cache = nullptr;
    }
    ended = true;
  }
};
thread_local ObjectCaches tlObjects;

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

Cache* objectCache(tagDetail* pDetail) {
  if (pDetail == nullptr || tlObjects.ended) return nullptr;
  const uint64_t loads = gDetailTablesLoads.load(std::memory_order_acquire);
  for (ObjectCaches::Slot& s : tlObjects.slot) {
    if (s.object != pDetail || s.cache == nullptr) continue;
    if (s.tablesLoads != loads) {
      clear(s.cache);
      s.cache->callerObject = true;
      s.tablesLoads = loads;
    }
    return s.cache;
  }
  ObjectCaches::Slot& s = tlObjects.slot[tlObjects.next];
  tlObjects.next = (tlObjects.next + 1) % kObjectSlots;
  if (s.cache == nullptr) {
    s.cache = new (std::nothrow) Cache();
    if (s.cache == nullptr) return nullptr;
  } else {
    clear(s.cache);
  }
  s.cache->callerObject = true;
  s.object = pDetail;
  s.tablesLoads = loads;
  return s.cache;
}

void forgetObject(const tagDetail* pDetail) {
  if (tlObjects.ended) return;
  for (ObjectCaches::Slot& s : tlObjects.slot)
    if (s.object == pDetail) s.object = nullptr;
}

void detailTablesLoaded() { gDetailTablesLoads.fetch_add(1, std::memory_order_acq_rel); }

void thermTablesLoaded() { gThermTablesLoads.fetch_add(1, std::memory_order_acq_rel); }

uint64_t thermTablesLoads() { return gThermTablesLoads.load(std::memory_order_acquire); }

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
                                               const aga8::Mixture& m, double T,
                                               const double* an, const double* un) {
  TemperatureEntry& e = c.temperatures.fill();
  e.composition = composition;
  // Formed in place: the terms are not copied.
  return new (&e.terms) aga8::TemperatureTerms(aga8::temperatureTerms(m, T, an, un));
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

const aga10::IdealGasSums* findIdeal(const Cache& c, const ThermTables& tables,
                                     const double* adMixture, double T) {
  for (const IdealEntry& e : c.ideal.entry)
    if (e.valid && e.tables == tables && sameKey(e.T, T) && sameKeys(e.adMixture, adMixture, kN))
      return &e.sums;
  return nullptr;
}

void storeIdeal(Cache& c, const ThermTables& tables, const double* adMixture, double T,
                const aga10::IdealGasSums& s) {
  IdealEntry& e = c.ideal.fill();
  e.tables = tables;
  std::memcpy(e.adMixture, adMixture, sizeof e.adMixture);
  e.T = T;
  e.sums = s;
  e.valid = true;
}

const aga10::Departures* findDepartures(const Cache& c, const ThermTables& tables,
                                        uint64_t composition, double Tterms, double T,
                                        double rho, aga10::Integrands needed) {
  if (composition == 0) return nullptr;
  for (const DepartureEntry& e : c.departures.entry)
    if (e.composition == composition && e.tables == tables && covers(e.needed, needed) &&
        sameKey(e.rho, rho) &&
        sameKey(e.T, T) && sameKey(e.Tterms, Tterms))
      return &e.sums;
  return nullptr;
}

void storeDepartures(Cache& c, const DepartureEntry& e) {
  if (e.composition != 0) c.departures.fill() = e;
}

}  // namespace pelorix::engine
