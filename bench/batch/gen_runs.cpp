// Writes a CSV of realistic orifice meter runs for `pelorix batch`, in parts as it goes, so
// that a file of any length (or an endless stream into a pipe) costs no memory:
//   pelorix-meter-runs [ROWS [SEED]] > runs.csv        (default 10000 rows, seed 1)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "meter_runs.hpp"

int main(int argc, char** argv) {
  const std::size_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  bool ok = true;
  pelorix::bench::meterRunsCsv(rows, seed, [&](const std::string& part) {
    ok = std::fwrite(part.data(), 1, part.size(), stdout) == part.size();
    return ok;
  });
  return ok && std::fflush(stdout) == 0 ? 0 : 1;
}
