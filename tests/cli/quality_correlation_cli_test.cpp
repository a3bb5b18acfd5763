// pelorix quality with a correlation matrix of the composition's uncertainties: the ISO 6976
// worked example of eleven components through --correlation (CSV and JSON, rows and columns in
// another order than the composition), the sum modes of --normalize, and refused input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GasQuality.h"
#include "reference/iso6976_annex_d.h"
#include "support/cli_run.h"

namespace {

using nlohmann::json;
using pelorix::cli_run::Output;
using pelorix::cli_run::parsed;
namespace ex = pelorix::reference::annex_d;

Output run(const std::vector<std::string>& args) { return pelorix::cli_run::run(PELORIX_CLI_BINARY, args); }

std::string scratch(const std::string& name, const std::string& text) {
  const std::string path = pelorix::cli_run::tempPath("pelorix_correlation_", name);
  pelorix::cli_run::writeFile(path, text);
  return path;
}

// The components of the example as a chromatograph labels them, in the example's order.
const char* const kLabels[ex::kExample3Count] = {"C1",  "C2",    "C3",  "nC4", "iC4", "nC5",
                                                 "iC5", "neoC5", "nC6", "N2",  "CO2"};

std::string fixed(double v, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// "methane=92.2393,..." of the example's mole fractions, and of their uncertainties, in percent
// (written from the printed fractions: six decimals of the fraction are four of the percentage).
std::string percentList(const double* values) {
  static const char* const names[ex::kExample3Count] = {"methane",    "ethane",     "propane",  "n-butane",
                                                        "isobutane",  "n-pentane",  "isopentane",
                                                        "neopentane", "n-hexane",   "nitrogen", "carbon dioxide"};
  std::string s;
  for (int k = 0; k < ex::kExample3Count; ++k)
    s += std::string(k ? "," : "") + names[k] + "=" + fixed(values[k] * 100.0, 4);
  return s;
}

// The example's matrix as a CSV table, rows and columns in the orders given (indices of the
// example), with the printed six decimals.
std::string matrixCsv(const std::vector<int>& rows, const std::vector<int>& columns) {
  std::string s = "component";
  for (int k : columns) s += std::string(",") + kLabels[k];
  s += "\r\n";
  for (int j : rows) {
    s += kLabels[j];
    for (int k : columns) s += "," + fixed(ex::kExample3R[j][k], 6);
    s += "\r\n";
  }
  return s;
}

std::string matrixJson(const std::vector<int>& order) {
  json names = json::array(), matrix = json::array();
  for (int j : order) {
    names.push_back(kLabels[j]);
    json row = json::array();
    for (int k : order) row.push_back(ex::kExample3R[j][k]);
    matrix.push_back(row);
  }
  return json{{"components", names}, {"matrix", matrix}}.dump(1);
}

// The printed results of a case against the command's output, with the identity or the full
// matrix: values to half a unit of their fifth decimal, uncertainties of their sixth.
void expectPrinted(const json& j, const ex::Example3Case& c, bool full) {
  const struct {
    const char* field;
    const ex::Example3Result& printed;
  } rows[] = {{"dHvG", c.HvG}, {"dHvN", c.HvN}, {"dRho", c.rho}, {"dG", c.G}, {"dWG", c.WG}, {"dWN", c.WN}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.field);
    EXPECT_NEAR(j["value"][r.field].get<double>(), r.printed.value, ex::kValueDigits);
    EXPECT_NEAR(j["u"][r.field].get<double>(), full ? r.printed.uFull : r.printed.uIdentity, ex::kUncertaintyDigits);
  }
}

}  // namespace

// ISO 6976:2016, Annex D, D.4.3 and D.4.4: with the identity (no --correlation) and with the
// full matrix, as a CSV table in another order than the composition (its rows in a third one)
// and as JSON.
TEST(CliQualityCorrelation, AnnexDExample3) {
  const std::string gas = percentList(ex::kExample3X), u = percentList(ex::kExample3U);
  const std::vector<int> reversed = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, shuffled = {4, 0, 9, 2, 7, 1, 10, 5, 3, 8, 6};
  const std::string csv = scratch("r.csv", matrixCsv(shuffled, reversed));
  const std::string jsonFile = scratch("r.json", matrixJson(shuffled));
  for (const ex::Example3Case& c : ex::kExample3) {
    SCOPED_TRACE(c.clause);
    const std::vector<std::string> base = {"quality", "--json", "--gas", gas, "--gas-uncertainty", u,
                                           "--combustion", fixed(c.t1_C, 0) + "C", "--metering", fixed(c.t2_C, 0) + "C"};
    struct Variant {
      const char* name;
      std::vector<std::string> extra;
      bool full;
    } variants[] = {{"identity", {}, false}, {"CSV", {"--correlation", csv}, true},
                    {"JSON", {"--correlation", jsonFile}, true}};
    for (const Variant& v : variants) {
      SCOPED_TRACE(v.name);
      std::vector<std::string> args = base;
      args.insert(args.end(), v.extra.begin(), v.extra.end());
      const Output o = run(args);
      ASSERT_EQ(o.exitCode, 0) << o.err;
      const json j = parsed(o);
      EXPECT_EQ(j["input"]["correlated"].get<bool>(), v.full);
      expectPrinted(j, c, v.full);
    }
  }
}

