// The pelorix program run as a user runs it: its JSON output against the library's own
// results for the same inputs, unit suffixes, bad input, and batch files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "FlowCal.h"
#include "NGCal.h"
#include "PelorixMethods.h"
#include "support/cli_run.h"
#include "support/samples.h"

namespace {

using pelorix::sample::demonstrationRun;

using nlohmann::json;

// Both paths come from macros that the build has to define as text, so the tests run the program
// that was just built and don't depend on the working directory.
const std::string kBinary = PELORIX_CLI_BINARY;
const std::string kSamples = PELORIX_CLI_SAMPLES;

constexpr double kPaPerPsi = 6894.757293168361;  // 1 lbf/in²
constexpr double kMmPerInch = 25.4;

using pelorix::cli_run::Output;
using pelorix::cli_run::parsed;
using pelorix::cli_run::readFile;
using pelorix::cli_run::writeFile;

// The name stays at the end of the path. Tests rely on that when they look for "missing.csv:1" or
// "semi.csv" style names in the program's messages.
std::string tempPath(const std::string& name) { return pelorix::cli_run::tempPath("pelorix_cli_", name); }

// Arguments go in one per element, without the program's own name. The tests below read the exit
// code as 0 for a good result, 1 for a doubtful one that is still printed, and 2 for refused
// input.
Output run(const std::vector<std::string>& args) { return pelorix::cli_run::run(kBinary, args); }


// Mole percentages that sum to exactly 100. They have to stay equal to the gas of
// demonstrationRun(), because GasJsonEqualsLibraryResults compares this text's results with that
// record's to the last bits.
const char* const kDemoGas =
    "methane=88.36,nitrogen=0.68,carbon dioxide=1.57,ethane=6.25,propane=2.4,hydrogen=0.04,"
    "isobutane=0.15,n-butane=0.35,isopentane=0.05,n-pentane=0.1,n-hexane=0.01,helium=0.04";

// Both records of one library call: the flow record after the calculation and the gas record that
// was filled along with it.
struct Calculated {
  FlowParSTRUCT flow;
  NGParSTRUCT gas;
};

// Gives the library's own answer for a run. The record is taken by value because OFlowCal writes
// its results into the one it gets, so a caller can reuse its input record.
Calculated calculate(FlowParSTRUCT flow) {
  Calculated c;
  // The struct is an uninitialised local, so it is zeroed before use. The flag has to be set after
  // this, or the memset would clear it again.
  std::memset(&c.gas, 0, sizeof c.gas);
  c.gas.bForceUpdate = 1;
  OFlowCal(&flow, &c.gas);
  c.flow = flow;
  return c;
}

// Pairs a JSON key with the record member it must equal. Nothing but the table ties the two
// together, so a wrong pairing shows up as a failed comparison and not as a compile error.
struct FlowKey {
  const char* name;
  double FlowParSTRUCT::*field;
};
// Converted inputs and results of the flow record.
const FlowKey kFlowKeys[] = {
    {"dPf", &FlowParSTRUCT::dPf},         {"dTf", &FlowParSTRUCT::dTf},
    {"dDp", &FlowParSTRUCT::dDp},         {"dPipeD", &FlowParSTRUCT::dPipeD},
    {"dOrificeD", &FlowParSTRUCT::dOrificeD}, {"dPb_M", &FlowParSTRUCT::dPb_M},
    {"dTb_M", &FlowParSTRUCT::dTb_M},     {"dBeta", &FlowParSTRUCT::dBeta},
    {"dE", &FlowParSTRUCT::dE},           {"dFG", &FlowParSTRUCT::dFG},
    {"dFT", &FlowParSTRUCT::dFT},         {"dFpv", &FlowParSTRUCT::dFpv},
    {"dKappa", &FlowParSTRUCT::dKappa},   {"dDViscosity", &FlowParSTRUCT::dDViscosity},
    {"dDExpCoefficient", &FlowParSTRUCT::dDExpCoefficient}, {"dRnPipe", &FlowParSTRUCT::dRnPipe},
    {"dRoughNessPipe", &FlowParSTRUCT::dRoughNessPipe}, {"dCd", &FlowParSTRUCT::dCd},
    {"dVFlowf", &FlowParSTRUCT::dVFlowf}, {"dVFlowb", &FlowParSTRUCT::dVFlowb},
    {"dMFlowb", &FlowParSTRUCT::dMFlowb}, {"dEFlowb", &FlowParSTRUCT::dEFlowb},
    {"dVelocityFlow", &FlowParSTRUCT::dVelocityFlow},
};

// The same pairing for the gas record. It needs its own type because a pointer to member is bound
// to one struct.
struct GasKey {
  const char* name;
  double NGParSTRUCT::*field;
};
// Holds only members of type double. The integer lStatus can't be listed here and is compared
// separately in expectGasMatches.
const GasKey kGasKeys[] = {
    {"dPb", &NGParSTRUCT::dPb},       {"dTb", &NGParSTRUCT::dTb},     {"dPf", &NGParSTRUCT::dPf},
    {"dTf", &NGParSTRUCT::dTf},       {"dMrx", &NGParSTRUCT::dMrx},   {"dZb", &NGParSTRUCT::dZb},
    {"dZf", &NGParSTRUCT::dZf},       {"dFpv", &NGParSTRUCT::dFpv},   {"dDb", &NGParSTRUCT::dDb},
    {"dDf", &NGParSTRUCT::dDf},       {"dRhob", &NGParSTRUCT::dRhob}, {"dRhof", &NGParSTRUCT::dRhof},
    {"dRD_Ideal", &NGParSTRUCT::dRD_Ideal}, {"dRD_Real", &NGParSTRUCT::dRD_Real},
    {"dHo", &NGParSTRUCT::dHo},       {"dH", &NGParSTRUCT::dH},       {"dS", &NGParSTRUCT::dS},
    {"dCpi", &NGParSTRUCT::dCpi},     {"dCp", &NGParSTRUCT::dCp},     {"dCv", &NGParSTRUCT::dCv},
    {"dk", &NGParSTRUCT::dk},         {"dKappa", &NGParSTRUCT::dKappa}, {"dSOS", &NGParSTRUCT::dSOS},
    {"dCstar", &NGParSTRUCT::dCstar}, {"dHhvMol", &NGParSTRUCT::dHhvMol}, {"dLhvMol", &NGParSTRUCT::dLhvMol},
};

// Relative agreement; 0 asks for the same double (up to 4 units in the last place).
void expectClose(double got, double want, double rel, const std::string& what) {
  // Zero is a marker for the strict comparison, not a tolerance. With any other value the
  // allowance scales with the expected result: 1e-12 on 1578100 allows about 1.6e-6. An expected
  // value of 0 then leaves no allowance at all.
  if (rel == 0.0)
    EXPECT_DOUBLE_EQ(got, want) << what;
  else
    EXPECT_NEAR(got, want, rel * std::fabs(want)) << what;
}

// Walks the key table so that each listed field is compared. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void expectFlowMatches(const json& flow, const FlowParSTRUCT& want, double rel) {
  for (const FlowKey& k : kFlowKeys) {
    // The key has to be known to exist first: reading a missing key from a const json object with
    // [] is undefined behaviour.
    ASSERT_TRUE(flow.contains(k.name)) << k.name;
    // get<double>() throws on a JSON null, so a field written as null fails the test here instead
    // of being read as 0.
    expectClose(flow[k.name].get<double>(), want.*k.field, rel, std::string("flow.") + k.name);
  }
}

// Works like expectFlowMatches for the gas record and adds the status, which is an integer and so
// compared exactly.
void expectGasMatches(const json& gas, const NGParSTRUCT& want, double rel) {
  for (const GasKey& k : kGasKeys) {
    ASSERT_TRUE(gas.contains(k.name)) << k.name;
    expectClose(gas[k.name].get<double>(), want.*k.field, rel, std::string("gas.") + k.name);
  }
  EXPECT_EQ(gas["lStatus"].get<long>(), want.lStatus);
}

std::string sample(const char* name) { return kSamples + "/" + name; }

// The strictest check of the program: the same inputs through the command line and through
// OFlowCal must give the same doubles, which also requires the JSON to carry enough digits to
// restore them.
TEST(Cli, OrificeJsonEqualsLibraryResults) {
  // The methods are named because the command line defaults to the exact ones, while OFlowCal,
  // which supplies the expected values, uses those of the fixed entry points.
  const Output o = run({"orifice", "--input", sample("demo_run.json"), "--json", "--methods", "aga10"});
  // ASSERT stops the test here with the program's message, before the output of a failed run is
  // parsed as JSON.
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const json j = parsed(o);
  const Calculated want = calculate(demonstrationRun());
  expectFlowMatches(j["flow"], want.flow, 0.0);
  expectGasMatches(j["gas"], want.gas, 0.0);
  EXPECT_TRUE(j["flags"].empty()) << j["flags"].dump();
  EXPECT_EQ(j["status"], "normal");

  // Converted inputs and coefficients of the demonstration as the standard's road gives them.
  EXPECT_EQ(j["flow"]["dPf"], 1578100.0);
  // Pressures are converted to Pa: 12.5 kPa becomes 12500. The static pressure above is the gauge
  // reading plus the atmosphere, 1.48 + 0.0981 = 1.5781 MPa.
  EXPECT_EQ(j["flow"]["dDp"], 12500.0);
  // 15 °C plus 273.15. The sum may be off in the last bits, hence a tolerance where the
  // neighbouring values are compared exactly.
  EXPECT_NEAR(j["flow"]["dTf"].get<double>(), 288.15, 1e-9);
  // The record's diameters are not the ones put in: 259.38 became 259.37 and, on the next line,
  // 150.25 became 150.24.
  EXPECT_EQ(j["flow"]["dPipeD"], 259.37);
  EXPECT_EQ(j["flow"]["dOrificeD"], 150.24);
  // The ratio follows the converted diameters: 150.24 / 259.37 = 0.57925, which gives 0.5792 to
  // four places. The diameters as entered would round to 0.5793.
  EXPECT_EQ(j["flow"]["dBeta"], 0.5792);
  // Agrees with 1 / sqrt(1 - beta^4) for beta 0.5792: beta^4 is 0.1125, the root 0.9421 and its
  // inverse 1.0615.
  EXPECT_EQ(j["flow"]["dE"], 1.0615);
  EXPECT_EQ(j["flow"]["dFT"], 1.0086);
  EXPECT_EQ(j["flow"]["dRoughNessPipe"], 1.0);
  // The escapes are the UTF-8 bytes of the superscript three, so the comparison doesn't depend on
  // how the compiler reads the source file.
  EXPECT_EQ(j["units"]["flow"]["dVFlowb"], "m\xC2\xB3/s");
}

