#ifndef PELORIX_PELORIXRECORDS_H
#define PELORIX_PELORIXRECORDS_H

/*
 * The records of the interface and their codes: the gas record NGParSTRUCT with the status
 * codes and constants of the engine, the flow record FlowParSTRUCT of an orifice meter run,
 * and the method choice, throat and state records of PelorixMethods.h. NGCal.h, FlowCal.h and
 * PelorixMethods.h include this header; it declares no function.
 */

#include <math.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes kept in NGParSTRUCT::lStatus (some are function results only). */
#define NORMAL 9000                          /* density search bracketed and solved */
#define NGCal_NGCal 9001                     /* engine created (NGCal_Init result) */
#define MEMORY_ALLOCATION_ERROR 9002         /* engine objects could not be allocated */
#define GENERAL_CALCULATION_FAILURE 9003     /* a compressibility factor came out <= 0 */
#define MAX_NUM_OF_ITERATIONS_EXCEEDED 9004  /* density bracketing or solver hit its limit */
#define NEGATIVE_DENSITY_DERIVATIVE 9005     /* pressure stopped rising with density */
#define MAX_DENSITY_IN_BRAKET_EXCEEDED 9006  /* internal marker of the bracketing */
#define FLOW_CALC_ERROR 9007                 /* flow formula got an unknown code */
#define FLOW_CALC_DIEDAI_ERROR 9008          /* reserved: failed flow iteration */
#define PELORIX_LIQUID_LIKE_STATE 9010       /* GERG-2008: no gas root at (T, p), a dense root only */
#define PELORIX_TWO_PHASE_STATE 9011         /* GERG-2008: gas root beside a dense root of lower g */

/* Constants. */
#define NUMBEROFCOMPONENTS 21     /* length of every composition array */
#ifndef M_PI
#define M_PI 3.1415926535897932   /* circle constant of the flow formulas */
#endif
#define MAX_NUM_OF_ITERATIONS 100 /* pass limit of the iterative searches */
#define P_CHG_TOL 0.001           /* pressure change that triggers a recomputation [Pa] */
#define T_CHG_TOL 0.001           /* temperature change that triggers a recomputation [K] */
#define P_MAX 1.379e8             /* nominal upper pressure limit [Pa] */
#define P_MIN 0.0                 /* nominal lower pressure limit [Pa] */
#define T_MAX 473.15              /* nominal upper temperature limit [K] */
#define T_MIN 143.0               /* nominal lower temperature limit [K] */
#define RGASKJ 8.314510e-3        /* molar gas constant [kJ/(mol·K)] = [MPa·dm³/(mol·K)] */
#define RGAS 8.314510             /* molar gas constant [J/(mol·K)] */

/*
 * Gas parameter record. Composition arrays use the component order
 *   0 methane, 1 nitrogen, 2 carbon dioxide, 3 ethane, 4 propane, 5 water,
 *   6 hydrogen sulfide, 7 hydrogen, 8 carbon monoxide, 9 oxygen, 10 isobutane,
 *   11 n-butane, 12 isopentane, 13 n-pentane, 14 n-hexane, 15 n-heptane,
 *   16 n-octane, 17 n-nonane, 18 n-decane, 19 helium, 20 argon.
 * Reference-condition code dCbtj: 0 = 293.15 K, 1 = 288.15 K, 2 = 273.15 K, each at
 * 101325 Pa; heating values at combustion 0 °C (code 0), 15 °C (1), 20 °C (2).
 */
