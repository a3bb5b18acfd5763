// pelorix: gas properties (AGA 8 DETAIL, AGA 10, heating values) and orifice flow
// (ISO 5167-2) from the command line.
#include <cctype>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "NGCal.h"
#include "cli/batch.hpp"
#include "cli/fields.hpp"
#include "cli/report.hpp"
#include "cli/run.hpp"
#include "cli/units.hpp"

namespace {

using json = nlohmann::ordered_json;
using namespace pelorix::cli;

constexpr int kExitDoubtful = 1;
constexpr int kExitBadInput = 2;

int reportErrors(const std::string& source, const std::vector<FieldError>& errors) {
  for (const FieldError& e : errors) std::cerr << "pelorix: " << source << (source.empty() ? "" : ": ") << e.text() << '\n';
  return kExitBadInput;
}

std::string lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A JSON value as the text a person would have written.
bool jsonText(const json& v, std::string& text) {
  if (v.is_number_integer()) {
    text = v.dump();
    return true;
  }
  if (v.is_number()) {
    text = formatShortest(v.get<double>());
    return true;
  }
  if (v.is_string()) {
    text = v.get<std::string>();
    return true;
  }
  return false;
}

bool parseJsonFile(const std::string& path, json& doc, std::string& error) {
  std::string text;
  if (!readWholeFile(path, text, error)) return false;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    error = std::string("not valid JSON: ") + e.what();
    return false;
  }
  if (!doc.is_object()) {
    error = "expected a JSON object";
    return false;
  }
  return true;
}

// --- gas -----------------------------------------------------------------------------

struct GasOptions {
  std::string gas, gasFile, pressure, temperature, reference = "0", basePressure, baseTemperature;
  std::string plenumVelocity = "0";
  bool json = false;
};

int runGas(const GasOptions& o) {
  std::vector<FieldError> errors;
  Composition comp;
  if (!o.gas.empty()) parseCompositionList(o.gas, "--gas", comp, errors);
  if (!o.gasFile.empty()) {
    json doc;
    std::string error;
    if (!parseJsonFile(o.gasFile, doc, error)) {
      errors.push_back({"--gas-file", error});
    } else {
      for (const auto& [key, value] : doc.items()) {
        std::string ambiguous, text;
        const int index = findComponent(key, &ambiguous);
        if (index < 0)
          errors.push_back({"--gas-file", ambiguous.empty() ? "unknown component '" + key + "'"
                                                            : "'" + key + "' is shared by " + ambiguous});
        else if (!jsonText(value, text))
          errors.push_back({"--gas-file " + key, "must be a number or a text with a unit"});
        else
          setComponent(index, "--gas-file " + key, text, comp, errors);
      }
      if (doc.empty()) errors.push_back({"--gas-file", "no component given"});
    }
  }
  if (o.gas.empty() && o.gasFile.empty()) errors.push_back({"--gas", "a composition is needed (--gas or --gas-file)"});

  NGParSTRUCT input;
  std::memset(&input, 0, sizeof input);
  auto read = [&](const std::string& text, Kind kind, const char* option, double& into, bool positive) {
    const Parsed p = parseValue(text, kind);
    if (!p.ok())
      errors.push_back({option, p.error});
    else if (positive && !(p.value > 0.0))
      errors.push_back({option, "must be above zero"});
    else
      into = p.value;
    return p.ok();
  };
  read(o.pressure, Kind::Pa, "--pressure", input.dPf, true);
  read(o.temperature, Kind::K, "--temperature", input.dTf, true);
  double code = 0.0, plenum = 0.0;
  const bool codeOk = read(o.reference, Kind::Code, "--reference", code, false);
  read(o.plenumVelocity, Kind::Number, "--plenum-velocity", plenum, false);
  input.dCbtj = static_cast<int>(code);
  if (codeOk) {
    if (baseConditions(input.dCbtj, &input.dPb, &input.dTb)) {
      if (!o.basePressure.empty())
        errors.push_back({"--base-pressure", "reference-condition code " + o.reference + " fixes the base pressure"});
      if (!o.baseTemperature.empty())
        errors.push_back({"--base-temperature", "reference-condition code " + o.reference + " fixes the base temperature"});
    } else {
      if (o.basePressure.empty())
        errors.push_back({"--base-pressure", "missing: needed for reference-condition code " + o.reference});
      else
        read(o.basePressure, Kind::Pa, "--base-pressure", input.dPb, true);
      if (o.baseTemperature.empty())
        errors.push_back({"--base-temperature", "missing: needed for reference-condition code " + o.reference});
      else
        read(o.baseTemperature, Kind::K, "--base-temperature", input.dTb, true);
    }
  }
  if (!errors.empty()) return reportErrors("", errors);
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) input.adMixture[i] = comp.pct[i] / 100.0;

  const GasResult r = computeGas(input, plenum);
  NGCal_UnInit();
  if (o.json)
    std::cout << gasJson(r).dump(2) << '\n';
  else
    printGasTable(std::cout, r);
  return doubtful(r.flags, r.gas.lStatus) ? kExitDoubtful : 0;
}

// --- orifice ---------------------------------------------------------------------------

