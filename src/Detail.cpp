// AGA Report No. 8 (1994), DETAIL characterization method, the interface: the Detail object's
// functions map the object and the gas record onto the kernels of aga8_kernel.h. Molar heating
// values on the basis of ISO 6976.
#include "Detail.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "aga8_kernel.h"
#include "detail_fields.h"
#include "engine_layers.h"
#include "engine_reuse.h"

namespace {

using namespace pelorix::aga8;
using namespace pelorix::layer;
namespace engine = pelorix::engine;

constexpr double kPaPerMPa = 1.0e6;

// Ideal-gas molar calorific values [kJ/mol] on the basis of ISO 6976, by component; columns are
// the combustion reference temperatures 0 °C, 15 °C, 20 °C and 25 °C.
// clang-format off
constexpr double kHhvMol[][4] = {
//   i  component             0 °C      15 °C     20 °C     25 °C
    /*  0 methane          */ {  892.97,   891.56,   891.09,   890.63},
    /*  1 nitrogen         */ {       0,        0,        0,        0},
    /*  2 carbon dioxide   */ {       0,        0,        0,        0},
    /*  3 ethane           */ { 1564.34,  1562.14,  1561.41,  1560.69},
    /*  4 propane          */ { 2224.01,   2221.1,  2220.13,  2219.17},
    /*  5 water            */ {  45.074,    44.43,    44.22,   44.016},
    /*  6 hydrogen sulfide */ {  562.94,   562.38,   562.19,   562.01},
    /*  7 hydrogen         */ {  286.63,   286.15,   285.99,   285.83},
    /*  8 carbon monoxide  */ {   282.8,   282.91,   282.95,   282.98},
    /*  9 oxygen           */ {       0,        0,        0,        0},
    /* 10 isobutane        */ {  2874.2,  2870.58,  2869.38,   2868.2},
    /* 11 n-butane         */ { 2883.82,  2879.76,  2878.57,   2877.4},
    /* 12 isopentane       */ { 3535.98,  3531.68,  3530.24,  3528.83},
    /* 13 n-pentane        */ { 3542.89,   3538.6,  3537.17,  3535.77},
    /* 14 n-hexane         */ { 4203.23,  4198.24,  4196.58,  4194.95},
    /* 15 n-heptane        */ { 4862.87,  4857.18,  4855.29,  4853.43},
    /* 16 n-octane         */ {  5522.4,  5516.01,  5513.88,   5511.8},
    /* 17 n-nonane         */ { 6182.91,  6175.82,  6173.46,  6171.15},
    /* 18 n-decane         */ { 6842.69,   6834.9,  6832.31,  6829.77},
    /* 19 helium           */ {       0,        0,        0,        0},
    /* 20 argon            */ {       0,        0,        0,        0},
};
constexpr double kLhvMol[][4] = {
//   i  component             0 °C      15 °C     20 °C     25 °C
    /*  0 methane          */ {  802.82,   802.69,   802.65,    802.6},
    /*  1 nitrogen         */ {       0,        0,        0,        0},
    /*  2 carbon dioxide   */ {       0,        0,        0,        0},
    /*  3 ethane           */ { 1429.12,  1428.84,  1428.74,  1428.64},
    /*  4 propane          */ { 2043.71,  2043.37,  2043.23,  2043.11},
    /*  5 water            */ {       0,        0,        0,        0},
    /*  6 hydrogen sulfide */ {  517.87,   517.95,   517.97,   517.99},
    /*  7 hydrogen         */ {  241.56,   241.72,   241.76,   241.81},
    /*  8 carbon monoxide  */ {   282.8,   282.91,   282.95,   282.98},
    /*  9 oxygen           */ {       0,        0,        0,        0},
    /* 10 isobutane        */ { 2648.83,  2648.42,  2648.26,  2648.12},
    /* 11 n-butane         */ { 2658.45,   2657.6,  2657.45,  2657.32},
    /* 12 isopentane       */ { 3265.54,  3265.08,  3264.89,  3264.73},
    /* 13 n-pentane        */ { 3272.45,     3272,  3271.83,  3271.67},
    /* 14 n-hexane         */ { 3887.71,  3887.21,  3887.01,  3886.84},
    /* 15 n-heptane        */ { 4502.28,  4501.72,  4501.49,   4501.3},
    /* 16 n-octane         */ { 5116.73,  5116.11,  5115.87,  5115.66},
    /* 17 n-nonane         */ { 5732.17,  5731.49,  5731.22,  5730.99},
    /* 18 n-decane         */ { 6346.88,  6346.14,  6345.85,  6345.59},
    /* 19 helium           */ {       0,        0,        0,        0},
    /* 20 argon            */ {       0,        0,        0,        0},
};
// clang-format on
static_assert(sizeof kHhvMol / sizeof kHhvMol[0] == NUMBEROFCOMPONENTS, "21 superior values");
static_assert(sizeof kLhvMol / sizeof kLhvMol[0] == NUMBEROFCOMPONENTS, "21 inferior values");

// Combustion reference column of a reference-condition code; -1 when the code selects none.
int heatingValueColumn(int dCbtj) {
  switch (dCbtj) {
    case 0: return 0;  // 0 °C
    case 1: return 1;  // 15 °C
    case 2: return 2;  // 20 °C
    default: return -1;
  }
}

bool movedBeyond(double now, double before, double tolerance) {
  return std::fabs(now - before) > tolerance;
}

// The characterization step of a run: component selection, parameter lookup and mixture
// parameters. Returns the composition's cache id (0 without a cache) and tells in seenBefore
// whether the cache knew the composition.
uint64_t characterization(Detail* pDetail, NGParSTRUCT* ptNGPar, engine::Cache* cache,
                          bool* seenBefore) {
  *seenBefore = false;
  if (cache != nullptr) return engine::characterizeStep(pDetail, ptNGPar, cache, seenBefore);
  selectComponents(pDetail, ptNGPar);
  Detail_paramdl(pDetail);
  Detail_chardl(pDetail, ptNGPar);
  return 0;
}

// Detail_temp at the object's dT, through the cache when there is one.
void temperatureTermsStep(Detail* pDetail, engine::Cache* cache, uint64_t composition) {
  if (cache != nullptr)
    engine::temperatureStep(pDetail, cache, composition);
  else
    Detail_temp(pDetail);
}

// The density search of a run (Detail_ddetail) followed by Z at the density found; returns
// that Z.
double densityAndZ(Detail* pDetail, NGParSTRUCT* ptNGPar, engine::Cache* cache) {
  const LimitMode mode = limitMode(ptNGPar);
  // The composition of the terms the object holds, looked up once for the search and its entry.
  const uint64_t terms = cache != nullptr ? engine::termsComposition(pDetail, *cache) : 0;
  const engine::StateEntry* known =
      terms != 0 ? engine::heldState(pDetail, *cache, terms, mode) : nullptr;
  if (known != nullptr) {
    writeSearch(pDetail, ptNGPar, known->search);
    pDetail->dZ = known->Z;
    return known->Z;
  }
  const Coefficients c = objectCoefficients(pDetail);
  const DensitySearch s = searchDensity(c, pDetail->dU, pDetail->dP, mode);
  writeSearch(pDetail, ptNGPar, s);
  const double Z = evaluate(c, pDetail->dRho, kZ).Z;
  pDetail->dZ = Z;
  if (terms != 0) engine::keepState(pDetail, cache, terms, mode, s, Z);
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

}  // namespace

namespace pelorix::layer {

// Compressibility factors, molar and mass densities at base and flowing conditions, the
// supercompressibility factor Fpv = sqrt(Zb/Zf) and the relative densities. The mixture is
// recharacterized and each state recomputed only when its inputs moved or an update is forced.
// The first failed density search of a run is the one the run reports. The run consults the
// cache cacheOf() gives, asked for only when a step is due.
namespace {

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

// The steps of a run, each when its inputs moved or an update is forced, with the cache given.
void runSteps(Detail* pDetail, NGParSTRUCT* ptNGPar, engine::Cache* cache) {
  const bool callerObject = cache != nullptr && cache->callerObject;

  // Cache ids of the composition for the flowing and the base state (0: no reuse). In a
  // caller's object's cache a composition seen for the first time keeps no base state: a new
  // reading pays only for the entries of its flowing state, which the AGA 10 properties of the
  // same state reuse; there, with the flag cleared, the composition the object holds is looked
  // up only when a step needs it.
  uint64_t composition = 0;
  uint64_t baseComposition = 0;
  bool known = cache == nullptr;
  if (ptNGPar->bForceUpdate == 1) {
    bool seenBefore;
    composition = characterization(pDetail, ptNGPar, cache, &seenBefore);
    baseComposition = (seenBefore || !callerObject) ? composition : 0;
    known = true;
  } else if (cache != nullptr && !callerObject) {
    composition = baseComposition = engine::heldComposition(pDetail, *cache);
    known = true;
  }
  const auto lookUp = [&] {
    if (!known) composition = baseComposition = engine::heldComposition(pDetail, *cache);
    known = true;
  };

  int32_t baseFailure = 0;
  if (movedBeyond(ptNGPar->dPb, pDetail->dOldPb, P_CHG_TOL) ||
      movedBeyond(ptNGPar->dTb, pDetail->dOldTb, T_CHG_TOL) || ptNGPar->bForceUpdate == 1) {
    pDetail->dP = ptNGPar->dPb / kPaPerMPa;
    pDetail->dT = ptNGPar->dTb;
    // A base state found in the cache needs no temperature terms at the base temperature:
    // the flowing step that always follows replaces them.
    lookUp();
    const engine::StateEntry* stored =
        baseComposition != 0
            ? engine::baseState(pDetail, *cache, baseComposition, limitMode(ptNGPar))
            : nullptr;
    double Zb;
    if (stored != nullptr) {
      writeSearch(pDetail, ptNGPar, stored->search);
      pDetail->dZ = stored->Z;
      Zb = stored->Z;
    } else {
      temperatureTermsStep(pDetail, cache, baseComposition);
      Zb = densityAndZ(pDetail, ptNGPar, cache);
    }
    if (ptNGPar->lStatus == MAX_NUM_OF_ITERATIONS_EXCEEDED ||
        ptNGPar->lStatus == NEGATIVE_DENSITY_DERIVATIVE)
      baseFailure = ptNGPar->lStatus;
    ptNGPar->dDb = pDetail->dRho;
    ptNGPar->dZb = Zb;
    pDetail->dRhoTP = pDetail->dP * ptNGPar->dMrx / (ptNGPar->dZb * RGASKJ * pDetail->dT);
    Detail_relativedensity(pDetail, ptNGPar);
    ptNGPar->dRhob = pDetail->dRhoTP;
    pDetail->dOldTb = ptNGPar->dTb;
    pDetail->dOldPb = ptNGPar->dPb;
    ptNGPar->bForceUpdate = 1;
  }

  pDetail->dP = ptNGPar->dPf / kPaPerMPa;
  pDetail->dT = ptNGPar->dTf;
  if (movedBeyond(ptNGPar->dTf, pDetail->dOldTf, T_CHG_TOL) || ptNGPar->bForceUpdate == 1) {
    lookUp();
    temperatureTermsStep(pDetail, cache, composition);
    ptNGPar->bForceUpdate = 1;
  }
  if (movedBeyond(ptNGPar->dPf, pDetail->dOldPf, P_CHG_TOL) || ptNGPar->bForceUpdate == 1) {
    const double Zf = densityAndZ(pDetail, ptNGPar, cache);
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

template <class CacheOf>
void runCycle(Detail* pDetail, NGParSTRUCT* ptNGPar, CacheOf cacheOf) {
  const int bCompChange = compositionChange(pDetail, ptNGPar);
  ptNGPar->bForceUpdate = (ptNGPar->bForceUpdate != 0 || bCompChange == 1) ? 1 : 0;

  // A run that recomputes nothing (only Fpv) consults no cache.
  if (ptNGPar->bForceUpdate == 0 && !movedBeyond(ptNGPar->dPb, pDetail->dOldPb, P_CHG_TOL) &&
      !movedBeyond(ptNGPar->dTb, pDetail->dOldTb, T_CHG_TOL) &&
      !movedBeyond(ptNGPar->dTf, pDetail->dOldTf, T_CHG_TOL) &&
      !movedBeyond(ptNGPar->dPf, pDetail->dOldPf, P_CHG_TOL)) {
    pDetail->dP = ptNGPar->dPf / kPaPerMPa;
    pDetail->dT = ptNGPar->dTf;
    supercompressibility(ptNGPar);
    return;
  }
  runSteps(pDetail, ptNGPar, cacheOf());
}

}  // namespace

void detailRun(Detail* pDetail, NGParSTRUCT* ptNGPar, engine::Cache* cache) {
  runCycle(pDetail, ptNGPar, [cache] { return cache; });
}

// Z, ∂Z/∂T and ∂²Z/∂T² at density d, left in the object as Detail_zdetail, Detail_dZdT and
// Detail_d2ZdT2 called in this order leave them; Cu holds the products C·u of the object's terms.
void detailFinalDerivatives(Detail* pDetail, const double* Cu, double d, bool withDzdD) {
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

}  // namespace pelorix::layer

extern "C" {

Detail* Detail_Construct(void) {
  Detail* pDetail = static_cast<Detail*>(std::malloc(sizeof(Detail)));
  if (pDetail == nullptr) return nullptr;
  std::memset(pDetail, 0, sizeof(Detail));
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) pDetail->aiCID[i] = -1;
  // The tables as Detail_table loads them, without voiding what other objects keep.
  loadTables(pDetail);
  engine::forgetObject(pDetail);  // an earlier object may have had this address
  return pDetail;
}

void Detail_Destroy(Detail* pDetail) {
  if (pDetail != nullptr) engine::forgetObject(pDetail);
  std::free(pDetail);
}

int Detail_table(Detail* pDetail) {
  if (pDetail == nullptr) return -1;
  loadTables(pDetail);
  // Results kept with the tables an object held before are void.
  engine::detailTablesLoaded();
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
    pDetail->dFi[p] = (c == 7) ? 1.0 : 0.0;  // hydrogen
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

// The run reuses results through the calling thread's cache of the object.
void Detail_Run(Detail* pDetail, NGParSTRUCT* ptNGPar) {
  pelorix::layer::runCycle(pDetail, ptNGPar, [pDetail] { return engine::objectCache(pDetail); });
}

// Relative densities at base conditions: ideal Gi = M / M_air, real Gr = Gi·Z_air / Zb, with
// Z_air = 1 + P·B_air / (R T) and B_air = 0.000591 T - 0.12527 - 6.62e-7 T²   [dm³/mol]
void Detail_relativedensity(const Detail* pDetail, NGParSTRUCT* ptNGPar) {
  constexpr double dMWair = 28.96256;  // molar mass of air [g/mol]
  const double T = ptNGPar->dTb;
  const double P = pDetail->dP;
  const double dBX = T * 0.000591 - 0.12527 - T * 6.62e-7 * T;
  const double dZa = 1.0 + P * dBX / (T * RGASKJ);
  ptNGPar->dRD_Ideal = ptNGPar->dMrx / dMWair;
  ptNGPar->dRD_Real = ptNGPar->dRD_Ideal * (dZa / ptNGPar->dZb);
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
  const int column = heatingValueColumn(ptNGPar->dCbtj);
  if (column < 0) return;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    ptNGPar->dHhvMol = ptNGPar->dHhvMol + kHhvMol[i][column] * ptNGPar->adMixture[i];
    ptNGPar->dLhvMol = ptNGPar->dLhvMol + kLhvMol[i][column] * ptNGPar->adMixture[i];
  }
}

}  // extern "C"