typedef struct tagNGParSTRUCT {
  int32_t lStatus;                        /* status code of the last event that reports one */
  int bForceUpdate;                       /* non-zero: recharacterize and recompute everything */
  double adMixture[NUMBEROFCOMPONENTS];   /* mole fractions */
  int dCbtj;                              /* reference-condition code */
  double dPb;                             /* base pressure [Pa] */
  double dTb;                             /* base temperature [K] */
  double dPf;                             /* flowing pressure, absolute [Pa] */
  double dTf;                             /* flowing temperature [K] */
  double dMrx;                            /* molar mass of the mixture [g/mol] */
  double dZb;                             /* compressibility factor at base conditions */
  double dZf;                             /* compressibility factor at flowing conditions */
  double dFpv;                            /* supercompressibility factor sqrt(Zb/Zf) */
  double dDb;                             /* molar density at base conditions [mol/dm³] */
  double dDf;                             /* molar density at flowing conditions [mol/dm³] */
  double dRhob;                           /* mass density at base conditions [kg/m³] */
  double dRhof;                           /* mass density at flowing conditions [kg/m³] */
  double dRD_Ideal;                       /* ideal relative density */
  double dRD_Real;                        /* real relative density */
  double dHo;                             /* ideal-gas enthalpy [J/kg] */
  double dH;                              /* real-gas enthalpy [J/kg] */
  double dS;                              /* real-gas entropy [J/(kg·K)] */
  double dCpi;                            /* ideal-gas heat capacity at constant pressure [J/(kg·K)] */
  double dCp;                             /* heat capacity at constant pressure [J/(kg·K)] */
  double dCv;                             /* heat capacity at constant volume [J/(kg·K)] */
  double dk;                              /* ratio dCp / dCv */
  double dKappa;                          /* isentropic exponent */
  double dSOS;                            /* speed of sound [m/s] */
  double dCstar;                          /* critical flow function */
  double dHhvMol;                         /* molar superior heating value [kJ/mol] */
  double dLhvMol;                         /* molar inferior heating value [kJ/mol] */
} NGParSTRUCT;

/*
 * Flow parameter record of an orifice meter run. The caller fills the inputs in MPa, kPa,
 * °C and mm (diameters at 20 °C); OFlowCal converts dPf, dDp, dTf to Pa, Pa, K and the
 * diameters to flowing temperature in place, and writes the results.
 */
typedef struct tagFlowParSTRUCT {
  int dCbtj;                               /* reference-condition code */
  double dPb_M;                            /* metering base pressure [Pa] */
  double dTb_M;                            /* metering base temperature [K] */
  double dPb_E;                            /* energy base pressure (not used) */
  double dTb_E;                            /* energy base temperature (not used) */
  double dPatm;                            /* atmospheric pressure [MPa] */
  double dNG_Compents[NUMBEROFCOMPONENTS]; /* composition [mole %] */
  int dMeterType;                          /* meter type (not used) */
  int dCoreType;                           /* core type (not used) */
  int dPtmode;                             /* tappings: 0 flange, 1 corner, 2 D and D/2 */
  int dPipeType;                           /* pipe type code 0..11 (roughness) */
  double dPipeD;                           /* pipe diameter [mm], at 20 °C in, flowing T out */
  int dPipeMaterial;                       /* pipe material code 0..14 */
  double dOrificeD;                        /* bore diameter [mm], at 20 °C in, flowing T out */
  int dOrificeMaterial;                    /* orifice material code 0..14 */
  double dPf;                              /* static pressure [MPa] in, absolute [Pa] out */
  int dPfType;                             /* 0 gauge, otherwise absolute */
  double dTf;                              /* flowing temperature [°C] in, [K] out */
  double dDp;                              /* differential pressure [kPa] in, [Pa] out */
  double dMeterFactor;                     /* meter factor (not used) */
  double dPulseNum;                        /* pulse count (not used) */
  double dE;                               /* velocity of approach factor */
  double dFG;                              /* relative density factor */
  double dFT;                              /* flowing temperature factor */
  double dDViscosity;                      /* dynamic viscosity [mPa·s] */
  double dDExpCoefficient;                 /* expansibility factor */
  double dRnPipe;                          /* pipe Reynolds number */
  double dBk;                              /* bending coefficient (not written) */
  double dRoughNessPipe;                   /* roughness correction factor (applied to neither dCd nor the flows) */
  double dCd;                              /* discharge coefficient C that the flows use */
  double dCdCorrect;                       /* (not written) */
  double dCdNozell;                        /* (not written) */
  double dVFlowb;                          /* volume flow at base conditions [m³/s] */
  double dVFlowf;                          /* volume flow at flowing conditions [m³/s] */
  double dMFlowb;                          /* mass flow [kg/s] */
  double dEFlowb;                          /* energy flow [MJ/s] */
  double dVelocityFlow;                    /* mean pipe velocity [m/s] */
  double dPressLost;                       /* (not written) */
  double dBeta;                            /* diameter ratio */
  double dKappa;                           /* isentropic exponent of the expansibility factor */
  double dFpv;                             /* supercompressibility factor */
} FlowParSTRUCT;

