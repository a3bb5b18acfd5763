// One run of a gas record on a gas state, by the methods asked for, and the calling thread's
// gas state.
#ifndef PELORIX_SRC_ENGINE_RUN_H
#define PELORIX_SRC_ENGINE_RUN_H

#include <cstdint>

#include "PelorixRecords.h"
#include "gas_state.h"

namespace pelorix::engine {

// The property method of a run that computes AGA 8 DETAIL alone (and the heating values when
// asked), without the status rule of the AGA 10 results.
inline constexpr int kAga8Only = -1;

// What a run computes: the property method and the C* method of PelorixMethods.h, the plenum
// velocity [m/s], and whether the molar heating values are summed.
struct Request {
  int properties = PELORIX_PROPERTIES_QUADRATURE;
  int cstar = PELORIX_CSTAR_NONE;
  double velocity = 0.0;
  bool heatingValues = false;
  PelorixThroat* throat = nullptr;  // receives the exact throat; may be null
  // The upstream state computed afresh (force flag set), a record entering with the bracketing
  // marker having it consumed by a first run, as Crit's first run does (the orifice road).
  bool fresh = false;
  int eos = PELORIX_EOS_DETAIL;  // PELORIX_EOS_... of PelorixMethods.h
};

// Requests of the fixed entry points.
inline Request sosRequest() { return {}; }
inline Request critRequest(double v) {
  return {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_SEARCH, v, true, nullptr, false};
}

// Fills the record by the request: every AGA 8 and AGA 10 result at its flowing state, C* and
// the heating values as asked, and the status rule. Returns the record's lStatus.
int32_t run(GasState& state, NGParSTRUCT* record, const Request& request);
// Exact properties at (T [K], ρ [mol/dm³]) of the record's composition after an AGA 8 run of
// its own state.
int32_t runState(GasState& state, NGParSTRUCT* record, double T, double rho, PelorixState* out);

// The calling thread's gas state, made on first use; null when it cannot be made.
GasState* threadState();
// Releases the calling thread's gas state (the next call makes a new one).
void releaseThreadState();
// Makes the calling thread's gas state anew; false when it cannot be made.
bool makeThreadState();

}  // namespace pelorix::engine

#endif  // PELORIX_SRC_ENGINE_RUN_H
