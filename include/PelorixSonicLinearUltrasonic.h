#ifndef PELORIX_PELORIXSONICLINEARULTRASONIC_H
#define PELORIX_PELORIXSONICLINEARULTRASONIC_H

#include <stdint.h>

#include "PelorixMeter.h"
#include "PelorixMethods.h"
#include "PelorixRecords.h"
#include "RangeCheck.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Meters other than differential-pressure meters, on the gas of the chosen methods, SI units
 * throughout (m, m³, Pa absolute, K, kg/s, m³/s, MJ):
 *
 * ISO 9300 critical-flow Venturi nozzles (sonic nozzles), toroidal throat:
 *   qm = A*·Cd·C*·p0/sqrt(R·T0/M),  A* = π·d²/4,  Cd = 0.9959 − 2.720·Re_nozzle^(−0.5),
 *   Re_nozzle = 4·qm/(π·d·μ0),
 * with C* the real-gas critical flow function of the exact sonic throat on the isentrope of
 * the stagnation state (p0, T0) (PELORIX_CSTAR_EXACT whatever tMethods.iCstar says), Cd
 * iterated with Re_nozzle, the throat diameter taken to the inlet temperature, and p0, T0 from
 * the static state of the upstream pipe by the isentropic relations (or given directly).
 * qm is not divided by sqrt(Z0): the real-gas C* already carries the real-gas behaviour
 * (an assumption on ISO 9300's definition of C*, flagged by PELORIX_FM_UNCONFIRMED_CSTAR).
 * The cylindrical throat is refused (PELORIX_FM_NO_CONSTANTS): its Cd constants are not
 * known to the library.
 *
 * Linear meters (turbine, rotary, diaphragm), AGA Report No. 7 / EN 12405-1:
 *   Vb = Vf·(pf/pb)·(Tb/Tf)·(Zb/Zf),  Vf = metered volume, or pulses × volume per pulse,
 * with Zf and Zb of the chosen methods, the conversion factor's uncertainty from the inputs'
 * standard uncertainties and the AGA 8 bands of Z, and the energy at base conditions.
 *
 * Ultrasonic meters: the speeds of sound of the paths against the real-gas speed of sound of
 * the chosen methods at the meter's p, T and composition, with the calculated value's own
 * standard uncertainty, the deviation of every path and of their mean, the path spread and a
 * pass or fail against limits (defaults 0.2 % and 0.15 m/s, commonly used in practice and not
 * confirmed against AGA Report No. 9: flagged PELORIX_FM_UNCONFIRMED_ACCEPTANCE when taken).
 */

/* Devices of these meters (numbers beside PelorixMeterDevice; Meter_DeviceCode names them). */
#define PELORIX_METER_SONIC_TOROIDAL 20    /* ISO 9300, toroidal throat ("sonic") */
#define PELORIX_METER_SONIC_CYLINDRICAL 21 /* ISO 9300, cylindrical throat: refused */
#define PELORIX_METER_LINEAR 22            /* turbine, rotary or diaphragm meter */
#define PELORIX_METER_ULTRASONIC 23        /* transit-time ultrasonic meter, speed-of-sound check */

/* Status besides NORMAL, the gas statuses, PELORIX_UNKNOWN_METHOD and PELORIX_METER_UNKNOWN_DEVICE,
   _INPUT_INVALID, _NOT_CONVERGED, _NULL_ARGUMENT: */
#define PELORIX_FM_NO_CONSTANTS 9030 /* the device's equation constants are not known (cylindrical throat) */

/* Flags of these meters (bit n = flag n, PELORIX_METER_BIT). */
typedef enum PelorixFieldMeterFlag {
  PELORIX_FM_BETA = 0,                  /* sonic: throat-to-pipe ratio above 0.25 (verify) */
  PELORIX_FM_REYNOLDS = 1,              /* sonic: Re_nozzle outside 2.1e4 to 1e7 */
  PELORIX_FM_UNCONFIRMED_LIMITS = 2,    /* sonic: the Re range, β limit and Cd uncertainty are to be confirmed */
  PELORIX_FM_UNCONFIRMED_STAGNATION = 3,/* sonic: p0, T0 by the isentropic relations, not the standard's series form */
  PELORIX_FM_UNCONFIRMED_CSTAR = 4,     /* sonic: qm with the real-gas C*, not divided by sqrt(Z0) */
  PELORIX_FM_BACK_PRESSURE = 5,         /* sonic: p2/p0 above the limit: the throat may not be choked */
  PELORIX_FM_CHOKE_UNCHECKED = 6,       /* sonic: no back pressure given: choking not checked */
  PELORIX_FM_NOT_SETTLED = 7,           /* sonic: the Cd–Re or stagnation iteration did not settle */
  PELORIX_FM_VISCOSITY_TABLE = 8,       /* sonic: μ0 from the natural-gas viscosity table */
  PELORIX_FM_NO_BAND = 9,               /* linear, ultrasonic: no AGA 8 band at the state: uncertainty NaN */
  PELORIX_FM_UNCONFIRMED_SOS_BAND = 10, /* ultrasonic: the speed of sound's band taken as the band of Z */
  PELORIX_FM_SOS_DEVIATION = 11,        /* ultrasonic: |deviation| of the mean above the limit */
  PELORIX_FM_SOS_SPREAD = 12,           /* ultrasonic: path spread above the limit */
  PELORIX_FM_UNCONFIRMED_ACCEPTANCE = 13, /* ultrasonic: a default acceptance limit was taken */
  PELORIX_FM_PATH_DEVIATION = 14,       /* ultrasonic: a path's |deviation| above the limit */
  PELORIX_FM_FLAG_COUNT = 15
} PelorixFieldMeterFlag;

/* Where p0 and T0 come from. */
#define PELORIX_SONIC_STATIC 0     /* dP, dT static in the upstream pipe, converted */
#define PELORIX_SONIC_STAGNATION 1 /* dP, dT are the stagnation values */

typedef struct tagPelorixSonicRun {
  /* Inputs. */
  int iDevice;          /* PELORIX_METER_SONIC_TOROIDAL (or _CYLINDRICAL: refused) */
  int iInlet;           /* PELORIX_SONIC_STATIC or PELORIX_SONIC_STAGNATION */
  double dThroatD;      /* throat diameter at the reference temperature [m] */
  double dPipeD;        /* upstream pipe diameter [m]; 0: not given (β = 0, static = stagnation) */
  double dAlphaThroat;  /* linear expansion coefficient of the nozzle [1/K] */
  double dTref;         /* reference temperature of the throat diameter [K]; 0: 293.15 K */
  double dP;            /* upstream pressure, absolute [Pa] (static or stagnation by iInlet) */
  double dT;            /* upstream temperature [K] (static or stagnation by iInlet) */
  double dP2;           /* back pressure at the nozzle exit, absolute [Pa]; 0: not given */
  double dBackRatioMax; /* largest p2/p0 that keeps the throat choked; 0: the exact throat's p_star/p0 (no diffuser) */
  double dMu;           /* dynamic viscosity at stagnation [Pa·s]; 0: natural-gas table */
  double adMixture[NUMBEROFCOMPONENTS]; /* mole fractions, order of NGParSTRUCT */
  int iCbtj;            /* reference-condition code 0..2; another code takes dPb, dTb */
  double dPb;           /* base pressure [Pa] */
  double dTb;           /* base temperature [K] */
  /* Results. */
  double dThroatDf;     /* throat diameter at the inlet temperature [m] */
  double dBeta;         /* throat-to-pipe diameter ratio (0 without a pipe) */
  double dMa1;          /* Mach number in the upstream pipe (0 for stagnation input) */
  double dP0;           /* stagnation pressure [Pa] */
  double dT0;           /* stagnation temperature [K] */
  double dRho0;         /* density at stagnation [kg/m³] */
  double dZ0;           /* compressibility factor at stagnation */
  double dKappa0;       /* isentropic exponent at stagnation */
  double dMolarMass;    /* [kg/mol] */
  double dCstar;        /* real-gas critical flow function, exact throat */
  double dCstarIdeal;   /* perfect-gas C* at κ0, for comparison */
  double dThroatP;      /* throat pressure [Pa] */
  double dThroatT;      /* throat temperature [K] */
  double dThroatW;      /* throat speed of sound = gas velocity [m/s] */
  double dCriticalRatio;/* pressure ratio p_star/p0 of the exact throat */
  double dBackRatio;    /* p2/p0 (NaN without dP2) */
  double dBackRatioLimit; /* the limit taken */
  double dMuUsed;       /* μ0 taken [Pa·s] */
  double dCd;           /* discharge coefficient */
  double dU95_Cd_pct;   /* its expanded uncertainty (k = 2) [%]: 0.3, the larger of the quoted
                           0.3 % and 0.22 % (to be confirmed against ISO 9300) */
  double dReNozzle;     /* nozzle Reynolds number */
  double dMassFlow;     /* [kg/s] */
  double dVolumeFlow0;  /* at stagnation conditions [m³/s] */
  double dVolumeFlowBase; /* at base conditions [m³/s] */
  double dEnergyFlow;   /* superior heating value flow [MJ/s] */
  int iPasses;          /* passes of the Cd–Re iteration (of the last stagnation pass) */
  int iStagnationPasses;/* passes of the stagnation conversion */
  int iStatus;
  PelorixMeterFlags flags;    /* PelorixFieldMeterFlag bits */
  PelorixRangeFlags gasFlags; /* RangeCheck_GasEos at stagnation */
} PelorixSonicRun;

/* Where the uncertainty of Z (and of the calculated speed of sound) comes from. */
#define PELORIX_FM_BAND_TABLES 0 /* the AGA 8 band of each state */
#define PELORIX_FM_BAND_GIVEN 1  /* the relative standard uncertainty given */

typedef struct tagPelorixLinearRun {
  /* Inputs. */
  double dVolume;       /* metered volume at flowing conditions [m³] (a rate in m³/s converts alike) */
  double dPulseNum;     /* pulse count, used when dMeterFactor > 0 (then dVolume must be 0) */
  double dMeterFactor;  /* volume per pulse [m³]; 0: dVolume is the metered volume */
  double dP;            /* flowing pressure, absolute [Pa] */
  double dT;            /* flowing temperature [K] */
  double adMixture[NUMBEROFCOMPONENTS];
  int iCbtj;            /* reference-condition code 0..2; another code takes dPb, dTb */
  double dPb;
  double dTb;
  /* Standard uncertainties (k = 1), zero where not known. */
  double dU_P;          /* [Pa] */
  double dU_T;          /* [K] */
  double adU_Mixture[NUMBEROFCOMPONENTS]; /* [mole fraction] */
  double dU_Volume_pct; /* relative, of the metered volume [%] */
  int iBandMode;        /* PELORIX_FM_BAND_TABLES or PELORIX_FM_BAND_GIVEN */
  double dU_Zf_pct;     /* given: relative standard uncertainty of Zf [%] */
  double dU_Zb_pct;     /* given: of Zb [%] */
  /* Results. */
  double dVolumeUsed;   /* Vf [m³] */
  double dZ;            /* Zf */
  double dZb;           /* Zb */
  double dRho;          /* density at flowing conditions [kg/m³] */
  double dRhob;         /* density at base conditions [kg/m³] */
  double dPbUsed;       /* base pressure [Pa] */
  double dTbUsed;       /* base temperature [K] */
  double dConversion;   /* C = (pf/pb)·(Tb/Tf)·(Zb/Zf) */
  double dVolumeBase;   /* Vb = C·Vf [m³] */
  double dMass;         /* Vf·ρf [kg] */
  double dHsPerM3;      /* superior heating value per base volume [MJ/m³] */
  double dEnergy;       /* Vb·Hs [MJ] */
  double dU_Conversion_pct;   /* relative standard uncertainty of C [%] */
  double dU95_Conversion_pct; /* expanded, k = 2 [%] */
  double dU95_VolumeBase_pct; /* of Vb with the metered volume's, k = 2 [%] */
  int iZfBand;          /* PelorixZBand of the flowing state */
  int iZbBand;          /* of the base state */
  int iStatus;
  PelorixMeterFlags flags;    /* PelorixFieldMeterFlag bits */
  PelorixRangeFlags gasFlags; /* RangeCheck_GasEos of the flowing state */
} PelorixLinearRun;

#define PELORIX_USM_MAX_PATHS 8
/* Default acceptance limits of the speed-of-sound check (commonly used in practice; to be
   confirmed against AGA Report No. 9). */
#define PELORIX_USM_DEFAULT_DEVIATION_PCT 0.2 /* |δ| of the mean [%] */
#define PELORIX_USM_DEFAULT_SPREAD 0.15       /* path spread [m/s] (about 0.5 ft/s) */

typedef struct tagPelorixUsmCheck {
  /* Inputs. */
  int nPaths;                            /* active paths, 1..PELORIX_USM_MAX_PATHS */
  double adPathSos[PELORIX_USM_MAX_PATHS]; /* measured speed of sound of each path [m/s] */
  double dP;                             /* pressure at the meter, absolute [Pa] */
  double dT;                             /* temperature at the meter [K] */
  double adMixture[NUMBEROFCOMPONENTS];
  double dU_P;                           /* standard uncertainties [Pa], [K], [mole fraction] */
  double dU_T;
  double adU_Mixture[NUMBEROFCOMPONENTS];
  int iBandMode;                         /* PELORIX_FM_BAND_TABLES or PELORIX_FM_BAND_GIVEN */
  double dU_Sos_pct;                     /* given: relative standard uncertainty of the equation [%] */
  double dMaxDeviation_pct;              /* limit of |δ| [%]; 0: the default */
  double dMaxSpread;                     /* limit of the path spread [m/s]; 0: the default */
  /* Results. */
  double dSosCalc;                       /* real-gas speed of sound of the methods [m/s] */
  double dU_SosCalc;                     /* its standard uncertainty [m/s] */
  double dU_SosBand_pct;                 /* the equation's part of it, relative [%] */
  double adDeviation_pct[PELORIX_USM_MAX_PATHS]; /* δ of each path [%] */
  double dSosMean;                       /* mean of the paths [m/s] */
  double dDeviation_pct;                 /* δ of the mean [%] */
  double dDeviationInU;                  /* (mean − calculated)/u(calculated) */
  double dSpread;                        /* largest − smallest path [m/s] */
  double dMaxDeviationUsed_pct;          /* the limits taken */
  double dMaxSpreadUsed;
  int iPass;                             /* 1: within both limits, 0: not */
  int iBand;                             /* PelorixZBand of the state */
  int iStatus;
  PelorixMeterFlags flags;               /* PelorixFieldMeterFlag bits */
  PelorixRangeFlags gasFlags;            /* RangeCheck_GasEos of the state */
} PelorixUsmCheck;

/// Computes the sonic nozzle run; returns the status (also in iStatus): NORMAL, a gas status,
/// PELORIX_FM_NO_CONSTANTS, a PELORIX_METER_ refusal (results NaN), or PELORIX_UNKNOWN_METHOD.
int SonicNozzleCal(PelorixSonicRun* ptRun, PelorixMethods tMethods);
/// Converts the linear meter's volume to base conditions with its uncertainty and energy;
/// statuses as SonicNozzleCal.
int LinearMeterCal(PelorixLinearRun* ptRun, PelorixMethods tMethods);
/// LinearMeterCal on the pulses of a flow record: dPulseNum × dMeterFactor (volume per pulse
/// [m³]) at the record's dPf [MPa; gauge with dPatm when dPfType is 0], dTf [°C], composition
/// [mole %], dCbtj and, for a code outside 0..2, dPb_M [Pa] and dTb_M [K]; the record is not
/// changed. ptRun receives the run (its uncertainties zero, Z from the AGA 8 bands) and its
/// results. Statuses as LinearMeterCal; PELORIX_METER_NULL_ARGUMENT for a null pointer.
int LinearMeterCal_Record(const FlowParSTRUCT* ptFlowPar, PelorixMethods tMethods, PelorixLinearRun* ptRun);
/// The speed-of-sound check of an ultrasonic meter; statuses as SonicNozzleCal.
int UltrasonicCheckCal(PelorixUsmCheck* ptCheck, PelorixMethods tMethods);
/// Speed of sound of an ultrasonic path [m/s]: length L [m], transit times td (with the
/// flow), tu (against it) [s]; NaN for input that is not positive.
double Ultrasonic_PathSpeedOfSound(double dL, double dTd, double dTu);
/// Mean axial velocity along the path [m/s] at angle dPhi [rad] to the axis; NaN likewise.
double Ultrasonic_PathVelocity(double dL, double dPhi, double dTd, double dTu);
/// Stable code of a flag, e.g. "back_pressure"; NULL for a number that is no flag.
const char* FieldMeter_FlagCode(int iFlag);
/// Message text of a flag (English, ASCII); NULL for a number that is no flag.
const char* FieldMeter_FlagMessage(int iFlag);
/// 1 if the flag makes a result doubtful, 0 otherwise.
int FieldMeter_FlagDoubtful(int iFlag);

#ifdef __cplusplus
}
#endif

#endif /* PELORIX_PELORIXSONICLINEARULTRASONIC_H */
