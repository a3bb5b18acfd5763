// ISO 6976:2016 gas quality of a 30-component chromatograph analysis with the correlation
// matrix its normalisation induces: the same input on every call, and a cycle of 97 distinct
// analyses.
#include "GasQuality.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kCycle = 97;
constexpr int kN = 30;
constexpr int kNumbers[kN] = {1,  2,  3,  5,  4,  8,  7,  6,  12, 13, 10, 11, 9,  29, 30,
                              32, 35, 14, 33, 36, 15, 37, 38, 16, 17, 52, 54, 49, 43, 53};

struct Analysis {
  double x[kN], u[kN];
  std::vector<double> r;
};

// Fractions of the heavier components vary with n; methane takes the rest. The uncertainties
// are 0.5 % of each fraction plus 1e-6, the correlations those of normalising such readings.
std::vector<Analysis> analyses() {
  std::vector<Analysis> all(kCycle);
  for (int n = 0; n < kCycle; ++n) {
    Analysis& a = all[n];
    double y[kN], uy[kN];
    double rest = 1.0;
    for (int j = 1; j < kN; ++j) {
      y[j] = (0.002 + 1e-5 * n) / (1 + j % 7) + (j >= 25 ? 0.01 : 0.0);
      rest -= y[j];
    }
    y[0] = rest;
    for (int j = 0; j < kN; ++j) uy[j] = 0.005 * y[j] + 1e-6;
    a.r.resize(kN * kN);
    GasQuality_NormalizationCovariance(kN, y, uy, nullptr, a.x, a.u, a.r.data());
  }
  return all;
}

void BM_GasQualityCorrelated30_Repeated(benchmark::State& state) {
  const Analysis a = analyses()[0];
  PelorixGasQuality q;
  for (auto _ : state) {
    GasQuality_CalculateComponents(kN, kNumbers, a.x, a.u, a.r.data(), 15, 15, 101.325, PELORIX_QUALITY_SUM_REFUSE, &q);
    benchmark::DoNotOptimize(q.u.dWG);
  }
}
BENCHMARK(BM_GasQualityCorrelated30_Repeated)->Unit(benchmark::kMicrosecond);

void BM_GasQualityCorrelated30_NewInputs(benchmark::State& state) {
  const auto all = analyses();
  PelorixGasQuality q;
  int n = 0;
  for (auto _ : state) {
    const Analysis& a = all[n];
    GasQuality_CalculateComponents(kN, kNumbers, a.x, a.u, a.r.data(), 15, 15, 101.325, PELORIX_QUALITY_SUM_REFUSE, &q);
    benchmark::DoNotOptimize(q.u.dWG);
    n = (n + 1) % kCycle;
  }
}
BENCHMARK(BM_GasQualityCorrelated30_NewInputs)->Unit(benchmark::kMicrosecond);

}  // namespace
