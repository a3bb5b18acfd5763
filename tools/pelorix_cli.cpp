// pelorix: gas properties (AGA 8 DETAIL, AGA 10, heating values) and orifice flow
// (ISO 5167-2) from the command line.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "FlowCal.h"
#include "NGCal.h"
#include "cli/batch.hpp"
#include "cli/fields.hpp"
#include "cli/html_report.hpp"
#include "cli/json_reader.hpp"
#include "cli/meter.hpp"
#include "cli/provenance.hpp"
#include "cli/quality_command.hpp"
#include "cli/quality_correlation.hpp"
#include "cli/qtr.hpp"
#include "cli/report.hpp"
#include "cli/row.hpp"
#include "cli/run.hpp"
#include "cli/text.hpp"
#include "cli/units.hpp"

namespace {

using namespace pelorix::cli;

// Exit code for a run that calculated a result which Result::doubtful() marks. The output and a
// requested report are still written, so a script can tell 1 (read the result with care) from 2
// (nothing usable, or a report that could not be written).
constexpr int kExitDoubtful = 1;
// Also returned for command-line parse errors, a failed report, a missing command and exceptions
// caught in main. runQuality compares the code of qualityExitCode with it, so that function's
// refusal value has to stay equal to it.
constexpr int kExitBadInput = 2;

// Line of each key of a file, for messages: "dPf" -> 5, "dNG_Compents.methane" -> 14.
using KeyLines = std::map<std::string, std::size_t>;

// Prints the collected errors to stderr, one per line, and returns the exit code so that callers
// can write `return reportErrors(...)`. The line number is looked up by the lower-cased field
// name, which is why the readers store their keys through lower(). An empty source leaves out both
// the file name and the line number.
int reportErrors(const std::string& source, const std::vector<FieldError>& errors, const KeyLines& lines = {}) {
  for (const FieldError& e : errors) {
    std::cerr << "pelorix: " << source;
    const std::string key = lower(e.field);
    auto at = lines.find(key);
    // A field may carry more words after the key. If the full text is not in the map, the part
    // before the first space is tried. Without a space, find gives npos and the same key is simply
    // looked up again.
    if (at == lines.end()) at = lines.find(lower(e.field.substr(0, e.field.find(' '))));
    if (!source.empty() && at != lines.end()) std::cerr << ":" << at->second;
    std::cerr << (source.empty() ? "" : ": ") << e.text() << '\n';
  }
  return kExitBadInput;
}

// A JSON value as the text a person would have written; false for other types.
bool jsonText(const JsonValue& v, std::string& text) {
  // Numbers and strings are handed on alike as text, so 15 and "15C" go through the same value
  // parser, which decides about units. true, false, null, arrays and nested objects are refused
  // here, and the callers word the message.
  if (v.type != JsonValue::Type::Number && v.type != JsonValue::Type::String) return false;
  text = v.text;
  return true;
}

// Reads a file, parses it and insists on an object at the top level, since the callers walk
// through keys. On failure `error` holds the reason without the file name, which the caller adds.
// `bytes` may be null when the raw content is not needed.
bool readJsonObject(const std::string& path, JsonValue& doc, std::string& error, std::string* bytes = nullptr) {
  std::string text;
  if (!readWholeFile(path, text, error)) return false;
  // The content is copied before parsing, so the report gets exactly what was read, not a
  // re-serialized document. It is therefore also filled when the parse then fails.
  if (bytes) *bytes = text;
  if (!parseJson(text, doc, error)) {
    error = "not valid JSON: " + error;
    return false;
  }
  if (doc.type != JsonValue::Type::Object) {
    error = "expected a JSON object";
    return false;
  }
  return true;
}

// A path of "-" stands for standard input. Messages and reports show <stdin> instead, so that a
// line such as "<stdin>:5" stays readable.
std::string fileName(const std::string& path) { return path == "-" ? "<stdin>" : path; }

// --- gas -----------------------------------------------------------------------------

struct GasOptions {
  // The values stay as typed text, since units, messages and the report need the original wording.
  // An empty string means the option was not given. The "0" of `reference` is condition code 0,
  // and the "0" of `plenumVelocity` is a velocity of 0 m/s.
  std::string gas, gasFile, gasUncertainty, pressure, temperature, reference = "0", basePressure, baseTemperature;
  std::string atmosphericPressure, plenumVelocity = "0";
  ReportRequest report;
  std::string fileBytes;  // the gas file's content, for the report's digest
};

// The value of a command-line option: a pressure or temperature must carry its unit.
bool needsUnit(const std::string& text, const char* option, const char* example, std::vector<FieldError>& errors) {
  // Walks over the characters a plain number can consist of. If they reach the end of the text,
  // there is no unit: "1.5781" is used up after 6 of 6 characters and is refused, while "15C"
  // stops at index 2 of 3 and passes. This is no check of the number itself; "1-2bar" passes here
  // and is left to the value parser.
  const std::string_view t = trim(text);
  std::size_t i = 0;
  while (i < t.size() && (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '.' || t[i] == '-' ||
                          t[i] == '+' || t[i] == 'e' || t[i] == 'E'))
    ++i;
  // Empty text passes, as a missing value is a different error from a missing unit.
  if (!t.empty() && i == t.size()) {
    errors.push_back({option, shown(t) + " has no unit; write it with one, e.g. " + example});
    return false;
  }
  return true;
}

// The composition of --gas or --gas-file into `comp`; true when some of it could not be read.
bool readGasComposition(GasOptions& o, const InputOptions& io, Composition& comp, std::vector<FieldError>& errors,
                        KeyLines& lines, std::string& source) {
  // The return value compares counts rather than testing for an empty list, so errors a caller
  // collected earlier do not make the composition look unreadable.
  const std::size_t errorsBefore = errors.size();
  // --gas and --gas-file exclude each other on the command line, so in practice one of the two
  // branches fills `comp`.
  if (!o.gas.empty()) parseCompositionList(o.gas, "--gas", comp, errors, io.c6plusSplit);
  if (!o.gasFile.empty()) {
    JsonValue doc;
    std::string error;
    source = fileName(o.gasFile);
    if (!readJsonObject(o.gasFile, doc, error, &o.fileBytes)) {
      errors.push_back({"--gas-file", error});
    } else {
      // keys, items and lines of the document run in parallel: index k is one member of the
      // object. The loop goes on after an error, so one run tells the problems of the whole file.
      for (std::size_t k = 0; k < doc.keys.size(); ++k) {
        const std::string& key = doc.keys[k];
        // The line is stored before the key is checked, so that a message about an unknown key can
        // point to its place too.
        lines[lower(key)] = doc.lines[k];
        std::string ambiguous, text;
        // A negative index means that no single component was found. `ambiguous` is then non-empty
        // if the name fits several components, which gets its own message instead of "unknown".
        const int index = findComponent(key, &ambiguous);
        const bool c6plus = isC6Plus(key);
        if (index < 0 && !c6plus) {
          errors.push_back({key, ambiguous.empty() ? unknownComponent(key)
                                                   : shown(key) + " is shared by " + ambiguous});
        } else if (!jsonText(doc.items[k], text)) {
          errors.push_back({key, "must be a number or a text with a unit"});
        } else if (c6plus) {
          // A C6+ amount is no component of its own. It is parsed as mole percent and spread over
          // several components by the split in `io`. The amount of a normal component is instead
          // handed to setComponent as text.
          const Parsed p = parseValue(text, Kind::Percent);
          if (!p.ok())
            errors.push_back({key, p.error});
          else
            addC6Plus(p.value, key, io.c6plusSplit, comp, errors);
        } else {
          setComponent(index, key, text, comp, errors);
        }
      }
      if (doc.keys.empty()) errors.push_back({"--gas-file", "no component given"});
    }
  }
  // The command line excludes giving both options but does not demand one of them, so the case of
  // neither is caught here.
  if (o.gas.empty() && o.gasFile.empty()) errors.push_back({"--gas", "a composition is needed (--gas or --gas-file)"});
  return errors.size() != errorsBefore;
}

// The units the state options must carry, and the atmospheric pressure into `io`.
void readStateOptions(const GasOptions& o, InputOptions& io, std::vector<FieldError>& errors) {
  // The results are ignored on purpose: the error is already in the list, and runGas stops on a
  // non-empty list before it calculates. Pressure and temperature are required options, while the
  // base values are tested only when given, because code 3 alone needs them.
  needsUnit(o.pressure, "--pressure", "1.5781MPa, 228.9psia, 15.781bar", errors);
  needsUnit(o.temperature, "--temperature", "15C, 59F, 288.15K, 518.67R", errors);
  if (!o.basePressure.empty()) needsUnit(o.basePressure, "--base-pressure", "14.73psia, 101.325kPa", errors);
  if (!o.baseTemperature.empty()) needsUnit(o.baseTemperature, "--base-temperature", "60F, 15C", errors);
  // The order of the conditions matters: needsUnit is asked only for a given option, and the value
  // is parsed only if it has a unit, so one mistake brings one message.
  if (!o.atmosphericPressure.empty() && needsUnit(o.atmosphericPressure, "--atmospheric-pressure", "14.696psia", errors)) {
    const Parsed p = parseValue(o.atmosphericPressure, Kind::PaAbsolute);
    if (!p.ok())
      errors.push_back({"--atmospheric-pressure", p.error});
    else if (p.gauge == 1 || !(p.value > 0.0))
      errors.push_back({"--atmospheric-pressure", "must be an absolute pressure above zero"});
    else
      io.atmospheric_Pa = p.value;
  }
}

// Standard uncertainties of the components, for the ISO 6976 values: name=value,...
void setGasUncertainties(const std::string& list, InputBuilder& in, std::vector<FieldError>& errors) {
  // Cuts the list at its commas. For "methane=0.03,ethane=1%rel" the first comma is at index 12,
  // so the first item is "methane=0.03" and `rest` becomes "ethane=1%rel"; after that no comma is
  // left, `rest` becomes empty and the loop ends. A trailing comma is accepted, but an empty item
  // between two commas is reported.
  for (std::string_view rest = list; !trim(rest).empty();) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    const std::size_t eq = item.find('=');
    Target t;
    if (eq != std::string_view::npos) t.uncertainty = findUncertaintyKey(item.substr(0, eq));
    // Uncertainty keys below kUncertaintyComponent do not belong to a gas component. They are
    // refused here although findUncertaintyKey may know them, since this option takes components
    // alone.
    if (eq == std::string_view::npos || t.uncertainty < kUncertaintyComponent) {
      errors.push_back({"--gas-uncertainty", shown(item) + " is not component=value"});
      continue;
    }
    // The field name gets the prefix "u.", so that a message about the uncertainty of methane is
    // not taken for one about its amount. The value goes on unparsed, with a suffix such as %rel
    // still attached.
    in.set(t, "u." + std::string(trim(item.substr(0, eq))), item.substr(eq + 1));
  }
}

