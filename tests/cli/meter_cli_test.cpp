// The meter command and the standard road of the orifice command, run as a user runs them,
// against the library's MeterCal for the same inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PelorixMeter.h"
#include "PelorixSonicLinearUltrasonic.h"
#include "RangeCheck.h"
#include "support/cli_run.h"
#include "support/samples.h"

namespace {

using nlohmann::json;
using pelorix::cli_run::Output;
using pelorix::cli_run::parsed;
using pelorix::cli_run::readFile;
using pelorix::cli_run::writeFile;

const std::string kBinary = PELORIX_CLI_BINARY;
const std::string kSamples = PELORIX_CLI_SAMPLES;

std::string tempPath(const std::string& name) { return pelorix::cli_run::tempPath("pelorix_meter_", name); }

// A gas of four components [mole %] in a run file and in the record.
const char* kGasJson = R"("gas": {"methane": 95, "ethane": 3, "nitrogen": 1, "carbon dioxide": 1})";

PelorixMeterRun libraryRun(int device, double D, double d, double p, double T, double dp) {
  PelorixMeterRun r;
  std::memset(&r, 0, sizeof r);
  r.iDevice = device;
  r.dPipeD = D;
  r.dSize = d;
  r.dP = p;
  r.dT = T;
  r.dDp = dp;
  r.adMixture[0] = 0.95;
  r.adMixture[3] = 0.03;
  r.adMixture[1] = 0.01;
  r.adMixture[2] = 0.01;
  return r;
}

// One device of each family from a run file with units, equal to MeterCal of the same run.
TEST(MeterCli, EachFamilyEqualsTheLibrary) {
  struct Row { const char* device; int code; double D_mm, d_mm; const char* extra; };
  const Row rows[] = {{"orifice_corner", 1, 200, 100, ""},
                      {"long_radius_nozzle", 4, 100, 60, ""},
                      {"venturi_machined", 7, 100, 60, ""},
                      {"cone", 9, 200, 140, R"("C": 0.8,)"},
                      {"wedge", 10, 200, 60, ""},
                      {"aga3_flange", 11, 102.26, 50.8, R"("tap": "downstream",)"}};
  for (const Row& w : rows) {
    const std::string path = tempPath(std::string(w.device) + ".json");
    writeFile(path, std::string("{") + w.extra + R"("device": ")" + w.device + R"(", "D": ")" + std::to_string(w.D_mm) +
                        R"(mm", "d": ")" + std::to_string(w.d_mm) +
                        R"(mm", "p": "40bar", "T": "15C", "dp": "25kPa", "mu": 1.1e-5, )" + kGasJson + "}");
    const Output o = pelorix::cli_run::run(kBinary, {"meter", "-i", path, "--json"});
    const json j = parsed(o);
    PelorixMeterRun r = libraryRun(w.code, w.D_mm / 1000, w.d_mm / 1000, 40e5, 288.15, 25e3);
    r.dMu = 1.1e-5;
    if (w.code == 9) r.dCcal = 0.8;
    if (w.code == 11) r.iTap = PELORIX_METER_TAP_DOWNSTREAM;
    ASSERT_EQ(MeterCal(&r, PelorixMethods{}), NORMAL);
    EXPECT_EQ(j["status"], NORMAL) << w.device << o.err;
    EXPECT_EQ(j["mass_flow"].get<double>(), r.dMassFlow) << w.device;
    EXPECT_EQ(j["base_flow"].get<double>(), r.dVolumeFlowBase) << w.device;
    EXPECT_EQ(j["C"].get<double>(), r.dC) << w.device;
    std::remove(path.c_str());
  }
}

