// The calculation engine and its entry points: SOS, Crit, Cperf, CRi.
#include "NGCal.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "Detail.h"
#include "Therm.h"
#include "engine_access.h"
#include "engine_cache.h"
#include "engine_layers.h"
#include "exact_kernel.h"
#include "result_status.h"

// The calculation engine of the calling thread: one AGA 8 and one AGA 10 state object,
// created on first use by SOS and Crit and owned by this module, with the thread's private
// cache. Each thread has its own pair; a thread's pair is released when the thread ends, or
// earlier by NGCal_UnInit. Only a test build lets other code see the two pointers.
#ifdef PELORIX_TEST_HOOKS
#define PELORIX_ENGINE_STATE
#else
#define PELORIX_ENGINE_STATE static
#endif
PELORIX_ENGINE_STATE thread_local Detail* ptDetail = nullptr;
PELORIX_ENGINE_STATE thread_local Therm* ptTherm = nullptr;

namespace {

namespace engine = pelorix::engine;
namespace layer = pelorix::layer;

// Releases the thread's engine when the thread ends.
struct EngineGuard {
  EngineGuard() = default;
  EngineGuard(const EngineGuard&) = delete;
  EngineGuard& operator=(const EngineGuard&) = delete;
  ~EngineGuard() { NGCal_UnInit(); }
};
thread_local EngineGuard tlEngineGuard;

#ifdef PELORIX_TEST_HOOKS
thread_local int tlFailAllocation = -1;
#endif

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

// Critical flow function of a sonic nozzle fed from the flowing (stagnation) state:
// the throat lies on the upstream isentrope where the enthalpy drop equals the kinetic
// energy gained, h₀ + v²/2 = h* + c*²/2, and
//   C* = ρ* c* / √(ρ₀ P₀ Z₀)                                                        [–]
double criticalFlowFunction(NGParSTRUCT* ptNGPar, double dPlenumVelocity, engine::Cache* cache) {
  const double v2 = dPlenumVelocity * dPlenumVelocity;  // [m²/s²]

  layer::thermRun(ptTherm, ptNGPar, ptDetail, cache);
  double DH = (ptNGPar->dSOS * ptNGPar->dSOS - v2) / 2.0;  // enthalpy drop to the throat [J/kg]

  const double S = ptNGPar->dS;
  const double H = ptNGPar->dH;
  const double R = ptNGPar->dRhof;
  const double P = ptNGPar->dPf;
  const double Z = ptNGPar->dZf;
  const double T = ptNGPar->dTf;

  for (int i = 1; i < MAX_NUM_OF_ITERATIONS; ++i) {
    // Once the enthalpy drop is not a number every further pass yields not a number too.
    if (std::isnan(DH)) break;
    const double tolerance = 1.0;  // [J/kg]
    layer::thermHSMode(ptTherm, ptNGPar, ptDetail, H - DH, S, 1, cache);
    layer::thermRun(ptTherm, ptNGPar, ptDetail, cache);
    const double DDH = DH;
    DH = (ptNGPar->dSOS * ptNGPar->dSOS - v2) / 2.0;
    if (std::fabs(DDH - DH) < tolerance) break;
  }

  ptNGPar->dCstar = (ptNGPar->dRhof * ptNGPar->dSOS) / std::sqrt(R * P * Z);

  ptNGPar->dPf = P;
  ptNGPar->dTf = T;
  // Every upstream result computed afresh at the upstream state, whatever the search left.
  ptNGPar->bForceUpdate = 1;
  layer::thermRun(ptTherm, ptNGPar, ptDetail, cache);
  // A search that ended without a finite C* gives way to the exact throat.
  if (!std::isfinite(ptNGPar->dCstar)) {
    const pelorix::exact::CriticalFlow exact =
        pelorix::exact::criticalFlow(*ptDetail, *ptTherm, *ptNGPar, dPlenumVelocity);
    ptNGPar->dCstar = exact.cstar;
    if (!std::isfinite(exact.cstar) && ptNGPar->lStatus == NORMAL) {
      ptNGPar->lStatus = exact.throat.status != NORMAL ? exact.throat.status : GENERAL_CALCULATION_FAILURE;
    }
  }
  Detail_dhvMol(ptDetail, ptNGPar);
  pelorix::status::reportUnsoundGasResults(ptNGPar, true);
  return ptNGPar->dCstar;
}

bool engineComplete() { return ptDetail != nullptr && ptTherm != nullptr; }

// Creates the engine when it is absent or incomplete; false when creation failed.
bool ensureEngine(NGParSTRUCT* ptNGPar) {
  if (engineComplete()) return true;
  NGCal_UnInit();
  return NGCal_Init(ptNGPar) == NGCal_NGCal;
}

// The thread's cache for a call that changes the engine's objects.
engine::Cache* cacheForCall() {
  engine::Cache* cache = engine::threadCache();
  if (cache != nullptr) ++cache->version;
  return cache;
}

}  // namespace

