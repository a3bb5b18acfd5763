// The critical flow function of a sonic nozzle on a gas state: the isentropic search of Crit
// and the exact throat.
#ifndef PELORIX_SRC_ENGINE_CRITICAL_FLOW_H
#define PELORIX_SRC_ENGINE_CRITICAL_FLOW_H

#include "PelorixRecords.h"
#include "../kernel/helmholtz.h"
#include "gas_state.h"

namespace pelorix::engine {

// The upstream state of a nozzle in a record's AGA 8 results at its flowing state.
inline exact::Upstream upstreamOf(const NGParSTRUCT& g) {
  return {g.dTf, g.dDf, g.dRhof, g.dPf, g.dZf};
}

// Crit: every flowing-state result, C* by the isentropic search for the plenum velocity v
// [m/s] and the heating values; a repeat of the last call on an untouched state takes its
// outcome.
double crit(GasState& state, NGParSTRUCT* record, double v);

// Exact C* from the upstream state of the record into dCstar (NaN where the throat was not
// found, its status then in lStatus); the throat into throat when not null.
void exactCstar(const exact::Mixture& mix, NGParSTRUCT& g, double v, PelorixThroat* throat);
// The same for a critical flow function computed with any model; with notSubsonic (the plenum
// velocity reaches the speed of sound) C* and the throat are not numbers and the record notes it.
void writeExactCstar(exact::CriticalFlow c, bool notSubsonic, NGParSTRUCT& g, PelorixThroat* throat);
// True when the plenum velocity v [m/s] reaches the speed of sound w [m/s] (a finite w > 0).
bool plenumReachesSound(double w, double v);

}  // namespace pelorix::engine

#endif  // PELORIX_SRC_ENGINE_CRITICAL_FLOW_H
