// The private caches of the AGA 8 and AGA 10 objects: results of the kernels kept for inputs
// that recur bit for bit. Keys compare exactly (equal values of equal sign; a NaN never
// matches). The engine keeps one per thread for its own objects; each thread also keeps one for
// each of the last few AGA 8 objects a caller passed, by the object's address (nothing is stored
// in or behind a caller's object). Only the layers consult a cache; the kernels never see it.
// The coefficient tables count as constants: loading an AGA 8 object's tables (Detail_table)
// empties every object's cache, and an entry made with
// an AGA 10 object's tables serves that object only until the next Therm_Init.
#ifndef PELORIX_SRC_ENGINE_CACHE_H
#define PELORIX_SRC_ENGINE_CACHE_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "NGCal.h"
#include "aga10_kernel.h"
#include "aga8_kernel.h"

struct tagDetail;
struct tagTherm;

namespace pelorix::engine {

constexpr int kN = NUMBEROFCOMPONENTS;

// A fixed number of entries, replaced in turn.
template <typename Entry, int kSlots>
struct Slots {
  Entry entry[kSlots];
  int next = 0;
  Entry& fill() {
    Entry& e = entry[next];
    next = (next + 1) % kSlots;
    return e;
  }
};

// Characterization of one composition; id 0 means empty.
struct CompositionEntry {
  uint64_t id = 0;
  double adMixture[kN];
  aga8::Mixture mixture;
  bool hasMixing = false;
  double mixing;  // Σ x ln x of the fractions as they stand
};

// Temperature terms of a characterized composition at one temperature.
struct TemperatureEntry {
  uint64_t composition = 0;
  aga8::TemperatureTerms terms;
};

// A density search and Z at the density found, for temperature terms formed at Tterms, the
// state's temperature T [K], pressure P [MPa] and the search's limit mode.
struct StateEntry {
  uint64_t composition = 0;
  double Tterms, T, P;
  aga8::LimitMode mode;
  aga8::DensitySearch search;
  double Z;
};

// The AGA 10 object whose tables an entry was made with, and the count of Therm_Init calls
// then (thermTablesLoads()).
struct ThermTables {
  const tagTherm* therm = nullptr;
  uint64_t loads = 0;
  bool operator==(const ThermTables& o) const { return therm == o.therm && loads == o.loads; }
};

// Ideal-gas sums of a composition at a temperature.
struct IdealEntry {
  bool valid = false;
  ThermTables tables;
  double adMixture[kN];
  double T;
  aga10::IdealGasSums sums;
};

// Departure sums of the quadrature at density rho; 'needed' tells which sums hold.
struct DepartureEntry {
  uint64_t composition = 0;
  ThermTables tables;  // the quadrature's rule
  double Tterms, T, rho;
  aga10::Integrands needed;
  aga10::Departures sums;
};

// One Crit call on a record entering with the force flag set: a call with the same record and
// plenum velocity on an engine untouched since (same version) has the same outcome and leaves
// the engine as it is.
struct CritEntry {
  bool valid = false;
  uint64_t version = 0;
  NGParSTRUCT in, out;
  double velocity, cstar;
};

struct Cache {
  // A caller's AGA 8 object's cache: a composition seen for the first time keeps no base state
  // (its new readings pay only for the entries of their flowing state). The engine's cache keeps
  // every state it computes.
  bool callerObject = false;
  uint64_t nextId = 1;
  uint64_t version = 0;  // counts the calls that changed the engine's objects
  CritEntry crit;
  Slots<CompositionEntry, 4> compositions;
  Slots<TemperatureEntry, 4> temperatures;
  Slots<StateEntry, 8> states;
  Slots<IdealEntry, 4> ideal;
  Slots<DepartureEntry, 4> departures;

  // What the engine's AGA 8 object holds: the characterization of composition objectComposition
  // and temperature terms of it at objectTterms (0: not known).
  uint64_t objectComposition = 0;
  uint64_t objectTermsComposition = 0;
  double objectTterms = 0.0;

  // The ideal-gas entropy of an AGA 10 object's cache fields belongs to this composition.
  const tagTherm* entropyOwner = nullptr;
  double entropyMixture[kN];
};

// Exact key comparison: equal values of equal sign; a NaN never matches.
inline bool sameKey(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

// The same over n values: equal bits (so equal sign) and no NaN.
inline bool sameKeys(const double* a, const double* b, int n) {
  if (std::memcmp(a, b, sizeof(double) * static_cast<size_t>(n)) != 0) return false;
  bool number = true;
  for (int i = 0; i < n; ++i) number &= a[i] == a[i];
  return number;
}

// The calling thread's cache, created on first use; null when it cannot be allocated.
Cache* threadCache();
// Forgets every entry (the engine's objects were made anew).
void clear(Cache* c);

// The calling thread's cache for an AGA 8 object a caller owns (by its address), emptied
// first when tables were loaded since it was last used; null for a null object or when it
// cannot be allocated.
Cache* objectCache(tagDetail* pDetail);
// The object at this address was made or released: the calling thread forgets its cache.
void forgetObject(const tagDetail* pDetail);
// Detail_table loaded an object's tables: every object's entries are void.
void detailTablesLoaded();
// Therm_Init loaded an object's tables; thermTablesLoads() counts these calls.
void thermTablesLoaded();
uint64_t thermTablesLoads();

CompositionEntry* findComposition(Cache& c, const double* adMixture);
const CompositionEntry* storeComposition(Cache& c, const double* adMixture,
                                         const aga8::Mixture& m);

const aga8::TemperatureTerms* findTemperature(const Cache& c, uint64_t composition, double T);
// Forms the temperature terms of mixture m at T (a(n), u(n) in an, un) in a new entry.
const aga8::TemperatureTerms* storeTemperature(Cache& c, uint64_t composition,
                                               const aga8::Mixture& m, double T,
                                               const double* an, const double* un);

const StateEntry* findState(const Cache& c, uint64_t composition, double Tterms, double T,
                            double P, aga8::LimitMode mode);
void storeState(Cache& c, const StateEntry& e);

const aga10::IdealGasSums* findIdeal(const Cache& c, const ThermTables& tables,
                                     const double* adMixture, double T);
void storeIdeal(Cache& c, const ThermTables& tables, const double* adMixture, double T,
                const aga10::IdealGasSums& s);

// Departure sums covering 'needed' (an entry for all integrands serves every request).
const aga10::Departures* findDepartures(const Cache& c, const ThermTables& tables,
                                        uint64_t composition, double Tterms, double T,
                                        double rho, aga10::Integrands needed);
void storeDepartures(Cache& c, const DepartureEntry& e);

}  // namespace pelorix::engine

#endif  // PELORIX_SRC_ENGINE_CACHE_H
