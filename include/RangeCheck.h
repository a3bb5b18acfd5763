#ifndef PELORIX_RANGECHECK_H
#define PELORIX_RANGECHECK_H

#include <stdint.h>

#include "FlowCal.h"
#include "NGCal.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Range checks of a calculated gas record and of a flow record after OFlowCal. Each check
 * returns a set of flags, one bit per PelorixRangeFlag (bit n = flag n, see
 * PELORIX_RANGE_BIT). Every flag has a stable code (lowercase, for files and scripts) and a
 * message text; both are static strings. The checks read the record only, allocate
 * nothing and print nothing. A value that is not a number fails every range it is tested
 * against. The flag numbers are fixed: new flags are only ever appended.
 */
typedef uint64_t PelorixRangeFlags;

typedef enum PelorixRangeFlag {
  /* Composition (mole fractions in NGParSTRUCT, mole percent in FlowParSTRUCT). */
  PELORIX_RANGE_COMPOSITION_INVALID = 0,    /* an entry below zero or not a finite number */
  PELORIX_RANGE_COMPOSITION_SUM = 1,        /* sum differs from 1 (100 %) by > 0.0001 (0.01 %) */
  /* AGA 8 normal range of composition, mole percent. */
  PELORIX_RANGE_METHANE = 2,                /* 45 to 100 */
  PELORIX_RANGE_NITROGEN = 3,               /* 0 to 50 */
  PELORIX_RANGE_CARBON_DIOXIDE = 4,         /* 0 to 30 */
  PELORIX_RANGE_ETHANE = 5,                 /* 0 to 10 */
  PELORIX_RANGE_PROPANE = 6,                /* 0 to 3.5 */
  PELORIX_RANGE_BUTANES = 7,                /* isobutane + n-butane, 0 to 1.0 */
  PELORIX_RANGE_PENTANES = 8,               /* isopentane + n-pentane, 0 to 0.3 */
  PELORIX_RANGE_HEXANES_PLUS = 9,           /* n-hexane to n-decane, 0 to 0.2 */
  PELORIX_RANGE_HELIUM = 10,                /* 0 to 0.2 */
  PELORIX_RANGE_HYDROGEN = 11,              /* 0 to 10 */
  PELORIX_RANGE_CARBON_MONOXIDE = 12,       /* 0 to 3 */
  PELORIX_RANGE_WATER = 13,                 /* 0 to 0.05 */
  PELORIX_RANGE_HYDROGEN_SULFIDE = 14,      /* 0 to 0.02 */
  PELORIX_RANGE_OXYGEN = 15,                /* 0 */
  PELORIX_RANGE_ARGON = 16,                 /* 0 */
  /* Flowing state. */
  PELORIX_RANGE_PRESSURE = 17,              /* outside P_MIN..P_MAX */
  PELORIX_RANGE_TEMPERATURE = 18,           /* outside T_MIN..T_MAX */
  PELORIX_RANGE_PRESSURE_UNCERTAINTY = 19,  /* outside 0..12 MPa (lowest uncertainty) */
  PELORIX_RANGE_TEMPERATURE_UNCERTAINTY = 20, /* outside 265..335 K (lowest uncertainty) */
  /* Status left in lStatus (gas record only). */
  PELORIX_RANGE_STATUS_MEMORY = 21,         /* 9002 MEMORY_ALLOCATION_ERROR */
  PELORIX_RANGE_STATUS_CALCULATION = 22,    /* 9003 GENERAL_CALCULATION_FAILURE */
  PELORIX_RANGE_STATUS_ITERATIONS = 23,     /* 9004 MAX_NUM_OF_ITERATIONS_EXCEEDED */
  PELORIX_RANGE_STATUS_DERIVATIVE = 24,     /* 9005 NEGATIVE_DENSITY_DERIVATIVE */
  PELORIX_RANGE_STATUS_UNKNOWN = 25,        /* any code but 9000, the four above, 9007, 9008 */
  /* Orifice meter, ISO 5167-2 limits (flow record only). */
  PELORIX_RANGE_BORE = 26,                  /* d < 12.5 mm */
  PELORIX_RANGE_PIPE_DIAMETER = 27,         /* D outside 50..1000 mm */
  PELORIX_RANGE_BETA = 28,                  /* beta outside 0.1..0.75 */
  PELORIX_RANGE_REYNOLDS = 29,              /* Re_D below the limit of beta and tappings */
  PELORIX_RANGE_PRESSURE_RATIO = 30,        /* p2/p1 < 0.75 */
  PELORIX_RANGE_TAPPING_MODE = 31,          /* dPtmode not 0, 1 or 2 */
  PELORIX_RANGE_PIPE_TYPE = 32,             /* dPipeType not 0..11 */
  PELORIX_RANGE_PIPE_MATERIAL = 33,         /* dPipeMaterial not 0..14 */
  PELORIX_RANGE_ORIFICE_MATERIAL = 34,      /* dOrificeMaterial not 0..14 */
  /* Base conditions (dPb, dTb of the gas record; dPb_M, dTb_M of the flow record). */
  PELORIX_RANGE_BASE_PRESSURE = 35,         /* outside 0 (excluded)..P_MAX */
  PELORIX_RANGE_BASE_TEMPERATURE = 36,      /* outside T_MIN..T_MAX */
  PELORIX_RANGE_BASE_AIR_COMPRESSIBILITY = 37, /* Z of air at base conditions not above 0 */
  /* Flowing state that no real fluid has (gas record only). */
  PELORIX_RANGE_NONPHYSICAL_STATE = 38,     /* dCv <= 0 or squared speed of sound <= 0 */
  /* Status left in lStatus by the orifice calculation (gas record only). */
  PELORIX_RANGE_STATUS_FLOW_CODE = 39,      /* 9007 FLOW_CALC_ERROR */
  PELORIX_RANGE_STATUS_FLOW_ITERATION = 40, /* 9008 FLOW_CALC_DIEDAI_ERROR */
  /* Critical flow function of the record (as this thread's Crit or GasCal left it). */
  PELORIX_RANGE_CSTAR_SEARCH_REPLACED = 41, /* Crit's search missed the sonic throat: C* is the exact one */
  PELORIX_RANGE_PLENUM_VELOCITY = 42,       /* plenum velocity not below the speed of sound: C* NaN */
  /* Orifice meter (flow record only). */
  PELORIX_RANGE_PIPE_ROUGHNESS = 43,        /* Ra/D outside the ISO 5167-2 limits for beta */
  /* 44: reserved (no check sets it). */
  /* GERG-2008 range of temperature and pressure of the flowing state (RangeCheck_GasEos). */
  PELORIX_RANGE_GERG_NORMAL = 45,           /* outside 90..450 K, 0..35 MPa (larger uncertainty) */
  PELORIX_RANGE_GERG_EXTENDED = 46,         /* outside 60..700 K, 0..70 MPa */
  /* Status left in lStatus by GERG-2008 (gas record only). */
  PELORIX_RANGE_STATUS_DENSE_STATE = 47,    /* 9010 liquid-like or 9011 two-phase state */
  PELORIX_RANGE_FLAG_COUNT = 48
} PelorixRangeFlag;

