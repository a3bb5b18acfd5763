// Fuzz target of the command line's CSV input. Even first byte: the reader alone, with the
// delimiter ',', ';', TAB or the detected one (by the first byte), and the oracle that the
// writer's text of every record reads back as the same fields (round-trip); odd first byte:
// the rest as the input file of `pelorix batch`, read and calculated by the command line itself
// (no exception escapes, exit code 0, 1 or 2). And the sanitizers.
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

std::vector<std::string> cells(const pelorix::cli::CsvRecord& rec) {
  return std::vector<std::string>(rec.fields.begin(), rec.fields.end());
}

void roundTrip(std::string_view text, char delimiter) {
  const std::vector<pelorix::cli::CsvRecord> records = pelorix::cli::parseCsv(text, delimiter);
  for (const pelorix::cli::CsvRecord& rec : records) {
    const std::vector<std::string> fields = cells(rec);
    if (!rec.error.empty() || looksBlank(fields)) continue;
    std::string out = "#\n";  // a first line, so that a leading byte-order mark stays data
    pelorix::cli::appendCsvRecord(out, fields, delimiter);
    const std::vector<pelorix::cli::CsvRecord> back = pelorix::cli::parseCsv(out, delimiter);
    if (back.size() != 2 || !back[1].error.empty() || cells(back[1]) != fields)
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
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    constexpr char kDelimiters[] = {',', ';', '\t'};
    const unsigned d = (data[0] / 2) % 4;
    if (oracleOn("round-trip")) roundTrip(text, d < 3 ? kDelimiters[d] : pelorix::cli::detectDelimiter(text));
  } else {
    runCommandLine(data + 1, size - 1, {"batch", "--input", "@", "--output", "/dev/null", "--jobs", "1"});
  }
  return 0;
}