// --solve bore and --solve dp give back the bore and Δp of a run from its flow.
TEST(MeterCli, SolvesRoundTrip) {
  PelorixMeterRun r = libraryRun(PELORIX_METER_ISA1932_NOZZLE, 0.1, 0.06, 1e6, 288.15, 20e3);
  ASSERT_EQ(MeterCal(&r, PelorixMethods{}), NORMAL);
  const std::string path = tempPath("solve.json");
  char target[64];
  std::snprintf(target, sizeof target, "%.17g", r.dMassFlow);
  writeFile(path, std::string(R"({"device": "isa1932_nozzle", "D": 100, "d": 60, "p": "10bar", "T": 288.15,
             "dp": 20, "target_mass_flow": )") + target + ", " + kGasJson + "}");
  const json bore = parsed(pelorix::cli_run::run(kBinary, {"meter", "-i", path, "--solve", "bore", "--json"}));
  EXPECT_NEAR(bore["d"].get<double>(), 0.06, 1e-15);
  const json dp = parsed(pelorix::cli_run::run(kBinary, {"meter", "-i", path, "--solve", "dp", "--json"}));
  EXPECT_NEAR(dp["dp"].get<double>(), 20e3, 1e-13 * 20e3);
  // No bore within the β range of the nozzle passes ten times the flow: exit 1, status no_solution.
  std::snprintf(target, sizeof target, "%.17g", 10 * r.dMassFlow);
  writeFile(path, std::string(R"({"device": "isa1932_nozzle", "D": 100, "p": "10bar", "T": 288.15,
             "dp": 20, "target_mass_flow": )") + target + ", " + kGasJson + "}");
  const Output none = pelorix::cli_run::run(kBinary, {"meter", "-i", path, "--solve", "bore", "--json"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(parsed(none)["status_text"], "no_solution");
  std::remove(path.c_str());
}

// A batch of runs: one row a run, a bad row reported in its own row, the exit code of the worst.
TEST(MeterCli, BatchRows) {
  const std::string in = tempPath("runs.csv"), out = tempPath("out.csv");
  writeFile(in, "device,D,d,p,T,dp,methane,ethane\n"
                "orifice_flange,200,100,4e6,288.15,25,96,4\n"
                "venturi_as_cast,200,120,4e6,288.15,4,96,4\n"
                "teapot,200,120,4e6,288.15,4,96,4\n");
  const Output o = pelorix::cli_run::run(kBinary, {"meter", "--batch", in, "-o", out});
  EXPECT_EQ(o.exitCode, 2) << o.err;
  const std::string text = readFile(out);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t n; (n = text.find('\n', start)) != std::string::npos; start = n + 1) lines.push_back(text.substr(start, n - start));
  ASSERT_EQ(lines.size(), 4u) << text;
  EXPECT_NE(lines[0].find("out.mass_flow"), std::string::npos);
  EXPECT_NE(lines[1].find(",9000,normal,"), std::string::npos) << lines[1];
  EXPECT_NE(lines[3].find("unknown device"), std::string::npos) << lines[3];
  std::remove(in.c_str());
  std::remove(out.c_str());
}

// The orifice command keeps the road of OFlowCal by default; --road standard is the meter run of
// the same record.
TEST(MeterCli, OrificeRoads) {
  const std::string file = kSamples + "/demo_run.json";
  const Output plain = pelorix::cli_run::run(kBinary, {"orifice", "-i", file, "--json"});
  const Output oflowcal = pelorix::cli_run::run(kBinary, {"orifice", "-i", file, "--json", "--road", "oflowcal"});
  EXPECT_EQ(plain.out, oflowcal.out);
  const json standard = parsed(pelorix::cli_run::run(kBinary, {"orifice", "-i", file, "--json", "--road", "standard"}));
  const FlowParSTRUCT f = pelorix::sample::demonstrationRun();
  PelorixMeterRun r;
  std::memset(&r, 0, sizeof r);
  r.iDevice = PELORIX_METER_ORIFICE_FLANGE;
  r.dPipeD = f.dPipeD / 1000;
  r.dSize = f.dOrificeD / 1000;
  r.dAlphaPipe = CaiLiaoPzxs(f.dPipeMaterial) * 1e-6;
  r.dAlphaSize = CaiLiaoPzxs(f.dOrificeMaterial) * 1e-6;
  r.dRoughness = calculateK(f.dPipeType) / 1000;
  r.dP = (f.dPf + f.dPatm) * 1e6;
  r.dT = f.dTf + 273.15;
  r.dDp = f.dDp * 1e3;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) r.adMixture[i] = f.dNG_Compents[i] / 100;
  ASSERT_EQ(MeterCal(&r, PelorixMethods{}), NORMAL);
  EXPECT_EQ(standard["mass_flow"].get<double>(), r.dMassFlow);
  EXPECT_EQ(standard["device"], "orifice_flange");
}

