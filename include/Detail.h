#ifndef PELORIX_DETAIL_H
#define PELORIX_DETAIL_H

#include "NGCal.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * AGA 8 DETAIL state object: coefficient tables, parameters of the components present,
 * mixture parameters, current state (pressure in MPa), solver and derivative results and
 * the cache keys of the run cycle. Term n of AGA 8 Table 4 (n = 1..58) is at index n - 1.
 * A position is an index 0..iNCC-1 into the list of components present.
 *
 * Every function reads the object's fields as they stand, and nothing is kept for an object
 * anywhere else: a copy of an object's bytes gives what the object gives, on any thread.
 * Inputs a caller may edit: adAn and adUn (Table 4) and adTable6Eij .. adTable6Gij (Table 6),
 * read at the next characterization (Detail_paramdl and Detail_chardl, or a Detail_Run with a
 * new composition or the force flag set); the powers of T that multiply a(n) are those of the
 * u(n) of the standard's Table 4, adUn enters the temperature derivatives. The Table 5 columns
 * adTable5Qi .. adTable5Wi are written again by Detail_paramdl. The parameters by position
 * (dMri .. dWi, dEij .. dGij), the mixture parameters (dU, dKp3, dW, dQp2, dF, adBcoef) and the
 * temperature terms (dB, ddBdT, dd2BdT2, adFn) are the results of those steps; a caller may set
 * them before calling a primitive (Detail_temp, Detail_zdetail, Detail_ddetail, ...), and a
 * Detail_Run that characterizes or moves a state writes them again. dOldPb .. dOldTf and
 * adLastMixture are the skip keys of Detail_Run.
 */
typedef struct tagDetail {
  int iNCC;                                              /* number of components present */
  int aiCID[NUMBEROFCOMPONENTS];                         /* component index by position */
  double dOldMixID;                                      /* composition signature */
  double dOldPb;                                         /* last base pressure [Pa] */
  double dOldTb;                                         /* last base temperature [K] */
  double dOldPf;                                         /* last flowing pressure [Pa] */
  double dOldTf;                                         /* last flowing temperature [K] */
  double adAn[58];                                       /* Table 4 a(n) */
  double adUn[58];                                       /* Table 4 u(n) */
  double dMri[NUMBEROFCOMPONENTS];                       /* molar mass by position [g/mol] */
  double dEi[NUMBEROFCOMPONENTS];                        /* energy parameter E [K] */
  double dKi[NUMBEROFCOMPONENTS];                        /* size parameter K [(m³/kmol)^(1/3)] */
  double dGi[NUMBEROFCOMPONENTS];                        /* orientation parameter G */
  double dQi[NUMBEROFCOMPONENTS];                        /* quadrupole parameter Q */
  double dFi[NUMBEROFCOMPONENTS];                        /* high-temperature parameter F */
  double dSi[NUMBEROFCOMPONENTS];                        /* dipole parameter S */
  double dWi[NUMBEROFCOMPONENTS];                        /* association parameter W */
  double dEij[NUMBEROFCOMPONENTS][NUMBEROFCOMPONENTS];   /* E* by positions, q >= p */
  double dUij[NUMBEROFCOMPONENTS][NUMBEROFCOMPONENTS];   /* U by positions, q >= p */
  double dKij[NUMBEROFCOMPONENTS][NUMBEROFCOMPONENTS];   /* K by positions, q >= p */
  double dGij[NUMBEROFCOMPONENTS][NUMBEROFCOMPONENTS];   /* G* by positions, q >= p */
  double adTable6Eij[NUMBEROFCOMPONENTS][NUMBEROFCOMPONENTS]; /* Table 6 E*, j >= i */
  double adTable6Uij[NUMBEROFCOMPONENTS][NUMBEROFCOMPONENTS]; /* Table 6 U, j >= i */
  double adTable6Kij[NUMBEROFCOMPONENTS][NUMBEROFCOMPONENTS]; /* Table 6 K, j >= i */
  double adTable6Gij[NUMBEROFCOMPONENTS][NUMBEROFCOMPONENTS]; /* Table 6 G*, j >= i */
  double adTable5Qi[NUMBEROFCOMPONENTS];                 /* Table 5 Q by component index */
  double adTable5Fi[NUMBEROFCOMPONENTS];                 /* Table 5 F by component index */
  double adTable5Si[NUMBEROFCOMPONENTS];                 /* Table 5 S by component index */
  double adTable5Wi[NUMBEROFCOMPONENTS];                 /* Table 5 W by component index */
  double dXi[NUMBEROFCOMPONENTS];                        /* mole fraction by position */
  double dPCalc;                                         /* pressure at a trial density [MPa] */
  double dT;                                             /* temperature of the state [K] */
  double dP;                                             /* pressure of the state [MPa] */
  double dRhoTP;                                         /* mass density of the last state [kg/m³] */
  double dB;                                             /* second virial coefficient [dm³/mol] */
  double adBcoef[18];                                    /* second-virial composition factors */
  double adFn[58];                                       /* density-term coefficients C(n) */
  double fx[58];                                         /* work array of the derivatives */
  double dU;                                             /* mixture energy parameter U [K] */
  double dKp3;                                           /* K³ [dm³/mol] */
  double dW;                                             /* mixture orientation parameter G */
  double dQp2;                                           /* Q² */
  double dF;                                             /* mixture high-temperature parameter F */
  double dRho;                                           /* molar density found [mol/dm³] */
  double dRhoL;                                          /* lower bracket density [mol/dm³] */
  double dRhoH;                                          /* upper bracket density [mol/dm³] */
  double dPRhoL;                                         /* pressure at dRhoL [MPa] */
  double dPRhoH;                                         /* pressure at dRhoH [MPa] */
  double dZ;                                             /* Z of the last evaluation */
  double ddZdT;                                          /* dZ/dT at constant density [1/K] */
  double dd2ZdT2;                                        /* d²Z/dT² at constant density [1/K²] */
  double ddZdD;                                          /* dZ/dd at constant T [dm³/mol] */
  double ddBdT;                                          /* dB/dT [dm³/(mol·K)] */
  double dd2BdT2;                                        /* d²B/dT² [dm³/(mol·K²)] */
  double adLastMixture[NUMBEROFCOMPONENTS];              /* fractions of the last composition seen */
} Detail;

