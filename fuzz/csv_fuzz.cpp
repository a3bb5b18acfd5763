// Fuzz target of the command line's CSV input. Even first byte: the reader alone, with the
// oracle that the writer's text of every record reads back as the same fields (round-trip);
// odd first byte: the rest as the input file of `pelorix batch`, read and calculated by the
// command line itself (no exception escapes, exit code 0, 1 or 2). And the sanitizers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/csv.hpp"
#include "cli_fuzz_support.h"

using namespace pelorix::fuzz;

namespace {

// A record the writer cannot keep apart from a blank line: one field of spaces and tabs only.
bool looksBlank(const std::vector<std::string>& fields) {
  return fields.size() == 1 && fields[0].find_first_not_of(" \t") == std::string::npos;
}

void roundTrip(std::string_view text) {
  const std::vector<pelorix::cli::CsvRecord> records = pelorix::cli::parseCsv(text);
  for (const pelorix::cli::CsvRecord& rec : records) {
    if (!rec.error.empty() || looksBlank(rec.fields)) continue;
    std::string out = "#\n";  // a first line, so that a leading byte-order mark stays data
    pelorix::cli::appendCsvRecord(out, rec.fields);
    const std::vector<pelorix::cli::CsvRecord> back = pelorix::cli::parseCsv(out);
    if (back.size() != 2 || !back[1].error.empty() || back[1].fields != rec.fields)
      fail("round-trip", "record of line " + std::to_string(rec.line) + " does not read back as written");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quietCommandLine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    if (oracleOn("round-trip")) roundTrip(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  } else {
    runCommandLine(data + 1, size - 1, {"batch", "--input", "@", "--output", "/dev/null", "--jobs", "1"});
  }
  return 0;
}
