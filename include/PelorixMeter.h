#ifndef PELORIX_PELORIXMETER_H
#define PELORIX_PELORIXMETER_H

#include <stdint.h>

#include "PelorixMethods.h"
#include "PelorixRecords.h"
#include "RangeCheck.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Differential-pressure meter runs computed without intermediate rounding: ISO 5167-2 orifice
 * plates, ISO 5167-3 nozzles and Venturi nozzles, ISO 5167-4 classical Venturi tubes,
 * ISO 5167-5 cone meters, ISO 5167-6 wedge meters and the AGA Report No. 3 (1992) flange-tapped
 * orifice. SI units throughout: m, Pa (absolute), K, kg/m³, Pa·s, kg/s, m³/s, MJ/s.
 *
 * The gas at the static tap is computed by the chosen gas methods (density, compressibility,
 * isentropic exponent; exact properties for a zeroed PelorixMethods), the diameters are taken
 * to the flowing temperature from their reference temperature, and the discharge coefficient
 * is iterated with the pipe Reynolds number to machine precision:
 *   qm = C·E·ε·(π/4)·d²·sqrt(2·Δp·ρ1),  E = 1/sqrt(1 − β⁴),  Re_D = 4·qm/(π·μ·D)
 * (cones and wedges: d = β·D with their own β). For the three orifices C is the function of
 * calculateCd at the same β, D and Re_D.
 *
 * Limits of use crossed are reported as flags (PelorixMeterFlag), never refused. Refused, with
 * every result NaN: an unknown device, a size not below the pipe diameter, Δp not below p, an
 * input not a finite number or out of its domain. Where the device's equations give no flow
 * (ε or C not above zero far outside the limits) the results are kept beside
 * PELORIX_METER_OUTSIDE_EQUATION.
 */

/* Devices. */
typedef enum PelorixMeterDevice {
  PELORIX_METER_ORIFICE_FLANGE = 0,       /* ISO 5167-2, flange tappings */
  PELORIX_METER_ORIFICE_CORNER = 1,       /* ISO 5167-2, corner tappings */
  PELORIX_METER_ORIFICE_D_D2 = 2,         /* ISO 5167-2, D and D/2 tappings */
  PELORIX_METER_ISA1932_NOZZLE = 3,       /* ISO 5167-3 */
  PELORIX_METER_LONG_RADIUS_NOZZLE = 4,   /* ISO 5167-3 */
  PELORIX_METER_VENTURI_NOZZLE = 5,       /* ISO 5167-3 */
  PELORIX_METER_VENTURI_AS_CAST = 6,      /* ISO 5167-4, as-cast convergent */
  PELORIX_METER_VENTURI_MACHINED = 7,     /* ISO 5167-4, machined convergent */
  PELORIX_METER_VENTURI_ROUGH_WELDED = 8, /* ISO 5167-4, rough-welded sheet-iron convergent */
  PELORIX_METER_CONE = 9,                 /* ISO 5167-5, C from calibration */
  PELORIX_METER_WEDGE = 10,               /* ISO 5167-6 */
  PELORIX_METER_AGA3_FLANGE = 11,         /* AGA Report No. 3 (1992), flange taps */
  PELORIX_METER_DEVICE_COUNT = 12
} PelorixMeterDevice;

/* Statuses of the meter entries (besides NORMAL, the gas statuses 9002 to 9005 and
   PELORIX_UNKNOWN_METHOD). */
#define PELORIX_METER_UNKNOWN_DEVICE 9020       /* iDevice is no device */
#define PELORIX_METER_SIZE_NOT_BELOW_PIPE 9021  /* bore, cone diameter or wedge height >= D */
#define PELORIX_METER_DP_NOT_BELOW_P 9022       /* Δp >= static pressure */
#define PELORIX_METER_INPUT_INVALID 9023        /* not finite, out of its domain, cone without C */
#define PELORIX_METER_NOT_CONVERGED 9024        /* the C–Re iteration or a solve did not settle, or a
                                                   result came out not finite (results kept) */
#define PELORIX_METER_NO_SOLUTION 9025          /* no bore or Δp within the device's limits gives the flow */
#define PELORIX_METER_NULL_ARGUMENT 9026        /* a null pointer */
#define PELORIX_METER_OUTSIDE_EQUATION 9027     /* C, ε or the flow not above zero: the device's
                                                   equations give no flow here (results kept) */

