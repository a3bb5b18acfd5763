// AGA Report No. 8 (1994), DETAIL characterization method, the interface: the Detail object's
// functions map the object and the gas record onto the AGA 8 kernel. Molar heating
// values on the basis of ISO 6976.
#include "Detail.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "../kernel/aga8.h"
#include "../kernel/constants.h"
#include "../kernel/heating_values.h"
#include "detail_fields.h"

namespace {

using namespace pelorix::aga8;
using namespace pelorix::api;
using pelorix::kernel::kPaPerMPa;

bool movedBeyond(double now, double before, double tolerance) {
  return std::fabs(now - before) > tolerance;
}

// The density search of a run (Detail_ddetail) followed by Z at the density found; returns
// that Z.
double densityAndZ(Detail* pDetail, NGParSTRUCT* ptNGPar) {
  const Coefficients c = objectCoefficients(pDetail);
  const DensitySearch s = searchDensity(c, pDetail->dU, pDetail->dP, limitMode(ptNGPar));
  writeSearch(pDetail, ptNGPar, s);
  const double Z = evaluate(c, pDetail->dRho, kZ).Z;
  pDetail->dZ = Z;
  return Z;
}

// Fills a work array entries 12..57.
void writeWork(Detail* pDetail, const double* fx) {
  std::memcpy(pDetail->fx + kFirstDensityTerm, fx + kFirstDensityTerm,
              sizeof(double) * kNumDensityTerms);
}

// Tables 4 and 6 into the object.
void loadTables(Detail* pDetail) {
  for (int n = 0; n < kNumTerms; ++n) {
    pDetail->adAn[n] = kAga8Table4[n].a;
    pDetail->adUn[n] = kAga8Table4[n].u;
  }
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    for (int j = 0; j < NUMBEROFCOMPONENTS; ++j) {
      const double v = (j >= i) ? 1.0 : 0.0;  // upper triangle only
      pDetail->adTable6Eij[i][j] = v;
      pDetail->adTable6Uij[i][j] = v;
      pDetail->adTable6Kij[i][j] = v;
      pDetail->adTable6Gij[i][j] = v;
    }
  }
  for (const Table6Row& row : kAga8Table6) {
    pDetail->adTable6Eij[row.i][row.j] = row.Estar;
    pDetail->adTable6Uij[row.i][row.j] = row.U;
    pDetail->adTable6Kij[row.i][row.j] = row.K;
    pDetail->adTable6Gij[row.i][row.j] = row.Gstar;
  }
}

// Compressibility factors, molar and mass densities at base and flowing conditions, the
// supercompressibility factor Fpv = sqrt(Zb/Zf) and the relative densities. The mixture is
// recharacterized and each state recomputed only when its inputs moved or an update is forced.
// The first failed density search of a run is the one the run reports. Everything is computed
// from the object's own fields.

// Detail_compositionchange: 1 when the fractions differ from those of the last run, which are
// then stored with their signature Σ (i+2)·x(i); 0 otherwise.
inline int compositionChange(Detail* pDetail, const NGParSTRUCT* ptNGPar) {
  bool changed = false;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i)
    changed |= !(ptNGPar->adMixture[i] == pDetail->adLastMixture[i]);
  if (!changed) return 0;  // the stored signature belongs to the stored fractions
  double dMixID = 0.0;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) dMixID = dMixID + (i + 2) * ptNGPar->adMixture[i];
  pDetail->dOldMixID = dMixID;
  std::memcpy(pDetail->adLastMixture, ptNGPar->adMixture, sizeof pDetail->adLastMixture);
  return 1;
}

// Fpv = sqrt(Zb/Zf) of a run's record.
void supercompressibility(NGParSTRUCT* ptNGPar) {
  if (ptNGPar->dZb > 0.0 && ptNGPar->dZf > 0.0) {
    ptNGPar->dFpv = std::sqrt(ptNGPar->dZb / ptNGPar->dZf);
    return;
  }
  ptNGPar->lStatus = GENERAL_CALCULATION_FAILURE;
  ptNGPar->bForceUpdate = 0;
}

