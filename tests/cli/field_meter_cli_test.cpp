// The meter command's sonic, linear and ultrasonic devices run as a user runs them: US and SI
// units of the same run agree, the results equal the library's for the same inputs, a batch of
// counter readings gives its intervals and their total, and refusals exit with bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PelorixSonicLinearUltrasonic.h"
#include "support/cli_run.h"

namespace {

using nlohmann::json;
using pelorix::cli_run::Output;
using pelorix::cli_run::parsed;
using pelorix::cli_run::writeFile;

const std::string kBinary = PELORIX_CLI_BINARY;
// Mole percentages, summing to 100; gasOf holds the same gas as fractions, so a change to one must
// be made to the other or the comparisons with the library fail.
const char* kGasJson = R"("gas": {"methane": 95, "ethane": 3, "nitrogen": 1, "carbon dioxide": 1})";

std::string tempPath(const std::string& name) { return pelorix::cli_run::tempPath("pelorix_field_", name); }

// Clears all NUMBEROFCOMPONENTS entries first, so x must have room for that many. The indices
// follow the library's component order, not that of kGasJson: ethane is 3, nitrogen 1, carbon
// dioxide 2.
void gasOf(double* x) {
  std::memset(x, 0, sizeof(double) * NUMBEROFCOMPONENTS);
  x[0] = 0.95;
  x[3] = 0.03;
  x[1] = 0.01;
  x[2] = 0.01;
}

// The body is the inside of a JSON object, with neither braces nor a trailing comma, since both
// are added here with the gas. The file is named after the device, so runs of one device must
// follow one another.
json runJson(const std::string& device, const std::string& body, int* exitCode = nullptr) {
  const std::string path = tempPath(device + ".json");
  writeFile(path, "{" + body + ", " + kGasJson + "}");
  const Output o = pelorix::cli_run::run(kBinary, {"meter", "--device", device, "-i", path, "--json"});
  std::remove(path.c_str());
  if (exitCode != nullptr) *exitCode = o.exitCode;
  return parsed(o);
}

TEST(FieldMeterCli, LinearInUsAndSiUnitsEqualsTheLibrary) {
  const json us = runJson("linear", R"("volume": "1000ft3", "p": "514.73psia", "T": "50F", "reference": 3,
                                       "base_pressure": "14.73psia", "base_temperature": "60F")");
  char body[256];
  // %.17g carries a double through text unchanged, so the command gets the very pressures given to
  // the library. Text beyond the 256 bytes would be cut off and leave broken JSON.
  std::snprintf(body, sizeof body,
                R"("volume": 28.316846592, "p": %.17g, "T": 283.15, "reference": 3, "base_pressure": %.17g,
                   "base_temperature": %.17g)",
                514.73 * 6894.757293168361, 14.73 * 6894.757293168361, 519.67 / 1.8);
  const json si = runJson("linear", body);
  PelorixLinearRun r;
  std::memset(&r, 0, sizeof r);
  r.dVolume = 1000 * 0.028316846592;
  r.dP = 514.73 * 6894.757293168361;
  r.dT = 283.15;
  gasOf(r.adMixture);
  r.iCbtj = 3;
  r.dPb = 14.73 * 6894.757293168361;
  r.dTb = 519.67 / 1.8;
  ASSERT_EQ(LinearMeterCal(&r, PelorixMethods{0, 0, 0}), NORMAL);
  EXPECT_NEAR(us["conversion"].get<double>(), r.dConversion, 1e-13 * r.dConversion);
  // The conversion is a ratio without units, so it applies to cubic feet as it stands. Pressure
  // and temperature alone make it about 34.9 × 1.02 = 35.6, before compressibility.
  EXPECT_NEAR(us["volume_base_ft3"].get<double>(), 1000 * r.dConversion, 1e-9);
  EXPECT_NEAR(si["conversion"].get<double>(), r.dConversion, 1e-13 * r.dConversion);
  EXPECT_TRUE(us["energy"].is_null());  // no heating value at base conditions of code 3
}

