// pelorix._pelorix: row loops over the library for the Python package. Each function takes
// the inputs as flat NumPy arrays (one element a row; the pure-Python layer validates and
// broadcasts them), releases the interpreter lock, calculates the rows on the requested
// number of threads (each thread has its own engine) and returns one array a result field.
// A row is calculated by the same functions as in the command line (computeGas, computeRun,
// and for the batch RunInput with the CSV cells), so the values are the same bit for bit.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "FlowCal.h"
#include "NGCal.h"
#include "RangeCheck.h"
#include "cli/fields.hpp"
#include "cli/report.hpp"
#include "cli/run.hpp"
#include "cli/units.hpp"

namespace py = pybind11;
using namespace pelorix::cli;

namespace {

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Rows handed to a thread at a time: small enough to balance rows of unequal cost.
constexpr std::size_t kChunkRows = 16;

unsigned threadCount(std::size_t rows, int threads) {
  unsigned n = threads > 0 ? static_cast<unsigned>(threads) : std::thread::hardware_concurrency();
  if (n == 0) n = 1;
  if (n > rows) n = rows ? static_cast<unsigned>(rows) : 1;
  return n;
}

// Calls body(row) for every row in [0, rows) on `threads` threads (0: one per core), the calling
// thread among them, without the interpreter lock. The body must not touch Python objects.
template <class Body>
void forEachRow(std::size_t rows, int threads, const Body& body) {
  const unsigned n = threadCount(rows, threads);
  py::gil_scoped_release release;
  if (n <= 1) {
    for (std::size_t i = 0; i < rows; ++i) body(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (;;) {
      const std::size_t begin = next.fetch_add(kChunkRows);
      if (begin >= rows) break;
      const std::size_t end = std::min(rows, begin + kChunkRows);
      for (std::size_t i = begin; i < end; ++i) body(i);
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(n - 1);
  for (unsigned t = 1; t < n; ++t) {
    try {
      pool.emplace_back([&] {
        work();
        NGCal_UnInit();  // this thread's engine
      });
    } catch (const std::system_error&) {
      break;  // fewer threads than asked: the others take the rows
    }
  }
  work();
  for (std::thread& t : pool) t.join();
}

// One output column a field, allocated while the interpreter lock is held.
struct Columns {
  std::vector<py::array_t<double>> arrays;
  std::vector<double*> data;
  Columns(std::size_t fields, std::size_t rows) {
    for (std::size_t k = 0; k < fields; ++k) {
      arrays.emplace_back(static_cast<py::ssize_t>(rows));
      data.push_back(arrays.back().mutable_data());
    }
  }
};

// An input of `width` values a row: one set for every row, or one set for all rows (an input
// that does not vary is passed once).
struct Rows {
  const double* data = nullptr;
  std::size_t stride = 0;
  const double* operator()(std::size_t row) const { return data + row * stride; }
  double at(std::size_t row) const { return data[row * stride]; }
};

Rows rowsOf(const DoubleArray& a, std::size_t rows, std::size_t width, const char* name) {
  const auto size = static_cast<std::size_t>(a.size());
  if (size == width) return {a.data(), 0};
  if (size != rows * width)
    throw py::value_error(std::string(name) + ": expected " + std::to_string(width) + " or " +
                          std::to_string(rows * width) + " values, got " + std::to_string(size));
  return {a.data(), width};
}

// Gas states; every input holds one value a row, or one value for all `rows`.
py::dict gasRows(std::size_t rows, const DoubleArray& mixture, const DoubleArray& pb, const DoubleArray& tb,
                 const DoubleArray& pf, const DoubleArray& tf, const DoubleArray& code, const DoubleArray& plenum,
                 int threads) {
  const Rows x = rowsOf(mixture, rows, NUMBEROFCOMPONENTS, "composition");
  const Rows pbv = rowsOf(pb, rows, 1, "base_pressure");
  const Rows tbv = rowsOf(tb, rows, 1, "base_temperature");
  const Rows pfv = rowsOf(pf, rows, 1, "pressure");
  const Rows tfv = rowsOf(tf, rows, 1, "temperature");
  const Rows vv = rowsOf(plenum, rows, 1, "plenum_velocity");
  const Rows cv = rowsOf(code, rows, 1, "reference");

  Columns out(kGasOutputs.size(), rows);
  py::array_t<std::int32_t> status(static_cast<py::ssize_t>(rows));
  py::array_t<std::uint64_t> flags(static_cast<py::ssize_t>(rows));
  std::int32_t* statusOut = status.mutable_data();
  std::uint64_t* flagsOut = flags.mutable_data();

  forEachRow(rows, threads, [&](std::size_t i) {
    NGParSTRUCT input;
    std::memset(&input, 0, sizeof input);
    std::memcpy(input.adMixture, x(i), sizeof input.adMixture);
    input.dCbtj = static_cast<int>(cv.at(i));
    input.dPb = pbv.at(i);
    input.dTb = tbv.at(i);
    input.dPf = pfv.at(i);
    input.dTf = tfv.at(i);
    const GasResult r = computeGas(input, vv.at(i));
    for (std::size_t k = 0; k < kGasOutputs.size(); ++k) out.data[k][i] = kGasOutputs[k].get(r.gas);
    statusOut[i] = r.gas.lStatus;
    flagsOut[i] = r.flags;
  });

  py::dict result;
  for (std::size_t k = 0; k < kGasOutputs.size(); ++k) result[kGasOutputs[k].name] = out.arrays[k];
  result["lStatus"] = status;
  result["flags"] = flags;
  return result;
}

// Orifice runs; every input holds one value a row, or one value for all `rows`.
py::dict orificeRows(std::size_t rows, const py::dict& inputs, const DoubleArray& composition, int threads) {
  std::vector<DoubleArray> columns;
  std::vector<Rows> values;
  for (const FlowField& f : kFlowInputs) {
    if (!inputs.contains(f.name)) throw py::value_error(std::string(f.name) + ": missing");
    columns.push_back(DoubleArray::ensure(inputs[f.name]));
    if (!columns.back()) throw py::value_error(std::string(f.name) + ": not an array of numbers");
    values.push_back(rowsOf(columns.back(), rows, 1, f.name));
  }
  const Rows pct = rowsOf(composition, rows, NUMBEROFCOMPONENTS, "composition");

  Columns flowOut(kFlowOutputs.size(), rows);
  Columns gasOut(kGasOutputs.size(), rows);
  py::array_t<std::int32_t> status(static_cast<py::ssize_t>(rows));
  py::array_t<std::uint64_t> flags(static_cast<py::ssize_t>(rows));
  std::int32_t* statusOut = status.mutable_data();
  std::uint64_t* flagsOut = flags.mutable_data();

  forEachRow(rows, threads, [&](std::size_t i) {
    FlowParSTRUCT input;
    std::memset(&input, 0, sizeof input);
    for (std::size_t k = 0; k < kFlowInputs.size(); ++k) {
      const FlowField& f = kFlowInputs[k];
      if (f.d)
        input.*f.d = values[k].at(i);
      else
        input.*f.i = static_cast<int>(values[k].at(i));
    }
    std::memcpy(input.dNG_Compents, pct(i), sizeof input.dNG_Compents);
    const RunResult r = computeRun(input);
    for (std::size_t k = 0; k < kFlowOutputs.size(); ++k) flowOut.data[k][i] = kFlowOutputs[k].get(r.flow);
    for (std::size_t k = 0; k < kGasOutputs.size(); ++k) gasOut.data[k][i] = kGasOutputs[k].get(r.gas);
    statusOut[i] = r.gas.lStatus;
    flagsOut[i] = r.flags;
  });

  py::dict result;
  for (std::size_t k = 0; k < kFlowOutputs.size(); ++k)
    result[py::str(std::string("flow.") + kFlowOutputs[k].name)] = flowOut.arrays[k];
  for (std::size_t k = 0; k < kGasOutputs.size(); ++k)
    result[py::str(std::string("gas.") + kGasOutputs[k].name)] = gasOut.arrays[k];
  result["lStatus"] = status;
  result["flags"] = flags;
  return result;
}

// A batch column: text cells, or numbers that are written as their shortest text (NaN: an
// empty cell), which reads back as the same double.
struct BatchColumn {
  std::string name;
  Target target;
  std::vector<std::string> text;
  DoubleArray numbers;
  const double* number = nullptr;
  std::string cell(std::size_t i) const {
    if (!number) return text[i];
    return std::isnan(number[i]) ? std::string() : formatShortest(number[i]);
  }
};

// The rows of a `pelorix batch` file, given as columns. The header must be valid (the Python
// layer checks it with batch_header). Returns the result columns of the command line.
py::dict batchRows(const std::vector<std::string>& names, const py::list& cells, int threads) {
  if (names.size() != static_cast<std::size_t>(py::len(cells))) throw py::value_error("one column a name expected");
  std::vector<BatchColumn> columns(names.size());
  std::size_t rows = 0;
  for (std::size_t k = 0; k < names.size(); ++k) {
    BatchColumn& c = columns[k];
    c.name = names[k];
    std::string reason;
    c.target = resolveKey(c.name, &reason);
    if (!c.target.field && c.target.component < 0) throw py::value_error("column '" + c.name + "': " + reason);
    py::object column = cells[k];
    std::size_t n;
    if (py::isinstance<py::array>(column) && py::array(column).dtype().kind() != 'O' &&
        py::array(column).dtype().kind() != 'U') {
      c.numbers = DoubleArray::ensure(column);
      if (!c.numbers) throw py::value_error("column '" + c.name + "': not numbers");
      c.number = c.numbers.data();
      n = static_cast<std::size_t>(c.numbers.size());
    } else {
      c.text = column.cast<std::vector<std::string>>();
      n = c.text.size();
    }
    if (k > 0 && n != rows) throw py::value_error("column '" + c.name + "': length differs");
    rows = n;
  }

  const std::vector<std::string> header = resultHeader();
  const std::size_t flowCount = kFlowOutputs.size(), gasCount = kGasOutputs.size();
  Columns numbers(flowCount + gasCount, rows);
  py::array_t<std::int32_t> status(static_cast<py::ssize_t>(rows));
  std::int32_t* statusOut = status.mutable_data();
  std::vector<std::string> statusText(rows), flagText(rows), outcome(rows), error(rows);
  std::vector<std::uint8_t> calculated(rows, 0);

  forEachRow(rows, threads, [&](std::size_t i) {
    RunInput input;
    for (const BatchColumn& c : columns) input.set(c.target, c.name, c.cell(i));
    const std::vector<FieldError> errors = input.finish();
    if (!errors.empty()) {
      std::string text;
      for (const FieldError& e : errors) {
        if (!text.empty()) text += "; ";
        text += e.text();
      }
      for (std::size_t k = 0; k < flowCount + gasCount; ++k) numbers.data[k][i] = std::nan("");
      statusOut[i] = 0;
      outcome[i] = "error";
      error[i] = std::move(text);
      return;
    }
    const RunResult r = computeRun(input.record());
    for (std::size_t k = 0; k < flowCount; ++k) numbers.data[k][i] = kFlowOutputs[k].get(r.flow);
    for (std::size_t k = 0; k < gasCount; ++k) numbers.data[flowCount + k][i] = kGasOutputs[k].get(r.gas);
    statusOut[i] = r.gas.lStatus;
    statusText[i] = RangeCheck_StatusText(r.gas.lStatus);
    flagText[i] = flagCodes(r.flags);
    outcome[i] = doubtful(r.flags, r.gas.lStatus) ? "doubtful" : "ok";
    calculated[i] = 1;
  });

  py::dict result;
  for (std::size_t k = 0; k < flowCount + gasCount; ++k) result[py::str(header[k])] = numbers.arrays[k];
  result["gas.lStatus"] = status;
  result["status"] = statusText;
  result["flags"] = flagText;
  result["outcome"] = outcome;
  result["error"] = error;
  py::array_t<bool> ok(static_cast<py::ssize_t>(rows));
  bool* okOut = ok.mutable_data();
  for (std::size_t i = 0; i < rows; ++i) okOut[i] = calculated[i] != 0;
  result["calculated"] = ok;
  return result;
}

// Checks a batch header as the command line does; returns the problems (empty: fine).
std::vector<std::string> batchHeader(const std::vector<std::string>& names) {
  std::vector<std::string> problems, seen;
  bool anyComponent = false;
  for (const std::string& raw : names) {
    std::string reason;
    const Target t = resolveKey(raw, &reason);
    if (!t.field && t.component < 0) {
      problems.push_back("column '" + raw + "': " + reason);
      continue;
    }
    anyComponent |= t.component >= 0;
    const std::string canonical = t.field ? t.field->name : kComponents[t.component].name;
    if (std::find(seen.begin(), seen.end(), canonical) != seen.end())
      problems.push_back("column '" + raw + "': " + canonical + " given twice");
    seen.push_back(canonical);
  }
  for (const char* name : {"dPf", "dTf", "dDp", "dPipeD", "dOrificeD"})
    if (std::find(seen.begin(), seen.end(), name) == seen.end()) problems.push_back(std::string("missing column ") + name);
  if (!anyComponent) problems.push_back("no component column");
  return problems;
}

// (index, candidates): the component of a name as the command line reads it; -1 if none, with
// the components that share an ambiguous formula.
py::tuple component(const std::string& name) {
  std::string ambiguous;
  const int index = findComponent(name, &ambiguous);
  return py::make_tuple(index, ambiguous);
}

template <class Record>
py::list describe(const std::vector<Field<Record>>& fields) {
  py::list out;
  for (const Field<Record>& f : fields) out.append(py::make_tuple(f.name, f.unit, f.meaning, f.i != nullptr));
  return out;
}

}  // namespace

PYBIND11_MODULE(_pelorix, m) {
  m.doc() = "Row loops of the pelorix package over the calculation library (internal).";
  m.def("gas_rows", &gasRows, py::arg("rows"), py::arg("mixture"), py::arg("base_pressure"), py::arg("base_temperature"),
        py::arg("pressure"), py::arg("temperature"), py::arg("reference"), py::arg("plenum_velocity"),
        py::arg("threads"));
  m.def("orifice_rows", &orificeRows, py::arg("rows"), py::arg("inputs"), py::arg("composition"), py::arg("threads"));
  m.def("batch_rows", &batchRows, py::arg("names"), py::arg("columns"), py::arg("threads"));
  m.def("batch_header", &batchHeader, py::arg("names"));
  m.def("batch_result_header", &resultHeader);
  m.def("component", &component, py::arg("name"));
  m.def("components", [] {
    py::list out;
    for (const ComponentName& c : kComponents) out.append(py::make_tuple(c.name, c.formula));
    return out;
  });
  m.def("gas_fields", [] { return describe(kGasOutputs); });
  m.def("flow_outputs", [] { return describe(kFlowOutputs); });
  m.def("flow_inputs", [] {
    py::list out;
    for (const FlowField& f : kFlowInputs)
      out.append(py::make_tuple(f.name, unitName(f.kind), f.meaning, f.kind == Kind::Code));
    return out;
  });
  m.def("flag", [](int flag) {
    const char* code = RangeCheck_FlagCode(flag);
    if (!code) throw py::value_error("no range flag " + std::to_string(flag));
    return py::make_tuple(code, RangeCheck_FlagMessage(flag), RangeCheck_FlagDoubtful(flag) != 0);
  });
  m.attr("FLAG_COUNT") = static_cast<int>(PELORIX_RANGE_FLAG_COUNT);
  m.def("status_text", [](long status) { return std::string(RangeCheck_StatusText(status)); });
  m.def("flag_codes", [](std::uint64_t flags) { return flagCodes(flags); });
  m.def("hardware_threads", [] { return std::thread::hardware_concurrency(); });
}