// The base state of a run; returns the status of a failed density search, else 0.
int32_t baseStep(Detail* pDetail, NGParSTRUCT* ptNGPar) {
  pDetail->dP = ptNGPar->dPb / kPaPerMPa;
  pDetail->dT = ptNGPar->dTb;
  Detail_temp(pDetail);
  const double Zb = densityAndZ(pDetail, ptNGPar);
  const int32_t failure = (ptNGPar->lStatus == MAX_NUM_OF_ITERATIONS_EXCEEDED ||
                           ptNGPar->lStatus == NEGATIVE_DENSITY_DERIVATIVE)
                              ? ptNGPar->lStatus
                              : 0;
  ptNGPar->dDb = pDetail->dRho;
  ptNGPar->dZb = Zb;
  pDetail->dRhoTP = pDetail->dP * ptNGPar->dMrx / (ptNGPar->dZb * RGASKJ * pDetail->dT);
  Detail_relativedensity(pDetail, ptNGPar);
  ptNGPar->dRhob = pDetail->dRhoTP;
  pDetail->dOldTb = ptNGPar->dTb;
  pDetail->dOldPb = ptNGPar->dPb;
  ptNGPar->bForceUpdate = 1;
  return failure;
}

// The steps of a run, each when its inputs moved or an update is forced.
void runSteps(Detail* pDetail, NGParSTRUCT* ptNGPar) {
  if (ptNGPar->bForceUpdate == 1) {
    selectComponents(pDetail, ptNGPar);
    Detail_paramdl(pDetail);
    Detail_chardl(pDetail, ptNGPar);
  }
  int32_t baseFailure = 0;
  if (movedBeyond(ptNGPar->dPb, pDetail->dOldPb, P_CHG_TOL) ||
      movedBeyond(ptNGPar->dTb, pDetail->dOldTb, T_CHG_TOL) || ptNGPar->bForceUpdate == 1)
    baseFailure = baseStep(pDetail, ptNGPar);

  pDetail->dP = ptNGPar->dPf / kPaPerMPa;
  pDetail->dT = ptNGPar->dTf;
  if (movedBeyond(ptNGPar->dTf, pDetail->dOldTf, T_CHG_TOL) || ptNGPar->bForceUpdate == 1) {
    Detail_temp(pDetail);
    ptNGPar->bForceUpdate = 1;
  }
  if (movedBeyond(ptNGPar->dPf, pDetail->dOldPf, P_CHG_TOL) || ptNGPar->bForceUpdate == 1) {
    const double Zf = densityAndZ(pDetail, ptNGPar);
    if (baseFailure != 0) ptNGPar->lStatus = baseFailure;
    ptNGPar->dDf = pDetail->dRho;
    ptNGPar->dZf = Zf;
    pDetail->dRhoTP = pDetail->dP * ptNGPar->dMrx / (ptNGPar->dZf * RGASKJ * pDetail->dT);
    ptNGPar->dRhof = pDetail->dRhoTP;
    pDetail->dOldTf = ptNGPar->dTf;
    pDetail->dOldPf = ptNGPar->dPf;
  }
  supercompressibility(ptNGPar);
}

void runCycle(Detail* pDetail, NGParSTRUCT* ptNGPar) {
  const int bCompChange = compositionChange(pDetail, ptNGPar);
  ptNGPar->bForceUpdate = (ptNGPar->bForceUpdate != 0 || bCompChange == 1) ? 1 : 0;
  if (ptNGPar->bForceUpdate == 0 && !movedBeyond(ptNGPar->dPb, pDetail->dOldPb, P_CHG_TOL) &&
      !movedBeyond(ptNGPar->dTb, pDetail->dOldTb, T_CHG_TOL) &&
      !movedBeyond(ptNGPar->dTf, pDetail->dOldTf, T_CHG_TOL) &&
      !movedBeyond(ptNGPar->dPf, pDetail->dOldPf, P_CHG_TOL)) {
    pDetail->dP = ptNGPar->dPf / kPaPerMPa;
    pDetail->dT = ptNGPar->dTf;
    supercompressibility(ptNGPar);
    return;
  }
  runSteps(pDetail, ptNGPar);
}

}  // namespace

