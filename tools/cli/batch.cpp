#include "batch.hpp"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "NGCal.h"
#include "csv.hpp"
#include "file_digest.hpp"
#include "report.hpp"
#include "row.hpp"
#include "row_pool.h"
#include "text.hpp"

namespace pelorix::cli {
namespace {

constexpr std::size_t kProgressMinRows = 500;  // smaller batches show no progress bar
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// The outcome of one row, filled by the thread that computes it and written by the main thread.
struct Slot {
  std::string line;   // the output record, newline included
  std::string error;  // "" for a calculated row
  bool doubtful = false;
  BatchReportRow report;  // what the summary page keeps of the row, when asked for
};

class Progress {
 public:
  Progress(std::size_t total, bool enabled) : total_(total), enabled_(enabled), start_(clock::now()) {}
  void update(std::size_t done, bool force = false) {
    if (!enabled_) return;
    const auto now = clock::now();
    if (!force && now - last_ < kProgressInterval) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const int barWidth = 30;
    const int filled = static_cast<int>(barWidth * done / (total_ ? total_ : 1));
    std::fprintf(stderr, "\r%zu/%zu [%s%s] %3d%%  %.0f rows/s", done, total_, std::string(filled, '#').c_str(),
                 std::string(barWidth - filled, '.').c_str(), static_cast<int>(100 * done / (total_ ? total_ : 1)),
                 seconds > 0 ? done / seconds : 0.0);
    std::fflush(stderr);
    shown_ = true;
  }
  void clear() {
    if (shown_) std::fputs("\r\033[K", stderr);
    shown_ = false;
  }

