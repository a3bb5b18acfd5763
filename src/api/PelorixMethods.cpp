// Gas properties and orifice flow with a choice of methods, on the calling thread's gas state.
#include "PelorixMethods.h"

#include "../engine/run.h"
#include "../engine/orifice.h"

namespace engine = pelorix::engine;

namespace {

bool knownMethods(const PelorixMethods& m) {
  return (m.iProperties == PELORIX_PROPERTIES_EXACT ||
          m.iProperties == PELORIX_PROPERTIES_QUADRATURE) &&
         (m.iCstar == PELORIX_CSTAR_NONE || m.iCstar == PELORIX_CSTAR_EXACT ||
          m.iCstar == PELORIX_CSTAR_SEARCH);
}

engine::Request requestOf(const PelorixMethods& m, double v, PelorixThroat* throat, bool fresh) {
  return {m.iProperties, m.iCstar, v, true, throat, fresh};
}

}  // namespace

int GasCal(NGParSTRUCT* ptNGPar, double dPlenumVelocity, PelorixMethods tMethods,
           PelorixThroat* ptThroat) {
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
