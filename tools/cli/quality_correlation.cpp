/*
 * Fills c.r, a flat array with one row and one column per possible quality component, from the
 * text of a correlation matrix file. The whole file is loaded and its first visible character
 * sends it to the JSON or the CSV reader. Both readers turn names into component indices with the
 * same helper and write cells through store, so the order of names in the file does not matter.
 * Problems go to the caller's error list, and a read that added one leaves c.r empty.
 */
#include "quality_correlation.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "csv.hpp"
#include "fields.hpp"
#include "text.hpp"
#include "units.hpp"

namespace pelorix::cli {
namespace {

// The component indices of the names of a matrix; false (with the errors) for an unknown name,
// one given twice or one not in the composition.
bool indicesOf(const std::vector<std::string>& names, const std::string& where, const QualityComposition& c,
               std::vector<int>& out, std::vector<FieldError>& errors) {
  bool ok = true;
  // Maps a component index to the position in names that claimed it, -1 while unclaimed. Two
  // spellings of one component meet here, and the message can quote both.
  std::vector<int> spelledAt(kQualityComponentCount, -1);
  out.assign(names.size(), -1);
  // The loop goes on after a bad name so that one run reports them all. The bad name's entry in
  // out stays -1, so out may be used as indices only when the result is true.
  for (std::size_t k = 0; k < names.size(); ++k) {
    std::string hint;
    const int index = findQualityComponent(names[k], &hint);
    if (index < 0) {
      errors.push_back({where, hint});
      ok = false;
    } else if (spelledAt[index] >= 0) {
      errors.push_back({where, shown(names[k]) + " is the same component as " + shown(names[spelledAt[index]]) +
                                   " (" + qualityComponentName(index) + "), named twice"});
      ok = false;
    } else if (!c.given[index]) {
      errors.push_back({where, shown(names[k]) + " is not in the composition"});
      ok = false;
    } else {
      spelledAt[index] = static_cast<int>(k);
      out[k] = index;
    }
  }
  return ok;
}

// Row-major: the cell lies at row * kQualityComponentCount + column. c.r must already have its
// full size, as there is no bounds check.
void store(QualityComposition& c, int row, int column, double r) {
  c.r[static_cast<std::size_t>(row) * kQualityComponentCount + column] = r;
}

void readCsv(const std::string& text, const std::string& option, QualityComposition& c,
             std::vector<FieldError>& errors) {
  const std::vector<CsvRecord> records = parseCsv(text, detectDelimiter(text));
  for (const CsvRecord& rec : records)
    if (!rec.error.empty()) {
      errors.push_back({option + " line " + std::to_string(rec.line), rec.error});
      return;
    }
  // The smallest table is a corner cell with one name beside it and one row below. The text of the
  // corner cell is not looked at.
  if (records.size() < 2 || records[0].fields.size() < 2) {
    errors.push_back({option, "a square table is needed: component names in the first row and the first column"});
    return;
  }
  const std::vector<std::string> columns(records[0].fields.begin() + 1, records[0].fields.end());
  const std::size_t n = columns.size();
  std::vector<int> column, row;
  if (!indicesOf(columns, option + " line 1", c, column, errors)) return;
  std::vector<std::string> rowNames;
  for (std::size_t k = 1; k < records.size(); ++k) rowNames.push_back(records[k].fields.front());
  if (rowNames.size() != n) {
    errors.push_back({option, std::to_string(n) + " components in the first row, " + std::to_string(rowNames.size()) +
                                  " rows: the table must be square"});
    return;
  }
  std::vector<FieldError> rowErrors;
  if (!indicesOf(rowNames, option + " first column", c, row, rowErrors)) {
    errors.insert(errors.end(), rowErrors.begin(), rowErrors.end());
    return;
  }
  // Both lists now hold n distinct components, so finding each row name among the columns proves
  // that they are the same set, in whatever order.
  for (std::size_t j = 0; j < n; ++j) {
    bool inColumns = false;
    for (std::size_t k = 0; k < n; ++k) inColumns = inColumns || column[k] == row[j];
    if (!inColumns) {
      errors.push_back({option + " line " + std::to_string(records[j + 1].line),
                        shown(rowNames[j]) + " heads a row but no column"});
      return;
    }
  }
  // A row of the wrong length or a bad value is reported and the loop continues, so later rows are
  // checked too.
  for (std::size_t j = 0; j < n; ++j) {
    const CsvRecord& rec = records[j + 1];
    const std::string where = option + " line " + std::to_string(rec.line);
    if (rec.fields.size() != n + 1) {
      errors.push_back({where, std::to_string(rec.fields.size() - 1) + " values, " + std::to_string(n) + " expected"});
      continue;
    }
    for (std::size_t k = 0; k < n; ++k) {
      const Parsed p = parseValue(trim(rec.fields[k + 1]), Kind::Number);
      if (!p.ok())
        errors.push_back({where + " " + columns[k], p.error});
      else
        store(c, row[j], column[k], p.value);
    }
  }
}

void readJson(const std::string& text, const std::string& option, QualityComposition& c,
              std::vector<FieldError>& errors) {
  using nlohmann::json;
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    errors.push_back({option, std::string("not JSON: ") + e.what()});
    return;
  }
  // The contains tests must come before doc["..."]: on a non-const json object, operator[] inserts
  // a null for a missing key.
  if (!doc.is_object() || !doc.contains("components") || !doc.contains("matrix") || !doc["components"].is_array() ||
      !doc["matrix"].is_array()) {
    errors.push_back({option, "a JSON object {\"components\": [names], \"matrix\": [[rows]]} is needed"});
    return;
  }
  std::vector<std::string> names;
  for (const json& name : doc["components"]) {
    if (!name.is_string()) {
      errors.push_back({option + " components", "every component must be a name"});
      return;
    }
    names.push_back(name.get<std::string>());
  }
  std::vector<int> index;
  // One list of names serves the rows and the columns, so the set comparison of the CSV reader is
  // not needed here.
  if (!indicesOf(names, option + " components", c, index, errors)) return;
  const json& matrix = doc["matrix"];
  const std::size_t n = names.size();
  if (matrix.size() != n) {
    errors.push_back({option + " matrix", std::to_string(matrix.size()) + " rows for " + std::to_string(n) +
                                              " components: the matrix must be square"});
    return;
  }
  for (std::size_t j = 0; j < n; ++j) {
    const std::string where = option + " matrix row " + std::to_string(j + 1);
    if (!matrix[j].is_array() || matrix[j].size() != n) {
      errors.push_back({where, std::to_string(n) + " numbers expected"});
      continue;
    }
    for (std::size_t k = 0; k < n; ++k) {
      if (!matrix[j][k].is_number()) {
        errors.push_back({where, "must hold numbers only"});
        break;
      }
      store(c, index[j], index[k], matrix[j][k].get<double>());
    }
  }
}

}  // namespace

void readQualityCorrelation(const std::string& path, const std::string& option, QualityComposition& c,
                            std::vector<FieldError>& errors) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.push_back({option, "cannot read " + shown(path)});
    return;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  // Starting from the identity matrix makes components that the file does not name uncorrelated.
  // Named cells overwrite it, the diagonal included, so a 0.9 given there is kept for the later
  // checks.
  c.r.assign(static_cast<std::size_t>(kQualityComponentCount) * kQualityComponentCount, 0.0);
  for (int i = 0; i < kQualityComponentCount; ++i) store(c, i, i, 1.0);
  // A UTF-8 byte order mark is three bytes long, so the search for the first visible character
  // starts at 3 when there is one.
  const std::size_t first = text.find_first_not_of(" \t\r\n", text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0);
  const std::size_t before = errors.size();
  // A leading '[' also goes to the JSON reader, which rejects it with a message about the expected
  // object rather than one about CSV.
  if (first != std::string::npos && (text[first] == '{' || text[first] == '['))
    readJson(text, option, c, errors);
  else
    readCsv(text, option, c, errors);
  // Comparing with the earlier count keeps errors that the caller had already collected from
  // discarding a good matrix.
  if (errors.size() != before) c.r.clear();
}

}  // namespace pelorix::cli
