// Delimiter-separated values: records split with quoting as in RFC 4180, except that a quoted
// field ends at the end of its line (a meter-run file has no cell of several lines), so that
// every line is a record of its own; and cell quoting for output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelorix::cli {

struct CsvRecord {
  std::vector<std::string> fields;  // quoted cells with their "" turned into "
  std::size_t line = 0;             // line number, from 1
  std::string error;                // a malformed record (unterminated quote)
};

// The delimiter of a text: the one of ',', ';' and TAB that occurs most often outside quotes
// in its first line (',' when none occurs).
char detectDelimiter(std::string_view text);

// Splits a whole text into records. Blank lines are skipped; CR LF, LF and CR end a record;
// a byte-order mark at the start is dropped.
std::vector<CsvRecord> parseCsv(std::string_view text, char delimiter = ',');
// The same for a part of a text that starts at a line's start: its first line is line
// `firstLine`, a byte-order mark is kept as text. Appends the records to `out` and returns the
// number of the line after the part's last.
std::size_t parseCsvLines(std::string_view text, char delimiter, std::size_t firstLine, std::vector<CsvRecord>& out);

// Appends one record to `out`, quoting the cells that need it, and the line end.
void appendCsvRecord(std::string& out, const std::vector<std::string>& cells, char delimiter = ',',
                     const char* lineEnd = "\n");
// Appends one cell, quoted when it holds the delimiter, a quote, CR or LF (no delimiter before it).
void appendCsvCell(std::string& out, std::string_view cell, char delimiter);

}  // namespace pelorix::cli