 private:
  using clock = std::chrono::steady_clock;
  std::size_t total_;
  bool enabled_;
  bool shown_ = false;
  clock::time_point start_;
  clock::time_point last_{};
};

// Calculates one row into its slot.
void processRecord(const CsvRecord& rec, const RowSchema& schema, const BatchOptions& o, char delimiter,
                   const char* lineEnd, Slot& slot) {
  const RowOutcome row = processRow(schema, rec.fields, o.input_options, rec.error);
  std::vector<std::string> cells;
  cells.reserve(schema.columns().size() + schema.results().size() + 5);
  for (std::size_t k = 0; k < schema.columns().size(); ++k)
    cells.push_back(k < rec.fields.size() ? rec.fields[k] : std::string());
  appendResultCells(schema, o.units, row, o.input_options.decimalComma, cells);
  slot.doubtful = row.doubtful();
  slot.error = row.error;
  appendCsvRecord(slot.line, cells, delimiter, lineEnd);
  if (o.report.wanted()) slot.report = batchReportRow(row, rec.line, schema.timeCell(rec.fields));
}

}  // namespace

bool readWholeFile(const std::string& path, std::string& content, std::string& error) {
  if (path == "-") {
    content.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + shown(path) + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    error = "cannot read " + shown(path);
    return false;
  }
  content = ss.str();
  return true;
}

namespace {

// The delimiter asked for (auto: found in the text); false with a message when unknown.
bool chooseDelimiter(const BatchOptions& options, const std::string& text, char& delimiter) {
  const std::string name = lower(options.delimiter);
  if (name == "auto")
    delimiter = detectDelimiter(text);
  else if (name == ";" || name == "semicolon")
    delimiter = ';';
  else if (name == "tab" || name == "\t" || name == "\\t")
    delimiter = '\t';
  else if (name == "," || name == "comma")
    delimiter = ',';
  else {
    std::cerr << "pelorix: --delimiter: " << shown(options.delimiter) << " is none of auto, comma, semicolon, tab\n";
    return false;
  }
  return true;
}

// The columns of the header line; false with every fault of the header told.
bool readHeader(const std::vector<CsvRecord>& records, const BatchOptions& options, const std::string& file,
                RowSchema& schema) {
  std::vector<std::string> names(records.front().fields.begin(), records.front().fields.end()), errors;
  const std::string kind = lower(options.kind);
  if (kind != "auto" && kind != "orifice" && kind != "gas") {
    std::cerr << "pelorix: --kind: " << shown(options.kind) << " is none of auto, orifice, gas\n";
    return false;
  }
  if (!records.front().error.empty()) errors.push_back(records.front().error);
  if (RowSchema::fromHeader(names, kind == "gas" ? RowKind::Gas : RowKind::Orifice, kind == "auto", schema, errors) &&
      errors.empty())
    return true;
  constexpr std::size_t kShown = 20;  // a binary file's header names no thousand columns on the terminal
  for (std::size_t k = 0; k < errors.size() && k < kShown; ++k)
    std::cerr << "pelorix: " << file << ":" << records.front().line << ": " << errors[k] << '\n';
  if (errors.size() > kShown)
    std::cerr << "pelorix: " << file << ":" << records.front().line << ": and " << errors.size() - kShown
              << " more faults of the header\n";
  return false;
}

// The rows of a batch and where they go.
struct BatchRun {
  const BatchOptions& options;  // with the decimal comma of the delimiter
  const std::string& file;
  const std::vector<CsvRecord>& records;  // header first
  const RowSchema& schema;
  char delimiter;
  const char* lineEnd;
  std::FILE* out;
  std::vector<BatchReportRow>* reportRows = nullptr;  // filled in input order when a page is asked for
  bool byteOrderMark = false;                         // written before the header
};

struct BatchCounts {
  std::size_t bad = 0, doubtful = 0;
  bool writeFailed = false;
};

void writeHeader(const BatchRun& b) {
  std::string line = b.byteOrderMark ? "\xEF\xBB\xBF" : "";
  std::vector<std::string> cells(b.records.front().fields.begin(), b.records.front().fields.end());
  for (std::string& h : b.schema.resultHeader(b.options.units)) cells.push_back(std::move(h));
  appendCsvRecord(line, cells, b.delimiter, b.lineEnd);
  std::fwrite(line.data(), 1, line.size(), b.out);
}

// Calculates the rows on `jobs` threads and writes them in input order as they are done.
BatchCounts writeRows(const BatchRun& b, unsigned jobs) {
  const std::size_t rows = b.records.size() - 1;
  std::vector<Slot> slots(rows);
  Progress progress(rows, rows > kProgressMinRows && isatty(fileno(stderr)));
  BatchCounts counts;
  const auto compute = [&](std::size_t i) {
    processRecord(b.records[i + 1], b.schema, b.options, b.delimiter, b.lineEnd, slots[i]);
  };
  const auto write = [&](std::size_t i) {
    Slot& s = slots[i];
    if (std::fwrite(s.line.data(), 1, s.line.size(), b.out) != s.line.size()) counts.writeFailed = true;
    if (!s.error.empty()) {
      ++counts.bad;
      progress.clear();
      std::cerr << "pelorix: " << b.file << ":" << b.records[i + 1].line << ": " << s.error << '\n';
    } else if (s.doubtful) {
      ++counts.doubtful;
    }
    std::string().swap(s.line);
    if (b.reportRows) b.reportRows->push_back(std::move(s.report));
    progress.update(i + 1);
  };
  // One row at a time: a row costs more than handing it out.
  inputs::forEachRowInOrder(rows, jobs, 1, compute, write);
  NGCal_UnInit();  // this thread's engine
  progress.update(rows, true);
  progress.clear();
  return counts;
}

void printSummary(const BatchOptions& options, std::size_t rows, const BatchCounts& c, unsigned jobs,
                  double seconds) {
  const double rate = seconds > 0 ? rows / seconds : 0.0;
  std::ostream& summary = options.output == "-" ? std::cerr : std::cout;
  if (options.json) {
    summary << nlohmann::ordered_json{{"rows", rows},
                                      {"ok", rows - c.bad - c.doubtful},
                                      {"doubtful", c.doubtful},
                                      {"errors", c.bad},
                                      {"jobs", jobs},
                                      {"seconds", seconds},
                                      {"rows_per_second", rate},
                                      {"methods", methodsJson(options.input_options.methods)},
                                      {"provenance", provenanceJson()}}
                   .dump(2)
            << '\n';
    return;
  }
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "rows      %zu\nok        %zu\ndoubtful  %zu\nerrors    %zu\njobs      %u\nseconds   %.3f s\n"
                "rate      %.0f rows/s\n",
                rows, rows - c.bad - c.doubtful, c.doubtful, c.bad, jobs, seconds, rate);
  summary << buf;
}

// The summary page of the batch; false with the message told.
bool writeBatchReport(const BatchOptions& options, const std::string& file, const std::string& text,
                      const RowSchema& schema, BatchReport& report) {
  report.header = {"batch", file, sha256Hex(text), options.report.unitChoice, utcNow()};
  report.kind = schema.kind();
  report.methods = options.input_options.methods;
  report.timeColumn = schema.timeColumn() >= 0 ? schema.columns()[schema.timeColumn()].name : "";
  std::string error;
  if (writeReportFile(options.report.path, batchReportHtml(report, options.units), error,
                      {options.input, options.output}))
    return true;
  std::cerr << "pelorix: --report: " << error << '\n';
  return false;
}

}  // namespace

