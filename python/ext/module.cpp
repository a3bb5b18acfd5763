// pelorix._pelorix: row loops over the command line's row layer for the Python package. Each
// function takes the inputs as flat NumPy arrays (one element a row, or one for all rows; the
// pure-Python layer broadcasts them), releases the interpreter lock, calculates the rows on the
// requested number of threads (each thread has its own engine) and returns one array a result
// column. Every row goes through the same input checks and calculation as a row of the command
// line (InputBuilder over the library's checks, compute, processRow), so the values are the
// same bit for bit; numbers reach the checks as the doubles they are, never as text.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "FlowCal.h"
#include "NGCal.h"
#include "PelorixArrays.h"
#include "RangeCheck.h"
#include "cli/fields.hpp"
#include "cli/meter_row.hpp"
#include "cli/quality.hpp"
#include "cli/quality_command.hpp"
#include "cli/row.hpp"
#include "cli/run.hpp"
#include "cli/text.hpp"
#include "cli/units.hpp"
#include "options.hpp"
#include "quality_components.hpp"
#include "row_pool.h"
#include "qtr_binding.hpp"

namespace py = pybind11;
using namespace pelorix::cli;
using pelorix::python::inputOptions;

namespace {

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Rows handed to a thread at a time: small enough to balance rows of unequal cost.
constexpr std::size_t kChunkRows = 16;

// Calls body(row) for every row in [0, rows) on `threads` threads (0: one per core), the calling
// thread among them, without the interpreter lock: the rows' pool of the library's callers. The
// body must not touch Python objects. An exception of a row (out of memory) stops the rows and
// is raised once all threads are done.
template <class Body>
void forEachRow(std::size_t rows, int threads, const Body& body) {
  py::gil_scoped_release release;
  pelorix::inputs::forEachRow(rows, threads > 0 ? static_cast<unsigned>(threads) : 0u, kChunkRows, body);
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


// A batch column: numbers, which reach the checks as they are (NaN: an empty cell), or cells
// of any kind, each a text or a number.
struct BatchColumn {
  DoubleArray numbers;
  const double* number = nullptr;
  std::vector<std::string> text;
  std::vector<double> value;  // NaN where the cell is a text
  std::vector<bool> numeric;
  Cell cell(std::size_t i) const {
    if (number) return {std::string_view(), number[i], true};
    if (numeric[i]) return {std::string_view(), value[i], true};
    return {text[i]};
  }
};

// Cells of any kind: a text as it stands, None an empty cell, a float as the number it holds
// (NaN: empty), anything else as its str().
std::size_t readObjectCells(const py::object& column, BatchColumn& c) {
  const py::sequence items = py::reinterpret_borrow<py::sequence>(column);
  const std::size_t n = static_cast<std::size_t>(py::len(items));
  c.text.resize(n);
  c.value.assign(n, std::nan(""));
  c.numeric.assign(n, false);
  std::size_t k = 0;
  for (const py::handle item : items) {
    if (PyUnicode_Check(item.ptr())) {
      c.text[k] = item.cast<std::string>();
    } else if (PyFloat_Check(item.ptr())) {
      c.value[k] = PyFloat_AsDouble(item.ptr());
      c.numeric[k] = true;
    } else if (!item.is_none()) {
      c.text[k] = py::str(item).cast<std::string>();
    }
    ++k;
  }
  return n;
}

// An input field of record rows: one value a row, or one for all rows; numbers (which reach the
// checks as they are) or, given as a list, texts read as the command line reads them ("5MPa",
// "60F", "corner") beside numbers.
struct RecordInput {
  std::string name;
  Target target;
  DoubleArray array;
  Rows rows;
  BatchColumn cells;  // a list of texts and numbers
  bool texts = false;
  std::size_t count = 0;
  void set(InputBuilder& builder, std::size_t row) const {
    if (!texts) {
      builder.set(target, name, rows.at(row));
      return;
    }
    const Cell c = cells.cell(count == 1 ? 0 : row);
    if (c.numeric)
      builder.set(target, name, c.number);
    else
      builder.set(target, name, c.text);
  }
};

std::vector<RecordInput> recordInputs(RowKind kind, std::size_t rows, const py::dict& fields) {
  std::vector<RecordInput> inputs;
  for (const auto& item : fields) {
    RecordInput in;
    in.name = py::cast<std::string>(item.first);
    if (kind == RowKind::Gas)
      in.target.gas = findGasInput(in.name);
    else
      in.target.flow = findFlowInput(in.name);
    if (!in.target.valid()) throw py::value_error(in.name + ": unknown field: not an input field of the record");
    if (py::isinstance<py::list>(item.second)) {
      in.texts = true;
      in.count = readObjectCells(py::reinterpret_borrow<py::object>(item.second), in.cells);
      if (in.count != 1 && in.count != rows)
        throw py::value_error(in.name + ": expected 1 or " + std::to_string(rows) + " values");
    } else {
      in.array = DoubleArray::ensure(item.second);
      if (!in.array) throw py::value_error(in.name + ": not an array of numbers");
      in.rows = rowsOf(in.array, rows, 1, in.name.c_str());
    }
    inputs.push_back(std::move(in));
  }
  return inputs;
}

double atmosphericPressure(const std::string& text);

// The reasons a row was refused, the fields named as the Python function's arguments.
std::string refusal(std::vector<FieldError>& errors, const std::map<std::string, std::string>& rename) {
  std::string text;
  for (FieldError& e : errors) {
    const auto it = rename.find(e.field);
    if (it != rename.end()) e.field = it->second;
    if (!text.empty()) text += "; ";
    text += e.text();
  }
  return text;
}

// Rows of a gas state or a meter run from numbers: each input field holds one value a row, or
// one value for all `rows`, in the record's input unit; the composition in mole percent, with
// the components named (`named`, one flag a component). Every row goes through the command
// line's input checks, the numbers as they are, and its calculation. `rename` names the
// arguments of the Python function in the reasons of refused rows.
py::dict recordRows(const std::string& kindName, std::size_t rows, const py::dict& fields, const DoubleArray& percent,
                    const std::vector<bool>& named, const DoubleArray& plenum, bool normalize,
                    const std::string& methods, bool cstar, const std::map<std::string, std::string>& rename,
                    int threads, const std::string& atmospheric) {
  const RowKind kind = kindName == "gas" ? RowKind::Gas : RowKind::Orifice;
  const std::vector<RecordInput> inputs = recordInputs(kind, rows, fields);
  if (named.size() != NUMBEROFCOMPONENTS) throw py::value_error("named: one flag a component expected");
  const Rows pct = rowsOf(percent, rows, NUMBEROFCOMPONENTS, "composition");
  const Rows velocity = rowsOf(plenum, rows, 1, "plenum_velocity");
  InputOptions options = inputOptions(normalize, methods, cstar);
  if (!atmospheric.empty()) options.atmospheric_Pa = atmosphericPressure(atmospheric);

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
    for (const RecordInput& in : inputs) in.set(builder, i);
    std::vector<FieldError> errors = builder.finish();
    RowOutcome row;
    if (errors.empty()) {
      row.calculated = true;
      row.result = compute(builder.inputs());
    } else {
      row.error = refusal(errors, rename);
    }
    out.store(i, std::move(row), nullptr, nullptr);
  });

