// The pelorix program as a metering engineer uses it from the README: tables of command lines
// with their exit code and what the output must (and must not) say, and the heating values
// at a 60 °F base against the ISO 6976:2016 tables.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/cli_run.h"

namespace {

using nlohmann::json;
using pelorix::cli_run::Output;
using pelorix::cli_run::parsed;

const std::string kSamples = PELORIX_CLI_SAMPLES;
Output run(const std::vector<std::string>& args) { return pelorix::cli_run::run(PELORIX_CLI_BINARY, args); }

// One command line: the exit code and texts that standard output or error must hold or lack.
struct Case {
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  std::vector<std::string> out;     // in standard output
  std::vector<std::string> err;     // in standard error
  std::vector<std::string> absent;  // in neither
};

void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Output o = run(c.args);
    EXPECT_EQ(o.exitCode, c.exitCode) << o.err;
    for (const std::string& s : c.out) EXPECT_NE(o.out.find(s), std::string::npos) << s << "\n" << o.out;
    for (const std::string& s : c.err) EXPECT_NE(o.err.find(s), std::string::npos) << s << "\n" << o.err;
    for (const std::string& s : c.absent) EXPECT_EQ((o.out + o.err).find(s), std::string::npos) << s << "\n" << o.out;
  }
}

const std::string kUsRun = kSamples + "/us_run.json";
const std::string kDemoRun = kSamples + "/demo_run.json";
const char* const kGas = "methane=96.5,ethane=1.8,nitrogen=1.7";

constexpr double kPaPerPsi = 6894.757293168361;
constexpr double kBtuPerScfPerMJPerM3 = 0.028316846592 / 1.05505585262e-3;

}  // namespace

// A 60 °F base: heating values and the energy flow by default, named; in US units the ISO
// 6976 references are written in °F and psia; 15.55 °C is written as 60 °F in every unit.
TEST(CliCases, UsMeteringAt60F) {
  runCases({
      {"60F base: heating values and energy flow, the method named",
       {"orifice", kUsRun, "--units", "us"}, 0,
       {"Btu/scf", "MMBtu/d", "heating_value_iso6976", "ISO 6976:2016, combustion and metering at 60 \xC2\xB0" "F"},
       {},
       {"heating_value_unavailable", "dEFlowb                          -"}},
      {"60F base with --iso6976: no note of missing heating values beside the ISO 6976 energy flow",
       {"orifice", kUsRun, "--units", "us", "--iso6976"}, 0,
       {"ISO 6976:2016, combustion 60 \xC2\xB0" "F, metering 60 \xC2\xB0" "F and 14.73 psia"},
       {},
       {"heating_value_unavailable", "15.5556", "15.55 \xC2\xB0" "C"}},
      {"SI units: 60 \xC2\xB0" "F keeps its spelling, the pressure in kPa",
       {"orifice", kUsRun, "--units", "si", "--iso6976"}, 0,
       {"combustion 60 \xC2\xB0" "F, metering 60 \xC2\xB0" "F and 101.56 kPa"}, {}, {"15.5556"}},
      {"gas at 60F-14.696psia",
       {"gas", "--gas", kGas, "-p", "500psia", "-t", "60F", "-r", "60F-14.696psia", "--units", "us"}, 0,
       {"Btu/scf", "heating_value_iso6976"}, {}, {"heating_value_unavailable"}},
      {"another code 3 base keeps the note",
       {"gas", "--gas", kGas, "-p", "5MPa", "-t", "15C", "-r", "3", "--base-pressure", "101.325kPa",
        "--base-temperature", "15C"}, 0,
       {"heating_value_unavailable"}, {}, {"heating_value_iso6976"}},
  });
}

