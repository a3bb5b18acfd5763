#ifndef PELORIX_FLOWUNCERTAINTY_H
#define PELORIX_FLOWUNCERTAINTY_H

#include "FlowCal.h"
#include "NGCal.h"
#include "PelorixMeter.h"
#include "RangeCheck.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Uncertainty of the orifice flow of a meter run (ISO 5167-2 rules for C and ε, first-order
 * propagation of uncorrelated inputs, GUM): the relative expanded uncertainty (k = 2) of the
 * mass flow, the volume flow at flowing and at base conditions and the energy flow, with the
 * budget of every input: its value and standard uncertainty, the sensitivity coefficient of
 * each flow, its contribution and its share.
 *
 * The sensitivities are taken through the calculation itself: central differences of the
 * orifice flow equation evaluated with the library's AGA 8 DETAIL object (Z, densities, molar
 * mass), molar heating values and flow formulas, without the rounding that OFlowCal applies to
 * the diameters and coefficients it reports. The reported flows are those of OFlowCal (computed
 * by OrificeCal without the critical flow function, which gives them bit for bit).
 *
 * A sensitivity coefficient is relative, (∂q/q)/(∂x/x); for the temperature x is the absolute
 * temperature, for the pressure the absolute pressure. A contribution is |sensitivity| times
 * the input's relative standard uncertainty; the combined relative standard uncertainty is
 * the root sum of squares of the contributions, and a share is a contribution squared over
 * the combined uncertainty squared.
 */

/* Inputs of the budget, in budget order. */
typedef enum PelorixUncertaintySource {
  PELORIX_UNC_DISCHARGE_COEFFICIENT = 0, /* C, ISO 5167-2 rule */
  PELORIX_UNC_EXPANSIBILITY = 1,         /* ε, ISO 5167-2 rule */
  PELORIX_UNC_DIFFERENTIAL_PRESSURE = 2, /* Δp [kPa] */
  PELORIX_UNC_PRESSURE = 3,              /* static pressure, absolute [MPa] */
  PELORIX_UNC_TEMPERATURE = 4,           /* flowing temperature [K] */
  PELORIX_UNC_BORE = 5,                  /* orifice bore at 20 °C [mm] */
  PELORIX_UNC_PIPE = 6,                  /* pipe diameter at 20 °C [mm] */
  PELORIX_UNC_Z_FLOWING = 7,             /* Z at flowing conditions */
  PELORIX_UNC_Z_BASE = 8,                /* Z at base conditions */
  PELORIX_UNC_CALORIFIC_VALUE = 9,       /* molar superior heating value [kJ/mol] */
  PELORIX_UNC_COMPONENT = 10,            /* component i of the composition [mole %] at 10 + i */
  PELORIX_UNC_SOURCE_COUNT = 10 + NUMBEROFCOMPONENTS
} PelorixUncertaintySource;

/* The flows, in result order. */
typedef enum PelorixUncertaintyFlow {
  PELORIX_UNC_MASS_FLOW = 0,           /* dMFlowb [kg/s] */
  PELORIX_UNC_VOLUME_FLOW_FLOWING = 1, /* dVFlowf [m³/s] */
  PELORIX_UNC_VOLUME_FLOW_BASE = 2,    /* dVFlowb [m³/s] */
  PELORIX_UNC_ENERGY_FLOW = 3,         /* dEFlowb [MJ/s] */
  PELORIX_UNC_FLOW_COUNT = 4
} PelorixUncertaintyFlow;

/* AGA 8 DETAIL bands of the uncertainty of Z (expanded, k = 2), by the state alone; they hold
   within the AGA 8 normal range of composition. */
typedef enum PelorixZBand {
  PELORIX_Z_BAND_OUTSIDE = 0, /* no band: u(Z) unknown */
  PELORIX_Z_BAND_0P1 = 1,     /* 0.1 %: 265 to 335 K, up to 12 MPa */
  PELORIX_Z_BAND_0P3 = 2,     /* 0.3 %: 211 to 394 K, up to 17 MPa */
  PELORIX_Z_BAND_0P5 = 3,     /* 0.5 %: 143 to 473.15 K, up to 70 MPa */
  PELORIX_Z_BAND_1P0 = 4,     /* 1.0 %: 143 to 473.15 K, up to 140 MPa */
  PELORIX_Z_BAND_COUNT = 5
} PelorixZBand;