// Looks for the texts anywhere in the output, so the table may change its layout but not drop a
// name, a unit or the line about the flags.
TEST(Cli, OrificeTableStatesUnits) {
  const Output o = run({"orifice", "--input", sample("demo_run.json")});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  for (const char* text : {"dVFlowb", "m\xC2\xB3/s", "dMFlowb", "kg/s", "dEFlowb", "MJ/s", "1578100", "Pa",
                           "lStatus", "normal", "Range flags: none"})
    EXPECT_NE(o.out.find(text), std::string::npos) << text;
}

// Two sample files describe the same run, one with bare numbers and one with units. Both have to
// lead to the same flow record, apart from the rounding of the unit conversions.
TEST(Cli, UnitSuffixesInRunFile) {
  const Output bare = run({"orifice", "--input", sample("demo_run.json"), "--json"});
  const Output units = run({"orifice", "--input", sample("demo_run_units.json"), "--json"});
  ASSERT_EQ(units.exitCode, 0) << units.err;
  const json a = parsed(bare), b = parsed(units);
  for (const FlowKey& k : kFlowKeys)
    expectClose(b["flow"][k.name].get<double>(), a["flow"][k.name].get<double>(), 1e-12, k.name);
  // The echoed input is stated in the record's own units, not in those of the file: MPa for
  // pressures, kPa for the differential, °C, mm and mole percent.
  EXPECT_NEAR(b["input"]["dPf"].get<double>(), 1.48, 1e-15);
  EXPECT_NEAR(b["input"]["dPatm"].get<double>(), 0.0981, 1e-15);
  EXPECT_NEAR(b["input"]["dDp"].get<double>(), 12.5, 1e-12);
  EXPECT_NEAR(b["input"]["dTf"].get<double>(), 15.0, 1e-12);
  EXPECT_NEAR(b["input"]["dPipeD"].get<double>(), 259.38, 1e-12);
  EXPECT_NEAR(b["input"]["dOrificeD"].get<double>(), 150.25, 1e-12);
  EXPECT_NEAR(b["input"]["dNG_Compents"]["helium"].get<double>(), 0.04, 1e-15);
}

