#include "batch.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "NGCal.h"
#include "csv.hpp"
#include "report.hpp"
#include "row.hpp"
#include "text.hpp"

namespace pelorix::cli {
namespace {

constexpr std::size_t kProgressMinRows = 500;  // smaller batches show no progress bar
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// The outcome of one row, filled by a worker and written by the main thread.
struct Slot {
  std::string line;   // the output record, newline included
  std::string error;  // "" for a calculated row
  bool doubtful = false;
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

int runBatch(const BatchOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  const std::string file = options.input == "-" ? "<stdin>" : options.input;

  std::string text, error;
  if (!readWholeFile(options.input, text, error)) {
    std::cerr << "pelorix: --input: " << error << '\n';
    return 2;
  }
  char delimiter = ',';
  const std::string delimiterName = lower(options.delimiter);
  if (delimiterName == "auto")
    delimiter = detectDelimiter(text);
  else if (delimiterName == ";" || delimiterName == "semicolon")
    delimiter = ';';
  else if (delimiterName == "tab" || delimiterName == "\t" || delimiterName == "\\t")
    delimiter = '\t';
  else if (delimiterName == "," || delimiterName == "comma")
    delimiter = ',';
  else {
    std::cerr << "pelorix: --delimiter: " << shown(options.delimiter) << " is none of auto, comma, semicolon, tab\n";
    return 2;
  }
  // Spreadsheets that separate by semicolons or tabs write a decimal comma.
  BatchOptions o = options;
  o.input_options.decimalComma = delimiter != ',';
  const char* lineEnd = options.spreadsheet ? "\r\n" : "\n";

  std::vector<CsvRecord> records = parseCsv(text, delimiter);
  if (records.empty()) {
    std::cerr << "pelorix: " << file << ": no header line\n";
    return 2;
  }
  RowSchema schema;
  {
    std::vector<std::string> names(records.front().fields.begin(), records.front().fields.end()), errors;
    const std::string kind = lower(options.kind);
    if (kind != "auto" && kind != "orifice" && kind != "gas") {
      std::cerr << "pelorix: --kind: " << shown(options.kind) << " is none of auto, orifice, gas\n";
      return 2;
    }
    if (!records.front().error.empty()) errors.push_back(records.front().error);
    if (!RowSchema::fromHeader(names, kind == "gas" ? RowKind::Gas : RowKind::Orifice, kind == "auto", schema, errors) ||
        !errors.empty()) {
      constexpr std::size_t kShown = 20;  // a binary file's header names no thousand columns on the terminal
      for (std::size_t k = 0; k < errors.size() && k < kShown; ++k)
        std::cerr << "pelorix: " << file << ":" << records.front().line << ": " << errors[k] << '\n';
      if (errors.size() > kShown)
        std::cerr << "pelorix: " << file << ":" << records.front().line << ": and " << errors.size() - kShown
                  << " more faults of the header\n";
      return 2;
    }
  }
  schema.setQuality(options.input_options.quality.enabled);

  std::FILE* out = options.output == "-" ? stdout : std::fopen(options.output.c_str(), "wb");
  if (!out) {
    std::cerr << "pelorix: --output: cannot open " << shown(options.output) << ": " << std::strerror(errno) << '\n';
    return 2;
  }

  const std::size_t rows = records.size() - 1;
  unsigned jobs = options.jobs ? options.jobs : std::thread::hardware_concurrency();
  if (jobs == 0) jobs = 1;
  if (jobs > rows) jobs = rows ? static_cast<unsigned>(rows) : 1;

  std::string headerLine = options.spreadsheet ? "\xEF\xBB\xBF" : "";
  {
    std::vector<std::string> cells(records.front().fields.begin(), records.front().fields.end());
    for (std::string& h : schema.resultHeader(options.units)) cells.push_back(std::move(h));
    appendCsvRecord(headerLine, cells, delimiter, lineEnd);
  }
  std::fwrite(headerLine.data(), 1, headerLine.size(), out);

  std::vector<Slot> slots(rows);
  std::vector<std::atomic<bool>> done(rows);
  for (auto& d : done) d.store(false, std::memory_order_relaxed);
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable ready;

  auto worker = [&] {
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= rows) break;
      processRecord(records[i + 1], schema, o, delimiter, lineEnd, slots[i]);
      {
        std::lock_guard<std::mutex> lock(mutex);
        done[i].store(true, std::memory_order_release);
      }
      ready.notify_one();
    }
    NGCal_UnInit();  // this thread's engine
  };
  // One job runs in this thread: handing every row to a worker costs more than the row.
  const bool here = jobs == 1;
  std::vector<std::thread> threads;
  if (!here)
    for (unsigned t = 0; t < jobs; ++t) threads.emplace_back(worker);

  Progress progress(rows, rows > kProgressMinRows && isatty(fileno(stderr)));
  std::size_t bad = 0, doubtfulRows = 0;
  bool writeFailed = false;
  for (std::size_t i = 0; i < rows; ++i) {
    if (here) {
      processRecord(records[i + 1], schema, o, delimiter, lineEnd, slots[i]);
    } else if (!done[i].load(std::memory_order_acquire)) {
      std::unique_lock<std::mutex> lock(mutex);
      while (!done[i].load(std::memory_order_acquire))
        ready.wait_for(lock, kProgressInterval, [&] { return done[i].load(std::memory_order_acquire); });
    }
    Slot& s = slots[i];
    if (std::fwrite(s.line.data(), 1, s.line.size(), out) != s.line.size()) writeFailed = true;
    if (!s.error.empty()) {
      ++bad;
      progress.clear();
      std::cerr << "pelorix: " << file << ":" << records[i + 1].line << ": " << s.error << '\n';
    } else if (s.doubtful) {
      ++doubtfulRows;
    }
    std::string().swap(s.line);
    progress.update(i + 1);
  }
  for (std::thread& t : threads) t.join();
  if (here) NGCal_UnInit();
  progress.update(rows, true);
  progress.clear();

  if (std::fflush(out) != 0 || std::ferror(out)) writeFailed = true;
  if (out != stdout && std::fclose(out) != 0) writeFailed = true;
  if (writeFailed) {
    std::cerr << "pelorix: --output: cannot write " << shown(options.output) << "\n";
    return 2;
  }

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double rate = seconds > 0 ? rows / seconds : 0.0;
  std::ostream& summary = options.output == "-" ? std::cerr : std::cout;
  if (options.json) {
    summary << nlohmann::ordered_json{{"rows", rows},
                              {"ok", rows - bad - doubtfulRows},
                              {"doubtful", doubtfulRows},
                              {"errors", bad},
                              {"jobs", jobs},
                              {"seconds", seconds},
                              {"rows_per_second", rate},
                              {"methods", methodsJson(options.input_options.methods)},
                              {"provenance", provenanceJson()}}
                   .dump(2)
            << '\n';
  } else {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "rows      %zu\nok        %zu\ndoubtful  %zu\nerrors    %zu\njobs      %u\nseconds   %.3f s\n"
                  "rate      %.0f rows/s\n",
                  rows, rows - bad - doubtfulRows, doubtfulRows, bad, jobs, seconds, rate);
    summary << buf;
  }
  if (bad) return 2;
  return doubtfulRows ? 1 : 0;
}

}  // namespace pelorix::cli
