// Fuzz target of the command line's JSON inputs: the JSON reader alone, a run file of
// `pelorix orifice` and a gas file of `pelorix gas`, read and calculated by the command line
// itself. The first byte chooses, the rest is the file. Oracles: the reader throws nothing
// (exception) and names the line of every error (json-line), the command line lets no
// exception escape (exception) and exits 0, 1 or 2 (exit), and the sanitizers.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "cli/json_reader.hpp"
#include "cli_fuzz_support.h"

using namespace pelorix::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quietCommandLine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t command = data[0];
  switch (command % 4) {
    case 3: {
      const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
      pelorix::cli::JsonValue value;
      std::string error;
      bool ok = false;
      try {
        ok = pelorix::cli::parseJson(text, value, error);
      } catch (const std::exception& e) {
        if (oracleOn("exception")) fail("exception", std::string("the JSON reader threw: ") + e.what());
      }
      if (!ok && error.rfind("line ", 0) != 0 && oracleOn("json-line"))
        fail("json-line", "a JSON error without its line: " + error);
      break;
    }
    case 0: runCommandLine(data + 1, size - 1, {"orifice", "--input", "@", "--json"}); break;
    case 1: runCommandLine(data + 1, size - 1, {"orifice", "--input", "@"}); break;
    default:
      runCommandLine(data + 1, size - 1, {"gas", "--gas-file", "@", "--pressure", "1.5MPa", "--temperature", "15C"});
      break;
  }
  return 0;
}
