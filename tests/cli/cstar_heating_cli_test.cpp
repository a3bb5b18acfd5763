// The plenum velocity and the heating value per volume as the pelorix program reports them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/cli_run.h"

namespace {

using nlohmann::json;
using pelorix::cli_run::Output;
using pelorix::cli_run::parsed;

Output run(const std::vector<std::string>& args) { return pelorix::cli_run::run(PELORIX_CLI_BINARY, args); }

bool hasFlag(const json& j, const char* code) {
  for (const auto& f : j["flags"])
    if (f["code"] == code) return true;
  return false;
}

// Methane at 5 MPa and 15 °C (speed of sound 428 m/s): a negative plenum velocity is refused, one
// above the speed of sound gives no C* and says why, one below it a C*.
TEST(CliPlenumVelocity, NegativeRefusedNotSubsonicFlagged) {
  const std::vector<std::string> state = {"gas", "--gas", "methane=100", "--pressure", "5MPa", "--temperature",
                                          "288.15K", "--json", "--plenum-velocity"};
  struct Case {
    const char* v;
    int exitCode;
    bool flagged;
  };
  for (const Case& c : {Case{"-1", 2, false}, Case{"1000", 1, true}, Case{"300", 0, false}}) {
    SCOPED_TRACE(c.v);
    std::vector<std::string> args = state;
    args.push_back(c.v);
    const Output o = run(args);
    EXPECT_EQ(o.exitCode, c.exitCode) << o.out << o.err;
    if (c.exitCode == 2) {
      EXPECT_NE(o.err.find("--plenum-velocity"), std::string::npos) << o.err;
      EXPECT_NE(o.err.find("negative"), std::string::npos) << o.err;
      continue;
    }
    const json j = parsed(o);
    EXPECT_EQ(hasFlag(j, "plenum_velocity_not_subsonic"), c.flagged) << j["flags"].dump();
    EXPECT_EQ(j["gas"]["dCstar"].is_number(), !c.flagged) << j["gas"]["dCstar"].dump();
  }
}

// The energy flow is the base volume flow times gas.dHhvVol; the ideal-gas heating value per
// volume, printed beside it under its own name, is lower by the base compressibility factor.
TEST(CliHeatingValue, PerVolumeIsThatOfTheEnergyFlow) {
  const Output o = run({"orifice", "--input", std::string(PELORIX_CLI_SAMPLES) + "/demo_run.json", "--json",
                        "--methods", "aga10"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const json j = parsed(o);
  const double energy = j["flow"]["dEFlowb"].get<double>();
  const double volume = j["flow"]["dVFlowb"].get<double>();
  const double real = j["gas"]["dHhvVol"].get<double>();
  const double ideal = j["gas"]["dHhvVolIdeal"].get<double>();
  EXPECT_NEAR(energy / volume, real, 1e-12 * real);
  const double Zb = j["gas"]["dZb"].get<double>();
  EXPECT_NEAR(ideal / real, Zb, 1e-9);
  EXPECT_LT(Zb, 0.999);
}

}  // namespace
