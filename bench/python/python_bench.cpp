// Speed of the Python package against the same work without Python:
//   - pelorix.gas over 100000 states of a known gas, one thread, against the same loop in C++
//     (fill a fresh record, GasCal with the same methods, range check, keep every result) and
//     against one GasCalStates call on the same states with the same results kept; every
//     row a new state, and for comparison every row the same state; with the default exact
//     methods and with those of SOS and Crit (aga10);
//   - pelorix.batch over 100000 generated meter runs against `pelorix batch` on the same rows as
//     a file, with the same number of jobs (both without the critical flow function, their
//     default).
// The interpreter is embedded, so both sides run in one process on the same inputs.
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>
#include <pybind11/numpy.h>

#include <cstring>
#include <string>
#include <vector>

#include "NGCal.h"
#include "PelorixArrays.h"
#include "PelorixMethods.h"
#include "RangeCheck.h"
#include "meter_runs.hpp"
#include "support/samples.h"

namespace py = pybind11;

namespace {

constexpr std::size_t kStates = 100000;
constexpr std::size_t kRuns = 100000;
constexpr unsigned kJobs = 4;

// Flowing states: every row new (pressures 0.5..12 MPa, temperatures 265..335 K on two
// coprime cycles), or every row the demonstration state.
struct States {
  std::vector<double> p, t;
  explicit States(bool repeated) : p(kStates), t(kStates) {
    for (std::size_t i = 0; i < kStates; ++i) {
      p[i] = repeated ? 1578100.0 : 0.5e6 + 11.5e6 * static_cast<double>(i % 9973) / 9973.0;
      t[i] = repeated ? 288.15 : 265.0 + 70.0 * static_cast<double>((i * 7919) % 10007) / 10007.0;
    }
  }
};

void gasPython(benchmark::State& state, bool repeated, const char* methods) {
  const States s(repeated);
  py::module_ pelorix = py::module_::import("pelorix");
  py::dict composition;
  const py::tuple names = pelorix.attr("COMPONENTS");
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i)
    if (pelorix::sample::kDemoPercent[i] > 0) composition[names[i]] = pelorix::sample::kDemoPercent[i];
  const py::array_t<double> p(static_cast<py::ssize_t>(kStates), s.p.data());
  const py::array_t<double> t(static_cast<py::ssize_t>(kStates), s.t.data());
  const py::object gas = pelorix.attr("gas");
  using namespace py::literals;
  const py::slice warmUp(0, 1000, 1);
  gas(composition, p[warmUp], t[warmUp], "methods"_a = methods);  // untimed: the interpreter's first use
  for (auto _ : state) {
    py::object r = gas(composition, p, t, "methods"_a = methods);
    benchmark::DoNotOptimize(r.ptr());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kStates));
}

void gasC(benchmark::State& state, bool repeated, PelorixMethods methods) {
  const States s(repeated);
  constexpr std::size_t kFields = 26;  // the results pelorix.gas returns, besides status and flags
  std::vector<double> out(kStates * kFields);
  std::vector<std::int32_t> status(kStates);
  std::vector<std::uint64_t> flags(kStates);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kStates; ++i) {
      NGParSTRUCT g = pelorix::sample::demonstrationGas(s.p[i], s.t[i]);
      GasCal(&g, 0.0, methods, nullptr);
      flags[i] = RangeCheck_Gas(&g);
      status[i] = g.lStatus;
      const double fields[kFields] = {g.dPb,  g.dTb, g.dPf,  g.dTf,  g.dMrx,   g.dZb,    g.dZf,   g.dFpv,   g.dDb,
                                      g.dDf,  g.dRhob, g.dRhof, g.dRD_Ideal, g.dRD_Real, g.dHo, g.dH, g.dS,
                                      g.dCpi, g.dCp, g.dCv, g.dk, g.dKappa, g.dSOS, g.dCstar, g.dHhvMol, g.dLhvMol};
      std::memcpy(&out[i * kFields], fields, sizeof fields);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kStates));
}