TEST(MeterCli, BadInput) {
  const std::string path = tempPath("bad.json");
  writeFile(path, R"({"device": "orifice", "D": "100mm", "p": "10psig", "T": 288, "dp": 5, "methane": 100})");
  const Output o = pelorix::cli_run::run(kBinary, {"meter", "-i", path});
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_NE(o.err.find("unknown device"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("p: must be an absolute pressure"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("d: required"), std::string::npos) << o.err;
  std::remove(path.c_str());
}

}  // namespace

namespace {

// alpha_D and alpha_d are two keys (D and d too): each reaches its own diameter.
TEST(MeterCli, ExpansionKeysOfPipeAndBore) {
  const std::string path = tempPath("alpha.json");
  writeFile(path, std::string(R"({"device": "orifice_flange", "D": 200, "d": 100, "alpha_D": 11.16e-6,
             "alpha_d": 16.6e-6, "p": 4e6, "T": 350, "dp": 25, )") + kGasJson + "}");
  const json j = parsed(pelorix::cli_run::run(kBinary, {"meter", "-i", path, "--json"}));
  EXPECT_DOUBLE_EQ(j["D_flowing"].get<double>(), 0.2 * (1 + 11.16e-6 * (350 - 293.15)));
  EXPECT_DOUBLE_EQ(j["d_flowing"].get<double>(), 0.1 * (1 + 16.6e-6 * (350 - 293.15)));
  std::remove(path.c_str());
}

}  // namespace

// --units us: each result is the SI result over the unit's defined size (lbm = 0.45359237 kg,
// ft = 0.3048 m, in = 25.4 mm, psi = 6894.757293168361 Pa, inH2O = 248.84 Pa, Btu (IT) =
// 1055.05585262 J); without a units option the output stays SI and carries no units.
TEST(MeterCli, UsUnitsAreTheSiResultsConverted) {
  const std::string file = kSamples + "/../report/venturi_run.json";
  const json si = parsed(pelorix::cli_run::run(kBinary, {"meter", "-i", file, "--json"}));
  const json us = parsed(pelorix::cli_run::run(kBinary, {"meter", "-i", file, "--json", "--units", "us"}));
  EXPECT_FALSE(si.contains("units"));
  const double ft3 = 0.3048 * 0.3048 * 0.3048, lbm = 0.45359237;
  struct Case {
    const char* name;
    double perSi;  // us value per SI value
    const char* unit;
  };
  const Case cases[] = {
      {"d", 1000 / 25.4, "in"},
      {"D_flowing", 1000 / 25.4, "in"},
      {"dp", 1 / 248.84, "inH2O"},
      {"p1", 1 / 6894.757293168361, "psia"},
      {"rho", ft3 / lbm, "lbm/ft\xC2\xB3"},
      {"mass_flow", 3600 / lbm, "lbm/h"},
      {"volume_flow", 3600 / ft3, "acf/h"},
      {"base_flow", 86400 / ft3 / 1000, "MSCF/d"},
      {"energy_flow", 86400 / 1055.05585262, "MMBtu/d"},
      {"velocity", 1 / 0.3048, "ft/s"},
  };
  for (const Case& c : cases) {
    const double expected = si[c.name].get<double>() * c.perSi;
    EXPECT_NEAR(us[c.name].get<double>(), expected, 1e-13 * expected) << c.name;
    EXPECT_EQ(us["units"][c.name], c.unit) << c.name;
  }
  for (const char* same : {"C", "epsilon", "beta", "Z", "ReD", "mu"}) EXPECT_EQ(us[same], si[same]) << same;
  EXPECT_EQ(us["flags"], si["flags"]);
  // Without a unit for the lengths they stay in m beside a chosen flow unit.
  const json one = parsed(pelorix::cli_run::run(kBinary, {"meter", "-i", file, "--json", "--unit", "base_flow=m3/h"}));
  EXPECT_EQ(one["d"], si["d"]);
  EXPECT_NEAR(one["base_flow"].get<double>(), si["base_flow"].get<double>() * 3600, 1e-13 * one["base_flow"].get<double>());
}

namespace {

// The gas's range flags reach the meter's output: 20 % hydrogen is outside DETAIL's normal range
// (doubtful, exit 1; before, "doubtful": false and exit 0), not GERG-2008's; the library's
// gasFlags follow the chosen equation (the meter runs and the linear meter alike).
TEST(MeterCli, GasRangeFlagsByTheEquation) {
  const std::string path = tempPath("hydrogen_blend.json");
  writeFile(path, R"({"device": "orifice_flange", "D": "259.38mm", "d": "150.25mm", "p": "1.5781MPa",
                      "T": "15C", "dp": "12.5kPa", "methane": 80, "hydrogen": 20})");
  const auto flags = [](const json& j) {
    std::vector<std::string> f;
    for (const auto& c : j["flags"]) f.push_back(c.get<std::string>());
    return f;
  };
  const auto has = [](const std::vector<std::string>& f, const char* code) {
    return std::find(f.begin(), f.end(), code) != f.end();
  };
  const Output detail = pelorix::cli_run::run(kBinary, {"meter", "-i", path, "--json"});
  EXPECT_EQ(detail.exitCode, 1) << detail.err;
  const json d = parsed(detail);
  EXPECT_TRUE(has(flags(d), "hydrogen_range"));
  EXPECT_TRUE(d["doubtful"].get<bool>());
  const Output gerg = pelorix::cli_run::run(kBinary, {"meter", "-i", path, "--json", "--eos", "gerg2008"});
  EXPECT_EQ(gerg.exitCode, 0) << gerg.err;
  const json g = parsed(gerg);
  EXPECT_FALSE(has(flags(g), "hydrogen_range"));
  EXPECT_FALSE(g["doubtful"].get<bool>());
  std::remove(path.c_str());

  PelorixMeterRun r = libraryRun(PELORIX_METER_ORIFICE_FLANGE, 0.25938, 0.15025, 1.5781e6, 288.15, 12500.0);
  std::memset(r.adMixture, 0, sizeof r.adMixture);
  r.adMixture[0] = 0.8;
  r.adMixture[7] = 0.2;
  PelorixMeterRun q = r;
  ASSERT_EQ(MeterCal(&r, PelorixMethods{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL}), NORMAL);
  ASSERT_EQ(MeterCal(&q, PelorixMethods{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, PELORIX_EOS_GERG2008}), NORMAL);
  EXPECT_TRUE(r.gasFlags & PELORIX_RANGE_BIT(PELORIX_RANGE_HYDROGEN));
  EXPECT_FALSE(q.gasFlags & PELORIX_RANGE_BIT(PELORIX_RANGE_HYDROGEN));
  PelorixLinearRun lin;
  std::memset(&lin, 0, sizeof lin);
  lin.dVolume = 100.0;
  lin.dP = 1.5781e6;
  lin.dT = 288.15;
  lin.adMixture[0] = 0.8;
  lin.adMixture[7] = 0.2;
  PelorixLinearRun linGerg = lin;
  ASSERT_EQ(LinearMeterCal(&lin, PelorixMethods{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL}), NORMAL);
  ASSERT_EQ(LinearMeterCal(&linGerg, PelorixMethods{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, PELORIX_EOS_GERG2008}),
            NORMAL);
  EXPECT_TRUE(lin.gasFlags & PELORIX_RANGE_BIT(PELORIX_RANGE_HYDROGEN));
  EXPECT_FALSE(linGerg.gasFlags & PELORIX_RANGE_BIT(PELORIX_RANGE_HYDROGEN));
}

}  // namespace