/*
 * Gas properties and orifice flow with a choice of methods.
 *
 * Properties (AGA 10 real-gas enthalpy, entropy, heat capacities, speed of sound, isentropic
 * exponent at the flowing state):
 *   PELORIX_PROPERTIES_EXACT      closed-form derivatives of the AGA 8 DETAIL residual
 *                                 Helmholtz energy (no quadrature);
 *   PELORIX_PROPERTIES_QUADRATURE the departure integrals by the 10-point Gauss-Legendre
 *                                 rule, as SOS computes them.
 * Critical flow function C*:
 *   PELORIX_CSTAR_NONE    not computed (dCstar = 0);
 *   PELORIX_CSTAR_EXACT   the sonic throat on the upstream isentrope solved by Newton's method
 *                         in temperature and density with the exact functions, to 1e-12;
 *   PELORIX_CSTAR_SEARCH  the isentropic search of Crit (relative tolerances of 1e-3), with
 *                         Crit's properties and heating values; where the search ends without
 *                         a finite C* or at a state that fails the sonic condition, Crit takes
 *                         the exact one (see Crit in NGCal.h).
 *   PELORIX_PROPERTIES_EXACT_2017 as PELORIX_PROPERTIES_EXACT with the ideal-gas part of
 *                                 GERG-2008 in place of the AGA 10 one (AGA 8 Part 1, 2017);
 *                                 enthalpy and entropy then count from the GERG-2008 zero
 *                                 (ideal gas at 298.15 K and 101325 Pa).
 * Equation of state:
 *   PELORIX_EOS_DETAIL    AGA 8 DETAIL (1994);
 *   PELORIX_EOS_GERG2008  GERG-2008 (ISO 20765-2) with its own ideal-gas part: base and
 *                         flowing densities, Z, Fpv, relative densities and every property
 *                         from it; heating values from the library's table. It takes the
 *                         properties EXACT or EXACT_2017 (the same) and C* NONE or EXACT. A
 *                         state without a gas root is PELORIX_LIQUID_LIKE_STATE (results of the
 *                         dense root, or NaN), a metastable gas PELORIX_TWO_PHASE_STATE.
 * A zeroed PelorixMethods asks for exact DETAIL properties and no C*.
 */
#define PELORIX_PROPERTIES_EXACT 0
#define PELORIX_PROPERTIES_QUADRATURE 1
#define PELORIX_PROPERTIES_EXACT_2017 2

#define PELORIX_EOS_DETAIL 0
#define PELORIX_EOS_GERG2008 1

#define PELORIX_CSTAR_NONE 0
#define PELORIX_CSTAR_EXACT 1
#define PELORIX_CSTAR_SEARCH 2

/* Returned for a method code outside the lists above; the records are left untouched. */
#define PELORIX_UNKNOWN_METHOD (-1)

typedef struct tagPelorixMethods {
  int iProperties; /* PELORIX_PROPERTIES_... */
  int iCstar;      /* PELORIX_CSTAR_... */
  int iEos;        /* PELORIX_EOS_... (0: DETAIL) */
} PelorixMethods;

/* Sonic throat of the exact critical flow function. */
typedef struct tagPelorixThroat {
  double dP;   /* throat pressure [Pa] */
  double dT;   /* throat temperature [K] */
  double dD;   /* throat molar density [mol/dm³] */
  double dRho; /* throat mass density [kg/m³] */
  double dW;   /* throat speed of sound = gas velocity [m/s] */
  int iSteps;  /* Newton steps taken */
} PelorixThroat;

/* Exact properties of the gas at a temperature and molar density. */
typedef struct tagPelorixState {
  double dT;      /* temperature [K] */
  double dD;      /* molar density [mol/dm³] */
  double dP;      /* pressure [Pa] */
  double dZ;      /* compressibility factor */
  double dH;      /* enthalpy [J/kg], on the scale of SOS */
  double dS;      /* entropy [J/(kg·K)], on the scale of SOS */
  double dCv;     /* heat capacity at constant volume [J/(kg·K)] */
  double dCp;     /* heat capacity at constant pressure [J/(kg·K)] */
  double dW;      /* speed of sound [m/s]; NaN where the squared speed is not positive */
  double dKappa;  /* isentropic exponent ρ w² / p */
  double dJT;     /* Joule-Thomson coefficient (∂T/∂p) at constant enthalpy [K/MPa] */
  double dDPDD;   /* (∂p/∂ρ) at constant temperature [Pa·dm³/mol] */
  double dDPDT;   /* (∂p/∂T) at constant density [Pa/K] */
} PelorixState;

#ifdef __cplusplus
}
#endif

#endif /* PELORIX_PELORIXRECORDS_H */