namespace pelorix::api {

// Z, ∂Z/∂T and ∂²Z/∂T² at density d, left in the object as Detail_zdetail, Detail_dZdT and
// Detail_d2ZdT2 called in this order leave them. With withDzdD also ∂Z/∂d in ddZdD, from the
// same powers of the reduced density (Detail_dZdD at d called before them leaves the same).
void detailFinalDerivatives(Detail* pDetail, double d, bool withDzdD) {
  double Cu[kNumTerms];
  temperatureProducts(pDetail->adFn, pDetail->adUn, Cu);
  Coefficients c = objectCoefficients(pDetail);
  c.Cu = Cu;
  DerivativeCoefficients fx;
  const Evaluation e = evaluate(c, d, kZ | kdZdT | kd2ZdT2 | (withDzdD ? kdZdD : 0u), &fx);
  if (withDzdD) pDetail->ddZdD = e.dZdD;
  pDetail->dZ = e.Z;
  pDetail->ddZdT = e.dZdT;
  pDetail->dd2ZdT2 = e.d2ZdT2;
  writeWork(pDetail, fx.second);
}

}  // namespace pelorix::api

extern "C" {

Detail* Detail_Construct(void) {
  Detail* pDetail = static_cast<Detail*>(std::malloc(sizeof(Detail)));
  if (pDetail == nullptr) return nullptr;
  std::memset(pDetail, 0, sizeof(Detail));
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) pDetail->aiCID[i] = -1;
  // The tables as Detail_table loads them, without voiding what other objects keep.
  loadTables(pDetail);
  return pDetail;
}

void Detail_Destroy(Detail* pDetail) {
  std::free(pDetail);
}

int Detail_table(Detail* pDetail) {
  if (pDetail == nullptr) return -1;
  loadTables(pDetail);
  return 0;
}

// A composition is new when any of the 21 fractions differs from the one stored (a NaN entry
// always differs). The signature Σ (i + 2)·x_i is kept beside the fractions.
int Detail_compositionchange(Detail* pDetail, const NGParSTRUCT* ptNGPar) {
  return compositionChange(pDetail, ptNGPar);
}

void Detail_paramdl(Detail* pDetail) {
  for (int c = 0; c < NUMBEROFCOMPONENTS; ++c) {
    pDetail->adTable5Qi[c] = kAga8Table5[c].Q;
    pDetail->adTable5Fi[c] = kAga8Table5[c].F;
    pDetail->adTable5Si[c] = kAga8Table5[c].S;
    pDetail->adTable5Wi[c] = kAga8Table5[c].W;
  }
  const int n = pDetail->iNCC;
  for (int p = 0; p < n; ++p) {
    const int c = pDetail->aiCID[p];
    pDetail->dMri[p] = kAga8Table5[c].M;
    pDetail->dKi[p] = kAga8Table5[c].K;
    pDetail->dGi[p] = kAga8Table5[c].G;
    pDetail->dEi[p] = kAga8Table5[c].E;
    pDetail->dQi[p] = pDetail->adTable5Qi[c];
    pDetail->dFi[p] = (c == pelorix::kernel::kHydrogen) ? 1.0 : 0.0;
    pDetail->dSi[p] = pDetail->adTable5Si[c];
    pDetail->dWi[p] = pDetail->adTable5Wi[c];
  }
  for (int p = 0; p < n; ++p) {
    const int cp = pDetail->aiCID[p];
    for (int q = p; q < n; ++q) {
      const int cq = pDetail->aiCID[q];
      pDetail->dUij[p][q] = pDetail->adTable6Uij[cp][cq];
      pDetail->dKij[p][q] = pDetail->adTable6Kij[cp][cq];
      pDetail->dEij[p][q] = pDetail->adTable6Eij[cp][cq];
      pDetail->dGij[p][q] = pDetail->adTable6Gij[cp][cq];
    }
  }
}

