// The engine's gas state: what the calculation holds between two calls of a thread — the
// characterized mixture, its temperature terms, the last base and flowing states with their skip
// keys, and the memo of kernel results — and the one run of a gas record on it.
#ifndef PELORIX_SRC_ENGINE_GAS_STATE_H
#define PELORIX_SRC_ENGINE_GAS_STATE_H

#include <cstdint>

#include "PelorixRecords.h"
#include "../kernel/aga10.h"
#include "../kernel/aga8.h"
#include "../kernel/helmholtz.h"
#include "memo.h"

namespace pelorix::engine {

// The property method of a run that computes AGA 8 DETAIL alone (and the heating values when
// asked), without the status rule of the AGA 10 results.
inline constexpr int kAga8Only = -1;

// What a run computes: the property method and the C* method of PelorixMethods.h, the plenum
// velocity [m/s], and whether the molar heating values are summed.
struct Request {
  int properties = PELORIX_PROPERTIES_QUADRATURE;
  int cstar = PELORIX_CSTAR_NONE;
  double velocity = 0.0;
  bool heatingValues = false;
  PelorixThroat* throat = nullptr;  // receives the exact throat; may be null
  // The upstream state computed afresh (force flag set), a record entering with the bracketing
  // marker having it consumed by a first run, as Crit's first run does (the orifice road).
  bool fresh = false;
};

// The upstream state of a nozzle in a record's AGA 8 results at its flowing state.
inline exact::Upstream upstreamOf(const NGParSTRUCT& g) {
  return {g.dTf, g.dDf, g.dRhof, g.dPf, g.dZf};
}

// Requests of the fixed entry points.
inline Request sosRequest() { return {}; }
inline Request critRequest(double v) {
  return {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_SEARCH, v, true, nullptr, false};
}

class GasState {
 public:
  GasState() { clear(); }
  // Forgets everything: the state of a newly made engine.
  void clear();
  // With the memo off every result is computed (the same bits: a test compares both).
  void useMemo(bool on) { memo_.enable(on); }

  // Fills the record by the request: every AGA 8 and AGA 10 result at its flowing state, C*
  // and the heating values as asked, and the status rule. Returns the record's lStatus.
  int32_t run(NGParSTRUCT* record, const Request& request);
  // Exact properties at (T [K], ρ [mol/dm³]) of the record's composition after an AGA 8 run of
  // its own state.
  int32_t runState(NGParSTRUCT* record, double T, double rho, PelorixState* out);

 private:
  void runDetail(NGParSTRUCT& g);
  void runSteps(NGParSTRUCT& g);
  void characterize(NGParSTRUCT& g);
  int32_t baseStep(NGParSTRUCT& g);
  void flowingStep(NGParSTRUCT& g, int32_t baseFailure);
  void temperatureStep();
  double densityAndZ(NGParSTRUCT& g);

  aga8::Coefficients coefficients() const;
  uint64_t termsComposition() const;
  aga10::IdealGasSums idealSums(const NGParSTRUCT& g);
  double mixing(const NGParSTRUCT& g);
  aga10::Departures departureSums(double rho, aga10::Integrands needed, bool finish,
                                  bool withDzdD = false);

  void runProperties(NGParSTRUCT& g);
  void heatCapacitiesEnthalpyEntropy(NGParSTRUCT& g);
  double enthalpy(NGParSTRUCT& g);
  double entropyAndHinc(NGParSTRUCT& g, double* Hinc);
  struct Isentrope;  // the gas of the isentropic search (isentrope.h)
  double searchedCstar(NGParSTRUCT& g, double v);
  void withoutSearch(NGParSTRUCT& g, const Request& r);
  exact::Mixture exactMixture(const NGParSTRUCT& g) const;
  void exactCstar(NGParSTRUCT& g, const exact::Mixture& mix, const Request& r);

  // The AGA 8 state: composition of the last run, characterization, temperature terms, the
  // current state and the skip keys of the run cycle.
  double lastMixture_[kN];
  aga8::Mixture mixture_;
  uint64_t composition_;       // memo id of the mixture (0: not known to the memo)
  aga8::TemperatureTerms terms_;
  uint64_t termsComposition_;  // memo id of the composition of the terms (0: formed directly)
  double T_, P_;               // current state [K], [MPa]
  double rho_;                 // density of the last search [mol/dm³]
  double dZdT_, dZdD_;         // derivatives at the last evaluated flowing density
  double oldPb_, oldTb_, oldPf_, oldTf_;
  Memo memo_;

  // The last Crit call on a record entering with the force flag set: the same call on an
  // untouched state has the same outcome and leaves the state as it is.
  struct CritCall {
    bool valid = false;
    NGParSTRUCT in, out;
    double velocity, cstar;
  } lastCrit_;

 public:
  // Crit: C* by the isentropic search with the heating values; a repeat of the last call on
  // an untouched state takes its outcome.
  double crit(NGParSTRUCT* record, double v);
};

// The calling thread's gas state, made on first use; null when it cannot be made.
GasState* threadState();
// Releases the calling thread's gas state (the next call makes a new one).
void releaseThreadState();
// Makes the calling thread's gas state anew; false when it cannot be made.
bool makeThreadState();

}  // namespace pelorix::engine

#endif  // PELORIX_SRC_ENGINE_GAS_STATE_H
