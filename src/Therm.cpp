// AGA Report No. 10 (2003), the interface: the Therm object's functions map the object, the gas
// record and the AGA 8 object onto the kernels of aga10_kernel.h.
#include "Therm.h"

#include <cmath>
#include <cstring>

#include "aga10_kernel.h"
#include "detail_fields.h"
#include "engine_cache.h"
#include "engine_layers.h"
#include "engine_reuse.h"

namespace {

using namespace pelorix::aga10;
namespace aga8 = pelorix::aga8;
namespace engine = pelorix::engine;

// Joules per thermochemical calorie.
constexpr double kCalTh = 4.184;

IdealGasTable objectTable(const Therm* therm) {
  return {therm->ThermConstants,
          {therm->coefA, therm->coefB, therm->coefC, therm->coefD, therm->coefE, therm->coefF,
           therm->coefG, therm->coefH, therm->coefI, therm->coefJ, therm->coefK}};
}

// The object's tables as cache entries name them.
engine::ThermTables tablesOf(const Therm* therm) { return {therm, engine::thermTablesLoads()}; }

// The three ideal-gas sums at dTf; with a cache those of a composition and temperature seen
// before with the object's tables are restored.
IdealGasSums idealSums(const Therm* therm, const NGParSTRUCT* ptNGPar, engine::Cache* cache) {
  if (cache != nullptr)
    return engine::idealSums(objectTable(therm), tablesOf(therm), ptNGPar, cache);
  return idealGasSums(objectTable(therm), ptNGPar->adMixture, ptNGPar->dTf);
}

double perMass(double molar, const Therm* therm, const NGParSTRUCT* ptNGPar) {
  return molar * therm->CAL_TH / ptNGPar->dMrx * 1000.0;
}

// The object's temperature terms with the products C·u the quadrature needs.
struct ObjectTerms {
  aga8::Coefficients c;
  double Cu[aga8::kNumTerms];
};

void objectTerms(const Detail* detail, ObjectTerms* out) {
  out->c = pelorix::layer::objectCoefficients(detail);
  out->c.Cu = out->Cu;
  aga8::temperatureProducts(detail->adFn, detail->adUn, out->Cu);
}

// Departure sums at the flowing density, and with finish the flowing-state evaluation left in
// the AGA 8 object (with withDzdD including ∂Z/∂d).
Departures departureSums(const Therm* therm, Detail* detail, double rho, Integrands needed,
                         bool finish, engine::Cache* cache, bool withDzdD = false) {
  const Quadrature q{therm->GK_points, therm->GK_root, therm->GK_weight};
  if (cache != nullptr)
    return engine::departureSums(q, tablesOf(therm), detail, rho, needed, finish, cache,
                                 withDzdD);
  ObjectTerms t;
  objectTerms(detail, &t);
  const Departures sums = departures(q, t.c, rho, needed);
  if (finish) pelorix::layer::detailFinalDerivatives(detail, t.c.Cu, rho, withDzdD);
  return sums;
}

double enthalpyOf(const NGParSTRUCT* ptNGPar, double Ho, double Hinc) {
  return realEnthalpy(ptNGPar->dTf, ptNGPar->dDf, ptNGPar->dZf, ptNGPar->dMrx, Ho, Hinc);
}

// Σ x ln x of the record's fractions.
double mixingOf(const NGParSTRUCT* ptNGPar, engine::Cache* cache) {
  return cache != nullptr ? engine::mixing(ptNGPar, cache) : mixingSum(ptNGPar->adMixture);
}

double entropyOf(const NGParSTRUCT* ptNGPar, double Si, double Sinc, engine::Cache* cache) {
  return realEntropy(Si, mixingOf(ptNGPar, cache), ptNGPar->dPf, ptNGPar->dZf, ptNGPar->dDf,
                     ptNGPar->dMrx, Sinc);
}

// With withDzdD the flowing-state evaluation also forms ∂Z/∂d (Detail_dZdD at dDf before the
// call leaves the same); without, the object's ddZdD is used as it stands.
void cprCvrHS(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, engine::Cache* cache,
              bool withDzdD = false) {
  const double T = ptNGPar->dTf;
  const double rho = ptNGPar->dDf;
  const IdealGasSums ideal = idealSums(therm, ptNGPar, cache);
  const double Cpo = ideal.Cp * therm->CAL_TH;  // [J/(mol·K)]
  ptNGPar->dHo = perMass(ideal.H, therm, ptNGPar);
  const double Si = perMass(ideal.S, therm, ptNGPar);
  ptNGPar->dCpi = Cpo * 1000.0 / ptNGPar->dMrx;

  const Departures sums =
      departureSums(therm, detail, rho, Integrands::kAll, true, cache, withDzdD);

  const double Cv = Cpo - RGAS * (1.0 + T * sums.Cvinc * 0.5 * rho);  // [J/(mol·K)]
  const double a = ptNGPar->dZf + T * detail->ddZdT;
  const double b = ptNGPar->dZf + rho * detail->ddZdD;
  const double Cp = Cv + RGAS * a * a / b;  // [J/(mol·K)]
  ptNGPar->dCv = Cv / ptNGPar->dMrx * 1000.0;
  ptNGPar->dCp = Cp / ptNGPar->dMrx * 1000.0;
  ptNGPar->dH = enthalpyOf(ptNGPar, ptNGPar->dHo, sums.Hinc);
  ptNGPar->dS = entropyOf(ptNGPar, Si, sums.Sinc, cache);
}

double enthalpy(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, engine::Cache* cache) {
  ptNGPar->dHo = perMass(idealSums(therm, ptNGPar, cache).H, therm, ptNGPar);
  const Departures sums =
      departureSums(therm, detail, ptNGPar->dDf, Integrands::kEnthalpy, true, cache);
  ptNGPar->dH = enthalpyOf(ptNGPar, ptNGPar->dHo, sums.Hinc);
  return ptNGPar->dH;
}

// Therm_S, also handing back the enthalpy departure sum of the same nodes. Without finish the
// AGA 8 object is left at the last node; the caller evaluates the flowing state later.
// The ideal-gas entropy kept in the object (dSi for dTold and dMrxold) is reused only for the
// composition it was formed for, which the thread's cache remembers.
double entropyAndHinc(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, double* Hinc,
                      bool finish, engine::Cache* cache) {
  const Departures sums =
      departureSums(therm, detail, ptNGPar->dDf, Integrands::kEntropy, finish, cache);
  engine::Cache* keys = engine::threadCache();
  const bool sameGas = keys != nullptr && keys->entropyOwner == therm &&
                       engine::sameKeys(keys->entropyMixture, ptNGPar->adMixture,
                                        NUMBEROFCOMPONENTS);
  if (!sameGas || therm->dTold != ptNGPar->dTf || therm->dMrxold != ptNGPar->dMrx) {
    therm->dSi = perMass(idealSums(therm, ptNGPar, cache).S, therm, ptNGPar);
    therm->dTold = ptNGPar->dTf;
    therm->dMrxold = ptNGPar->dMrx;
    if (keys != nullptr) {
      keys->entropyOwner = therm;
      std::memcpy(keys->entropyMixture, ptNGPar->adMixture, sizeof keys->entropyMixture);
    }
  }
  ptNGPar->dS = entropyOf(ptNGPar, therm->dSi, sums.Sinc, cache);
  *Hinc = sums.Hinc;
  return ptNGPar->dS;
}

// Z, ∂Z/∂T and ∂²Z/∂T² at the flowing density, left in the AGA 8 object.
void finalDerivatives(Detail* detail, double rho, engine::Cache* cache) {
  if (cache != nullptr) {
    engine::flowingStateDerivatives(detail, rho, cache);
    return;
  }
  ObjectTerms t;
  objectTerms(detail, &t);
  pelorix::layer::detailFinalDerivatives(detail, t.c.Cu, rho);
}

}  // namespace

