// The meter command: one differential-pressure meter run from a JSON run file, or one per
// row of a CSV file, with the inverse solves; and the standard road of the orifice command.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "FlowCal.h"
#include "PelorixMethods.h"
#include "units.hpp"

namespace CLI {
class App;
}

namespace pelorix::cli {

struct MeterCommand {
  CLI::App* app = nullptr;
  std::string input;       // JSON run file ("-": stdin)
  std::string batch;       // CSV file of runs ("-": stdin)
  std::string output = "-";  // CSV output of --batch
  std::string solve;       // flow, bore, dp ("": the file's own)
  std::string device;      // device of every run ("": the file's own)
  bool json = false;
  std::string report;      // calculation report of a run file ("": none)
  std::string unitChoice;  // the units options as the report's header shows them
};

// Adds the command `meter` to the program; the returned object lives as long as the program.
MeterCommand& addMeterCommand(CLI::App& app);
// Runs it; returns the exit code (0 fine, 1 doubtful, 2 bad input).
// Results in `units` when units were chosen (--units, --unit), SI otherwise.
int runMeterCommand(const MeterCommand& command, PelorixMethods methods, bool json, const OutputUnits& units);
// The report asked for with a run: the page's file, the input's name as shown and its bytes,
// its keys as typed.
struct MeterReportRequest {
  std::string path;  // "": none
  std::string inputName, inputBytes;
  std::string unitChoice;  // the units options, as the header shows them
  std::vector<std::pair<std::string, std::string>> given;
};
// The orifice run of a flow record by the unrounded road, printed as the meter command does,
// and its report when asked for.
int printStandardOrifice(const FlowParSTRUCT& flow, PelorixMethods methods, bool json, const OutputUnits& units,
                         const MeterReportRequest& report = {});

}  // namespace pelorix::cli
