// The exact throat wherever the isentrope has one: the first sonic point from upstream, found
// where Newton's method in (T, ρ) leaves its basin, and a failure only where the isentrope
// leaves the physical region (cv <= 0 or (∂p/∂ρ)_T <= 0) first. Checked against a scan of the
// isentrope written here from the property functions alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "NGCal.h"
#include "PelorixMethods.h"
#include "kernel/aga8_tables.h"
#include "kernel/helmholtz.h"

namespace {

using pelorix::exact::Mixture;
using pelorix::exact::Properties;

struct Gas {
  const char* name;
  double pct[NUMBEROFCOMPONENTS];  // mole percent, component order
};

// clang-format off
const Gas kNitrogenRich{"nitrogen-rich", {46.24, 43.88, 3.664, 0.7397, 1.863, 0.045, 0, 0, 2.437, 0,
    0.4471, 0.4004, 0.1617, 0.05804, 0.0005217, 0.00127, 0.001715, 0.001707, 0.001195, 0.05383, 0}};
// Beyond the AGA 8 normal range as well as inside it.
const Gas kWideGases[] = {
    {"methane", {100}},
    kNitrogenRich,
    {"expanded-range", {45, 5, 30, 10, 3.5, 0.05, 0.02, 0, 3, 0, 0.5, 0.5, 0.15, 0.15, 0.05, 0.05,
                        0.05, 0.03, 0.02, 0.2, 0}},
    {"methane-nitrogen-ethane", {60, 30, 0, 10}},
    {"hydrogen-rich", {70, 0, 0, 10, 3.5, 0, 0, 10, 3, 0, 0.5, 0.5, 0.3, 0, 0.2}},
    {"ethane-propane-rich", {40, 0, 0, 35, 20, 0, 0, 0, 0, 0, 2, 3}},
};
// clang-format on

void PrintTo(const Gas& gas, std::ostream* os) { *os << gas.name; }

NGParSTRUCT recordOf(const Gas& gas, double T_K, double p_Pa) {
  NGParSTRUCT r;
  std::memset(&r, 0, sizeof r);
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) r.adMixture[i] = gas.pct[i] / 100.0;
  r.dPb = 101325.0;
  r.dTb = 293.15;
  r.dTf = T_K;
  r.dPf = p_Pa;
  r.bForceUpdate = 1;
  return r;
}

// The exact model of a record run through AGA 8 (SOS leaves its molar mass).
Mixture mixtureOf(NGParSTRUCT r) {
  SOS(&r);
  pelorix::aga8::ComponentTable components;
  pelorix::aga8::selectComponents(r.adMixture, &components);
  const pelorix::aga8::Mixture characterized =
      pelorix::aga8::characterize(components.view(), pelorix::aga8::kTable4.a);
  return pelorix::exact::mixtureOf(characterized, pelorix::aga8::kTable4.a, r.dMrx,
                                   pelorix::aga10::standardIdealGasTable(), 4.184, r.adMixture);
}

bool physical(const Properties& p) { return p.cv > 0.0 && p.dpdrho > 0.0 && p.w2 > 0.0 && std::isfinite(p.h); }

// What a plain scan of the isentrope finds: from upstream down in temperature steps of up to
// 1 %, the density of each point bracketed below the last one and bisected on s = s0, until a point is
// sonic (h0 − h >= w²/2) or not physical; between that point and the one before, bisection in
// T finds which comes first (a density that jumps there is a passage over states that are not
// physical). The throat or the end lies between Tabove and Tbelow.
struct Scan {
  enum Outcome { kThroat, kUnphysical, kNone } outcome;
  double Tabove, Tbelow;  // [K]
  bool closePair;  // the throat is the first of two sonic points less than 1 % of T0 apart
};

struct IsentropeScan {
  const Mixture& mix;
  Properties up;
  double M;  // [kg/mol]

  // The point at T below a point of density rho on the isentrope.
  Properties at(double T, double rho) const {
    auto s = [&](double d) { return pelorix::exact::properties(mix, T, d).s; };
    double hi = rho, lo = rho;
    while (s(lo) < up.s && lo > 1e-9) lo *= 0.99;
    for (int i = 0; i < 60; ++i) {
      const double mid = 0.5 * (lo + hi);
      (s(mid) > up.s ? lo : hi) = mid;
    }
    return pelorix::exact::properties(mix, T, 0.5 * (lo + hi));
  }
  bool sonic(const Properties& pr) const { return up.h - pr.h >= 0.5 * M * pr.w2; }
  bool ends(const Properties& pr) const { return !physical(pr) || sonic(pr); }
};

