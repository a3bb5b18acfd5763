#include "NGCal.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "Detail.h"
#include "Therm.h"
#include "result_status.h"

// The calculation engine of the calling thread: one AGA 8 and one AGA 10 state object,
// created on first use by SOS and Crit and owned by this module. Each thread has its own
// pair; a thread's pair is released when the thread ends, or earlier by NGCal_UnInit.
thread_local Detail* ptDetail = nullptr;
thread_local Therm* ptTherm = nullptr;

// Test hook, declared by the tests themselves: makes one allocation of the calling thread's
// next engine creation fail (0 = the Detail object, 1 = the Therm block; -1 = none).
extern "C" void NGCal_TestFailAllocation(int which);

namespace {

// Releases the thread's engine when the thread ends.
struct EngineGuard {
  EngineGuard() = default;
  EngineGuard(const EngineGuard&) = delete;
  EngineGuard& operator=(const EngineGuard&) = delete;
  ~EngineGuard() { NGCal_UnInit(); }
};
thread_local EngineGuard tlEngineGuard;

thread_local int tlFailAllocation = -1;

// The complete inputs and outputs of the calling thread's last Crit call: the entry and exit
// states of the gas record and of both engine objects, and the plenum velocity. Crit reads
// nothing else, so a call whose inputs equal the stored ones byte for byte has exactly the
// stored outcome. Part of the thread's engine, released with it; null until the first call.
struct CritMemo {
  NGParSTRUCT recordIn, recordOut;
  Detail detailIn, detailOut;
  Therm thermIn, thermOut;
  double velocity;
  double cstar;
  bool valid;
};
thread_local CritMemo* ptCritMemo = nullptr;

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

// True when the stored call had exactly these inputs and this engine state.
bool critMemoHolds(const CritMemo& m, const NGParSTRUCT* ptNGPar, double v) {
  return m.valid && sameBytes(m.velocity, v) && sameFields(m.recordIn, *ptNGPar) &&
         std::memcmp(&m.detailIn, ptDetail, sizeof(Detail)) == 0 &&
         std::memcmp(&m.thermIn, ptTherm, sizeof(Therm)) == 0;
}

// Critical flow function of a sonic nozzle fed from the flowing (stagnation) state:
// the throat lies on the upstream isentrope where the enthalpy drop equals the kinetic
// energy gained, h₀ + v²/2 = h* + c*²/2, and
//   C* = ρ* c* / √(ρ₀ P₀ Z₀)                                                        [–]
double criticalFlowFunction(NGParSTRUCT* ptNGPar, double dPlenumVelocity) {
  const double v2 = dPlenumVelocity * dPlenumVelocity;  // [m²/s²]

  Therm_Run(ptTherm, ptNGPar, ptDetail);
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
    Therm_HS_Mode(ptTherm, ptNGPar, ptDetail, H - DH, S, 1);
    Therm_Run(ptTherm, ptNGPar, ptDetail);
    const double DDH = DH;
    DH = (ptNGPar->dSOS * ptNGPar->dSOS - v2) / 2.0;
    if (std::fabs(DDH - DH) < tolerance) break;
  }

  ptNGPar->dCstar = (ptNGPar->dRhof * ptNGPar->dSOS) / std::sqrt(R * P * Z);

  ptNGPar->dPf = P;
  ptNGPar->dTf = T;
  Therm_Run(ptTherm, ptNGPar, ptDetail);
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

}  // namespace

extern "C" void NGCal_TestFailAllocation(int which) { tlFailAllocation = which; }

int NGCal_Init(NGParSTRUCT* /*ptNGPar*/) {
  // Touching the guard registers its destructor for this thread.
  static_cast<void>(&tlEngineGuard);
  // A remaining engine is released rather than leaked.
  NGCal_UnInit();

  const int fail = tlFailAllocation;
  tlFailAllocation = -1;

  ptDetail = fail == 0 ? nullptr : Detail_Construct();
  if (ptDetail == nullptr) return MEMORY_ALLOCATION_ERROR;
  // An incomplete engine (Detail without Therm) is released by the next creation.
  ptTherm = fail == 1 ? nullptr : static_cast<Therm*>(std::malloc(sizeof(Therm)));
  if (ptTherm == nullptr) return MEMORY_ALLOCATION_ERROR;
  std::memset(ptTherm, 0, sizeof(Therm));  // defined padding: the engine state is compared bytewise
  Therm_Init(ptTherm);
  return NGCal_NGCal;
}

int NGCal_UnInit(void) {
  if (ptDetail != nullptr) std::free(ptDetail);
  if (ptTherm != nullptr) std::free(ptTherm);
  std::free(ptCritMemo);
  ptDetail = nullptr;
  ptTherm = nullptr;
  ptCritMemo = nullptr;
  return 0;
}

double SOS(NGParSTRUCT* ptNGPar) {
  if (!ensureEngine(ptNGPar)) {
    ptNGPar->lStatus = MEMORY_ALLOCATION_ERROR;
    return 0.0;
  }
  Therm_Run(ptTherm, ptNGPar, ptDetail);
  ptNGPar->dCstar = 0.0;
  pelorix::status::reportUnsoundGasResults(ptNGPar, false);
  return ptNGPar->dSOS;
}

// Critical flow function with the flowing-state properties and the heating values; a call
// that repeats the previous one (record, plenum velocity and engine state) gets its outcome.
double Crit(NGParSTRUCT* ptNGPar, double dPlenumVelocity) {
  if (!ensureEngine(ptNGPar)) {
    ptNGPar->lStatus = MEMORY_ALLOCATION_ERROR;
    return 0.0;
  }
  if (ptCritMemo == nullptr) {
    ptCritMemo = static_cast<CritMemo*>(std::calloc(1, sizeof(CritMemo)));
  }
  CritMemo* const m = ptCritMemo;  // none when it could not be allocated
  if (m != nullptr && critMemoHolds(*m, ptNGPar, dPlenumVelocity)) {
    *ptNGPar = m->recordOut;
    std::memcpy(ptDetail, &m->detailOut, sizeof(Detail));
    std::memcpy(ptTherm, &m->thermOut, sizeof(Therm));
    return m->cstar;
  }
  if (m != nullptr) {
    m->recordIn = *ptNGPar;
    std::memcpy(&m->detailIn, ptDetail, sizeof(Detail));
    std::memcpy(&m->thermIn, ptTherm, sizeof(Therm));
    m->velocity = dPlenumVelocity;
  }
  const double cstar = criticalFlowFunction(ptNGPar, dPlenumVelocity);
  if (m != nullptr) {
    m->recordOut = *ptNGPar;
    std::memcpy(&m->detailOut, ptDetail, sizeof(Detail));
    std::memcpy(&m->thermOut, ptTherm, sizeof(Therm));
    m->cstar = cstar;
    m->valid = true;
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