TEST(Cli, GasJsonEqualsLibraryResults) {
  const Output o = run({"gas", "--gas", kDemoGas, "--pressure", "1578100Pa", "--temperature", "288.15K", "--json",
                        "--methods", "aga10"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const json j = parsed(o);

  // The record is built by hand and not taken from OFlowCal, because the gas command has no meter
  // run and its results have to equal those of Crit alone.
  NGParSTRUCT gas;
  std::memset(&gas, 0, sizeof gas);
  const FlowParSTRUCT demo = demonstrationRun();
  // The run record holds percentages and the gas record mole fractions: 88.36 becomes 0.8836. The
  // comparison below is strict, so this division should stay as it is.
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) gas.adMixture[i] = demo.dNG_Compents[i] / 100.0;
  gas.bForceUpdate = 1;
  // The command line gives no reference condition, so this also pins its default: code 0 with
  // 101325 Pa and 293.15 K, which is 20 °C.
  gas.dCbtj = 0;
  gas.dPb = 101325.0;
  gas.dTb = 293.15;
  gas.dPf = 1578100.0;
  gas.dTf = 288.15;
  Crit(&gas, 0.0);
  // Strict equality is possible because the pressure and temperature were given in Pa and K, the
  // units of the gas record.
  expectGasMatches(j["gas"], gas, 0.0);
  EXPECT_TRUE(j["flags"].empty()) << j["flags"].dump();

  // The same gas from a file and with the short option names must give the very same numbers.
  const Output file = run({"gas", "--gas-file", sample("demo_gas.json"), "-p", "1578100Pa", "-t", "288.15K", "--json",
                           "--methods", "aga10"});
  ASSERT_EQ(file.exitCode, 0) << file.err;
  expectGasMatches(parsed(file)["gas"], gas, 0.0);
}

// One state written in several units has to give one result. The reference is the run in Pa and K,
// against which the others may differ only by conversion rounding.
TEST(Cli, GasUnitSuffixes) {
  const Output ref = run({"gas", "--gas", kDemoGas, "-p", "1578100Pa", "-t", "288.15K", "--json"});
  ASSERT_EQ(ref.exitCode, 0) << ref.err;
  const json want = parsed(ref);
  // Each pair is 1578100 Pa and 288.15 K; 59 °F is (59 - 32) * 5 / 9 = 15 °C. The pairs also cover
  // a space before the unit. The last literal is split before the C because C is a hexadecimal
  // digit and would otherwise be read as part of the escape.
  const std::vector<std::pair<std::string, std::string>> same = {
      {"1.5781MPa", "15C"}, {"1578.1kPa", "59F"}, {"15.781 bar", "288.15K"}, {"15781hPa", "15 \xC2\xB0" "C"}};
  for (const auto& [p, t] : same) {
    SCOPED_TRACE(p + " " + t);
    const Output o = run({"gas", "--gas", kDemoGas, "-p", p, "-t", t, "--json"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const json j = parsed(o);
    for (const GasKey& k : kGasKeys)
      expectClose(j["gas"][k.name].get<double>(), want["gas"][k.name].get<double>(), 1e-12, k.name);
  }
  // A plain psi is expected to be taken as absolute here, with no atmosphere added: 228.9 psi is
  // about 1578209.94 Pa.
  const Output psi = run({"gas", "--gas", kDemoGas, "-p", "228.9psi", "-t", "288.15K", "--json"});
  ASSERT_EQ(psi.exitCode, 0) << psi.err;
  EXPECT_NEAR(parsed(psi)["gas"]["dPf"].get<double>(), 228.9 * kPaPerPsi, 1e-6);
}

// Exit 1 means that the numbers are there but lie outside a range the methods cover. The test goes
// through a meter run, a gas and a batch, then a case that only earns a note.
TEST(Cli, DoubtfulResultExitsOneAndIsPrinted) {
  json run_ = json::parse(readFile(sample("demo_run.json")));
  // The pipe keeps its 259.38 mm, so 200 / 259.38 = 0.771.
  run_["dOrificeD"] = 200.0;  // beta 0.77
  const std::string path = tempPath("run.json");
  writeFile(path, run_.dump());
  const Output o = run({"orifice", "--input", path, "--json"});
  std::remove(path.c_str());
  EXPECT_EQ(o.exitCode, 1) << o.err;
  const json j = parsed(o);
  // Exactly one flag is required, so a change that makes this run doubtful for a second reason is
  // noticed too. The ASSERT also protects the access to the first element below.
  ASSERT_EQ(j["flags"].size(), 1u) << j["flags"].dump();
  EXPECT_EQ(j["flags"][0]["code"], "beta_range");
  // The flow is still calculated and printed; a flag doesn't withhold it.
  EXPECT_GT(j["flow"]["dVFlowb"].get<double>(), 0.0);

  const Output gas = run({"gas", "--gas", "methane=99,oxygen=1", "-p", "1MPa", "-t", "15C", "--json"});
  EXPECT_EQ(gas.exitCode, 1) << gas.err;
  EXPECT_EQ(parsed(gas)["flags"][0]["code"], "oxygen_range");

  // A batch with a doubtful row exits 1 and still writes every row.
  const std::string csv = tempPath("runs.csv"), out = tempPath("out.csv");
  // The header has stray spaces around its names, which must not matter. The two rows differ only
  // in the orifice: 150.25 gives a ratio of 0.579 and stays in range, 200 gives 0.771 and does
  // not.
  writeFile(csv,
            " dPatm , dPf ,dDp,dTf,dPipeD,dOrificeD,methane\n"
            "0.1,1.5,12.5,15,259.38,150.25,100\n"
            "0.1,1.5,12.5,15,259.38,200,100\n");
  const Output batch = run({"batch", "--input", csv, "--output", out});
  EXPECT_EQ(batch.exitCode, 1) << batch.err;
  const std::string results = readFile(out);
  // The flags cell stands directly before the outcome cell, so the doubtful row reads
  // beta_range,doubtful and the good row, searched for next, has an empty flags cell before ok.
  EXPECT_NE(results.find(",beta_range,doubtful,"), std::string::npos) << results;
  EXPECT_NE(results.find(",,ok,"), std::string::npos) << results;
  std::remove(csv.c_str());
  std::remove(out.c_str());

  // Outside the range of lowest uncertainty only: a note, not a doubtful result.
  const Output cold = run({"gas", "--gas", kDemoGas, "-p", "1MPa", "-t", "-10C", "--json"});
  // The flag is present although the exit code is 0, so a script can't take an empty flag list and
  // a zero exit code as the same thing.
  EXPECT_EQ(cold.exitCode, 0) << cold.err;
  EXPECT_EQ(parsed(cold)["flags"][0]["code"], "temperature_uncertainty");
}

// One refused command line. The name only labels a failure, and an empty list of mentions still
// requires exit 2, an empty stdout and some message.
struct BadCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> mentions;  // texts the message must name
};

// A run file derived from the demonstration with one key changed or removed.
std::string runFileWith(const std::string& key, const json* value) {
  // Starts from the valid demonstration so that the one change is the only possible cause of a
  // refusal. A null pointer removes the key; any other value replaces or adds it.
  json j = json::parse(readFile(sample("demo_run.json")));
  if (value)
    j[key] = *value;
  else
    j.erase(key);
  // The file is named after the key, so two cases in one test must not use the same key: the files
  // are all written while the case table is built, and the later one would replace the earlier.
  const std::string path = tempPath(key + ".json");
  writeFile(path, j.dump());
  return path;
}

// Each way of giving bad input has to end with exit 2, print no result and name the option, key or
// column at fault.
TEST(Cli, BadInputExitsTwoNamingTheCulprit) {
  const json text = "abc", boolean = true, unit = "12.5 furlongs", negative = -1.0, shared = 1.0;
  const std::string badJson = tempPath("bad.json");
  // The object is cut off after a comma, so the text is not valid JSON.
  writeFile(badJson, "{\"dPf\": 1.48,");
  const std::string badCsv = tempPath("missing.csv");
  writeFile(badCsv, "dPf,dTf,dDp,dPipeD,methane\n1,15,12.5,259.38,100\n");
  const std::string unknownCsv = tempPath("unknown.csv");
  // The misspelt component is 0 in the only row. It must be refused all the same, since a column
  // is judged by its name and not by its values.
  writeFile(unknownCsv, "dPf,dTf,dDp,dPipeD,dOrificeD,methane,metane\n1,15,12.5,259.38,150,100,0\n");
  const std::string out = tempPath("out.csv");

  json withShared = json::parse(readFile(sample("demo_run.json")));
  // C4H10 is the formula of both isobutane and n-butane, so it can't say which component is meant.
  // The value doesn't matter.
  withShared["C4H10"] = shared;
  const std::string sharedPath = tempPath("shared.json");
  writeFile(sharedPath, withShared.dump());

  // Each entry is a label, the arguments and the texts that stderr has to contain. The calls to
  // runFileWith write their files while this table is built, so each file exists before the first
  // run.
  const std::vector<BadCase> cases = {
      {"NoCommand", {}, {}},
      {"UnknownCommand", {"flow"}, {"flow"}},
      {"GasUnknownComponent", {"gas", "--gas", "metane=100", "-p", "1e6Pa", "-t", "288K"}, {"--gas", "metane"}},
      {"GasSharedFormula", {"gas", "--gas", "C4H10=1,methane=99", "-p", "1e6Pa", "-t", "288K"}, {"C4H10"}},
      {"GasBadNumber", {"gas", "--gas", "methane=abc", "-p", "1e6Pa", "-t", "288K"}, {"methane", "abc"}},
      {"GasNotAPair", {"gas", "--gas", "methane", "-p", "1e6Pa", "-t", "288K"}, {"--gas", "methane"}},
      {"GasBadPressure", {"gas", "--gas", "methane=100", "-p", "1,5MPa", "-t", "288K"}, {"--pressure", "1,5MPa"}},
      {"GasUnknownUnit", {"gas", "--gas", "methane=100", "-p", "1e6Pa", "-t", "288X"}, {"--temperature", "X"}},
      {"GasWrongKindOfUnit", {"gas", "--gas", "methane=100", "-p", "1e6mm", "-t", "288K"}, {"--pressure", "mm"}},
      {"GasBelowAbsoluteZero", {"gas", "--gas", "methane=100", "-p", "1e6Pa", "--temperature=-300C"}, {"--temperature"}},
      {"GasMissingPressure", {"gas", "--gas", "methane=100", "-t", "288K"}, {"--pressure"}},
      {"GasMissingComposition", {"gas", "-p", "1e6Pa", "-t", "288K"}, {"--gas"}},
      {"GasBadCode", {"gas", "--gas", "methane=100", "-p", "1e6Pa", "-t", "288K", "-r", "1.5"}, {"--reference", "1.5"}},
      {"GasCodeNeedsBase", {"gas", "--gas", "methane=100", "-p", "1e6Pa", "-t", "288K", "-r", "3"}, {"--base-pressure"}},
      {"GasNaN", {"gas", "--gas", "methane=100", "-p", "nan", "-t", "288K"}, {"--pressure", "nan"}},
      {"GasFileMissing", {"gas", "--gas-file", "/nonexistent/gas.json", "-p", "1e6Pa", "-t", "288K"},
       {"--gas-file", "/nonexistent/gas.json"}},
      {"OrificeFileMissing", {"orifice", "--input", "/nonexistent/run.json"}, {"--input", "/nonexistent/run.json"}},
      {"OrificeNotJson", {"orifice", "--input", badJson}, {"JSON"}},
      {"OrificeUnknownKey", {"orifice", "--input", runFileWith("dPfx", &shared)}, {"dPfx"}},
      {"OrificeSharedFormula", {"orifice", "--input", sharedPath}, {"C4H10"}},
      {"OrificeBadValue", {"orifice", "--input", runFileWith("dPf", &text)}, {"dPf", "abc"}},
      {"OrificeBadType", {"orifice", "--input", runFileWith("dTf", &boolean)}, {"dTf"}},
      {"OrificeBadUnit", {"orifice", "--input", runFileWith("dDp", &unit)}, {"dDp", "furlongs"}},
      {"OrificeBadCode", {"orifice", "--input", runFileWith("dPtmode", &text)}, {"dPtmode"}},
      {"OrificeNegativeDiameter", {"orifice", "--input", runFileWith("dPipeD", &negative)}, {"dPipeD"}},
      {"OrificeMissingField", {"orifice", "--input", runFileWith("dOrificeD", nullptr)}, {"dOrificeD", "missing"}},
      {"OrificeGaugeWithoutAtmosphere", {"orifice", "--input", runFileWith("dPatm", nullptr)}, {"dPatm"}},
      {"OrificeMissingInput", {"orifice"}, {"--input"}},
      {"BatchMissingColumn", {"batch", "--input", badCsv, "--output", out}, {"missing.csv:1", "dOrificeD"}},
      {"BatchUnknownColumn", {"batch", "--input", unknownCsv, "--output", out}, {"unknown.csv:1", "metane"}},
      {"BatchNegativeJobs", {"batch", "--input", sample("runs_bad_rows.csv"), "--output", out, "--jobs", "-2"},
       {"--jobs"}},
      {"BatchMissingOutput", {"batch", "--input", sample("runs_bad_rows.csv")}, {"--output"}},
      {"BatchUnwritableOutput", {"batch", "--input", sample("runs_bad_rows.csv"), "--output", "/nonexistent/o.csv"},
       {"--output", "/nonexistent/o.csv"}},
  };
  for (const BadCase& c : cases) {
    // Adds the label to every failure message in this pass, which is the only way to tell which
    // entry failed.
    SCOPED_TRACE(c.name);
    const Output o = run(c.args);
    EXPECT_EQ(o.exitCode, 2) << o.err;
    // A script that reads stdout must not find half a result there when the input was refused.
    EXPECT_TRUE(o.out.empty()) << "nothing is calculated from bad input:\n" << o.out;
    EXPECT_FALSE(o.err.empty());
    for (const std::string& m : c.mentions) EXPECT_NE(o.err.find(m), std::string::npos) << m << " in:\n" << o.err;
  }
}

// Records of a CSV text (quoted cells may hold commas, quotes and newlines).
std::vector<std::vector<std::string>> readCsv(const std::string& text) {
  // Starts with one open record. A record's last cell is stored when its newline is reached, so
  // the text has to end with a newline for the last cell to count.
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one, and the increment skips the second: "a
      // ""b""" gives a "b". The bounds test keeps a quote at the very end of the text from reading
      // past it.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') cell += text[++i];
      else if (c == '"') quoted = false;
      else cell += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(std::move(cell));
      // A moved-from string is valid but its content is unspecified, so it is emptied before the
      // next cell is collected.
      cell.clear();
    } else if (c == '\n') {
      rows.back().push_back(std::move(cell));
      cell.clear();
      // Each newline opens a new record, even the last one in the text, which leaves an empty
      // record behind.
      rows.emplace_back();
    } else {
      cell += c;
    }
  }
  // Drops the record opened by the final newline. A blank line inside the text is different: it
  // has one empty cell, so it stays, and BatchKeepsBadRowsInOrder filters it out itself.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// Looks a column up by its full header text, unit included, so the tests don't depend on the
// column order.
std::size_t column(const std::vector<std::string>& header, const std::string& name) {
  for (std::size_t k = 0; k < header.size(); ++k)
    if (header[k] == name) return k;
  // Marks the test as failed without stopping it. The index 0 returned afterwards keeps the
  // caller's access valid as long as the row has a cell.
  ADD_FAILURE() << "no column " << name;
  return 0;
}

// A refused row must not shift or lose its neighbours. The test checks the output row by row
// against the input, then the messages, then the calculated numbers.
TEST(Cli, BatchKeepsBadRowsInOrder) {
  const std::string out = tempPath("results.csv");
  // Three jobs for eight runs, so rows are handed to several workers and have to be put back in
  // order.
  const Output o = run({"batch", "--input", sample("runs_bad_rows.csv"), "--output", out, "--jobs", "3"});
  EXPECT_EQ(o.exitCode, 2) << o.err;
  const auto in = readCsv(readFile(sample("runs_bad_rows.csv")));
  const auto rows = readCsv(readFile(out));
  std::remove(out.c_str());
  // The checks below index up to row 8, so the count has to be certain first.
  ASSERT_EQ(rows.size(), 9u);  // header and the 8 runs; the blank line is no run
  const auto& header = rows[0];
  // A refused row is still filled up to the full width, even the one whose input has only 7
  // fields.
  for (const auto& r : rows) ASSERT_EQ(r.size(), header.size());
  const std::size_t nIn = in[0].size();
  const std::size_t error = column(header, "error"), outcome = column(header, "outcome");
  const std::size_t vflowb = column(header, "flow.dVFlowb [m\xC2\xB3/s]");

  // Input rows without the blank line, in order; each output row starts with its inputs.
  std::vector<std::vector<std::string>> runs;
  // Starts after the header. readCsv returns a blank line as a record with one empty cell, which
  // is what the condition filters out.
  for (std::size_t k = 1; k < in.size(); ++k)
    if (!(in[k].size() == 1 && in[k][0].empty())) runs.push_back(in[k]);
  ASSERT_EQ(runs.size(), 8u);
  // Goes only as far as a run has fields, since one input row is too short. The offset of 1 skips
  // the output header.
  for (std::size_t k = 0; k < runs.size(); ++k)
    for (std::size_t c = 0; c < runs[k].size() && c < nIn; ++c) EXPECT_EQ(rows[k + 1][c], runs[k][c]) << k << "," << c;

  // Row numbers count the output's records after its header. The error text is only the expected
  // beginning of the cell.
  const struct {
    std::size_t row;
    const char* error;  // "" for a calculated row
  } expected[] = {{1, ""}, {2, "dPf"}, {3, "dPf"}, {4, ""}, {5, "expected 24 fields, found 7"},
                  {6, ""}, {7, "dTf"}, {8, ""}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.row);
    const auto& r = rows[e.row];
    if (*e.error) {
      EXPECT_EQ(r[outcome], "error");
      // rfind with position 0 tests whether the cell begins with the text, so the field name has
      // to come first in the message.
      EXPECT_EQ(r[error].rfind(e.error, 0), 0u) << r[error];
      // A refused row leaves its results empty; a 0 could be taken for a measured flow.
      EXPECT_TRUE(r[vflowb].empty());
    } else {
      EXPECT_NE(r[outcome], "error") << r[error];
      EXPECT_TRUE(r[error].empty()) << r[error];
    }
  }
  // stderr names the file's line numbers, in order.
  std::size_t at = 0;
  for (const char* line : {"runs_bad_rows.csv:3: dPf", "runs_bad_rows.csv:4: dPf", "runs_bad_rows.csv:7: expected",
                           "runs_bad_rows.csv:9: dTf"}) {
    const std::size_t p = o.err.find(line, at);
    EXPECT_NE(p, std::string::npos) << line << " in:\n" << o.err;
    // The next search begins at this hit, so messages in the wrong order would not be found.
    if (p != std::string::npos) at = p;
  }

  // Calculated rows equal the library's results for the same inputs, units converted.
  const Calculated demo = calculate(demonstrationRun());
  // The first row is the demonstration run, so its cell has to restore the library's double.
  EXPECT_DOUBLE_EQ(std::stod(rows[1][vflowb]), demo.flow.dVFlowb);
  // The last row states its readings in US units. Here they are converted by hand into the
  // record's units: 700 psi is 4.826 MPa, 60 °F is 15.556 °C, 10.02 in is 254.508 mm and 5 in is
  // 127 mm.
  FlowParSTRUCT imperial = demonstrationRun();
  imperial.dPf = 700 * kPaPerPsi / 1e6;
  imperial.dDp = 20.0;
  imperial.dTf = (60.0 - 32.0) * 5.0 / 9.0;
  imperial.dPipeD = 10.02 * kMmPerInch;
  imperial.dOrificeD = 5 * kMmPerInch;
  imperial.dPtmode = 2;
  const Calculated want = calculate(imperial);
  EXPECT_NEAR(std::stod(rows[8][vflowb]), want.flow.dVFlowb, 1e-12 * want.flow.dVFlowb);
  EXPECT_NEAR(std::stod(rows[8][column(header, "flow.dPf [Pa]")]), want.flow.dPf, 1e-6);
}