TEST(FieldMeterCli, CounterBatchGivesIntervalsAndTotal) {
  const std::string in = tempPath("counter.csv");
  writeFile(in, "counter,p,T,methane,ethane,nitrogen,carbon dioxide,reference\n"
                "100,20bar,10C,95,3,1,1,1\n"
                "130,20bar,10C,95,3,1,1,1\n"
                "125,20bar,10C,95,3,1,1,1\n"
                "175,20bar,12C,95,3,1,1,1\n");
  const Output o = pelorix::cli_run::run(kBinary, {"meter", "--device", "linear", "--batch", in});
  std::remove(in.c_str());
  EXPECT_EQ(o.exitCode, 2) << o.err;  // the reading that went backwards
  std::vector<std::string> lines;
  for (std::size_t a = 0, b; a < o.out.size(); a = b + 1) {
    b = o.out.find('\n', a);
    // Without this a last line lacking its newline would leave b at npos, and b + 1 would wrap to
    // 0 and start the split again.
    if (b == std::string::npos) b = o.out.size();
    lines.push_back(o.out.substr(a, b - a));
  }
  // The header, four readings and the total; fatal on failure because the lines are indexed up to
  // 5 below.
  ASSERT_EQ(lines.size(), 6u) << o.out;
  EXPECT_NE(lines[1].find("start"), std::string::npos);
  EXPECT_NE(lines[3].find("below the one before"), std::string::npos);
  // Intervals 30 m³ and 50 m³ (from 125): their base volumes add to the total.
  auto cell = [&](const std::string& line, int column) {
    // Steps past one comma per column. Quoted commas are not recognised, and the column must
    // exist, since a failed find wraps a back to 0.
    std::size_t a = 0;
    for (int k = 0; k < column; ++k) a = line.find(',', a) + 1;
    return line.substr(a, line.find(',', a) - a);
  };
  const std::string& header = lines[0];
  int volumeBase = 0;
  // The "status" column is the loop's only stop, so the header must have it, after
  // out.volume_base. Zero is left to mean not found.
  for (int k = 0; cell(header, k) != "status"; ++k)
    if (cell(header, k) == "out.volume_base") volumeBase = k;
  ASSERT_GT(volumeBase, 0);
  const double v2 = std::stod(cell(lines[2], volumeBase)), v4 = std::stod(cell(lines[4], volumeBase));
  EXPECT_NEAR(std::stod(cell(lines[5], volumeBase)), v2 + v4, 1e-12 * (v2 + v4));
  // Not exactly 5/3, because the last reading is at 12 °C: 283.15 / 285.15 brings it to about
  // 1.655. Counted from 130 instead of 125 the ratio would be near 1.5 and fail.
  EXPECT_NEAR(v4 / v2, 50.0 / 30.0, 0.02);
}

TEST(FieldMeterCli, SonicEqualsTheLibraryAndTheCylindricalThroatIsRefused) {
  const json j = runJson("sonic", R"("d": "0.5in", "D": "4in", "p": "725psia", "T": "68F", "p2": "400psia")");
  PelorixSonicRun r;
  std::memset(&r, 0, sizeof r);
  // The plain device name "sonic" has to select the toroidal throat for the two results to agree.
  r.iDevice = PELORIX_METER_SONIC_TOROIDAL;
  r.dThroatD = 0.0127;
  r.dPipeD = 0.1016;
  r.dP = 725 * 6894.757293168361;
  r.dT = 293.15;
  r.dP2 = 400 * 6894.757293168361;
  gasOf(r.adMixture);
  ASSERT_EQ(SonicNozzleCal(&r, PelorixMethods{0, 0, 0}), NORMAL);
  EXPECT_NEAR(j["mass_flow"].get<double>(), r.dMassFlow, 1e-12 * r.dMassFlow);
  EXPECT_NEAR(j["Cstar"].get<double>(), r.dCstar, 1e-14);
  const std::string path = tempPath("cylindrical.json");
  writeFile(path, std::string(R"({"d": "10mm", "p": "5bar", "T": "20C", )") + kGasJson + "}");
  // Run directly because runJson parses standard output and drops the error text, which is what is
  // checked here.
  const Output o = pelorix::cli_run::run(kBinary, {"meter", "--device", "sonic_cylindrical", "-i", path});
  std::remove(path.c_str());
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_NE(o.err.find("cylindrical throat are not known"), std::string::npos) << o.err;
}

TEST(FieldMeterCli, UltrasonicPathsInFeetPerSecond) {
  // Starts at a value other than 0, so the final check passes only if runJson stored the exit
  // code.
  int rc = -1;
  // 1350 ft/s × 0.3048 = 411.48 m/s, so both paths have the same speed, one with a unit and one as
  // a bare SI number; hence a spread of 0.
  const json j = runJson("ultrasonic", R"("sos1": "1350ft/s", "sos2": 411.48, "p": "40bar", "T": "15C",
                                          "max_deviation_pct": 5, "max_spread": "1ft/s")", &rc);
  EXPECT_NEAR(j["spread"].get<double>(), 0.0, 1e-9);
  EXPECT_NEAR(j["sos_mean"].get<double>(), 411.48, 1e-9);
  // The deviation is relative to the calculated speed of sound, and positive when the measured
  // mean is the higher.
  EXPECT_NEAR(j["deviation_pct"].get<double>(), (411.48 / j["sos_calc"].get<double>() - 1) * 100, 1e-9);
  EXPECT_EQ(j["pass"].get<double>(), 1.0);
  EXPECT_EQ(rc, 0);
}

}  // namespace
