// Realistic orifice meter runs for the throughput benchmark of the batch command.
#pragma once

#include <cstdint>
#include <string>

namespace pelorix::bench {

// CSV text with a header and `rows` meter runs: pipeline gases (methane 82–97 %), gauge
// pressures 0.4–9.5 MPa, −5…35 °C, standard pipe sizes 2–24 in, β 0.25–0.70, differential
// pressures 2–60 kPa, mostly flange tappings. The same seed gives the same text.
std::string meterRunsCsv(std::size_t rows, std::uint64_t seed);

}  // namespace pelorix::bench
