// Local time of a meter from UTC-offset rules: the calculation-period boundaries and the
// contract day, with the days of a daylight-saving change (23 or 25 hours).
#ifndef PELORIX_SRC_FLOW_COMPUTER_CONTRACT_TIME_H
#define PELORIX_SRC_FLOW_COMPUTER_CONTRACT_TIME_H

#include <cstdint>
#include <vector>

#include "PelorixQtr.h"

namespace pelorix::flow_computer {

class LocalClock {
 public:
  // Rules sorted by their start; empty: UTC.
  bool setRules(const PelorixQtrOffset* rules, int n);
  // Offset [s] in force at UTC t: local = t + offset.
  std::int32_t offsetAt(std::int64_t t) const;
  // The first instant after t at which local time is a whole multiple of step_s (an offset
  // change that lands on such a multiple counts).
  std::int64_t boundaryAfter(std::int64_t t, std::int64_t step_s) const;
  // The last instant at or before t at which local time is a whole multiple of step_s.
  std::int64_t boundaryAtOrBefore(std::int64_t t, std::int64_t step_s) const;
  // The contract day (local date of its start, as days since 1970-01-01) that UTC t belongs to.
  std::int64_t contractDay(std::int64_t t, int contractHour) const;
  // The end of the contract day that holds t: the first local-hour boundary after t at which
  // the contract day changes.
  std::int64_t dayEndAfter(std::int64_t t, int contractHour) const;

 private:
  std::int64_t transitionAfter(std::int64_t t) const;
  std::vector<PelorixQtrOffset> rules_;
};

// floor(a / b) and a − b·floor(a / b) for b > 0.
inline std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0)) ? q - 1 : q;
}
inline std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - b * floorDiv(a, b); }

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t daysFromCivil(int y, int m, int d);
void civilFromDays(std::int64_t z, int& y, int& m, int& d);

}  // namespace pelorix::flow_computer

#endif  // PELORIX_SRC_FLOW_COMPUTER_CONTRACT_TIME_H