bool pelorix::engine::objectsForCall(NGParSTRUCT* ptNGPar, bool changes, Objects* out) {
  if (!ensureEngine(ptNGPar)) return false;
  *out = {ptDetail, ptTherm, changes ? cacheForCall() : engine::threadCache()};
  return true;
}

#ifdef PELORIX_TEST_HOOKS
// Test hook: makes one allocation of the calling thread's next engine creation fail
// (0 = the Detail object, 1 = the Therm block; -1 = none).
extern "C" void NGCal_TestFailAllocation(int which) { tlFailAllocation = which; }
#endif

int NGCal_Init(NGParSTRUCT* /*ptNGPar*/) {
  // Touching the guard registers its destructor for this thread.
  static_cast<void>(&tlEngineGuard);
  // A remaining engine is released rather than leaked.
  NGCal_UnInit();
  // The new objects hold nothing the cache knows of.
  engine::clear(engine::threadCache());

#ifdef PELORIX_TEST_HOOKS
  const int fail = tlFailAllocation;
  tlFailAllocation = -1;
#else
  const int fail = -1;
#endif

  ptDetail = fail == 0 ? nullptr : Detail_Construct();
  if (ptDetail == nullptr) return MEMORY_ALLOCATION_ERROR;
  // An incomplete engine (Detail without Therm) is released by the next creation.
  ptTherm = fail == 1 ? nullptr : static_cast<Therm*>(std::malloc(sizeof(Therm)));
  if (ptTherm == nullptr) return MEMORY_ALLOCATION_ERROR;
  std::memset(ptTherm, 0, sizeof(Therm));
  Therm_Init(ptTherm);
  return NGCal_NGCal;
}

int NGCal_UnInit(void) {
  if (ptDetail != nullptr) std::free(ptDetail);
  if (ptTherm != nullptr) std::free(ptTherm);
  ptDetail = nullptr;
  ptTherm = nullptr;
  return 0;
}

double SOS(NGParSTRUCT* ptNGPar) {
  if (!ensureEngine(ptNGPar)) {
    ptNGPar->lStatus = MEMORY_ALLOCATION_ERROR;
    return 0.0;
  }
  layer::thermRun(ptTherm, ptNGPar, ptDetail, cacheForCall());
  ptNGPar->dCstar = 0.0;
  pelorix::status::reportUnsoundGasResults(ptNGPar, false);
  return ptNGPar->dSOS;
}

// Critical flow function with the flowing-state properties and the heating values; a call
// that repeats the previous one on an untouched engine gets its outcome.
double Crit(NGParSTRUCT* ptNGPar, double dPlenumVelocity) {
  if (!ensureEngine(ptNGPar)) {
    ptNGPar->lStatus = MEMORY_ALLOCATION_ERROR;
    return 0.0;
  }
  engine::Cache* cache = engine::threadCache();
  if (cache != nullptr) {
    const engine::CritEntry& m = cache->crit;
    if (m.valid && m.version == cache->version && ptNGPar->bForceUpdate == 1 &&
        sameBytes(m.velocity, dPlenumVelocity) && sameFields(m.in, *ptNGPar)) {
      *ptNGPar = m.out;
      return m.cstar;
    }
  }
  const NGParSTRUCT in = *ptNGPar;
  const double cstar = criticalFlowFunction(ptNGPar, dPlenumVelocity, cacheForCall());
  if (cache != nullptr) {
    engine::CritEntry& m = cache->crit;
    m.valid = in.bForceUpdate == 1;
    m.version = cache->version;
    m.in = in;
    m.out = *ptNGPar;
    m.velocity = dPlenumVelocity;
    m.cstar = cstar;
  }
  return cstar;
}

// Perfect-gas critical flow function with the isentropic exponent κ of the record:
//   C*_perf = √(κ (2 / (κ + 1))^((κ + 1) / (κ − 1)))                               [–]
double Cperf(const NGParSTRUCT* ptNGPar) {
  const double k = ptNGPar->dKappa;
  return std::sqrt(k * std::pow(2.0 / (k + 1.0), (k + 1.0) / (k - 1.0)));
}

// Real-gas estimate of the critical flow function, C*_perf / √Z_f                     [–]
double CRi(const NGParSTRUCT* ptNGPar) { return Cperf(ptNGPar) / std::sqrt(ptNGPar->dZf); }