// --normalize: the three sum modes reach the calculation. An analysis that sums to 99.5 % with
// the example's matrix: refused by default and with "refuse"; "scale" (and the bare option)
// as the library's mode 1, "correlated" as its mode 2, whose induced covariance lowers u(Hv,G).
TEST(CliQualityCorrelation, NormalizeModes) {
  double x[ex::kExample3Count], u[ex::kExample3Count];
  for (int k = 0; k < ex::kExample3Count; ++k) x[k] = ex::kExample3X[k], u[k] = ex::kExample3U[k];
  x[0] -= 0.005;  // 99.5 %
  const std::string csv = scratch("r.csv", matrixCsv({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  const std::vector<std::string> base = {"quality", "--json", "--gas", percentList(x), "--gas-uncertainty",
                                         percentList(u), "--correlation", csv};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = base;
    args.insert(args.end(), extra.begin(), extra.end());
    return run(args);
  };
  for (const std::vector<std::string>& refused : {std::vector<std::string>{}, {"--normalize", "refuse"}}) {
    const Output o = with(refused);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find("do not sum to 1"), std::string::npos) << o.err;
  }
  double xr[ex::kExample3Count];
  for (int k = 0; k < ex::kExample3Count; ++k) xr[k] = std::stod(fixed(x[k] * 100.0, 4)) / 100.0;
  double ur[ex::kExample3Count];
  for (int k = 0; k < ex::kExample3Count; ++k) ur[k] = std::stod(fixed(u[k] * 100.0, 4)) / 100.0;
  double r[ex::kExample3Count * ex::kExample3Count];
  for (int j = 0; j < ex::kExample3Count; ++j)
    for (int k = 0; k < ex::kExample3Count; ++k) r[j * ex::kExample3Count + k] = std::stod(fixed(ex::kExample3R[j][k], 6));
  const struct {
    std::vector<std::string> option;
    int mode;
  } modes[] = {{{"--normalize"}, PELORIX_QUALITY_SUM_NORMALIZE},
               {{"--normalize", "scale"}, PELORIX_QUALITY_SUM_NORMALIZE},
               {{"--normalize", "correlated"}, PELORIX_QUALITY_SUM_NORMALIZE_CORRELATED}};
  double uHvG[2] = {0, 0};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.option.back());
    const Output o = with(m.option);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const json j = parsed(o);
    EXPECT_TRUE(j["normalized"].get<bool>());
    PelorixGasQuality q;
    ASSERT_EQ(GasQuality_CalculateComponents(ex::kExample3Count, ex::kExample3Number, xr, ur, r, 15, 15, 101.325,
                                             m.mode, &q),
              PELORIX_QUALITY_OK);
    EXPECT_DOUBLE_EQ(j["value"]["dHvG"].get<double>(), q.value.dHvG);
    EXPECT_DOUBLE_EQ(j["u"]["dHvG"].get<double>(), q.u.dHvG);
    uHvG[m.mode - 1] = j["u"]["dHvG"].get<double>();
  }
  EXPECT_LT(uHvG[1], uHvG[0]);
}

