// Fuzz target of the command line's JSON inputs: a run file of `pelorix orifice` and a gas
// file of `pelorix gas`, read and calculated by the command line itself. The first byte
// chooses the command, the rest is the file. Oracles: no exception escapes, the exit code is
// 0, 1 or 2, and the sanitizers.
#include <cstdint>
#include <string>
#include <vector>

#include "cli_fuzz_support.h"

using namespace pelorix::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quietCommandLine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t command = data[0];
  switch (command % 3) {
    case 0: runCommandLine(data + 1, size - 1, {"orifice", "--input", "@", "--json"}); break;
    case 1: runCommandLine(data + 1, size - 1, {"orifice", "--input", "@"}); break;
    default:
      runCommandLine(data + 1, size - 1, {"gas", "--gas-file", "@", "--pressure", "1.5MPa", "--temperature", "15C"});
      break;
  }
  return 0;
}
