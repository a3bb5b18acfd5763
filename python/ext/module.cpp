// pelorix._pelorix: row loops over the command line's row layer for the Python package. Each
// function takes the inputs as flat NumPy arrays (one element a row, or one for all rows; the
// pure-Python layer broadcasts them), releases the interpreter lock, calculates the rows on the
// requested number of threads (each thread has its own engine) and returns one array a result
// column. Every row goes through the same input checks and calculation as a row of the command
// line (InputBuilder, compute, processRow), so the values are the same bit for bit.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "FlowCal.h"
#include "NGCal.h"
#include "RangeCheck.h"
#include "cli/fields.hpp"
#include "cli/quality.hpp"
#include "cli/row.hpp"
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
// thread among them, without the interpreter lock. The body must not touch Python objects. An
// exception of a row (out of memory) stops the rows and is raised once all threads are done.
template <class Body>
void forEachRow(std::size_t rows, int threads, const Body& body) {
  const unsigned n = threadCount(rows, threads);
  py::gil_scoped_release release;
  if (n <= 1) {
    for (std::size_t i = 0; i < rows; ++i) body(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::mutex failedMutex;
  std::exception_ptr failed;
  auto work = [&] {
    try {
      for (;;) {
        const std::size_t begin = next.fetch_add(kChunkRows);
        if (begin >= rows) break;
        const std::size_t end = std::min(rows, begin + kChunkRows);
        for (std::size_t i = begin; i < end; ++i) body(i);
      }
    } catch (...) {
      next.store(rows);
      std::lock_guard<std::mutex> lock(failedMutex);
      if (!failed) failed = std::current_exception();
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
  if (failed) std::rethrow_exception(failed);
}

// The output columns of doubles as one block, a column a row of it (a DataFrame takes the
// block's transpose without copying); allocated while the interpreter lock is held.
struct Columns {
  py::array_t<double> block;
  std::vector<double*> data;
  Columns(std::size_t fields, std::size_t rows)
      : block({static_cast<py::ssize_t>(fields), static_cast<py::ssize_t>(rows)}) {
    double* base = block.mutable_data();
    for (std::size_t k = 0; k < fields; ++k) data.push_back(base + k * rows);
  }
  py::object column(std::size_t k) const { return block[py::int_(k)]; }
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

// The outcome columns of rows: the record values of every output column, status, flags,
// verdict and the reason a row was not calculated.
struct Outcomes {
  const std::vector<OutputColumn>& columns;
  Columns values;
  py::array_t<std::int32_t> status;
  py::array_t<std::uint64_t> flags;
  py::array_t<bool> doubtful, calculated;
  std::int32_t* statusOut;
  std::uint64_t* flagsOut;
  bool* doubtfulOut;
  bool* calculatedOut;
  std::vector<std::string> flagText, error;
  Outcomes(const std::vector<OutputColumn>& outputs, std::size_t rows)
      : columns(outputs),
        values(columns.size(), rows),
        status(static_cast<py::ssize_t>(rows)),
        flags(static_cast<py::ssize_t>(rows)),
        doubtful(static_cast<py::ssize_t>(rows)),
        calculated(static_cast<py::ssize_t>(rows)),
        statusOut(status.mutable_data()),
        flagsOut(flags.mutable_data()),
        doubtfulOut(doubtful.mutable_data()),
        calculatedOut(calculated.mutable_data()),
        flagText(rows),
        error(rows) {}
  // Stores row i; `units` converts the values (nullptr: the records' own units).
  void store(std::size_t i, RowOutcome&& row, const OutputUnits* units, const RowSchema* schema) {
    calculatedOut[i] = row.calculated;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      double v = std::nan("");
      if (row.calculated && !columns[k].withheld(row.result))
        v = units ? row.value(*schema, *units, k) : columns[k].value(row.result);
      values.data[k][i] = v;
    }
    statusOut[i] = row.calculated ? row.result.gas.lStatus : 0;
    flagsOut[i] = row.calculated ? row.result.flags : 0;
    doubtfulOut[i] = row.doubtful();
    flagText[i] = row.flags();
    error[i] = std::move(row.error);
  }
  // A list of the texts; the empty ones (most rows) are one shared object.
  static py::list texts(const std::vector<std::string>& values) {
    py::list list(values.size());
    const py::str empty("");
    for (std::size_t i = 0; i < values.size(); ++i)
      list[i] = values[i].empty() ? empty : py::str(values[i]);
    return list;
  }
  // The columns under the names given (one a column), then the status columns.
  py::dict result(const std::vector<std::string>& names) {
    py::dict out;
    for (std::size_t k = 0; k < columns.size(); ++k) out[py::str(names[k])] = values.column(k);
    out["block"] = values.block;
    out["lStatus"] = status;
    out["flags"] = flags;
    out["doubtful"] = doubtful;
    out["calculated"] = calculated;
    out["flag_codes"] = texts(flagText);
    out["error"] = texts(error);
    std::vector<bool> integer;
    for (const OutputColumn& c : columns) integer.push_back(c.integer);
    out["integer"] = integer;
    return out;
  }
};

// Input options of the command line: --normalize, and --methods ("exact": exact properties and
// exact C*; "aga10": the quadrature and the isentropic search of SOS and Crit) with C* or without.
InputOptions inputOptions(bool normalize, const std::string& methods, bool cstar) {
  if (methods != "exact" && methods != "aga10")
    throw py::value_error("methods: '" + methods + "' is none of exact, aga10");
  InputOptions o;
  o.normalize = normalize;
  const bool aga10 = methods == "aga10";
  o.methods = {aga10 ? PELORIX_PROPERTIES_QUADRATURE : PELORIX_PROPERTIES_EXACT,
               aga10 ? PELORIX_CSTAR_SEARCH : PELORIX_CSTAR_EXACT};
  if (!cstar) o.methods.iCstar = PELORIX_CSTAR_NONE;
  return o;
}

// Rows of a gas state or a meter run from numbers: each input field holds one value a row, or
// one value for all `rows`, in the record's input unit; the composition in mole percent, with
// the components named (`named`, one flag a component). Every row goes through the command
// line's input checks (the numbers as their shortest text, which reads back as the same
// double) and its calculation. `rename` names the arguments of the Python function in the
// reasons of refused rows.
py::dict recordRows(const std::string& kindName, std::size_t rows, const py::dict& fields, const DoubleArray& percent,
                    const std::vector<bool>& named, const DoubleArray& plenum, bool normalize,
                    const std::string& methods, bool cstar, const std::map<std::string, std::string>& rename,
                    int threads) {
  const RowKind kind = kindName == "gas" ? RowKind::Gas : RowKind::Orifice;
  struct Input {
    std::string name;
    Target target;
    DoubleArray array;
    Rows rows;
  };
  std::vector<Input> inputs;
  for (const auto& item : fields) {
    Input in;
    in.name = py::cast<std::string>(item.first);
    if (kind == RowKind::Gas)
      in.target.gas = findGasInput(in.name);
    else
      in.target.flow = findFlowInput(in.name);
    if (!in.target.valid()) throw py::value_error(in.name + ": unknown field: not an input field of the record");
    in.array = DoubleArray::ensure(item.second);
    if (!in.array) throw py::value_error(in.name + ": not an array of numbers");
    in.rows = rowsOf(in.array, rows, 1, in.name.c_str());
    inputs.push_back(std::move(in));
  }
  if (named.size() != NUMBEROFCOMPONENTS) throw py::value_error("named: one flag a component expected");
  const Rows pct = rowsOf(percent, rows, NUMBEROFCOMPONENTS, "composition");
  const Rows velocity = rowsOf(plenum, rows, 1, "plenum_velocity");
  const InputOptions options = inputOptions(normalize, methods, cstar);

  Outcomes out(outputColumns(kind), rows);
  forEachRow(rows, threads, [&](std::size_t i) {
    InputBuilder builder(kind, options);
    Composition composition;
    for (int c = 0; c < NUMBEROFCOMPONENTS; ++c) {
      composition.pct[c] = pct(i)[c];
      composition.given[c] = named[c];
    }
    builder.setComposition(composition, false);  // the Python layer refuses negative and non-finite values
    if (kind == RowKind::Gas) builder.setPlenumVelocity(velocity.at(i));
    for (const Input& in : inputs) {
      // The shortest text of the number, as formatShortest writes it, without a heap string.
      char text[32];
      const auto written = std::to_chars(text, text + sizeof text, in.rows.at(i));
      builder.set(in.target, in.name, std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
    }
    std::vector<FieldError> errors = builder.finish();
    if (errors.empty()) {
      out.store(i, RowOutcome{true, std::string(), compute(builder.inputs())}, nullptr, nullptr);
      return;
    }
    RowOutcome row;
    for (FieldError& e : errors) {
      const auto it = rename.find(e.field);
      if (it != rename.end()) e.field = it->second;
      if (!row.error.empty()) row.error += "; ";
      row.error += e.text();
    }
    out.store(i, std::move(row), nullptr, nullptr);
  });

  std::vector<std::string> names;
  for (const OutputColumn& c : out.columns) names.push_back(kind == RowKind::Gas ? c.name : (std::string(c.record) + "." + c.name));
  return out.result(names);
}

// A batch column: text cells, or numbers that are written as their shortest text (NaN: an
// empty cell), which reads back as the same double.
struct BatchColumn {
  std::vector<std::string> text;
  DoubleArray numbers;
  const double* number = nullptr;
  std::string cell(std::size_t i) const {
    if (!number) return text[i];
    return std::isnan(number[i]) ? std::string() : formatShortest(number[i]);
  }
};

// Output units of the command line: a system ("record", "si", "us") and single quantities.
OutputUnits outputUnits(const std::string& system, const std::vector<std::string>& unit) {
  OutputUnits units;
  if (!unitSystem(system, units)) throw py::value_error("units: '" + system + "' is none of record, si, us");
  for (const std::string& u : unit) {
    std::string error;
    if (!setOutputUnit(u, units, error)) throw py::value_error("unit: " + error);
  }
  return units;
}

// The rows of a `pelorix batch` file, given as columns under the header's names, calculated by
// the command line's row layer. A bad header raises ValueError with every bad column.
py::dict batchRows(const std::vector<std::string>& names, const py::list& cells, const std::string& kindName,
                   bool normalize, const std::string& methods, bool cstar, const std::string& atmospheric,
                   const std::string& system, const std::vector<std::string>& unit, const py::dict& quality,
                   int threads) {
  if (names.size() != static_cast<std::size_t>(py::len(cells))) throw py::value_error("one column a name expected");
  if (kindName != "auto" && kindName != "orifice" && kindName != "gas")
    throw py::value_error("kind: '" + kindName + "' is none of auto, orifice, gas");
  RowSchema schema;
  std::vector<std::string> problems;
  if (!RowSchema::fromHeader(names, kindName == "gas" ? RowKind::Gas : RowKind::Orifice, kindName == "auto", schema,
                             problems)) {
    std::string text;
    for (const std::string& p : problems) text += (text.empty() ? "" : "; ") + p;
    throw py::value_error(text);
  }
  const OutputUnits units = outputUnits(system, unit);
  InputOptions options = inputOptions(normalize, methods, cstar);
  // ISO 6976 gas quality, as --iso6976, --combustion, --metering and --metering-pressure.
  QualityOptions& q = options.quality;
  q.enabled = quality.contains("iso6976") && py::cast<bool>(quality["iso6976"]);
  const auto optionText = [&](const char* key, std::string& into) {
    if (!quality.contains(key) || quality[key].is_none()) return false;
    into = py::cast<std::string>(quality[key]);
    return true;
  };
  std::string value, error;
  if (optionText("combustion", value)) {
    if (!parseQualityTemperature(value, true, q.combustion_C, error)) throw py::value_error("combustion: " + error);
    q.enabled = true;
  }
  if (optionText("metering", value)) {
    if (!parseQualityTemperature(value, false, q.metering_C, error)) throw py::value_error("metering: " + error);
    q.enabled = true;
  }
  if (optionText("metering_pressure", value)) {
    if (!parseQualityPressure(value, q.metering_kPa, error)) throw py::value_error("metering_pressure: " + error);
    q.enabled = true;
  }
  schema.setQuality(q.enabled);
  if (!atmospheric.empty()) {
    // As the command line reads --atmospheric-pressure; a bare number is in Pa.
    const Parsed p = parseValue(atmospheric, Kind::PaAbsolute);
    if (!p.ok()) throw py::value_error("atmospheric_pressure: " + p.error);
    if (p.gauge == 1 || !(p.value > 0.0))
      throw py::value_error("atmospheric_pressure: must be an absolute pressure above zero");
    options.atmospheric_Pa = p.value;
  }

  std::vector<BatchColumn> columns(names.size());
  std::size_t rows = 0;
  for (std::size_t k = 0; k < names.size(); ++k) {
    BatchColumn& c = columns[k];
    py::object column = cells[k];
    std::size_t n;
    if (py::isinstance<py::array>(column) && py::array(column).dtype().kind() != 'O') {
      c.numbers = DoubleArray::ensure(column);
      if (!c.numbers) throw py::value_error("column '" + names[k] + "': not numbers");
      c.number = c.numbers.data();
      n = static_cast<std::size_t>(c.numbers.size());
    } else {
      // Cells of any kind: a text as it stands, None an empty cell, a float as its shortest
      // text (NaN: empty), anything else as its str().
      const py::sequence items = py::reinterpret_borrow<py::sequence>(column);
      n = static_cast<std::size_t>(py::len(items));
      c.text.reserve(n);
      for (const py::handle item : items) {
        if (PyUnicode_Check(item.ptr())) {
          c.text.push_back(item.cast<std::string>());
        } else if (item.is_none()) {
          c.text.emplace_back();
        } else if (PyFloat_Check(item.ptr())) {
          const double v = PyFloat_AsDouble(item.ptr());
          c.text.push_back(std::isnan(v) ? std::string() : formatShortest(v));
        } else {
          c.text.push_back(py::str(item).cast<std::string>());
        }
      }
    }
    if (k > 0 && n != rows) throw py::value_error("column '" + names[k] + "': length differs");
    rows = n;
  }

  Outcomes out(schema.results(), rows);
  forEachRow(rows, threads, [&](std::size_t i) {
    std::vector<std::string> text;
    text.reserve(columns.size());
    for (const BatchColumn& c : columns) text.push_back(c.cell(i));
    const std::vector<std::string_view> views(text.begin(), text.end());
    out.store(i, processRow(schema, views, options), &units, &schema);
  });

  py::dict result = out.result(schema.resultHeader(units));
  py::list statusText;
  const std::int32_t* status = out.status.data();
  const bool* calculated = out.calculated.data();
  for (std::size_t i = 0; i < rows; ++i)
    statusText.append(calculated[i] ? RangeCheck_StatusText(status[i]) : "");
  result["status"] = statusText;
  result["kind"] = schema.kind() == RowKind::Gas ? "gas" : "orifice";
  std::vector<std::string> header = schema.resultHeader(units);
  result["header"] = header;
  return result;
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
  m.doc() = "Row loops of the pelorix package over the command line's row layer (internal).";
  m.def("record_rows", &recordRows, py::arg("kind"), py::arg("rows"), py::arg("fields"), py::arg("percent"),
        py::arg("named"), py::arg("plenum_velocity"), py::arg("normalize"), py::arg("methods"), py::arg("cstar"),
        py::arg("rename"), py::arg("threads"));
  m.def("batch_rows", &batchRows, py::arg("names"), py::arg("columns"), py::arg("kind"), py::arg("normalize"),
        py::arg("methods"), py::arg("cstar"), py::arg("atmospheric_pressure"), py::arg("units"), py::arg("unit"), py::arg("quality"), py::arg("threads"));
  m.def("component", &component, py::arg("name"));
  m.def("components", [] {
    py::list out;
    for (const ComponentName& c : kComponents) out.append(py::make_tuple(c.name, c.formula));
    return out;
  });
  m.def("output_columns", [](const std::string& kind) {
    py::list out;
    for (const OutputColumn& c : outputColumns(kind == "gas" ? RowKind::Gas : RowKind::Orifice))
      out.append(py::make_tuple(kind == "gas" ? std::string(c.name) : (std::string(c.record) + "." + c.name), c.unit, c.meaning, c.integer));
    return out;
  });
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
}
