// The meter command: one differential-pressure meter run from a JSON run file, or one per
// row of a CSV file, with the inverse solves; and the standard road of the orifice command.
#pragma once

#include <string>

#include "FlowCal.h"
#include "PelorixMethods.h"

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
};

// Adds the command `meter` to the program; the returned object lives as long as the program.
MeterCommand& addMeterCommand(CLI::App& app);
// Runs it; returns the exit code (0 fine, 1 doubtful, 2 bad input).
int runMeterCommand(const MeterCommand& command, PelorixMethods methods, bool json);
// The orifice run of a flow record by the unrounded road, printed as the meter command does.
int printStandardOrifice(const FlowParSTRUCT& flow, PelorixMethods methods, bool json);

}  // namespace pelorix::cli