/* Where the uncertainty of Z and of the calorific value come from. */
#define PELORIX_UNC_FROM_TABLES 0 /* Z: the AGA 8 band of each state; Hs: ISO 6976:2016 table values */
#define PELORIX_UNC_GIVEN 1       /* the relative standard uncertainty given in the input */

typedef enum PelorixUncertaintyStatus {
  PELORIX_UNC_OK = 0,
  PELORIX_UNC_NULL_ARGUMENT = 1,       /* a null pointer */
  PELORIX_UNC_INPUT_INVALID = 2,       /* an uncertainty below zero or not finite, or an unknown mode */
  PELORIX_UNC_CALCULATION_FAILED = 3,  /* the flow calculation did not end normally (lStatus, NaN) or gave no flow */
  PELORIX_UNC_MEMORY = 4,              /* the AGA 8 object could not be allocated */
  PELORIX_UNC_STATUS_COUNT = 5
} PelorixUncertaintyStatus;

/* Standard uncertainties (k = 1) of the inputs of a meter run, in the units of FlowParSTRUCT. */
typedef struct PelorixFlowUncertaintyInput {
  double dU_Dp;                            /* differential pressure [kPa] */
  double dU_Pf;                            /* static pressure [MPa]; of the absolute pressure */
  double dU_Tf;                            /* flowing temperature [K] */
  double dU_OrificeD;                      /* orifice bore at 20 °C [mm] */
  double dU_PipeD;                         /* pipe diameter at 20 °C [mm] */
  double adU_Compents[NUMBEROFCOMPONENTS]; /* composition [mole %]; absent components ignored */
  int iZMode;                              /* PELORIX_UNC_FROM_TABLES or PELORIX_UNC_GIVEN */
  int iHsMode;                             /* PELORIX_UNC_FROM_TABLES or PELORIX_UNC_GIVEN */
  double dU_Zf_pct;                        /* given: relative u of Z at flowing conditions [%]; NaN: its band */
  double dU_Zb_pct;                        /* given: relative u of Z at base conditions [%]; NaN: its band */
  double dU_Hs_pct;                        /* given: relative u of the calorific value [%] */
} PelorixFlowUncertaintyInput;

typedef struct PelorixBudgetLine {
  double dValue;                                     /* the input's value (unit of the source) */
  double dU;                                         /* its standard uncertainty, same unit */
  double dURel_pct;                                  /* relative standard uncertainty [%] */
  double adSensitivity[PELORIX_UNC_FLOW_COUNT];      /* relative sensitivity of each flow */
  double adContribution_pct[PELORIX_UNC_FLOW_COUNT]; /* relative standard uncertainty it gives [%] */
  double adShare[PELORIX_UNC_FLOW_COUNT];            /* share of the combined variance, 0..1 */
} PelorixBudgetLine;

typedef struct PelorixFlowUncertainty {
  int iStatus;                               /* PelorixUncertaintyStatus */
  int iZfBand;                               /* PelorixZBand of the flowing state */
  int iZbBand;                               /* PelorixZBand of the base state */
  int iPad;
  PelorixRangeFlags flags;                   /* ranges of the rules not met (see FlowUncertainty_Orifice) */
  double dU95_C_pct;                         /* ISO 5167-2 rule for C, k = 2 [%] */
  double dU95_Epsilon_pct;                   /* ISO 5167-2 rule for ε, k = 2 [%] */
  double adFlow[PELORIX_UNC_FLOW_COUNT];     /* the flows of OFlowCal */
  double adU_pct[PELORIX_UNC_FLOW_COUNT];    /* combined relative standard uncertainty [%] */
  double adU95_pct[PELORIX_UNC_FLOW_COUNT];  /* relative expanded uncertainty, k = 2 [%] */
  PelorixBudgetLine aBudget[PELORIX_UNC_SOURCE_COUNT];
} PelorixFlowUncertainty;

