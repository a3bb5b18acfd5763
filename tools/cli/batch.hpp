// The batch command: one meter run or gas state per CSV row, calculated on several threads,
// written in input order.
#pragma once

#include <string>

#include "html_report.hpp"
#include "run.hpp"
#include "units.hpp"

namespace pelorix::cli {

struct BatchOptions {
  std::string input;   // CSV file, "-" for standard input
  std::string output;  // CSV file, "-" for standard output
  unsigned jobs = 0;   // 0: one per core
  bool json = false;   // summary as JSON
  std::string kind = "auto";       // "auto", "orifice" or "gas"
  std::string delimiter = "auto";  // "auto", ",", ";", "tab" (or the words comma, semicolon)
  bool spreadsheet = false;        // byte-order mark and CR LF, for spreadsheet programs
  InputOptions input_options;
  OutputUnits units;
  ReportRequest report;  // the batch's summary page, when asked for
};

// Runs the batch; returns the exit code: 0 every row fine, 1 a row doubtful, 2 a bad row or
// a bad file (every row is written all the same, the bad ones with their error).
int runBatch(const BatchOptions& options);

// Whole content of a file, "-" for standard input; false with a reason on failure.
bool readWholeFile(const std::string& path, std::string& content, std::string& error);

}  // namespace pelorix::cli
