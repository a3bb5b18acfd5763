/*
 * Turns the rows of a table into calculations and their results back into cells.
 * RowSchema::fromHeader runs once and binds each column to an input; processRow then checks a row
 * against that schema, feeds its cells to an InputBuilder and computes. A row that fails keeps its
 * message in its own RowOutcome, so it does not affect other rows. The two append functions write
 * the outcome in the column order of resultHeader, as separate strings or straight into an output
 * record.
 */
#include "row.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "csv.hpp"

#include "text.hpp"

namespace pelorix::cli {

// The order is a contract: appendResultCells and appendResultRecord write their last five cells in
// just this order, without looking at the names.
const char* const kStatusColumns[5] = {"gas.lStatus", "status", "flags", "outcome", "error"};

namespace {

bool meterField(std::string_view name) {
  // One of these names is enough for an automatic header to count as a meter run. dPf and dTf are
  // not listed, because gas rows need them as well.
  for (const char* m : {"dDp", "dPipeD", "dOrificeD", "dPtmode", "dPipeType", "dPipeMaterial", "dOrificeMaterial",
                        "dPatm", "dPfType", "dPb_M", "dTb_M"})
    if (lower(name) == lower(m)) return true;
  return false;
}

constexpr std::size_t kErrorsShown = 8;  // per row; a row of garbage gives one short cell

std::string joinErrors(const std::vector<FieldError>& errors) {
  std::string s;
  // With ten errors the text holds the first eight, followed by "; and 2 more".
  for (std::size_t k = 0; k < errors.size() && k < kErrorsShown; ++k) {
    if (!s.empty()) s += "; ";
    s += errors[k].text();
  }
  if (errors.size() > kErrorsShown) s += "; and " + std::to_string(errors.size() - kErrorsShown) + " more";
  return s;
}

std::string approxText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// The method of the heating values at a 60 °F base, with the metering pressure.
std::string heatingIso6976Text(const Result& r) {
  char text[200];
  std::snprintf(text, sizeof text,
                "heating values and energy flow by ISO 6976:2016, combustion and metering at 60 \xC2\xB0" "F and "
                "%.6g kPa, real gas",
                r.heating60F.dP2_kPa);
  return text;
}

std::string withComma(std::string s) {
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

// A column of the rows' date and time: shown in reports, no input of the calculation.
bool isTimeColumn(std::string_view name) {
  // The whole name must match, ignoring case, so "start time" is not taken for a time column.
  for (const char* n : {"time", "timestamp", "datetime", "date"})
    if (lower(name) == n) return true;
  return false;
}

// The equation of state a row's eos cell names, into `methods`; false with `error` set for a
// cell that names none, or GERG-2008 beside the quadrature road (DETAIL's alone).
bool rowEos(std::string_view cell, PelorixMethods& methods, std::string& error) {
  const std::string name = lower(trim(cell));
  // An empty cell leaves the equation of state that methods already holds.
  if (name.empty()) return true;
  if (name == "detail") {
    methods.iEos = PELORIX_EOS_DETAIL;
    return true;
  }
  if (name == "gerg2008" || name == "gerg-2008") {
    // The conflict depends on the properties method, so methods must already hold the run's
    // options when it gets here.
    if (methods.iProperties == PELORIX_PROPERTIES_QUADRATURE) {
      error = "eos: gerg2008 takes --methods exact (the quadrature and search are DETAIL's)";
      return false;
    }
    methods.iEos = PELORIX_EOS_GERG2008;
    return true;
  }
  error = "eos: expected detail or gerg2008, found " + shown(std::string(trim(cell)));
  return false;
}

}  // namespace

bool isEosColumn(std::string_view name) { return lower(trim(name)) == "eos"; }

bool RowSchema::fromHeader(const std::vector<std::string>& names, RowKind kind, bool automatic, RowSchema& out,
                           std::vector<std::string>& errors) {
  // In automatic mode the kind passed in is ignored: the row is a gas row unless a meter field
  // turns up among the names.
  if (automatic) {
    kind = RowKind::Gas;
    for (const std::string& n : names)
      if (meterField(trim(n))) kind = RowKind::Orifice;
  }
  // The schema is reset in full, so an object used for an earlier header keeps nothing of it.
  out.kind_ = kind;
  out.uncertainty_ = false;
  out.timeColumn_ = -1;
  out.eosColumn_ = -1;
  out.columns_.clear();
  // Errors are collected over the whole header instead of stopping at the first. When the result
  // is false, out is only partly filled and must not be used for rows.
  bool ok = true;
  std::vector<std::string> seen;  // canonical name of each column
  for (const std::string& raw : names) {
    const std::string name(trim(raw));
    // Only the first time column is taken here. A second one goes on to resolveKey like any other
    // name.
    if (out.timeColumn_ < 0 && isTimeColumn(name)) {
      out.timeColumn_ = static_cast<int>(out.columns_.size());
      // The column is kept with a default target because columns_[k] must match cell k of each
      // row; processCells passes over targets that are not valid.
      out.columns_.push_back({name, Target{}});
      continue;
    }
    if (isEosColumn(name)) {
      if (out.eosColumn_ >= 0) {
        errors.push_back("column " + shown(name) + ": eos given twice");
        ok = false;
        continue;
      }
      out.eosColumn_ = static_cast<int>(out.columns_.size());
      out.columns_.push_back({name, Target{}});
      continue;
    }
    std::string reason;
    const Target t = resolveKey(kind, name, &reason);
    if (!t.valid()) {
      errors.push_back("column " + shown(name) + ": " + reason);
      ok = false;
      continue;
    }
    // Duplicates are compared by canonical name, so two spellings of the same input are caught
    // even though their header texts differ.
    const std::string canonical = t.uncertainty >= 0 ? uncertaintyKeyName(t.uncertainty)
                                  : t.fieldName()    ? t.fieldName()
                                  : t.c6plus         ? "C6+"
                                                     : kComponents[t.component].name;
    // An uncertainty column marks the schema only for orifice rows.
    if (t.uncertainty >= 0 && kind == RowKind::Orifice) out.uncertainty_ = true;
    for (const std::string& s : seen)
      if (s == canonical) {
        errors.push_back("column " + shown(name) + ": " + canonical + " given twice");
        ok = false;
      }
    seen.push_back(canonical);
    out.columns_.push_back({name, t});
  }
  auto has = [&](const char* name) {
    for (const std::string& s : seen)
      if (s == name) return true;
    return false;
  };
  // These are compared with the canonical names in seen, so a column satisfies them under whatever
  // spelling resolveKey accepts.
  const std::vector<const char*> required = kind == RowKind::Orifice
                                                ? std::vector<const char*>{"dPf", "dTf", "dDp", "dPipeD", "dOrificeD"}
                                                : std::vector<const char*>{"dPf", "dTf"};
  for (const char* name : required)
    if (!has(name)) {
      errors.push_back(std::string("missing column ") + name);
      ok = false;
    }
  bool anyComponent = false;
  // A C6+ column counts as a component, so it is enough by itself here.
  for (const RowColumn& c : out.columns_) anyComponent |= c.target.component >= 0 || c.target.c6plus;
  if (!anyComponent) {
    errors.push_back("no component column");
    ok = false;
  }
  return ok;
}

std::vector<std::string> RowSchema::resultHeader(const OutputUnits& units) const {
  std::vector<std::string> h;
  // Goes through results() in the same order as the append functions, which is what keeps the
  // headings over their values. The unit is chosen as in RowOutcome::value.
  for (const OutputColumn& c : results()) {
    std::string s = std::string(c.record) + "." + c.name;
    const std::string unit = c.family == Family::None ? c.unit : units.of(c.family).label;
    if (!unit.empty()) s += " [" + unit + "]";
    h.push_back(std::move(s));
  }
  for (const char* s : kStatusColumns) h.emplace_back(s);
  return h;
}

double RowOutcome::value(const RowSchema& schema, const OutputUnits& units, std::size_t k) const {
  // k is an index into schema.results() and is not checked. A row that was not calculated gives
  // NaN, as a withheld value does.
  const OutputColumn& c = schema.results()[k];
  if (!calculated || c.withheld(result)) return std::nan("");
  const double v = c.value(result);
  return c.family == Family::None ? v : units.of(c.family).apply(v);
}

// RowOutcome::flags repeats these conditions and codes in the same order for the one-cell form, so
// a note added here has to be added there too. Only the low pressure and the values that are not
// finite make a result doubtful.
std::vector<Note> resultNotes(const Result& r) {
  std::vector<Note> notes;
  if (r.in.normalized)
    notes.push_back({"composition_normalized",
                     "the composition summed to " + approxText(r.in.givenSumPercent) +
                         " % and was scaled to sum to 100 %",
                     false});
  if (r.noHeatingValue)
    notes.push_back({"heating_value_unavailable",
                     "no heating-value table for this reference condition: heating values and energy flow not given",
                     false});
  if (r.heatingFromIso6976) notes.push_back({"heating_value_iso6976", heatingIso6976Text(r), false});
  if (r.pressureBelow1kPa)
    notes.push_back({"pressure_below_1kPa",
                     "the absolute flowing pressure is below 1 kPa (" + approxText(r.gas.dPf) +
                         " Pa): almost always a unit slip (Pa for kPa or MPa)",
                     true});
  if (!r.nonFinite.empty()) {
    std::string fields;
    for (const OutputColumn* c : r.nonFinite) fields += (fields.empty() ? "" : ", ") + c->qualifiedName();
    notes.push_back({"not_finite", "not a finite number: " + fields, true});
  }
  for (const QualityNote& n : qualityNotes(r)) notes.push_back({n.code, n.message, false});
  return notes;
}

std::string RowOutcome::flags() const {
  std::string s;
  if (!calculated) return s;
  // Codes are joined with ';' and the separator goes in only when something precedes it, as in
  // "composition_normalized;heating_value_iso6976".
  for (int f = 0; f < PELORIX_RANGE_FLAG_COUNT; ++f)
    if (result.flags & PELORIX_RANGE_BIT(f)) {
      if (!s.empty()) s += ';';
      s += RangeCheck_FlagCode(f);
    }
  if (result.in.normalized) s += s.empty() ? "composition_normalized" : ";composition_normalized";
  if (result.noHeatingValue) s += s.empty() ? "heating_value_unavailable" : ";heating_value_unavailable";
  if (result.heatingFromIso6976) s += s.empty() ? "heating_value_iso6976" : ";heating_value_iso6976";
  if (result.pressureBelow1kPa) s += s.empty() ? "pressure_below_1kPa" : ";pressure_below_1kPa";
  // Each column gets an entry of its own here, whereas resultNotes gathers them all in one note.
  for (const OutputColumn* c : result.nonFinite) {
    if (!s.empty()) s += ';';
    s += "not_finite:" + c->qualifiedName();
  }
  for (const QualityNote& n : qualityNotes(result)) {
    if (!s.empty()) s += ';';
    s += n.code;
  }
  return s;
}

namespace {

// The put and eosText overloads let the one processCells template serve text cells and typed cells
// alike.
void put(InputBuilder& input, const RowColumn& column, std::string_view text) {
  input.set(column.target, column.name, text);
}
// A numeric cell is handed over as a number, so it does not pass through text and back.
void put(InputBuilder& input, const RowColumn& column, const Cell& cell) {
  if (cell.numeric)
    input.set(column.target, column.name, cell.number);
  else
    input.set(column.target, column.name, cell.text);
}

// The eos cell of a row as a text: a number (NaN: an empty cell) names no equation.
std::string eosText(std::string_view text) { return std::string(text); }
// NaN stands for an empty cell and gives an empty text, which keeps the run's equation of state.
// Another number becomes a phrase such as "the number 5", which rowEos rejects and quotes in its
// message.
std::string eosText(const Cell& cell) {
  if (!cell.numeric) return std::string(cell.text);
  return std::isnan(cell.number) ? std::string() : "the number " + approxText(cell.number);
}

// The checks run from cheap to costly: the record error, the number of cells, the equation of
// state, the inputs, then the calculation. Each failure returns early with calculated still unset
// and the reason in row.error.
template <class CellType>
RowOutcome processCells(const RowSchema& schema, const std::vector<CellType>& cells, const InputOptions& options,
                        std::string_view recordError) {
  RowOutcome row;
  const auto& columns = schema.columns();
  if (!recordError.empty()) {
    row.error = std::string(recordError);
    return row;
  }
  // Equal counts are what make cells[k] and the eos column index valid further down.
  if (cells.size() != columns.size()) {
    row.error = "expected " + std::to_string(columns.size()) + " fields, found " + std::to_string(cells.size());
    return row;
  }
  // A row that names its equation of state computes with a copy of the options that holds it.
  InputOptions chosen;
  // A pointer avoids copying the options for rows that name no equation. chosen is declared
  // outside the if block because used may point to it until the calculation is done.
  const InputOptions* used = &options;
  if (schema.eosColumn() >= 0) {
    const std::string cell = eosText(cells[static_cast<std::size_t>(schema.eosColumn())]);
    if (!trim(cell).empty()) {
      chosen = options;
      if (!rowEos(cell, chosen.methods, row.error)) return row;
      used = &chosen;
    }
  }
  InputBuilder input(schema.kind(), *used);
  for (std::size_t k = 0; k < columns.size(); ++k)
    if (columns[k].target.valid()) put(input, columns[k], cells[k]);
  // finish reports what is wrong with the inputs as a whole, so compute is reached only when it
  // returned nothing.
  const std::vector<FieldError> errors = input.finish();
  if (!errors.empty()) {
    row.error = joinErrors(errors);
    return row;
  }
  row.result = compute(input.inputs());
  row.calculated = true;
  return row;
}

}  // namespace

// The three overloads differ only in the type of their cells and share processCells, so the
// template can stay private to this file.
RowOutcome processRow(const RowSchema& schema, const std::vector<std::string_view>& cells,
                      const InputOptions& options, std::string_view recordError) {
  return processCells(schema, cells, options, recordError);
}

RowOutcome processRow(const RowSchema& schema, const std::vector<std::string>& cells, const InputOptions& options,
                      std::string_view recordError) {
  return processCells(schema, cells, options, recordError);
}

RowOutcome processRow(const RowSchema& schema, const std::vector<Cell>& cells, const InputOptions& options,
                      std::string_view recordError) {
  return processCells(schema, cells, options, recordError);
}

// Appends one cell per result column plus the five status cells, whether or not the row was
// calculated, so each record keeps the width of the header.
void appendResultCells(const RowSchema& schema, const OutputUnits& units, const RowOutcome& row,
                       bool decimalComma, std::vector<std::string>& cells) {
  const auto& results = schema.results();
  for (std::size_t k = 0; k < results.size(); ++k) {
    if (!row.calculated || results[k].withheld(row.result)) {
      cells.emplace_back();
      continue;
    }
    const double v = row.value(schema, units, k);
    // The value comes back as a double even for integer columns, hence the cast, which keeps codes
    // from being written with a fraction.
    std::string text = results[k].integer ? std::to_string(static_cast<long long>(v)) : formatShortest(v);
    cells.push_back(decimalComma ? withComma(std::move(text)) : std::move(text));
  }
  if (row.calculated) {
    cells.push_back(std::to_string(row.result.gas.lStatus));
    cells.emplace_back(RangeCheck_StatusText(row.result.gas.lStatus));
  } else {
    // Two empty cells stand for lStatus and status. The flags need no such case, because flags()
    // is empty for a row that was not calculated.
    cells.emplace_back();
    cells.emplace_back();
  }
  cells.push_back(row.flags());
  cells.emplace_back(row.outcome());
  cells.push_back(row.error);
}

// Writes the same cells as appendResultCells but straight into the record, without a string per
// number. A delimiter goes before each cell, so out must already hold the start of the record, and
// a change to one function has to be made in the other.
void appendResultRecord(const RowSchema& schema, const OutputUnits& units, const RowOutcome& row, bool decimalComma,
                        char delimiter, std::string& out) {
  const auto& results = schema.results();
  char buf[64];
  for (std::size_t k = 0; k < results.size(); ++k) {
    out += delimiter;
    // The delimiter is already written, so skipping the value leaves an empty cell and not a
    // missing one.
    if (!row.calculated || results[k].withheld(row.result)) continue;
    const double v = row.value(schema, units, k);
    std::string_view text;
    if (results[k].integer) {
      const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
      text = std::string_view(buf, ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0);
    } else if (std::isnan(v)) {
      text = "nan";
    } else if (std::isinf(v)) {
      text = v > 0 ? "inf" : "-inf";
    } else {
      // formatShortest's digits: the shortest text that reads back to the same double
      const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
      text = ec == std::errc() ? std::string_view(buf, static_cast<std::size_t>(end - buf)) : "nan";
    }
    // With a decimal comma 1.5 becomes 1,5. If the delimiter is a comma too, the text goes through
    // appendCsvCell below, since it would otherwise read as two cells.
    if (decimalComma) {
      const std::size_t n = text.size();
      // "nan" and "inf" are literals outside buf and must not be edited in place, so they are
      // copied first and text then points to buf in each case.
      if (text.data() != buf) std::copy(text.begin(), text.end(), buf);
      for (std::size_t i = 0; i < n; ++i)
        if (buf[i] == '.') buf[i] = ',';
      text = std::string_view(buf, n);
    }
    // A number holds digits, sign, exponent and its decimal mark: no quote, CR or LF.
    if (decimalComma && delimiter == ',')
      appendCsvCell(out, text, delimiter);
    else
      out.append(text.data(), text.size());
  }
  // Of the five status cells, a row that was not calculated leaves lStatus and status empty: this
  // delimiter opens the first and the one in the else branch opens the second.
  out += delimiter;
  if (row.calculated) {
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, row.result.gas.lStatus);
    out.append(buf, ec == std::errc() ? end : buf);
    out += delimiter;
    appendCsvCell(out, RangeCheck_StatusText(row.result.gas.lStatus), delimiter);
  } else {
    out += delimiter;
  }
  out += delimiter;
  if (row.calculated) appendCsvCell(out, row.flags(), delimiter);
  out += delimiter;
  appendCsvCell(out, row.outcome(), delimiter);
  out += delimiter;
  appendCsvCell(out, row.error, delimiter);
}

}  // namespace pelorix::cli
