// The pelorix program's ISO 6976 values and flow uncertainty: against the published worked
// example and against the library's own functions for the same inputs, units of the
// uncertainty inputs, batch columns, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FlowUncertainty.h"
#include "GasQuality.h"
#include "support/cli_run.h"
#include "support/samples.h"

namespace {

using nlohmann::json;

using pelorix::cli_run::Output;
using pelorix::cli_run::parsed;

using pelorix::cli_run::readFile;

std::string scratch(const std::string& name) { return pelorix::cli_run::tempPath("pelorix_quality_", name); }

Output run(const std::vector<std::string>& args) { return pelorix::cli_run::run(PELORIX_CLI_BINARY, args); }

const std::string kRunFile = std::string(PELORIX_CLI_SAMPLES) + "/demo_run_uncertainty.json";

// The uncertainties of demo_run_uncertainty.json, as the library takes them.
PelorixFlowUncertaintyInput sampleUncertainties() {
  PelorixFlowUncertaintyInput u;
  std::memset(&u, 0, sizeof u);
  u.dU_Dp = 0.0125;      // "0.1%" of 12.5 kPa
  u.dU_Pf = 0.001;       // "0.001MPa"
  u.dU_Tf = 0.15;        // "0.15K"
  u.dU_OrificeD = 0.02;  // "0.02mm"
  u.dU_PipeD = 0.1;      // 0.1 (mm)
  u.adU_Compents[0] = 0.03;           // methane, mole %
  u.adU_Compents[3] = 0.0625;         // ethane "1%rel" of 6.25 %
  u.adU_Compents[4] = 0.024;          // propane
  u.adU_Compents[1] = 0.0068;         // nitrogen
  u.adU_Compents[2] = 0.0157;         // carbon dioxide
  return u;
}

// The sample run with some keys replaced or added, written to a scratch file.
std::string writeRun(const json& keys) {
  json doc = json::parse(readFile(kRunFile));
  for (auto it = keys.begin(); it != keys.end(); ++it) doc[it.key()] = it.value();
  const std::string path = scratch("run.json");
  std::ofstream(path) << doc.dump();
  return path;
}

}  // namespace

