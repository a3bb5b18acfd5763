#include "batch.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "NGCal.h"
#include "csv.hpp"
#include "file_digest.hpp"
#include "line_chunks.hpp"
#include "ordered_chunks.hpp"
#include "report.hpp"
#include "row.hpp"
#include "row_pool.h"
#include "stop_signal.hpp"
#include "text.hpp"

namespace pelorix::cli {
namespace {

constexpr std::size_t kProgressMinRows = 500;  // smaller batches show no progress bar
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
constexpr std::size_t kChunkBytes = 1 << 15;  // of input a thread takes at a time (some 150 meter runs)
constexpr std::size_t kFlushBytes = 1 << 16;  // of output written at a time
constexpr std::size_t kRowBytesGuess = 1024;   // of an output record, to reserve a part's output at once

// The rows of a part of the input, computed by one thread: the output records one after
// the other, and what the writer tells of each.
struct RowMark {
  std::size_t end = 0;   // of the row's output record in RowChunk::out
  std::size_t line = 0;  // of the input
  bool doubtful = false;
  std::string error;      // "" for a calculated row
  BatchReportRow report;  // what the summary page keeps of the row, when asked for
};
struct RowChunk {
  std::string text;       // whole lines of the input, dropped once read
  std::size_t firstLine = 0;
  std::vector<CsvRecord> records;  // the rows read from `text`, dropped once calculated
  std::string out;
  std::vector<RowMark> marks;
};

class Progress {
 public:
  // `totalBytes`: the input's size, 0 when not known (a pipe).
  Progress(std::size_t totalBytes, bool enabled)
      : total_(totalBytes), enabled_(enabled), start_(clock::now()) {}
  void update(std::size_t rows, std::size_t bytes, bool force = false) {
    if (!enabled_ || rows <= kProgressMinRows) return;
    const auto now = clock::now();
    if (!force && now - last_ < kProgressInterval) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? rows / seconds : 0.0;
    if (total_ == 0) {
      std::fprintf(stderr, "\r%zu rows  %.0f rows/s", rows, rate);
    } else {
      const int barWidth = 30;
      const std::size_t shownBytes = bytes < total_ ? bytes : total_;
      const int filled = static_cast<int>(barWidth * shownBytes / total_);
      std::fprintf(stderr, "\r%zu rows [%s%s] %3d%%  %.0f rows/s", rows, std::string(filled, '#').c_str(),
                   std::string(barWidth - filled, '.').c_str(), static_cast<int>(100 * shownBytes / total_), rate);
    }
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

// Calculates one row and appends its output record to `out`.
void processRecord(const CsvRecord& rec, const RowSchema& schema, const BatchOptions& o, char delimiter,
                   const char* lineEnd, std::string& out, RowMark& mark) {
  const RowOutcome row = processRow(schema, rec.fields, o.input_options, rec.error);
  // The input cells as read (a missing one empty), then the results, in one pass.
  for (std::size_t k = 0; k < schema.columns().size(); ++k) {
    if (k) out += delimiter;
    if (k < rec.fields.size()) appendCsvCell(out, rec.fields[k], delimiter);
  }
  appendResultRecord(schema, o.units, row, o.input_options.decimalComma, delimiter, out);
  out += lineEnd;
  mark.line = rec.line;
  mark.doubtful = row.doubtful();
  mark.error = row.error;
  mark.end = out.size();
  if (o.report.wanted()) mark.report = batchReportRow(row, rec.line, schema.timeCell(rec.fields));
}

// Lines of a part of the input that starts at a line's start (as the CSV reader counts them).
std::size_t lineCount(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++n;
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') ++n;
  return n;
}

// Writes all bytes; a write interrupted by a signal goes on, so that no record is cut.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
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

struct BatchCounts {
  std::size_t rows = 0, bad = 0, doubtful = 0;
  bool writeFailed = false;
  int signal = 0;  // the signal that stopped the rows, 0 for none
};

std::string headerRecord(const std::vector<std::string>& names, const RowSchema& schema, const BatchOptions& o,
                         char delimiter, const char* lineEnd, bool byteOrderMark) {
  std::string line = byteOrderMark ? "\xEF\xBB\xBF" : "";
  std::vector<std::string> cells(names);
  for (std::string& h : schema.resultHeader(o.units)) cells.push_back(std::move(h));
  appendCsvRecord(line, cells, delimiter, lineEnd);
  return line;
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
bool writeBatchReport(const BatchOptions& options, const std::string& file, const std::string& inputSha256,
                      const RowSchema& schema, BatchReport& report) {
  report.header = {"batch", file, inputSha256, options.report.unitChoice, utcNow()};
  report.header.eosPerRow = schema.eosColumn() >= 0;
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
  const int in = options.input == "-" ? 0 : ::open(options.input.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    std::cerr << "pelorix: --input: cannot open " << shown(options.input) << ": " << std::strerror(errno) << '\n';
    return 2;
  }
  struct InputCloser {
    int fd;
    ~InputCloser() {
      if (fd > 0) ::close(fd);
    }
  } closeInput{in};
  const StopOnSignal stopOnSignal;
  const auto stopRequested = [] { return StopOnSignal::received() != 0; };
  std::optional<Sha256> digest;  // of the input, for the summary page
  if (options.report.wanted()) digest.emplace();
  LineChunks reader(in, digest ? &*digest : nullptr);
  const auto readFailed = [&] {
    if (reader.error() == 0 || reader.error() == EINTR) return false;
    std::cerr << "pelorix: --input: cannot read " << shown(options.input) << ": " << std::strerror(reader.error())
              << '\n';
    return true;
  };

  // The header: the first record. A file whose lines end in CR alone is read on to its first
  // LF, which tells whether the output's lines end in CR LF.
  std::string text;
  std::vector<CsvRecord> records;
  std::vector<std::string> pendingText;  // read with the header, rows not yet handed out
  std::size_t line = 1;
  bool firstPart = true, inputBom = false, inputCrLf = false, lineEndKnown = false;
  char delimiter = ',';
  BatchOptions o = options;
  while (records.empty() || !lineEndKnown) {
    if (!reader.next(kChunkBytes, text, stopRequested)) break;
    std::string_view part = text;
    if (firstPart) {
      if (!chooseDelimiter(options, text, delimiter)) return 2;
      inputBom = part.substr(0, 3) == "\xEF\xBB\xBF";
      if (inputBom) part.remove_prefix(3);
      firstPart = false;
    }
    if (!lineEndKnown) {
      const std::size_t lf = part.find('\n');
      if (lf != std::string_view::npos) {
        lineEndKnown = true;
        inputCrLf = lf > 0 && part[lf - 1] == '\r';
      }
    }
    if (records.empty()) {
      line = parseCsvLines(part, delimiter, line, records);
    } else {
      pendingText.emplace_back(part);
    }
  }
  if (readFailed()) return 2;
  if (const int signal = StopOnSignal::received()) {
    char name[24];
    std::cerr << "pelorix: stopped by " << signalName(signal, name) << " before the first row\n";
    return 128 + signal;
  }
  // Spreadsheets that separate by semicolons or tabs write a decimal comma.
  o.input_options.decimalComma = delimiter != ',';
  if (records.empty()) {
    std::cerr << "pelorix: " << file << ": no header line\n";
    return 2;
  }
  RowSchema schema;
  if (!readHeader(records, options, file, schema)) return 2;
  schema.setQuality(options.input_options.quality.enabled);

  const int out = options.output == "-" ? 1 : ::open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    std::cerr << "pelorix: --output: cannot open " << shown(options.output) << ": " << std::strerror(errno) << '\n';
    return 2;
  }
  if (out == 1) std::cout.flush();
  // The output keeps the byte-order mark and the line ends of the input (a spreadsheet's file
  // comes back as it went), or takes both with --spreadsheet.
  const char* lineEnd = options.spreadsheet || inputCrLf ? "\r\n" : "\n";
  std::string buffer = headerRecord(records.front().fields, schema, o, delimiter, lineEnd,
                                    options.spreadsheet || inputBom);
  BatchReport report;
  BatchCounts counts;

  // The rows after the header, read with it.
  std::vector<RowChunk> first(1);
  first[0].records.assign(std::make_move_iterator(records.begin() + 1), std::make_move_iterator(records.end()));
  records.clear();
  for (std::string& t : pendingText) {
    RowChunk c;
    c.text = std::move(t);
    c.firstLine = line;
    line += lineCount(c.text);
    first.push_back(std::move(c));
  }
  pendingText.clear();

  const unsigned threads = options.jobs ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  const auto compute = [&](RowChunk& c) {
    if (!c.text.empty()) {
      parseCsvLines(c.text, delimiter, c.firstLine, c.records);
      std::string().swap(c.text);
    }
    c.marks.resize(c.records.size());
    c.out.reserve(c.records.size() * kRowBytesGuess);
    for (std::size_t k = 0; k < c.records.size(); ++k)
      processRecord(c.records[k], schema, o, delimiter, lineEnd, c.out, c.marks[k]);
    std::vector<CsvRecord>().swap(c.records);
  };
  struct stat inputStat {};
  const std::size_t inputSize =
      ::fstat(in, &inputStat) == 0 && S_ISREG(inputStat.st_mode) ? static_cast<std::size_t>(inputStat.st_size) : 0;
  Progress progress(inputSize, isatty(fileno(stderr)));
  bool readFault = false;
  {
    // At most a few parts a thread between the reader and the writer.
    OrderedChunks<RowChunk> chunks(threads, 2 * static_cast<std::size_t>(threads) + 1, compute,
                                   [] { NGCal_UnInit(); });
    std::size_t given = 0;
    bool inputDone = false;
    for (;;) {
      while (!chunks.full() && !counts.signal) {
        if (given < first.size()) {
          chunks.push(std::move(first[given++]));
          continue;
        }
        if (inputDone) break;
        RowChunk c;
        if (!reader.next(kChunkBytes, c.text, stopRequested)) {
          inputDone = true;
          readFault = reader.error() != 0 && reader.error() != EINTR;
          break;
        }
        c.firstLine = line;
        line += lineCount(c.text);
        chunks.push(std::move(c));
      }
      if (chunks.empty()) break;
      const RowChunk& c = chunks.front();
      std::size_t begin = 0;
      for (const RowMark& m : c.marks) {
        if ((counts.signal = StopOnSignal::received())) break;
        buffer.append(c.out, begin, m.end - begin);
        begin = m.end;
        if (buffer.size() >= kFlushBytes) {
          if (!writeAll(out, buffer.data(), buffer.size())) {
            counts.writeFailed = true;
            break;
          }
          buffer.clear();
        }
        ++counts.rows;
        if (!m.error.empty()) {
          ++counts.bad;
          progress.clear();
          std::cerr << "pelorix: " << file << ":" << m.line << ": " << m.error << '\n';
        } else if (m.doubtful) {
          ++counts.doubtful;
        }
        if (options.report.wanted()) report.rows.push_back(m.report);
        progress.update(counts.rows, reader.bytesRead());
      }
      chunks.pop();
      if (counts.signal || counts.writeFailed) break;
    }
  }
  NGCal_UnInit();  // this thread's engine
  progress.clear();
  if (!counts.writeFailed && !writeAll(out, buffer.data(), buffer.size())) counts.writeFailed = true;
  if (out != 1 && ::close(out) != 0) counts.writeFailed = true;
  if (counts.writeFailed) {
    std::cerr << "pelorix: --output: cannot write " << shown(options.output) << "\n";
    return 2;
  }
  if (!counts.signal) counts.signal = StopOnSignal::received();
  if (counts.signal) {
    char name[24];
    std::cerr << "pelorix: stopped by " << signalName(counts.signal, name) << ": " << counts.rows
              << " rows written, each whole; the rest of the input not calculated\n";
    return 128 + counts.signal;
  }
  if (readFault) {
    readFailed();
    return 2;
  }
  const unsigned jobs = inputs::rowThreads(counts.rows, options.jobs);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printSummary(options, counts.rows, counts, jobs, seconds);
  if (options.report.wanted() && !writeBatchReport(options, file, digest->hex(), schema, report)) return 2;
  if (counts.bad) return 2;
  return counts.doubtful ? 1 : 0;
}

}  // namespace pelorix::cli
