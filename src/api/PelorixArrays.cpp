// Arrays of states in one call: the single entry points' work, state by state in the order of
// the arrays, on the calling thread's gas state (made once for the call).
#include "PelorixArrays.h"

#include <cstddef>

namespace {

// Keeps a null base null for each index, so an output array the caller left out reaches GasCal and
// count as "not asked for" instead of as an offset from null.
int32_t* at(int32_t* p, std::size_t i) { return p != nullptr ? p + i : nullptr; }
PelorixThroat* at(PelorixThroat* p, std::size_t i) { return p != nullptr ? p + i : nullptr; }
double velocity(const double* v, std::size_t i) { return v != nullptr ? v[i] : 0.0; }

// One entry's status: stored where asked and counted when NORMAL.
int count(int32_t status, int32_t* out) {
  // The status is stored for failed entries too, so the caller can tell which states the returned
  // number leaves out.
  if (out != nullptr) *out = status;
  return status == NORMAL ? 1 : 0;
}

}  // namespace

int GasCalStates(const NGParSTRUCT* ptGas, const double* pdPf, const double* pdTf, int nStates,
                 const double* pdPlenumVelocity, PelorixMethods tMethods, NGParSTRUCT* ptOut,
                 int32_t* plStatus, PelorixThroat* ptThroat) {
  // Testing for a negative count first matters because the loop casts it to size_t, where -1 would
  // become a huge count. With zero states the pointers may be null and the result is 0.
  if (nStates < 0 || (nStates > 0 && (ptGas == nullptr || pdPf == nullptr || pdTf == nullptr ||
                                      ptOut == nullptr)))
    return PELORIX_ARRAY_ARGUMENT_ERROR;
  int normal = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(nStates); ++i) {
    NGParSTRUCT& r = ptOut[i];
    // The template is read anew for each state, so ptGas should lie outside ptOut, where a
    // calculated entry would overwrite it. Pressure and temperature are replaced only after this
    // full copy.
    r = *ptGas;
    r.dPf = pdPf[i];
    r.dTf = pdTf[i];
    const int status = GasCal(&r, velocity(pdPlenumVelocity, i), tMethods, at(ptThroat, i));
    normal += count(status, at(plStatus, i));
  }
  return normal;
}

int GasCalRecords(NGParSTRUCT* ptRecords, int nRecords, const double* pdPlenumVelocity,
                  PelorixMethods tMethods, int32_t* plStatus, PelorixThroat* ptThroat) {
  if (nRecords < 0 || (nRecords > 0 && ptRecords == nullptr)) return PELORIX_ARRAY_ARGUMENT_ERROR;
  int normal = 0;
  // Records are calculated in place, and a failure does not end the loop; later records still run.
  for (std::size_t i = 0; i < static_cast<std::size_t>(nRecords); ++i) {
    const int status =
        GasCal(&ptRecords[i], velocity(pdPlenumVelocity, i), tMethods, at(ptThroat, i));
    normal += count(status, at(plStatus, i));
  }
  return normal;
}

int OrificeCalRecords(FlowParSTRUCT* ptFlowPar, NGParSTRUCT* ptNGPar, int nRuns,
                      PelorixMethods tMethods, int32_t* plStatus) {
  if (nRuns < 0 || (nRuns > 0 && (ptFlowPar == nullptr || ptNGPar == nullptr)))
    return PELORIX_ARRAY_ARGUMENT_ERROR;
  int normal = 0;
  // Run i pairs flow record i with gas record i, so both arrays need nRuns entries.
  for (std::size_t i = 0; i < static_cast<std::size_t>(nRuns); ++i)
    normal += count(OrificeCal(&ptFlowPar[i], &ptNGPar[i], tMethods), at(plStatus, i));
  return normal;
}
