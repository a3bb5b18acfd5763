// The orifice calculation with a chosen gas step: the entry points differ only in how the gas
// record is filled between the unit conversion and the flow coefficients.
#ifndef PELORIX_SRC_ORIFICE_FLOW_H
#define PELORIX_SRC_ORIFICE_FLOW_H

#include "FlowCal.h"
#include "NGCal.h"

// Converts the flow record, gives the gas record its composition, state and reference
// condition, calls gasStep(ptNGPar, context) to fill the gas properties, and computes every
// flow result from them.
void pelorixOrificeFlow(FlowParSTRUCT* ptFlowPar, NGParSTRUCT* ptNGPar,
                        void (*gasStep)(NGParSTRUCT*, void*), void* context);

#endif  // PELORIX_SRC_ORIFICE_FLOW_H
