#ifndef PELORIX_GASQUALITY_H
#define PELORIX_GASQUALITY_H

#include "FlowCal.h"
#include "NGCal.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Gas quality by ISO 6976:2016: compression factor, molar mass, calorific values, densities,
 * relative densities and Wobbe indices of a natural gas at a combustion reference temperature
 * t1 and a metering reference temperature t2 and pressure p2, each with its standard
 * uncertainty (k = 1) from the standard uncertainties of the mole fractions (uncorrelated, or
 * with a correlation matrix) and of the standard's constants (summation factors, calorific
 * values, L°, Z of air, R, the molar mass of air, and the atomic weights of the molar masses,
 * each fully correlated over the components that hold its element).
 *
 * GasQuality_Calculate takes mole fractions in the component order of NGCal.h;
 * GasQuality_CalculateComponents and GasQuality_CalculateNamed take any of the standard's 60
 * components, by number or by name, with an optional correlation matrix. Application
 * limits: t1 one of 0, 15, 15.55 (60 °F), 20, 25 °C; t2 one of 0, 15, 15.55 (60 °F), 20 °C;
 * each within 0.01 K; p2 from 90 to 110 kPa; the volumetric results on the real-gas basis
 * only where Z > 0.9. The functions allocate nothing and print nothing.
 */

/* What to do with a composition whose sum is not 1. */
#define PELORIX_QUALITY_SUM_REFUSE 0    /* a sum that differs from 1 by more than 0.0001 is refused */
#define PELORIX_QUALITY_SUM_NORMALIZE 1 /* the fractions (and their uncertainties) are divided by the sum */
/* The fractions are divided by the sum, and the uncertainties (and correlations) given are those
   of the readings before it: the fractions' covariance is the one the normalisation induces,
   U_x = J·U_y·Jᵀ, J_jk = (δ_jk − x_j)/Σy (see GasQuality_NormalizationCovariance). Offered by
   GasQuality_CalculateComponents and GasQuality_CalculateNamed; GasQuality_Calculate refuses it
   with PELORIX_QUALITY_SUM_MODE. */
#define PELORIX_QUALITY_SUM_NORMALIZE_CORRELATED 2

typedef enum PelorixQualityStatus {
  PELORIX_QUALITY_OK = 0,
  PELORIX_QUALITY_NULL_ARGUMENT = 1,          /* the composition or the result is a null pointer */
  PELORIX_QUALITY_COMBUSTION_TEMPERATURE = 2, /* t1 not 0, 15, 15.55, 20 or 25 °C */
  PELORIX_QUALITY_METERING_TEMPERATURE = 3,   /* t2 not 0, 15, 15.55 or 20 °C */
  PELORIX_QUALITY_METERING_PRESSURE = 4,      /* p2 outside 90..110 kPa */
  PELORIX_QUALITY_COMPOSITION_INVALID = 5,    /* a fraction below zero or not finite, or a sum not above 0 */
  PELORIX_QUALITY_COMPOSITION_SUM = 6,        /* the sum differs from 1 and refusing was chosen */
  PELORIX_QUALITY_SUM_MODE = 7,               /* the sum mode is neither REFUSE nor NORMALIZE */
  PELORIX_QUALITY_UNCERTAINTY_INVALID = 8,    /* an uncertainty below zero or not finite */
  PELORIX_QUALITY_COMPRESSION_FACTOR = 9,     /* Z <= 0.9: the real-gas volumetric results are refused */
  PELORIX_QUALITY_COMPONENT_COUNT = 10,       /* the number of components is not 1..60 */
  PELORIX_QUALITY_COMPONENT_UNKNOWN = 11,     /* a component number not 1..60, or a name not known */
  PELORIX_QUALITY_COMPONENT_DUPLICATE = 12,   /* a component given twice */
  PELORIX_QUALITY_CORRELATION_INVALID = 13,   /* correlation matrix not symmetric, |r| > 1, r_jj != 1, not finite, not positive semi-definite */
  PELORIX_QUALITY_STATUS_COUNT = 14
} PelorixQualityStatus;

/* The quantities of ISO 6976:2016; "_Ideal" marks the ideal-gas basis. Gross (superior) values
   are G, net (inferior) values N. */