/// Allocates and initializes an object with its tables; null when allocation fails.
Detail* Detail_Construct(void);
/// Releases an object; null is ignored.
void Detail_Destroy(Detail* pDetail);
/// Loads Tables 4 and 6; returns 0, or -1 for a null object.
int Detail_table(Detail* pDetail);
/// Returns 1 (and remembers the composition) when it differs from the last one seen, else 0.
int Detail_compositionchange(Detail* pDetail, const NGParSTRUCT* ptNGPar);
/// Per-position and per-pair parameters for the components listed in iNCC and aiCID.
void Detail_paramdl(Detail* pDetail);
/// Normalizes dXi, computes the mixture parameters and virial composition factors, writes
/// dMrx [g/mol] and clears dHhvMol and dLhvMol.
void Detail_chardl(Detail* pDetail, NGParSTRUCT* ptNGPar);

/// Second virial coefficient B and its temperature derivatives at dT.
void Detail_bvir(Detail* pDetail);
/// Temperature-dependent terms (B and the density-term coefficients) at dT.
void Detail_temp(Detail* pDetail);
/// Compressibility factor at molar density d [mol/dm³]; also stored in dZ.
double Detail_zdetail(Detail* pDetail, double d);
/// Pressure at molar density dD [mol/dm³], stored in dPCalc [MPa].
void Detail_pdetail(Detail* pDetail, double dD);

/// Density [mol/dm³] at dP and dT into dRho; lStatus 9000, or 9004 / 9005 on failure.
void Detail_ddetail(Detail* pDetail, NGParSTRUCT* ptNGPar);
/// Brackets the density of dP at dT; lStatus 9000, or 9004 / 9005 on failure.
void Detail_braket(Detail* pDetail, NGParSTRUCT* ptNGPar);

/// Fills the record with the AGA 8 DETAIL results at base and flowing conditions.
void Detail_Run(Detail* pDetail, NGParSTRUCT* ptNGPar);
/// Ideal and real relative densities at base conditions.
void Detail_relativedensity(const Detail* pDetail, NGParSTRUCT* ptNGPar);

/// dZ/dT at constant density [1/K], also stored in ddZdT.
double Detail_dZdT(Detail* pDetail, double d);
/// d²Z/dT² at constant density [1/K²], also stored in dd2ZdT2.
double Detail_d2ZdT2(Detail* pDetail, double d);
/// dZ/dd at constant temperature [dm³/mol], also stored in ddZdD.
double Detail_dZdD(Detail* pDetail, double d);

/// Adds the molar superior and inferior heating values [kJ/mol] of the record's
/// composition at its reference-condition code into dHhvMol and dLhvMol.
void Detail_dhvMol(Detail* pDetail, NGParSTRUCT* ptNGPar);

#ifdef __cplusplus
}
#endif

#endif /* PELORIX_DETAIL_H */
