// AGA Report No. 10 (2003), the interface: the Therm object's functions map the object, the gas
// record and the AGA 8 object onto the AGA 10 kernel. Everything is computed from the objects'
// own fields.
#include "Therm.h"

#include <cmath>
#include <cstring>

#include "../engine/isentrope.h"
#include "../kernel/aga10.h"
#include "detail_fields.h"

namespace {

using namespace pelorix::aga10;
namespace aga8 = pelorix::aga8;
using pelorix::api::detailFinalDerivatives;

IdealGasTable objectTable(const Therm* therm) {
  return {therm->ThermConstants,
          {therm->coefA, therm->coefB, therm->coefC, therm->coefD, therm->coefE, therm->coefF,
           therm->coefG, therm->coefH, therm->coefI, therm->coefJ, therm->coefK}};
}

// The three ideal-gas sums at dTf.
IdealGasSums idealSums(const Therm* therm, const NGParSTRUCT* ptNGPar) {
  return idealGasSums(objectTable(therm), ptNGPar->adMixture, ptNGPar->dTf);
}

double perMass(double molar, const Therm* therm, const NGParSTRUCT* ptNGPar) {
  return molar * therm->CAL_TH / ptNGPar->dMrx * 1000.0;
}

// Departure sums at the flowing density with the object's temperature terms, and with finish
// the flowing-state evaluation left in the AGA 8 object (with withDzdD including ∂Z/∂d).
Departures departureSums(const Therm* therm, Detail* detail, double rho, Integrands needed,
                         bool finish, bool withDzdD = false) {
  const Quadrature q{therm->GK_points, therm->GK_root, therm->GK_weight};
  double Cu[aga8::kNumTerms];
  aga8::Coefficients c = pelorix::api::objectCoefficients(detail);
  c.Cu = Cu;
  aga8::temperatureProducts(detail->adFn, detail->adUn, Cu);
  const Departures sums = departures(q, c, rho, needed);
  if (finish) detailFinalDerivatives(detail, rho, withDzdD);
  return sums;
}

double enthalpyOf(const NGParSTRUCT* ptNGPar, double Ho, double Hinc) {
  return realEnthalpy(ptNGPar->dTf, ptNGPar->dDf, ptNGPar->dZf, ptNGPar->dMrx, Ho, Hinc);
}

double entropyOf(const NGParSTRUCT* ptNGPar, double Si, double Sinc) {
  return realEntropy(Si, mixingSum(ptNGPar->adMixture), ptNGPar->dPf, ptNGPar->dZf,
                     ptNGPar->dDf, ptNGPar->dMrx, Sinc);
}

// With withDzdD the flowing-state evaluation also forms ∂Z/∂d (Detail_dZdD at dDf before the
// call leaves the same); without, the object's ddZdD is used as it stands.
void cprCvrHS(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, bool withDzdD) {
  const double T = ptNGPar->dTf;
  const double rho = ptNGPar->dDf;
  const IdealGasSums ideal = idealSums(therm, ptNGPar);
  const double Cpo = ideal.Cp * therm->CAL_TH;  // [J/(mol·K)]
  ptNGPar->dHo = perMass(ideal.H, therm, ptNGPar);
  const double Si = perMass(ideal.S, therm, ptNGPar);
  ptNGPar->dCpi = Cpo * 1000.0 / ptNGPar->dMrx;

  const Departures sums = departureSums(therm, detail, rho, Integrands::kAll, true, withDzdD);

  const HeatCapacities c = heatCapacities(Cpo, T, rho, ptNGPar->dZf, detail->ddZdT,
                                          detail->ddZdD, sums.Cvinc);  // [J/(mol·K)]
  ptNGPar->dCv = c.Cv / ptNGPar->dMrx * 1000.0;
  ptNGPar->dCp = c.Cp / ptNGPar->dMrx * 1000.0;
  ptNGPar->dH = enthalpyOf(ptNGPar, ptNGPar->dHo, sums.Hinc);
  ptNGPar->dS = entropyOf(ptNGPar, Si, sums.Sinc);
}

double enthalpy(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail) {
  ptNGPar->dHo = perMass(idealSums(therm, ptNGPar).H, therm, ptNGPar);
  const Departures sums = departureSums(therm, detail, ptNGPar->dDf, Integrands::kEnthalpy, true);
  ptNGPar->dH = enthalpyOf(ptNGPar, ptNGPar->dHo, sums.Hinc);
  return ptNGPar->dH;
}

// True when the object's ideal-gas table and its columns are those Therm_Init loads.
bool standardTable(const Therm* therm) {
  const int* col = &therm->coefA;
  for (int c = 0; c < kThermColumns; ++c)
    if (col[c] != c) return false;
  return std::memcmp(therm->ThermConstants, kAga10IdealGas, sizeof therm->ThermConstants) == 0;
}

// True when the cached ideal-gas entropy was formed for this record's temperature, molar mass
// and fractions (bit for bit) with the standard table, which the object still holds.
bool entropyCacheHolds(const Therm* therm, const NGParSTRUCT* ptNGPar) {
  return therm->dTold == ptNGPar->dTf && therm->dMrxold == ptNGPar->dMrx &&
         therm->bSiStandardTable != 0 &&
         std::memcmp(therm->adSiMixture, ptNGPar->adMixture, sizeof therm->adSiMixture) == 0 &&
         standardTable(therm);
}

// Therm_S, also handing back the enthalpy departure sum of the same nodes. Without finish the
// AGA 8 object is left at the last node. The ideal-gas entropy kept in the object is reused
// only for what it was formed for.
double entropyAndHinc(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, double* Hinc,
                      bool finish) {
  const Departures sums = departureSums(therm, detail, ptNGPar->dDf, Integrands::kEntropy, finish);
  if (!entropyCacheHolds(therm, ptNGPar)) {
    therm->dSi = perMass(idealSums(therm, ptNGPar).S, therm, ptNGPar);
    therm->dTold = ptNGPar->dTf;
    therm->dMrxold = ptNGPar->dMrx;
    std::memcpy(therm->adSiMixture, ptNGPar->adMixture, sizeof therm->adSiMixture);
    therm->bSiStandardTable = standardTable(therm) ? 1 : 0;
  }
  ptNGPar->dS = entropyOf(ptNGPar, therm->dSi, sums.Sinc);
  *Hinc = sums.Hinc;
  return ptNGPar->dS;
}

// A caller's objects as the isentropic search sees them.
struct CallerGas {
  Therm* therm;
  Detail* detail;
  void run(NGParSTRUCT& g) { Detail_Run(detail, &g); }
  double enthalpy(NGParSTRUCT& g) { return ::enthalpy(therm, &g, detail); }
  double entropy(NGParSTRUCT& g, double* Hinc) {
    return entropyAndHinc(therm, &g, detail, Hinc, false);
  }
  double idealEnthalpy(NGParSTRUCT& g) { return perMass(idealSums(therm, &g).H, therm, &g); }
  double enthalpyOf(const NGParSTRUCT& g, double Ho, double Hinc) {
    return ::enthalpyOf(&g, Ho, Hinc);
  }
  // Every return evaluates the flowing-state derivatives for the state left in the record.
  void finish(NGParSTRUCT& g) { detailFinalDerivatives(detail, g.dDf); }
};

}  // namespace

