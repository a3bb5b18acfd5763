// Shared pieces of the fuzz targets: reading an input as a program of small operations,
// the oracles that every target applies, and the gases the programs start from.
#ifndef PELORIX_FUZZ_SUPPORT_H
#define PELORIX_FUZZ_SUPPORT_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "FlowCal.h"
#include "NGCal.h"
#include "../tests/reference/aga8_check_values.h"
#include "../tests/support/samples.h"

namespace pelorix::fuzz {

// Reads an input from its front; past the end every read gives zero bytes, so that every
// input is a complete program.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  bool done() const { return p_ >= end_; }
  std::uint8_t u8() { return p_ < end_ ? *p_++ : 0; }
  std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | (u8() << 8)); }
  std::int32_t i32() {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(u8()) << (8 * k);
    std::int32_t s;
    std::memcpy(&s, &v, sizeof s);
    return s;
  }
  // Any bit pattern: not-a-number, infinities, subnormals included.
  double raw() {
    std::uint64_t v = 0;
    for (int k = 0; k < 8; ++k) v |= static_cast<std::uint64_t>(u8()) << (8 * k);
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
  }
  // lo..hi, evenly in 65536 steps.
  double linear(double lo, double hi) { return lo + (hi - lo) * u16() / 65535.0; }
  // lo..hi, evenly in the logarithm (lo > 0).
  double logarithmic(double lo, double hi) { return lo * std::pow(hi / lo, u16() / 65535.0); }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

// An oracle can be switched off for a run with PELORIX_FUZZ_SKIP, a comma-separated list
// of oracle names (for example PELORIX_FUZZ_SKIP=fresh-crit,status).
inline bool oracleOn(const char* name) {
  const char* skip = std::getenv("PELORIX_FUZZ_SKIP");
  if (skip == nullptr) return true;
  const std::string list = std::string(",") + skip + ",";
  return list.find(std::string(",") + name + ",") == std::string::npos;
}

// The library writes diagnostics of unknown codes to stderr at every call; a target sends
// them to the null device and keeps file descriptor 2, where the sanitizers and libFuzzer
// report, for itself (glibc lets a program replace the stderr stream).
inline std::FILE*& report() {
  static std::FILE* out = stderr;
  return out;
}
inline void silenceLibraryDiagnostics() {
  report() = stderr;
  if (std::FILE* null = std::fopen("/dev/null", "w")) stderr = null;
}

// Reports a broken oracle and stops, so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* oracle, const std::string& what) {
  std::fprintf(report(), "\n*** oracle '%s' broken: %s\n", oracle, what.c_str());
  std::fflush(report());
  std::abort();
}

// Processor time of one call; no call may take a second.
// The processor time a call may take under the sanitizers, which slow it about tenfold: the
// specified search of C* at a pressure of 200 GPa takes 0.2 s in a release build.
inline constexpr double kCallSeconds = 5.0;

class CallTimer {
 public:
  explicit CallTimer(const char* call) : call_(call), start_(std::clock()) {}
  ~CallTimer() {
    const double seconds = static_cast<double>(std::clock() - start_) / CLOCKS_PER_SEC;
    if (seconds > kCallSeconds && oracleOn("time"))
      fail("time", std::string(call_) + " took " + std::to_string(seconds) + " s");
  }
  CallTimer(const CallTimer&) = delete;
  CallTimer& operator=(const CallTimer&) = delete;

 private:
  const char* call_;
  std::clock_t start_;
};

// Runs f on a new thread, whose calculation engine is fresh (the engine is per thread).
template <class F>
void onFreshEngine(F f) {
  std::thread t(f);
  t.join();
}

// Results of the gas record that SOS fills (everything of the AGA 8 run and of the AGA 10
// properties, and dCstar); Crit adds the heating values.
inline constexpr std::size_t kSosResults[] = {
    offsetof(NGParSTRUCT, dMrx),  offsetof(NGParSTRUCT, dZb),       offsetof(NGParSTRUCT, dZf),
    offsetof(NGParSTRUCT, dFpv),  offsetof(NGParSTRUCT, dDb),       offsetof(NGParSTRUCT, dDf),
    offsetof(NGParSTRUCT, dRhob), offsetof(NGParSTRUCT, dRhof),     offsetof(NGParSTRUCT, dRD_Ideal),
    offsetof(NGParSTRUCT, dRD_Real), offsetof(NGParSTRUCT, dHo),    offsetof(NGParSTRUCT, dH),
    offsetof(NGParSTRUCT, dS),    offsetof(NGParSTRUCT, dCpi),      offsetof(NGParSTRUCT, dCp),
    offsetof(NGParSTRUCT, dCv),   offsetof(NGParSTRUCT, dk),        offsetof(NGParSTRUCT, dKappa),
    offsetof(NGParSTRUCT, dSOS),  offsetof(NGParSTRUCT, dCstar)};
inline constexpr std::size_t kHeatingValues[] = {offsetof(NGParSTRUCT, dHhvMol), offsetof(NGParSTRUCT, dLhvMol)};

inline double fieldAt(const void* record, std::size_t offset) {
  double v;
  std::memcpy(&v, static_cast<const char*>(record) + offset, sizeof v);
  return v;
}

// Name of the first result that is not finite or not physical, or "" when there is none.
inline std::string badGasResult(const NGParSTRUCT& g, bool withHeatingValues) {
  for (std::size_t off : kSosResults)
    if (!std::isfinite(fieldAt(&g, off))) return "gas field at offset " + std::to_string(off) + " not finite";
  if (withHeatingValues)
    for (std::size_t off : kHeatingValues)
      if (!std::isfinite(fieldAt(&g, off))) return "heating value not finite";
  if (!(g.dCv > 0.0)) return "dCv not above zero";
  if (!(g.dSOS > 0.0)) return "squared speed of sound not above zero";
  return "";
}

// Status honesty: beside a status of 9000 every result is finite and physical.
inline void checkGasStatus(const char* call, const NGParSTRUCT& g, bool withHeatingValues) {
  if (g.lStatus != NORMAL || !oracleOn("status")) return;
  const std::string bad = badGasResult(g, withHeatingValues);
  if (!bad.empty()) fail("status", std::string(call) + ": status 9000 with " + bad);
}

// Gases the programs start from, mole fractions.
struct Gas {
  double x[NUMBEROFCOMPONENTS];
};
inline Gas gasNumber(unsigned n) {
  Gas g{};
  switch (n % 9) {
    case 0:
      for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) g.x[i] = sample::kDemoPercent[i] / 100.0;
      break;
    case 1: std::memcpy(g.x, aga8ref::kGulfCoast.x, sizeof g.x); break;
    case 2: std::memcpy(g.x, aga8ref::kAga8Code2017Point.x, sizeof g.x); break;
    case 3: g.x[0] = 1.0; break;
    case 4: g.x[0] = 0.95; g.x[10] = 0.05; break;  // methane + isobutane
    case 5: g.x[0] = 0.95; g.x[11] = 0.05; break;  // methane + n-butane: the same molar mass
    case 6: g.x[0] = 0.704; g.x[2] = 0.287; g.x[1] = 0.009; break;  // carbon dioxide rich
    case 7: g.x[0] = 0.5; g.x[7] = 0.1; g.x[1] = 0.4; break;        // hydrogen and nitrogen
    case 8: break;                                                   // nothing at all
  }
  return g;
}

}  // namespace pelorix::fuzz

#endif  // PELORIX_FUZZ_SUPPORT_H