// The options of a gas state as typed, for its report.
std::vector<GivenValue> gasGiven(const GasOptions& o) {
  // Collects first the non-empty options in the order of the table below, then the members of the
  // gas file. `reference` and `plenumVelocity` start as "0", so they are listed even when the user
  // did not type them.
  std::vector<GivenValue> given;
  const std::pair<const char*, const std::string*> options[] = {
      {"--gas", &o.gas}, {"--gas-file", &o.gasFile}, {"--pressure", &o.pressure}, {"--temperature", &o.temperature},
      {"--reference", &o.reference}, {"--base-pressure", &o.basePressure}, {"--base-temperature", &o.baseTemperature},
      {"--atmospheric-pressure", &o.atmosphericPressure}, {"--plenum-velocity", &o.plenumVelocity},
      {"--gas-uncertainty", &o.gasUncertainty}};
  for (const auto& [name, text] : options)
    if (!text->empty()) given.push_back({name, *text});
  // The document is parsed again from the kept bytes, because readGasComposition does not hand its
  // own out. `error` is not looked at: runGas gets here only after the same bytes were parsed
  // without an error. With --gas the bytes are empty and this step is skipped.
  JsonValue doc;
  std::string error;
  if (!o.fileBytes.empty() && parseJson(o.fileBytes, doc, error))  // the gas file's keys as written
    for (GivenValue& g : givenValues(doc)) given.push_back(std::move(g));
  return given;
}

