#include "csv.hpp"

namespace pelorix::cli {

std::vector<CsvRecord> parseCsv(std::string_view text) {
  std::vector<CsvRecord> records;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t i = 0;
  std::size_t line = 1;
  while (i < text.size()) {
    CsvRecord rec;
    rec.line = line;
    std::string field;
    bool recordDone = false;
    bool blank = true;
    while (!recordDone) {
      if (i >= text.size()) {
        rec.fields.push_back(std::move(field));
        break;
      }
      const char c = text[i];
      if (c == '"' && field.empty()) {
        blank = false;
        ++i;
        bool closed = false;
        while (i < text.size()) {
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            closed = true;
            break;
          }
          if (text[i] == '\n') ++line;
          field += text[i++];
        }
        if (!closed) rec.error = "unterminated quoted field";
        continue;
      }
      if (c == ',') {
        blank = false;
        rec.fields.push_back(std::move(field));
        field.clear();
        ++i;
      } else if (c == '\n' || c == '\r') {
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        ++i;
        ++line;
        rec.fields.push_back(std::move(field));
        recordDone = true;
      } else {
        if (c != ' ' && c != '\t') blank = false;
        field += c;
        ++i;
      }
    }
    if (!blank || !rec.error.empty()) records.push_back(std::move(rec));
  }
  return records;
}

void appendCsvRecord(std::string& out, const std::vector<std::string>& cells) {
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (k) out += ',';
    const std::string& c = cells[k];
    if (c.find_first_of(",\"\r\n") == std::string::npos) {
      out += c;
      continue;
    }
    out += '"';
    for (char ch : c) {
      if (ch == '"') out += '"';
      out += ch;
    }
    out += '"';
  }
  out += '\n';
}

}  // namespace pelorix::cli