// The same states by one GasCalStates call, then the same results taken out.
void gasArrayC(benchmark::State& state, bool repeated, PelorixMethods methods) {
  const States s(repeated);
  constexpr std::size_t kFields = 26;
  std::vector<double> out(kStates * kFields);
  std::vector<std::int32_t> status(kStates);
  std::vector<std::uint64_t> flags(kStates);
  std::vector<NGParSTRUCT> records(kStates);
  const NGParSTRUCT gas = pelorix::sample::demonstrationGas();
  for (auto _ : state) {
    GasCalStates(&gas, s.p.data(), s.t.data(), static_cast<int>(kStates), nullptr, methods,
                 records.data(), status.data(), nullptr);
    for (std::size_t i = 0; i < kStates; ++i) {
      const NGParSTRUCT& g = records[i];
      flags[i] = RangeCheck_Gas(&g);
      const double fields[kFields] = {g.dPb,  g.dTb, g.dPf,  g.dTf,  g.dMrx,   g.dZb,    g.dZf,   g.dFpv,   g.dDb,
                                      g.dDf,  g.dRhob, g.dRhof, g.dRD_Ideal, g.dRD_Real, g.dHo, g.dH, g.dS,
                                      g.dCpi, g.dCp, g.dCv, g.dk, g.dKappa, g.dSOS, g.dCstar, g.dHhvMol, g.dLhvMol};
      std::memcpy(&out[i * kFields], fields, sizeof fields);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kStates));
}

constexpr PelorixMethods kExact = {PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL};
constexpr PelorixMethods kAga10 = {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_SEARCH, PELORIX_EOS_DETAIL};

void BM_GasPython_NewStates(benchmark::State& state) { gasPython(state, false, "exact"); }
void BM_GasC_NewStates(benchmark::State& state) { gasC(state, false, kExact); }
void BM_GasPython_RepeatedState(benchmark::State& state) { gasPython(state, true, "exact"); }
void BM_GasC_RepeatedState(benchmark::State& state) { gasC(state, true, kExact); }
void BM_GasArrayC_NewStates(benchmark::State& state) { gasArrayC(state, false, kExact); }
void BM_GasArrayC_RepeatedState(benchmark::State& state) { gasArrayC(state, true, kExact); }
void BM_GasPython_Aga10_NewStates(benchmark::State& state) { gasPython(state, false, "aga10"); }
void BM_GasC_Aga10_NewStates(benchmark::State& state) { gasC(state, false, kAga10); }

// The generated meter runs as a file (for the command line) and as a DataFrame of text cells.
const pelorix::bench::MeterRunsFile& runs() {
  static const pelorix::bench::MeterRunsFile r(kRuns);
  return r;
}

void BM_BatchPython(benchmark::State& state) {
  py::module_ pandas = py::module_::import("pandas");
  py::module_ pelorix = py::module_::import("pelorix");
  using namespace py::literals;
  const py::object frame = pandas.attr("read_csv")(runs().input, "dtype"_a = py::str().get_type(),
                                                   "keep_default_na"_a = false);
  const py::object batch = pelorix.attr("batch");
  batch(frame, "threads"_a = kJobs, "errors"_a = "keep");  // untimed: the interpreter's first use
  for (auto _ : state) {
    py::object r = batch(frame, "threads"_a = kJobs, "errors"_a = "keep");
    benchmark::DoNotOptimize(r.ptr());
  }
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(kRuns * state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BatchCommandLine(benchmark::State& state) {
  for (auto _ : state) {
    if (pelorix::bench::runBatchCommand(PELORIX_CLI_BINARY, runs(), kJobs, false) > 2) {
      state.SkipWithError("pelorix batch failed");
      break;
    }
  }
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(kRuns * state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_GasPython_NewStates)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GasC_NewStates)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GasPython_RepeatedState)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GasC_RepeatedState)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GasArrayC_NewStates)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GasArrayC_RepeatedState)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GasPython_Aga10_NewStates)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GasC_Aga10_NewStates)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchPython)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  py::scoped_interpreter interpreter;
  py::module_::import("sys").attr("path").attr("insert")(0, PELORIX_PYTHON_DIR);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
