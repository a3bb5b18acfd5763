#ifndef PELORIX_PELORIXMETHODS_H
#define PELORIX_PELORIXMETHODS_H

#include "FlowCal.h"
#include "NGCal.h"

#ifdef __cplusplus
extern "C" {
#endif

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
 *                         a finite C*, Crit takes the exact one.
 * A zeroed PelorixMethods asks for exact properties and no C*.
 */
#define PELORIX_PROPERTIES_EXACT 0
#define PELORIX_PROPERTIES_QUADRATURE 1

#define PELORIX_CSTAR_NONE 0
#define PELORIX_CSTAR_EXACT 1
#define PELORIX_CSTAR_SEARCH 2

/* Returned for a method code outside the lists above; the records are left untouched. */
#define PELORIX_UNKNOWN_METHOD (-1)

typedef struct tagPelorixMethods {
  int iProperties; /* PELORIX_PROPERTIES_... */
  int iCstar;      /* PELORIX_CSTAR_... */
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
/// flowing state first, for the mixture characterization and the molar mass. Returns the
/// record's lStatus, GENERAL_CALCULATION_FAILURE where a property comes out non-finite.
int GasStateCal(NGParSTRUCT* ptNGPar, double dT, double dD, PelorixState* ptState);

#ifdef __cplusplus
}
#endif

#endif /* PELORIX_PELORIXMETHODS_H */
