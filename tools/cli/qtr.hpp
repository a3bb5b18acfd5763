// pelorix qtr, verify-log and correct: quantity transaction records of a meter from a samples
// CSV, a configuration JSON and an events CSV, with the configuration snapshot, the hash-chained
// event log and records, their verifier and correction runs.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "PelorixQtr.h"

namespace pelorix::cli {

// The inputs of a run.
struct QtrInputs {
  std::string samples;  // CSV path
  std::string config;   // JSON path
  std::string events;   // CSV path, may be empty
};

// Receives the lines of one output file (without the line end).
using LineSink = std::function<void(std::string_view)>;

// The output files of a run, by name: config.json, log.jsonl, qtr.jsonl, hourly.csv, daily.csv.
struct QtrSinks {
  LineSink snapshot, log, records, hourly, daily;
  std::string seed;  // first "prev" of both chains; empty: the SHA-256 of the snapshot written
};

// A configuration file read: the run's configuration, its UTC-offset rules and the JSON text.
struct QtrSetup {
  PelorixQtrConfig config{};
  std::vector<PelorixQtrOffset> offsets;
  std::string timeZone;
  bool usReport = false;  // report_units "us": the report CSVs in Mcf, MMBtu and lbm
};

// Reads a configuration JSON; false with the message in error.
bool readQtrConfig(const std::string& path, QtrSetup& setup, std::string& error);
// The same from the JSON text; `name` goes in front of the messages.
bool readQtrConfigText(const std::string& text, const std::string& name, QtrSetup& setup, std::string& error);
// Runs the inputs into the sinks; 0 success, 1 records flagged doubtful, 2 bad input (message
// on standard error).
int produceQtr(const QtrInputs& in, const QtrSinks& sinks);
// Checks the hash chain and the sequence of a JSON-lines file whose first line follows `seed`;
// empty when sound, else "line N: reason".
std::string checkChain(const std::string& path, const std::string& seed, const char* counter);

// The subcommands qtr, verify-log and correct, added to the program; runQtrCommands returns
// true with the exit code when one of them was chosen.
struct QtrCommands;
std::shared_ptr<QtrCommands> addQtrCommands(CLI::App& app);
bool runQtrCommands(const std::shared_ptr<QtrCommands>& commands, int& exitCode);

}  // namespace pelorix::cli