/* Flags of a meter run (bit n = flag n, PELORIX_METER_BIT). */
typedef uint64_t PelorixMeterFlags;
typedef enum PelorixMeterFlag {
  PELORIX_METER_BETA = 0,                /* β outside the device's range (wedge: h/D) */
  PELORIX_METER_BORE = 1,                /* bore below the device's minimum */
  PELORIX_METER_PIPE = 2,                /* pipe diameter outside the device's range */
  PELORIX_METER_REYNOLDS = 3,            /* Re_D outside the device's range */
  PELORIX_METER_PRESSURE_RATIO = 4,      /* p2/p1 < 0.75 (AGA 3: x1 = Δp/p1 > 0.2) */
  PELORIX_METER_ROUGHNESS = 5,           /* orifice pipe: Ra/D (Ra = K/π) above ISO 5167-2 Table 3 */
  PELORIX_METER_UNCONFIRMED_FLOW = 6,    /* the flow rests on an equation still to be confirmed */
  PELORIX_METER_UNCONFIRMED_LOSS = 7,    /* the pressure-loss form is still to be confirmed */
  PELORIX_METER_UNCONFIRMED_LIMITS = 8,  /* the device's limits of use are still to be confirmed */
  PELORIX_METER_NOT_SETTLED = 9,         /* the C–Re iteration did not settle */
  PELORIX_METER_VISCOSITY_TABLE = 10,    /* μ from the natural-gas viscosity table */
  PELORIX_METER_FLAG_COUNT = 11
} PelorixMeterFlag;
#define PELORIX_METER_BIT(flag) (((PelorixMeterFlags)1) << (flag))

/* AGA 3 static tap. */
#define PELORIX_METER_TAP_UPSTREAM 0
#define PELORIX_METER_TAP_DOWNSTREAM 1

/* Quantities of the inverse solves. */
#define PELORIX_METER_SOLVE_FLOW 0 /* the flows of the run (as MeterCal) */
#define PELORIX_METER_SOLVE_SIZE 1 /* dSize (bore, cone diameter, wedge height) for the target */
#define PELORIX_METER_SOLVE_DP 2   /* dDp for the target */
/* Kinds of the target flow. */
#define PELORIX_METER_TARGET_MASS 0        /* kg/s */
#define PELORIX_METER_TARGET_VOLUME 1      /* m³/s at flowing conditions (of the static tap) */
#define PELORIX_METER_TARGET_VOLUME_BASE 2 /* m³/s at base conditions */