int runOrifice(const std::string& path, bool asJson) {
  const std::string source = path == "-" ? "<stdin>" : path;
  json doc;
  std::string error;
  if (!parseJsonFile(path, doc, error)) return reportErrors("--input", {{source, error}});

  RunInput input;
  std::vector<FieldError>& errors = input.errors();
  for (const auto& [key, value] : doc.items()) {
    std::string text;
    if (findComponent(key) < 0 && !findFlowInput(key) && lowered(key) == "dng_compents") {
      if (!value.is_object()) {
        errors.push_back({key, "must be an object of component names and mole percent"});
        continue;
      }
      for (const auto& [name, pct] : value.items()) {
        std::string ambiguous;
        Target t;
        t.component = findComponent(name, &ambiguous);
        if (t.component < 0)
          errors.push_back({key, ambiguous.empty() ? "unknown component '" + name + "'"
                                                   : "'" + name + "' is shared by " + ambiguous});
        else if (!jsonText(pct, text))
          errors.push_back({key + "." + name, "must be a number or a text with a unit"});
        else
          input.set(t, key + "." + name, text);
      }
      continue;
    }
    std::string reason;
    const Target t = resolveKey(key, &reason);
    if (!t.field && t.component < 0)
      errors.push_back({key, reason});
    else if (!jsonText(value, text))
      errors.push_back({key, "must be a number or a text with a unit"});
    else
      input.set(t, key, text);
  }
  const std::vector<FieldError> all = input.finish();
  if (!all.empty()) return reportErrors(source, all);

  const RunResult r = computeRun(input.record());
  NGCal_UnInit();
  if (asJson)
    std::cout << runJson(r).dump(2) << '\n';
  else
    printRunTable(std::cout, r);
  return doubtful(r.flags, r.gas.lStatus) ? kExitDoubtful : 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"pelorix: natural-gas properties (AGA 8 DETAIL, AGA 10, heating values) and orifice flow "
               "(ISO 5167-2).\nValues may carry a unit (1.48MPa, 14.8bar, 214.7psi, 15C, 59F, 288.15K, "
               "259.38mm, 10.21in); a bare number is in the unit of the record field.\n"
               "Exit codes: 0 success, 1 calculated but doubtful (failure status or range flag), 2 bad input."};
  app.require_subcommand(0, 1);
  bool asJson = false;
  app.add_flag("--json", asJson, "machine-readable output (keys are the record field names)");

  GasOptions g;
  CLI::App* gas = app.add_subcommand("gas", "properties of a gas at one state");
  auto* gasList = gas->add_option("-g,--gas", g.gas, "composition in mole percent: methane=88.36,nitrogen=0.68,...");
  gas->add_option("--gas-file", g.gasFile, "JSON object of component names and mole percent")->excludes(gasList);
  gas->add_option("-p,--pressure,--dPf", g.pressure, "flowing pressure, absolute (bare number: Pa)")->required();
  gas->add_option("-t,--temperature,--dTf", g.temperature, "flowing temperature (bare number: K)")->required();
  gas->add_option("-r,--reference,--dCbtj", g.reference,
                  "reference-condition code: 0 293.15 K, 1 288.15 K, 2 273.15 K at 101325 Pa; "
                  "heating values at 0, 15, 20 \xC2\xB0" "C")
      ->capture_default_str();
  gas->add_option("--base-pressure,--dPb", g.basePressure, "base pressure for other codes (bare number: Pa)");
  gas->add_option("--base-temperature,--dTb", g.baseTemperature, "base temperature for other codes (bare number: K)");
  gas->add_option("--plenum-velocity", g.plenumVelocity, "gas velocity upstream of the nozzle [m/s]")
      ->capture_default_str();
  gas->add_flag("--json", asJson, "machine-readable output");

  std::string orificeInput;
  CLI::App* orifice = app.add_subcommand("orifice", "one orifice meter run from a JSON file");
  orifice->add_option("-i,--input", orificeInput, "JSON object keyed by the flow record's input fields ('-': stdin)")
      ->required();
  orifice->add_flag("--json", asJson, "machine-readable output");

  BatchOptions b;
  CLI::App* batch = app.add_subcommand("batch", "one meter run per CSV row");
  batch->add_option("-i,--input", b.input, "CSV file, header naming input fields and components ('-': stdin)")
      ->required();
  batch->add_option("-o,--output", b.output, "CSV file of inputs, results, status and flags ('-': stdout)")
      ->required();
  batch->add_option("-j,--jobs", b.jobs, "rows calculated at once (default: one per core)")
      ->check(CLI::Range(0, 4096));
  batch->add_flag("--json", asJson, "summary as JSON");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int rc = app.exit(e);
    return rc == 0 ? 0 : kExitBadInput;
  }

  if (*gas) {
    g.json = asJson;
    return runGas(g);
  }
  if (*orifice) return runOrifice(orificeInput, asJson);
  if (*batch) {
    b.json = asJson;
    return runBatch(b);
  }
  std::cerr << "pelorix: a command is needed: gas, orifice or batch (see --help)\n";
  return kExitBadInput;
}
