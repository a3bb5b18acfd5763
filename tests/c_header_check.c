/* Compiled as C11: every public header must be valid C with C linkage. */
#include "Detail.h"
#include "FlowCal.h"
#include "FlowUncertainty.h"
#include "GasQuality.h"
#include "InputCheck.h"
#include "NGCal.h"
#include "PelorixArrays.h"
#include "PelorixMeter.h"
#include "PelorixSonicLinearUltrasonic.h"
#include "PelorixMethods.h"
#include "RangeCheck.h"
#include "Therm.h"
#include "dll.h"

int pelorix_c_header_check(void);
int pelorix_c_header_check(void) { return (int)sizeof(NGParSTRUCT) + (int)sizeof(FlowParSTRUCT); }
