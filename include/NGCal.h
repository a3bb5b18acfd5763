#ifndef PELORIX_NGCAL_H
#define PELORIX_NGCAL_H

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
 * The calculation engine (one AGA 8 and one AGA 10 state object) is created on first use.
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
/// the isentropic search, with the status of that computation. Where the search ends without
/// a finite C*, C* comes from the exact throat (GasCal, PelorixMethods.h); where that fails
/// too, C* is not a number and lStatus holds MAX_NUM_OF_ITERATIONS_EXCEEDED or
/// NEGATIVE_DENSITY_DERIVATIVE. Stores MEMORY_ALLOCATION_ERROR and returns 0 when the engine
/// cannot be created.
double Crit(NGParSTRUCT* ptNGPar, double dPlenumVelocity);
/// Perfect-gas critical flow function from the record's dKappa.
double Cperf(const NGParSTRUCT* ptNGPar);
/// Cperf over sqrt(dZf).
double CRi(const NGParSTRUCT* ptNGPar);

#ifdef __cplusplus
}
#endif

#endif /* PELORIX_NGCAL_H */
