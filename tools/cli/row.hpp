// The batch row layer: the named input cells of one row -> checked inputs -> calculation ->
// the row's result values with units and flags. It knows nothing of files, threads or the
// command line, so that every caller that computes rows gets the same values bit for bit.
//
//   RowSchema schema;
//   std::vector<std::string> errors;
//   if (!RowSchema::fromHeader(names, RowKind::Orifice, schema, errors)) ...
//   RowOutcome row = processRow(schema, cells, options);   // one call per row, any thread
//   for (std::size_t k = 0; k < schema.results().size(); ++k) row.value(schema, units, k) ...
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run.hpp"
#include "units.hpp"

namespace pelorix::cli {

struct RowColumn {
  std::string name;  // as given in the header
  Target target;
};

class RowSchema {
 public:
  // Resolves the column names of a header for the kind; `automatic` picks the gas kind when
  // no column names a field of the meter (dDp, dPipeD, dOrificeD and the like). Fills
  // `errors` with every bad column ("column 'x': reason") and returns false if any.
  static bool fromHeader(const std::vector<std::string>& names, RowKind kind, bool automatic, RowSchema& out,
                         std::vector<std::string>& errors);
  RowKind kind() const { return kind_; }
  const std::vector<RowColumn>& columns() const { return columns_; }
  const std::vector<OutputColumn>& results() const { return outputColumns(kind_, quality_, uncertainty_); }
  // Adds the ISO 6976 columns (the rows are computed with the same QualityOptions enabled).
  void setQuality(bool on) { quality_ = on; }
  bool uncertainty() const { return uncertainty_; }
  // The column of the rows' date and time (named time, timestamp, datetime or date), which is
  // no input: -1 without one. Its cell of a row, "" without one.
  int timeColumn() const { return timeColumn_; }
  std::string timeCell(const std::vector<std::string>& cells) const {
    return timeColumn_ >= 0 && static_cast<std::size_t>(timeColumn_) < cells.size() ? cells[timeColumn_] : "";
  }
  // The column that chooses the equation of state of each row (named eos: detail or gerg2008,
  // an empty cell takes the run's choice), which is no field of the record: -1 without one.
  int eosColumn() const { return eosColumn_; }
  // Result column names with their units: "flow.dVFlowb [MSCF/d]", then the status columns.
  std::vector<std::string> resultHeader(const OutputUnits& units) const;

 private:
  RowKind kind_ = RowKind::Orifice;
  bool quality_ = false;
  bool uncertainty_ = false;  // a column gives an uncertainty (u.*) of a meter run
  int timeColumn_ = -1;
  int eosColumn_ = -1;
  std::vector<RowColumn> columns_;
};

// The names of the columns after the result values.
extern const char* const kStatusColumns[5];  // gas.lStatus, status, flags, outcome, error

struct RowOutcome {
  bool calculated = false;
  std::string error;  // why the row was not calculated ("" when calculated)
  Result result;      // when calculated
  // Value of result column k in the chosen units; NaN where withheld.
  double value(const RowSchema& schema, const OutputUnits& units, std::size_t k) const;
  bool doubtful() const { return calculated && result.doubtful(); }
  // "ok", "doubtful" or "error".
  const char* outcome() const { return !calculated ? "error" : (doubtful() ? "doubtful" : "ok"); }
  // Flag codes separated by ';': range flags, then the notes and the fields not finite.
  std::string flags() const;
};

// A cell of a row: its text as read, or a number in the unit of the column's record field
// (components in mole percent; NaN: an empty cell), which is checked as it is.
struct Cell {
  std::string_view text;
  double number = 0.0;
  bool numeric = false;
};

// True for the name of the column that chooses each row's equation of state ("eos").
bool isEosColumn(std::string_view name);

// Computes one row from its cells (one per schema column; a missing cell counts as empty).
// `recordError` is a fault found when the row was read (e.g. an unterminated quote).
RowOutcome processRow(const RowSchema& schema, const std::vector<std::string_view>& cells,
                      const InputOptions& options, std::string_view recordError = {});
RowOutcome processRow(const RowSchema& schema, const std::vector<std::string>& cells,
                      const InputOptions& options, std::string_view recordError = {});
RowOutcome processRow(const RowSchema& schema, const std::vector<Cell>& cells, const InputOptions& options,
                      std::string_view recordError = {});

// Appends the result cells of a row (values, gas.lStatus, status, flags, outcome, error);
// with `decimalComma` the numbers are written with a comma.
void appendResultCells(const RowSchema& schema, const OutputUnits& units, const RowOutcome& row,
                       bool decimalComma, std::vector<std::string>& cells);

// The same cells appended to a record being written: each preceded by `delimiter` and quoted as
// appendCsvRecord quotes it, the numbers written in place (no text of their own).
void appendResultRecord(const RowSchema& schema, const OutputUnits& units, const RowOutcome& row, bool decimalComma,
                        char delimiter, std::string& out);

// Notes of a result that are no range flag: (code, message), in a fixed order.
struct Note {
  std::string code, message;
  bool doubtful;
};
std::vector<Note> resultNotes(const Result& r);

}  // namespace pelorix::cli