void Therm_Init(Therm* therm) {
  therm->CAL_TH = kCalTh;
  therm->coefA = 0;
  therm->coefB = 1;
  therm->coefC = 2;
  therm->coefD = 3;
  therm->coefE = 4;
  therm->coefF = 5;
  therm->coefG = 6;
  therm->coefH = 7;
  therm->coefI = 8;
  therm->coefJ = 9;
  therm->coefK = 10;
  therm->dPdD = 0.0;
  therm->dPdT = 0.0;
  therm->dSi = 0.0;
  therm->dTold = 0.0;
  therm->dMrxold = 0.0;
  std::memset(therm->adSiMixture, 0, sizeof therm->adSiMixture);
  therm->bSiStandardTable = 0;
  therm->GK_points = 5;
  for (int i = 0; i < 5; ++i) {
    therm->GK_root[i] = kGaussRoot[i];
    therm->GK_weight[i] = kGaussWeight[i];
  }
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i)
    for (int c = 0; c < kThermColumns; ++c) therm->ThermConstants[i][c] = kAga10IdealGas[i][c];
}

// AGA 10 ideal-gas molar heat capacity of the mixture at T = dTf [J/(mol·K)]:
//   Cp° = Σ x [B + C (D/T / sinh(D/T))² + E (F/T / cosh(F/T))²
//              + G (H/T / sinh(H/T))² + I (J/T / cosh(J/T))²] · CAL_TH
double Therm_CpiMolar(Therm* therm, NGParSTRUCT* ptNGPar) {
  return idealSums(therm, ptNGPar).Cp * therm->CAL_TH;
}

