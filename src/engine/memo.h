// What a gas state keeps to answer a repeat: kernel results for inputs that recur bit for bit.
// Keys compare by their bits (equal values of equal sign; a NaN matches only the same NaN, whose
// computation gives the same bits again). Everything here is derived from the constant tables
// and the keys alone, so an entry gives the same bits as the computation it replaces.
#ifndef PELORIX_SRC_ENGINE_MEMO_H
#define PELORIX_SRC_ENGINE_MEMO_H

#include <cmath>
#include <cstdint>
#include <cstring>

#include "../kernel/aga10.h"
#include "../kernel/aga8.h"
#include "../kernel/constants.h"

namespace pelorix::engine {

constexpr int kN = kernel::kNumComponents;

// Exact key comparison: the same bits.
inline bool sameKey(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The same over n values.
inline bool sameKeys(const double* a, const double* b, int n) {
  return std::memcmp(a, b, sizeof(double) * static_cast<size_t>(n)) == 0;
}

// A fixed number of entries, replaced in turn.
template <typename Entry, int kSlots>
struct Slots {
  Entry entry[kSlots];
  int next = 0;
  Entry& fill() {
    Entry& e = entry[next];
    next = (next + 1) % kSlots;
    return e;
  }
};

// Characterization of one composition; id 0 means empty.
struct CompositionEntry {
  uint64_t id = 0;
  double adMixture[kN];
  aga8::Mixture mixture;
  bool hasMixing = false;
  double mixing;  // Σ x ln x of the fractions as they stand
};

// Temperature terms of a characterized composition at one temperature.
struct TemperatureEntry {
  uint64_t composition = 0;
  aga8::TemperatureTerms terms;
};

// A density search and Z at the density found, for temperature terms formed at Tterms, the
// state's temperature T [K], pressure P [MPa] and the search's limit mode.
struct StateEntry {
  uint64_t composition = 0;
  double Tterms, T, P;
  aga8::LimitMode mode;
  aga8::DensitySearch search;
  double Z;
};

// Ideal-gas sums of a composition at a temperature.
struct IdealEntry {
  bool valid = false;
  double adMixture[kN];
  double T;
  aga10::IdealGasSums sums;
};

// Departure sums of the quadrature at density rho; 'needed' tells which sums hold.
struct DepartureEntry {
  uint64_t composition = 0;
  double Tterms, T, rho;
  aga10::Integrands needed;
  aga10::Departures sums;
};

// The kernel's results by their exact inputs: each function finds what was kept for the same
// inputs, or computes it with the kernel and keeps it. Off, a memo finds nothing (it still keeps
// what the state holds, the characterization and the temperature terms, which it never finds).
class Memo {
 public:
  void enable(bool on) { on_ = on; }
  // Empties every entry; the memo stays on or off.
  void clear() {
    const bool on = on_;
    *this = Memo{};
    on_ = on;
  }

  // The characterization of the 21 fractions: component selection, Table 5 and 6 parameters
  // and the mixture parameters (the entry of the held composition is looked at first).
  const CompositionEntry& characterization(const double* adMixture, uint64_t held);
  // Temperature terms of a kept composition at T; null when the composition is not kept.
  const aga8::TemperatureTerms* temperatureTerms(uint64_t composition, double T);
  // A density search and Z at the density found, with temperature terms of a kept composition
  // (0: not kept) formed at Tterms and read as c at the state's T, for pressure P [MPa].
  StateEntry densityState(uint64_t composition, double Tterms, const aga8::Coefficients& c,
                          double U, double P, aga8::LimitMode mode);
  // A search kept for these inputs, or null.
  const StateEntry* findState(uint64_t composition, double Tterms, double T, double P,
                              aga8::LimitMode mode) const;
  // Ideal-gas sums of the standard AGA 10 table for the fractions at T.
  aga10::IdealGasSums idealSums(const double* adMixture, double T);
  // Σ x ln x of the fractions.
  double mixing(const double* adMixture, uint64_t held);
  // Departure sums of the quadrature q at rho, for terms of a kept composition (0: not kept).
  aga10::Departures departures(uint64_t composition, double Tterms, const aga8::Coefficients& c,
                               const aga10::Quadrature& q, double rho, aga10::Integrands needed);

 private:
  CompositionEntry* findComposition(const double* adMixture, uint64_t held);
  const CompositionEntry* composition(uint64_t id) const;

  bool on_ = true;
  uint64_t nextId_ = 1;
  Slots<CompositionEntry, 4> compositions_;
  Slots<TemperatureEntry, 4> temperatures_;
  Slots<StateEntry, 8> states_;
  Slots<IdealEntry, 4> ideal_;
  Slots<DepartureEntry, 4> departures_;
};

}  // namespace pelorix::engine

#endif  // PELORIX_SRC_ENGINE_MEMO_H
