// The calculation report of one differential-pressure meter run by the unrounded road: the
// page of the orifice report (header, inputs as typed, results, flags in words) with the
// device and its parameters as used.
#pragma once

#include <string>
#include <vector>

#include "html_report.hpp"
#include "meter_row.hpp"

namespace pelorix::cli {

// The page; `output` is the JSON the command prints for the run (each number on the page
// carries its pointer into it).
std::string meterReportHtml(const ReportHeader& header, const std::vector<GivenValue>& given,
                            const MeterOutcome& outcome, const std::string& output);

// Writes the page of a run read from `inputName` (its bytes give the SHA-256; none when the
// name is empty); `unitChoice` the units options ("": SI); false with the reason. The input file itself is never replaced.
bool writeMeterReport(const std::string& path, const std::string& command, const std::string& inputName,
                      const std::string& inputBytes, const std::vector<GivenValue>& given,
                      const MeterOutcome& outcome, const std::string& output, const std::string& unitChoice,
                      std::string& error);

}  // namespace pelorix::cli