// Runs one gas state: read the composition and options, build the inputs, report the collected
// errors together, then calculate, print and write the report. Nothing is calculated while an
// error is in the list, which is why values that failed to parse may be passed on in between.
int runGas(GasOptions& o, const InputOptions& inputOptions, const OutputUnits& units, bool asJson) {
  std::vector<FieldError> errors;
  // A copy of its own, since readStateOptions writes the atmospheric pressure into it. That has to
  // happen before the builder is made from it, or a gauge pressure would lack its atmospheric
  // part.
  InputOptions io = inputOptions;
  KeyLines lines;
  std::string source;
  Composition comp;
  const bool compositionFailed = readGasComposition(o, io, comp, errors, lines, source);
  readStateOptions(o, io, errors);
  const Parsed plenum = parseValue(o.plenumVelocity, Kind::Velocity);
  // On failure plenum.value is still passed to the builder below. That has no effect, because this
  // error ends the run before compute().
  if (!plenum.ok()) errors.push_back({"--plenum-velocity", plenum.error});

  InputBuilder in(RowKind::Gas, io);
  // The builder is told whether reading the composition failed, because `comp` may then be
  // incomplete.
  in.setComposition(comp, compositionFailed);
  in.setPlenumVelocity(plenum.value);
  // Resolves a record field by name and sets it from the option's text. The strings in the calls
  // below have to match the names that findGasInput knows, and also the keys of the `option` map
  // further down.
  auto set = [&](const char* field, const std::string& text) {
    Target t;
    t.gas = findGasInput(field);
    in.set(t, field, text);
  };
  set("dPf", o.pressure);
  set("dTf", o.temperature);
  set("dCbtj", o.reference);
  set("dPb", o.basePressure);
  set("dTb", o.baseTemperature);
  setGasUncertainties(o.gasUncertainty, in, errors);
  // finish() has to come after the last set(), as its list of errors decides whether the inputs
  // can be used.
  std::vector<FieldError> all = in.finish();
  // Name the options rather than the record fields.
  const std::map<std::string, std::string> option = {{"dPf", "--pressure"}, {"dTf", "--temperature"},
                                                     {"dCbtj", "--reference"}, {"dPb", "--base-pressure"},
                                                     {"dTb", "--base-temperature"}, {"composition", "--gas"}};
  // An error on dPf, for example, is shown as --pressure, the name the user typed. Fields that are
  // not in the map, such as the "u." ones, keep their name.
  for (FieldError& e : all)
    if (option.count(e.field)) e.field = option.at(e.field);
  // Both lists are joined before the test, so the user sees mistakes of the options and of the
  // record in one run.
  errors.insert(errors.end(), all.begin(), all.end());
  if (!errors.empty()) return reportErrors(source, errors, lines);

  // The result is printed and reported after NGCal_UnInit, so it has to hold its values itself and
  // must not refer to state of the library.
  const Result r = compute(in.inputs());
  NGCal_UnInit();
  if (asJson)
    std::cout << resultJson(r, units).dump(2) << '\n';
  else
    printResultTable(std::cout, r, units);
  std::string reportError;
  // The report comes after the printed result. If it cannot be written, the exit code is 2 even
  // though the values are already on stdout; a doubtful result is then no longer signalled.
  if (o.report.wanted() &&
      !writeRunReport(o.report, "gas", source, o.fileBytes, gasGiven(o), r, units, reportError)) {
    std::cerr << "pelorix: --report: " << reportError << '\n';
    return kExitBadInput;
  }
  return r.doubtful() ? kExitDoubtful : 0;
}

// --- orifice ---------------------------------------------------------------------------

int runOrifice(const std::string& path, const InputOptions& options, const OutputUnits& units, bool asJson,
               const ReportRequest& report = {}, const std::string& road = "oflowcal") {
  // Used in messages and in the report. The file itself is opened through `path`, where "-" is
  // still needed.
  const std::string source = fileName(path);
  JsonValue doc;
  std::string error, bytes;
  // The source is left empty because the field text already names the option and the file; passing
  // it too would print the name twice. No line map exists at this point.
  if (!readJsonObject(path, doc, error, &bytes)) return reportErrors("", {{"--input " + source, error}});

  // Unlike runGas, which fills a Composition first, this run sends components and record fields
  // alike through the builder, as one file may hold both.
  InputBuilder input(RowKind::Orifice, options);
  KeyLines lines;
  GivenTexts given;  // the meter run's values as written, for the table
  std::vector<FieldError> errors;
  for (std::size_t k = 0; k < doc.keys.size(); ++k) {
    const std::string& key = doc.keys[k];
    const JsonValue& value = doc.items[k];
    lines[lower(key)] = doc.lines[k];
    std::string text;
    // The composition object is taken out before resolveKey, which deals with keys that carry a
    // single value. The comparison ignores case, and the spelling is the key's real one.
    if (lower(key) == "dng_compents") {
      if (value.type != JsonValue::Type::Object) {
        errors.push_back({key, "must be an object of component names and mole percent"});
        continue;
      }
      for (std::size_t m = 0; m < value.keys.size(); ++m) {
        const std::string& name = value.keys[m];
        std::string ambiguous;
        Target t;
        t.component = findComponent(name, &ambiguous);
        t.c6plus = isC6Plus(name);
        // Nested members are stored under their joined name, for example "dng_compents.methane".
        // The errors below use the same joined form, so reportErrors finds the line of the
        // component and not that of the enclosing object.
        lines[lower(key + "." + name)] = value.lines[m];
        if (!t.valid())
          errors.push_back({key + "." + name, ambiguous.empty() ? unknownComponent(name)
                                                                : shown(name) + " is shared by " + ambiguous});
        else if (!jsonText(value.items[m], text))
          errors.push_back({key + "." + name, "must be a number or a text with a unit"});
        else
          input.set(t, key + "." + name, text);
      }
      continue;
    }
    std::string reason;
    // Outside the composition object a key may be a field of the flow record or a component
    // written directly. `reason` is filled for a key that fits neither and becomes the message.
    const Target t = resolveKey(RowKind::Orifice, key, &reason);
    if (!t.valid()) {
      errors.push_back({key, reason});
    } else if (!jsonText(value, text)) {
      errors.push_back({key, "must be a number or a text with a unit"});
    } else {
      input.set(t, key, text);
      // Stored under the record's own field name, not under the spelling in the file, so the table
      // finds the text whatever the case of the key. Components and uncertainties have no flow
      // field and are left out.
      if (t.flow) given[t.flow->name] = text;
    }
  }
  // The reader's errors are moved into the builder before finish(), which then returns them
  // together with its own. `errors` must not be read after this loop.
  for (FieldError& e : errors) input.addError(std::move(e));
  const std::vector<FieldError> all = input.finish();
  if (!all.empty()) return reportErrors(source, all, lines);
  // The standard road leaves before compute(): printStandardOrifice gets the checked flow record
  // and methods, prints the result, receives the report request and supplies the exit code. The
  // given values are copied over because its request holds them in a different type.
  if (road == "standard") {
    MeterReportRequest standardReport{report.path, source, bytes, report.unitChoice, {}};
    for (const GivenValue& g : givenValues(doc)) standardReport.given.emplace_back(g.name, g.text);
    return printStandardOrifice(input.inputs().flow, input.inputs().methods, asJson, units, standardReport);
  }

  const Result r = compute(input.inputs());
  NGCal_UnInit();
  if (asJson)
    std::cout << resultJson(r, units).dump(2) << '\n';
  else
    printResultTable(std::cout, r, units, &given);
  if (report.wanted() && !writeRunReport(report, "orifice", source, bytes, givenValues(doc), r, units, error)) {
    std::cerr << "pelorix: --report: " << error << '\n';
    return kExitBadInput;
  }
  return r.doubtful() ? kExitDoubtful : 0;
}