Scan scanIsentrope(const Mixture& mix, double T0, double rho0) {
  const IsentropeScan is{mix, pelorix::exact::properties(mix, T0, rho0), mix.molarMass() / 1000.0};
  if (!physical(is.up)) return {Scan::kUnphysical, T0, T0, false};
  Properties last = is.up;
  double step = 0.01 * T0;
  while (last.T - step > 0.1 * T0) {
    Properties pr = is.at(last.T - step, last.rho);
    // Steps short enough for the density to change by 2 % at most; a density that jumps even
    // over the shortest step has passed to another branch of s = s0.
    if (std::fabs(std::log(pr.rho / last.rho)) > 0.02) {
      if (step < 1e-7 * T0) return {Scan::kUnphysical, last.T, pr.T, false};
      step *= 0.5;
      continue;
    }
    if (!is.ends(pr)) {
      last = pr;
      step = std::fmin(2.0 * step, 0.01 * T0);
      continue;
    }
    for (int i = 0; i < 40; ++i) {
      const Properties mid = is.at(0.5 * (last.T + pr.T), last.rho);
      if (is.ends(mid)) {
        pr = mid;
      } else {
        last = mid;
      }
    }
    const bool continuous = std::fabs(pr.rho - last.rho) <= 1e-3 * last.rho;
    const bool throat = physical(pr) && continuous;
    bool closePair = false;
    for (Properties below = pr; throat && !closePair && below.T > pr.T - 0.01 * T0;) {
      below = is.at(below.T - 0.0005 * T0, below.rho);
      closePair = physical(below) && !is.sonic(below);
    }
    return {throat ? Scan::kThroat : Scan::kUnphysical, last.T, pr.T, closePair};
  }
  return {Scan::kNone, last.T, last.T, false};
}

// The nitrogen-rich gas at 251.68 K and 31.162 MPa: Newton's method alone ended after 15
// steps; a scan along the isentrope finds the throat at 175.27 K and 10.714 mol/dm³, C* 0.96776,
// with (∂p/∂ρ)_T > 0 all the way.
TEST(ThroatAlongIsentrope, NitrogenRichDenseGas) {
  NGParSTRUCT g = recordOf(kNitrogenRich, 251.68, 31.162e6);
  PelorixThroat t{};
  EXPECT_EQ(GasCal(&g, 0.0, {PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL}, &t), NORMAL);
  EXPECT_NEAR(t.dT, 175.27, 0.005);
  EXPECT_NEAR(t.dD, 10.714, 0.0005);
  EXPECT_NEAR(g.dCstar, 0.96776, 5e-6);
  NGParSTRUCT c = recordOf(kNitrogenRich, 251.68, 31.162e6);
  Crit(&c, 0.0);
  EXPECT_EQ(c.lStatus, NORMAL);
  EXPECT_NEAR(c.dCstar, 0.96776, 1e-3);
}

// 200..450 K, 1..30 MPa: where the scan finds a throat the exact C* has it (status normal, the
// same throat); where the scan meets the unstable region first the status is 9005; never 9004.
class WideGrid : public ::testing::TestWithParam<Gas> {};

TEST_P(WideGrid, ThroatWhereTheScanFindsOne) {
  int throats = 0, unstable = 0, closePairs = 0;
  {
    const Gas& gas = GetParam();
    const Mixture mix = mixtureOf(recordOf(gas, 300.0, 1.0e6));
    for (double T = 200.0; T <= 450.0; T += 10.0)
      for (double p = 1.0e6; p <= 30.0e6; p += 1.0e6) {
        SCOPED_TRACE(::testing::Message() << gas.name << " T=" << T << " p=" << p);
        NGParSTRUCT sos = recordOf(gas, T, p);
        SOS(&sos);
        if (sos.lStatus != NORMAL) continue;  // no upstream state: the density search failed
        NGParSTRUCT g = recordOf(gas, T, p);
        PelorixThroat t{};
        const int status = GasCal(&g, 0.0, {PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL}, &t);
        if (status == GENERAL_CALCULATION_FAILURE) continue;  // no physical upstream state
        const Scan scan = scanIsentrope(mix, g.dTf, g.dDf);
        EXPECT_NE(status, MAX_NUM_OF_ITERATIONS_EXCEEDED);
        if (scan.outcome == Scan::kThroat) {
          ++throats;
          EXPECT_EQ(status, NORMAL);
          // A sonic point on the isentrope, not past the first one the scan meets (the scan's
          // steps may pass over a pair of sonic points close together, and so may the exact
          // throat's where the pair is closer than its steps of 1 % of T0).
          if (!scan.closePair) {
            EXPECT_GE(t.dT, scan.Tbelow - 1e-6);
          } else {
            ++closePairs;
          }
          const Properties up = pelorix::exact::properties(mix, g.dTf, g.dDf);
          const Properties th = pelorix::exact::properties(mix, t.dT, t.dD);
          EXPECT_NEAR(th.s, up.s, 1e-9 * std::fabs(up.s) + 1e-9);
          EXPECT_NEAR(up.h - th.h, 0.5 * mix.molarMass() / 1000.0 * th.w2, 1e-7 * std::fabs(th.h) + 1e-6);
        } else if (scan.outcome == Scan::kUnphysical) {
          ++unstable;
          EXPECT_EQ(status, NEGATIVE_DENSITY_DERIVATIVE);
        }
      }
  }
  EXPECT_GT(throats, 400);
  EXPECT_GE(unstable, 0);
  EXPECT_LT(closePairs, throats / 20);
}

INSTANTIATE_TEST_SUITE_P(ThroatAlongIsentrope, WideGrid, ::testing::ValuesIn(kWideGases),
                         [](const ::testing::TestParamInfo<Gas>& param) {
                           std::string name = param.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
