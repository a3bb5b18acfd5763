// The engine's entry points SOS, Crit, NGCal_Init and NGCal_UnInit on the calling thread's gas
// state, and the perfect-gas critical flow functions Cperf and CRi.
#include "NGCal.h"

#include <cmath>

#include "../engine/run.h"

namespace engine = pelorix::engine;

#ifdef PELORIX_TEST_HOOKS
namespace pelorix::engine {
void failNextCreation();
}
// Test hook: makes the calling thread's next creation of its engine fail (which 0 or 1; -1 none).
extern "C" void NGCal_TestFailAllocation(int which) {
  if (which >= 0) engine::failNextCreation();
}
#endif

int NGCal_Init(NGParSTRUCT* /*ptNGPar*/) {
  // A remaining engine is released rather than leaked.
  return engine::makeThreadState() ? NGCal_NGCal : MEMORY_ALLOCATION_ERROR;
}

int NGCal_UnInit(void) {
  engine::releaseThreadState();
  return 0;
}

double SOS(NGParSTRUCT* ptNGPar) {
  engine::GasState* state = engine::threadState();
  if (state == nullptr) {
    ptNGPar->lStatus = MEMORY_ALLOCATION_ERROR;
    return 0.0;
  }
  engine::run(*state, ptNGPar, engine::sosRequest());
  return ptNGPar->dSOS;
}

double Crit(NGParSTRUCT* ptNGPar, double dPlenumVelocity) {
  engine::GasState* state = engine::threadState();
  if (state == nullptr) {
    ptNGPar->lStatus = MEMORY_ALLOCATION_ERROR;
    return 0.0;
  }
  engine::run(*state, ptNGPar, engine::critRequest(dPlenumVelocity));
  return ptNGPar->dCstar;
}

// Perfect-gas critical flow function with the isentropic exponent κ of the record:
//   C*_perf = √(κ (2 / (κ + 1))^((κ + 1) / (κ − 1)))                               [–]
double Cperf(const NGParSTRUCT* ptNGPar) {
  const double k = ptNGPar->dKappa;
  return std::sqrt(k * std::pow(2.0 / (k + 1.0), (k + 1.0) / (k - 1.0)));
}

// Real-gas estimate of the critical flow function, C*_perf / √Z_f                     [–]
double CRi(const NGParSTRUCT* ptNGPar) { return Cperf(ptNGPar) / std::sqrt(ptNGPar->dZf); }