// --- quality -----------------------------------------------------------------------------

struct QualityCommandOptions {
  // Empty text means that the option was not given. Unlike in GasOptions, `reference` has no
  // default code: without it the defaults of QualityReferences stay in force.
  std::string gas, gasFile, gasUncertainty, reference, correlation;
  // Stays null until addQualityCommand sets it. The option belongs to the CLI::App, so the pointer
  // may be used only while the app exists.
  CLI::Option* normalize = nullptr;  // --normalize [refuse|scale|correlated] of the command
  std::string normalizeMode;
};

// ISO 6976:2016 values of a composition alone; the exit code is that of their status.
int runQuality(const QualityCommandOptions& o, const InputOptions& io, const OutputUnits& units, bool asJson) {
  // Reads in a fixed order: amounts, then uncertainties, then correlations, as each step refers to
  // the one before. The later steps are skipped once an error is known, which avoids follow-up
  // messages about components that failed to read.
  std::vector<FieldError> errors;
  KeyLines lines;
  std::string source;
  QualityComposition c;
  if (!o.gas.empty()) readQualityList(o.gas, "--gas", c, errors);
  if (!o.gasFile.empty()) {
    JsonValue doc;
    std::string error, text;
    source = fileName(o.gasFile);
    if (!readJsonObject(o.gasFile, doc, error)) errors.push_back({"--gas-file", error});
    std::vector<std::pair<std::string, std::string>> uncertainties;  // "u.<component>": after the amounts
    for (std::size_t k = 0; k < doc.keys.size(); ++k) {
      const std::string& key = doc.keys[k];
      lines[lower(key)] = doc.lines[k];
      // rfind with start position 0 tests for a prefix: it gives 0 for "u.methane" and npos for
      // "methane". Such keys are set aside, so the file may name an uncertainty before the amount
      // it belongs to.
      if (lower(key).rfind("u.", 0) == 0) {
        if (!jsonText(doc.items[k], text))
          errors.push_back({key, "must be a number or a text with a unit"});
        else
          uncertainties.emplace_back(key, text);
        continue;
      }
      std::string hint;
      const int index = findQualityComponent(key, &hint);
      if (index < 0)
        errors.push_back({key, hint});
      else if (!jsonText(doc.items[k], text))
        errors.push_back({key, "must be a number or a text with a unit"});
      else
        readQualityAmount(index, key, text, c, errors, key);
    }
    // substr(2) drops the "u.", so "u.methane" refers to the component "methane", while messages
    // still show the key as written in the file.
    if (errors.empty())
      for (const auto& [key, value] : uncertainties) readQualityUncertainty(key.substr(2), value, key, key, c, errors);
  }
  if (o.gas.empty() && o.gasFile.empty()) errors.push_back({"--gas", "a composition is needed (--gas or --gas-file)"});
  if (!o.gasUncertainty.empty() && errors.empty()) readQualityUncertainties(o.gasUncertainty, "--gas-uncertainty", c, errors);
  if (!o.correlation.empty() && errors.empty()) {
    // A correlation matrix has no meaning without standard uncertainties. They may come from
    // --gas-uncertainty or from "u." keys of the file, since both are read into `c` before this
    // test.
    if (!c.uncertainty)
      errors.push_back({"--correlation", "correlates uncertainties: --gas-uncertainty is needed"});
    else
      readQualityCorrelation(o.correlation, "--correlation", c, errors);
  }
  // Settled from the general to the specific: the defaults, then --reference, then the single
  // options below. With --reference 15C and --metering 0C, the metering temperature is therefore
  // that of --metering.
  QualityReferences references;
  std::string error;
  if (!o.reference.empty() && !qualityReferencesOf(o.reference, references, error))
    errors.push_back({"--reference", error});
  const QualityOptions& q = io.quality;
  // NaN marks a reference that was not given on the command line. A comparison with 0 could not do
  // this, because 0 °C is a valid reference temperature.
  if (!std::isnan(q.combustion_C)) references.combustion_C = q.combustion_C;
  if (!std::isnan(q.metering_C)) references.metering_C = q.metering_C;
  if (!std::isnan(q.metering_kPa)) references.metering_kPa = q.metering_kPa;
  references.normalize = io.normalize;
  // The command's own option overrides the general --normalize flag. Without a value the mode is
  // empty, which differs from "refuse" and so scales; "refuse" switches scaling off even if the
  // general flag was set; "correlated" sets both members. The count is needed because an empty
  // mode alone cannot tell a bare option from an absent one.
  if (o.normalize && o.normalize->count() > 0) {  // no value: scale
    references.normalize = o.normalizeMode != "refuse";
    references.correlated = o.normalizeMode == "correlated";
  }
  if (!errors.empty()) return reportErrors(source, errors, lines);

  const PelorixGasQuality result = calculateQuality(c, references);
  const int code = qualityExitCode(result);
  // A refused composition has no values to show, so a message goes to stderr and stdout stays
  // empty. Code 1 goes on to the output, as some of the values were calculated.
  if (code == kExitBadInput) {
    std::cerr << "pelorix: " << (result.iStatus == PELORIX_QUALITY_CORRELATION_INVALID ? "--correlation: " : "")
              << GasQuality_StatusMessage(result.iStatus)
              << (result.iStatus == PELORIX_QUALITY_COMPOSITION_SUM ? " (--normalize scales it)" : "") << '\n';
    return code;
  }
  if (asJson)
    std::cout << qualityResultJson(c, result, units).dump(2) << '\n';
  else
    printQualityTable(std::cout, c, result, units);
  return code;
}