// Runs the same 240 rows with 1, 4 and 16 jobs and compares the output files as whole texts, so
// row order and every digit have to agree.
TEST(Cli, BatchOutputIsTheSameForAnyNumberOfJobs) {
  std::string csv = "dPatm,dPf,dDp,dTf,dPipeD,dOrificeD,methane,ethane,nitrogen\n";
  const int kRows = 240;
  // The inputs cycle with different periods so that the rows differ. Methane falls as nitrogen
  // rises, and with 4 % ethane the sum is always 94 + 4 + 2 = 100, so no row is refused for its
  // composition.
  for (int k = 0; k < kRows; ++k)
    csv += "0.1," + std::to_string(0.5 + 0.02 * k) + "," + std::to_string(5 + k % 40) + "," +
           std::to_string(-5 + k % 30) + ",202.72,101.6," + std::to_string(94 - k % 7) + ",4," +
           std::to_string(2 + k % 7) + "\n";
  const std::string input = tempPath("runs.csv");
  writeFile(input, csv);
  std::vector<std::string> outputs;
  for (const char* jobs : {"1", "4", "16"}) {
    const std::string out = tempPath(std::string("out") + jobs + ".csv");
    const Output o = run({"batch", "--input", input, "--output", out, "--jobs", jobs, "--json"});
    // Some of the generated rows may be doubtful, which is exit 1 and acceptable here; none may be
    // refused.
    EXPECT_NE(o.exitCode, 2) << o.err;
    EXPECT_EQ(parsed(o)["rows"], kRows);
    outputs.push_back(readFile(out));
    std::remove(out.c_str());
  }
  std::remove(input.c_str());
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_EQ(outputs[0], outputs[2]);
  const auto rows = readCsv(outputs[2]);
  ASSERT_EQ(rows.size(), kRows + 1u);
  // Column 1 is dPf, which grows by 0.02 with each row and so identifies the input row. The cell
  // must repeat the input's text.
  for (int k = 0; k < kRows; ++k) EXPECT_EQ(rows[k + 1][1], std::to_string(0.5 + 0.02 * k)) << k;
}

}  // namespace

