// Comma-separated values: records split with quoting as in RFC 4180, and cell quoting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelorix::cli {

struct CsvRecord {
  std::vector<std::string> fields;
  std::size_t line = 0;  // line number of the record's first line, from 1
  std::string error;     // a malformed record (unterminated quote); its fields are as read
};

// Splits a whole text into records. Blank lines are skipped; CR LF and LF end a record;
// a byte-order mark at the start is dropped.
std::vector<CsvRecord> parseCsv(std::string_view text);

// Appends one record to `out`, quoting the cells that need it, and a newline.
void appendCsvRecord(std::string& out, const std::vector<std::string>& cells);

}  // namespace pelorix::cli
