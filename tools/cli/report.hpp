// Output of calculated runs: JSON objects, aligned tables and CSV cells.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run.hpp"

namespace pelorix::cli {

nlohmann::ordered_json flagsJson(PelorixRangeFlags flags);
nlohmann::ordered_json runJson(const RunResult& r);
nlohmann::ordered_json gasJson(const GasResult& r);

void printRunTable(std::ostream& out, const RunResult& r);
void printGasTable(std::ostream& out, const GasResult& r);

// Flag codes separated by ';' ("" for none).
std::string flagCodes(PelorixRangeFlags flags);

// Result columns of a batch row after its input columns: the flow and gas records
// ("flow.dPf [Pa]"), lStatus, the status in words, the flags and the outcome.
std::vector<std::string> resultHeader();
void appendResultCells(const RunResult& r, std::vector<std::string>& cells);
// The result cells of a row that could not be calculated: empty, then the outcome "error".
void appendEmptyResultCells(std::vector<std::string>& cells);

}  // namespace pelorix::cli
