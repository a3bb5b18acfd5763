// Gas properties and orifice flow with a choice of methods, on the calling thread's gas state.
#include "PelorixMethods.h"

#include "../engine/run.h"
#include "../engine/orifice.h"

namespace engine = pelorix::engine;

namespace {

// DETAIL takes every property and C* method; GERG-2008 its own closed forms (EXACT or
// EXACT_2017) and C* none or exact.
bool knownMethods(const PelorixMethods& m) {
  // Both EXACT variants are accepted under either equation of state; QUADRATURE and the C* SEARCH
  // pass only with DETAIL.
  const bool exact = m.iProperties == PELORIX_PROPERTIES_EXACT ||
                     m.iProperties == PELORIX_PROPERTIES_EXACT_2017;
  if (m.iEos == PELORIX_EOS_GERG2008)
    return exact && (m.iCstar == PELORIX_CSTAR_NONE || m.iCstar == PELORIX_CSTAR_EXACT);
  return m.iEos == PELORIX_EOS_DETAIL &&
         (exact || m.iProperties == PELORIX_PROPERTIES_QUADRATURE) &&
         (m.iCstar == PELORIX_CSTAR_NONE || m.iCstar == PELORIX_CSTAR_EXACT ||
          m.iCstar == PELORIX_CSTAR_SEARCH);
}

// The initialiser is positional, so its order must match the members of engine::Request. Gas calls
// pass fresh as false, orifice calls as true.
engine::Request requestOf(const PelorixMethods& m, double v, PelorixThroat* throat, bool fresh) {
  return {m.iProperties, m.iCstar, v, true, throat, fresh, m.iEos};
}

}  // namespace

int GasCal(NGParSTRUCT* ptNGPar, double dPlenumVelocity, PelorixMethods tMethods,
           PelorixThroat* ptThroat) {
  // A refused combination returns before the record is touched, so lStatus keeps its earlier value
  // and only the return value tells of the refusal.
  if (!knownMethods(tMethods)) return PELORIX_UNKNOWN_METHOD;
  engine::GasState* state = engine::threadState();
  if (state == nullptr) {
    ptNGPar->lStatus = MEMORY_ALLOCATION_ERROR;
    return MEMORY_ALLOCATION_ERROR;
  }
  return engine::run(*state, ptNGPar, requestOf(tMethods, dPlenumVelocity, ptThroat, false));
}

int OrificeCal(FlowParSTRUCT* ptFlowPar, NGParSTRUCT* ptNGPar, PelorixMethods tMethods) {
  if (!knownMethods(tMethods)) return PELORIX_UNKNOWN_METHOD;
  // No plenum velocity or throat output applies here, hence 0.0 and nullptr. The outcome is read
  // back from the gas record's lStatus.
  engine::orificeFlow(ptFlowPar, ptNGPar, requestOf(tMethods, 0.0, nullptr, true));
  return ptNGPar->lStatus;
}

int GasStateCal(NGParSTRUCT* ptNGPar, double dT, double dD, PelorixState* ptState) {
  engine::GasState* state = engine::threadState();
  if (state == nullptr) {
    ptNGPar->lStatus = MEMORY_ALLOCATION_ERROR;
    return MEMORY_ALLOCATION_ERROR;
  }
  return engine::runState(*state, ptNGPar, dT, dD, ptState);
}

int GasStateCalEos(NGParSTRUCT* ptNGPar, double dT, double dD, PelorixMethods tMethods,
                   PelorixState* ptState) {
  if (!knownMethods(tMethods)) return PELORIX_UNKNOWN_METHOD;
  // Every accepted choice other than GERG-2008 takes the GasStateCal path, which receives no
  // methods; the property and C* choices then serve only the check above.
  if (tMethods.iEos != PELORIX_EOS_GERG2008) return GasStateCal(ptNGPar, dT, dD, ptState);
  engine::GasState* state = engine::threadState();
  if (state == nullptr) {
    ptNGPar->lStatus = MEMORY_ALLOCATION_ERROR;
    return MEMORY_ALLOCATION_ERROR;
  }
  // The GERG run bypasses engine::runState, so the thread's lastCrit entry is marked invalid here
  // first; otherwise it would still count as valid after this call.
  state->lastCrit().valid = false;
  return engine::runGergState(state->gerg(), ptNGPar, dT, dD, ptState);
}