namespace pelorix::layer {

void thermCprCvrHS(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, engine::Cache* cache) {
  cprCvrHS(therm, ptNGPar, detail, cache);
}

double thermH(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, engine::Cache* cache) {
  return enthalpy(therm, ptNGPar, detail, cache);
}

double thermS(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, engine::Cache* cache) {
  double Hinc;
  return entropyAndHinc(therm, ptNGPar, detail, &Hinc, true, cache);
}

// AGA 10 properties at the flowing state; speed of sound [m/s] and isentropic exponent:
//   c² = k R T / M (Z + ρ ∂Z/∂ρ),   κ = ρ_mass c² / P
void thermRun(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, engine::Cache* cache) {
  detailRun(detail, ptNGPar, cache);
  cprCvrHS(therm, ptNGPar, detail, cache, true);  // ∂Z/∂d at dDf with the flowing state
  ptNGPar->dk = ptNGPar->dCp / ptNGPar->dCv;
  const double c2 = ptNGPar->dk * RGAS * 1000.0 * ptNGPar->dTf / ptNGPar->dMrx *
                    (ptNGPar->dZf + ptNGPar->dDf * detail->ddZdD);  // [m²/s²]
  ptNGPar->dSOS = std::sqrt(c2);
  ptNGPar->dKappa = ptNGPar->dRhof * c2 / ptNGPar->dPf;
}

// Pressure and temperature with enthalpy H and entropy S: an outer secant search on the
// temperature for the enthalpy, and for every trial temperature an inner secant search on
// the pressure for the entropy. Both stop when the residual changes by less than 0.001 of
// the target between two trials.
// The entropy evaluations inside the search leave the flowing-state derivatives of the
// Detail object unevaluated, since the next AGA 8 run and evaluation replace them; every
// return evaluates them for the state left in the record.
void thermHSMode(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, double H, double S,
                 int bGuess, engine::Cache* cache) {
  const double h0 = H;
  const double s0 = S;
  const double tolerance = 0.001;
  double t1, px, pmax, pmin, tmax, tmin;
  if (bGuess) {
    t1 = ptNGPar->dTf;
    px = ptNGPar->dPf;
    pmax = 2.0 * px;
    pmin = 0.1 * px;
    tmax = 1.5 * t1;
    tmin = 0.67 * t1;
  } else {
    t1 = 273.15;
    px = 1013250.0;
    pmax = P_MAX;
    pmin = 10000.0;
    tmax = T_MAX;
    tmin = T_MIN;
  }
  double t2 = t1 + 10.0;

  // The residual of the entry state stands for that of t1.
  detailRun(detail, ptNGPar, cache);
  double h1 = enthalpy(therm, ptNGPar, detail, cache) - h0;

  for (int i = 0; i < MAX_NUM_OF_ITERATIONS; ++i) {
    ptNGPar->dTf = t2;

    double p1 = px;
    double p2 = 0.1 * px;
    // Enthalpy departure sum of the last entropy evaluation, made at the current state.
    double Hinc;
    ptNGPar->dPf = p1;
    detailRun(detail, ptNGPar, cache);
    double s1 = entropyAndHinc(therm, ptNGPar, detail, &Hinc, false, cache) - s0;
    for (int j = 0; j < MAX_NUM_OF_ITERATIONS; ++j) {
      ptNGPar->dPf = p2;
      detailRun(detail, ptNGPar, cache);
      const double s2 = entropyAndHinc(therm, ptNGPar, detail, &Hinc, false, cache) - s0;
      const double delta2 = std::fabs(s1 - s2) / s0;
      if (delta2 < tolerance) break;
      const double p0 = p2;
      p2 = (p1 * s2 - p2 * s1) / (s2 - s1);
      if (p2 <= pmin) p2 = pmin;
      if (p2 >= pmax) p2 = pmax;
      p1 = p0;
      s1 = s2;
    }

    if (ptNGPar->lStatus == MAX_NUM_OF_ITERATIONS_EXCEEDED) {
      finalDerivatives(detail, ptNGPar->dDf, cache);
      return;
    }

    // Therm_H at the state of the last entropy evaluation: its quadrature is that one's.
    ptNGPar->dHo = perMass(idealSums(therm, ptNGPar, cache).H, therm, ptNGPar);
    ptNGPar->dH = enthalpyOf(ptNGPar, ptNGPar->dHo, Hinc);
    double h2 = ptNGPar->dH - h0;
    const double delta1 = std::fabs(h1 - h2) / h0;
    if (delta1 < tolerance && i > 0) {
      finalDerivatives(detail, ptNGPar->dDf, cache);
      return;
    }

    const double t0 = t2;
    t2 = (t1 * h2 - t2 * h1) / (h2 - h1);
    if (t2 >= tmax) t2 = tmax;
    if (t2 <= tmin) {
      // Below the lower bound: step 10 K up from the last trial instead.
      t2 = t0 + 10.0;
      ptNGPar->dTf = t2;
      detailRun(detail, ptNGPar, cache);
      h2 = enthalpy(therm, ptNGPar, detail, cache) - h0;
    }
    t1 = t0;
    h1 = h2;
  }
  finalDerivatives(detail, ptNGPar->dDf, cache);
}

}  // namespace pelorix::layer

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
  therm->GK_points = 5;
  for (int i = 0; i < 5; ++i) {
    therm->GK_root[i] = kGaussRoot[i];
    therm->GK_weight[i] = kGaussWeight[i];
  }
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i)
    for (int c = 0; c < kThermColumns; ++c) therm->ThermConstants[i][c] = kAga10IdealGas[i][c];
  // Cache entries made with the tables an object held before are void.
  engine::thermTablesLoaded();
  // The entropy kept by an object at this address before belongs to no composition now.
  engine::Cache* keys = engine::threadCache();
  if (keys != nullptr && keys->entropyOwner == therm) keys->entropyOwner = nullptr;
}

