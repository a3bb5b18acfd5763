/*
 * Turns delimited text into records and cells back into delimited text. parseCsv drops a
 * byte-order mark and passes the rest to parseCsvLines, which walks the text once with one index
 * and keeps nothing between calls, so a text can be read in parts by handing each returned line
 * number to the next call. For output, appendCsvRecord joins cells that appendCsvCell has quoted
 * where needed.
 */
#include "csv.hpp"

namespace pelorix::cli {

char detectDelimiter(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t comma = 0, semicolon = 0, tab = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '\n' || c == '\r') break;
    // A doubled quote inside a quoted cell flips the state twice and so leaves it unchanged.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    comma += c == ',';
    semicolon += c == ';';
    tab += c == '\t';
  }
  // Ties favour the comma first and the semicolon next: two semicolons and two commas give a
  // comma, two semicolons and two tabs without more commas give a semicolon.
  if (semicolon > comma && semicolon >= tab) return ';';
  if (tab > comma && tab > semicolon) return '\t';
  return ',';
}

std::vector<CsvRecord> parseCsv(std::string_view text, char delimiter) {
  std::vector<CsvRecord> records;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  parseCsvLines(text, delimiter, 1, records);
  return records;
}

std::size_t parseCsvLines(std::string_view text, char delimiter, std::size_t firstLine,
                          std::vector<CsvRecord>& records) {
  std::size_t i = 0;
  std::size_t line = firstLine;
  const std::size_t n = text.size();
  while (i < n) {
    CsvRecord rec;
    rec.line = line;
    const std::size_t lineStart = i;
    bool blank = true;
    for (;;) {
      std::size_t start = i;
      if (i < n && text[i] == '"') {
        blank = false;
        const std::size_t opened = i++;
        std::string cell;
        bool closed = false;
        // Stopping at the line end limits a forgotten closing quote to its own record; the lines
        // after it parse as usual.
        while (i < n && text[i] != '\n' && text[i] != '\r') {
          if (text[i] == '"') {
            if (i + 1 < n && text[i + 1] == '"') {
              cell += '"';
              i += 2;
              continue;
            }
            ++i;
            closed = true;
            break;
          }
          cell += text[i++];
        }
        if (!closed) {
          rec.error = "unterminated quote: field " + std::to_string(rec.fields.size() + 1) + ", opened at character " +
                      std::to_string(opened - lineStart + 1) + " of the line";
        }
        // Text after the closing quote up to the delimiter belongs to the cell.
        while (i < n && text[i] != delimiter && text[i] != '\n' && text[i] != '\r') cell += text[i++];
        rec.fields.push_back(std::move(cell));
      } else {
        while (i < n && text[i] != delimiter && text[i] != '\n' && text[i] != '\r') {
          if (text[i] != ' ' && text[i] != '\t') blank = false;
          ++i;
        }
        rec.fields.emplace_back(text.substr(start, i - start));
      }
      if (i < n && text[i] == delimiter) {
        blank = false;
        ++i;
        continue;
      }
      break;
    }
    if (i < n && text[i] == '\r') ++i;
    if (i < n && text[i] == '\n') ++i;
    ++line;
    // A line of spaces alone is dropped but has been counted, so later records keep their true
    // line numbers. A line holding only delimiters or "" is kept.
    if (!blank || !rec.error.empty()) records.push_back(std::move(rec));
  }
  return line;
}

void appendCsvCell(std::string& out, std::string_view cell, char delimiter) {
  bool plain = true;
  for (char ch : cell)
    if (ch == delimiter || ch == '"' || ch == '\r' || ch == '\n') {
      plain = false;
      break;
    }
  if (plain) {
    out.append(cell.data(), cell.size());
    return;
  }
  out += '"';
  for (char ch : cell) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

void appendCsvRecord(std::string& out, const std::vector<std::string>& cells, char delimiter, const char* lineEnd) {
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (k) out += delimiter;
    appendCsvCell(out, cells[k], delimiter);
  }
  out += lineEnd;
}

}  // namespace pelorix::cli