typedef struct tagPelorixMeterRun {
  /* Inputs. */
  int iDevice;                          /* PelorixMeterDevice */
  int iTap;                             /* AGA 3 static tap: PELORIX_METER_TAP_...; 0 otherwise */
  double dPipeD;                        /* pipe diameter at the reference temperature [m] */
  double dSize;                         /* bore (orifice, nozzle, Venturi tube), largest cone
                                           diameter (cone), opening height under the wedge
                                           (wedge), at the reference temperature [m] */
  double dAlphaPipe;                    /* linear expansion coefficient of the pipe [1/K] */
  double dAlphaSize;                    /* of the plate, nozzle, throat, cone or wedge [1/K] */
  double dTref;                         /* reference temperature of both diameters [K];
                                           0: 293.15 K (20 °C, = 68 °F of AGA 3) */
  double dCcal;                         /* calibrated C: cone (required), wedge (used when > 0) */
  double dRoughness;                    /* pipe roughness K [m]; 0: not given */
  double dP;                            /* static pressure at the tap, absolute [Pa] */
  double dT;                            /* flowing temperature [K] */
  double dDp;                           /* differential pressure [Pa] */
  double dMu;                           /* dynamic viscosity [Pa·s]; 0: natural-gas table */
  double adMixture[NUMBEROFCOMPONENTS]; /* composition [mole fractions], order of NGParSTRUCT */
  int iCbtj;                            /* reference-condition code 0..2; another code takes dPb, dTb */
  double dPb;                           /* base pressure [Pa] (codes outside 0..2) */
  double dTb;                           /* base temperature [K] (codes outside 0..2) */
  /* Results. */
  double dPipeDf;          /* pipe diameter at flowing temperature [m] */
  double dSizef;           /* size at flowing temperature [m] */
  double dBeta;            /* diameter ratio (cone, wedge: their equivalent β) */
  double dE;               /* velocity of approach factor */
  double dC;               /* discharge coefficient */
  double dEpsilon;         /* expansibility factor (AGA 3: Y1 or Y2) */
  double dP1;              /* upstream pressure [Pa] */
  double dRho;             /* density at the static tap [kg/m³] */
  double dKappa;           /* isentropic exponent at the static tap */
  double dZ;               /* compressibility factor at the static tap */
  double dRhob;            /* density at base conditions [kg/m³] */
  double dMuUsed;          /* dynamic viscosity taken [Pa·s] */
  double dReD;             /* pipe Reynolds number */
  double dMassFlow;        /* [kg/s] */
  double dVolumeFlow;      /* at flowing conditions of the static tap [m³/s] */
  double dVolumeFlowBase;  /* at base conditions [m³/s] */
  double dEnergyFlow;      /* superior heating value flow [MJ/s]; NaN for codes outside 0..2 */
  double dVelocity;        /* mean pipe velocity [m/s] */
  double dPressureLoss;    /* permanent pressure loss [Pa]; NaN where the device has no equation */
  int iPasses;             /* passes of the C–Re iteration */
  int iStatus;             /* status of the run, as returned */
  PelorixMeterFlags flags; /* PelorixMeterFlag bits */
  PelorixRangeFlags gasFlags; /* RangeCheck_GasEos of the gas state (by the chosen equation) */
} PelorixMeterRun;

/// Computes the meter run: the gas at the static tap by tMethods (C* is not computed), then
/// every result. Returns the status, also in iStatus: NORMAL, a gas status, a PELORIX_METER_
/// refusal (results NaN) or PELORIX_UNKNOWN_METHOD (record untouched).
int MeterCal(PelorixMeterRun* ptRun, PelorixMethods tMethods);
/// The same with the fluid given instead of the gas: density dRho [kg/m³] and isentropic
/// exponent dKappa at the static tap, dMu required (> 0). Base flow and energy flow are NaN.
int MeterCal_Fluid(PelorixMeterRun* ptRun, double dRho, double dKappa);
/// Inverse solve: iSolve PELORIX_METER_SOLVE_SIZE finds dSize (at the reference temperature),
/// PELORIX_METER_SOLVE_DP finds dDp, so that the run gives dTarget of kind iTarget
/// (PELORIX_METER_TARGET_...); PELORIX_METER_SOLVE_FLOW computes the run. The size is sought
/// within the device's β range (wedge: h/D range), Δp up to the pressure-ratio limit;
/// PELORIX_METER_NO_SOLUTION where none there gives the target (results NaN). To machine
/// precision. Statuses as MeterCal.
int MeterSolve(PelorixMeterRun* ptRun, PelorixMethods tMethods, int iSolve, int iTarget,
               double dTarget);
/// MeterSolve with the fluid of MeterCal_Fluid.
int MeterSolve_Fluid(PelorixMeterRun* ptRun, double dRho, double dKappa, int iSolve, int iTarget,
                     double dTarget);
/// Stable code of a device, e.g. "orifice_flange"; NULL for a number that is no device.
const char* Meter_DeviceCode(int iDevice);
/// Device of a code; -1 for a text that is no device code.
int Meter_DeviceOfCode(const char* szCode);
/// Stable code of a flag, e.g. "beta_range"; NULL for a number that is no flag.
const char* Meter_FlagCode(int iFlag);
/// Message text of a flag (English, ASCII); NULL for a number that is no flag.
const char* Meter_FlagMessage(int iFlag);
/// 1 if the flag makes a result doubtful, 0 otherwise (and for a number that is no flag).
int Meter_FlagDoubtful(int iFlag);
/// A meter status in words, e.g. "no_solution"; NULL for a code that is none of the meter's.
const char* Meter_StatusText(int iStatus);

#ifdef __cplusplus
}
#endif

#endif /* PELORIX_PELORIXMETER_H */
