// Fuzz target of the gas entry points: SOS, Crit, GasCal and GasStateCal (every choice of
// methods), Detail_Run and the Therm_ functions on one engine, with the records changed
// between calls. An input is a program of operations
// (see the switch below); every call is checked by the oracles:
//   time      no call takes more than 5 s of processor time (under the sanitizers, about
//             half a second of a release build);
//   status    SOS, Crit, GasCal and GasStateCal never leave status 9000 beside a result
//             that is not finite, a cv not above zero or a squared speed of sound not above
//             zero; GasCal and GasStateCal return the status they leave, and GasStateCal
//             9000 beside properties that are all finite with cv and w² above zero;
//   sonic     a C* that Crit reports with status 9000 at a state of the nominal range
//             (T_MIN..T_MAX, up to P_MAX) of a composition that sums to 1 (within 1e-4, no
//             fraction below zero) is that of a sonic throat: within 2e-3 (relative) of the
//             exact throat's C* (GasCal, fresh engine) wherever that one is found (the
//             search's own tolerances, the enthalpy to 0.001 of its value and the entropy to
//             5e-4 R/M, hold C* to about 1e-3, a little more at cold dense states: 1.1e-3 for
//             the demonstration gas at 231.9 K and 6.46 MPa, a search that met them; outside
//             the range, where the range flags already call the result doubtful, an isentrope
//             of a rich gas can hold a second sonic point that the search may take; the
//             ideal-gas part takes the fractions as given, so that another sum is no gas at
//             all: 0.5 methane with 0.1 hydrogen gives a C* of 3.29 by the search and 0.744
//             by the exact throat, against 0.680 for the gas normalized);
//   fresh     a forced call (bForceUpdate set) on the used engine gives the record, byte for
//             byte, that the same call gives on a fresh engine: SOS and the AGA 8 run with the
//             AGA 10 properties (fresh), Crit (fresh-crit), the AGA 8 run with the entropy
//             alone (fresh-entropy), GasCal (fresh-methods);
// and by the sanitizers the target is built with.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Detail.h"
#include "NGCal.h"
#include "PelorixMethods.h"
#include "Therm.h"
#include "fuzz_support.h"

