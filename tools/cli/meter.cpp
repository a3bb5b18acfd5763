// The meter command of the pelorix program.
#include "meter.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "batch.hpp"
#include "csv.hpp"
#include "field_meter_row.hpp"
#include "json_reader.hpp"
#include "meter_report.hpp"
#include "meter_row.hpp"
#include "RangeCheck.h"
#include "text.hpp"
#include "units.hpp"

namespace pelorix::cli {

namespace {

// Exit codes rise with severity, which lets a batch keep the worst of its rows by a plain
// comparison; 0 is a run without doubt or error.
constexpr int kExitDoubtful = 1;
constexpr int kExitBadInput = 2;

// The run's values in the chosen output units (--units, --unit); as computed (SI) when none
// was chosen. Every family but the lengths has the records' unit as its SI unit; lengths stay
// in m unless a unit other than the records' mm (in, m) is chosen for them.
MeterOutcome inOutputUnits(MeterOutcome o, const OutputUnits& units) {
  // Takes the outcome by copy and changes only value and unit; status, flags and errors pass
  // through. Names in the table are unique, so no value is converted twice.
  if (!units.chosen) return o;
  struct Converted {
    const char* name;
    const char* si;  // the value's unit as computed; a value in another unit is left as it is
    Family family;
  };
  static const Converted kConverted[] = {
      {"d", "m", Family::Length},           {"D_flowing", "m", Family::Length},
      {"d_flowing", "m", Family::Length},   {"dp", "Pa", Family::Differential},
      {"pressure_loss", "Pa", Family::Differential}, {"p1", "Pa", Family::Pressure},
      {"rho", "kg/m3", Family::Density},    {"rho_base", "kg/m3", Family::Density},
      {"mass_flow", "kg/s", Family::MassFlow}, {"volume_flow", "m3/s", Family::FlowingFlow},
      {"base_flow", "m3/s", Family::BaseFlow}, {"energy_flow", "MJ/s", Family::EnergyFlow},
      {"velocity", "m/s", Family::Velocity},
  };
  for (MeterValue& v : o.values)
    for (const Converted& c : kConverted)
      if (std::strcmp(c.name, v.name) == 0 && std::strcmp(c.si, v.unit) == 0) {
        // The outcome borrows the unit's label as a pointer, so units must outlive the outcome
        // returned.
        const OutputUnit& unit = units.of(c.family);
        if (c.family == Family::Length && unit.identity()) continue;  // mm, the record's: m as computed
        // The length units convert from mm while the run computes in m: a bore of 0.0508 m goes in
        // as 50.8, which is 2 in inches.
        v.value = unit.apply(c.family == Family::Length ? v.value * 1e3 : v.value);  // m -> mm of the record
        v.unit = unit.label.c_str();
      }
  return o;
}

std::string keysHelp() {
  std::string s = "Keys of a run (run-file keys or CSV columns; bare numbers in the unit shown, or a value "
                  "with its unit), and the composition as components by name in mole percent:\n";
  for (const MeterKeyInfo& k : meterKeys()) {
    // snprintf cuts a line that would pass 319 characters rather than overrun the buffer.
    char line[320];
    std::snprintf(line, sizeof line, "  %-19s %-5s %s\n", k.name, *k.unit ? k.unit : "-", k.meaning);
    s += line;
  }
  return s + meterDeviceList() + ", sonic, sonic_cylindrical, linear, ultrasonic\n" + fieldMeterKeysHelp() +
         "Results are in SI units (m, Pa, K, kg/s, m3/s, MJ/s), or in those of --units and --unit (lengths in m "
         "unless in is chosen); d and dp are the solved values of --solve bore|dp.\n";
}

// The run as JSON; with the unit of each value when units were chosen.
nlohmann::json outcomeJson(const MeterOutcome& o, bool withUnits = false) {
  nlohmann::json j;
  j["device"] = Meter_DeviceCode(o.run.iDevice);
  j["status"] = o.status;
  const char* text = Meter_StatusText(o.status);
  // Meter_StatusText answers null for a code it has no text for; the text then comes from
  // RangeCheck_StatusText. The same fallback serves the printed form and the batch.
  j["status_text"] = text != nullptr ? text : RangeCheck_StatusText(o.status);
  for (const MeterValue& v : o.values) {
    // JSON has no NaN or infinity, so such a value is written as null and its key stays present.
    if (std::isfinite(v.value))
      j[v.name] = v.value;
    else
      j[v.name] = nullptr;
  }
  j["flags"] = o.flags;
  j["doubtful"] = o.doubtful;
  if (withUnits) {
    // Only values that have a unit are listed; a pure ratio has no entry here.
    nlohmann::json units = nlohmann::json::object();
    for (const MeterValue& v : o.values)
      if (*v.unit) units[v.name] = v.unit;
    j["units"] = units;
  }
  return j;
}

void printOutcome(const MeterOutcome& o, bool json, bool withUnits) {
  // JSON goes out as one object; otherwise each value takes a line of name, number and unit, with
  // "-" standing for no flags.
  if (json) {
    std::cout << outcomeJson(o, withUnits).dump(2) << '\n';
    return;
  }
  const char* text = Meter_StatusText(o.status);
  std::printf("%-14s %s\n", "device", Meter_DeviceCode(o.run.iDevice));
  std::printf("%-14s %d (%s)\n", "status", o.status, text != nullptr ? text : RangeCheck_StatusText(o.status));
  for (const MeterValue& v : o.values)
    std::printf("%-14s %-22s %s\n", v.name, formatShortest(v.value).c_str(), v.unit);
  std::string flags;
  for (const std::string& f : o.flags) flags += (flags.empty() ? "" : ",") + f;
  std::printf("%-14s %s\n", "flags", flags.empty() ? "-" : flags.c_str());
}

// Writes the run's page; the exit code of the run, or that of bad input when it cannot.
int withReport(const MeterOutcome& o, const MeterReportRequest& request, const std::string& command, bool withUnits,
               int rc) {
  // Runs after the result has been printed. Without a report path, or when the run has errors,
  // nothing is written and rc passes through. A page that cannot be written replaces even a good
  // rc with the bad-input code.
  if (request.path.empty() || !o.errors.empty()) return rc;
  std::vector<GivenValue> given;
  for (const auto& [name, text] : request.given) given.push_back({name, text});
  std::string error;
  // The page receives the same JSON text that --json prints, built with the same withUnits, so
  // both show the same numbers. The unit choice is passed on only when units were chosen.
  if (!writeMeterReport(request.path, command, request.inputName, request.inputBytes, given, o,
                        outcomeJson(o, withUnits).dump(2), withUnits ? request.unitChoice : "", error)) {
    std::cerr << "pelorix: --report: " << error << '\n';
    return kExitBadInput;
  }
  return rc;
}

// Also prints the errors, so it should be called once per outcome. Errors outrank doubt.
int exitOf(const MeterOutcome& o) {
  if (!o.errors.empty()) {
    for (const std::string& e : o.errors) std::cerr << "pelorix: " << e << '\n';
    return kExitBadInput;
  }
  return o.doubtful ? kExitDoubtful : 0;
}

int runFile(const MeterCommand& c, PelorixMethods methods, bool json, const OutputUnits& units) {
  std::string text, error;
  if (!readWholeFile(c.input, text, error)) {
    std::cerr << "pelorix: --input: " << error << '\n';
    return kExitBadInput;
  }
  JsonValue doc;
  if (!parseJson(text, doc, error) || doc.type != JsonValue::Type::Object) {
    // An empty error here means that the text parsed but its outermost value is not an object, as
    // parseJson sets a reason whenever it fails.
    std::cerr << "pelorix: --input: " << (error.empty() ? "expected a JSON object" : "not valid JSON: " + error) << '\n';
    return kExitBadInput;
  }
  // The run as flat pairs of key and text, the form computeMeter takes from a CSV row too. Numbers
  // keep the text written in the file.
  std::vector<std::pair<std::string, std::string>> texts;
  for (std::size_t k = 0; k < doc.keys.size(); ++k) {
    const JsonValue& v = doc.items[k];
    if (v.type == JsonValue::Type::Object) {  // a composition object
      // Members of a nested object join the list under their own names, without the outer key; the
      // report's list from givenValues has them as "outer.inner".
      for (std::size_t m = 0; m < v.keys.size(); ++m) texts.emplace_back(v.keys[m], v.items[m].text);
    } else if (v.type == JsonValue::Type::Number || v.type == JsonValue::Type::String) {
      texts.emplace_back(doc.keys[k], v.text);
    } else {
      std::cerr << "pelorix: " << doc.keys[k] << ": must be a number or a text\n";
      return kExitBadInput;
    }
  }
  const MeterOutcome o = inOutputUnits(computeMeter(withDevice(texts, c.device), methods, c.solve), units);
  // A run with errors prints no result, only its messages through exitOf.
  if (o.errors.empty()) printOutcome(o, json, units.chosen);
  MeterReportRequest report;
  report.unitChoice = c.unitChoice;
  report.path = c.report;
  report.inputName = c.input == "-" ? "<stdin>" : c.input;
  // The bytes as read, before any parsing, so that the page describes the file itself.
  report.inputBytes = text;
  for (const GivenValue& g : givenValues(doc)) report.given.emplace_back(g.name, g.text);
  // Options are added under their option names, so the page tells them from the keys of the file.
  if (!c.device.empty()) report.given.emplace_back("--device", c.device);
  if (!c.solve.empty()) report.given.emplace_back("--solve", c.solve);
  // exitOf is evaluated before withReport starts, so the errors are printed even though no page is
  // made for such a run.
  return withReport(o, report, "meter", units.chosen, exitOf(o));
}

// Writes a batch's output to --output; returns rc, or the bad-input code when it cannot.
int writeBatch(const MeterCommand& c, const std::string& out, int rc) {
  // The file is opened only when the whole output is ready, so an input that cannot be read leaves
  // an existing output file as it was.
  std::FILE* f = c.output == "-" ? stdout : std::fopen(c.output.c_str(), "wb");
  if (f == nullptr || std::fwrite(out.data(), 1, out.size(), f) != out.size()) {
    std::cerr << "pelorix: --output: cannot write " << c.output << '\n';
    if (f != nullptr && f != stdout) std::fclose(f);
    return kExitBadInput;
  }
  // Buffered data may reach the disk only at the close, so a full disk can show up first here.
  // stdout is not ours to close.
  if (f != stdout && std::fclose(f) != 0) {
    std::cerr << "pelorix: --output: cannot write " << c.output << '\n';
    return kExitBadInput;
  }
  return rc;
}

int runBatchFile(const MeterCommand& c, PelorixMethods methods, const OutputUnits& units) {
  std::string text, error;
  if (!readWholeFile(c.batch, text, error)) {
    std::cerr << "pelorix: --batch: " << error << '\n';
    return kExitBadInput;
  }
  const char delimiter = detectDelimiter(text);
  const std::vector<CsvRecord> records = parseCsv(text, delimiter);
  if (records.empty()) {
    std::cerr << "pelorix: --batch: no header\n";
    return kExitBadInput;
  }
  std::string fieldOut;
  int fieldRc = 0;
  // The field meter batch is asked first. When it answers true it has dealt with the whole file,
  // and its text and exit code are used as they are; otherwise the rows are computed below.
  if (fieldMeterBatch(records, delimiter, methods, c.device, fieldOut, fieldRc)) return writeBatch(c, fieldOut, fieldRc);
  const std::vector<std::string>& header = records[0].fields;
  static const char* kResults[] = {"d", "dp", "D_flowing", "d_flowing", "beta", "E", "C", "epsilon", "p1",
                                   "rho", "kappa", "Z", "rho_base", "mu", "ReD", "mass_flow", "volume_flow",
                                   "base_flow", "energy_flow", "velocity", "pressure_loss", "passes"};
  std::string out;
  {
    // The input's columns come first, then 22 results and 4 closing columns: a header of 3 gives
    // 29. The "out." prefix keeps a result apart from an input key of the same name, such as d.
    // The cells of each row must be pushed in this same order.
    std::vector<std::string> h = header;
    for (const char* n : kResults) h.push_back(std::string("out.") + n);
    h.insert(h.end(), {"status", "status_text", "flags", "error"});
    appendCsvRecord(out, h, delimiter);
  }
  int rc = 0;
  // Record 0 is the header. A bad row does not stop the loop: it is written with its error, and
  // the rows after it are still computed.
  for (std::size_t i = 1; i < records.size(); ++i) {
    const CsvRecord& rec = records[i];
    std::vector<std::pair<std::string, std::string>> texts;
    for (std::size_t k = 0; k < header.size() && k < rec.fields.size(); ++k) texts.emplace_back(header[k], rec.fields[k]);
    MeterOutcome o;
    // A row of the wrong width is not computed, since its cells could belong to other columns. A
    // parse error of the row itself takes precedence in the message.
    if (!rec.error.empty() || rec.fields.size() != header.size())
      o.errors.push_back(rec.error.empty() ? "the row has " + std::to_string(rec.fields.size()) + " cells, the header " +
                                                 std::to_string(header.size())
                                           : rec.error);
    else
      o = inOutputUnits(computeMeter(withDevice(texts, c.device), methods, c.solve), units);
    std::vector<std::string> cells = rec.fields;
    // Pads a short row and cuts a long one to the header's width, so that the results stay under
    // their own columns.
    cells.resize(header.size());
    for (const char* name : kResults) {
      // NaN stands for a result this run does not have. It leaves an empty cell, as does a value
      // that is not finite.
      double v = std::nan("");
      for (const MeterValue& mv : o.values)
        if (std::strcmp(name, mv.name) == 0) v = mv.value;
      cells.push_back(std::isfinite(v) ? formatShortest(v) : "");
    }
    // Flags are separated by a space here, while the printed form uses a comma.
    std::string flags, errors;
    for (const std::string& f : o.flags) flags += (flags.empty() ? "" : " ") + f;
    for (const std::string& e : o.errors) errors += (errors.empty() ? "" : "; ") + e;
    const char* statusText = Meter_StatusText(o.status);
    // Status and text stay empty for a row with errors, so it cannot be taken for a computed one.
    cells.push_back(o.errors.empty() ? std::to_string(o.status) : "");
    cells.push_back(o.errors.empty() ? (statusText != nullptr ? statusText : RangeCheck_StatusText(o.status)) : "");
    cells.push_back(flags);
    cells.push_back(errors);
    appendCsvRecord(out, cells, delimiter);
    const int row = o.errors.empty() ? (o.doubtful ? kExitDoubtful : 0) : kExitBadInput;
    // Keeps the worst row: codes 0, 1, 0 end as 1, and a single row with errors makes it 2. A file
    // with a header alone gives 0.
    if (row > rc) rc = row;
  }
  std::FILE* f = c.output == "-" ? stdout : std::fopen(c.output.c_str(), "wb");
  if (f == nullptr || std::fwrite(out.data(), 1, out.size(), f) != out.size()) {
    std::cerr << "pelorix: --output: cannot write " << c.output << '\n';
    if (f != nullptr && f != stdout) std::fclose(f);
    return kExitBadInput;
  }
  if (f != stdout && std::fclose(f) != 0) {
    std::cerr << "pelorix: --output: cannot write " << c.output << '\n';
    return kExitBadInput;
  }
  return rc;
}

}  // namespace

MeterCommand& addMeterCommand(CLI::App& app) {
  // Static because CLI11 stores references to these fields and fills them when the command line is
  // parsed, after this function has returned. Each call hands out the same object.
  static MeterCommand c;
  c.app = app.add_subcommand("meter", "a differential-pressure meter run (ISO 5167-2 to -6, AGA 3) by the "
                                      "unrounded road, or its inverse solve");
  auto* input = c.app->add_option("-i,--input", c.input, "JSON run file: keys and components ('-': stdin)");
  c.app->add_option("--batch", c.batch, "CSV file, one run a row, header naming the keys ('-': stdin)")->excludes(input);
  c.app->add_option("-o,--output", c.output, "CSV output of --batch ('-': stdout)")->capture_default_str();
  c.app->add_option("--solve", c.solve, "flow (default), bore (d for the target flow) or dp (dp for it)")
      ->check(CLI::IsMember({"flow", "bore", "dp"}));
  c.app->add_option("--device", c.device, "device of every run (overrides the key device), e.g. sonic, linear, "
                                          "ultrasonic or a differential-pressure device");
  c.app->add_flag("--json", c.json, "machine-readable output");
  // Excluding by name needs --batch to be registered already, so this option must come after it.
  c.app->add_option("--report", c.report, "also write a calculation report of the run: one self-contained HTML page")
      ->excludes("--batch");
  c.app->footer(keysHelp());
  return c;
}

// The batch is looked at first and takes no notice of json. For a single run, the caller's flag or
// the subcommand's own --json is enough.
int runMeterCommand(const MeterCommand& c, PelorixMethods methods, bool json, const OutputUnits& units) {
  // methods is a copy, so the caller's choice is unchanged. Set before the branch, it holds for a
  // batch and a single run alike.
  methods.iCstar = PELORIX_CSTAR_NONE;
  if (!c.batch.empty()) return runBatchFile(c, methods, units);
  if (c.input.empty()) {
    std::cerr << "pelorix: meter: --input or --batch is needed\n";
    return kExitBadInput;
  }
  return runFile(c, methods, json || c.json, units);
}

// Starts from a filled flow record instead of key texts, then shares conversion, printing, report
// and exit code with the meter command.
int printStandardOrifice(const FlowParSTRUCT& flow, PelorixMethods methods, bool json, const OutputUnits& units,
                         const MeterReportRequest& report) {
  methods.iCstar = PELORIX_CSTAR_NONE;
  const MeterOutcome o = inOutputUnits(computeMeterOfFlowRecord(flow, methods), units);
  printOutcome(o, json, units.chosen);
  return withReport(o, report, "orifice --road standard", units.chosen, exitOf(o));
}

}  // namespace pelorix::cli
