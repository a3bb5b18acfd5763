// One differential-pressure meter run from named values (run-file keys, CSV columns, Python
// keywords): the keys, their reading with units, the run or inverse solve, and its output
// values. No CLI11 and no JSON library, so that every front end computes with the same code.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "FlowCal.h"
#include "PelorixMeter.h"
#include "PelorixMethods.h"

namespace pelorix::cli {

// A key of a meter run: its name, the unit of a bare number, its meaning.
struct MeterKeyInfo {
  const char* name;
  const char* unit;
  const char* meaning;
};
// Every key but the components (named one by one, mole percent).
const std::vector<MeterKeyInfo>& meterKeys();

// One output value of a meter run.
struct MeterValue {
  const char* name;
  const char* unit;
  double value;
};

struct MeterOutcome {
  std::vector<std::string> errors;  // inputs that could not be used ("key: reason")
  PelorixMeterRun run{};            // the run after the calculation
  int solve = PELORIX_METER_SOLVE_FLOW;
  int status = 0;                   // status of the run
  std::vector<MeterValue> values;   // results, SI
  std::vector<std::string> flags;   // codes of the flags set
  bool doubtful = false;            // status not NORMAL or a doubtful flag
};

// Appends the range flags of the run's gas state (RangeCheck_Gas: the equation's ranges of
// composition, pressure and temperature) to the outcome's flags, as the gas command names them;
// a doubtful one makes the outcome doubtful.
void addGasFlags(MeterOutcome& o, PelorixRangeFlags gasFlags);

// Reads the named texts (keys case-insensitive, each at most once) and computes the run or
// the solve. `solve` ("", "flow", "bore", "dp") overrides the key solve.
MeterOutcome computeMeter(const std::vector<std::pair<std::string, std::string>>& texts,
                          PelorixMethods methods, const std::string& solve = "");

// The unrounded run of an orifice flow record (the inputs of OFlowCal: MPa, kPa, °C, mm at
// 20 °C, material and pipe-type codes) and its calculation.
MeterOutcome computeMeterOfFlowRecord(const FlowParSTRUCT& flow, PelorixMethods methods);

// Texts of the device codes and of the solves, for --help.
std::string meterDeviceList();

}  // namespace pelorix::cli