typedef struct PelorixQualityValues {
  double dZ;           /* compression factor at t2, p2 (summation factors) */
  double dM;           /* molar mass [kg/kmol] */
  double dHcG;         /* gross molar calorific value at t1 [kJ/mol] */
  double dHcN;         /* net molar calorific value at t1 [kJ/mol] */
  double dHmG;         /* gross calorific value per kilogram [MJ/kg] */
  double dHmN;         /* net calorific value per kilogram [MJ/kg] */
  double dHvG_Ideal;   /* gross calorific value per cubic metre at t2, p2, ideal gas [MJ/m³] */
  double dHvN_Ideal;   /* net, ideal gas [MJ/m³] */
  double dHvG;         /* gross, real gas [MJ/m³] */
  double dHvN;         /* net, real gas [MJ/m³] */
  double dRho_Ideal;   /* density at t2, p2, ideal gas [kg/m³] */
  double dRho;         /* density, real gas [kg/m³] */
  double dG_Ideal;     /* relative density (air = 1), ideal gas */
  double dG;           /* relative density, real gas */
  double dWG_Ideal;    /* gross Wobbe index, ideal gas [MJ/m³] */
  double dWN_Ideal;    /* net Wobbe index, ideal gas [MJ/m³] */
  double dWG;          /* gross Wobbe index, real gas [MJ/m³] */
  double dWN;          /* net Wobbe index, real gas [MJ/m³] */
} PelorixQualityValues;

typedef struct PelorixGasQuality {
  int iStatus;                 /* PelorixQualityStatus */
  int bNormalized;             /* 1 when the fractions were divided by their sum */
  double dSum;                 /* sum of the fractions as given */
  double dT1_C;                /* combustion reference temperature [°C] */
  double dT2_C;                /* metering reference temperature [°C] */
  double dP2_kPa;              /* metering reference pressure [kPa] */
  PelorixQualityValues value;  /* the quantities */
  PelorixQualityValues u;      /* their standard uncertainties (k = 1), in the same units */
} PelorixGasQuality;

/// ISO 6976:2016 gas quality of the mole fractions adX[21] with standard uncertainties adUX[21]
/// (null: none) at combustion t1 [°C] and metering t2 [°C], p2 [kPa]; iSumMode one of
/// PELORIX_QUALITY_SUM_*. Returns the status, also stored in the result. A refused input leaves
/// every quantity NaN; with PELORIX_QUALITY_COMPRESSION_FACTOR only the real-gas volumetric
/// quantities (dHvG, dHvN, dRho, dG, dWG, dWN and their uncertainties) are NaN.
int GasQuality_Calculate(const double* adX, const double* adUX, double dT1_C, double dT2_C,
                         double dP2_kPa, int iSumMode, PelorixGasQuality* ptResult);
/// Energy flow [MJ/s] from the volume flow at base conditions of a flow record after OFlowCal
/// (dVFlowb [m³/s]) and the real gross calorific value per cubic metre [MJ/m³] of its
/// composition (dNG_Compents, normalized) at its metering reference (dTb_M [K], dPb_M [Pa])
/// and combustion t1 [°C]. ptQuality (may be null) receives the gas quality. Returns NaN when
/// the quality is refused; the status is then in ptQuality.
double GasQuality_OrificeEnergyFlow(const FlowParSTRUCT* ptFlowPar, double dT1_C,
                                    PelorixGasQuality* ptQuality);
/*
 * The 60 components of ISO 6976:2016, numbered 1..60 as in the standard (1 methane, 2 ethane,
 * ..., 9 n-hexane, 10 2-methylpentane, ..., 18 ethylene, ..., 35 benzene, 36 toluene, ...,
 * 42 water, ..., 52 nitrogen, 53 oxygen, 54 carbon dioxide, ..., 60 n-pentadecane).
 */
#define PELORIX_QUALITY_COMPONENTS 60
/* Results of GasQuality_ComponentNumber other than a number. */
#define PELORIX_QUALITY_NAME_UNKNOWN 0     /* no component has this name */
#define PELORIX_QUALITY_NAME_AMBIGUOUS (-1) /* a formula that several isomers share, e.g. C4H10 */