namespace {

// A file in the test's temporary directory, removed with the object.
struct TempFile {
  // Also the argument for the command line. An object must outlive the run that reads it: when it
  // goes, the file goes.
  std::string path;
  TempFile(const std::string& name, const std::string& text) : path(tempPath(name)) { writeFile(path, text); }
  ~TempFile() { std::remove(path.c_str()); }
};

// Edits the demonstration as text and not as JSON, because the tests need files that a JSON object
// can't hold, such as the number 1e400 or the same key twice. It also keeps the line numbers that
// the messages are checked against.
std::string demoRunWith(const std::string& key, const std::string& rawValue) {
  std::string text = readFile(sample("demo_run.json"));
  // Finds the first place where the quoted key is directly followed by a colon. It doesn't look at
  // nesting, so a component inside dNG_Compents is found the same way.
  const std::size_t at = text.find("\"" + key + "\":");
  // An unknown key gives back the valid demonstration unchanged, and a test that expects a refusal
  // then fails.
  if (at == std::string::npos) return text;
  // The old value ends at the next comma or line end, so this suits plain values but not lists,
  // objects or strings with a comma. With 12.5, "dDp": 3 as the new value, the line holds the key
  // dDp twice.
  const std::size_t start = text.find(':', at) + 1, end = text.find_first_of(",\n", start);
  return text.substr(0, start) + " " + rawValue + text.substr(end);
}

// No library diagnostic (GBK text) and no raw control byte reaches the terminal.
void expectCleanText(const std::string& err) {
  // The byte is read as unsigned so that UTF-8 text, whose bytes lie above 0x7F, passes; as a
  // signed char it would be negative and fail. Of the control bytes below 0x20 only the newline is
  // allowed, so a tab fails too.
  for (unsigned char c : err) EXPECT_TRUE(c >= 0x20 || c == '\n') << "control byte " << int(c) << " in:\n" << err;
  EXPECT_EQ(err.find("\xCE\xB4\xD6\xAA"), std::string::npos) << err;  // GBK of the diagnostics' first word
}

// Counts newlines, so a last line without one is not counted.
std::size_t lineCount(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// Header and row each end with a newline and can simply be joined. The row's composition is 90 + 6
// + 4 = 100, so it is accepted as it stands.
const char* const kRunHeader = "dPatm,dPf,dDp,dTf,dPipeD,dOrificeD,methane,ethane,nitrogen\n";
const char* const kRunRow = "0.1,1.5,12.5,15,259.38,150.25,90,6,4\n";

// The command line computes by the exact methods unless --methods aga10 asks for those of
// the fixed entry points, and names the methods in its JSON output.
TEST(CliMethods, GasDefaultsToTheExactMethods) {
  NGParSTRUCT gas = pelorix::sample::demonstrationGas();
  gas.bForceUpdate = 1;
  // The expected values come from GasCal with the exact methods chosen explicitly, while the
  // command line below names no method. Agreement shows that these are its defaults.
  GasCal(&gas, 0.0, {PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL}, nullptr);
  const json exact = parsed(run({"gas", "--gas", kDemoGas, "-p", "1578100Pa", "-t", "288.15K", "--json"}));
  expectGasMatches(exact["gas"], gas, 0.0);
  // The two methods give C* values about 1.4e-4 apart, while the tolerance is only half a unit of
  // the seventh decimal. A mix-up of the methods can't pass.
  EXPECT_NEAR(exact["gas"]["dCstar"].get<double>(), 0.6795595, 5.1e-8);
  // Compares the whole object, so an extra entry would fail as well: without --eos the equation of
  // state is not listed.
  EXPECT_EQ(exact["methods"], json({{"properties", "exact"}, {"cstar", "exact"}}));

  const json aga10 = parsed(
      run({"gas", "--gas", kDemoGas, "-p", "1578100Pa", "-t", "288.15K", "--json", "--methods", "aga10"}));
  EXPECT_NEAR(aga10["gas"]["dCstar"].get<double>(), 0.6796994, 5.1e-8);
  EXPECT_EQ(aga10["methods"], json({{"properties", "quadrature"}, {"cstar", "search"}}));
  EXPECT_EQ(run({"gas", "--gas", kDemoGas, "-p", "1MPa", "-t", "15C", "--methods", "fast"}).exitCode, 2);
}

// The flows are those of OFlowCal with either method; only the gas properties and C* differ.
TEST(CliMethods, OrificeFlowsDoNotDependOnTheMethods) {
  const json exact = parsed(run({"orifice", "--input", sample("demo_run.json"), "--json"}));
  const json aga10 = parsed(run({"orifice", "--input", sample("demo_run.json"), "--json", "--methods", "aga10"}));
  // One expected record serves both runs, since OFlowCal takes no choice of methods.
  const Calculated want = calculate(demonstrationRun());
  expectFlowMatches(exact["flow"], want.flow, 0.0);
  expectFlowMatches(aga10["flow"], want.flow, 0.0);
  EXPECT_EQ(exact["methods"]["cstar"], "exact");
  EXPECT_NEAR(exact["gas"]["dCstar"].get<double>(), 0.6795595, 5.1e-8);
}

// A batch of meter runs computes C* only when asked: without --cstar its column is empty and
// the flows are the same.
TEST(CliMethods, BatchComputesCstarOnlyWhenAsked) {
  const std::string plain = tempPath("plain.csv"), withCstar = tempPath("cstar.csv");
  const Output a = run({"batch", "--input", sample("demo_runs.csv"), "--output", plain, "--json"});
  const Output b = run({"batch", "--input", sample("demo_runs.csv"), "--output", withCstar, "--cstar"});
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ASSERT_EQ(b.exitCode, 0) << b.err;
  // Without --cstar the summary has to say that no C* was computed, not name a method that was
  // never used.
  EXPECT_EQ(parsed(a)["methods"], json({{"properties", "exact"}, {"cstar", "none"}}));
  const auto rowsA = readCsv(readFile(plain)), rowsB = readCsv(readFile(withCstar));
  std::remove(plain.c_str());
  std::remove(withCstar.c_str());
  ASSERT_EQ(rowsA.size(), rowsB.size());
  const std::size_t cstar = column(rowsA[0], "gas.dCstar");
  const std::size_t flow = column(rowsA[0], "flow.dVFlowb [m\xC2\xB3/s]");
  for (std::size_t r = 1; r + 1 < rowsA.size(); ++r) {
    // An empty cell, not 0, so a value that was not computed can't be mistaken for a result.
    EXPECT_EQ(rowsA[r][cstar], "") << r;
    // A wide band that only shows that a plausible C* was written; its exact value is checked in
    // the gas tests.
    EXPECT_NEAR(std::stod(rowsB[r][cstar]), 0.68, 0.05) << r;
    // Compares the cells as text, so computing C* must not change a single digit of the flow.
    EXPECT_EQ(rowsA[r][flow], rowsB[r][flow]) << r;
  }
}

}  // namespace

// Hostile files: each refused with exit 2, a message naming file, line and field, nothing
// garbled on the terminal; a batch keeps one output row per input line.
TEST(Cli, HostileFilesAreBadInput) {
  // 2 to the power 20 nines, 1048576 bytes, the size that the message for huge_cell.csv has to
  // state.
  const std::string big(1 << 20, '9');
  // One faulty file for each entry. With batch false it goes to the orifice command, where
  // outputLines has no meaning; a batch with outputLines 0 is refused at its header, and the
  // output file is not checked.
  const struct {
    const char* name;
    std::string content;
    bool batch;
    std::vector<std::string> mentions;
    std::size_t outputLines;  // batch: lines of the output file, header included
  } cases[] = {
      {"number_beyond_double.json", demoRunWith("dPf", "1e400"), false, {"number_beyond_double.json:4: dPf", "range"}, 0},
      {"negative_beyond_double.json", demoRunWith("dTf", "-1e400"), false, {":7: dTf"}, 0},
      {"duplicate_key.json", demoRunWith("dDp", "12.5, \"dDp\": 3"), false, {"line 6: key 'dDp' given twice"}, 0},
      {"duplicate_component.json", demoRunWith("methane", "88.36, \"methane\": 1"), false, {"'methane' given twice"}, 0},
      {"tapping_3.json", demoRunWith("dPtmode", "3"), false, {":11: dPtmode", "no tapping mode"}, 0},
      {"pipe_type_12.json", demoRunWith("dPipeType", "12"), false, {":10: dPipeType", "no pipe type"}, 0},
      {"material_15.json", demoRunWith("dPipeMaterial", "15"), false, {":12: dPipeMaterial", "no material"}, 0},
      {"bore_above_pipe.json", demoRunWith("dOrificeD", "260"), false, {":9: dOrificeD", "not smaller than the pipe"}, 0},
      {"bore_equals_pipe.json", demoRunWith("dOrificeD", "259.38"), false, {"dOrificeD", "not smaller"}, 0},
      {"bore_rounds_to_zero.json", demoRunWith("dOrificeD", "0.004"), false, {"dOrificeD", "rounds to 0"}, 0},
      {"dp_zero.json", demoRunWith("dDp", "0"), false, {":6: dDp", "above zero"}, 0},
      {"dp_above_p.json", demoRunWith("dDp", "2000"), false, {"dDp", "below the absolute static pressure"}, 0},
      {"reference_7.json", demoRunWith("dCbtj", "7"), false, {":2: dCbtj", "no reference condition"}, 0},
      {"gauge_vs_type.json", demoRunWith("dPf", "\"200psig\", \"dPfType\": \"absolute\""), false, {"dPfType", "gauge"}, 0},
      {"absolute_atmosphere_gauge.json", demoRunWith("dPatm", "\"14.7psig\""), false, {"dPatm", "gauge"}, 0},
      {"fractions.json",
       [] {
         // Replaces the whole composition, which demoRunWith can't do. 0.9 + 0.1 = 1 looks like
         // mole fractions where percentages are expected, and the program has to say so.
         json j = json::parse(readFile(sample("demo_run.json")));
         j["dNG_Compents"] = {{"methane", 0.9}, {"ethane", 0.1}};
         return j.dump(1);
       }(),
       false,
       {"dNG_Compents", "mole fractions"}, 0},
      {"negative_fraction.json", demoRunWith("methane", "-88.36"), false, {"methane", "negative"}, 0},
      {"control_bytes.json", "{\"dPf\": \"\x1B[2J1.5\x07\"}", false, {"control character"}, 0},
      {"deep.json", std::string(5000, '[') + std::string(5000, ']'), false, {"nested too deeply"}, 0},
      {"array.json", "[1, 2]", false, {"expected a JSON object"}, 0},
      {"unterminated_quote.csv", std::string(kRunHeader) + "0.1,\"1.5,12.5,15,259.38,150.25,90,6,4\n" + kRunRow, true,
       {"unterminated_quote.csv:2: unterminated quote: field 2"}, 3},
      {"huge_cell.csv", std::string(kRunHeader) + "0.1," + big + ",12.5,15,259.38,150.25,90,6,4\n" + kRunRow, true,
       {"huge_cell.csv:2: dPf", "(1048576 bytes)"}, 3},
      {"control_cell.csv", std::string(kRunHeader) + "0.1,\x1B]0;owned\x07,12.5,15,259.38,150.25,90,6,4\n", true,
       {"control_cell.csv:2: dPf", "\\x1B]0;owned\\x07"}, 2},
      {"fraction_row.csv", std::string(kRunHeader) + "0.1,1.5,12.5,15,259.38,150.25,0.9,0.06,0.04\n" + kRunRow, true,
       {"fraction_row.csv:2: dNG_Compents", "mole fractions"}, 3},
      {"wide_header.csv",
       [] {
         std::string h;
         // Writes x0,x1 and so on up to x4999, none of them a known column. The message should
         // name the first ones and only count the rest.
         for (int k = 0; k < 5000; ++k) h += (k ? ",x" : "x") + std::to_string(k);
         return h + "\n";
       }(),
       true, {"wide_header.csv:1: column 'x0'", "more faults of the header"}, 0},
      {"binary.csv", std::string("\x7F" "ELF\x02\x01\x01\x00\x00\x1B[31m,\xFF\xFE\n\x00\x01\x02", 22), true,
       {"binary.csv:1: column", "\\x"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFile in(c.name, c.content);
    const std::string out = tempPath("out.csv");
    // Two jobs, so that messages written from different workers are covered as well.
    const Output o = c.batch ? run({"batch", "--input", in.path, "--output", out, "--jobs", "2"})
                             : run({"orifice", "--input", in.path, "--json"});
    EXPECT_EQ(o.exitCode, 2) << o.err;
    if (!c.batch) {
      EXPECT_TRUE(o.out.empty()) << o.out;
    }
    for (const std::string& m : c.mentions) EXPECT_NE(o.err.find(m), std::string::npos) << m << " in:\n" << o.err;
    // Limits the message even for a cell of a mebibyte or a header with 5000 unknown names: it
    // must shorten what it quotes.
    EXPECT_LT(o.err.size(), 4000u);
    expectCleanText(o.err);
    if (c.batch && c.outputLines) {
      const std::string written = readFile(out);
      // A refused row still has its line. For unterminated_quote.csv that is the header, the
      // faulty row and the good one after it, so 3: the open quote must not swallow the next line.
      EXPECT_EQ(lineCount(written), c.outputLines);
      // The output repeats the input cell once. If the error cell quoted the mebibyte in full as
      // well, the file would pass this limit.
      EXPECT_LT(written.size(), c.content.size() + 30000);  // the error cell is cut as well
    }
    std::remove(out.c_str());
  }
}

// Reference values: 100 % methane with 10 % ethane at 5 MPa and 15 °C, scaled to
// 100 %: speed of sound 403.43 m/s and superior heating value 954.00 kJ/mol at 0 °C combustion.
TEST(Cli, CompositionScaledBeforeEveryCalculation) {
  // The sum is 110 %, and without --normalize the program refuses it instead of scaling silently.
  // The message has to state the sum and the option that permits scaling.
  const Output refused = run({"gas", "--gas", "methane=100,ethane=10", "-p", "5MPa", "-t", "15C", "--json"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("sum to 110 %"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--normalize"), std::string::npos) << refused.err;

  // Now the gas is scaled to 100 / 110 = 90.91 % methane and 9.09 % ethane. The reference values
  // check that the scaled gas reaches both the speed of sound and the heating value.
  const Output o = run({"gas", "--gas", "methane=100,ethane=10", "-p", "5MPa", "-t", "15C", "--normalize", "--json"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const json j = parsed(o);
  EXPECT_NEAR(j["gas"]["dSOS"].get<double>(), 403.43, 0.005);
  EXPECT_NEAR(j["gas"]["dHhvMol"].get<double>(), 954.00, 0.005);
  bool said = false;
  // Searches all flags, since the note may stand beside others. With exit code 0 required above,
  // scaling counts as a note and not as a doubtful result.
  for (const auto& f : j["flags"]) said |= f["code"] == "composition_normalized";
  EXPECT_TRUE(said) << j["flags"].dump();
}

// On the command line a bare number is ambiguous, so it is refused. The three cases cover the
// pressure, the temperature and the base pressure, each with the other values written correctly.
TEST(Cli, BareValuesOnTheCommandLineAreRefusedWithAHint) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"gas", "--gas", kDemoGas, "-p", "1.5781", "-t", "15C"},
        std::vector<std::string>{"gas", "--gas", kDemoGas, "-p", "1.5781MPa", "-t", "288.15"},
        std::vector<std::string>{"gas", "--gas", kDemoGas, "-p", "1.5781MPa", "-t", "15C", "-r", "3",
                                 "--base-pressure", "101560", "--base-temperature", "60F"}}) {
    const Output o = run(args);
    EXPECT_EQ(o.exitCode, 2) << o.out;
    EXPECT_NE(o.err.find("has no unit; write it with one, e.g."), std::string::npos) << o.err;
    EXPECT_TRUE(o.out.empty());
  }
  // A gauge pressure needs the atmosphere; with it, it equals the absolute value.
  const Output gauge = run({"gas", "--gas", kDemoGas, "-p", "200psig", "-t", "15C", "--json"});
  // 200 psig can't be made absolute without the atmosphere. The message has to name the option
  // that supplies it.
  EXPECT_EQ(gauge.exitCode, 2);
  EXPECT_NE(gauge.err.find("--atmospheric-pressure"), std::string::npos) << gauge.err;
  const Output withAtm = run({"gas", "--gas", kDemoGas, "-p", "200psig", "-t", "15C", "--atmospheric-pressure",
                              "14.7psia", "--json"});
  const Output absolute = run({"gas", "--gas", kDemoGas, "-p", "214.7psia", "-t", "15C", "--json"});
  ASSERT_EQ(withAtm.exitCode, 0) << withAtm.err;
  // 200 + 14.7 = 214.7 psia. The two ways convert and add in a different order, so the last bits
  // may differ.
  EXPECT_NEAR(parsed(withAtm)["gas"]["dZf"].get<double>(), parsed(absolute)["gas"]["dZf"].get<double>(), 1e-14);
}

// A meter ticket in US customary units gives the run of the same readings in SI units, and
// the US system writes it in MSCF/d and MMBtu/d.
TEST(Cli, UsCustomaryRunEqualsItsSiReadings) {
  json j = json::parse(readFile(sample("demo_run.json")));
  // The atmosphere and the pressure type are removed so that the suffix psia alone has to make the
  // pressure absolute.
  j.erase("dPatm");
  j.erase("dPfType");
  j["dPf"] = "228.88psia";  // 1.5781 MPa
  j["dDp"] = "50.2330inH2O";
  j["dTf"] = "59F";
  j["dPipeD"] = "10.2118in";
  j["dOrificeD"] = "5.9154in";
  // The named forms replace codes: flange stands for tapping mode 0, and 20C on the next line for
  // reference code 0, as the SI file below writes them.
  j["dPtmode"] = "flange";
  j["dCbtj"] = "20C";
  // Written before the same object is changed to the SI readings, so the two files differ only in
  // the values set from here on.
  const TempFile usFile("us.json", j.dump());
  j["dPf"] = 228.88 * kPaPerPsi / 1e6;
  j["dPfType"] = 1;
  // The factor is kPa per inch of water: 50.2330 * 0.24884 = 12.49998 kPa.
  j["dDp"] = 50.2330 * 0.24884;
  j["dTf"] = 15.0;
  j["dPipeD"] = 10.2118 * kMmPerInch;
  j["dOrificeD"] = 5.9154 * kMmPerInch;
  j["dPtmode"] = 0;
  j["dCbtj"] = 0;
  const TempFile siFile("si.json", j.dump());

  const Output a = run({"orifice", "--input", usFile.path, "--json"});
  const Output b = run({"orifice", "--input", siFile.path, "--json"});
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ASSERT_EQ(b.exitCode, 0) << b.err;
  const json ja = parsed(a), jb = parsed(b);
  for (const FlowKey& k : kFlowKeys)
    expectClose(ja["flow"][k.name].get<double>(), jb["flow"][k.name].get<double>(), 1e-12, k.name);
  EXPECT_EQ(ja["input"]["dPfType"], 1);  // psia made it absolute

  const Output usOut = run({"orifice", "--input", usFile.path, "--json", "--units", "us"});
  ASSERT_EQ(usOut.exitCode, 0) << usOut.err;
  const json ju = parsed(usOut);
  EXPECT_EQ(ju["units"]["flow"]["dVFlowb"], "MSCF/d");
  EXPECT_EQ(ju["units"]["flow"]["dEFlowb"], "MMBtu/d");
  EXPECT_EQ(ju["units"]["flow"]["dDp"], "inH2O");
  // Cubic metres in a cubic foot, about 0.0283168.
  const double ft3 = 0.3048 * 0.3048 * 0.3048;
  // From m³/s to thousands of cubic feet per day: 86400 seconds a day, divided by the volume of a
  // cubic foot and by 1000.
  EXPECT_NEAR(ju["flow"]["dVFlowb"].get<double>(), ja["flow"]["dVFlowb"].get<double>() * 86400 / ft3 / 1000, 1e-9);
  // The record's energy flow is in MJ/s, and one MMBtu is 1055.05585262 MJ.
  EXPECT_NEAR(ju["flow"]["dEFlowb"].get<double>(), ja["flow"]["dEFlowb"].get<double>() * 86400 / 1055.05585262, 1e-9);
  // In the US system the converted inputs come back as the readings that were put in, here and for
  // the temperature below.
  EXPECT_NEAR(ju["flow"]["dDp"].get<double>(), 50.2330, 1e-9);
  EXPECT_NEAR(ju["flow"]["dTf"].get<double>(), 59.0, 1e-9);
  // Both commands have to report the same version.
  EXPECT_EQ(ju["provenance"]["version"], parsed(run({"gas", "--gas", kDemoGas, "-p", "1MPa", "-t", "15C", "--json"}))["provenance"]["version"]);

  // One quantity's unit chosen: the others stay in the records' units.
  const Output perHour = run({"orifice", "--input", usFile.path, "--json", "--unit", "base_flow=m3/h"});
  const json jh = parsed(perHour);
  EXPECT_EQ(jh["units"]["flow"]["dVFlowb"], "m\xC2\xB3/h");
  EXPECT_NEAR(jh["flow"]["dVFlowb"].get<double>(), ja["flow"]["dVFlowb"].get<double>() * 3600, 1e-9);
  // Only the base volume flow was given another unit; the mass flow shows that the choice doesn't
  // spread.
  EXPECT_EQ(jh["units"]["flow"]["dMFlowb"], "kg/s");
}

// 60 °F at 14.73 psia: code 3 with that base state; the heating values are those of ISO
// 6976:2016 at 60 °F, and the method is named. Code 3 at another base state has no heating
// values: withheld with a note instead of being written as 0.
TEST(Cli, NamedReferenceConditions) {
  // The temporary file lives until the end of this full expression, so it still exists while the
  // program runs.
  const Output named = run({"orifice", "--input", TempFile("60f.json", demoRunWith("dCbtj", "\"60F\"")).path, "--json"});
  ASSERT_EQ(named.exitCode, 0) << named.err;
  const json j = parsed(named);
  EXPECT_EQ(j["input"]["dCbtj"], 3);
  // The name 60F alone sets the whole base state, its pressure included: 14.73 psi is about
  // 101559.8 Pa.
  EXPECT_NEAR(j["flow"]["dPb_M"].get<double>(), 14.73 * kPaPerPsi, 1e-9);
  // (60 + 459.67) * 5 / 9 = 288.7056 K.
  EXPECT_NEAR(j["flow"]["dTb_M"].get<double>(), 288.7055555555555, 1e-9);
  EXPECT_GT(j["flow"]["dEFlowb"].get<double>(), 0.0);
  EXPECT_GT(j["gas"]["dHhvMol"].get<double>(), 0.0);
  // The note has to be the last flag. The exit code above is 0, so it doesn't make the result
  // doubtful.
  EXPECT_EQ(j["flags"].back()["code"], "heating_value_iso6976");
  EXPECT_EQ(j["heating_values_method"], "iso6976_2016_60F");
  EXPECT_GT(j["flow"]["dVFlowb"].get<double>(), 0.0);
  const Output at15C = run({"gas", "--gas", kDemoGas, "-p", "1MPa", "-t", "15C", "-r", "3", "--base-pressure",
                            "101.325kPa", "--base-temperature", "15C", "--json"});
  ASSERT_EQ(at15C.exitCode, 0) << at15C.err;
  const json k = parsed(at15C);
  // JSON null marks a value that is not available; here the state itself is calculated and the run
  // still succeeds.
  EXPECT_TRUE(k["gas"]["dHhvMol"].is_null());
  EXPECT_EQ(k["flags"].back()["code"], "heating_value_unavailable");
  EXPECT_EQ(k["heating_values_method"], "none");

  // 15C is code 1; a base state that the code fixes cannot be given otherwise.
  const Output fifteen = run({"gas", "--gas", kDemoGas, "-p", "1MPa", "-t", "15C", "-r", "15 \xC2\xB0" "C", "--json"});
  ASSERT_EQ(fifteen.exitCode, 0) << fifteen.err;
  EXPECT_EQ(parsed(fifteen)["gas"]["dTb"], 288.15);
  // The name 60F already fixes the base pressure at 14.73 psia, so 14.696 contradicts it. The
  // program has to refuse and not silently prefer one of them.
  const Output clash = run({"gas", "--gas", kDemoGas, "-p", "1MPa", "-t", "15C", "-r", "60F", "--base-pressure", "14.696psia"});
  EXPECT_EQ(clash.exitCode, 2);
  EXPECT_NE(clash.err.find("fixes it"), std::string::npos) << clash.err;
}

// Semicolon- and tab-separated files with decimal commas give the values of the comma file.
TEST(Cli, BatchDelimitersAndDecimalCommas) {
  const TempFile comma("comma.csv", std::string(kRunHeader) + kRunRow + "0.1,2.25,20,5,202.72,101.6,92,5,3\n");
  const TempFile semi("semi.csv", "dPatm;dPf;dDp;dTf;dPipeD;dOrificeD;methane;ethane;nitrogen\n"
                                  "0,1;1,5;12,5;15;259,38;150,25;90;6;4\n0,1;2,25;20;5;202,72;101,6;92;5;3\n");
  // The first row uses decimal commas and the second decimal points, so both have to be understood
  // in one file.
  const TempFile tab("tab.csv", "dPatm\tdPf\tdDp\tdTf\tdPipeD\tdOrificeD\tmethane\tethane\tnitrogen\n"
                                "0,1\t1,5\t12,5\t15\t259,38\t150,25\t90\t6\t4\n0.1\t2.25\t20\t5\t202.72\t101.6\t92\t5\t3\n");
  std::vector<std::vector<std::vector<std::string>>> results;
  for (const TempFile* f : {&comma, &semi, &tab}) {
    const std::string out = tempPath("out.csv");
    // The spreadsheet form is expected to start with a byte-order mark, end its lines with
    // carriage return and newline, and keep the separator and decimal sign of the input.
    const Output o = run({"batch", "--input", f->path, "--output", out, "--spreadsheet"});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    std::string text = readFile(out);
    std::remove(out.c_str());
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);  // byte-order mark
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    std::string plain;
    // The separator that the output is expected to have, namely that of its input file.
    const char delim = f == &comma ? ',' : (f == &semi ? ';' : '\t');
    // Starts after the three bytes of the mark and brings all files to one form, with | between
    // cells and a point in numbers.
    for (std::size_t i = 3; i < text.size(); ++i) {
      if (text[i] == '\r') continue;
      // The separator is tested first, so a comma that is left can only be a decimal sign: 0,1;1,5
      // becomes 0.1|1.5. A | in the original turns into ? so that it can't pass for a separator.
      plain += text[i] == delim ? '|' : (text[i] == ',' ? '.' : (text[i] == '|' ? '?' : text[i]));
    }
    std::vector<std::vector<std::string>> rows;
    std::stringstream ss(plain);
    for (std::string line; std::getline(ss, line);) {
      std::vector<std::string> cells;
      std::stringstream ls(line);
      for (std::string cell; std::getline(ls, cell, '|');) cells.push_back(cell);
      rows.push_back(cells);
    }
    results.push_back(rows);
  }
  ASSERT_EQ(results[0].size(), 3u);
  // Compares both other files with the comma file. The header is skipped, and so are the first
  // nine columns, which repeat the inputs; what follows was calculated.
  for (std::size_t f = 1; f < 3; ++f)
    for (std::size_t r = 1; r < 3; ++r)
      for (std::size_t c = 9; c < results[0][r].size(); ++c)
        EXPECT_EQ(results[f][r][c], results[0][r][c]) << f << " " << r << " " << results[0][0][c];
  const Output forced = run({"batch", "--input", semi.path, "--output", tempPath("x.csv"), "--delimiter", "comma"});
  EXPECT_EQ(forced.exitCode, 2) << forced.err;  // one column named 'dPatm;dPf;...'
  std::remove(tempPath("x.csv").c_str());
}

// Gas states in a batch equal the gas command for each row.
TEST(Cli, GasBatchEqualsTheGasCommand) {
  // There are no meter columns, so the rows are gas states. The second row has bare numbers, read
  // as Pa and K, and the reference column mixes names with a code: 20C, 1 and 0C are the codes 0,
  // 1 and 2 given to the gas command below.
  const TempFile in("gases.csv", "dPf,dTf,dCbtj,methane,ethane,nitrogen,CO2\n"
                                 "5MPa,15C,20C,90,6,3,1\n"
                                 "1578100,288.15,1,95,3,1,1\n"
                                 "800psia,50F,0C,88,8,2,2\n");
  const std::string out = tempPath("gas_out.csv");
  // C* is requested because the gas command computes it without being asked and the key table
  // compares it.
  const Output o = run({"batch", "--input", in.path, "--output", out, "--cstar"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const auto rows = readCsv(readFile(out));
  std::remove(out.c_str());
  ASSERT_EQ(rows.size(), 4u);
  const std::vector<std::vector<std::string>> args = {
      {"-p", "5MPa", "-t", "15C", "-r", "0", "--gas", "methane=90,ethane=6,nitrogen=3,CO2=1"},
      {"-p", "1578100Pa", "-t", "288.15K", "-r", "1", "--gas", "methane=95,ethane=3,nitrogen=1,CO2=1"},
      {"-p", "800psia", "-t", "50F", "-r", "2", "--gas", "methane=88,ethane=8,nitrogen=2,CO2=2"},
  };
  for (std::size_t r = 0; r < args.size(); ++r) {
    std::vector<std::string> a = {"gas", "--json"};
    a.insert(a.end(), args[r].begin(), args[r].end());
    const Output g = run(a);
    ASSERT_EQ(g.exitCode, 0) << g.err;
    const json j = parsed(g);
    // The column's name carries its unit only where the JSON lists one, as in gas.dSOS [m/s]
    // beside gas.dZf. The lookup therefore builds the name from the JSON's units, and the two
    // outputs have to agree on them too.
    for (const GasKey& k : kGasKeys)
      EXPECT_EQ(std::stod(rows[r + 1][column(rows[0], std::string("gas.") + k.name +
                                                          (j["units"]["gas"].contains(k.name)
                                                               ? " [" + j["units"]["gas"][k.name].get<std::string>() + "]"
                                                               : ""))]),
                j["gas"][k.name].get<double>())
          << r << " " << k.name;
  }
}

TEST(Cli, VersionAndProvenance) {
  const Output v = run({"--version"});
  EXPECT_EQ(v.exitCode, 0);
  for (const char* text : {"pelorix 0.", "AGA Report No. 8 (1994)", "AGA Report No. 10", "ISO 5167-2:2003", "ISO 6976"})
    EXPECT_NE(v.out.find(text), std::string::npos) << text << " in:\n" << v.out;
  // The results name their origin as well, so a stored JSON file can be traced to the methods and
  // the build that wrote it.
  const json j = parsed(run({"orifice", "--input", sample("demo_run.json"), "--json"}));
  EXPECT_NE(j["provenance"]["methods"]["compressibility"].get<std::string>().find("1994"), std::string::npos);
  EXPECT_FALSE(j["provenance"]["build"].get<std::string>().empty());
}

// --help lists every code with its table value, so that no code has to be guessed.
TEST(Cli, HelpListsCodesAndColumnUnits) {
  // Help that was asked for is a success and goes to stdout, unlike the refusals, which leave
  // stdout empty.
  const Output h = run({"batch", "--help"});
  EXPECT_EQ(h.exitCode, 0);
  for (const char* text : {"dPf", "MPa", "dDp", "kPa", "0: 0.029 mm", "flange", "60F-14.696psia", "Columns of gas states"})
    EXPECT_NE(h.out.find(text), std::string::npos) << text;
}

// States where the library's results include a value that is not a number: never exit 0.
// Every field written as null is named by the not_finite flag, and the exit code is 1.
TEST(Cli, NoSuccessOverANonFiniteResult) {
  json cold = json::parse(readFile(sample("demo_run.json")));
  // 265 K and 12 MPa absolute, a cold and dense state. The pressure type is set to 1 so that no
  // atmosphere is added.
  cold["dTf"] = "-8.15C";
  cold["dPf"] = "12MPa";
  cold["dPfType"] = 1;
  const TempFile dense("dense.json", cold.dump());
  const std::vector<std::vector<std::string>> cases = {
      {"orifice", "--input", dense.path, "--json"},
      {"gas", "--gas", kDemoGas, "-p", "31.6MPa", "-t", "200K", "--json"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);
    const Output o = run(args);
    ASSERT_NE(o.exitCode, 2) << o.err;
    const json j = parsed(o);
    std::vector<std::string> nulls;
    for (const char* record : {"flow", "gas"}) {
      // The gas command has no flow record, so only the records that are present are searched.
      if (!j.contains(record)) continue;
      for (const auto& [key, value] : j[record].items())
        if (value.is_null()) nulls.push_back(std::string(record) + "." + key);
    }
    std::vector<std::string> named;
    for (const auto& f : j["flags"])
      if (f["code"] == "not_finite")
        for (const auto& field : f["fields"]) named.push_back(field.get<std::string>());
    // With no null and this status there is nothing to report, so the case passes. If only one of
    // the two holds, the checks below still apply.
    if (nulls.empty() && j["lStatus"] == 9000) continue;  // the library computed every value
    EXPECT_EQ(o.exitCode, 1) << o.out;
    EXPECT_TRUE(j["doubtful"].get<bool>());
    // Works in one direction: every null has to be named. A named field that is not null would not
    // be noticed here.
    for (const std::string& n : nulls)
      EXPECT_NE(std::find(named.begin(), named.end(), n), named.end()) << n << " is null but not named in " << j["flags"].dump();
  }
}

// --eos gerg2008: the gas by GERG-2008 (as GasCal gives it), its range flags in place of the
// AGA 8 ones, exit 1 outside its extended range and for a liquid-like state, never a refusal.
TEST(CliEos, GergGasEqualsLibraryAndFlagsItsRanges) {
  // The percentages sum to 100. Its 20 % hydrogen is what separates the two equations of state in
  // this test.
  const std::string blend = "methane=72,nitrogen=1,carbon_dioxide=1,ethane=5,propane=1,hydrogen=20";
  const Output o = run({"gas", "--gas", blend, "-p", "10MPa", "-t", "300K", "--json", "--eos", "gerg2008"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const json j = parsed(o);
  EXPECT_EQ(j["methods"]["eos"], "gerg2008");
  NGParSTRUCT g;
  std::memset(&g, 0, sizeof g);
  // The same blend as mole fractions in the record's component order, with hydrogen at index 7.
  // The memset has already made the remaining components 0.
  const double x[] = {0.72, 0.01, 0.01, 0.05, 0.01, 0, 0, 0.2};
  for (int i = 0; i < 8; ++i) g.adMixture[i] = x[i];
  g.dPf = 10e6;
  g.dTf = 300.0;
  g.dPb = 101325.0;
  g.dTb = 293.15;
  g.dCbtj = 0;
  g.bForceUpdate = 1;
  // The returned status is checked first, so a failed reference calculation is not compared with
  // the program's output.
  ASSERT_EQ(GasCal(&g, 0.0, {PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_EXACT, PELORIX_EOS_GERG2008}, nullptr),
            NORMAL);
  expectGasMatches(j["gas"], g, 0.0);
  EXPECT_TRUE(j["flags"].empty()) << j["flags"].dump();
  // 20 % hydrogen is outside DETAIL's normal range, not GERG-2008's.
  const Output detail = run({"gas", "--gas", blend, "-p", "10MPa", "-t", "300K", "--json"});
  // The same gas and state without --eos count as doubtful, which shows that the empty flag list
  // above comes from the choice of equation.
  EXPECT_EQ(detail.exitCode, 1);

  const Output hot = run({"gas", "--gas", blend, "-p", "10MPa", "-t", "800K", "--json", "--eos", "gerg2008"});
  EXPECT_EQ(hot.exitCode, 1);
  EXPECT_NE(hot.out.find("gerg_extended_range"), std::string::npos);
  // Methane at 120 K and 10 MPa is a liquid-like state. It is still calculated and printed, with a
  // flag and exit 1.
  const Output liquid = run({"gas", "--gas", "methane=100", "-p", "10MPa", "-t", "120K", "--json", "--eos", "gerg2008"});
  EXPECT_EQ(liquid.exitCode, 1);
  EXPECT_NE(liquid.out.find("status_dense_state"), std::string::npos);
  const Output refused = run({"gas", "--gas", blend, "-p", "1MPa", "-t", "300K", "--eos", "gerg2008", "--methods", "aga10"});
  // Exit 0 or 1 would mean that a result was given. The combination has to be refused, whatever
  // the code.
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_NE(refused.exitCode, 1);
}

// An eos column chooses each row's equation of state (an empty cell: --eos); every row equals
// the gas command with that choice, and a cell that names no equation refuses its row alone.
TEST(CliEos, BatchEosColumnChoosesPerRow) {
  // The four rows are the same state, so any difference comes from the last column. Its name is in
  // capitals and one cell has spaces and a capital letter, neither of which may matter.
  const TempFile in("eos_rows.csv", "dPf,dTf,methane,hydrogen,ethane,EOS\n"
                                    "5MPa,15C,75,20,5,gerg2008\n"
                                    "5MPa,15C,75,20,5,\n"
                                    "5MPa,15C,75,20,5, Detail \n"
                                    "5MPa,15C,75,20,5,peng-robinson\n");
  const std::string gas = "methane=75,hydrogen=20,ethane=5";
  // Run once with each default, because only the row with the empty cell may follow the option.
  for (const char* option : {"detail", "gerg2008"}) {
    SCOPED_TRACE(option);
    const std::string out = tempPath("eos_rows_out.csv");
    const Output o = run({"batch", "--input", in.path, "--output", out, "--eos", option});
    EXPECT_EQ(o.exitCode, 2) << o.err;  // a refused row
    EXPECT_NE(o.err.find("eos: expected detail or gerg2008, found 'peng-robinson'"), std::string::npos) << o.err;
    const auto rows = readCsv(readFile(out));
    std::remove(out.c_str());
    ASSERT_EQ(rows.size(), 5u);
    // The equation each of the first three rows has to use: its own cell, the option for the empty
    // cell, and its own cell again.
    const std::string chosen[] = {"gerg2008", option, "detail"};
    for (std::size_t r = 0; r < 3; ++r) {
      const Output g = run({"gas", "--json", "-p", "5MPa", "-t", "15C", "--gas", gas, "--eos", chosen[r]});
      const json j = parsed(g);
      EXPECT_EQ(std::stod(rows[r + 1][column(rows[0], "gas.dZf")]), j["gas"]["dZf"].get<double>()) << r;
      EXPECT_EQ(std::stod(rows[r + 1][column(rows[0], "gas.dSOS [m/s]")]), j["gas"]["dSOS"].get<double>()) << r;
    }
    // The two equations give different compressibility factors for this gas, so the column does
    // take effect and is not just accepted.
    EXPECT_NE(rows[1][column(rows[0], "gas.dZf")], rows[3][column(rows[0], "gas.dZf")]);
    EXPECT_EQ(rows[4][column(rows[0], "outcome")], "error");
  }
  // The summary page says that the rows choose.
  const std::string page = tempPath("eos_rows.html");
  const std::string pageOut = tempPath("eos_rows_page.csv");
  // The exit code is not looked at here, since the refused row is still in the file; only the page
  // matters.
  run({"batch", "--input", in.path, "--output", pageOut, "--report", page});
  const std::string html = readFile(page);
  std::remove(page.c_str());
  std::remove(pageOut.c_str());
  EXPECT_NE(html.find("the column eos chooses it per row"), std::string::npos);
  EXPECT_NE(html.find("compressibility of the rows by GERG-2008"), std::string::npos);
  // GERG-2008 beside the quadrature road is refused per row, as --eos refuses it.
  const std::string out = tempPath("eos_rows_aga10.csv");
  // The quadrature methods can't go with GERG-2008, and since the choice stands in a cell, the
  // message has to name the column eos.
  const Output q = run({"batch", "--input", in.path, "--output", out, "--methods", "aga10"});
  std::remove(out.c_str());
  EXPECT_NE(q.err.find("eos: gerg2008 takes --methods exact"), std::string::npos) << q.err;
}
