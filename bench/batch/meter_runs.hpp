// Realistic orifice meter runs for the throughput benchmark of the batch command.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace pelorix::bench {

// CSV text with a header and `rows` meter runs: pipeline gases (methane 82–97 %), gauge
// pressures 0.4–9.5 MPa, −5…35 °C, standard pipe sizes 2–24 in, β 0.25–0.70, differential
// pressures 2–60 kPa, mostly flange tappings. The same seed gives the same text.
std::string meterRunsCsv(std::size_t rows, std::uint64_t seed);
// The same text in parts of some 64 KB handed to `sink` in turn; a false answer ends it.
void meterRunsCsv(std::size_t rows, std::uint64_t seed, const std::function<bool(const std::string&)>& sink);

// `rows` generated meter runs (seed 1) in a fresh temporary file, and the name of an output
// file beside it; both removed on destruction.
struct MeterRunsFile {
  std::string input, output;
  explicit MeterRunsFile(std::size_t rows);
  ~MeterRunsFile();
  MeterRunsFile(const MeterRunsFile&) = delete;
  MeterRunsFile& operator=(const MeterRunsFile&) = delete;
};

// Exit code of `binary batch --input … --output … --jobs N [--cstar]` on `files`, run as a
// separate process with its standard streams discarded; 128 when it did not exit normally.
int runBatchCommand(const std::string& binary, const MeterRunsFile& files, unsigned jobs, bool cstar);

}  // namespace pelorix::bench
