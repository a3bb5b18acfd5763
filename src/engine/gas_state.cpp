// The gas state's AGA 8 run cycle and its AGA 10 properties at the flowing state.
//
// AGA 8 DETAIL at base and flowing conditions: the mixture is recharacterized and each state
// recomputed only when its inputs moved beyond their tolerances (0.001 Pa, 0.001 K) or an update
// is forced; a new composition forces one. The first failed density search of a run is the one
// the run reports. AGA 10: the real-gas heat capacities, enthalpy, entropy and speed of sound
// from the ideal-gas sums and the 10-point Gauss–Legendre departure integrals.
#include "gas_state.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "../kernel/aga8_tables.h"
#include "../kernel/constants.h"

namespace pelorix::engine {

using aga8::Coefficients;
using aga8::DensitySearch;
using aga8::LimitMode;
using aga10::Departures;
using aga10::IdealGasSums;
using aga10::Integrands;

namespace {

// AGA 10: the quadrature of the departure integrals.
using aga10::kCalTh;
const aga10::Quadrature kQuadrature{5, aga10::kGaussRoot, aga10::kGaussWeight};

using aga8::kTable4;

bool movedBeyond(double now, double before, double tolerance) {
  return std::fabs(now - before) > tolerance;
}

// 1 when the fractions differ from those of the last run (a NaN always differs), which are then
// stored; 0 otherwise.
int compositionChange(double* last, const NGParSTRUCT& g) {
  bool changed = false;
  for (int i = 0; i < kN; ++i) changed |= !(g.adMixture[i] == last[i]);
  if (!changed) return 0;
  std::memcpy(last, g.adMixture, sizeof g.adMixture);
  return 1;
}

// Fpv = sqrt(Zb/Zf) of a run's record.
void supercompressibility(NGParSTRUCT& g) {
  if (g.dZb > 0.0 && g.dZf > 0.0) {
    g.dFpv = std::sqrt(g.dZb / g.dZf);
    return;
  }
  g.lStatus = GENERAL_CALCULATION_FAILURE;
  g.bForceUpdate = 0;
}

// A record that enters with the bracketing marker starts its search past the density limit.
LimitMode limitMode(const NGParSTRUCT& g) {
  return g.lStatus == MAX_DENSITY_IN_BRAKET_EXCEEDED ? LimitMode::kPastLimit : LimitMode::kNormal;
}

double perMass(double molar, const NGParSTRUCT& g) { return molar * kCalTh / g.dMrx * 1000.0; }

}  // namespace

void GasState::clear() {
  std::memset(lastMixture_, 0, sizeof lastMixture_);
  mixture_ = aga8::Mixture{};
  composition_ = 0;
  ownTerms_ = aga8::TemperatureTerms{};
  for (int n = 0; n < aga8::kNumTerms; ++n) ownTerms_.u[n] = kTable4.u[n];
  terms_ = &ownTerms_;
  termsComposition_ = 0;
  T_ = P_ = rho_ = 0.0;
  dZdT_ = dZdD_ = 0.0;
  oldPb_ = oldTb_ = oldPf_ = oldTf_ = 0.0;
  std::memset(written_, 0xff, sizeof written_);  // not numbers: no record holds them
  memo_.clear();
  gerg_.clear();
  lastCrit_.valid = false;
  exactComposition_ = 0;
}

// ---- AGA 8 ----

// The record's AGA 8 results are those this state's last run wrote, byte for byte.
bool GasState::holdsOwnResults(const NGParSTRUCT& g) const {
  static_assert(offsetof(NGParSTRUCT, dRD_Real) - offsetof(NGParSTRUCT, dMrx) ==
                    (kWrittenResults - 1) * sizeof(double),
                "the AGA 8 results lie side by side from dMrx to dRD_Real");
  return std::memcmp(&g.dMrx, written_, sizeof written_) == 0;
}

void GasState::noteWritten(const NGParSTRUCT& g) { std::memcpy(written_, &g.dMrx, sizeof written_); }

// A record without the force flag keeps what has not moved since the last run; a record whose
// results another calculation wrote since then (another equation of state, an object of its
// own, the caller) is recomputed in full, as the force flag would.
void GasState::runDetail(NGParSTRUCT& g) {
  const int changed = compositionChange(lastMixture_, g);
  g.bForceUpdate = (g.bForceUpdate != 0 || changed == 1 || !holdsOwnResults(g)) ? 1 : 0;
  // A run that recomputes nothing (only Fpv) consults no memo.
  if (g.bForceUpdate == 0 && !movedBeyond(g.dPb, oldPb_, P_CHG_TOL) &&
      !movedBeyond(g.dTb, oldTb_, T_CHG_TOL) && !movedBeyond(g.dTf, oldTf_, T_CHG_TOL) &&
      !movedBeyond(g.dPf, oldPf_, P_CHG_TOL)) {
    P_ = g.dPf / kernel::kPaPerMPa;
    T_ = g.dTf;
    supercompressibility(g);
    noteWritten(g);
    return;
  }
  runSteps(g);
  noteWritten(g);
}

void GasState::runSteps(NGParSTRUCT& g) {
  if (g.bForceUpdate == 1) characterize(g);
  int32_t baseFailure = 0;
  if (movedBeyond(g.dPb, oldPb_, P_CHG_TOL) || movedBeyond(g.dTb, oldTb_, T_CHG_TOL) ||
      g.bForceUpdate == 1)
    baseFailure = baseStep(g);
  flowingStep(g, baseFailure);
  supercompressibility(g);
}

// Component selection, parameter lookup and mixture parameters; a composition seen before takes
// its mixture parameters from the memo.
void GasState::characterize(NGParSTRUCT& g) {
  const CompositionEntry& e = memo_.characterization(g.adMixture, composition_);
  if (e.id != composition_) {
    mixture_ = e.mixture;
    composition_ = e.id;
    termsComposition_ = 0;
  }
  g.dMrx = e.mixture.Mr;
  g.dHhvMol = 0.0;
  g.dLhvMol = 0.0;
}

// Base state; returns the status of a failed density search, else 0.
int32_t GasState::baseStep(NGParSTRUCT& g) {
  P_ = g.dPb / kernel::kPaPerMPa;
  T_ = g.dTb;
  // A base state searched before needs no temperature terms at the base temperature: the
  // flowing step that always follows replaces them.
  const StateEntry* stored = memo_.findState(composition_, T_, T_, P_, limitMode(g));
  double Zb;
  if (stored != nullptr) {
    rho_ = stored->search.rho;
    g.lStatus = stored->search.status;
    Zb = stored->Z;
  } else {
    temperatureStep();
    Zb = densityAndZ(g);
  }
  const int32_t failure = (g.lStatus == MAX_NUM_OF_ITERATIONS_EXCEEDED ||
                           g.lStatus == NEGATIVE_DENSITY_DERIVATIVE)
                              ? g.lStatus
                              : 0;
  g.dDb = rho_;
  g.dZb = Zb;
  const double rhoTP = P_ * g.dMrx / (g.dZb * kernel::kRkJ * T_);
  const aga8::RelativeDensity rd = aga8::relativeDensity(g.dMrx, g.dZb, g.dTb, P_);
  g.dRD_Ideal = rd.ideal;
  g.dRD_Real = rd.real;
  g.dRhob = rhoTP;
  oldTb_ = g.dTb;
  oldPb_ = g.dPb;
  g.bForceUpdate = 1;
  return failure;
}

void GasState::flowingStep(NGParSTRUCT& g, int32_t baseFailure) {
  P_ = g.dPf / kernel::kPaPerMPa;
  T_ = g.dTf;
  if (movedBeyond(g.dTf, oldTf_, T_CHG_TOL) || g.bForceUpdate == 1) {
    temperatureStep();
    g.bForceUpdate = 1;
  }
  if (movedBeyond(g.dPf, oldPf_, P_CHG_TOL) || g.bForceUpdate == 1) {
    const double Zf = densityAndZ(g);
    if (baseFailure != 0) g.lStatus = baseFailure;
    g.dDf = rho_;
    g.dZf = Zf;
    g.dRhof = P_ * g.dMrx / (g.dZf * kernel::kRkJ * T_);
    oldTf_ = g.dTf;
    oldPf_ = g.dPf;
  }
}

// Temperature terms at the current temperature; those of a composition and temperature seen
// before come from the memo.
void GasState::temperatureStep() {
  const aga8::TemperatureTerms* t = memo_.temperatureTerms(composition_, T_);
  if (t == nullptr) {
    ownTerms_ = aga8::temperatureTerms(mixture_, T_, kTable4.a, kTable4.u);
    terms_ = &ownTerms_;
    termsComposition_ = 0;
    return;
  }
  terms_ = t;
  termsComposition_ = composition_;
}

// Memo id of the composition of the terms held, 0 when the memo does not know them.
uint64_t GasState::termsComposition() const {
  return termsComposition_ != 0 && termsComposition_ == composition_ ? termsComposition_ : 0;
}

// The held temperature terms at the current temperature, as the kernels read them.
Coefficients GasState::coefficients() const {
  return {T_,         mixture_.K3, mixture_.F, terms_->virial,
          terms_->C,  terms_->Cu,   terms_->u,   terms_->keep};
}

// The density search at the current state and Z at the density found.
double GasState::densityAndZ(NGParSTRUCT& g) {
  const StateEntry e =
      memo_.densityState(termsComposition(), terms_->T, coefficients(), mixture_.U, P_, limitMode(g));
  rho_ = e.search.rho;
  g.lStatus = e.search.status;
  return e.Z;
}

// ---- AGA 10 ----

IdealGasSums GasState::idealSums(const NGParSTRUCT& g) { return memo_.idealSums(g.adMixture, g.dTf); }

// Σ x ln x of the record's fractions.
double GasState::mixing(const NGParSTRUCT& g) { return memo_.mixing(g.adMixture, composition_); }

// Departure sums at density rho with the held temperature terms; with finish also ∂Z/∂T (and
// with withDzdD ∂Z/∂d) at rho, for the flowing-state formulas.
Departures GasState::departureSums(double rho, Integrands needed, bool finish, bool withDzdD) {
  const Coefficients c = coefficients();
  const Departures sums =
      memo_.departures(termsComposition(), terms_->T, c, kQuadrature, rho, needed);
  if (finish) {
    const unsigned want = aga8::kZ | aga8::kdZdT | aga8::kd2ZdT2 | (withDzdD ? aga8::kdZdD : 0u);
    const aga8::Evaluation e = aga8::evaluate(c, rho, want);
    dZdT_ = e.dZdT;
    if (withDzdD) dZdD_ = e.dZdD;
  }
  return sums;
}

// AGA 10 real-gas heat capacities per unit mass [J/(kg·K)], enthalpy [J/kg] and entropy
// [J/(kg·K)] at the flowing state.
void GasState::heatCapacitiesEnthalpyEntropy(NGParSTRUCT& g) {
  const double T = g.dTf;
  const double rho = g.dDf;
  const IdealGasSums ideal = idealSums(g);
  const double Cpo = ideal.Cp * kCalTh;  // [J/(mol·K)]
  g.dHo = perMass(ideal.H, g);
  const double Si = perMass(ideal.S, g);
  g.dCpi = Cpo * 1000.0 / g.dMrx;

  const Departures sums = departureSums(rho, Integrands::kAll, true, true);

  const aga10::HeatCapacities c =
      aga10::heatCapacities(Cpo, T, rho, g.dZf, dZdT_, dZdD_, sums.Cvinc);  // [J/(mol·K)]
  g.dCv = c.Cv / g.dMrx * 1000.0;
  g.dCp = c.Cp / g.dMrx * 1000.0;
  g.dH = aga10::realEnthalpy(g.dTf, g.dDf, g.dZf, g.dMrx, g.dHo, sums.Hinc);
  g.dS = aga10::realEntropy(Si, mixing(g), g.dPf, g.dZf, g.dDf, g.dMrx, sums.Sinc);
}

// AGA 10 properties at the flowing state; speed of sound [m/s] and isentropic exponent
// κ = ρ_mass c² / P.
void GasState::runProperties(NGParSTRUCT& g) {
  runDetail(g);
  heatCapacitiesEnthalpyEntropy(g);
  g.dk = g.dCp / g.dCv;
  const double c2 = aga10::soundSpeedSquared(g.dk, g.dTf, g.dMrx, g.dZf, g.dDf, dZdD_);
  g.dSOS = std::sqrt(c2);
  g.dKappa = g.dRhof * c2 / g.dPf;
}

double GasState::enthalpy(NGParSTRUCT& g) {
  g.dHo = perMass(idealSums(g).H, g);
  const Departures sums = departureSums(g.dDf, Integrands::kEnthalpy, false);
  g.dH = aga10::realEnthalpy(g.dTf, g.dDf, g.dZf, g.dMrx, g.dHo, sums.Hinc);
  return g.dH;
}

double GasState::entropy(NGParSTRUCT& g, double* Hinc) {
  const Departures sums = departureSums(g.dDf, Integrands::kEntropy, false);
  const double Si = perMass(idealSums(g).S, g);
  g.dS = aga10::realEntropy(Si, mixing(g), g.dPf, g.dZf, g.dDf, g.dMrx, sums.Sinc);
  *Hinc = sums.Hinc;
  return g.dS;
}

double GasState::idealEnthalpy(const NGParSTRUCT& g) { return perMass(idealSums(g).H, g); }

const exact::Mixture& GasState::exactMixture(const NGParSTRUCT& g) {
  const bool kept = memoOn_ && composition_ != 0 && exactComposition_ == composition_ &&
                    std::memcmp(&exactM_, &g.dMrx, sizeof exactM_) == 0 &&
                    std::memcmp(exactX_, g.adMixture, sizeof exactX_) == 0;
  if (!kept) {
    exact::buildMixture(mixture_, kTable4.a, g.dMrx, aga10::standardIdealGasTable(), kCalTh,
                        g.adMixture, &exact_);
    exactComposition_ = composition_;
    exactM_ = g.dMrx;
    std::memcpy(exactX_, g.adMixture, sizeof exactX_);
  }
  return exact_;
}

const aga8::TemperatureTerms* GasState::termsAt(double T) const {
  return sameKey(terms_->T, T) ? terms_ : nullptr;
}

}  // namespace pelorix::engine
