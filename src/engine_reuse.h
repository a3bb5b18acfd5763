// The reuse of the AGA 8 and AGA 10 objects: the steps of the AGA 8 run cycle and of the AGA 10
// properties that consult an object's cache (engine_cache.h): the engine's for its own objects,
// the thread's cache of a caller's object otherwise.
#ifndef PELORIX_SRC_ENGINE_REUSE_H
#define PELORIX_SRC_ENGINE_REUSE_H

#include <cstdint>

#include "Detail.h"
#include "NGCal.h"
#include "Therm.h"
#include "engine_cache.h"
#include "aga10_kernel.h"

namespace pelorix::engine {

// Characterization step of a run; returns the composition's cache id and tells in seenBefore
// whether the cache knew the composition.
uint64_t characterizeStep(Detail* pDetail, NGParSTRUCT* ptNGPar, Cache* cache, bool* seenBefore);
// Cache id of the characterization the object holds as it stands, 0 when not known.
uint64_t heldComposition(const Detail* pDetail, const Cache& cache);
// Temperature terms at the object's dT (composition 0: formed by Detail_temp).
void temperatureStep(Detail* pDetail, Cache* cache, uint64_t composition);

// The cached temperature terms the object holds as they stand (its characterization and terms
// are those the cache recorded last, unchanged since), or null.
const aga8::TemperatureTerms* heldTerms(const Detail* pDetail, const Cache& cache);
// Cache id of the composition of those terms, 0 when the object holds none the cache knows.
uint64_t termsComposition(const Detail* pDetail, const Cache& cache);

// A density search at the object's state with the terms it holds (of composition
// termsComposition(), 0: none is kept), and Z at its density.
const StateEntry* heldState(const Detail* pDetail, const Cache& cache, uint64_t composition,
                            aga8::LimitMode mode);
void keepState(const Detail* pDetail, Cache* cache, uint64_t composition, aga8::LimitMode mode,
               const aga8::DensitySearch& s, double Z);
// A base state at the object's dT and dP searched before with terms at that temperature: the
// run then needs no temperature terms at the base temperature.
const StateEntry* baseState(const Detail* pDetail, const Cache& cache, uint64_t composition,
                            aga8::LimitMode mode);

// Ideal-gas sums of the record's composition at dTf, with the table of the AGA 10 object that
// 'tables' names.
aga10::IdealGasSums idealSums(const aga10::IdealGasTable& table, const ThermTables& tables,
                              const NGParSTRUCT* ptNGPar, Cache* cache);
// Σ x ln x of the record's fractions.
double mixing(const NGParSTRUCT* ptNGPar, Cache* cache);

// Departure sums at density rho with the object's temperature terms and the rule q of the AGA 10
// object that 'tables' names, and with finish the flowing-state evaluation left in the object
// (with withDzdD including ∂Z/∂d); sums of the same state are restored.
aga10::Departures departureSums(const aga10::Quadrature& q, const ThermTables& tables,
                                Detail* detail, double rho, aga10::Integrands needed,
                                bool finish, Cache* cache, bool withDzdD = false);
// Z, ∂Z/∂T and ∂²Z/∂T² at rho left in the object.
void flowingStateDerivatives(Detail* detail, double rho, Cache* cache);

}  // namespace pelorix::engine

#endif  // PELORIX_SRC_ENGINE_REUSE_H
