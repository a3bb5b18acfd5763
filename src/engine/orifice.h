// The orifice calculation on the gas state: the flow record converted, the gas record given its
// composition, state and reference condition and filled by the gas state, and every flow result.
#ifndef PELORIX_SRC_ENGINE_ORIFICE_H
#define PELORIX_SRC_ENGINE_ORIFICE_H

#include "PelorixRecords.h"
#include "run.h"

namespace pelorix::engine {

// Converts the flow record (MPa, kPa, °C in; Pa, Pa, K out), fills the gas record by the request
// on the calling thread's gas state (MEMORY_ALLOCATION_ERROR when it cannot be made), corrects
// the bores for thermal expansion, iterates the discharge coefficient with the pipe Reynolds
// number and writes the flows.
void orificeFlow(FlowParSTRUCT* ptFlowPar, NGParSTRUCT* ptNGPar, const Request& request);

// The diagnostics of codes outside the tables, on standard error.
void reportUnknownTapping(int ptMode);
void reportUnknownPipeType(int pipeType);

}  // namespace pelorix::engine

#endif  // PELORIX_SRC_ENGINE_ORIFICE_H
