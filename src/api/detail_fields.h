// The AGA 8 object of the interface as the kernels see it: views of its fields and the fields
// that each kernel result fills, exactly as the interface functions leave them.
#ifndef PELORIX_SRC_API_DETAIL_FIELDS_H
#define PELORIX_SRC_API_DETAIL_FIELDS_H

#include <cstring>

#include "Detail.h"
#include "../kernel/aga8.h"

namespace pelorix::api {

using aga8::Coefficients;
using aga8::ComponentView;
using aga8::DensitySearch;
using aga8::LimitMode;
using aga8::Mixture;
using aga8::TemperatureTerms;
using aga8::kFirstDensityTerm;
using aga8::kNumDensityTerms;

// The object's current temperature terms as the kernels read them (no products C·u).
inline Coefficients objectCoefficients(const Detail* pDetail) {
  return {pDetail->dT,
          pDetail->dKp3,
          pDetail->dF,
          {pDetail->dB, pDetail->ddBdT, pDetail->dd2BdT2},
          pDetail->adFn,
          nullptr,
          pDetail->adUn,
          nullptr};
}

inline ComponentView objectComponents(const Detail* pDetail) {
  return {pDetail->iNCC, pDetail->dXi,  pDetail->dMri, pDetail->dEi,  pDetail->dKi,
          pDetail->dGi,  pDetail->dQi,  pDetail->dFi,  pDetail->dSi,  pDetail->dWi,
          pDetail->dEij, pDetail->dUij, pDetail->dKij, pDetail->dGij};
}

// Selects the components present (fraction > 0) into the compacted position list.
inline void selectComponents(Detail* pDetail, const NGParSTRUCT* ptNGPar) {
  pDetail->iNCC = aga8::presentComponents(ptNGPar->adMixture, pDetail->aiCID, pDetail->dXi);
}

// What Detail_chardl leaves in the object and the record for a characterization m.
inline void writeCharacterization(Detail* pDetail, NGParSTRUCT* ptNGPar, const Mixture& m) {
  std::memcpy(pDetail->dXi, m.x, sizeof(double) * static_cast<size_t>(m.n));
  std::memcpy(pDetail->adBcoef, m.Bcoef, sizeof pDetail->adBcoef);
  ptNGPar->dMrx = m.Mr;
  pDetail->dW = m.G;
  pDetail->dF = m.F;
  pDetail->dKp3 = m.K3;
  pDetail->dU = m.U;
  pDetail->dQp2 = m.Q2;
  ptNGPar->dHhvMol = 0.0;
  ptNGPar->dLhvMol = 0.0;
}

// What Detail_temp leaves in the object for temperature terms t.
inline void writeTemperatureTerms(Detail* pDetail, const TemperatureTerms& t) {
  pDetail->dB = t.virial.B;
  pDetail->ddBdT = t.virial.dBdT;
  pDetail->dd2BdT2 = t.virial.d2BdT2;
  std::memcpy(pDetail->adFn + kFirstDensityTerm, t.C + kFirstDensityTerm,
              sizeof(double) * kNumDensityTerms);
}

// What Detail_ddetail leaves in the object and the record for a search s.
inline void writeSearch(Detail* pDetail, NGParSTRUCT* ptNGPar, const DensitySearch& s) {
  pDetail->dRho = s.rho;
  if (s.bracketed) {
    pDetail->dRhoL = s.rhoL;
    pDetail->dPRhoL = s.pRhoL;
    pDetail->dRhoH = s.rhoH;
    pDetail->dPRhoH = s.pRhoH;
  }
  if (s.evaluated) {
    pDetail->dPCalc = s.pCalc;
    pDetail->dZ = s.zCalc;
  }
  ptNGPar->lStatus = s.status;
}

inline LimitMode limitMode(const NGParSTRUCT* ptNGPar) {
  return ptNGPar->lStatus == MAX_DENSITY_IN_BRAKET_EXCEEDED ? LimitMode::kPastLimit
                                                            : LimitMode::kNormal;
}

// Z, ∂Z/∂T and ∂²Z/∂T² at density d left in the object, as Detail_zdetail, Detail_dZdT and
// Detail_d2ZdT2 called in this order leave them; with withDzdD also ∂Z/∂d in ddZdD.
void detailFinalDerivatives(Detail* pDetail, double d, bool withDzdD = false);

}  // namespace pelorix::api

#endif  // PELORIX_SRC_API_DETAIL_FIELDS_H
