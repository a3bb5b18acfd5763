// Throughput of `pelorix batch` on a generated file of 10000 realistic meter runs, with one
// job and with one job per core. The program runs as a separate process, as a user runs it;
// the rate counter is rows per second of wall time, reading and writing the files included.
#include <benchmark/benchmark.h>

#include <thread>

#include "meter_runs.hpp"

namespace {

constexpr std::size_t kRows = 10000;

// The generated input and the output file, removed at exit.
const pelorix::bench::MeterRunsFile& files() {
  static const pelorix::bench::MeterRunsFile f(kRows);
  return f;
}

void batchRows(benchmark::State& state, bool cstar) {
  const auto jobs = static_cast<unsigned>(state.range(0));
  files();
  for (auto _ : state) {
    const int rc = pelorix::bench::runBatchCommand(PELORIX_CLI_BINARY, files(), jobs, cstar);
    if (rc != 0 && rc != 1) {
      state.SkipWithError("pelorix batch failed");
      break;
    }
  }
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(kRows * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["rows/s/job"] = benchmark::Counter(static_cast<double>(kRows * state.iterations()) / jobs,
                                                    benchmark::Counter::kIsRate);
}

void jobCounts(benchmark::internal::Benchmark* b) {
  const unsigned cores = std::thread::hardware_concurrency();
  b->ArgName("jobs")->Arg(1);
  if (cores > 1) b->Arg(cores);
}

// The flows alone (no critical flow function), and with the exact C* of every row.
void BM_BatchRows(benchmark::State& state) { batchRows(state, false); }
void BM_BatchRowsExactCstar(benchmark::State& state) { batchRows(state, true); }

BENCHMARK(BM_BatchRows)->Apply(jobCounts)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_BatchRowsExactCstar)->Apply(jobCounts)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