void Detail_chardl(Detail* pDetail, NGParSTRUCT* ptNGPar) {
  writeCharacterization(pDetail, ptNGPar, characterize(objectComponents(pDetail), pDetail->adAn));
}

void Detail_bvir(Detail* pDetail) {
  const Virial v = secondVirial(pDetail->adBcoef, pDetail->adUn, pDetail->dT);
  pDetail->dB = v.B;
  pDetail->ddBdT = v.dBdT;
  pDetail->dd2BdT2 = v.d2BdT2;
}

void Detail_temp(Detail* pDetail) {
  Detail_bvir(pDetail);
  densityCoefficients(pDetail->adAn, pDetail->dT, pDetail->dU, pDetail->dF, pDetail->dQp2,
                      pDetail->dW, pDetail->adFn);
}

double Detail_zdetail(Detail* pDetail, double d) {
  pDetail->dZ = evaluate(objectCoefficients(pDetail), d, kZ).Z;
  return pDetail->dZ;
}

void Detail_pdetail(Detail* pDetail, double dD) {
  const Pressure p = pressure(objectCoefficients(pDetail), dD);
  pDetail->dZ = p.Z;
  pDetail->dPCalc = p.P;
}

void Detail_ddetail(Detail* pDetail, NGParSTRUCT* ptNGPar) {
  writeSearch(pDetail, ptNGPar,
              searchDensity(objectCoefficients(pDetail), pDetail->dU, pDetail->dP,
                            limitMode(ptNGPar)));
}

void Detail_braket(Detail* pDetail, NGParSTRUCT* ptNGPar) {
  DensitySearch s = bracketDensity(objectCoefficients(pDetail), pDetail->dU, pDetail->dP,
                                   limitMode(ptNGPar));
  if (s.bracketed) s.rho = pDetail->dRho;  // a bracket found leaves the density as it was
  writeSearch(pDetail, ptNGPar, s);
}

void Detail_Run(Detail* pDetail, NGParSTRUCT* ptNGPar) { runCycle(pDetail, ptNGPar); }

// Relative densities at base conditions (AGA 8, with the second virial coefficient of air).
void Detail_relativedensity(const Detail* pDetail, NGParSTRUCT* ptNGPar) {
  const RelativeDensity rd = relativeDensity(ptNGPar->dMrx, ptNGPar->dZb, ptNGPar->dTb, pDetail->dP);
  ptNGPar->dRD_Ideal = rd.ideal;
  ptNGPar->dRD_Real = rd.real;
}

double Detail_dZdT(Detail* pDetail, double d) {
  double Cu[kNumTerms];
  temperatureProducts(pDetail->adFn, pDetail->adUn, Cu);
  Coefficients c = objectCoefficients(pDetail);
  c.Cu = Cu;
  DerivativeCoefficients fx;
  pDetail->ddZdT = evaluate(c, d, kdZdT, &fx).dZdT;
  writeWork(pDetail, fx.first);
  return pDetail->ddZdT;
}

double Detail_d2ZdT2(Detail* pDetail, double d) {
  DerivativeCoefficients fx;
  pDetail->dd2ZdT2 = evaluate(objectCoefficients(pDetail), d, kd2ZdT2, &fx).d2ZdT2;
  writeWork(pDetail, fx.second);
  return pDetail->dd2ZdT2;
}

double Detail_dZdD(Detail* pDetail, double d) {
  pDetail->ddZdD = evaluate(objectCoefficients(pDetail), d, kdZdD).dZdD;
  writeWork(pDetail, pDetail->adFn);
  return pDetail->ddZdD;
}

// Molar superior and inferior heating values: Hs = Σ x_i Hs_i, Hi = Σ x_i Hi_i   [kJ/mol],
// added onto the record's values with the fractions as they stand.
void Detail_dhvMol(Detail* /*pDetail*/, NGParSTRUCT* ptNGPar) {
  pelorix::heating::addMolarHeatingValues(ptNGPar->dCbtj, ptNGPar->adMixture, &ptNGPar->dHhvMol,
                                          &ptNGPar->dLhvMol);
}

}  // extern "C"
