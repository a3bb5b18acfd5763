// Status of a filled gas record: a result that is not a finite number, a heat capacity at
// constant volume cv <= 0 or a squared speed of sound w² <= 0 (dSOS = √w² is then not a
// number or 0) is a failed calculation, which the status must say. Used by every entry point
// that fills a gas record, as the last step; the results themselves stay as computed.
#ifndef PELORIX_SRC_ENGINE_STATUS_H
#define PELORIX_SRC_ENGINE_STATUS_H

#include <cmath>
#include <cstdint>

#include "PelorixRecords.h"
#include "../kernel/constants.h"

namespace pelorix::engine {

static_assert(kernel::kNormal == NORMAL && kernel::kIterationsExceeded == MAX_NUM_OF_ITERATIONS_EXCEEDED &&
                  kernel::kNegativeDerivative == NEGATIVE_DENSITY_DERIVATIVE,
              "the kernel's status codes are those of the records");

// True for the codes that report a failure (9002 to 9008 except the creation code 9001).
inline bool isFailure(std::int32_t status) {
  return status >= MEMORY_ALLOCATION_ERROR && status <= FLOW_CALC_DIEDAI_ERROR;
}

// True when every result that SOS writes is finite and cv and w² are above zero; with
// `heatingValues` also the molar heating values of Crit.
inline bool gasResultsSound(const NGParSTRUCT& g, bool heatingValues) {
  const double results[] = {g.dMrx,     g.dZb,      g.dZf, g.dFpv, g.dDb,  g.dDf, g.dRhob,
                            g.dRhof,    g.dRD_Ideal, g.dRD_Real, g.dHo, g.dH, g.dS,  g.dCpi,
                            g.dCp,      g.dCv,      g.dk,  g.dKappa, g.dSOS, g.dCstar};
  for (double r : results)
    if (!std::isfinite(r)) return false;
  if (heatingValues && !(std::isfinite(g.dHhvMol) && std::isfinite(g.dLhvMol))) return false;
  return g.dCv > 0.0 && g.dSOS > 0.0;
}

// Stores GENERAL_CALCULATION_FAILURE (9003) when the results are not sound and the status
// does not already name a failure.
inline void reportUnsoundGasResults(NGParSTRUCT* g, bool heatingValues) {
  if (!isFailure(g->lStatus) && !gasResultsSound(*g, heatingValues)) g->lStatus = GENERAL_CALCULATION_FAILURE;
}

}  // namespace pelorix::engine

#endif  // PELORIX_SRC_ENGINE_STATUS_H
