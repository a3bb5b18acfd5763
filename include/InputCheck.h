#ifndef PELORIX_INPUTCHECK_H
#define PELORIX_INPUTCHECK_H

#include "PelorixRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Checks of the inputs of a flow record (OFlowCal, OrificeCal) and of a gas record (GasCal,
 * SOS, Crit) before the calculation: the faults that the pelorix program refuses a meter
 * run or a gas state for, in its own words. Each fault is a field name and a message:
 *
 *   dDp          must be below the absolute static pressure (98100 Pa)
 *   dPipeType    '12' is no pipe type (0 to 11, see --help)
 *   dNG_Compents the components sum to 110 %, not 100 % (--normalize scales them)
 *
 * A message may name an option of the program (--normalize, --help): the texts are those the
 * program prints. The checks read the record only, allocate nothing the caller must free,
 * print nothing and are safe to call from several threads at once.
 *
 * The caller provides the array of faults: at most nCapacity are written, in the order the
 * program reports them; each text is cut to its buffer and always ends with a NUL. The
 * return value is the number of faults found (0: the record is fine), which may exceed
 * nCapacity; ptErrors may be NULL when nCapacity is 0, to count them. A NULL record returns -1.
 */
#define PELORIX_FIELD_NAME_SIZE 40
#define PELORIX_FIELD_MESSAGE_SIZE 216

typedef struct tagPelorixFieldError {
  char szField[PELORIX_FIELD_NAME_SIZE];     /* "dPf", "dNG_Compents.methane" */
  char szMessage[PELORIX_FIELD_MESSAGE_SIZE]; /* "must be above zero" */
} PelorixFieldError;

/// Checks a flow record as OFlowCal takes it (MPa, kPa, °C, mm at 20 °C, mole percent):
/// the codes (dCbtj 0 to 3, dPtmode 0 to 2, dPipeType 0 to 11, the materials 0 to 14), every
/// value the calculation reads a finite number (dPb_M and dTb_M for code 3, dPatm for a gauge
/// static pressure, dPfType 0), the temperature above absolute zero, the
/// absolute static pressure and the differential pressure above zero with dDp below the
/// static pressure, the bore smaller than the pipe after thermal expansion, no component
/// negative and the composition summing to 100 % within 0.01 %.
int InputCheck_Flow(const FlowParSTRUCT* ptFlowPar, PelorixFieldError* ptErrors, int nCapacity);

/// Checks a gas record as GasCal, SOS and Crit take it: the reference code (0 to 3), the
/// base state (that of the code for 0 to 2; above zero for 3; not judged beside a refused
/// code), the flowing pressure [Pa] and
/// temperature [K] above zero, no mole fraction negative and their sum 1 within 0.0001. The
/// components are named adMixture.<component>; their sum is judged in mole percent.
int InputCheck_Gas(const NGParSTRUCT* ptNGPar, PelorixFieldError* ptErrors, int nCapacity);

#ifdef __cplusplus
}
#endif

#endif /* PELORIX_INPUTCHECK_H */
