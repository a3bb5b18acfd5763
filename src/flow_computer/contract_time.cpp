/*
 * Maps UTC instants to local time through a sorted list of offset rules and finds the instants at
 * which periods and contract days end. Searches run in UTC and apply the offset in force at each
 * instant, so a clock change inside a day lengthens or shortens it without special handling. The
 * rules have to be set before the searches, since an empty list means UTC. The date conversions at
 * the end stand alone.
 */
#include "contract_time.h"

#include <algorithm>
#include <limits>

namespace pelorix::flow_computer {

namespace {
constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
}  // namespace

bool LocalClock::setRules(const PelorixQtrOffset* rules, int n) {
  if (n < 0 || (n > 0 && !rules)) return false;
  // Starts must rise strictly because the lookups use a binary search. All checks come before the
  // assignment, so a refused list leaves the old rules in force.
  for (int k = 1; k < n; ++k)
    if (rules[k].t <= rules[k - 1].t) return false;
  for (int k = 0; k < n; ++k)
    if (rules[k].iOffset_s <= -kSecondsPerDay || rules[k].iOffset_s >= kSecondsPerDay) return false;
  rules_.assign(rules, rules + n);
  return true;
}

std::int32_t LocalClock::offsetAt(std::int64_t t) const {
  if (rules_.empty()) return 0;
  const auto after = std::upper_bound(rules_.begin(), rules_.end(), t,
                                      [](std::int64_t x, const PelorixQtrOffset& r) { return x < r.t; });
  // A rule applies from its own start onward; instants before the first rule take the first rule's
  // offset.
  return after == rules_.begin() ? rules_.front().iOffset_s : (after - 1)->iOffset_s;
}

std::int64_t LocalClock::transitionAfter(std::int64_t t) const {
  const auto after = std::upper_bound(rules_.begin(), rules_.end(), t,
                                      [](std::int64_t x, const PelorixQtrOffset& r) { return x < r.t; });
  return after == rules_.end() ? kNever : after->t;
}

std::int64_t LocalClock::boundaryAfter(std::int64_t t, std::int64_t step_s) const {
  for (;;) {
    const std::int64_t off = offsetAt(t);
    // With t = 5000, an offset of 3600 and a step of 3600, local time is 8600, the next multiple
    // is 10800, and the result is 7200 in UTC.
    const std::int64_t b = (floorDiv(t + off, step_s) + 1) * step_s - off;
    const std::int64_t tr = transitionAfter(t);
    // The candidate holds only while the offset does. If a change comes first, or at the same
    // instant, the new offset decides: either the change lands on a multiple or the search
    // restarts from it.
    if (b < tr) return b;
    if (floorMod(tr + offsetAt(tr), step_s) == 0) return tr;
    t = tr;
  }
}

std::int64_t LocalClock::boundaryAtOrBefore(std::int64_t t, std::int64_t step_s) const {
  const std::int64_t off = offsetAt(t);
  const std::int64_t b = floorDiv(t + off, step_s) * step_s - off;
  // An offset change after that instant and not after t is itself the latest boundary.
  const std::int64_t tr = transitionAfter(b);
  return tr <= t ? tr : b;
}

std::int64_t LocalClock::contractDay(std::int64_t t, int contractHour) const {
  return floorDiv(t + offsetAt(t) - contractHour * kSecondsPerHour, kSecondsPerDay);
}

std::int64_t LocalClock::dayEndAfter(std::int64_t t, int contractHour) const {
  const std::int64_t day = contractDay(t, contractHour);
  std::int64_t b = t;
  for (;;) {
    b = boundaryAfter(b, kSecondsPerHour);
    if (contractDay(b, contractHour) != day) return b;
  }
}

// Days of a proleptic Gregorian date by 400-year eras (146097 days each), March-based years.
std::int64_t daysFromCivil(int y, int m, int d) {
  // January and February count to the previous year, which puts the leap day at the end of the
  // March-based year.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153u * static_cast<unsigned>(m > 2 ? m - 3 : m + 9) + 2u) / 5u + static_cast<unsigned>(d) - 1u;
  const unsigned doe = yoe * 365u + yoe / 4u - yoe / 100u + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460u + doe / 36524u - doe / 146096u) / 365u;
  const unsigned doy = doe - (365u * yoe + yoe / 4u - yoe / 100u);
  const unsigned mp = (5u * doy + 2u) / 153u;
  d = static_cast<int>(doy - (153u * mp + 2u) / 5u + 1u);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

}  // namespace pelorix::flow_computer
