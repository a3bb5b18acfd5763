// Fuzz target of the sonic-nozzle, linear-meter and ultrasonic entries: SonicNozzleCal,
// LinearMeterCal and UltrasonicCheckCal on runs whose fields are either any bit pattern or a
// value within a wide physical range, with every choice of methods. Oracles:
//   time    no call takes more than 5 s of processor time (under the sanitizers, about
//           half a second of a release build);
//   status  the status returned is the one left in the run; NORMAL stands only beside finite
//           main results (mass flow, C*, Cd; conversion factor and base volume; calculated
//           speed of sound, deviation and spread); a refusal leaves them NaN;
// and the sanitizers.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "PelorixSonicLinearUltrasonic.h"
#include "fuzz_support.h"

namespace {

using namespace pelorix::fuzz;

// A field: any bit pattern (one byte in eight), or lo..hi on a logarithmic scale, or zero.
double field(Reader& in, double lo, double hi) {
  const std::uint8_t b = in.u8();
  if (b % 8 == 0) return in.raw();
  if (b % 8 == 1) return 0.0;
  return in.logarithmic(lo, hi);
}

PelorixMethods methodsOf(Reader& in) {
  const std::uint8_t b = in.u8();
  PelorixMethods m{(b % 3 == 2) ? 5 : b % 2, (b / 4) % 3, (b / 12) % 2};  // now and then GERG-2008
  return m;
}

void mixtureOf(Reader& in, double* x) {
  const Gas g = gasNumber(in.u8());
  std::memcpy(x, g.x, sizeof g.x);
  if (in.u8() % 16 == 0) x[in.u8() % NUMBEROFCOMPONENTS] = in.raw();
}

void expect(bool ok, const char* call, const std::string& what) {
  if (!ok && oracleOn("status")) fail("status", std::string(call) + ": " + what);
}

bool refusal(int s) { return s >= PELORIX_METER_UNKNOWN_DEVICE && s <= PELORIX_METER_NULL_ARGUMENT && s != PELORIX_METER_NOT_CONVERGED; }

void sonic(Reader& in) {
  PelorixSonicRun r;
  std::memset(&r, 0, sizeof r);
  const std::uint8_t d = in.u8();
  r.iDevice = d % 16 == 0 ? PELORIX_METER_SONIC_CYLINDRICAL : (d % 16 == 1 ? d : PELORIX_METER_SONIC_TOROIDAL);
  r.iInlet = in.u8() % 3;
  r.dThroatD = field(in, 1e-4, 0.5);
  r.dPipeD = field(in, 1e-3, 2.0);
  r.dAlphaThroat = field(in, 1e-7, 1e-4);
  r.dTref = field(in, 200, 400);
  r.dP = field(in, 1e2, 1e8);
  r.dT = field(in, 150, 470);
  r.dP2 = field(in, 1e2, 1e8);
  r.dBackRatioMax = field(in, 0.1, 0.99);
  r.dMu = field(in, 1e-7, 1e-3);
  mixtureOf(in, r.adMixture);
  r.iCbtj = in.u8() % 5;
  r.dPb = field(in, 5e4, 2e5);
  r.dTb = field(in, 250, 300);
  const PelorixMethods m = methodsOf(in);
  int s;
  {
    CallTimer t("SonicNozzleCal");
    s = SonicNozzleCal(&r, m);
  }
  if (s == PELORIX_UNKNOWN_METHOD) return;
  expect(s == r.iStatus, "SonicNozzleCal", "returned " + std::to_string(s) + ", left " + std::to_string(r.iStatus));
  if (s == NORMAL)
    expect(std::isfinite(r.dMassFlow) && std::isfinite(r.dCstar) && std::isfinite(r.dCd) && std::isfinite(r.dP0) &&
               std::isfinite(r.dVolumeFlowBase) && r.dMassFlow > 0.0,
           "SonicNozzleCal", "status 9000 beside a result not finite");
  if (refusal(s) || s == PELORIX_FM_NO_CONSTANTS)
    expect(std::isnan(r.dMassFlow) && std::isnan(r.dCstar), "SonicNozzleCal", "a refusal with results");
}

void linear(Reader& in) {
  PelorixLinearRun r;
  std::memset(&r, 0, sizeof r);
  r.dVolume = field(in, 1e-3, 1e9);
  if (in.u8() % 2) {
    r.dPulseNum = field(in, 1, 1e9);
    r.dMeterFactor = field(in, 1e-6, 10);
  }
  r.dP = field(in, 1e2, 1e8);
  r.dT = field(in, 150, 470);
  mixtureOf(in, r.adMixture);
  r.iCbtj = in.u8() % 5;
  r.dPb = field(in, 5e4, 2e5);
  r.dTb = field(in, 250, 300);
  r.dU_P = field(in, 1, 1e5);
  r.dU_T = field(in, 1e-3, 2);
  if (in.u8() % 4 == 0)
    for (double& u : r.adU_Mixture) u = field(in, 1e-6, 1e-2);
  r.dU_Volume_pct = field(in, 1e-3, 2);
  r.iBandMode = in.u8() % 3;
  r.dU_Zf_pct = field(in, 1e-3, 1);
  r.dU_Zb_pct = field(in, 1e-3, 1);
  const PelorixMethods m = methodsOf(in);
  int s;
  {
    CallTimer t("LinearMeterCal");
    s = LinearMeterCal(&r, m);
  }
  if (s == PELORIX_UNKNOWN_METHOD) return;
  expect(s == r.iStatus, "LinearMeterCal", "returned " + std::to_string(s) + ", left " + std::to_string(r.iStatus));
  if (s == NORMAL)
    expect(std::isfinite(r.dConversion) && std::isfinite(r.dVolumeBase) && r.dConversion > 0.0, "LinearMeterCal",
           "status 9000 beside a result not finite: C " + std::to_string(r.dConversion) + ", Vb " +
               std::to_string(r.dVolumeBase) + ", Vf " + std::to_string(r.dVolumeUsed) + ", Zf " + std::to_string(r.dZ) +
               ", Zb " + std::to_string(r.dZb) + ", p " + std::to_string(r.dP) + ", T " + std::to_string(r.dT));
  if (refusal(s)) expect(std::isnan(r.dConversion), "LinearMeterCal", "a refusal with results");
}

void ultrasonic(Reader& in) {
  PelorixUsmCheck r;
  std::memset(&r, 0, sizeof r);
  r.nPaths = in.u8() % (PELORIX_USM_MAX_PATHS + 2);
  for (double& c : r.adPathSos) c = field(in, 100, 2000);
  r.dP = field(in, 1e2, 1e8);
  r.dT = field(in, 150, 470);
  mixtureOf(in, r.adMixture);
  r.dU_P = field(in, 1, 1e5);
  r.dU_T = field(in, 1e-3, 2);
  if (in.u8() % 4 == 0)
    for (double& u : r.adU_Mixture) u = field(in, 1e-6, 1e-2);
  r.iBandMode = in.u8() % 3;
  r.dU_Sos_pct = field(in, 1e-3, 1);
  r.dMaxDeviation_pct = field(in, 1e-3, 5);
  r.dMaxSpread = field(in, 1e-3, 5);
  const PelorixMethods m = methodsOf(in);
  int s;
  {
    CallTimer t("UltrasonicCheckCal");
    s = UltrasonicCheckCal(&r, m);
  }
  if (s == PELORIX_UNKNOWN_METHOD) return;
  expect(s == r.iStatus, "UltrasonicCheckCal", "returned " + std::to_string(s) + ", left " + std::to_string(r.iStatus));
  if (s == NORMAL)
    expect(std::isfinite(r.dSosCalc) && std::isfinite(r.dDeviation_pct) && std::isfinite(r.dSpread) &&
               (r.iPass == 0 || r.iPass == 1),
           "UltrasonicCheckCal", "status 9000 beside a result not finite");
  if (refusal(s)) expect(std::isnan(r.dSosCalc), "UltrasonicCheckCal", "a refusal with results");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silenceLibraryDiagnostics();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  for (int k = 0; k < 4 && !in.done(); ++k) {
    switch (in.u8() % 3) {
      case 0: sonic(in); break;
      case 1: linear(in); break;
      default: ultrasonic(in); break;
    }
  }
  return 0;
}
