#ifndef PELORIX_PELORIXARRAYS_H
#define PELORIX_PELORIXARRAYS_H

#include <stdint.h>

#include "PelorixMethods.h"
#include "PelorixRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Arrays of states in one call, on the calling thread's gas state. Each function fills its
 * arrays with what the same number of single calls, made in the order of the arrays, would
 * leave: the records, the statuses (the single call's return value) and the throats, bit for
 * bit, failures included (a record of an unknown method left as it entered with status
 * PELORIX_UNKNOWN_METHOD, MEMORY_ALLOCATION_ERROR where the engine cannot be made). The range
 * flags of a record follow from it by RangeCheck_Gas and RangeCheck_Flow as for a single
 * call. Each returns the number of entries whose status is NORMAL, or
 * PELORIX_ARRAY_ARGUMENT_ERROR (nothing written) for a negative count or a required pointer
 * that is NULL; a count of 0 writes nothing and returns 0.
 */
#define PELORIX_ARRAY_ARGUMENT_ERROR (-2)

/// GasCal on nStates states of one gas: state i is the record *ptGas with the flowing pressure
/// pdPf[i] [Pa] and temperature pdTf[i] [K] in dPf and dTf, at the plenum velocity
/// pdPlenumVelocity[i] [m/s] (NULL: 0 for every state). The record GasCal leaves goes to
/// ptOut[i]; plStatus[i] (plStatus may be NULL) gets its return value and ptThroat[i]
/// (ptThroat may be NULL) its throat.
int GasCalStates(const NGParSTRUCT* ptGas, const double* pdPf, const double* pdTf, int nStates,
                 const double* pdPlenumVelocity, PelorixMethods tMethods, NGParSTRUCT* ptOut,
                 int32_t* plStatus, PelorixThroat* ptThroat);

/// GasCal on each of nRecords records in place (each its own composition and state), at the
/// plenum velocity pdPlenumVelocity[i] [m/s] (NULL: 0); plStatus and ptThroat as for
/// GasCalStates.
int GasCalRecords(NGParSTRUCT* ptRecords, int nRecords, const double* pdPlenumVelocity,
                  PelorixMethods tMethods, int32_t* plStatus, PelorixThroat* ptThroat);

/// OrificeCal on each of nRuns pairs of a flow record and a gas record in place;
/// plStatus[i] (plStatus may be NULL) gets its return value.
int OrificeCalRecords(FlowParSTRUCT* ptFlowPar, NGParSTRUCT* ptNGPar, int nRuns,
                      PelorixMethods tMethods, int32_t* plStatus);

#ifdef __cplusplus
}
#endif

#endif /* PELORIX_PELORIXARRAYS_H */
