// The reuse of the AGA 8 and AGA 10 objects: the steps of the AGA 8 run cycle and of the AGA 10
// properties that consult an object's cache (the engine's for its own objects, the thread's
// cache of a caller's object otherwise). Each step restores what the
// interface function it stands for would write, or computes it with the kernels and keeps it.
#include "engine_reuse.h"

#include <cstring>

#include "detail_fields.h"
#include "engine_layers.h"

namespace pelorix::engine {

using namespace pelorix::aga8;
using namespace pelorix::layer;

const TemperatureTerms* heldTerms(const Detail* pDetail, const Cache& cache) {
  if (cache.objectTermsComposition == 0 || cache.objectTermsComposition != cache.objectComposition)
    return nullptr;
  const TemperatureTerms* t =
      findTemperature(cache, cache.objectTermsComposition, cache.objectTterms);
  // Every formation of temperature terms rewrites B and its derivatives with all of C(n).
  if (t == nullptr || !sameKey(pDetail->dB, t->virial.B) ||
      !sameKey(pDetail->ddBdT, t->virial.dBdT) ||
      !sameKey(pDetail->dd2BdT2, t->virial.d2BdT2) ||
      !sameKey(pDetail->adFn[kFirstDensityTerm], t->C[kFirstDensityTerm]) ||
      !sameKey(pDetail->adFn[kNumTerms - 1], t->C[kNumTerms - 1]) ||
      !sameKey(pDetail->dKp3, t->K3) || !sameKey(pDetail->dF, t->F))
    return nullptr;
  return t;
}

uint64_t termsComposition(const Detail* pDetail, const Cache& cache) {
  return heldTerms(pDetail, cache) != nullptr ? cache.objectTermsComposition : 0;
}

namespace {

// True when the object's mixture parameters are still those of m (nothing else characterized
// another mixture into it since).
bool holdsMixture(const Detail* pDetail, const Mixture& m) {
  return pDetail->iNCC == m.n && sameKey(pDetail->dKp3, m.K3) &&
         sameKey(pDetail->dU, m.U) && sameKey(pDetail->dW, m.G) &&
         sameKey(pDetail->dQp2, m.Q2) && sameKey(pDetail->dF, m.F) &&
         sameKeys(pDetail->adBcoef, m.Bcoef, kNumVirialTerms) &&
         sameKeys(pDetail->dXi, m.x, m.n);
}

}  // namespace

// Cache id of the characterization the object holds, 0 when the cache does not know it.
uint64_t heldComposition(const Detail* pDetail, const Cache& cache) {
  for (const CompositionEntry& e : cache.compositions.entry)
    if (e.id != 0 && e.id == cache.objectComposition && holdsMixture(pDetail, e.mixture))
      return e.id;
  return 0;
}

// The characterization step of a run: component selection, parameter lookup and mixture
// parameters; a composition seen before takes its mixture parameters from the cache, and one
// the object holds already writes only the record's part. Returns the composition's cache id.
uint64_t characterizeStep(Detail* pDetail, NGParSTRUCT* ptNGPar, Cache* cache, bool* seenBefore) {
  const CompositionEntry* e = findComposition(*cache, ptNGPar->adMixture);
  *seenBefore = e != nullptr;
  if (e != nullptr && e->id == cache->objectComposition && holdsMixture(pDetail, e->mixture)) {
    // The object holds this characterization already: only the record's part is written.
    ptNGPar->dMrx = e->mixture.Mr;
    ptNGPar->dHhvMol = 0.0;
    ptNGPar->dLhvMol = 0.0;
    return e->id;
  }
  selectComponents(pDetail, ptNGPar);
  Detail_paramdl(pDetail);
  if (e == nullptr) {
    const Mixture m = characterize(objectComponents(pDetail), pDetail->adAn);
    e = storeComposition(*cache, ptNGPar->adMixture, m);
  }
  writeCharacterization(pDetail, ptNGPar, e->mixture);
  cache->objectComposition = e->id;
  cache->objectTermsComposition = 0;
  return e->id;
}

// Detail_temp at the object's dT; temperature terms of a composition and temperature seen
// before come from the cache.
void temperatureStep(Detail* pDetail, Cache* cache, uint64_t composition) {
  if (composition == 0) {
    Detail_temp(pDetail);
    cache->objectTermsComposition = 0;
    return;
  }
  const TemperatureTerms* t = findTemperature(*cache, composition, pDetail->dT);
  if (t == nullptr) {
    const CompositionEntry* e = nullptr;
    for (const CompositionEntry& c : cache->compositions.entry)
      if (c.id == composition) e = &c;
    if (e == nullptr) {
      Detail_temp(pDetail);
      cache->objectTermsComposition = 0;
      return;
    }
    t = storeTemperature(*cache, composition, e->mixture, pDetail->dT, pDetail->adAn,
                         pDetail->adUn);
  }
  writeTemperatureTerms(pDetail, *t);
  cache->objectTermsComposition = composition;
  cache->objectTterms = pDetail->dT;
}

const StateEntry* heldState(const Detail* pDetail, const Cache& cache, uint64_t composition,
                            LimitMode mode) {
  return findState(cache, composition, cache.objectTterms, pDetail->dT, pDetail->dP, mode);
}

const StateEntry* baseState(const Detail* pDetail, const Cache& cache, uint64_t composition,
                            LimitMode mode) {
  return findState(cache, composition, pDetail->dT, pDetail->dT, pDetail->dP, mode);
}

void keepState(const Detail* pDetail, Cache* cache, uint64_t composition, LimitMode mode,
               const DensitySearch& s, double Z) {
  StateEntry e;
  e.composition = composition;
  e.Tterms = cache->objectTterms;
  e.T = pDetail->dT;
  e.P = pDetail->dP;
  e.mode = mode;
  e.search = s;
  e.Z = Z;
  storeState(*cache, e);
}

aga10::IdealGasSums idealSums(const aga10::IdealGasTable& table, const ThermTables& tables,
                              const NGParSTRUCT* ptNGPar, Cache* cache) {
  const aga10::IdealGasSums* known = findIdeal(*cache, tables, ptNGPar->adMixture, ptNGPar->dTf);
  if (known != nullptr) return *known;
  const aga10::IdealGasSums sums = aga10::idealGasSums(table, ptNGPar->adMixture, ptNGPar->dTf);
  storeIdeal(*cache, tables, ptNGPar->adMixture, ptNGPar->dTf, sums);
  return sums;
}

double mixing(const NGParSTRUCT* ptNGPar, Cache* cache) {
  CompositionEntry* e = findComposition(*cache, ptNGPar->adMixture);
  if (e == nullptr) return aga10::mixingSum(ptNGPar->adMixture);
  if (!e->hasMixing) {
    e->mixing = aga10::mixingSum(ptNGPar->adMixture);
    e->hasMixing = true;
  }
  return e->mixing;
}

namespace {

// The object's temperature terms as the quadrature reads them: the cached ones with their
// products C·u when the object holds them, else formed from the object's fields into Cu.
struct HeldCoefficients {
  Coefficients c;
  uint64_t composition;  // 0 when the cache does not know the terms
  double Tterms;
};

HeldCoefficients heldCoefficients(const Detail* detail, const Cache& cache, double* Cu) {
  HeldCoefficients h{objectCoefficients(detail), 0, 0.0};
  const TemperatureTerms* t = heldTerms(detail, cache);
  if (t != nullptr) {
    h.c.Cu = t->Cu;
    h.c.keep = t->keep;
    h.composition = cache.objectTermsComposition;
    h.Tterms = cache.objectTterms;
  } else {
    temperatureProducts(detail->adFn, detail->adUn, Cu);
    h.c.Cu = Cu;
  }
  return h;
}

}  // namespace

aga10::Departures departureSums(const aga10::Quadrature& q, const ThermTables& tables,
                                Detail* detail, double rho, aga10::Integrands needed,
                                bool finish, Cache* cache, bool withDzdD) {
  double Cu[kNumTerms];
  const HeldCoefficients h = heldCoefficients(detail, *cache, Cu);
  const aga10::Departures* known =
      h.composition != 0
          ? findDepartures(*cache, tables, h.composition, h.Tterms, h.c.T, rho, needed)
          : nullptr;
  aga10::Departures sums;
  if (known != nullptr) {
    sums = *known;
  } else {
    sums = aga10::departures(q, h.c, rho, needed);
    if (h.composition != 0)
      storeDepartures(*cache, {h.composition, tables, h.Tterms, h.c.T, rho, needed, sums});
  }
  if (finish) detailFinalDerivatives(detail, h.c.Cu, rho, withDzdD);
  return sums;
}

void flowingStateDerivatives(Detail* detail, double rho, Cache* cache) {
  double Cu[kNumTerms];
  detailFinalDerivatives(detail, heldCoefficients(detail, *cache, Cu).c.Cu, rho);
}

}  // namespace pelorix::engine