// AGA 10 ideal-gas molar heat capacity of the mixture at T = dTf [J/(mol·K)]:
//   Cp° = Σ x [B + C (D/T / sinh(D/T))² + E (F/T / cosh(F/T))²
//              + G (H/T / sinh(H/T))² + I (J/T / cosh(J/T))²] · CAL_TH
double Therm_CpiMolar(Therm* therm, NGParSTRUCT* ptNGPar) {
  return idealSums(therm, ptNGPar, nullptr).Cp * therm->CAL_TH;
}

double Therm_coth(double x) { return 1.0 / std::tanh(x); }

// AGA 10 ideal-gas specific enthalpy at T = dTf [J/kg]:
//   h° = Σ x [A + B T + C D coth(D/T) − E F tanh(F/T) + G H coth(H/T) − I J tanh(J/T)]
//        · CAL_TH / M · 1000
double Therm_Ho(Therm* therm, NGParSTRUCT* ptNGPar) {
  return perMass(idealSums(therm, ptNGPar, nullptr).H, therm, ptNGPar);
}

// AGA 10 ideal-gas specific entropy at T = dTf and the reference pressure, without the
// entropy of mixing [J/(kg·K)]:
//   s° = Σ x [K + B ln T + C (D/T coth(D/T) − ln sinh(D/T)) − E (F/T tanh(F/T) − ln cosh(F/T))
//             + G (H/T coth(H/T) − ln sinh(H/T)) − I (J/T tanh(J/T) − ln cosh(J/T))]
//        · CAL_TH / M · 1000
double Therm_So(Therm* therm, NGParSTRUCT* ptNGPar) {
  return perMass(idealSums(therm, ptNGPar, nullptr).S, therm, ptNGPar);
}

