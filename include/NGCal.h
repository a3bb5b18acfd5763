#ifndef PELORIX_NGCAL_H
#define PELORIX_NGCAL_H

#include "PelorixRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The calculation engine (the gas state of the AGA 8 and AGA 10 calculation) is created on first use.
 * The library serves one calculation at a time per thread: each thread has its own engine.
 */

/// Creates the calling thread's engine; returns NGCal_NGCal, or MEMORY_ALLOCATION_ERROR.
int NGCal_Init(NGParSTRUCT* ptNGPar);
/// Releases the calling thread's engine; returns 0.
int NGCal_UnInit(void);
/// Speed of sound and every AGA 10 property at the flowing state [m/s]; dCstar set to 0.
double SOS(NGParSTRUCT* ptNGPar);
/// Critical flow function of a sonic nozzle fed from the flowing state (dimensionless),
/// with all flowing-state properties and the heating values; plenum velocity in m/s.
/// The flowing-state results are always those of the flowing state, computed afresh after
/// the isentropic search, with the status of that computation. The search's throat is checked
/// against the sonic condition it solves (on the upstream isentrope, h0 + v²/2 − h = w²/2,
/// within the search's tolerances: 0.001·|h| + 1 J/kg, and s within 0.0005·R/M of s0, the
/// offset that moves C* by 5e-4), at a pressure below the upstream one (a throat lies
/// downstream). Where the search ends without a finite C* or its throat fails that check, C* comes from the exact
/// throat (GasCal, PelorixMethods.h) and RangeCheck_Gas raises
/// PELORIX_RANGE_CSTAR_SEARCH_REPLACED for the record; where the exact throat fails too, C* is
/// not a number and lStatus holds MAX_NUM_OF_ITERATIONS_EXCEEDED or
/// NEGATIVE_DENSITY_DERIVATIVE. A plenum velocity not below the upstream speed of sound leaves
/// no throat: C* is not a number (lStatus GENERAL_CALCULATION_FAILURE) and RangeCheck_Gas
/// raises PELORIX_RANGE_PLENUM_VELOCITY. Stores MEMORY_ALLOCATION_ERROR and returns 0 when the
/// engine cannot be created.
double Crit(NGParSTRUCT* ptNGPar, double dPlenumVelocity);
/// Perfect-gas critical flow function from the record's dKappa.
double Cperf(const NGParSTRUCT* ptNGPar);
/// Cperf over sqrt(dZf).
double CRi(const NGParSTRUCT* ptNGPar);

#ifdef __cplusplus
}
#endif

#endif /* PELORIX_NGCAL_H */