// --- help texts --------------------------------------------------------------------------

template <class Record>
std::string fieldHelp(const std::vector<Field<Record>>& fields) {
  // Builds one help line per field, with the name padded to 17 characters and the unit to 4, so
  // the columns line up. An empty unit is shown as "-".
  std::string s;
  for (const auto& f : fields) {
    // The marker is part of the field's meaning text. Rewording it in the table would make the
    // field appear in the help.
    if (std::strstr(f.meaning, "(not used)")) continue;  // refused when given
    char line[256];
    // snprintf cuts a line that does not fit into 255 characters, and its line end is then lost as
    // well. Longer meaning texts need a larger buffer.
    std::snprintf(line, sizeof line, "  %-17s %-4s %s\n", f.name, *f.unit ? f.unit : "-", f.meaning);
    s += line;
  }
  return s;
}

std::string codesHelp() {
  std::string s = "Reference conditions (dCbtj, --reference), by code or name:\n";
  // The string literal is split after the degree sign on purpose. In "\xB0C" the C would be read
  // as another hexadecimal digit of the escape; the same holds for the F in the lines below.
  s += "  0 or 20C  293.15 K, 101325 Pa; heating values at 0 \xC2\xB0" "C combustion\n";
  s += "  1 or 15C  288.15 K, 101325 Pa; heating values at 15 \xC2\xB0" "C combustion\n";
  s += "  2 or 0C   273.15 K, 101325 Pa; heating values at 20 \xC2\xB0" "C combustion\n";
  s += "  3         base pressure and temperature given (dPb_M, dTb_M); no heating values\n";
  s += "  60F or 60F-14.73psia   code 3 at 60 \xC2\xB0" "F, 14.73 psia;  60F-14.696psia  code 3 at 60 \xC2\xB0" "F, 14.696 psia\n";
  s += "Tapping modes (dPtmode): 0 flange, 1 corner, 2 D and D/2 (also D-D/2, radius).\n";
  s += "Pressure type (dPfType): 0 gauge, 1 absolute (also the words; psig, barg, psia, bara set it).\n";
  s += "Pipe types (dPipeType), absolute roughness:\n ";
  // The numbers come from calculateK, so the help shows the roughness the library gives. The count
  // of 12, the last index 11 and the wrap after index 5 belong together and have to change
  // together if a pipe type is added.
  for (int i = 0; i < 12; ++i) {
    char item[48];
    std::snprintf(item, sizeof item, " %d: %g mm%s", i, calculateK(i), i == 11 ? "\n" : ",");
    s += item;
    if (i == 5) s += "\n ";
  }
  s += "Materials (dPipeMaterial, dOrificeMaterial), linear expansion coefficient in 1e-6/K:\n ";
  // Same pattern as for the pipe types: 15 materials with indices 0 to 14, a wrapped line after
  // index 7, and the closing line end at index 14.
  for (int i = 0; i < 15; ++i) {
    char item[48];
    std::snprintf(item, sizeof item, " %d: %g%s", i, CaiLiaoPzxs(i), i == 14 ? "\n" : ",");
    s += item;
    if (i == 7) s += "\n ";
  }
  return s;
}

std::string unitsHelp() {
  std::string s = "Output units: --units record (default: the records' own units), si or us; --unit QUANTITY=UNIT:\n";
  for (const FamilyInfo& f : kFamilies) {
    // Larger than the buffer in fieldHelp because the list of accepted units shares the line. A
    // longer line is cut at 319 characters and loses its line end.
    char line[320];
    std::snprintf(line, sizeof line, "  %-14s record %s, si %s, us %s; %s\n", f.key, f.recordUnit, f.si, f.us,
                  f.examples);
    s += line;
  }
  return s;
}

std::string versionText() {
  std::string s = std::string("pelorix ") + libraryVersion() + " (" + buildText() + ")\n";
  for (const MethodEdition& m : kMethods) s += std::string("  ") + m.key + ": " + m.edition + "\n";
  return s;
}

// --- the command line ----------------------------------------------------------------------

// Every option of the program, as parsed.
struct Options {
  // CLI11 keeps references to these members when the options are added and writes to them during
  // parse. The object therefore has to stay at the same address until parsing is done.
  bool asJson = false, version = false;
  std::string system = "record";
  std::vector<std::string> unitChoices;
  InputOptions inputOptions;
  std::string methods = "exact";
  std::string eos = "detail";
  // Kept as text during parsing and turned into numbers by readQualityOptions, where an empty
  // string leaves the reference at its default.
  std::string combustion, metering, meteringPressure;
  std::string c6plusSplit;
  GasOptions gas;
  QualityCommandOptions quality;
  std::string orificeInput;
  ReportRequest report;  // --report of orifice and batch (gas keeps its own)
  std::string orificeRoad = "oflowcal";
  BatchOptions batch;
  bool batchCstar = false;
};