// AGA 10 real-gas heat capacities, enthalpy and entropy at the flowing state, molar forms:
//   Cv = Cp° − R [1 + T ∫₀^ρ (2 ∂Z/∂T + T ∂²Z/∂T²) dδ/δ]
//   Cp = Cv + R (Z + T ∂Z/∂T)² / (Z + ρ ∂Z/∂ρ)
// written per unit mass [J/(kg·K)], with the enthalpy [J/kg] and entropy [J/(kg·K)].
// The functions with an AGA 8 object reuse results through the calling thread's cache of
// that object.
void Therm_CprCvrHS(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail) {
  cprCvrHS(therm, ptNGPar, detail, engine::objectCache(detail));
}

void Therm_Run(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail) {
  pelorix::layer::thermRun(therm, ptNGPar, detail, engine::objectCache(detail));
}

double Therm_H(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail) {
  return pelorix::layer::thermH(therm, ptNGPar, detail, engine::objectCache(detail));
}

double Therm_S(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail) {
  return pelorix::layer::thermS(therm, ptNGPar, detail, engine::objectCache(detail));
}

void Therm_HS_Mode(Therm* therm, NGParSTRUCT* ptNGPar, Detail* detail, double H, double S,
                   int bGuess) {
  pelorix::layer::thermHSMode(therm, ptNGPar, detail, H, S, bGuess, engine::objectCache(detail));
}
