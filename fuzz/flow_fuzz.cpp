// Fuzz target of the orifice flow: OFlowCal and OrificeCal (every choice of methods) with
// reused records. An input is a program of operations that change a meter run and the gas
// record, and calls OFlowCal or OrificeCal on a refilled flow record or once more on the
// converted one, the gas record always reused. Oracles:
//   time        no call takes more than 5 s of processor time (under the sanitizers, about
//               half a second of a release build);
//   status      status 9000 stands only beside finite results of both records, a cv above
//               zero and a squared speed of sound above zero; OrificeCal returns the status
//               it leaves;
//   fresh-flow  a call with bForceUpdate set gives, on the used engine, both records byte
//               for byte as on a fresh engine;
// and the sanitizers.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "FlowCal.h"
#include "NGCal.h"
#include "PelorixMethods.h"
#include "fuzz_support.h"

namespace {

using namespace pelorix::fuzz;

constexpr int kMaxOperations = 24;

// Results that OFlowCal writes into the flow record.
constexpr std::size_t kFlowResults[] = {
    offsetof(FlowParSTRUCT, dFpv),       offsetof(FlowParSTRUCT, dOrificeD),   offsetof(FlowParSTRUCT, dPipeD),
    offsetof(FlowParSTRUCT, dBeta),      offsetof(FlowParSTRUCT, dE),          offsetof(FlowParSTRUCT, dFG),
    offsetof(FlowParSTRUCT, dFT),        offsetof(FlowParSTRUCT, dKappa),      offsetof(FlowParSTRUCT, dDViscosity),
    offsetof(FlowParSTRUCT, dDExpCoefficient), offsetof(FlowParSTRUCT, dVFlowf), offsetof(FlowParSTRUCT, dCd),
    offsetof(FlowParSTRUCT, dRoughNessPipe), offsetof(FlowParSTRUCT, dRnPipe), offsetof(FlowParSTRUCT, dVFlowb),
    offsetof(FlowParSTRUCT, dMFlowb),    offsetof(FlowParSTRUCT, dEFlowb),     offsetof(FlowParSTRUCT, dVelocityFlow)};

void checkStatus(const char* call, const FlowParSTRUCT& f, const NGParSTRUCT& g) {
  if (g.lStatus != NORMAL || !oracleOn("status")) return;
  const std::string bad = badGasResult(g, true);
  if (!bad.empty()) fail("status", std::string(call) + ": status 9000 with " + bad);
  for (std::size_t off : kFlowResults)
    if (!std::isfinite(fieldAt(&f, off)))
      fail("status", std::string(call) + ": status 9000 with flow field at offset " + std::to_string(off) +
                         " not finite");
}

// The entry point of the program: OFlowCal, or OrificeCal with a choice of methods (now and
// then one that does not exist).
struct Entry {
  bool methods = false;
  PelorixMethods m{};
};

Entry entry(Reader& in) {
  const std::uint8_t b = in.u8();
  Entry e;
  if (b % 4 == 0) return e;
  e.methods = true;
  e.m.iProperties = (b / 4) % 2;
  e.m.iCstar = (b / 8) % 3;
  if (b >= 248) e.m.iCstar = b - 248 + 1;  // 1..8: most are unknown codes
  return e;
}

// False when the entry point refused its methods and left the records untouched.
bool run(const Entry& e, FlowParSTRUCT& f, NGParSTRUCT& g) {
  if (!e.methods) {
    OFlowCal(&f, &g);
    return true;
  }
  const int status = OrificeCal(&f, &g, e.m);
  if (status == PELORIX_UNKNOWN_METHOD) return false;
  if (status != g.lStatus && oracleOn("status"))
    fail("status", "OrificeCal returned " + std::to_string(status) + ", left " + std::to_string(g.lStatus));
  return true;
}

void calculate(const Entry& e, FlowParSTRUCT& f, NGParSTRUCT& g) {
  const char* name = e.methods ? "OrificeCal" : "OFlowCal";
  bool calculated;
  {
    CallTimer timer(name);
    calculated = run(e, f, g);
  }
  if (calculated) checkStatus(name, f, g);
}

void setCode(Reader& in, FlowParSTRUCT& f) {
  const unsigned which = in.u8() % 6;
  const int v = in.u8() % 4 == 0 ? in.i32() : static_cast<std::int8_t>(in.u8());
  switch (which) {
    case 0: f.dPtmode = v; break;
    case 1: f.dPipeType = v; break;
    case 2: f.dPipeMaterial = v; break;
    case 3: f.dOrificeMaterial = v; break;
    case 4: f.dCbtj = v; break;
    default: f.dPfType = v; break;
  }
}

void setComponent(Reader& in, FlowParSTRUCT& f) {
  const int i = in.u8() % NUMBEROFCOMPONENTS;
  switch (in.u8() % 3) {
    case 0: f.dNG_Compents[i] = in.linear(0.0, 100.0); break;
    case 1: f.dNG_Compents[i] = in.raw(); break;
    default: f.dNG_Compents[i] = 0.0; break;
  }
}

void forcedCheck(const Entry& e, const FlowParSTRUCT& meterRun, NGParSTRUCT& g, FlowParSTRUCT& last) {
  FlowParSTRUCT flowUsed, flowFresh;
  std::memcpy(&flowUsed, &meterRun, sizeof meterRun);
  std::memcpy(&flowFresh, &meterRun, sizeof meterRun);
  NGParSTRUCT gasUsed, gasFresh;
  std::memcpy(&gasUsed, &g, sizeof g);
  gasUsed.bForceUpdate = 1;
  std::memcpy(&gasFresh, &gasUsed, sizeof gasUsed);
  calculate(e, flowUsed, gasUsed);
  onFreshEngine([&] { run(e, flowFresh, gasFresh); });
  if (oracleOn("fresh-flow") && (std::memcmp(&flowUsed, &flowFresh, sizeof flowUsed) != 0 ||
                                 !pelorix::sample::sameRecord(gasUsed, gasFresh)))
    fail("fresh-flow", std::string(e.methods ? "OrificeCal" : "OFlowCal") + ": used and fresh engine differ (status " + std::to_string(gasUsed.lStatus) +
                           " / " + std::to_string(gasFresh.lStatus) + ")");
  std::memcpy(&g, &gasUsed, sizeof g);
  std::memcpy(&last, &flowUsed, sizeof last);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silenceLibraryDiagnostics();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  NGCal_UnInit();  // every input starts on a fresh engine, so that a finding replays alone
  FlowParSTRUCT run = pelorix::sample::demonstrationRun();  // the meter run as the caller fills it
  FlowParSTRUCT last;                                        // the run after the last OFlowCal
  std::memcpy(&last, &run, sizeof run);
  NGParSTRUCT gas = pelorix::sample::freshGasRecord();

  for (int op = 0; op < kMaxOperations && !in.done(); ++op) {
    switch (in.u8() % 12) {
      case 0: {
        const Gas g = gasNumber(in.u8());
        for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) run.dNG_Compents[i] = g.x[i] * 100.0;
        break;
      }
      case 1: setComponent(in, run); break;
      case 2:
        run.dPfType = in.u8() % 2;
        run.dPf = in.logarithmic(1.0e-3, 40.0);   // [MPa]
        run.dPatm = in.linear(0.0, 0.11);         // [MPa]
        run.dTf = in.linear(-130.0, 200.0);       // [°C]
        break;
      case 3:
        run.dPf = in.raw();
        run.dTf = in.raw();
        run.dPatm = in.raw();
        break;
      case 4: run.dDp = in.u8() % 2 ? in.linear(0.0, 500.0) : in.logarithmic(1.0e-4, 4.0e4); break;  // [kPa]
      case 5:
        if (in.u8() % 4 == 0) {
          run.dPipeD = in.raw();
          run.dOrificeD = in.raw();
        } else {
          run.dPipeD = in.logarithmic(1.0, 2000.0);      // [mm]
          run.dOrificeD = in.logarithmic(1.0e-3, 2000.0);
        }
        break;
      case 6: setCode(in, run); break;
      case 7:
        run.dPb_M = gas.dPb = in.u8() % 2 ? in.logarithmic(1.0, 3.0e8) : in.raw();
        run.dTb_M = gas.dTb = in.linear(100.0, 500.0);
        break;
      case 8:
        switch (in.u8() % 3) {
          case 0: gas.bForceUpdate = in.u8() % 2; break;
          case 1: gas.lStatus = in.u8() % 2 ? NORMAL : in.i32(); break;
          default: {
            const NGParSTRUCT fresh = pelorix::sample::freshGasRecord();
            std::memcpy(&gas, &fresh, sizeof gas);
            gas.bForceUpdate = in.u8() % 2;
            break;
          }
        }
        break;
      case 9:
        std::memcpy(&last, &run, sizeof run);
        calculate(entry(in), last, gas);
        break;
      case 10: calculate(entry(in), last, gas); break;  // the converted record once more
      default: forcedCheck(entry(in), run, gas, last); break;
    }
  }
  NGCal_UnInit();
  return 0;
}
