// Throughput of `pelorix batch` on a generated file of 10000 realistic meter runs, with one
// job and with one job per core. The program runs as a separate process, as a user runs it;
// the rate counter is rows per second of wall time, reading and writing the files included.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "meter_runs.hpp"

namespace {

constexpr std::size_t kRows = 10000;

// The generated input and the output file, removed at exit.
struct Files {
  std::string input, output;
  Files() {
    char in[] = "/tmp/pelorix_batch_bench_XXXXXX";
    const int fd = ::mkstemp(in);
    input = in;
    output = input + ".out.csv";
    const std::string csv = pelorix::bench::meterRunsCsv(kRows, 1);
    if (fd < 0 || ::write(fd, csv.data(), csv.size()) != static_cast<ssize_t>(csv.size())) std::abort();
    ::close(fd);
  }
  ~Files() {
    std::remove(input.c_str());
    std::remove(output.c_str());
  }
};

const Files& files() {
  static const Files f;
  return f;
}

// Exit code of `pelorix batch --input … --output … --jobs N [--cstar]`, its standard streams
// discarded.
int runBatch(unsigned jobs, bool cstar = false) {
  const std::string binary = PELORIX_CLI_BINARY, jobsText = std::to_string(jobs);
  std::vector<const char*> argv = {binary.c_str(), "batch",      "--input", files().input.c_str(),
                                   "--output",     files().output.c_str(), "--jobs",  jobsText.c_str()};
  if (cstar) argv.push_back("--cstar");
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(binary.c_str(), const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

void batchRows(benchmark::State& state, bool cstar) {
  const auto jobs = static_cast<unsigned>(state.range(0));
  files();
  for (auto _ : state) {
    const int rc = runBatch(jobs, cstar);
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
