// Calculation reports: one self-contained HTML page (inline CSS and SVG, no script, laid out
// for A4 and Letter paper) for a meter run or gas state, or for a batch of rows. Every text
// that comes from an input is escaped; every number of a single run is the one the JSON
// output writes, and carries that value's JSON pointer in its data-json attribute.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "json_reader.hpp"
#include "row.hpp"
#include "run.hpp"
#include "units.hpp"

namespace pelorix::cli {

// An input as typed: a key of the run file or an option, and its text.
struct GivenValue {
  std::string name, text;
};

// What the page says of a calculation besides its result.
struct ReportHeader {
  std::string command;      // "orifice", "gas", "batch"
  std::string inputName;    // input file as named; "" when the inputs were options
  std::string inputSha256;  // of the input file's bytes; "" when none
  std::string unitChoice;   // "--units us --unit base_flow=MSCF/d"
  std::string created;      // UTC time of the calculation, ISO 8601
  bool eosPerRow = false;   // a batch whose rows choose their equation of state (column eos)
};

// The page of one meter run or gas state.
std::string runReportHtml(const ReportHeader& header, const std::vector<GivenValue>& given, const Result& r,
                          const OutputUnits& units);

// Parts of every page, for the pages of other calculations: the document's start with the
// style, the table of what was computed when and by what, and the end.
std::string reportPageStart(const std::string& title);
std::string reportHeaderTable(const ReportHeader& header, const PelorixMethods& methods);
std::string reportPageEnd();

// What the batch page keeps of one row (values in the records' units: Pa, K, m³/s, kg/s, MJ/s).
struct BatchReportRow {
  std::size_t line = 0;  // line of the file the row starts on
  int outcome = 0;       // 0 ok, 1 doubtful, 2 not calculated
  std::string time;      // the time column's cell; "" without one
  std::string error;     // why the row was not calculated
  std::string flags;     // flag codes, ';' separated
  double qm = 0, qvf = 0, qvb = 0, qE = 0, p = 0, T = 0, Z = 0;
};
BatchReportRow batchReportRow(const RowOutcome& row, std::size_t line, std::string time);

struct BatchReport {
  ReportHeader header;
  RowKind kind = RowKind::Orifice;
  PelorixMethods methods{};
  std::string timeColumn;  // name of the time column; "" without one
  std::vector<BatchReportRow> rows;
};
std::string batchReportHtml(const BatchReport& report, const OutputUnits& units);

// Seconds since 1970-01-01 UTC of "2026-03-01", "2026-03-01T14:00", "2026-03-01 14:00:30Z",
// "2026-03-01T14:00+01:00" and the like; false when the text is none of these.
bool parseTimestamp(const std::string& text, double& seconds);

// Totals of a batch over its time column: each interval between two rows that are both
// calculated counts with the mean of their flows (trapezoidal rule); intervals next to a row
// not calculated are left out and their time is told.
struct BatchTotals {
  bool available = false;
  std::string why;             // when not available
  double volume_m3 = 0, mass_kg = 0, energy_MJ = 0;
  bool energyAvailable = true; // no energy flow in some row counted
  double covered_s = 0, span_s = 0;
};
BatchTotals batchTotals(const std::vector<BatchReportRow>& rows, const std::vector<double>& seconds);

// The current time in UTC, ISO 8601 ("2026-12-26T03:40:12Z").
std::string utcNow();

// Writes the page; false with the reason. A path that names one of the files in `keep` (the
// input, the batch's output) is refused: the page must not replace the data it reports on.
bool writeReportFile(const std::string& path, const std::string& html, std::string& error,
                     const std::vector<std::string>& keep = {});

// A report asked for on the command line: the page's file and how the output units were chosen.
struct ReportRequest {
  std::string path;        // "" for none
  std::string unitChoice;  // "--units us --unit base_flow=MSCF/d"
  bool wanted() const { return !path.empty(); }
};
// The units options as the header shows them.
std::string unitChoiceText(const std::string& system, const std::vector<std::string>& unitChoices);

// The keys of a run or gas file with their texts as written; nested objects (the composition)
// as "outer.inner".
std::vector<GivenValue> givenValues(const JsonValue& doc, const std::string& prefix = "");

// Writes the page of one calculation; `inputBytes` (the file's content) gives its SHA-256,
// none when `inputName` is empty. False with the reason.
bool writeRunReport(const ReportRequest& request, const std::string& command, const std::string& inputName,
                    const std::string& inputBytes, const std::vector<GivenValue>& given, const Result& r,
                    const OutputUnits& units, std::string& error);

}  // namespace pelorix::cli