/// Gas quality of nComponents components given by their numbers aiNumber[] in ISO 6976:2016
/// (1..60, each once, any order), with mole fractions adX[], standard uncertainties adUX[]
/// (null: none) and the fractions' correlation matrix adCorrelation[nComponents·nComponents],
/// row-major (null: uncorrelated; symmetric within 1e-9, unit diagonal, positive semi-definite
/// within 1e-5 for the rounding of a singular matrix); otherwise as GasQuality_Calculate, with iSumMode also
/// PELORIX_QUALITY_SUM_NORMALIZE_CORRELATED. The composition part of every uncertainty is
/// gᵀ·U·g with U = D·r·D, D = diag(u(x)). Returns the status, also stored in the result.
int GasQuality_CalculateComponents(int nComponents, const int* aiNumber, const double* adX,
                                   const double* adUX, const double* adCorrelation, double dT1_C,
                                   double dT2_C, double dP2_kPa, int iSumMode,
                                   PelorixGasQuality* ptResult);
/// As GasQuality_CalculateComponents with the components given by name (any spelling that
/// GasQuality_ComponentNumber knows); an unknown, ambiguous or null name gives
/// PELORIX_QUALITY_COMPONENT_UNKNOWN.
int GasQuality_CalculateNamed(int nComponents, const char* const* asNames, const double* adX,
                              const double* adUX, const double* adCorrelation, double dT1_C,
                              double dT2_C, double dP2_kPa, int iSumMode, PelorixGasQuality* ptResult);
/// Covariance matrix adCovariance[n·n] (row-major) U_jk = u_j·r_jk·u_k of standard
/// uncertainties adU[n] and correlation matrix adCorrelation[n·n] (null: the identity).
/// Returns PELORIX_QUALITY_OK, or the status of a null output, a count outside 1..60, an
/// uncertainty below zero or not finite, an invalid correlation matrix (output untouched).
int GasQuality_Covariance(int n, const double* adU, const double* adCorrelation, double* adCovariance);
/// Normalisation of n readings adY[] (at least one above zero) with standard uncertainties
/// adUY[] and correlation matrix adCorrelationY[n·n] (null: uncorrelated) to mole fractions
/// x_j = y_j/Σy: writes adX[n], their standard uncertainties adUX[n] and correlation matrix
/// adCorrelationX[n·n] of the first-order covariance U_x = J·U_y·Jᵀ, J_jk = (δ_jk − x_j)/Σy,
/// with u(x_j) = √U_x,jj and r_jl = U_x,jl/(u(x_j)·u(x_l)) (0 where either u is 0). Returns
/// PELORIX_QUALITY_OK or the status of the refused input (outputs untouched). The outputs must
/// not overlap the inputs.
int GasQuality_NormalizationCovariance(int n, const double* adY, const double* adUY,
                                       const double* adCorrelationY, double* adX, double* adUX,
                                       double* adCorrelationX);
/// Number (1..60) of a component of ISO 6976:2016 from its name, a usual other name, a
/// chromatograph label or its formula where no isomer shares it; letter case, spaces, '-',
/// '_', ',', '(' and ')' do not count ("n-Butane", "nC4", "neoC5", "2-methylpentane",
/// "benzene", "C2H4", "H2S", "carbon dioxide"). PELORIX_QUALITY_NAME_UNKNOWN (0) for an unknown
/// or null name, PELORIX_QUALITY_NAME_AMBIGUOUS (−1) for a formula of several isomers.
int GasQuality_ComponentNumber(const char* sName);
/// Name of the component of that number (1..60) as the standard writes it, e.g. "neopentane";
/// NULL for any other number.
const char* GasQuality_ComponentName(int iNumber);
/// Molecular formula of the component of that number, e.g. "C5H12"; NULL for any other number.
const char* GasQuality_ComponentFormula(int iNumber);
/// Index (0..20) of the component of that number in the AGA 8 order of NGCal.h; −1 for a
/// component that AGA 8 does not know, or a number outside 1..60.
int GasQuality_ComponentAga8Index(int iNumber);
/// Number in ISO 6976:2016 of the AGA 8 component of that index (0..20); 0 otherwise.
int GasQuality_Aga8ComponentNumber(int iAga8Index);
/// Stable code of a status, e.g. "metering_pressure"; NULL for a number that is no status.
const char* GasQuality_StatusCode(int iStatus);
/// Message text of a status (English, ASCII); NULL for a number that is no status.
const char* GasQuality_StatusMessage(int iStatus);

#ifdef __cplusplus
}
#endif

#endif /* PELORIX_GASQUALITY_H */