/// Uncertainty of the flows of the meter run ptFlowPar (filled as for OFlowCal, not converted;
/// it is not changed; for a reference-condition code other than 0..2 its dPb_M [Pa] and dTb_M
/// [K] are also the gas's base conditions) from the standard uncertainties ptInput. Returns
/// the status, also in the result. flags holds the range flags of the run (RangeCheck_Flow)
/// that bear on the budget: beta_range, reynolds_low, pipe_diameter_range, pressure_ratio_low
/// (outside the range of the ISO 5167-2 rules, whose figures are then extrapolated) and the
/// AGA 8 normal range of composition (outside it the bands of Z do not hold). Without a band
/// (PELORIX_Z_BAND_OUTSIDE) and with Z from the tables, or with no heating value, the affected
/// uncertainties are NaN.
int FlowUncertainty_Orifice(const FlowParSTRUCT* ptFlowPar, const PelorixFlowUncertaintyInput* ptInput,
                            PelorixFlowUncertainty* ptResult);
/// ISO 5167-2 relative expanded uncertainty (k = 2) of the orifice discharge coefficient [%] at
/// diameter ratio beta, pipe diameter D_mm [mm] and Reynolds number ReD; outside
/// 0.1 <= beta <= 0.75 the nearest branch of the rule is extended.
double FlowUncertainty_DischargeCoefficient(double beta, double D_mm, double ReD);
/// ISO 5167-2 relative expanded uncertainty (k = 2) of the expansibility factor [%]:
/// 3.5·Δp/(κ·p1), Δp and p1 in one unit.
double FlowUncertainty_Expansibility(double dDp, double dPf, double dKappa);
/// AGA 8 band (PelorixZBand) of a state: p [Pa, absolute], T [K].
int FlowUncertainty_ZBand(double p_Pa, double T_K);
/// Expanded (k = 2) relative uncertainty of Z of a band [%]; NaN for OUTSIDE or no band.
double FlowUncertainty_ZBandUncertainty(int iBand);
/// Stable code of a band, e.g. "aga8_0.1"; NULL for a number that is no band.
const char* FlowUncertainty_ZBandCode(int iBand);
/// Stable code of a budget source, e.g. "differential_pressure", "methane"; NULL otherwise.
const char* FlowUncertainty_SourceCode(int iSource);
/// Stable code of a status, e.g. "calculation_failed"; NULL for a number that is no status.
const char* FlowUncertainty_StatusCode(int iStatus);

/*
 * Uncertainty of a differential-pressure meter run of MeterCal (every device of PelorixMeter.h):
 * the rules for C and ε of the device's standard, first-order propagation of uncorrelated
 * inputs (GUM), the relative expanded uncertainty (k = 2) of the mass flow, the volume flow at
 * flowing and at base conditions and the energy flow, with the budget of every input. The
 * sensitivities of the readings and diameters are central differences of the meter run (the
 * gas computed again where p or T moves); those of C, ε, the densities and the heating value
 * follow from the flow equation (qm ∝ C·ε·sqrt(ρ1), qv = qm/ρ1, qv,b = qm/ρb, qE = qv,b·Hs).
 */
typedef enum PelorixMeterUncertaintySource {
  PELORIX_MUNC_DISCHARGE_COEFFICIENT = 0, /* C, the device's rule or given */
  PELORIX_MUNC_EXPANSIBILITY = 1,         /* ε, the device's rule or given */
  PELORIX_MUNC_DIFFERENTIAL_PRESSURE = 2, /* Δp [Pa] */
  PELORIX_MUNC_PRESSURE = 3,              /* static pressure [Pa] */
  PELORIX_MUNC_TEMPERATURE = 4,           /* flowing temperature [K] */
  PELORIX_MUNC_SIZE = 5,                  /* bore, cone diameter or wedge height [m] */
  PELORIX_MUNC_PIPE = 6,                  /* pipe diameter [m] */
  PELORIX_MUNC_DENSITY = 7,               /* density at the tap (Z at flowing conditions) */
  PELORIX_MUNC_DENSITY_BASE = 8,          /* density at base conditions (Z at base conditions) */
  PELORIX_MUNC_HEATING_VALUE = 9,         /* superior heating value */
  PELORIX_MUNC_SOURCE_COUNT = 10
} PelorixMeterUncertaintySource;