  std::vector<std::string> names;
  for (const OutputColumn& c : out.columns)
    names.push_back(kind == RowKind::Gas ? c.name : (std::string(c.record) + "." + c.name));
  return out.result(names);
}

// Orifice rows of the flow record by the unrounded road, as `pelorix orifice --road standard`
// computes them: the input checks of recordRows, then the meter run of the same record.
py::dict standardOrificeRows(std::size_t rows, const py::dict& fields, const DoubleArray& percent,
                             const std::vector<bool>& named, bool normalize, const std::string& methods,
                             const std::map<std::string, std::string>& rename, int threads) {
  const std::vector<RecordInput> inputs = recordInputs(RowKind::Orifice, rows, fields);
  if (named.size() != NUMBEROFCOMPONENTS) throw py::value_error("named: one flag a component expected");
  const Rows pct = rowsOf(percent, rows, NUMBEROFCOMPONENTS, "composition");
  const InputOptions options = inputOptions(normalize, methods, false);
  std::vector<MeterOutcome> outcomes(rows);
  std::vector<std::string> errors(rows);
  forEachRow(rows, threads, [&](std::size_t i) {
    InputBuilder builder(RowKind::Orifice, options);
    Composition composition;
    for (int c = 0; c < NUMBEROFCOMPONENTS; ++c) {
      composition.pct[c] = pct(i)[c];
      composition.given[c] = named[c];
    }
    builder.setComposition(composition, false);
    for (const RecordInput& in : inputs) in.set(builder, i);
    std::vector<FieldError> refused = builder.finish();
    if (!refused.empty()) {
      errors[i] = refusal(refused, rename);
      return;
    }
    PelorixMethods m = builder.inputs().methods;
    m.iCstar = PELORIX_CSTAR_NONE;
    outcomes[i] = computeMeterOfFlowRecord(builder.inputs().flow, m);
  });
  py::dict out;
  py::array_t<bool> calculated(static_cast<py::ssize_t>(rows)), doubtful(static_cast<py::ssize_t>(rows));
  py::array_t<long> status(static_cast<py::ssize_t>(rows));
  py::list device, flags, error;
  std::map<std::string, py::array_t<double>> values;
  for (std::size_t i = 0; i < rows; ++i) {
    const MeterOutcome& o = outcomes[i];
    const bool ok = errors[i].empty();
    calculated.mutable_at(i) = ok;
    doubtful.mutable_at(i) = ok && o.doubtful;
    status.mutable_at(i) = ok ? o.status : 0;
    device.append(ok ? Meter_DeviceCode(o.run.iDevice) : "");
    flags.append(py::cast(o.flags));
    error.append(errors[i]);
    for (const MeterValue& v : o.values) {
      auto it = values.find(v.name);
      if (it == values.end()) {
        it = values.emplace(v.name, py::array_t<double>(static_cast<py::ssize_t>(rows))).first;
        for (std::size_t k = 0; k < rows; ++k) it->second.mutable_at(k) = std::nan("");
      }
      it->second.mutable_at(i) = v.value;
    }
  }
  out["calculated"] = calculated;
  out["error"] = error;
  out["device"] = device;
  out["status"] = status;
  for (auto& [name, column] : values) out[py::str(name)] = column;
  out["flags"] = flags;
  out["doubtful"] = doubtful;
  return out;
}