// The options before the command (or after it: the app falls through).
void addCommonOptions(CLI::App& app, Options& o) {
  // Zero commands are allowed so that --version works alone; main tells the user itself when a
  // command is missing. The upper limit of one lets main test the commands one after the other.
  app.require_subcommand(0, 1);
  app.fallthrough();  // the options of every command may follow the command name
  app.footer(unitsHelp());
  app.add_flag("--version", o.version, "library version, build and method editions");
  app.add_flag("--json", o.asJson, "machine-readable output (keys are the record field names)");
  app.add_option("--units", o.system, "unit system of the output: record, si, us")->capture_default_str();
  app.add_option("--unit", o.unitChoices, "output unit of one quantity, QUANTITY=UNIT (repeatable), e.g. base_flow=MSCF/d");
  app.add_option("--methods", o.methods, "exact: properties from the closed-form Helmholtz energy and the exact "
                                         "critical flow function; aga10: the quadrature and the isentropic "
                                         "search of SOS and Crit")
      ->check(CLI::IsMember({"exact", "aga10"}))
      ->capture_default_str();
  app.add_option("--c6plus-split", o.c6plusSplit, "read a C6+ amount as n-hexane/n-heptane/n-octane in these mole "
                                                  "percentages of the fraction, e.g. 47.466/35.34/17.194");
  app.add_option("--eos", o.eos, "equation of state: detail (AGA 8 DETAIL) or gerg2008 (GERG-2008, ISO 20765-2; "
                                 "takes --methods exact)")
      ->check(CLI::IsMember({"detail", "gerg2008"}))
      ->capture_default_str();
  // Written straight into the input options, as is --iso6976 below, so these flags need no step
  // after the parse.
  app.add_flag("--normalize", o.inputOptions.normalize,
               "scale a composition whose sum differs from 100 % by more than 0.01 % (otherwise refused)");
  app.add_flag("--iso6976", o.inputOptions.quality.enabled,
               "add the ISO 6976:2016 gas quality (calorific values, densities, Wobbe indices, their uncertainties) "
               "and, for meter runs, the energy flow from the calorific value per volume");
  app.add_option("--combustion", o.combustion, "ISO 6976 combustion reference: 0C, 15C, 15.55C (60F), 20C, 25C "
                                               "(default: that of the heating values of the reference condition, "
                                               "60F for 60 \xC2\xB0" "F base conditions, else 15C); implies --iso6976");
  app.add_option("--metering", o.metering, "ISO 6976 metering reference: 0C, 15C, 15.55C (60F), 20C (default: the "
                                           "base temperature); implies --iso6976");
  app.add_option("--metering-pressure", o.meteringPressure, "ISO 6976 metering pressure, 90 to 110 kPa (default: the "
                                                            "base pressure); implies --iso6976");
}

CLI::App* addGasCommand(CLI::App& app, Options& o) {
  GasOptions& g = o.gas;
  CLI::App* gas = app.add_subcommand("gas", "properties of a gas at one state");
  // The pointer is kept so that --gas-file can exclude this option. Giving both then fails in the
  // parse, before a file is opened.
  auto* gasList = gas->add_option("-g,--gas", g.gas, "composition in mole percent: methane=88.36,nitrogen=0.68,...");
  gas->add_option("--gas-uncertainty", g.gasUncertainty, "standard uncertainties of the components for the ISO 6976 "
                                                         "values: methane=0.03,ethane=1%rel,... (mole percent, or %rel "
                                                         "of the fraction)");
  gas->add_option("--gas-file", g.gasFile, "JSON object of component names and mole percent")->excludes(gasList);
  gas->add_option("-p,--pressure,--dPf", g.pressure, "flowing pressure with its unit (1.5781MPa, 228.9psia; psig "
                                                     "with --atmospheric-pressure)")->required();
  gas->add_option("-t,--temperature,--dTf", g.temperature, "flowing temperature with its unit (15C, 59F, 288.15K)")
      ->required();
  gas->add_option("-r,--reference,--dCbtj", g.reference, "reference condition: code or name (see below)")
      ->capture_default_str();
  gas->add_option("--base-pressure,--dPb", g.basePressure, "base pressure for code 3, with its unit");
  gas->add_option("--base-temperature,--dTb", g.baseTemperature, "base temperature for code 3, with its unit");
  gas->add_option("--atmospheric-pressure", g.atmosphericPressure, "atmospheric pressure for a gauge --pressure");
  gas->add_option("--plenum-velocity", g.plenumVelocity, "gas velocity upstream of the nozzle (bare number: m/s)")
      ->capture_default_str();
  // Writes the same variable as the general --json, so the flag has the same effect before and
  // after the command name.
  gas->add_flag("--json", o.asJson, "machine-readable output");
  gas->add_option("--report", g.report.path, "also write a calculation report: one self-contained HTML page");
  gas->footer(codesHelp());
  return gas;
}

CLI::App* addQualityCommand(CLI::App& app, Options& o) {
  QualityCommandOptions& q = o.quality;
  CLI::App* quality = app.add_subcommand("quality", "ISO 6976:2016 gas quality of a composition (no AGA 8, no meter): "
                                                    "calorific values, densities, Wobbe indices, uncertainties");
  auto* list = quality->add_option("-g,--gas", q.gas, "composition in mole percent: methane=93.32,ethane=2.57,...; any "
                                                     "of the 60 components of ISO 6976 (neoC5, 2-methylpentane, "
                                                     "benzene, ...)");
  quality->add_option("--gas-file", q.gasFile, "JSON object of component names and mole percent, and "
                                               "\"u.<component>\" keys of their standard uncertainties")
      ->excludes(list);
  quality->add_option("--gas-uncertainty", q.gasUncertainty, "standard uncertainties of the components: "
                                                             "methane=0.03,ethane=1%rel,... (mole percent, or %rel "
                                                             "of the amount)");
  quality->add_option("-r,--reference", q.reference, "references of a reference condition: 0 (20C), 1 (15C), 2 (0C), "
                                                     "60F, 60F-14.696psia (default: combustion 15C, metering 15C and "
                                                     "101.325kPa); --combustion, --metering, --metering-pressure "
                                                     "override them");
  quality->add_option("--correlation", q.correlation, "correlation matrix of the standard uncertainties: a CSV "
                                                      "table with the component names in its first row and first "
                                                      "column (any order), or JSON {\"components\": [...], "
                                                      "\"matrix\": [[...]]}; a component it leaves out is "
                                                      "uncorrelated with the others");
  // expected(0, 1) makes the value optional, and the returned pointer lets runQuality see that the
  // option was given without one. After the command name this option is found before the general
  // flag of the same name, which is a plain switch and knows no modes.
  q.normalize = quality->add_option("--normalize", q.normalizeMode, "a composition whose sum differs from 100 % by "
                                                                   "more than 0.01 %: refuse (the default), scale "
                                                                   "(alone: the same), correlated (scale, with the "
                                                                   "correlations the scaling induces in the "
                                                                   "uncertainties)")
                    ->expected(0, 1)
                    ->check(CLI::IsMember({"refuse", "scale", "correlated"}));
  quality->add_flag("--json", o.asJson, "machine-readable output");
  quality->footer("Exit codes: 0 calculated, 1 calculated without the real-gas volumetric values (Z <= 0.9), "
                  "2 bad input or a composition ISO 6976 refuses. AGA 8 range flags play no part.");
  return quality;
}

