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
 * uncertainty (k = 1) from the standard uncertainties of the mole fractions (uncorrelated) and
 * of the standard's constants (summation factors, calorific values, Z of air, R, the molar mass
 * of air, and the atomic weights of the molar masses, each fully correlated over the components
 * that hold its element).
 *
 * The composition is given in mole fractions, in the component order of NGCal.h. Application
 * limits: t1 one of 0, 15, 15.55 (60 °F), 20, 25 °C; t2 one of 0, 15, 15.55 (60 °F), 20 °C;
 * each within 0.01 K; p2 from 90 to 110 kPa; the volumetric results on the real-gas basis
 * only where Z > 0.9. The functions allocate nothing and print nothing.
 */

/* What to do with a composition whose sum is not 1. */
#define PELORIX_QUALITY_SUM_REFUSE 0    /* a sum that differs from 1 by more than 0.0001 is refused */
#define PELORIX_QUALITY_SUM_NORMALIZE 1 /* the fractions (and their uncertainties) are divided by the sum */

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
  PELORIX_QUALITY_STATUS_COUNT = 10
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
/// Stable code of a status, e.g. "metering_pressure"; NULL for a number that is no status.
const char* GasQuality_StatusCode(int iStatus);
/// Message text of a status (English, ASCII); NULL for a number that is no status.
const char* GasQuality_StatusMessage(int iStatus);

#ifdef __cplusplus
}
#endif

#endif /* PELORIX_GASQUALITY_H */