/* The bit of one flag in a PelorixRangeFlags set. */
#define PELORIX_RANGE_BIT(flag) (((PelorixRangeFlags)1) << (flag))

/// Flags of a calculated gas record: composition (adMixture, mole fractions), flowing state
/// (dPf [Pa], dTf [K]), base conditions (dPb [Pa], dTb [K]), the heat capacity dCv and the
/// speed of sound dSOS of the flowing state (as SOS and Crit leave them) and the status in
/// lStatus. The two C* flags (search replaced, plenum velocity) have no field in the record:
/// Crit and GasCal note them for the calling thread's 32 latest such results, under the
/// record's composition, flowing state and C*; the check of a record with those values on the
/// same thread reads them.
PelorixRangeFlags RangeCheck_Gas(const NGParSTRUCT* ptNGPar);
/// Flags of a gas record calculated by the equation of state iEos (PELORIX_EOS_... of
/// PelorixRecords.h): PELORIX_EOS_DETAIL (or an unknown code) as RangeCheck_Gas; for
/// PELORIX_EOS_GERG2008 the same without the AGA 8 composition ranges and the nominal and
/// lowest-uncertainty ranges of the flowing state, with the GERG-2008 normal and extended
/// ranges in their place.
PelorixRangeFlags RangeCheck_GasEos(const NGParSTRUCT* ptNGPar, int iEos);
/// Flags of a flow record after OFlowCal: composition (dNG_Compents, mole percent), flowing
/// state (dPf [Pa, absolute], dTf [K]), base conditions (dPb_M [Pa], dTb_M [K]), the ISO 5167-2 limits of the orifice meter (dOrificeD,
/// dPipeD [mm], dBeta, dRnPipe, dDp [Pa]; the pipe's relative roughness Ra/D, with Ra = K/π of
/// the pipe type's absolute roughness K, against the upper limits of ISO 5167-2:2003 Table 3)
/// and the tapping, pipe type and material codes.
PelorixRangeFlags RangeCheck_Flow(const FlowParSTRUCT* ptFlowPar);
/// Stable code of a flag, e.g. "beta_range"; NULL for a number that is no flag.
const char* RangeCheck_FlagCode(int flag);
/// Message text of a flag (English, ASCII); NULL for a number that is no flag.
const char* RangeCheck_FlagMessage(int flag);
/// 1 if the flag makes a result doubtful; 0 for the two lowest-uncertainty flags, which
/// only mark a larger uncertainty, and for a number that is no flag.
int RangeCheck_FlagDoubtful(int flag);
/// The status code of lStatus in words, e.g. "normal" for 9000; "unknown status" otherwise.
const char* RangeCheck_StatusText(long lStatus);

#ifdef __cplusplus
}
#endif

#endif /* PELORIX_RANGECHECK_H */