CLI::App* addOrificeCommand(CLI::App& app, Options& o) {
  CLI::App* orifice = app.add_subcommand("orifice", "one orifice meter run from a JSON file");
  // One option with a positional name and two flags, so "orifice run.json" and "orifice -i
  // run.json" fill the same variable. Being required, it fails in the parse if neither form is
  // given.
  orifice->add_option("input,-i,--input", o.orificeInput,
                      "JSON object keyed by the flow record's input fields ('-': stdin); the file may also stand "
                      "alone after the command")
      ->required();
  orifice->add_flag("--json", o.asJson, "machine-readable output");
  orifice->add_option("--report", o.report.path, "also write a calculation report: one self-contained HTML page");
  orifice->add_option("--road", o.orificeRoad, "oflowcal: the orifice road of OFlowCal; standard: the unrounded "
                      "ISO 5167-2 run of the meter command")->check(CLI::IsMember({"oflowcal", "standard"}))->capture_default_str();
  // The field list is built from kFlowInputs, so a field added to that table shows up in this help
  // and in that of batch without a change here.
  orifice->footer("Keys of the run file (bare numbers in the unit shown), and the composition as dNG_Compents "
                  "{\"methane\": 88.36, ...} in mole percent or components as keys:\n" +
                  fieldHelp(kFlowInputs) + codesHelp() + uncertaintyHelp());
  return orifice;
}

CLI::App* addBatchCommand(CLI::App& app, Options& o) {
  BatchOptions& b = o.batch;
  CLI::App* batch = app.add_subcommand("batch", "one meter run or gas state per CSV row");
  batch->add_option("-i,--input", b.input, "CSV file, header naming input fields and components ('-': stdin)")
      ->required();
  batch->add_option("-o,--output", b.output, "CSV file of inputs, results, status and flags ('-': stdout)")
      ->required();
  batch->add_option("-j,--jobs", b.jobs, "rows calculated at once (default: one per core)")
      ->check(CLI::Range(0, 4096));
  batch->add_option("--kind", b.kind, "rows are meter runs (orifice) or gas states (gas); auto: gas when no column "
                                      "names the meter")->capture_default_str();
  batch->add_option("--delimiter", b.delimiter, "auto, comma, semicolon or tab; with semicolons or tabs a decimal "
                                                "comma is read and written")->capture_default_str();
  batch->add_flag("--spreadsheet", b.spreadsheet, "write a UTF-8 byte-order mark and CR LF line ends, so that "
                                                  "spreadsheet programs keep the units' characters (default: those "
                                                  "of the input file)");
  // Bound to the same string as the gas command's option. That causes no clash, since one command
  // at most is accepted per run; runBatchCommand reads it from there.
  batch->add_option("--atmospheric-pressure", o.gas.atmosphericPressure,
                    "atmospheric pressure for a gauge dPf of gas rows and of meter-run rows without dPatm");
  batch->add_flag("--cstar", o.batchCstar, "compute the critical flow function (column gas.dCstar, empty "
                                           "without it); the flows never need it");
  batch->add_flag("--json", o.asJson, "summary as JSON");
  batch->add_option("--report", o.report.path, "also write the batch's summary page: counts, totals, charts (HTML)");
  batch->footer("Columns of meter runs (bare numbers in the unit shown) and one column per component, mole percent:\n" +
                fieldHelp(kFlowInputs) + "Columns of gas states:\n" + fieldHelp(kGasInputs) + codesHelp() +
                uncertaintyHelp() + "Gas states take u.<component> columns for the ISO 6976 uncertainties.\n" +
                "Columns of either kind that are no input: time (timestamp, datetime, date), shown in the report;\n"
                "  eos  the row's equation of state, detail or gerg2008 (an empty cell: --eos).\n");
  return batch;
}

// The ISO 6976 references of the options; false with the message told.
bool readQualityOptions(Options& o) {
  // Stops at the first bad reference. The flag passed to parseQualityTemperature tells a
  // combustion temperature (true) from a metering one (false), as the two accept different values:
  // 25C is offered for combustion alone.
  std::string error;
  QualityOptions& q = o.inputOptions.quality;
  if (!o.combustion.empty() && !parseQualityTemperature(o.combustion, true, q.combustion_C, error)) {
    std::cerr << "pelorix: --combustion: " << error << '\n';
    return false;
  }
  if (!o.metering.empty() && !parseQualityTemperature(o.metering, false, q.metering_C, error)) {
    std::cerr << "pelorix: --metering: " << error << '\n';
    return false;
  }
  if (!o.meteringPressure.empty() && !parseQualityPressure(o.meteringPressure, q.metering_kPa, error)) {
    std::cerr << "pelorix: --metering-pressure: " << error << '\n';
    return false;
  }
  // Giving one of the three references is enough to switch the ISO 6976 values on, so --iso6976 is
  // needed only to get them with the default references.
  q.enabled = q.enabled || !o.combustion.empty() || !o.metering.empty() || !o.meteringPressure.empty();
  return true;
}

// The output units of --units and --unit; false with the message told.
bool readOutputUnits(const Options& o, OutputUnits& units) {
  // The system comes first because it fills the units of the families; the single choices then
  // replace some of them. With --units si --unit base_flow=MSCF/d, the base flow alone leaves the
  // si system. In the other order the system would wipe out the choices.
  if (!unitSystem(o.system, units)) {
    std::cerr << "pelorix: --units: " << shown(o.system) << " is none of record, si, us\n";
    return false;
  }
  for (const std::string& u : o.unitChoices) {
    std::string error;
    if (!setOutputUnit(u, units, error)) {
      std::cerr << "pelorix: --unit: " << error << '\n';
      return false;
    }
  }
  return true;
}

