// The pelorix program run as a user runs it: its JSON output against the library's own
// results for the same inputs, unit suffixes, bad input, and batch files.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
#include "support/samples.h"

namespace {

using pelorix::sample::demonstrationRun;

using nlohmann::json;

const std::string kBinary = PELORIX_CLI_BINARY;
const std::string kSamples = PELORIX_CLI_SAMPLES;

constexpr double kPaPerPsi = 6894.757293168361;  // 1 lbf/in²
constexpr double kMmPerInch = 25.4;

struct Output {
  int exitCode = -1;
  std::string out, err;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string tempPath(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return ::testing::TempDir() + "pelorix_cli_" + info->name() + "_" + std::to_string(::getpid()) + "_" + name;
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Runs the program with the arguments, standard output and error caught in files.
Output run(const std::vector<std::string>& args) {
  const std::string outPath = tempPath("stdout"), errPath = tempPath("stderr");
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(kBinary.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::dup2(in, 0);
    ::execv(kBinary.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Output o;
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  o.out = readFile(outPath);
  o.err = readFile(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return o;
}

json parsed(const Output& o) {
  json j = json::parse(o.out, nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << o.out << o.err;
  return j;
}


const char* const kDemoGas =
    "methane=88.36,nitrogen=0.68,carbon dioxide=1.57,ethane=6.25,propane=2.4,hydrogen=0.04,"
    "isobutane=0.15,n-butane=0.35,isopentane=0.05,n-pentane=0.1,n-hexane=0.01,helium=0.04";

struct Calculated {
  FlowParSTRUCT flow;
  NGParSTRUCT gas;
};

Calculated calculate(FlowParSTRUCT flow) {
  Calculated c;
  std::memset(&c.gas, 0, sizeof c.gas);
  c.gas.bForceUpdate = 1;
  OFlowCal(&flow, &c.gas);
  c.flow = flow;
  return c;
}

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

struct GasKey {
  const char* name;
  double NGParSTRUCT::*field;
};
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
  if (rel == 0.0)
    EXPECT_DOUBLE_EQ(got, want) << what;
  else
    EXPECT_NEAR(got, want, rel * std::fabs(want)) << what;
}

void expectFlowMatches(const json& flow, const FlowParSTRUCT& want, double rel) {
  for (const FlowKey& k : kFlowKeys) {
    ASSERT_TRUE(flow.contains(k.name)) << k.name;
    expectClose(flow[k.name].get<double>(), want.*k.field, rel, std::string("flow.") + k.name);
  }
}

void expectGasMatches(const json& gas, const NGParSTRUCT& want, double rel) {
  for (const GasKey& k : kGasKeys) {
    ASSERT_TRUE(gas.contains(k.name)) << k.name;
    expectClose(gas[k.name].get<double>(), want.*k.field, rel, std::string("gas.") + k.name);
  }
  EXPECT_EQ(gas["lStatus"].get<long>(), want.lStatus);
}

std::string sample(const char* name) { return kSamples + "/" + name; }

TEST(Cli, OrificeJsonEqualsLibraryResults) {
  const Output o = run({"orifice", "--input", sample("demo_run.json"), "--json"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const json j = parsed(o);
  const Calculated want = calculate(demonstrationRun());
  expectFlowMatches(j["flow"], want.flow, 0.0);
  expectGasMatches(j["gas"], want.gas, 0.0);
  EXPECT_TRUE(j["flags"].empty()) << j["flags"].dump();
  EXPECT_EQ(j["status"], "normal");

  // Converted inputs and coefficients of the demonstration as the standard's road gives them.
  EXPECT_EQ(j["flow"]["dPf"], 1578100.0);
  EXPECT_EQ(j["flow"]["dDp"], 12500.0);
  EXPECT_NEAR(j["flow"]["dTf"].get<double>(), 288.15, 1e-9);
  EXPECT_EQ(j["flow"]["dPipeD"], 259.37);
  EXPECT_EQ(j["flow"]["dOrificeD"], 150.24);
  EXPECT_EQ(j["flow"]["dBeta"], 0.5792);
  EXPECT_EQ(j["flow"]["dE"], 1.0615);
  EXPECT_EQ(j["flow"]["dFT"], 1.0086);
  EXPECT_EQ(j["flow"]["dRoughNessPipe"], 1.0);
  EXPECT_EQ(j["units"]["flow"]["dVFlowb"], "m\xC2\xB3/s");
}

TEST(Cli, OrificeTableStatesUnits) {
  const Output o = run({"orifice", "--input", sample("demo_run.json")});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  for (const char* text : {"dVFlowb", "m\xC2\xB3/s", "dMFlowb", "kg/s", "dEFlowb", "MJ/s", "1578100", "Pa",
                           "lStatus", "normal", "Range flags: none"})
    EXPECT_NE(o.out.find(text), std::string::npos) << text;
}

TEST(Cli, UnitSuffixesInRunFile) {
  const Output bare = run({"orifice", "--input", sample("demo_run.json"), "--json"});
  const Output units = run({"orifice", "--input", sample("demo_run_units.json"), "--json"});
  ASSERT_EQ(units.exitCode, 0) << units.err;
  const json a = parsed(bare), b = parsed(units);
  for (const FlowKey& k : kFlowKeys)
    expectClose(b["flow"][k.name].get<double>(), a["flow"][k.name].get<double>(), 1e-12, k.name);
  EXPECT_NEAR(b["input"]["dPf"].get<double>(), 1.48, 1e-15);
  EXPECT_NEAR(b["input"]["dPatm"].get<double>(), 0.0981, 1e-15);
  EXPECT_NEAR(b["input"]["dDp"].get<double>(), 12.5, 1e-12);
  EXPECT_NEAR(b["input"]["dTf"].get<double>(), 15.0, 1e-12);
  EXPECT_NEAR(b["input"]["dPipeD"].get<double>(), 259.38, 1e-12);
  EXPECT_NEAR(b["input"]["dOrificeD"].get<double>(), 150.25, 1e-12);
  EXPECT_NEAR(b["input"]["dNG_Compents"]["helium"].get<double>(), 0.04, 1e-15);
}

TEST(Cli, GasJsonEqualsLibraryResults) {
  const Output o = run({"gas", "--gas", kDemoGas, "--pressure", "1578100Pa", "--temperature", "288.15K", "--json"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const json j = parsed(o);

  NGParSTRUCT gas;
  std::memset(&gas, 0, sizeof gas);
  const FlowParSTRUCT demo = demonstrationRun();
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) gas.adMixture[i] = demo.dNG_Compents[i] / 100.0;
  gas.bForceUpdate = 1;
  gas.dCbtj = 0;
  gas.dPb = 101325.0;
  gas.dTb = 293.15;
  gas.dPf = 1578100.0;
  gas.dTf = 288.15;
  Crit(&gas, 0.0);
  expectGasMatches(j["gas"], gas, 0.0);
  EXPECT_TRUE(j["flags"].empty()) << j["flags"].dump();

  const Output file = run({"gas", "--gas-file", sample("demo_gas.json"), "-p", "1578100Pa", "-t", "288.15K", "--json"});
  ASSERT_EQ(file.exitCode, 0) << file.err;
  expectGasMatches(parsed(file)["gas"], gas, 0.0);
}

TEST(Cli, GasUnitSuffixes) {
  const Output ref = run({"gas", "--gas", kDemoGas, "-p", "1578100Pa", "-t", "288.15K", "--json"});
  ASSERT_EQ(ref.exitCode, 0) << ref.err;
  const json want = parsed(ref);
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
  const Output psi = run({"gas", "--gas", kDemoGas, "-p", "228.9psi", "-t", "288.15K", "--json"});
  ASSERT_EQ(psi.exitCode, 0) << psi.err;
  EXPECT_NEAR(parsed(psi)["gas"]["dPf"].get<double>(), 228.9 * kPaPerPsi, 1e-6);
}

TEST(Cli, DoubtfulResultExitsOneAndIsPrinted) {
  json run_ = json::parse(readFile(sample("demo_run.json")));
  run_["dOrificeD"] = 200.0;  // beta 0.77
  const std::string path = tempPath("run.json");
  writeFile(path, run_.dump());
  const Output o = run({"orifice", "--input", path, "--json"});
  std::remove(path.c_str());
  EXPECT_EQ(o.exitCode, 1) << o.err;
  const json j = parsed(o);
  ASSERT_EQ(j["flags"].size(), 1u) << j["flags"].dump();
  EXPECT_EQ(j["flags"][0]["code"], "beta_range");
  EXPECT_GT(j["flow"]["dVFlowb"].get<double>(), 0.0);

  const Output gas = run({"gas", "--gas", "methane=99,oxygen=1", "-p", "1MPa", "-t", "15C", "--json"});
  EXPECT_EQ(gas.exitCode, 1) << gas.err;
  EXPECT_EQ(parsed(gas)["flags"][0]["code"], "oxygen_range");

  // A batch with a doubtful row exits 1 and still writes every row.
  const std::string csv = tempPath("runs.csv"), out = tempPath("out.csv");
  writeFile(csv,
            " dPatm , dPf ,dDp,dTf,dPipeD,dOrificeD,methane\n"
            "0.1,1.5,12.5,15,259.38,150.25,100\n"
            "0.1,1.5,12.5,15,259.38,200,100\n");
  const Output batch = run({"batch", "--input", csv, "--output", out});
  EXPECT_EQ(batch.exitCode, 1) << batch.err;
  const std::string results = readFile(out);
  EXPECT_NE(results.find(",beta_range,doubtful,"), std::string::npos) << results;
  EXPECT_NE(results.find(",,ok,"), std::string::npos) << results;
  std::remove(csv.c_str());
  std::remove(out.c_str());

  // Outside the range of lowest uncertainty only: a note, not a doubtful result.
  const Output cold = run({"gas", "--gas", kDemoGas, "-p", "1MPa", "-t", "-10C", "--json"});
  EXPECT_EQ(cold.exitCode, 0) << cold.err;
  EXPECT_EQ(parsed(cold)["flags"][0]["code"], "temperature_uncertainty");
}

struct BadCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> mentions;  // texts the message must name
};

// A run file derived from the demonstration with one key changed or removed.
std::string runFileWith(const std::string& key, const json* value) {
  json j = json::parse(readFile(sample("demo_run.json")));
  if (value)
    j[key] = *value;
  else
    j.erase(key);
  const std::string path = tempPath(key + ".json");
  writeFile(path, j.dump());
  return path;
}

TEST(Cli, BadInputExitsTwoNamingTheCulprit) {
  const json text = "abc", boolean = true, unit = "12.5 furlongs", negative = -1.0, shared = 1.0;
  const std::string badJson = tempPath("bad.json");
  writeFile(badJson, "{\"dPf\": 1.48,");
  const std::string badCsv = tempPath("missing.csv");
  writeFile(badCsv, "dPf,dTf,dDp,dPipeD,methane\n1,15,12.5,259.38,100\n");
  const std::string unknownCsv = tempPath("unknown.csv");
  writeFile(unknownCsv, "dPf,dTf,dDp,dPipeD,dOrificeD,methane,metane\n1,15,12.5,259.38,150,100,0\n");
  const std::string out = tempPath("out.csv");

  json withShared = json::parse(readFile(sample("demo_run.json")));
  withShared["C4H10"] = shared;
  const std::string sharedPath = tempPath("shared.json");
  writeFile(sharedPath, withShared.dump());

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
    SCOPED_TRACE(c.name);
    const Output o = run(c.args);
    EXPECT_EQ(o.exitCode, 2) << o.err;
    EXPECT_TRUE(o.out.empty()) << "nothing is calculated from bad input:\n" << o.out;
    EXPECT_FALSE(o.err.empty());
    for (const std::string& m : c.mentions) EXPECT_NE(o.err.find(m), std::string::npos) << m << " in:\n" << o.err;
  }
}

// Records of a CSV text (quoted cells may hold commas, quotes and newlines).
std::vector<std::vector<std::string>> readCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') cell += text[++i];
      else if (c == '"') quoted = false;
      else cell += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(std::move(cell));
      cell.clear();
    } else if (c == '\n') {
      rows.back().push_back(std::move(cell));
      cell.clear();
      rows.emplace_back();
    } else {
      cell += c;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

std::size_t column(const std::vector<std::string>& header, const std::string& name) {
  for (std::size_t k = 0; k < header.size(); ++k)
    if (header[k] == name) return k;
  ADD_FAILURE() << "no column " << name;
  return 0;
}

TEST(Cli, BatchKeepsBadRowsInOrder) {
  const std::string out = tempPath("results.csv");
  const Output o = run({"batch", "--input", sample("runs_bad_rows.csv"), "--output", out, "--jobs", "3"});
  EXPECT_EQ(o.exitCode, 2) << o.err;
  const auto in = readCsv(readFile(sample("runs_bad_rows.csv")));
  const auto rows = readCsv(readFile(out));
  std::remove(out.c_str());
  ASSERT_EQ(rows.size(), 9u);  // header and the 8 runs; the blank line is no run
  const auto& header = rows[0];
  for (const auto& r : rows) ASSERT_EQ(r.size(), header.size());
  const std::size_t nIn = in[0].size();
  const std::size_t error = column(header, "error"), outcome = column(header, "outcome");
  const std::size_t vflowb = column(header, "flow.dVFlowb [m\xC2\xB3/s]");

  // Input rows without the blank line, in order; each output row starts with its inputs.
  std::vector<std::vector<std::string>> runs;
  for (std::size_t k = 1; k < in.size(); ++k)
    if (!(in[k].size() == 1 && in[k][0].empty())) runs.push_back(in[k]);
  ASSERT_EQ(runs.size(), 8u);
  for (std::size_t k = 0; k < runs.size(); ++k)
    for (std::size_t c = 0; c < runs[k].size() && c < nIn; ++c) EXPECT_EQ(rows[k + 1][c], runs[k][c]) << k << "," << c;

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
      EXPECT_EQ(r[error].rfind(e.error, 0), 0u) << r[error];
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
    if (p != std::string::npos) at = p;
  }

  // Calculated rows equal the library's results for the same inputs, units converted.
  const Calculated demo = calculate(demonstrationRun());
  EXPECT_DOUBLE_EQ(std::stod(rows[1][vflowb]), demo.flow.dVFlowb);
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

TEST(Cli, BatchOutputIsTheSameForAnyNumberOfJobs) {
  std::string csv = "dPatm,dPf,dDp,dTf,dPipeD,dOrificeD,methane,ethane,nitrogen\n";
  const int kRows = 240;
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
  for (int k = 0; k < kRows; ++k) EXPECT_EQ(rows[k + 1][1], std::to_string(0.5 + 0.02 * k)) << k;
}

}  // namespace