int runBatch(const BatchOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  const std::string file = options.input == "-" ? "<stdin>" : options.input;
  std::string text, error;
  if (!readWholeFile(options.input, text, error)) {
    std::cerr << "pelorix: --input: " << error << '\n';
    return 2;
  }
  char delimiter = ',';
  if (!chooseDelimiter(options, text, delimiter)) return 2;
  // Spreadsheets that separate by semicolons or tabs write a decimal comma.
  BatchOptions o = options;
  o.input_options.decimalComma = delimiter != ',';

  const std::vector<CsvRecord> records = parseCsv(text, delimiter);
  if (records.empty()) {
    std::cerr << "pelorix: " << file << ": no header line\n";
    return 2;
  }
  RowSchema schema;
  if (!readHeader(records, options, file, schema)) return 2;
  schema.setQuality(options.input_options.quality.enabled);

  std::FILE* out = options.output == "-" ? stdout : std::fopen(options.output.c_str(), "wb");
  if (!out) {
    std::cerr << "pelorix: --output: cannot open " << shown(options.output) << ": " << std::strerror(errno) << '\n';
    return 2;
  }
  const std::size_t rows = records.size() - 1;
  const unsigned jobs = inputs::rowThreads(rows, options.jobs);
  BatchReport report;
  // The output keeps the byte-order mark and the line ends of the input (a spreadsheet's file
  // comes back as it went), or takes both with --spreadsheet.
  const bool inputBom = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
  const std::size_t firstEnd = text.find('\n');
  const bool inputCrLf = firstEnd != std::string::npos && firstEnd > 0 && text[firstEnd - 1] == '\r';
  const BatchRun run{o,   file, records, schema, delimiter, options.spreadsheet || inputCrLf ? "\r\n" : "\n",
                     out, options.report.wanted() ? &report.rows : nullptr, options.spreadsheet || inputBom};
  writeHeader(run);
  BatchCounts counts = writeRows(run, jobs);
  if (std::fflush(out) != 0 || std::ferror(out)) counts.writeFailed = true;
  if (out != stdout && std::fclose(out) != 0) counts.writeFailed = true;
  if (counts.writeFailed) {
    std::cerr << "pelorix: --output: cannot write " << shown(options.output) << "\n";
    return 2;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printSummary(options, rows, counts, jobs, seconds);
  if (options.report.wanted() && !writeBatchReport(options, file, text, schema, report)) return 2;
  if (counts.bad) return 2;
  return counts.doubtful ? 1 : 0;
}

}  // namespace pelorix::cli