// Completes the batch options with what the parse stored elsewhere: the output format, the units,
// the input options and the report. They are copies, so main has to finish o.inputOptions,
// including the methods, before this call.
int runBatchCommand(Options& o, const OutputUnits& units) {
  BatchOptions& b = o.batch;
  b.json = o.asJson;
  b.units = units;
  b.input_options = o.inputOptions;
  b.report = o.report;
  const std::string& atmospheric = o.gas.atmosphericPressure;
  if (!atmospheric.empty()) {
    const Parsed p = parseValue(atmospheric, Kind::PaAbsolute);
    // Without a unit the parser would take "101325" as Pa, so p.unit is tested to refuse bare
    // numbers as the gas command does. "14.696psia" passes and becomes about 101325 Pa; "0psig" is
    // refused as a gauge value.
    if (!p.ok() || p.gauge == 1 || !(p.value > 0.0) || !p.unit) {
      std::cerr << "pelorix: --atmospheric-pressure: " << (p.ok() ? "must be an absolute pressure with its unit"
                                                                  : p.error) << '\n';
      return kExitBadInput;
    }
    b.input_options.atmospheric_Pa = p.value;
  }
  return runBatch(b);
}

}  // namespace

// Registers the options and commands, parses, settles the settings shared by the commands and then
// hands over to one of them. The try block spans the whole function body, so an exception from a
// command also ends in a message and exit code 2.
int main(int argc, char** argv) try {
  CLI::App app{"pelorix: natural-gas properties (AGA 8 DETAIL, AGA 10, heating values) and orifice flow "
               "(ISO 5167-2).\nValues carry a unit (1.48MPa, 214.7psia, 200psig, 12.5inH2O, 15C, 59F, 518.67R, "
               "10.21in). On the command line a pressure or temperature without a unit is refused; in run files "
               "and CSV files a bare number is in the unit of its record field (see the subcommands' --help).\n"
               "Exit codes: 0 success, 1 calculated but doubtful (failure status, range flag or a value not a "
               "finite number), 2 bad input."};
  Options o;
  addCommonOptions(app, o);
  CLI::App* gas = addGasCommand(app, o);
  CLI::App* orifice = addOrificeCommand(app, o);
  CLI::App* batch = addBatchCommand(app, o);
  CLI::App* quality = addQualityCommand(app, o);
  MeterCommand& meter = addMeterCommand(app);
  const auto qtrCommands = pelorix::cli::addQtrCommands(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help through an exception as well. app.exit prints the help or the error and
    // returns 0 for help; its other codes are mapped to 2, to keep to the exit codes stated in the
    // help.
    const int rc = app.exit(e);
    return rc == 0 ? 0 : kExitBadInput;
  }
  // Answered before the other options are evaluated, so a command named alongside does not run.
  // Errors of the parse itself still come first.
  if (o.version) {
    std::cout << versionText();
    return 0;
  }
  OutputUnits units;
  if (!readQualityOptions(o) || !readOutputUnits(o, units)) return kExitBadInput;
  // The same text goes to three places because gas, orifice with batch, and meter each keep a
  // request of their own. It has to be set before a command runs.
  o.report.unitChoice = o.gas.report.unitChoice = meter.unitChoice = unitChoiceText(o.system, o.unitChoices);
  if (!o.c6plusSplit.empty()) {
    std::string error;
    if (!parseC6PlusSplit(o.c6plusSplit, o.inputOptions.c6plusSplit, error)) {
      std::cerr << "pelorix: --c6plus-split: " << error << '\n';
      return kExitBadInput;
    }
  }

  // One option selects two settings: aga10 means quadrature together with the search for the
  // critical flow function, exact means the closed forms of both. The equation of state starts as
  // DETAIL and may be replaced below.
  const bool aga10 = o.methods == "aga10";
  o.inputOptions.methods = {aga10 ? PELORIX_PROPERTIES_QUADRATURE : PELORIX_PROPERTIES_EXACT,
                            aga10 ? PELORIX_CSTAR_SEARCH : PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL};
  // Comes after the assignment above, which would otherwise undo it. For a batch without --cstar
  // it overrides the choice made by --methods, and the critical flow function is not calculated.
  if (*batch && !o.batchCstar) o.inputOptions.methods.iCstar = PELORIX_CSTAR_NONE;
  if (o.eos == "gerg2008") {
    // The combination is refused instead of quietly switching the method, so the user does not get
    // results from another method than the one asked for.
    if (aga10) {
      std::cerr << "pelorix: --eos gerg2008 takes --methods exact (the quadrature and search are DETAIL's)\n";
      return kExitBadInput;
    }
    o.inputOptions.methods.iEos = PELORIX_EOS_GERG2008;
  }

  // An App converts to true if its command was parsed. As at most one command is accepted, the
  // order of these tests does not change the outcome.
  if (*gas) return runGas(o.gas, o.inputOptions, units, o.asJson);
  if (*orifice) return runOrifice(o.orificeInput, o.inputOptions, units, o.asJson, o.report, o.orificeRoad);
  if (*meter.app) return runMeterCommand(meter, o.inputOptions.methods, o.asJson, units);
  if (*batch) return runBatchCommand(o, units);
  if (*quality) return runQuality(o.quality, o.inputOptions, units, o.asJson);
  // The return value tells whether one of these commands was given, and rc receives its exit code.
  // If none was, no command was named and the message below follows.
  if (int rc = 0; pelorix::cli::runQtrCommands(qtrCommands, rc)) return rc;
  std::cerr << "pelorix: a command is needed: gas, orifice, batch, quality, meter, qtr, verify-log or correct (see --help)\n";
  return kExitBadInput;
} catch (const std::exception& e) {
  // Nothing above is meant to throw; a failure to allocate or the like ends here, not in abort.
  std::cerr << "pelorix: " << e.what() << '\n';
  return kExitBadInput;
}