// Pure methane at 60 °F and 14.73 psia against the ISO 6976:2016 tables: Hc,G(15.55 °C) =
// 891.46 kJ/mol, s(15.55 °C) = 0.04437, R = 8.3144621 J/(mol·K); Z = 1 − (p/p0)·s².
TEST(CliCases, MethaneHeatingValueAt60FFromTheTables) {
  const Output o = run({"gas", "--gas", "methane=100", "-p", "14.73psia", "-t", "60F", "-r", "60F", "--json",
                        "--units", "us"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const json j = parsed(o);
  const double p_Pa = 14.73 * kPaPerPsi, t_K = (60.0 + 459.67) / 1.8;
  const double z = 1.0 - p_Pa / 101325.0 * 0.04437 * 0.04437;
  const double hv_MJPerM3 = 891.46 * p_Pa / (8.3144621 * t_K) / z / 1000.0;
  EXPECT_NEAR(j["gas"]["dHhvMol"].get<double>(), 891.46, 1e-9);
  EXPECT_NEAR(j["gas"]["dHhvVol"].get<double>(), hv_MJPerM3 * kBtuPerScfPerMJPerM3, 1e-6);
  EXPECT_EQ(j["units"]["gas"]["dHhvVol"], "Btu/scf");
  EXPECT_EQ(j["heating_values_method"], "iso6976_2016_60F");
  // The ideal-gas value at 14.696 psia is the 1010 Btu/scf of the gas-industry tables.
  EXPECT_NEAR(hv_MJPerM3 * z * 14.696 / 14.73 * kBtuPerScfPerMJPerM3, 1010.0, 0.5);
}

// The energy flow at a 60 °F base is the base volume flow times the heating value per volume.
TEST(CliCases, EnergyFlowAt60FIsVolumeTimesHeatingValue) {
  const Output o = run({"orifice", kUsRun, "--json", "--units", "us"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const json j = parsed(o);
  const double mscfPerDay = j["flow"]["dVFlowb"], btuPerScf = j["gas"]["dHhvVol"], mmbtuPerDay = j["flow"]["dEFlowb"];
  EXPECT_NEAR(mmbtuPerDay, mscfPerDay * btuPerScf / 1000.0, 1e-12 * mmbtuPerDay);
  EXPECT_EQ(j["units"]["flow"]["dEFlowb"], "MMBtu/d");
}

// Converted values carry 15 significant digits, values in the records' units the shortest
// round trip; inputs are shown as given or in the chosen units.
TEST(CliCases, CleanNumbersAndInputsAsGiven) {
  const Output o = run({"gas", "--gas", kGas, "-p", "500psia", "-t", "60F", "--units", "us", "--json"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(parsed(o)["gas"]["dPf"].get<double>(), 500.0);
  EXPECT_EQ(parsed(o)["gas"]["dTf"].get<double>(), 60.0);
  runCases({
      {"inputs as the file gives them", {"orifice", kUsRun}, 0,
       {"200  psig", "7.981  in", "4.000  in", "50  inH2O", "59  F", "3 (60F)", "0 (flange)"}, {}, {"1.3789515", "202.7174"}},
      {"inputs in the chosen units", {"orifice", kUsRun, "--units", "si"}, 0,
       {"1378.9515  kPa gauge", "202.7174  mm"}, {}, {"200  psig"}},
      {"no round-trip noise in the table", {"gas", "--gas", kGas, "-p", "500psia", "-t", "60F", "--units", "us"}, 0,
       {"500  psia", "60  \xC2\xB0" "F"}, {}, {"499.99999"}},
  });
}

// The program's --version names every method it computes by, with its edition.
TEST(CliCases, VersionNamesEveryMethod) {
  runCases({{"--version", {"--version"}, 0,
             {"AGA Report No. 8 (1994)", "AGA Report No. 10 (2003)", "ISO 5167-2:2003", "ISO 6976:1995",
              "gas_quality: ISO 6976:2016", "flow_uncertainty: ISO 5167-2:2003", "heating_values_60F: ISO 6976:2016"},
             {},
             {}}});
}

// A run file after the command, as with -i.
TEST(CliCases, OrificeTakesTheFileAsAnArgument) {
  runCases({
      {"positional", {"orifice", kDemoRun}, 0, {"Flow record after the calculation"}, {}, {"--input is required"}},
      {"-i", {"orifice", "-i", kDemoRun}, 0, {"Flow record after the calculation"}, {}, {}},
      {"none", {"orifice"}, 2, {}, {"input"}, {}},
  });
}

// pelorix quality: ISO 6976 values alone, the exit code by ISO 6976's own status (AGA 8's
// range flags play no part: 1.7 % water is outside AGA 8's normal range, not ISO 6976's).
TEST(CliCases, QualityCommand) {
  const std::string example1 = "methane=93.3212,ethane=2.5656,propane=1.5368,nitrogen=1.0350,CO2=1.5414";
  const std::string wet = "methane=90,ethane=5,nitrogen=3.3,water=1.7";
  runCases({
      {"ISO 6976:2016 Annex D example 1", {"quality", "--gas", example1}, 0,
       {"906.179959", "38.4106112", "combustion 15 \xC2\xB0" "C, metering 15 \xC2\xB0" "C and 101.325 kPa"}, {}, {}},
      {"wet gas at 60 F", {"quality", "--gas", wet, "-r", "60F", "--units", "us"}, 0,
       {"combustion 60 \xC2\xB0" "F, metering 60 \xC2\xB0" "F and 14.73 psia", "Btu/scf"}, {}, {"water_range"}},
      {"the same gas through the gas command is doubtful for AGA 8",
       {"gas", "--gas", wet, "-p", "14.73psia", "-t", "60F", "-r", "60F"}, 1, {"water_range"}, {}, {}},
      {"Z not above 0.9: calculated, the real-gas values withheld", {"quality", "--gas", "n-decane=100"}, 1,
       {"compression_factor"}, {}, {}},
      {"a sum not 100 %", {"quality", "--gas", "methane=90,ethane=5"}, 2, {}, {"do not sum to 1", "--normalize"}, {}},
      {"scaled on request", {"quality", "--gas", "methane=90,ethane=5", "--normalize"}, 0, {"was scaled"}, {}, {}},
      {"metering pressure outside the standard", {"quality", "--gas", "methane=100", "--metering-pressure", "5MPa"}, 2,
       {}, {"90 to 110 kPa"}, {}},
      {"combustion reference outside the standard", {"quality", "--gas", "methane=100", "--combustion", "30C"}, 2, {},
       {"no ISO 6976 combustion reference"}, {}},
      {"unknown reference", {"quality", "--gas", "methane=100", "-r", "7"}, 2, {}, {"--reference"}, {}},
      {"a misspelt component", {"quality", "--gas", "metane=100"}, 2, {}, {"did you mean 'methane'"}, {}},
      {"an uncertainty of an absent component", {"quality", "--gas", "methane=100", "--gas-uncertainty", "ethane=0.1"},
       2, {}, {"not in the composition"}, {}},
      {"no composition", {"quality"}, 2, {}, {"a composition is needed"}, {}},
      {"every component of the standard's table, neopentane among them",
       {"quality", "--gas", "methane=90,ethane=5,neoC5=1,benzene=1,2-methylpentane=0.5,nitrogen=2.5"}, 0,
       {"neopentane", "benzene", "2-methylpentane"}, {}, {"no AGA 8 component"}},
      {"a misspelling of a name of the table", {"quality", "--gas", "methane=99,benzen=1"}, 2, {},
       {"did you mean 'benzene'"}, {}},
      {"an isomer's formula", {"quality", "--gas", "methane=90,C4H10=10"}, 2, {}, {"name the component"}, {}},
  });
  const Output o = run({"quality", "--json", "--gas", example1, "--gas-uncertainty",
                        "methane=0.0346,ethane=0.0243,propane=0.0148,nitrogen=0.0195,CO2=0.0111"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const json j = parsed(o);
  // The printed values of the example.
  EXPECT_NEAR(j["value"]["dM"].get<double>(), 17.388430, 0.5e-6);
  EXPECT_NEAR(j["value"]["dZ"].get<double>(), 0.99776224, 0.5e-8);
  EXPECT_NEAR(j["value"]["dHcG"].get<double>(), 906.179959, 0.5e-6);
  EXPECT_NEAR(j["u"]["dHcG"].get<double>(), 0.615609872, 0.5e-9);
  EXPECT_NEAR(j["value"]["dHmG"].get<double>(), 52.113961, 0.5e-6);
  EXPECT_NEAR(j["u"]["dHmG"].get<double>(), 0.024301, 0.5e-6);
  EXPECT_NEAR(j["value"]["dHvG"].get<double>(), 38.410611, 0.5e-6);
  EXPECT_NEAR(j["u"]["dHvG"].get<double>(), 0.026267, 0.5e-6);
  EXPECT_EQ(j["status"], "ok");
  EXPECT_EQ(j["units"]["dHvG"], "MJ/m\xC2\xB3");
}

// Names of a gas analysis: C6+ by a stated split, C4 and neoC5 refused with what to write,
// a close misspelling with a suggestion; the same in every reader.
TEST(CliCases, GasAnalysisNames) {
  const std::string split = "47.466/35.34/17.194";
  runCases({
      {"C6+ without a split", {"gas", "--gas", "methane=95,ethane=4.9,C6+=0.1", "-p", "5MPa", "-t", "15C"}, 2, {},
       {"needs a split", "--c6plus-split"}, {}},
      {"C6+ with a split", {"gas", "--gas", "methane=95,ethane=4.9,C6+=0.1", "-p", "5MPa", "-t", "15C", "--c6plus-split",
                            split}, 0, {"n-hexane", "n-heptane", "n-octane"}, {}, {}},
      {"a split that is not 100 %", {"gas", "--gas", "methane=95,ethane=4.9,C6+=0.1", "-p", "5MPa", "-t", "15C",
                                      "--c6plus-split", "50/30/10"}, 2, {}, {"not 100 %"}, {}},
      {"C6+ beside n-hexane", {"gas", "--gas", "methane=95,ethane=4.8,C6=0.1,C6+=0.1", "-p", "5MPa", "-t", "15C",
                               "--c6plus-split", split}, 2, {}, {"given twice"}, {}},
      {"C4", {"gas", "--gas", "methane=95,C4=5", "-p", "5MPa", "-t", "15C"}, 2, {},
       {"isobutane (iC4) or n-butane (nC4)"}, {}},
      {"C6+ column of a batch", {"batch", "-i", kSamples + "/gas_analysis.csv", "-o", "-", "--c6plus-split", split}, 0,
       {",ok,"}, {}, {}},
      {"C6+ column of a batch without a split", {"batch", "-i", kSamples + "/gas_analysis.csv", "-o", "-"}, 2,
       {"needs a split"}, {}, {}},
      {"neoC5", {"gas", "--gas", "methane=95,neoC5=5", "-p", "5MPa", "-t", "15C"}, 2, {},
       {"no AGA 8 component", "isopentane (iC5)"}, {}},
      {"a slip of a letter", {"gas", "--gas", "metane=95,ethane=5", "-p", "5MPa", "-t", "15C"}, 2, {},
       {"did you mean 'methane'"}, {}},
      {"a transposition", {"gas", "--gas", "methane=95,ehtane=5", "-p", "5MPa", "-t", "15C"}, 2, {},
       {"did you mean 'ethane'"}, {}},
      {"nothing close", {"gas", "--gas", "methane=95,unobtainium=5", "-p", "5MPa", "-t", "15C"}, 2, {},
       {"unknown component 'unobtainium'"}, {"did you mean"}},
  });
  // The split as stated: 0.1 % C6+ is 0.047466 % n-hexane, 0.03534 % n-heptane, 0.017194 % n-octane.
  const Output o = run({"gas", "--gas", "methane=95,ethane=4.9,C6+=0.1", "-p", "5MPa", "-t", "15C", "--c6plus-split",
                        split, "--json"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const json x = parsed(o)["input"]["adMixture"];
  EXPECT_NEAR(x["n-hexane"].get<double>(), 0.00047466, 1e-15);
  EXPECT_NEAR(x["n-heptane"].get<double>(), 0.0003534, 1e-15);
  EXPECT_NEAR(x["n-octane"].get<double>(), 0.00017194, 1e-15);
}

namespace {

std::string scratch(const std::string& name, const std::string& text) {
  const std::string path = pelorix::cli_run::tempPath("pelorix_cases_", name);
  pelorix::cli_run::writeFile(path, text);
  return path;
}

// Meter runs of the demonstration meter (bare numbers in the record's units) with a gauge
// pressure and no dPatm column.
const char* const kRunsWithoutAtmosphere =
    "dPf,dTf,dDp,dPipeD,dOrificeD,methane,ethane,nitrogen\n"
    "1.48,15,12.5,259.38,150.25,96.5,1.8,1.7\n"
    "1.60,16,13.0,259.38,150.25,96.5,1.8,1.7\n";

}  // namespace

// A gauge pressure by default is said to be one, with how to write an absolute one; the
// batch's atmospheric pressure serves meter-run rows without dPatm; columns no calculation
// reads are refused, not ignored, and not offered in --help.
TEST(CliCases, MeterRunPressuresAndUnusedFields) {
  const std::string bare = scratch("bare.json", R"({"dPf": "5MPa", "dTf": "15C", "dDp": "12.5kPa", "dPipeD": 259.38,
    "dOrificeD": 150.25, "methane": 96.5, "ethane": 1.8, "nitrogen": 1.7})");
  const std::string factor = scratch("factor.json", R"({"dPf": "5MPa", "dPfType": 1, "dTf": "15C", "dDp": "12.5kPa",
    "dPipeD": 259.38, "dOrificeD": 150.25, "dMeterFactor": 1.002, "methane": 96.5, "ethane": 1.8, "nitrogen": 1.7})");
  const std::string runs = scratch("runs.csv", kRunsWithoutAtmosphere);
  const std::string withFactor = scratch("factor.csv", "dPf,dPfType,dTf,dDp,dPipeD,dOrificeD,dMeterFactor,methane\n"
                                                       "1.48,1,15,12.5,259.38,150.25,,100\n"
                                                       "1.48,1,15,12.5,259.38,150.25,1.002,100\n");
  runCases({
      {"bare MPa with dPfType by default", {"orifice", bare}, 2, {},
       {"read as a gauge pressure", "dPfType defaults to 0", "psia"}, {}},
      {"meter runs without dPatm and no atmosphere", {"batch", "-i", runs, "-o", "-"}, 2, {"dPatm: missing"}, {}, {}},
      {"the batch's atmospheric pressure serves them", {"batch", "-i", runs, "-o", "-", "--atmospheric-pressure",
                                                        "98.1kPa"}, 0, {",ok,"}, {}, {"dPatm: missing"}},
      {"a meter factor in a run file", {"orifice", factor}, 2, {}, {"dMeterFactor", "not used by the calculation"}, {}},
      {"an empty meter factor cell passes, a filled one is refused", {"batch", "-i", withFactor, "-o", "-"}, 2,
       {",ok,", "dMeterFactor: not used by the calculation"}, {}, {}},
      {"batch --help lists no unused column", {"batch", "--help"}, 0, {"dOrificeD"}, {},
       {"dMeterFactor", "dPulseNum", "(not used)"}},
      {"orifice --help lists no unused key", {"orifice", "--help"}, 0, {"dOrificeD"}, {}, {"dMeterFactor"}},
  });
  // The atmosphere given is the dPatm of each row: the rows of a dPatm column give the same output.
  std::string columns = "dPatm,", text = kRunsWithoutAtmosphere;
  for (std::size_t start = text.find('\n') + 1; start < text.size(); start = text.find('\n', start) + 1)
    text.insert(start, "0.0981,");
  const Output withAtm = run({"batch", "-i", runs, "-o", "-", "--atmospheric-pressure", "0.0981MPa"});
  const Output withColumn = run({"batch", "-i", scratch("column.csv", columns + text), "-o", "-"});
  ASSERT_EQ(withAtm.exitCode, 0) << withAtm.err;
  ASSERT_EQ(withColumn.exitCode, 0) << withColumn.err;
  const auto resultsOf = [](const std::string& out, int inputs) {  // the lines without their input cells
    std::vector<std::string> rows;
    for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
      std::size_t cut = start;
      for (int k = 0; k < inputs; ++k) cut = out.find(',', cut) + 1;
      rows.push_back(out.substr(cut, end - cut));
    }
    return rows;
  };
  EXPECT_EQ(resultsOf(withAtm.out, 8), resultsOf(withColumn.out, 9));
}

// The output of a batch keeps the byte-order mark and line ends of its input; --spreadsheet
// asks for both.
TEST(CliCases, BatchMirrorsByteOrderMarkAndLineEnds) {
  std::string lf = kRunsWithoutAtmosphere, crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  struct Mirror {
    const char* name;
    std::string input;
    bool spreadsheet;
    bool bom, crlf;
  } cases[] = {
      {"plain", lf, false, false, false},
      {"spreadsheet's", "\xEF\xBB\xBF" + crlf, false, true, true},
      {"CR LF alone", crlf, false, false, true},
      {"BOM alone", "\xEF\xBB\xBF" + lf, false, true, false},
      {"--spreadsheet", lf, true, true, true},
  };
  for (const Mirror& m : cases) {
    SCOPED_TRACE(m.name);
    const std::string in = scratch("in.csv", m.input), out = pelorix::cli_run::tempPath("pelorix_cases_", "out.csv");
    std::vector<std::string> args = {"batch", "-i", in, "-o", out, "--atmospheric-pressure", "98.1kPa"};
    if (m.spreadsheet) args.push_back("--spreadsheet");
    const Output o = run(args);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const std::string text = pelorix::cli_run::readFile(out);
    EXPECT_EQ(text.compare(0, 3, "\xEF\xBB\xBF") == 0, m.bom);
    std::size_t lines = 0, crlfs = 0;
    for (std::size_t k = 0; k < text.size(); ++k)
      if (text[k] == '\n') ++lines, crlfs += k > 0 && text[k - 1] == '\r';
    EXPECT_EQ(lines, 3u);
    EXPECT_EQ(crlfs, m.crlf ? 3u : 0u);
  }
}
