// The private caches of the AGA 8 and AGA 10 objects: the engine's per-thread cache and the
// block behind every AGA 8 object made by Detail_Construct.
#include "engine_cache.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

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

// Counts of table loads; an entry or block made under an earlier count is void.
std::atomic<uint64_t> gDetailTablesLoads{0};
std::atomic<uint64_t> gThermTablesLoads{0};

// The private block behind an AGA 8 object: its cache and the count of table loads it was last
// used under. The object is released with free() alone, so nothing in it needs destroying.
struct ObjectBlock {
  uint64_t tablesLoads = 0;
  Cache cache;
};
static_assert(std::is_trivially_destructible<ObjectBlock>::value, "released by free()");

constexpr size_t kBlockOffset =
    (sizeof(Detail) + alignof(ObjectBlock) - 1) / alignof(ObjectBlock) * alignof(ObjectBlock);
static_assert(alignof(ObjectBlock) <= alignof(std::max_align_t), "malloc alignment suffices");

ObjectBlock* blockOf(tagDetail* pDetail) {
  return std::launder(
      reinterpret_cast<ObjectBlock*>(reinterpret_cast<unsigned char*>(pDetail) + kBlockOffset));
}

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

size_t ownedObjectSize() { return kBlockOffset + sizeof(ObjectBlock); }

void initObjectBlock(tagDetail* pDetail) {
  ObjectBlock* b = new (reinterpret_cast<unsigned char*>(pDetail) + kBlockOffset) ObjectBlock();
  b->tablesLoads = gDetailTablesLoads.load(std::memory_order_acquire);
}

Cache* objectCache(tagDetail* pDetail) {
  if (pDetail == nullptr) return nullptr;
  ObjectBlock* b = blockOf(pDetail);
  const uint64_t loads = gDetailTablesLoads.load(std::memory_order_acquire);
  if (b->tablesLoads != loads) {
    clear(&b->cache);
    b->tablesLoads = loads;
  }
  return &b->cache;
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