// ISO 6976:2016, Annex D, example 1 through the command line: the printed values.
TEST(CliQuality, GasAnnexDExample1) {
  const Output o = run({"gas", "--json", "--gas", "methane=93.3212,ethane=2.5656,propane=1.5368,nitrogen=1.0350,CO2=1.5414",
                        "--gas-uncertainty", "methane=0.0346,ethane=0.0243,propane=0.0148,nitrogen=0.0195,CO2=0.0111",
                        "-p", "101.325kPa", "-t", "15C", "-r", "1", "--metering", "15C"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const json q = parsed(o)["iso6976"];
  EXPECT_EQ(q["status"], "ok");
  EXPECT_EQ(q["combustion_C"].get<double>(), 15.0);  // the heating values of code 1
  EXPECT_NEAR(q["value"]["dZ"].get<double>(), 0.99776224, 0.5e-8);
  EXPECT_NEAR(q["value"]["dHcG"].get<double>(), 906.179959, 0.5e-6);
  EXPECT_NEAR(q["u"]["dHcG"].get<double>(), 0.615609872, 0.5e-9);
  EXPECT_NEAR(q["value"]["dHvG"].get<double>(), 38.410611, 0.5e-6);
  EXPECT_NEAR(q["u"]["dHvG"].get<double>(), 0.026267, 0.5e-6);
  EXPECT_EQ(q["units"]["dHvG"], "MJ/m\xC2\xB3");
}

// A meter run with uncertainties (absolute with units, bare numbers, relative in % and %rel):
// the same budget as the library's for the converted values; the ISO 6976 energy flow is the
// library's too.
TEST(CliQuality, OrificeUncertaintyEqualsTheLibrary) {
  const Output o = run({"orifice", "--json", "--iso6976", "-i", kRunFile});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const json j = parsed(o);
  const FlowParSTRUCT flow = pelorix::sample::demonstrationRun();
  const PelorixFlowUncertaintyInput u = sampleUncertainties();
  PelorixFlowUncertainty expected;
  ASSERT_EQ(FlowUncertainty_Orifice(&flow, &u, &expected), PELORIX_UNC_OK);
  const json& x = j["uncertainty"];
  EXPECT_EQ(x["status"], "ok");
  EXPECT_EQ(x["z_band_flowing"], "aga8_0.1");
  const char* names[] = {"dMFlowb", "dVFlowf", "dVFlowb", "dEFlowb"};
  for (int k = 0; k < PELORIX_UNC_FLOW_COUNT; ++k) {
    SCOPED_TRACE(names[k]);
    EXPECT_NEAR(x["flows"][names[k]]["U95_pct"].get<double>(), expected.adU95_pct[k], 1e-12);
    EXPECT_EQ(x["flows"][names[k]]["value"].get<double>(), expected.adFlow[k]);
  }
  bool sawEthane = false;
  for (const json& line : x["budget"]) {
    if (line["source"] != "ethane") continue;
    sawEthane = true;
    EXPECT_NEAR(line["u"].get<double>(), 0.0625, 1e-15);
    EXPECT_NEAR(line["u_rel_pct"].get<double>(), 1.0, 1e-12);
    EXPECT_EQ(line["unit"], "%");
  }
  EXPECT_TRUE(sawEthane);

  FlowParSTRUCT after = flow;
  NGParSTRUCT gas = pelorix::sample::freshGasRecord();
  OFlowCal(&after, &gas);
  EXPECT_NEAR(j["iso6976"]["value"]["dEFlowb"].get<double>(), GasQuality_OrificeEnergyFlow(&after, 0.0, nullptr),
              1e-9);
}

// Units of the uncertainty inputs: the same uncertainties written differently give the same
// result; a given uncertainty of Z replaces its band.
TEST(CliQuality, UncertaintyUnits) {
  auto withKeys = [&](const json& keys) {
    const std::string path = writeRun(keys);
    const Output o = run({"orifice", "--json", "-i", path});
    std::remove(path.c_str());
    EXPECT_EQ(o.exitCode, 0) << o.err;
    return parsed(o)["uncertainty"];
  };
  const json a = withKeys(json::object());
  // 0.0125 kPa = 12.5 Pa; 0.001 MPa = 1 kPa; 0.15 K = 0.27 °F (a difference); 0.02 mm
  const json b = withKeys({{"u.dDp", "12.5Pa"}, {"u.dPf", "1kPa"}, {"u.dTf", "0.27F"}, {"u.dOrificeD", 0.02}});
  EXPECT_NEAR(a["flows"]["dMFlowb"]["U95_pct"].get<double>(), b["flows"]["dMFlowb"]["U95_pct"].get<double>(), 1e-12);
  const json z = withKeys({{"u.Zf", "0.2%"}});
  for (const json& line : z["budget"]) {
    if (line["source"] == "z_flowing") {
      EXPECT_NEAR(line["u_rel_pct"].get<double>(), 0.2, 1e-12);
    }
    if (line["source"] == "z_base") {
      EXPECT_NEAR(line["u_rel_pct"].get<double>(), 0.05, 1e-12);  // its band
    }
  }
}

// Batch: the uncertainty and ISO 6976 columns, equal to the single run's values.
TEST(CliQuality, BatchColumns) {
  const std::string csv = scratch("runs.csv"), out = scratch("out.csv");
  std::ofstream(csv) << "dCbtj,dPatm,dPf,dPfType,dDp,dTf,dPipeD,dOrificeD,dPtmode,dPipeType,dPipeMaterial,"
                        "dOrificeMaterial,methane,nitrogen,carbon dioxide,ethane,propane,hydrogen,isobutane,"
                        "n-butane,isopentane,n-pentane,n-hexane,helium,u.dDp,u.dPf,u.dTf,u.dOrificeD,u.dPipeD,"
                        "u.methane,u.ethane,u.propane,u.nitrogen,u.carbon dioxide\n"
                        "0,0.0981,1.48,0,12.5,15,259.38,150.25,0,0,2,9,88.36,0.68,1.57,6.25,2.4,0.04,0.15,0.35,0.05,"
                        "0.1,0.01,0.04,0.1%,0.001MPa,0.15K,0.02mm,0.1,0.03,1%rel,1%rel,1%rel,1%rel\n";
  const Output o = run({"batch", "--iso6976", "-i", csv, "-o", out, "--jobs", "1"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  std::istringstream lines(readFile(out));
  std::string header, row;
  std::getline(lines, header);
  std::getline(lines, row);
  std::remove(csv.c_str());
  std::remove(out.c_str());
  auto cells = [](const std::string& s) {
    std::vector<std::string> v;
    std::string cell;
    std::istringstream in(s);
    while (std::getline(in, cell, ',')) v.push_back(cell);
    return v;
  };
  const std::vector<std::string> h = cells(header), r = cells(row);
  auto column = [&](const std::string& name) -> double {
    for (std::size_t k = 0; k < h.size(); ++k)
      if (h[k] == name && k < r.size()) return std::stod(r[k]);
    ADD_FAILURE() << "no column " << name;
    return 0;
  };
  const Output single = run({"orifice", "--json", "--iso6976", "-i", kRunFile});
  const json j = parsed(single);
  EXPECT_EQ(column("U95.dMFlowb [%]"), j["uncertainty"]["flows"]["dMFlowb"]["U95_pct"].get<double>());
  EXPECT_EQ(column("U95.dEFlowb [%]"), j["uncertainty"]["flows"]["dEFlowb"]["U95_pct"].get<double>());
  EXPECT_EQ(column("iso6976.dHvG [MJ/m\xC2\xB3]"), j["iso6976"]["value"]["dHvG"].get<double>());
  EXPECT_EQ(column("iso6976_u.dHvG [MJ/m\xC2\xB3]"), j["iso6976"]["u"]["dHvG"].get<double>());
}

// Bad options and uncertainty inputs: refused with exit code 2 and the option or key named.
TEST(CliQuality, RefusedInput) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  const std::string gas = "methane=90,ethane=6,nitrogen=4";
  const Row rows[] = {
      {"CombustionNotListed", {"gas", "-g", gas, "-p", "1MPa", "-t", "15C", "--combustion", "10C"}, "--combustion"},
      {"CombustionWithoutUnit", {"gas", "-g", gas, "-p", "1MPa", "-t", "15C", "--combustion", "15"}, "no unit"},
      {"MeteringNotListed", {"gas", "-g", gas, "-p", "1MPa", "-t", "15C", "--metering", "25C"}, "--metering"},
      {"MeteringPressure", {"gas", "-g", gas, "-p", "1MPa", "-t", "15C", "--metering-pressure", "120kPa"}, "90 to 110"},
      {"GasUncertaintyNegative", {"gas", "-g", gas, "-p", "1MPa", "-t", "15C", "--gas-uncertainty", "methane=-1"},
       "u.methane"},
      {"GasUncertaintyNoComponent", {"gas", "-g", gas, "-p", "1MPa", "-t", "15C", "--gas-uncertainty", "dDp=1"},
       "--gas-uncertainty"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Output o = run(row.args);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find(row.message), std::string::npos) << o.err;
  }
  for (const json& keys : {json{{"u.dDp", "-0.1%"}}, json{{"u.bogus", 1}}, json{{"u.dTf", "0.1psi"}}}) {
    SCOPED_TRACE(keys.dump());
    const std::string path = writeRun(keys);
    const Output o = run({"orifice", "-i", path});
    std::remove(path.c_str());
    EXPECT_EQ(o.exitCode, 2) << o.out;
    EXPECT_NE(o.err.find("u."), std::string::npos) << o.err;
  }
}
