// Cost of one batch row inside the program, without process start and file input and output:
// the row layer (cells -> checked inputs -> calculation -> result cells), and its own share
// (the checks and the result cells without the calculation). Each is measured on a cycle of
// 101 distinct generated meter runs (new inputs every call) and on one run repeated.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "NGCal.h"
#include "cli/csv.hpp"
#include "cli/row.hpp"
#include "meter_runs.hpp"

namespace {

using namespace pelorix::cli;

constexpr std::size_t kDistinct = 101;  // more than 97 distinct inputs in the cycle

struct Rows {
  std::string text;
  std::vector<CsvRecord> records;  // header first
  RowSchema schema;
  OutputUnits units;
  Rows() : text(pelorix::bench::meterRunsCsv(kDistinct, 7)) {
    records = parseCsv(text, ',');
    std::vector<std::string> names(records[0].fields.begin(), records[0].fields.end()), errors;
    if (!RowSchema::fromHeader(names, RowKind::Orifice, false, schema, errors)) std::abort();
    unitSystem("us", units);
  }
  const CsvRecord& row(std::size_t i) const { return records[1 + i % kDistinct]; }
};

const Rows& rows() {
  static const Rows r;
  return r;
}

// The whole row: checks, OFlowCal, range checks, result cells in US units.
void wholeRow(benchmark::State& state, bool repeated) {
  const Rows& r = rows();
  std::size_t i = 0;
  std::vector<std::string> cells;
  for (auto _ : state) {
    const RowOutcome row = processRow(r.schema, r.row(repeated ? 0 : i++).fields, InputOptions{});
    cells.clear();
    appendResultCells(r.schema, r.units, row, false, cells);
    benchmark::DoNotOptimize(cells.data());
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  NGCal_UnInit();
}
void BM_Row_NewInputs(benchmark::State& state) { wholeRow(state, false); }

// The whole row as the batch writes it: the input cells and the result cells appended to one
// output record in place, no cell of its own.
void wholeRecord(benchmark::State& state, bool repeated) {
  const Rows& r = rows();
  std::size_t i = 0;
  std::string out;
  for (auto _ : state) {
    const auto& fields = r.row(repeated ? 0 : i++).fields;
    const RowOutcome row = processRow(r.schema, fields, InputOptions{});
    out.clear();
    for (std::size_t k = 0; k < fields.size(); ++k) {
      if (k) out += ',';
      appendCsvCell(out, fields[k], ',');
    }
    appendResultRecord(r.schema, r.units, row, false, ',', out);
    out += '\n';
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  NGCal_UnInit();
}
void BM_RowRecord_NewInputs(benchmark::State& state) { wholeRecord(state, false); }
void BM_RowRecord_RepeatedInput(benchmark::State& state) { wholeRecord(state, true); }
void BM_Row_RepeatedInput(benchmark::State& state) { wholeRow(state, true); }

// The layer's own share: reading and checking the cells, and writing the result cells of a
// result computed beforehand.
void ownShare(benchmark::State& state, bool repeated) {
  const Rows& r = rows();
  std::vector<RowOutcome> done;
  for (std::size_t k = 0; k < kDistinct; ++k) done.push_back(processRow(r.schema, r.row(k).fields, InputOptions{}));
  std::size_t i = 0;
  std::vector<std::string> cells;
  for (auto _ : state) {
    const std::size_t k = repeated ? 0 : i++ % kDistinct;
    InputBuilder in(r.schema.kind(), InputOptions{});
    const auto& fields = r.row(k).fields;
    for (std::size_t c = 0; c < r.schema.columns().size(); ++c)
      in.set(r.schema.columns()[c].target, r.schema.columns()[c].name, fields[c]);
    const std::vector<FieldError> errors = in.finish();
    benchmark::DoNotOptimize(errors.data());
    cells.clear();
    appendResultCells(r.schema, r.units, done[k], false, cells);
    benchmark::DoNotOptimize(cells.data());
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  NGCal_UnInit();
}
void BM_RowOwnShare_NewInputs(benchmark::State& state) { ownShare(state, false); }
void BM_RowOwnShare_RepeatedInput(benchmark::State& state) { ownShare(state, true); }

BENCHMARK(BM_Row_NewInputs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Row_RepeatedInput)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowRecord_NewInputs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowRecord_RepeatedInput)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowOwnShare_NewInputs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowOwnShare_RepeatedInput)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