double Therm_coth(double x) { return 1.0 / std::tanh(x); }

// AGA 10 ideal-gas specific enthalpy at T = dTf [J/kg]:
//   h° = Σ x [A + B T + C D coth(D/T) − E F tanh(F/T) + G H coth(H/T) − I J tanh(J/T)]
//        · CAL_TH / M · 1000
double Therm_Ho(Therm* therm, NGParSTRUCT* ptNGPar) {
  return perMass(idealSums(therm, ptNGPar).H, therm, ptNGPar);
}

// AGA 10 ideal-gas specific entropy at T = dTf and the reference pressure, without the
// entropy of mixing [J/(kg·K)]:
//   s° = Σ x [K + B ln T + C (D/T coth(D/T) − ln sinh(D/T)) − E (F/T tanh(F/T) − ln cosh(F/T))
//             + G (H/T coth(H/T) − ln sinh(H/T)) − I (J/T tanh(J/T) − ln cosh(J/T))]
//        · CAL_TH / M · 1000
double Therm_So(Therm* therm, NGParSTRUCT* ptNGPar) {
  return perMass(idealSums(therm, ptNGPar).S, therm, ptNGPar);
}

// AGA 10 real-gas heat capacities, enthalpy and entropy at the flowing state, molar forms:
//   Cv = Cp° − R [1 + T ∫₀^ρ (2 ∂Z/∂T + T ∂²Z/∂T²) dδ/δ]
//   Cp = Cv + R (Z + T ∂Z/∂T)² / (Z + ρ ∂Z/∂ρ)
// written per unit mass [J/(kg·K)], with the enthalpy [J/kg] and entropy [J/(kg·K)].
void Therm_CprCvrHS(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail) {
  cprCvrHS(therm, ptNGPar, detail, false);
}

// AGA 10 properties at the flowing state; speed of sound [m/s] and isentropic exponent:
//   c² = k R T / M (Z + ρ ∂Z/∂ρ),   κ = ρ_mass c² / P
void Therm_Run(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail) {
  Detail_Run(detail, ptNGPar);
  cprCvrHS(therm, ptNGPar, detail, true);  // ∂Z/∂d at dDf with the flowing state
  ptNGPar->dk = ptNGPar->dCp / ptNGPar->dCv;
  const double c2 = soundSpeedSquared(ptNGPar->dk, ptNGPar->dTf, ptNGPar->dMrx, ptNGPar->dZf,
                                      ptNGPar->dDf, detail->ddZdD);  // [m²/s²]
  ptNGPar->dSOS = std::sqrt(c2);
  ptNGPar->dKappa = ptNGPar->dRhof * c2 / ptNGPar->dPf;
}

double Therm_H(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail) {
  return enthalpy(therm, ptNGPar, detail);
}

double Therm_S(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail) {
  double Hinc;
  return entropyAndHinc(therm, ptNGPar, detail, &Hinc, true);
}

void Therm_HS_Mode(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, double H, double S,
                   int bGuess) {
  CallerGas gas{therm, detail};
  pelorix::engine::stateOfEnthalpyAndEntropy(gas, *ptNGPar, H, S, bGuess != 0);
}
