// Crit at ordinary dense states: the upstream results are those of the upstream state, the
// orifice flow is never lost where SOS succeeds, and the C* of the isentropic search stays as
// it was wherever that search ends with a finite C*.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "FlowCal.h"
#include "NGCal.h"
#include "PelorixMethods.h"
#include "support/samples.h"

namespace {

using pelorix::sample::demonstrationGas;
using pelorix::sample::demonstrationRun;

// Gulf Coast gas of AGA Report No. 8 (1994), mole percent.
// clang-format off
constexpr double kGulfCoastPercent[NUMBEROFCOMPONENTS] = {
    96.5222, 0.2595, 0.5956, 1.8186, 0.4596, 0, 0, 0, 0, 0, 0.0977,
    0.1007, 0.0473, 0.0324, 0.0664, 0, 0, 0, 0, 0, 0};
// clang-format on

struct GridState {
  int gas;  // 0 demonstration, 1 Gulf Coast
  double T_K, p_Pa;
};

// 250 .. 330 K by 5 K, 1 .. 30 MPa by 1 MPa, for both gases.
template <class F>
void forGrid(F f) {
  for (int gas = 0; gas < 2; ++gas)
    for (int iT = 0; iT <= 16; ++iT)
      for (int ip = 1; ip <= 30; ++ip) f(GridState{gas, 250.0 + 5.0 * iT, 1.0e6 * ip});
}

NGParSTRUCT gasAt(const GridState& s) {
  NGParSTRUCT g = demonstrationGas(s.p_Pa, s.T_K);
  if (s.gas == 1)
    for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) g.adMixture[i] = kGulfCoastPercent[i] / 100.0;
  return g;
}

FlowParSTRUCT runAt(const GridState& s) {
  FlowParSTRUCT f = demonstrationRun();
  f.dPfType = 1;  // absolute
  f.dPf = s.p_Pa / 1.0e6;
  f.dTf = s.T_K - 273.15;
  if (s.gas == 1) std::memcpy(f.dNG_Compents, kGulfCoastPercent, sizeof kGulfCoastPercent);
  return f;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// C* of Crit over the grid, one state a line in hexadecimal floating point.
std::string critGrid() {
  std::string out;
  char line[128];
  forGrid([&](const GridState& s) {
    NGParSTRUCT g = gasAt(s);
    Crit(&g, 0.0);
    std::snprintf(line, sizeof line, "%d %.0f %.0f %a\n", s.gas, s.T_K, s.p_Pa, g.dCstar);
    out += line;
  });
  return out;
}

// The fixture holds the C* of the search as it was before the upstream state was kept; where
// it is finite the value must not move by a bit. To record it anew: PELORIX_RECORD_FIXTURES=1.
TEST(CritUpstream, SearchResultUnchangedWhereItSucceeds) {
  const std::string fixture = std::string(PELORIX_TEST_FIXTURES) + "/crit_grid.txt";
  const std::string got = critGrid();
  if (std::getenv("PELORIX_RECORD_FIXTURES")) {
    std::FILE* f = std::fopen(fixture.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(got.data(), 1, got.size(), f);
    std::fclose(f);
  }
  std::istringstream want(readText(fixture)), have(got);
  std::string w, h;
  int compared = 0;
  while (std::getline(want, w) && std::getline(have, h)) {
    const double before = std::strtod(w.substr(w.rfind(' ') + 1).c_str(), nullptr);
    if (!std::isfinite(before)) continue;
    EXPECT_EQ(h, w);
    ++compared;
  }
  EXPECT_GT(compared, 800);
}


// Wherever SOS succeeds, Crit leaves the upstream results of SOS (bit for bit) and a finite C*,
// or says that C* failed; OFlowCal, which reads only upstream results, gives finite flows
// with the densities of SOS.
TEST(CritUpstream, UpstreamStateAndFlowsKeptWhereSOSSucceeds) {
  int states = 0, fallbacks = 0;
  forGrid([&](const GridState& s) {
    NGParSTRUCT sos = gasAt(s);
    SOS(&sos);
    if (sos.lStatus != NORMAL || !std::isfinite(sos.dSOS)) return;
    ++states;
    SCOPED_TRACE(::testing::Message() << "gas " << s.gas << " T=" << s.T_K << " p=" << s.p_Pa);
    NGParSTRUCT crit = gasAt(s);
    Crit(&crit, 0.0);
    for (auto field : {&NGParSTRUCT::dZf, &NGParSTRUCT::dDf, &NGParSTRUCT::dRhof, &NGParSTRUCT::dFpv,
                       &NGParSTRUCT::dH, &NGParSTRUCT::dS, &NGParSTRUCT::dCp, &NGParSTRUCT::dCv,
                       &NGParSTRUCT::dSOS, &NGParSTRUCT::dKappa, &NGParSTRUCT::dPf, &NGParSTRUCT::dTf})
      EXPECT_EQ(std::memcmp(&(crit.*field), &(sos.*field), sizeof(double)), 0);
    if (std::isfinite(crit.dCstar)) {
      EXPECT_EQ(crit.lStatus, NORMAL);
    } else {
      EXPECT_NE(crit.lStatus, NORMAL);
    }

    NGParSTRUCT g = pelorix::sample::freshGasRecord();
    FlowParSTRUCT f = runAt(s);
    OFlowCal(&f, &g);
    for (double x : {f.dVFlowf, f.dVFlowb, f.dMFlowb, f.dEFlowb, f.dVelocityFlow}) EXPECT_TRUE(std::isfinite(x));
    EXPECT_EQ(g.dZf, sos.dZf);
    EXPECT_EQ(g.dRhof, sos.dRhof);

    // Where the search fails the exact C* stands in for it.
    NGParSTRUCT exact = gasAt(s);
    GasCal(&exact, 0.0, {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL}, nullptr);
    if (std::isfinite(exact.dCstar) && crit.dCstar == exact.dCstar) ++fallbacks;
  });
  EXPECT_GT(states, 900);
  EXPECT_GT(fallbacks, 0);
}

}  // namespace