/* Bits of PelorixMeterUncertainty::iUnconfirmed: the rule taken is still to be confirmed
   against the standard. */
#define PELORIX_MUNC_C_RULE_UNCONFIRMED 1
#define PELORIX_MUNC_EPSILON_RULE_UNCONFIRMED 2

/* Standard uncertainties (k = 1) of a meter run's inputs, in its units; a relative one in %. */
typedef struct PelorixMeterUncertaintyInput {
  double dU95_C_pct;       /* expanded (k = 2) uncertainty of C [%]; NaN: the device's rule */
  double dU95_Epsilon_pct; /* expanded (k = 2) uncertainty of ε [%]; NaN: the device's rule */
  double dU_Dp;            /* differential pressure [Pa] */
  double dU_P;             /* static pressure [Pa] */
  double dU_T;             /* temperature [K] */
  double dU_Size;          /* size at the reference temperature [m] */
  double dU_PipeD;         /* pipe diameter at the reference temperature [m] */
  double dU_Rho_pct;       /* density at the tap [%]; NaN: half the AGA 8 band of the state */
  double dU_Rhob_pct;      /* density at base conditions [%]; NaN: half the AGA 8 band */
  double dU_Hs_pct;        /* heating value [%]; NaN: energy flow uncertainty NaN */
} PelorixMeterUncertaintyInput;

typedef struct PelorixMeterUncertainty {
  int iStatus;                              /* PelorixUncertaintyStatus */
  int iUnconfirmed;                         /* PELORIX_MUNC_..._UNCONFIRMED bits */
  PelorixMeterFlags flags;                  /* flags of the run */
  int iRunStatus;                           /* status of the run (MeterCal) */
  int iPad;
  double dU95_C_pct;                        /* taken for C, k = 2 [%] */
  double dU95_Epsilon_pct;                  /* taken for ε, k = 2 [%] */
  double adFlow[PELORIX_UNC_FLOW_COUNT];    /* the flows of the run (qm, qv, qv,b, qE) */
  double adU_pct[PELORIX_UNC_FLOW_COUNT];   /* combined relative standard uncertainty [%] */
  double adU95_pct[PELORIX_UNC_FLOW_COUNT]; /* relative expanded uncertainty, k = 2 [%] */
  PelorixBudgetLine aBudget[PELORIX_MUNC_SOURCE_COUNT];
} PelorixMeterUncertainty;

/// Uncertainty of the flows of a meter run (filled as for MeterCal; not changed) by the gas
/// methods tMethods. Returns the status, also in the result: PELORIX_UNC_CALCULATION_FAILED
/// where MeterCal does not end NORMAL (its status in iRunStatus), PELORIX_UNC_INPUT_INVALID for
/// an uncertainty below zero or not finite (the NaN defaults aside). Without a rule for C or ε
/// (cone, AGA 3) and none given, the flows' uncertainties are NaN.
int FlowUncertainty_Meter(const PelorixMeterRun* ptRun, PelorixMethods tMethods,
                          const PelorixMeterUncertaintyInput* ptInput, PelorixMeterUncertainty* ptResult);
/// Expanded (k = 2) uncertainty of the discharge coefficient of a device [%] by its standard's
/// rule at β, D [m] and Re_D; NaN where the standard gives none (cone: calibration; AGA 3; a
/// calibrated wedge) or for an unknown device.
double FlowUncertainty_MeterDischargeCoefficient(int iDevice, double beta, double D, double ReD);
/// Expanded (k = 2) uncertainty of the expansibility factor of a device [%] at β, Δp and p1
/// (one unit) and κ; NaN where none is known (cone, AGA 3) or for an unknown device.
double FlowUncertainty_MeterExpansibility(int iDevice, double beta, double dDp, double dP1, double dKappa);
/// Stable code of a meter budget source, e.g. "size"; NULL otherwise.
const char* FlowUncertainty_MeterSourceCode(int iSource);

#ifdef __cplusplus
}
#endif

#endif /* PELORIX_FLOWUNCERTAINTY_H */
