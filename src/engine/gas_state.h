// The engine's gas state: what the calculation holds between two calls of a thread — the
// characterized mixture, its temperature terms, the last base and flowing states with their skip
// keys, and the memo of kernel results — with the AGA 8 run cycle and the AGA 10 properties on it.
#ifndef PELORIX_SRC_ENGINE_GAS_STATE_H
#define PELORIX_SRC_ENGINE_GAS_STATE_H

#include <cstdint>

#include "PelorixRecords.h"
#include "../kernel/aga10.h"
#include "../kernel/aga8.h"
#include "../kernel/helmholtz.h"
#include "gerg_state.h"
#include "memo.h"

namespace pelorix::engine {

// The last Crit call on a record entering with the force flag set: the same call on an
// untouched state has the same outcome and leaves the state as it is.
struct CritCall {
  bool valid = false;
  NGParSTRUCT in, out;
  double velocity, cstar;
  unsigned notes;  // CstarNote bits of the result
};

class GasState {
 public:
  GasState() { clear(); }
  // The held terms point into the state's own memo: a state is not copied.
  GasState(const GasState&) = delete;
  GasState& operator=(const GasState&) = delete;
  // Forgets everything: the state of a newly made engine.
  void clear();
  // With the memo off every result is computed (the same bits: a test compares both).
  void useMemo(bool on) {
    memo_.enable(on);
    memoOn_ = on;
    gerg_.enable(on);
  }
  // The GERG-2008 mixtures and temperature terms.
  GergState& gerg() { return gerg_; }

  // AGA 8 DETAIL at the record's base and flowing state: each step only when its inputs moved
  // beyond their tolerances or an update is forced.
  void runDetail(NGParSTRUCT& g);
  // AGA 8, then every AGA 10 property at the flowing state by the density quadrature.
  void runProperties(NGParSTRUCT& g);
  // Real-gas enthalpy at the record's state [J/kg]; writes dHo and dH.
  double enthalpy(NGParSTRUCT& g);
  // Real-gas entropy at the record's state [J/(kg·K)], writing dS, with the enthalpy departure
  // sum of the same nodes in Hinc.
  double entropy(NGParSTRUCT& g, double* Hinc);
  // Ideal-gas enthalpy at the record's temperature [J/kg].
  double idealEnthalpy(const NGParSTRUCT& g);
  // The held characterization as the exact functions read it, with the record's molar mass
  // and fractions; kept while the characterization, the molar mass and the fractions stay.
  const exact::Mixture& exactMixture(const NGParSTRUCT& g);
  // The AGA 8 temperature terms held when they are those of temperature T exactly, else null.
  const aga8::TemperatureTerms* termsAt(double T) const;
  // The last Crit call (runs other than Crit void it).
  CritCall& lastCrit() { return lastCrit_; }

 private:
  static constexpr int kWrittenResults = 10;
  bool holdsOwnResults(const NGParSTRUCT& g) const;
  void noteWritten(const NGParSTRUCT& g);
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
  void heatCapacitiesEnthalpyEntropy(NGParSTRUCT& g);

  // The AGA 8 state: composition of the last run, characterization, temperature terms, the
  // current state and the skip keys of the run cycle.
  double lastMixture_[kN];
  aga8::Mixture mixture_;
  uint64_t composition_;       // memo id of the mixture (0: not known to the memo)
  // The temperature terms held: an entry of the memo, or formed here when the memo does not
  // know the composition (only a temperature step replaces them, right after any store).
  const aga8::TemperatureTerms* terms_;
  aga8::TemperatureTerms ownTerms_;
  uint64_t termsComposition_;  // memo id of the composition of the terms (0: formed directly)
  double T_, P_;               // current state [K], [MPa]
  double rho_;                 // density of the last search [mol/dm³]
  double dZdT_, dZdD_;         // derivatives at the last evaluated flowing density
  double oldPb_, oldTb_, oldPf_, oldTf_;
  // The AGA 8 results (dMrx..dRD_Real) as the last run left them in its record: a run without
  // the force flag keeps a record's results only while they are these.
  double written_[kWrittenResults];
  Memo memo_;
  GergState gerg_;
  CritCall lastCrit_;
  // The exact functions' mixture and what it was built from (composition id 0: none).
  bool memoOn_ = true;
  exact::Mixture exact_;
  uint64_t exactComposition_;
  double exactM_;
  double exactX_[kN];
};

}  // namespace pelorix::engine

#endif  // PELORIX_SRC_ENGINE_GAS_STATE_H