namespace {

using namespace pelorix::fuzz;

constexpr int kMaxOperations = 32;

// An AGA 8 and an AGA 10 object of the target's own, for the object-level functions.
struct Objects {
  Detail* detail = nullptr;
  Therm* therm = nullptr;
  Objects() {
    detail = Detail_Construct();
    therm = static_cast<Therm*>(std::calloc(1, sizeof(Therm)));
    if (detail == nullptr || therm == nullptr) std::abort();
    Therm_Init(therm);
  }
  ~Objects() {
    Detail_Destroy(detail);
    std::free(therm);
  }
  Objects(const Objects&) = delete;
  Objects& operator=(const Objects&) = delete;
};

std::string differences(const NGParSTRUCT& a, const NGParSTRUCT& b) {
  std::string out = "status " + std::to_string(a.lStatus) + " / " + std::to_string(b.lStatus) + "; offsets";
  for (std::size_t off = offsetof(NGParSTRUCT, dPb); off < sizeof(NGParSTRUCT); off += sizeof(double))
    if (std::memcmp(reinterpret_cast<const char*>(&a) + off, reinterpret_cast<const char*>(&b) + off,
                    sizeof(double)) != 0)
      out += " " + std::to_string(off);
  return out;
}

void expectSame(const char* oracle, const char* call, const NGParSTRUCT& used, const NGParSTRUCT& fresh) {
  if (!oracleOn(oracle) || pelorix::sample::sameRecord(used, fresh)) return;
  fail(oracle, std::string(call) + ": used and fresh engine differ: " + differences(used, fresh));
}

// A choice of methods and equation of state, now and then one that does not exist.
PelorixMethods methods(Reader& in) {
  const std::uint8_t b = in.u8();
  PelorixMethods m;
  m.iProperties = b % 3;
  m.iCstar = (b / 3) % 3;
  m.iEos = (b / 9) % 2;
  if (b >= 240) m.iProperties = b - 240;  // 0..15: most are unknown codes
  if (b >= 224 && b < 240) m.iEos = b - 232;  // -8..7: most are unknown codes
  return m;
}

void gasCal(Reader& in, NGParSTRUCT& r) {
  const PelorixMethods m = methods(in);
  const double v = in.u8() % 2 ? in.linear(0.0, 200.0) : 0.0;
  PelorixThroat throat;
  int status;
  {
    CallTimer timer("GasCal");
    status = GasCal(&r, v, m, in.u8() % 2 ? &throat : nullptr);
  }
  if (status == PELORIX_UNKNOWN_METHOD) return;
  if (status != r.lStatus && oracleOn("status"))
    fail("status", "GasCal returned " + std::to_string(status) + ", left " + std::to_string(r.lStatus));
  checkGasStatus("GasCal", r, true);
}

void gasStateCal(Reader& in, NGParSTRUCT& r) {
  const double T = in.u8() % 4 ? in.linear(50.0, 600.0) : in.raw();
  const double D = in.u8() % 4 ? in.logarithmic(1.0e-6, 40.0) : in.raw();
  PelorixState st;
  int status;
  // Now and then by the equation of state of a choice of methods.
  const bool byEos = in.u8() % 3 == 0;
  const PelorixMethods m = byEos ? methods(in) : PelorixMethods{};
  {
    CallTimer timer("GasStateCal");
    status = byEos ? GasStateCalEos(&r, T, D, m, &st) : GasStateCal(&r, T, D, &st);
  }
  if (status == PELORIX_UNKNOWN_METHOD || !oracleOn("status")) return;
  if (status != r.lStatus)
    fail("status", "GasStateCal returned " + std::to_string(status) + ", left " + std::to_string(r.lStatus));
  const double all[] = {st.dP, st.dZ, st.dH, st.dS, st.dCv, st.dCp, st.dW, st.dKappa, st.dJT, st.dDPDD, st.dDPDT};
  bool sound = st.dCv > 0.0 && st.dW > 0.0;
  for (double x : all) sound = sound && std::isfinite(x);
  if (status == NORMAL && !sound)
    fail("status", "GasStateCal: status 9000 with a property not finite, cv or w² not above zero");
  if (status != MEMORY_ALLOCATION_ERROR && sound && status != NORMAL)
    fail("status", "GasStateCal: status " + std::to_string(status) + " beside a sound state");
}

NGParSTRUCT startRecord() {
  NGParSTRUCT r = pelorix::sample::demonstrationGas();
  return r;
}

void setComponent(Reader& in, NGParSTRUCT& r) {
  const int i = in.u8() % NUMBEROFCOMPONENTS;
  switch (in.u8() % 4) {
    case 0: r.adMixture[i] = in.u16() / 65535.0; break;
    case 1: r.adMixture[i] = in.raw(); break;
    case 2: r.adMixture[i] = 0.0; break;
    default: r.adMixture[i] = -(in.u16() / 65535.0); break;
  }
}

void setBase(Reader& in, NGParSTRUCT& r) {
  switch (in.u8() % 3) {
    case 0:
      r.dPb = 101325.0;
      r.dTb = 293.15;
      break;
    case 1:
      r.dPb = in.logarithmic(1.0, 3.0e8);
      r.dTb = in.linear(100.0, 500.0);
      break;
    default:
      r.dPb = in.raw();
      r.dTb = in.raw();
      break;
  }
}

void setStatus(Reader& in, NGParSTRUCT& r) {
  constexpr std::int32_t kCodes[] = {0, NORMAL, GENERAL_CALCULATION_FAILURE, MAX_NUM_OF_ITERATIONS_EXCEEDED,
                                     NEGATIVE_DENSITY_DERIVATIVE, MAX_DENSITY_IN_BRAKET_EXCEEDED};
  const unsigned k = in.u8() % 7;
  r.lStatus = k < 6 ? kCodes[k] : in.i32();
}

// Every result zeroed, the inputs kept.
void zeroResults(NGParSTRUCT& r) {
  const std::size_t first = offsetof(NGParSTRUCT, dMrx);
  std::memset(reinterpret_cast<char*>(&r) + first, 0, sizeof(NGParSTRUCT) - first);
}

// The sonic oracle: Crit's C* (after, from the record before) against the exact throat's.
void checkCstarSonic(const NGParSTRUCT& before, const NGParSTRUCT& after, double v) {
  if (!oracleOn("sonic") || after.lStatus != NORMAL || !std::isfinite(after.dCstar)) return;
  if (!(before.dTf >= T_MIN && before.dTf <= T_MAX && before.dPf <= P_MAX)) return;
  double sum = 0.0;
  for (double x : before.adMixture) {
    if (!(x >= 0.0)) return;
    sum += x;
  }
  if (!(std::fabs(sum - 1.0) <= 1e-4)) return;
  NGParSTRUCT exact = before;
  exact.bForceUpdate = 1;
  onFreshEngine([&] { GasCal(&exact, v, {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL}, nullptr); });
  if (exact.lStatus != NORMAL || !std::isfinite(exact.dCstar)) return;
  if (!(std::fabs(after.dCstar - exact.dCstar) <= 2e-3 * exact.dCstar))
    fail("sonic", "Crit gave C* " + std::to_string(after.dCstar) + ", the exact throat " +
                      std::to_string(exact.dCstar));
}

void call(Reader& in, NGParSTRUCT& r, Objects& own) {
  switch (in.u8() % 10) {
    case 8: gasCal(in, r); return;
    case 9: gasStateCal(in, r); return;
    case 0: {
      CallTimer timer("SOS");
      SOS(&r);
      break;
    }
    case 1:
    case 2: {
      const double v = in.u8() % 2 ? in.linear(0.0, 200.0) : 0.0;
      const NGParSTRUCT before = r;
      {
        CallTimer timer("Crit");
        Crit(&r, v);
      }
      checkGasStatus("Crit", r, true);
      checkCstarSonic(before, r, v);
      return;
    }
    case 3: {
      CallTimer timer("Detail_Run");
      Detail_Run(own.detail, &r);
      return;
    }
    case 4: {
      CallTimer timer("Therm_Run");
      Therm_Run(own.therm, &r, own.detail);
      return;
    }
    case 5: {
      CallTimer timer("Therm_H");
      Therm_H(own.therm, &r, own.detail);
      return;
    }
    case 6: {
      CallTimer timer("Therm_S");
      Therm_S(own.therm, &r, own.detail);
      return;
    }
    case 7: {
      const double H = r.dH - in.linear(0.0, 2.0e5);
      const double S = r.dS + in.linear(-50.0, 50.0);
      const int guess = in.u8() % 2;
      CallTimer timer("Therm_HS_Mode");
      Therm_HS_Mode(own.therm, &r, own.detail, H, S, guess);
      return;
    }
  }
  checkGasStatus("SOS", r, false);
}

// A forced call on the used engine, the same call on a fresh one, compared.
void forcedCheck(Reader& in, NGParSTRUCT& r, Objects& own) {
  NGParSTRUCT used;
  std::memcpy(&used, &r, sizeof r);
  used.bForceUpdate = 1;
  NGParSTRUCT fresh;
  std::memcpy(&fresh, &used, sizeof used);
  switch (in.u8() % 5) {
    case 4: {
      const PelorixMethods m = methods(in);
      int status;
      {
        CallTimer timer("GasCal");
        status = GasCal(&used, 0.0, m, nullptr);
      }
      if (status != PELORIX_UNKNOWN_METHOD) checkGasStatus("GasCal", used, true);
      onFreshEngine([&] { GasCal(&fresh, 0.0, m, nullptr); });
      expectSame("fresh-methods", "GasCal", used, fresh);
      break;
    }
    case 0: {
      {
        CallTimer timer("SOS");
        SOS(&used);
      }
      checkGasStatus("SOS", used, false);
      onFreshEngine([&] { SOS(&fresh); });
      expectSame("fresh", "SOS", used, fresh);
      break;
    }
    case 1: {
      {
        CallTimer timer("Crit");
        Crit(&used, 0.0);
      }
      checkGasStatus("Crit", used, true);
      checkCstarSonic(fresh, used, 0.0);
      onFreshEngine([&] { Crit(&fresh, 0.0); });
      expectSame("fresh-crit", "Crit", used, fresh);
      break;
    }
    case 2: {
      {
        CallTimer timer("Detail_Run, Therm_Run");
        Detail_Run(own.detail, &used);
        Therm_Run(own.therm, &used, own.detail);
      }
      Objects other;
      Detail_Run(other.detail, &fresh);
      Therm_Run(other.therm, &fresh, other.detail);
      expectSame("fresh", "Detail_Run, Therm_Run", used, fresh);
      break;
    }
    case 3: {
      {
        CallTimer timer("Detail_Run, Therm_S");
        Detail_Run(own.detail, &used);
        Therm_S(own.therm, &used, own.detail);
      }
      Objects other;
      Detail_Run(other.detail, &fresh);
      Therm_S(other.therm, &fresh, other.detail);
      expectSame("fresh-entropy", "Detail_Run, Therm_S", used, fresh);
      break;
    }
  }
  std::memcpy(&r, &used, sizeof r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  NGCal_UnInit();  // every input starts on a fresh engine, so that a finding replays alone
  Objects own;
  NGParSTRUCT records[2] = {startRecord(), startRecord()};
  int current = 0;

  for (int op = 0; op < kMaxOperations && !in.done(); ++op) {
    NGParSTRUCT& r = records[current];
    switch (in.u8() % 12) {
      case 0: {
        const Gas g = gasNumber(in.u8());
        std::memcpy(r.adMixture, g.x, sizeof g.x);
        break;
      }
      case 1: setComponent(in, r); break;
      case 2:
        r.dPf = in.logarithmic(1.0e3, 6.0e7);
        r.dTf = in.linear(100.0, 500.0);
        break;
      case 3:
        r.dPf = in.raw();
        r.dTf = in.raw();
        break;
      case 4: setBase(in, r); break;
      case 5: r.dCbtj = static_cast<std::int8_t>(in.u8()); break;
      case 6: r.bForceUpdate = in.u8() % 2; break;
      case 7: setStatus(in, r); break;
      case 8: zeroResults(r); break;
      case 9: current = 1 - current; break;
      case 10: call(in, r, own); break;
      default: forcedCheck(in, r, own); break;
    }
  }
  NGCal_UnInit();
  return 0;
}
