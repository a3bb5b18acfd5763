#ifndef PELORIX_PELORIXMETHODS_H
#define PELORIX_PELORIXMETHODS_H

#include "FlowCal.h"
#include "NGCal.h"
#include "PelorixRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Every AGA 8 and AGA 10 result at the record's flowing state (record filled as for SOS),
/// the heating values at its reference condition, and C* for the plenum velocity [m/s] by the
/// chosen methods. ptThroat (may be null) receives the throat of the exact C*. Returns the
/// record's lStatus, never NORMAL beside a non-finite result: a failed throat leaves
/// MAX_NUM_OF_ITERATIONS_EXCEEDED or NEGATIVE_DENSITY_DERIVATIVE with dCstar NaN; a state
/// where the equation gives cv <= 0 or a squared speed of sound <= 0 gives
/// GENERAL_CALCULATION_FAILURE. Returns MEMORY_ALLOCATION_ERROR when the engine cannot be
/// created, PELORIX_UNKNOWN_METHOD for an unknown method code.
int GasCal(NGParSTRUCT* ptNGPar, double dPlenumVelocity, PelorixMethods tMethods,
           PelorixThroat* ptThroat);

/// Orifice flow as OFlowCal, with the gas properties by the chosen methods. With
/// PELORIX_CSTAR_NONE or PELORIX_CSTAR_EXACT the flow record gets the same results, bit for
/// bit, as OFlowCal would give wherever the upstream state is computed. Returns the gas
/// record's lStatus: besides the gas statuses, FLOW_CALC_ERROR for an unknown tapping mode
/// or pipe type, FLOW_CALC_DIEDAI_ERROR for a flow that came out non-finite.
int OrificeCal(FlowParSTRUCT* ptFlowPar, NGParSTRUCT* ptNGPar, PelorixMethods tMethods);

/// Exact properties at temperature dT [K] and molar density dD [mol/dm³] of the record's
/// composition, into ptState. The record (filled as for SOS) is run through AGA 8 at its own
/// flowing state first, for the mixture characterization and the molar mass. The status,
/// returned and left in the record's lStatus, describes the state computed: NORMAL, or
/// GENERAL_CALCULATION_FAILURE where a property is not finite or the equation gives cv <= 0
/// or a squared speed of sound <= 0 there (whatever the search at the record's own pressure
/// ended with); MEMORY_ALLOCATION_ERROR when the engine cannot be created.
int GasStateCal(NGParSTRUCT* ptNGPar, double dT, double dD, PelorixState* ptState);

/// GasStateCal by the equation of state of tMethods.iEos: PELORIX_EOS_DETAIL is GasStateCal;
/// PELORIX_EOS_GERG2008 gives the GERG-2008 properties of the record's composition at dT [K]
/// and dD [mol/dm³] (the record gets the molar mass dMrx and the status; the properties count
/// from the GERG-2008 zero, ideal gas at 298.15 K and 101325 Pa). Status as GasStateCal;
/// PELORIX_UNKNOWN_METHOD for an unknown method code.
int GasStateCalEos(NGParSTRUCT* ptNGPar, double dT, double dD, PelorixMethods tMethods,
                   PelorixState* ptState);

#ifdef __cplusplus
}
#endif

#endif /* PELORIX_PELORIXMETHODS_H */