#include "gas_states.hpp"

// The columns of a batch, all of one length; returns the number of rows.
std::size_t readBatchColumns(const std::vector<std::string>& names, const py::list& cells,
                             std::vector<BatchColumn>& columns) {
  columns.assign(names.size(), BatchColumn());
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
      n = readObjectCells(column, c);
    }
    if (k > 0 && n != rows) throw py::value_error("column '" + names[k] + "': length differs");
    rows = n;
  }
  return rows;
}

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

// ISO 6976 gas quality, as --iso6976, --combustion, --metering and --metering-pressure.
QualityOptions qualityOptions(const py::dict& quality) {
  QualityOptions q;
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
  return q;
}

// As the command line reads --atmospheric-pressure; a bare number is in Pa.
double atmosphericPressure(const std::string& text) {
  const Parsed p = parseValue(text, Kind::PaAbsolute);
  if (!p.ok()) throw py::value_error("atmospheric_pressure: " + p.error);
  if (p.gauge == 1 || !(p.value > 0.0))
    throw py::value_error("atmospheric_pressure: must be an absolute pressure above zero");
  return p.value;
}

RowSchema batchSchema(const std::vector<std::string>& names, const std::string& kindName) {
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
  return schema;
}

// The rows of a `pelorix batch` file, given as columns under the header's names, calculated by
// the command line's row layer. A bad header raises ValueError with every bad column.
py::dict batchRows(const std::vector<std::string>& names, const py::list& cells, const std::string& kindName,
                   bool normalize, const std::string& methods, bool cstar, const std::string& atmospheric,
                   const std::string& system, const std::vector<std::string>& unit, const py::dict& quality,
                   int threads, const std::string& c6plusSplit) {
  if (names.size() != static_cast<std::size_t>(py::len(cells))) throw py::value_error("one column a name expected");
  RowSchema schema = batchSchema(names, kindName);
  const OutputUnits units = outputUnits(system, unit);
  InputOptions options = inputOptions(normalize, methods, cstar);
  options.quality = qualityOptions(quality);
  schema.setQuality(options.quality.enabled);
  if (!atmospheric.empty()) options.atmospheric_Pa = atmosphericPressure(atmospheric);
  std::string error;
  if (!c6plusSplit.empty() && !parseC6PlusSplit(c6plusSplit, options.c6plusSplit, error))
    throw py::value_error("c6plus_split: " + error);

  std::vector<BatchColumn> columns;
  const std::size_t rows = readBatchColumns(names, cells, columns);
  Outcomes out(schema.results(), rows);
  forEachRow(rows, threads, [&](std::size_t i) {
    std::vector<Cell> row;
    row.reserve(columns.size());
    for (const BatchColumn& c : columns) row.push_back(c.cell(i));
    out.store(i, processRow(schema, row, options), &units, &schema);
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

// ISO 6976:2016 values of composition rows (mole percent, `width` values a row, one row or
// `rows`), with standard uncertainties in mole percent (an empty array: none), at the
// references of the command line's `pelorix quality` (texts with units, empty: the default of
// `reference` or 15C, 15C, 101.325kPa). Returns one array a quantity, "u.<quantity>" for the
// uncertainties, "status" (codes) and "normalized".
py::dict qualityRows(std::size_t rows, const DoubleArray& percent, const DoubleArray& uncertainty,
                     const std::vector<bool>& named, const std::string& reference, const std::string& combustion,
                     const std::string& metering, const std::string& meteringPressure, bool normalize) {
  QualityReferences refs;
  std::string error;
  if (!reference.empty() && !qualityReferencesOf(reference, refs, error)) throw py::value_error("reference: " + error);
  if (!combustion.empty() && !parseQualityTemperature(combustion, true, refs.combustion_C, error))
    throw py::value_error("combustion: " + error);
  if (!metering.empty() && !parseQualityTemperature(metering, false, refs.metering_C, error))
    throw py::value_error("metering: " + error);
  if (!meteringPressure.empty() && !parseQualityPressure(meteringPressure, refs.metering_kPa, error))
    throw py::value_error("metering_pressure: " + error);
  refs.normalize = normalize;
  if (named.size() != NUMBEROFCOMPONENTS) throw py::value_error("named: one flag a component expected");
  const Rows pct = rowsOf(percent, rows, NUMBEROFCOMPONENTS, "composition");
  const bool withU = uncertainty.size() > 0;
  const Rows u = withU ? rowsOf(uncertainty, rows, NUMBEROFCOMPONENTS, "uncertainty") : Rows{};
  const OutputUnits units = outputUnits("record", {});
  std::vector<std::string> names;
  {
    PelorixGasQuality none{};
    for (const QualityQuantity& x : qualityQuantities(none, units)) names.push_back(x.name);
  }
  Columns values(names.size(), rows), us(names.size(), rows);
  std::vector<std::string> status(rows);
  py::array_t<bool> normalized(static_cast<py::ssize_t>(rows));
  bool* normalizedOut = normalized.mutable_data();
  for (std::size_t i = 0; i < rows; ++i) {
    QualityComposition c;  // the AGA 8 order of the arrays, as the standard's numbers
    for (int k = 0; k < NUMBEROFCOMPONENTS; ++k) {
      const int q = qualityIndexOfAga8(k);
      c.pct[q] = pct(i)[k];
      c.given[q] = named[k];
      if (withU) c.u_pct[q] = u(i)[k];
    }
    c.uncertainty = withU;
    const PelorixGasQuality q = calculateQuality(c, refs);
    const std::vector<QualityQuantity> xs = qualityQuantities(q, units);
    for (std::size_t k = 0; k < xs.size(); ++k) {
      values.data[k][i] = xs[k].value;
      us.data[k][i] = xs[k].u;
    }
    status[i] = GasQuality_StatusCode(q.iStatus);
    normalizedOut[i] = q.bNormalized != 0;
  }
  py::dict out;
  for (std::size_t k = 0; k < names.size(); ++k) {
    out[py::str(names[k])] = values.column(k);
    out[py::str("u." + names[k])] = us.column(k);
  }
  out["status"] = status;
  out["normalized"] = normalized;
  out["combustion_C"] = refs.combustion_C;
  out["metering_C"] = refs.metering_C;
  out["metering_kPa"] = refs.metering_kPa;
  return out;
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

void registerReports(py::module_& m);  // report.cpp

PYBIND11_MODULE(_pelorix, m) {
  m.doc() = "Row loops of the pelorix package over the command line's row layer (internal).";
  defineQualityComponents(m);
  registerReports(m);
  m.def("record_rows", &recordRows, py::arg("kind"), py::arg("rows"), py::arg("fields"), py::arg("percent"),
        py::arg("named"), py::arg("plenum_velocity"), py::arg("normalize"), py::arg("methods"), py::arg("cstar"),
        py::arg("rename"), py::arg("threads"), py::arg("atmospheric_pressure") = "");
  m.def("standard_orifice_rows", &standardOrificeRows, py::arg("rows"), py::arg("fields"), py::arg("percent"),
        py::arg("named"), py::arg("normalize"), py::arg("methods"), py::arg("rename"), py::arg("threads"));
  m.def("gas_rows", &gasRows, py::arg("rows"), py::arg("fields"), py::arg("percent"), py::arg("named"),
        py::arg("plenum"), py::arg("normalize"), py::arg("methods"), py::arg("cstar"), py::arg("rename"),
        py::arg("threads"), py::arg("atmospheric_pressure") = "");
  m.def("batch_rows", &batchRows, py::arg("names"), py::arg("columns"), py::arg("kind"), py::arg("normalize"),
        py::arg("methods"), py::arg("cstar"), py::arg("atmospheric_pressure"), py::arg("units"), py::arg("unit"), py::arg("quality"), py::arg("threads"),
        py::arg("c6plus_split") = "");
  m.def("is_c6plus", [](const std::string& name) { return isC6Plus(name); });
  m.def("c6plus_split", [](const std::string& text) {
    double split[3];
    std::string error;
    if (!parseC6PlusSplit(text, split, error)) throw py::value_error("c6plus_split: " + error);
    return py::make_tuple(split[0], split[1], split[2]);
  });
  m.def("component", &component, py::arg("name"));
  // (state, reason) of each column name of a batch: 1 an input, 0 no input (a timestamp, a
  // tag), -1 no input but a near miss of one ("did you mean").
  m.def("input_columns", [](const std::vector<std::string>& names, const std::string& kindName) {
    RowSchema schema;
    std::vector<std::string> ignored;
    RowSchema::fromHeader(names, kindName == "gas" ? RowKind::Gas : RowKind::Orifice, kindName == "auto", schema,
                          ignored);
    py::list out;
    for (const std::string& name : names) {
      std::string reason;
      const Target t = resolveKey(schema.kind(), trim(name), &reason);
      const int state = t.valid() || isEosColumn(name) ? 1 : (reason.find("did you mean") != std::string::npos ? -1 : 0);
      out.append(py::make_tuple(state, reason));
    }
    return out;
  });
  m.def("quality_rows", &qualityRows, py::arg("rows"), py::arg("percent"), py::arg("uncertainty"), py::arg("named"),
        py::arg("reference"), py::arg("combustion"), py::arg("metering"), py::arg("metering_pressure"),
        py::arg("normalize"));
  // (AGA 8 index, reason): a component of pelorix.quality, whose arrays hold the 21 of AGA 8.
  m.def("quality_component", [](const std::string& name) {
    std::string hint;
    const int index = findQualityComponent(name, &hint);
    if (index < 0) return py::make_tuple(-1, hint);
    const int aga8 = GasQuality_ComponentAga8Index(index + 1);
    if (aga8 < 0)
      return py::make_tuple(-1, shown(name) + " (" + qualityComponentName(index) +
                                    ") is no AGA 8 component: pelorix.quality takes the 21 of AGA 8, "
                                    "pelorix.quality_components.quality every component of ISO 6976");
    return py::make_tuple(aga8, std::string());
  });
  m.def("unknown_component", [](const std::string& name) { return unknownComponent(name); });
  m.def("status_message", [](const std::string& code) {
    for (int s = 0; s < PELORIX_QUALITY_STATUS_COUNT; ++s)
      if (code == GasQuality_StatusCode(s)) return std::string(GasQuality_StatusMessage(s));
    return std::string();
  });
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
  // One differential-pressure meter run of pelorix.meter from its named texts.
  m.def("meter_row", [](const std::vector<std::pair<std::string, std::string>>& texts, int properties,
                        const std::string& solve, int eos) {
    const MeterOutcome o = computeMeter(texts, PelorixMethods{properties, PELORIX_CSTAR_NONE, eos}, solve);
    py::dict values;
    for (const MeterValue& v : o.values) values[v.name] = v.value;
    const char* text = Meter_StatusText(o.status);
    return py::make_tuple(o.errors, o.status, text ? text : RangeCheck_StatusText(o.status), values, o.flags,
                          o.doubtful, o.errors.empty() ? Meter_DeviceCode(o.run.iDevice) : "");
  }, py::arg("texts"), py::arg("properties"), py::arg("solve"), py::arg("eos") = PELORIX_EOS_DETAIL);
  registerQtr(m);
}