// Refused input of the quality command and of the AGA 8 commands: exit code 2 and a message
// naming the fault.
TEST(CliQualityCorrelation, RefusedInput) {
  const std::string gas = "methane=90,ethane=6,nitrogen=4", u = "methane=0.05,ethane=0.03,nitrogen=0.02";
  const auto matrix = [](const std::string& name, const std::string& text) { return scratch(name, text); };
  const std::string good = ",methane,ethane,nitrogen\nmethane,1,-0.6,-0.5\nethane,-0.6,1,0\nnitrogen,-0.5,0,1\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> err;
  };
  const std::vector<Case> cases = {
      {"correlation without uncertainties", {"quality", "-g", gas, "--correlation", matrix("a.csv", good)},
       {"--correlation", "--gas-uncertainty is needed"}},
      {"no such file", {"quality", "-g", gas, "--gas-uncertainty", u, "--correlation", "/nonexistent/r.csv"},
       {"--correlation", "cannot read"}},
      {"a misspelt name", {"quality", "-g", gas, "--gas-uncertainty", u, "--correlation",
                           matrix("b.csv", ",metane,ethane,nitrogen\nmethane,1,0,0\nethane,0,1,0\nnitrogen,0,0,1\n")},
       {"--correlation line 1", "unknown component 'metane'", "did you mean 'methane'"}},
      {"a component not in the composition", {"quality", "-g", gas, "--gas-uncertainty", u, "--correlation",
                                              matrix("c.csv", ",methane,propane\nmethane,1,0\npropane,0,1\n")},
       {"'propane' is not in the composition"}},
      {"one component under two names", {"quality", "-g", gas, "--gas-uncertainty", u, "--correlation",
                                         matrix("d.csv", ",methane,C1\nmethane,1,0\nC1,0,1\n")},
       {"'C1' is the same component as 'methane'"}},
      {"not square", {"quality", "-g", gas, "--gas-uncertainty", u, "--correlation",
                      matrix("e.csv", ",methane,ethane\nmethane,1,0\n")},
       {"must be square"}},
      {"a row short of a value", {"quality", "-g", gas, "--gas-uncertainty", u, "--correlation",
                                  matrix("f.csv", ",methane,ethane\nmethane,1,0\nethane,0\n")},
       {"--correlation line 3", "1 values, 2 expected"}},
      {"a row of a component without a column", {"quality", "-g", gas, "--gas-uncertainty", u, "--correlation",
                                                  matrix("g.csv", ",methane,ethane\nmethane,1,0\nnitrogen,0,1\n")},
       {"'nitrogen' heads a row but no column"}},
      {"a cell that is no number", {"quality", "-g", gas, "--gas-uncertainty", u, "--correlation",
                                    matrix("h.csv", ",methane,ethane\nmethane,1,x\nethane,0,1\n")},
       {"--correlation line 2 ethane", "'x' is not a number"}},
      {"not symmetric", {"quality", "-g", gas, "--gas-uncertainty", u, "--correlation",
                         matrix("i.csv", ",methane,ethane\nmethane,1,0.2\nethane,0.5,1\n")},
       {"--correlation: ", "not symmetric"}},
      {"a diagonal other than 1", {"quality", "-g", gas, "--gas-uncertainty", u, "--correlation",
                                   matrix("j.csv", ",methane,ethane\nmethane,0.9,0\nethane,0,1\n")},
       {"--correlation: ", "diagonal entry other than 1"}},
      {"not positive semi-definite", {"quality", "-g", gas, "--gas-uncertainty", u, "--correlation",
                                      matrix("k.csv", ",methane,ethane,nitrogen\nmethane,1,-0.9,-0.9\n"
                                                      "ethane,-0.9,1,-0.9\nnitrogen,-0.9,-0.9,1\n")},
       {"--correlation: ", "positive semi-definite"}},
      {"JSON without a matrix", {"quality", "-g", gas, "--gas-uncertainty", u, "--correlation",
                                 matrix("l.json", R"({"components": ["methane", "ethane"]})")},
       {"{\"components\": [names], \"matrix\": [[rows]]} is needed"}},
      {"JSON row of another length", {"quality", "-g", gas, "--gas-uncertainty", u, "--correlation",
                                      matrix("m.json", R"({"components": ["methane", "ethane"], "matrix": [[1, 0], [0]]})")},
       {"--correlation matrix row 2", "2 numbers expected"}},
      {"JSON that does not parse", {"quality", "-g", gas, "--gas-uncertainty", u, "--correlation",
                                    matrix("n.json", R"({"components": ["methane", )")},
       {"--correlation", "not JSON"}},
      {"a gas file's uncertainty of a component not in it",
       {"quality", "--gas-file", matrix("gas.json", R"({"methane": 100, "u.methane": 0.05, "u.ethane": 0.01})")},
       {"u.ethane", "not in the composition"}},
      {"an unknown sum mode", {"quality", "-g", gas, "--normalize", "maybe"}, {"--normalize", "maybe"}},
      {"a component under two names", {"quality", "-g", "methane=90,nC4=5,n-butane=5"},
       {"'n-butane' is the same component as 'nC4' (n-butane)"}},
      {"a formula of three isomers", {"quality", "-g", "methane=90,C5H12=10"},
       {"'C5H12' is shared by n-pentane, isopentane, neopentane"}},
      {"benzene in the AGA 8 gas command", {"gas", "-g", "methane=99,benzene=1", "-p", "5MPa", "-t", "15C"},
       {"'benzene' (benzene, ISO 6976 No. 35) is no AGA 8 component", "only the quality calculation"}},
      {"neopentane in the AGA 8 gas command, with where AGA 8 counts it",
       {"gas", "-g", "methane=99,neoC5=1", "-p", "5MPa", "-t", "15C"},
       {"neopentane, ISO 6976 No. 8", "only the quality calculation", "isopentane (iC5)"}},
      {"a batch column of a component outside AGA 8",
       {"batch", "-i", matrix("runs.csv", "dPf,dTf,dDp,dPipeD,dOrificeD,methane,ethylene\n"
                                          "1.48,15,12.5,259.38,150.25,99,1\n"),
        "-o", "-", "--atmospheric-pressure", "98.1kPa"},
       {"column 'ethylene'", "only the quality calculation"}},
      {"a meter-run key of a component outside AGA 8",
       {"orifice", matrix("run.json", R"({"dPf": "5MPa", "dPfType": 1, "dTf": "15C", "dDp": "12.5kPa",
         "dPipeD": 259.38, "dOrificeD": 150.25, "methane": 99.9, "toluene": 0.1})")},
       {"toluene", "only the quality calculation"}},
      {"a differential-pressure meter run with a component outside AGA 8",
       {"meter", "-i", matrix("meter.json", R"({"device": "orifice_corner", "D": "200mm", "d": "100mm", "p": "40bar",
         "T": "15C", "dp": "25kPa", "mu": 1.1e-5, "methane": 99, "propylene": 1})")},
       {"propylene", "only the quality calculation"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Output o = run(c.args);
    EXPECT_EQ(o.exitCode, 2) << o.out;
    for (const std::string& s : c.err) EXPECT_NE(o.err.find(s), std::string::npos) << s << "\n" << o.err;
  }
}

// The README's chromatograph analysis of 30 components: its normalised fractions with their
// uncertainties and their correlation matrix (the one the normalisation induces, written to six
// decimals) give the results of the readings themselves normalised with --normalize correlated,
// to the rounding of the files; without the matrix every uncertainty is larger, those of the
// calorific values and Wobbe indices by half at least.
TEST(CliQualityCorrelation, ReadmeAnalysisOf30Components) {
  const std::string samples = PELORIX_CLI_SAMPLES;
  const Output report = run({"quality", "--json", "--gas-file", samples + "/gc_analysis_30.json", "--correlation",
                             samples + "/gc_correlation_30.csv"});
  const Output readings =
      run({"quality", "--json", "--gas-file", samples + "/gc_readings_30.json", "--normalize", "correlated"});
  const Output uncorrelated = run({"quality", "--json", "--gas-file", samples + "/gc_analysis_30.json"});
  ASSERT_EQ(report.exitCode, 0) << report.err;
  ASSERT_EQ(readings.exitCode, 0) << readings.err;
  ASSERT_EQ(uncorrelated.exitCode, 0) << uncorrelated.err;
  const json a = parsed(report), b = parsed(readings), c = parsed(uncorrelated);
  EXPECT_EQ(a["input"]["composition_pct"].size(), 30u);
  EXPECT_TRUE(a["input"]["correlated"].get<bool>());
  EXPECT_TRUE(b["normalized"].get<bool>());
  for (const char* name : {"dM", "dHcG", "dHvG", "dHvN", "dRho", "dG", "dWG", "dWN"}) {
    SCOPED_TRACE(name);
    const double va = a["value"][name].get<double>(), vb = b["value"][name].get<double>();
    const double ua = a["u"][name].get<double>(), ub = b["u"][name].get<double>();
    EXPECT_NEAR(va, vb, 1e-5 * vb);
    EXPECT_NEAR(ua, ub, 1e-4 * ub);
    EXPECT_GT(c["u"][name].get<double>(), name[1] == 'H' || name[1] == 'W' ? 1.5 * ua : ua);
  }
}

// A name with a comma of the standard's table in --gas and --gas-uncertainty lists reads as in a
// gas file, where no comma separates anything.
TEST(CliQualityCorrelation, NamesWithCommasInLists) {
  const Output list = run({"quality", "--json", "--gas", "methane=99,2,2-dimethylbutane=0.4,2,3-dimethylbutane=0.6",
                           "--gas-uncertainty", "2,2-dimethylbutane=0.01,methane=0.05"});
  const Output file = run({"quality", "--json", "--gas-file",
                           scratch("gas.json", R"({"methane": 99, "2,2-dimethylbutane": 0.4, "2,3-dimethylbutane": 0.6,
                             "u.2,2-dimethylbutane": 0.01, "u.methane": 0.05})")});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  ASSERT_EQ(file.exitCode, 0) << file.err;
  const json a = parsed(list), b = parsed(file);
  EXPECT_EQ(a["input"], b["input"]);
  EXPECT_EQ(a["value"], b["value"]);
  EXPECT_EQ(a["u"], b["u"]);
  EXPECT_EQ(a["input"]["composition_pct"].size(), 3u);
}
