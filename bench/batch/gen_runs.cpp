// Writes a CSV of realistic orifice meter runs for `pelorix batch`:
//   pelorix-meter-runs [ROWS [SEED]] > runs.csv        (default 10000 rows, seed 1)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "meter_runs.hpp"

int main(int argc, char** argv) {
  const std::size_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  const std::string csv = pelorix::bench::meterRunsCsv(rows, seed);
  return std::fwrite(csv.data(), 1, csv.size(), stdout) == csv.size() ? 0 : 1;
}
