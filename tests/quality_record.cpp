// Recorder of the gas-quality and flow-uncertainty results: prints every field of the results
// of a fixed set of calls in hexadecimal floating point (%a), so that two builds print the same
// text exactly when every result is the same bit for bit. The test
// QualityRecord.RecordedResults compares the output with tests/fixtures/quality.txt.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "FlowUncertainty.h"
#include "GasQuality.h"
#include "support/samples.h"

namespace {

void print(const char* name, const double* v, int n) {
  std::printf("%s", name);
  for (int i = 0; i < n; ++i) std::printf(" %a", v[i]);
  std::printf("\n");
}

void record(const PelorixGasQuality& q) {
  std::printf("quality status %d normalized %d\n", q.iStatus, q.bNormalized);
  print("  sum", &q.dSum, 1);
  print("  value", &q.value.dZ, sizeof q.value / sizeof(double));
  print("  u", &q.u.dZ, sizeof q.u / sizeof(double));
}

void record(const PelorixFlowUncertainty& r) {
  std::printf("uncertainty status %d bands %d %d flags %llx\n", r.iStatus, r.iZfBand, r.iZbBand,
              static_cast<unsigned long long>(r.flags));
  print("  rules", &r.dU95_C_pct, 2);
  print("  flow", r.adFlow, PELORIX_UNC_FLOW_COUNT);
  print("  u", r.adU_pct, PELORIX_UNC_FLOW_COUNT);
  print("  U95", r.adU95_pct, PELORIX_UNC_FLOW_COUNT);
  for (int i = 0; i < PELORIX_UNC_SOURCE_COUNT; ++i) {
    const PelorixBudgetLine& l = r.aBudget[i];
    std::printf("  %s", FlowUncertainty_SourceCode(i));
    print("", &l.dValue, sizeof l / sizeof(double));
  }
}

}  // namespace

int main() {
  // Gas quality of the demonstration gas with 1 % uncertainties, at every pair of references,
  // at both ends of the pressure range, normalized.
  double x[NUMBEROFCOMPONENTS], u[NUMBEROFCOMPONENTS];
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    x[i] = pelorix::sample::kDemoPercent[i] / 100.0;
    u[i] = x[i] * 0.01;
  }
  PelorixGasQuality q;
  for (double t1 : {0.0, 15.0, 15.55, 20.0, 25.0})
    for (double t2 : {0.0, 15.0, 15.55, 20.0}) {
      GasQuality_Calculate(x, u, t1, t2, 101.325, PELORIX_QUALITY_SUM_REFUSE, &q);
      record(q);
    }
  for (double p2 : {90.0, 110.0}) {
    GasQuality_Calculate(x, u, 25.0, 0.0, p2, PELORIX_QUALITY_SUM_NORMALIZE, &q);
    record(q);
  }

  // Flow uncertainty of the demonstration run and of variants: reference codes, tappings,
  // absolute pressure, a small pipe, given Z and calorific value, new readings.
  const PelorixFlowUncertaintyInput in = pelorix::sample::demonstrationUncertainties();
  PelorixFlowUncertainty r;
  for (int variant = 0; variant < 8; ++variant) {
    FlowParSTRUCT f = pelorix::sample::demonstrationRun();
    PelorixFlowUncertaintyInput ui = in;
    switch (variant) {
      case 1: f.dCbtj = 1; break;
      case 2: f.dCbtj = 2; f.dPtmode = 1; break;
      case 3: f.dPtmode = 2; f.dPfType = 1; f.dPf = 4.5; break;
      case 4: f.dPipeD = 60.0; f.dOrificeD = 30.0; break;
      case 5: ui.iZMode = PELORIX_UNC_GIVEN; ui.dU_Zf_pct = 0.2; ui.dU_Zb_pct = 0.01;
              ui.iHsMode = PELORIX_UNC_GIVEN; ui.dU_Hs_pct = 0.05; break;
      case 6: f.dDp = 40.0; f.dTf = -5.0; break;
      case 7: f.dCbtj = 3; f.dPb_M = 101325.0; f.dTb_M = 288.15; break;
      default: break;
    }
    FlowUncertainty_Orifice(&f, &ui, &r);
    record(r);
  }
  return 0;
}
