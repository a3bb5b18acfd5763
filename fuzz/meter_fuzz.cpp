// Fuzz target of the differential-pressure meter entries: MeterCal, MeterCal_Fluid and the
// inverse solves. An input is a program of meter runs: each operation sets the device and
// every input of a run from the bytes (plausible ranges, now and then any bit pattern), then
// calls one entry. Oracles:
//   time        no call takes more than 5 s of processor time (under the sanitizers, about
//               half a second of a release build);
//   status      NORMAL stands only beside a finite, non-negative mass flow, finite flows and
//               a diameter ratio in (0, 1); a refusal leaves the mass flow NaN;
//               the returned status is the one in the record;
//   round-trip  a solve that ends NORMAL gives a run whose flow, computed again, is the target
//               to 1e-9;
// and the sanitizers.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "PelorixMeter.h"
#include "fuzz_support.h"

namespace {

using namespace pelorix::fuzz;

constexpr int kMaxOperations = 16;

double value(Reader& in, double lo, double hi) {
  const std::uint8_t how = in.u8();
  if (how == 255) return in.raw();
  if (how == 254) return 0.0;
  return in.logarithmic(lo, hi);
}

PelorixMeterRun runOf(Reader& in) {
  PelorixMeterRun r;
  std::memset(&r, 0, sizeof r);
  r.iDevice = static_cast<int>(in.u8() % (PELORIX_METER_DEVICE_COUNT + 2)) - 1;
  r.iTap = in.u8() % 3;
  r.dPipeD = value(in, 0.01, 2.0);
  r.dSize = r.dPipeD * in.linear(0.01, 1.05);
  if (in.u8() == 255) r.dSize = in.raw();
  r.dAlphaPipe = in.u8() < 128 ? 0.0 : in.linear(-2e-5, 3e-5);
  r.dAlphaSize = in.u8() < 128 ? 0.0 : in.linear(-2e-5, 3e-5);
  r.dTref = in.u8() < 200 ? 0.0 : value(in, 200, 400);
  r.dCcal = in.u8() < 100 ? 0.0 : value(in, 0.3, 1.2);
  r.dRoughness = in.u8() < 128 ? 0.0 : value(in, 1e-7, 1e-2);
  r.dP = value(in, 1e4, 3e7);
  r.dT = value(in, 150, 470);
  r.dDp = r.dP * in.linear(0.0, 1.05);
  if (in.u8() == 255) r.dDp = in.raw();
  r.dMu = in.u8() < 64 ? 0.0 : value(in, 1e-6, 1e-2);
  const Gas gas = gasNumber(in.u8());
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) r.adMixture[i] = gas.x[i];
  r.iCbtj = in.u8() % 5;
  r.dPb = 101325.0;
  r.dTb = 288.15;
  return r;
}

std::string describe(const PelorixMeterRun& r) {
  char text[512];
  std::snprintf(text, sizeof text,
                "device %d tap %d D %.17g size %.17g p %.17g T %.17g dp %.17g mu %.17g C %.17g -> beta %.17g "
                "rho %.17g qm %.17g qv %.17g",
                r.iDevice, r.iTap, r.dPipeD, r.dSize, r.dP, r.dT, r.dDp, r.dMu, r.dCcal, r.dBeta, r.dRho,
                r.dMassFlow, r.dVolumeFlow);
  return text;
}

void checkStatus(const char* call, int rc, const PelorixMeterRun& r) {
  if (!oracleOn("status")) return;
  if (rc != r.iStatus && rc != PELORIX_UNKNOWN_METHOD && rc != PELORIX_METER_NULL_ARGUMENT)
    fail("status", std::string(call) + ": returned " + std::to_string(rc) + ", record " + std::to_string(r.iStatus));
  const bool refusal = rc == PELORIX_METER_UNKNOWN_DEVICE || rc == PELORIX_METER_SIZE_NOT_BELOW_PIPE ||
                       rc == PELORIX_METER_DP_NOT_BELOW_P || rc == PELORIX_METER_INPUT_INVALID ||
                       rc == PELORIX_METER_NO_SOLUTION || rc == PELORIX_METER_NULL_ARGUMENT;
  if (refusal && !std::isnan(r.dMassFlow))
    fail("status", std::string(call) + ": refusal " + std::to_string(rc) + " with a mass flow");
  if (rc != NORMAL) return;
  if (!(std::isfinite(r.dMassFlow) && r.dMassFlow >= 0.0 && std::isfinite(r.dVolumeFlow) &&
        std::isfinite(r.dVelocity) && r.dBeta > 0.0 && r.dBeta < 1.0))
    fail("status", std::string(call) + ": status 9000 with a flow not finite or a diameter ratio outside (0, 1): " +
                       describe(r));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool silenced = (silenceLibraryDiagnostics(), true);
  (void)silenced;
  Reader in(data, size);
  for (int op = 0; op < kMaxOperations && !in.done(); ++op) {
    PelorixMeterRun r = runOf(in);
    const std::uint8_t call = in.u8();
    const bool fluid = call % 4 != 0;  // the gas, which costs more, one call in four
    const double rho = value(in, 0.01, 1000.0), kappa = value(in, 1.0, 1.7);
    PelorixMethods m{};
    m.iProperties = (call / 4) % 3;  // now and then a method that does not exist
    m.iEos = call / 64 == 3 ? PELORIX_EOS_GERG2008 : PELORIX_EOS_DETAIL;  // a quarter of the calls
    const int solve = (call / 16) % 3;
    const int target = (call / 64) % 3;
    const double q = value(in, 1e-6, 1e4);
    int rc;
    {
      CallTimer timer("meter");
      if (solve == PELORIX_METER_SOLVE_FLOW)
        rc = fluid ? MeterCal_Fluid(&r, rho, kappa) : MeterCal(&r, m);
      else
        rc = fluid ? MeterSolve_Fluid(&r, rho, kappa, solve, target, q) : MeterSolve(&r, m, solve, target, q);
    }
    checkStatus(solve ? "MeterSolve" : "MeterCal", rc, r);
    if (rc == NORMAL && solve != PELORIX_METER_SOLVE_FLOW && oracleOn("round-trip")) {
      const double got = target == PELORIX_METER_TARGET_MASS     ? r.dMassFlow
                         : target == PELORIX_METER_TARGET_VOLUME ? r.dVolumeFlow
                                                                 : r.dVolumeFlowBase;
      if (!(std::fabs(got - q) <= 1e-9 * q))
        fail("round-trip", "solve " + std::to_string(solve) + " target " + std::to_string(target) + " gave " +
                               std::to_string((got - q) / q) + " relative off: " + describe(r));
    }
  }
  return 0;
}
