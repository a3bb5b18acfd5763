// The GERG-2008 part of a gas state: the characterized mixtures of the last compositions and
// their temperature terms, and the run of a gas record and of a (T, ρ) state by GERG-2008.
#ifndef PELORIX_SRC_ENGINE_GERG_STATE_H
#define PELORIX_SRC_ENGINE_GERG_STATE_H

#include <cmath>
#include <cstdint>

#include "PelorixRecords.h"
#include "../kernel/gerg2008.h"
#include "memo.h"

namespace pelorix::engine {

struct Request;

// GERG-2008 as a model of the property code that keeps the temperature terms and the ideal-gas
// functions of the last temperature asked for: the throat's search evaluates several densities
// at each temperature. The same numbers as forming them anew.
class GergAtLastTemperature {
 public:
  GergAtLastTemperature(const gerg2008::Mixture& mix, const gerg2008::TemperatureTerms& tt)
      : mix_(mix), tt_(tt), idealT_(std::nan("")) {}
  double molarMass() const { return mix_.M; }
  double gasConstant() const { return gerg2008::kR; }
  exact::Residual residual(double T, double rho) const {
    if (!(T == tt_.T)) tt_ = gerg2008::temperatureTerms(mix_, T);
    return gerg2008::residual(mix_, tt_, rho);
  }
  exact::Ideal ideal(double T) const {
    if (!(T == idealT_)) {
      ideal_ = gerg2008::ideal(mix_, T);
      idealT_ = T;
    }
    return ideal_;
  }

 private:
  const gerg2008::Mixture& mix_;
  mutable gerg2008::TemperatureTerms tt_;
  mutable double idealT_;
  mutable exact::Ideal ideal_{};
};

class GergState {
 public:
  // Forgets every mixture and temperature.
  void clear();
  // Off, nothing kept is found (the same bits: everything is formed anew).
  void enable(bool on) { on_ = on; }
  // The mixture of 21 fractions in the library's order; null when no fraction is above zero
  // or one is not finite. Valid until the next call.
  const gerg2008::Mixture* mixture(const double* adMixture);
  // Temperature terms of the mixture last returned at T [K]. Valid until the next call.
  const gerg2008::TemperatureTerms& terms(double T);
  // The gas density and Z at p [kPa] with the terms of the mixture last returned (kept for the
  // last states).
  gerg2008::DensitySolve density(const gerg2008::TemperatureTerms& tt, double p_kPa);
  // The same at T [K] for the base state of the mixture last returned: kept with the mixture,
  // so that new flowing states do not push it out.
  gerg2008::DensitySolve baseDensity(double T, double p_kPa);

 private:
  struct CompositionEntry {
    uint64_t id = 0;
    double adMixture[kN];
    bool valid;
    gerg2008::Mixture mixture;
    bool hasBase = false;
    double baseT, baseP;
    gerg2008::DensitySolve base;
  };
  struct TemperatureEntry {
    uint64_t composition = 0;
    gerg2008::TemperatureTerms terms;
  };
  struct StateEntry {
    uint64_t composition = 0;
    double T, p;
    gerg2008::DensitySolve density;
  };
  // The density kept for (T, p) of the mixture last returned, or null.
  const gerg2008::DensitySolve* keptDensity(double T, double p_kPa) const;
  bool on_ = true;
  uint64_t nextId_ = 1;
  CompositionEntry* current_ = nullptr;
  Slots<CompositionEntry, 4> compositions_;
  Slots<TemperatureEntry, 4> temperatures_;
  Slots<StateEntry, 8> states_;
};

// Fills the record by GERG-2008: molar mass, base and flowing densities and Z, Fpv, relative
// densities, every property at the flowing state, C* (none or exact), the heating values when
// asked, and the status (PELORIX_LIQUID_LIKE_STATE, PELORIX_TWO_PHASE_STATE or a failure of the
// density solve). Returns the record's lStatus.
int32_t runGerg(GergState& state, NGParSTRUCT* record, const Request& request);
// GERG-2008 properties at (T [K], ρ [mol/dm³]) of the record's composition; the record gets
// the molar mass and the status.
int32_t runGergState(GergState& state, NGParSTRUCT* record, double T, double rho,
                     PelorixState* out);

}  // namespace pelorix::engine

#endif  // PELORIX_SRC_ENGINE_GERG_STATE_H
