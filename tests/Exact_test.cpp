// Exact real-gas properties and the exact critical flow function, against the quadrature of
// the departure integrals, against the thermodynamic identities they must satisfy, and against
// published values; the entry points that choose the methods.
#include "PelorixMethods.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "Detail.h"
#include "kernel/aga8_tables.h"
#include "kernel/helmholtz.h"
#include "Therm.h"
#include "reference/aga8_check_values.h"
#include "support/samples.h"

namespace {

using pelorix::sample::demonstrationGas;
using pelorix::sample::demonstrationRun;

constexpr PelorixMethods kExact{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL};
constexpr PelorixMethods kExactNoCstar{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL};

struct Gas {
  const char* name;
  double x[NUMBEROFCOMPONENTS];
};

// clang-format off
const Gas kGases[] = {
    {"demonstration", {0.8836, 0.0068, 0.0157, 0.0625, 0.024, 0, 0, 0.0004, 0, 0, 0.0015,
                       0.0035, 0.0005, 0.001, 0.0001, 0, 0, 0, 0, 0.0004, 0}},
    {"GulfCoast", {0.965222, 0.002595, 0.005956, 0.018186, 0.004596, 0, 0, 0, 0, 0, 0.000977,
                   0.001007, 0.000473, 0.000324, 0.000664, 0, 0, 0, 0, 0, 0}},
    {"TwentyOneComponents", {0.77824, 0.02, 0.06, 0.08, 0.03, 0.0001, 0.0025, 0.004, 0.002,
                             0.005, 0.0015, 0.003, 0.0005, 0.00165, 0.00215, 0.00088, 0.00024,
                             0.00015, 0.00009, 0.007, 0.001}},
    {"HighCarbonDioxide", {0.704, 0.009, 0.287, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                           0, 0}},
    {"HighNitrogen", {0.5, 0.45, 0.05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"Methane", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};
// clang-format on

NGParSTRUCT record(const Gas& gas, double p_Pa, double T_K) {
  NGParSTRUCT r = demonstrationGas(p_Pa, T_K);
  std::memcpy(r.adMixture, gas.x, sizeof r.adMixture);
  return r;
}

PelorixState stateAt(const Gas& gas, double T, double D) {
  NGParSTRUCT r = record(gas, 1.0e6, 300.0);
  PelorixState s{};
  GasStateCal(&r, T, D, &s);
  return s;
}

// Density of pressure p at temperature T by Newton's method on the exact pressure.
double densityAt(const Gas& gas, double T, double p, double D) {
  for (int i = 0; i < 50; ++i) {
    const PelorixState s = stateAt(gas, T, D);
    const double step = (p - s.dP) / s.dDPDD;
    D += step;
    if (std::fabs(step) < 1e-15 * D) break;
  }
  return D;
}

// Temperature of entropy s at density D, by Newton's method with (∂s/∂T)_ρ = cv/T.
double temperatureAt(const Gas& gas, double s, double D, double T) {
  for (int i = 0; i < 50; ++i) {
    const PelorixState st = stateAt(gas, T, D);
    const double step = (s - st.dS) / (st.dCv / T);
    T += step;
    if (std::fabs(step) < 1e-15 * T) break;
  }
  return T;
}

double relative(double a, double b) { return std::fabs(a - b) / std::fabs(b); }

// Below 4 mol/dm³ the 10-node quadrature of the departure integrals is exact to about 1e-12,
// so the two methods must agree there.
TEST(ExactProperties, AgreeWithTheQuadratureAtModerateDensity) {
  int compared = 0;
  for (const Gas& gas : kGases) {
    for (double T : {250.0, 288.15, 320.0, 350.0}) {
      for (double p : {0.1e6, 1.0e6, 3.0e6, 6.0e6}) {
        NGParSTRUCT q = record(gas, p, T);
        SOS(&q);
        if (q.lStatus != NORMAL || q.dDf >= 4.0) continue;
        NGParSTRUCT e = record(gas, p, T);
        ASSERT_EQ(GasCal(&e, 0.0, kExactNoCstar, nullptr), NORMAL) << gas.name << " " << T << " " << p;
        SCOPED_TRACE(::testing::Message() << gas.name << " T=" << T << " p=" << p);
        EXPECT_EQ(e.dZf, q.dZf);
        EXPECT_EQ(e.dDf, q.dDf);
        EXPECT_LT(relative(e.dHo, q.dHo), 1e-12);
        EXPECT_LT(relative(e.dCpi, q.dCpi), 1e-12);
        EXPECT_LT(relative(e.dH, q.dH), 1e-9);
        EXPECT_LT(relative(e.dS, q.dS), 1e-9);
        EXPECT_LT(relative(e.dCp, q.dCp), 1e-9);
        EXPECT_LT(relative(e.dCv, q.dCv), 1e-9);
        EXPECT_LT(relative(e.dk, q.dk), 1e-9);
        EXPECT_LT(relative(e.dSOS, q.dSOS), 1e-9);
        EXPECT_LT(relative(e.dKappa, q.dKappa), 1e-9);
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 60);
}

// Published output of the 2017 AGA 8 DETAIL code for its 21-component gas at 400 K and
// 12.80792403648801 mol/dm³: p = 50000.00000000004 kPa, Z = 1.173801364147326,
// (∂p/∂ρ)_T = 6971.387690924090 kPa·dm³/mol. These depend on the residual part alone.
TEST(ExactProperties, ReproduceThePublishedDetailCheckPoint) {
  const aga8ref::StatePoint& ref = aga8ref::kAga8Code2017Point;
  Gas gas{"TwentyOneComponents", {}};
  std::memcpy(gas.x, ref.x, sizeof gas.x);
  const PelorixState s = stateAt(gas, ref.T_K, ref.d_molPerDm3);
  EXPECT_NEAR(s.dZ, ref.Z, 1e-14);
  EXPECT_NEAR(s.dP / 1000.0, ref.P_kPa, 1e-12 * ref.P_kPa);
  EXPECT_NEAR(s.dDPDD / 1000.0, 6971.387690924090, 1e-12 * 6971.4);
}

// At every density up to the equation's limit the exact functions satisfy
//   cp = (∂h/∂T)_p,  cp/T = (∂s/∂T)_p,  w² = (∂p/∂ρ)_s,  μ_JT = −(∂h/∂p)_T / cp,
// checked by central differences of the exact functions themselves.
TEST(ExactProperties, SatisfyTheThermodynamicIdentitiesAtEveryDensity) {
  int checked = 0;
  for (const Gas& gas : {kGases[0], kGases[3], kGases[5]}) {
    for (double T : {250.0, 300.0, 350.0, 450.0}) {
      for (double D : {0.1, 1.0, 4.0, 8.0, 12.0, 16.0, 20.0, 24.0}) {
        const PelorixState s = stateAt(gas, T, D);
        if (!(s.dDPDD > 0.0) || !(s.dCv > 0.0) || s.dP > 280e6 || !std::isfinite(s.dW)) continue;
        SCOPED_TRACE(::testing::Message() << gas.name << " T=" << T << " D=" << D);
        const double p = s.dP;

        const double dT = 1e-5 * T;
        const double Dplus = densityAt(gas, T + dT, p, D), Dminus = densityAt(gas, T - dT, p, D);
        const PelorixState hp = stateAt(gas, T + dT, Dplus), hm = stateAt(gas, T - dT, Dminus);
        EXPECT_LT(relative((hp.dH - hm.dH) / (2 * dT), s.dCp), 1e-7);
        EXPECT_LT(relative((hp.dS - hm.dS) / (2 * dT), s.dCp / T), 1e-7);

        const double dD = 1e-5 * D;
        const double Tplus = temperatureAt(gas, s.dS, D + dD, T);
        const double Tminus = temperatureAt(gas, s.dS, D - dD, T);
        const PelorixState sp = stateAt(gas, Tplus, D + dD), sm = stateAt(gas, Tminus, D - dD);
        NGParSTRUCT r = record(gas, 1e6, 300);
        SOS(&r);
        const double dRhoMass = 2 * dD * r.dMrx;  // [kg/m³]
        EXPECT_LT(relative((sp.dP - sm.dP) / dRhoMass, s.dW * s.dW), 1e-7);

        const double dp = 1e-5 * p;
        const PelorixState pp = stateAt(gas, T, densityAt(gas, T, p + dp, D));
        const PelorixState pm = stateAt(gas, T, densityAt(gas, T, p - dp, D));
        const double dhdp = (pp.dH - pm.dH) / (2 * dp);  // [J/(kg·Pa)]
        EXPECT_LT(relative(-dhdp / s.dCp * 1e6, s.dJT), 1e-7);
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 50);
}

// The scaled derivatives of the residual Helmholtz energy and of the ideal-gas heat capacity
// that the throat's Jacobian needs, against central differences of the lower orders.
TEST(ExactKernel, DerivativesMatchCentralDifferences) {
  using namespace pelorix::exact;
  NGParSTRUCT r = record(kGases[2], 5e6, 300);
  SOS(&r);
  pelorix::aga8::ComponentTable components;
  pelorix::aga8::selectComponents(r.adMixture, &components);
  const pelorix::aga8::Mixture characterized =
      pelorix::aga8::characterize(components.view(), pelorix::aga8::kTable4.a);
  const Mixture mix = mixtureOf(characterized, pelorix::aga8::kTable4.a, r.dMrx,
                                pelorix::aga10::standardIdealGasTable(), 4.184, r.adMixture);
  for (double T : {260.0, 330.0}) {
    for (double D : {0.5, 6.0, 14.0}) {
      SCOPED_TRACE(::testing::Message() << "T=" << T << " D=" << D);
      const double hT = 1e-5 * T, hD = 1e-5 * D;
      const Residual a = residual(mix, temperatureTerms(mix, T), D);
      const Residual tp = residual(mix, temperatureTerms(mix, T + hT), D);
      const Residual tm = residual(mix, temperatureTerms(mix, T - hT), D);
      const Residual dp = residual(mix, temperatureTerms(mix, T), D + hD);
      const Residual dm = residual(mix, temperatureTerms(mix, T), D - hD);
      // T ∂A_i0/∂T = i A_i0 + A_(i+1)0, and likewise for the other orders.
      auto tdiff = [&](double p, double m) { return T * (p - m) / (2 * hT); };
      auto ddiff = [&](double p, double m) { return D * (p - m) / (2 * hD); };
      auto near = [](double num, double ana) {
        EXPECT_NEAR(num, ana, 1e-7 * std::fmax(std::fabs(ana), 1e-2));
      };
      near(tdiff(tp.A00, tm.A00), a.A10);
      near(tdiff(tp.A10, tm.A10), a.A10 + a.A20);
      near(tdiff(tp.A20, tm.A20), 2 * a.A20 + a.A30);
      near(tdiff(tp.A01, tm.A01), a.A11);
      near(tdiff(tp.A11, tm.A11), a.A11 + a.A21);
      near(tdiff(tp.A02, tm.A02), a.A12);
      near(ddiff(dp.A00, dm.A00), a.A01);
      near(ddiff(dp.A01, dm.A01), a.A01 + a.A02);
      near(ddiff(dp.A02, dm.A02), 2 * a.A02 + a.A03);
      near(ddiff(dp.A10, dm.A10), a.A11);
      near(ddiff(dp.A11, dm.A11), a.A11 + a.A12);
      const Ideal i0 = ideal(mix, T), ip = ideal(mix, T + hT), im = ideal(mix, T - hT);
      near((ip.h - im.h) / (2 * hT), i0.cp);
      near(T * (ip.s - im.s) / (2 * hT), i0.cp);
      near(tdiff(ip.cp, im.cp), i0.Tdcp);
    }
  }
}

// The throat satisfies s* = s0 and h0 + v²/2 = h* + w*²/2 with the exact functions.
TEST(ExactCstar, ThroatSatisfiesBothEquations) {
  struct Case {
    const Gas& gas;
    double p, T, v;
  };
  const Case cases[] = {{kGases[0], 1578100, 288.15, 0},  {kGases[0], 1578100, 288.15, 40},
                        {kGases[0], 12e6, 265.0, 0},      {kGases[3], 11.76e6, 267.4, 0},
                        {kGases[4], 8e6, 300.0, 20},      {kGases[2], 0.2e6, 340.0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gas.name << " p=" << c.p << " T=" << c.T);
    NGParSTRUCT r = record(c.gas, c.p, c.T);
    PelorixThroat t{};
    ASSERT_EQ(GasCal(&r, c.v, kExact, &t), NORMAL);
    const PelorixState up = stateAt(c.gas, c.T, r.dDf);
    const PelorixState th = stateAt(c.gas, t.dT, t.dD);
    EXPECT_LT(std::fabs(th.dS - up.dS) / up.dCv, 1e-10);
    const double energy = up.dH + c.v * c.v / 2 - th.dH - th.dW * th.dW / 2;
    EXPECT_LT(std::fabs(energy) / (th.dW * th.dW / 2), 1e-10);
    EXPECT_DOUBLE_EQ(t.dW, th.dW);
    EXPECT_DOUBLE_EQ(t.dP, th.dP);
    EXPECT_NEAR(r.dCstar, t.dRho * t.dW / std::sqrt(r.dRhof * r.dPf * r.dZf), 1e-15);
    EXPECT_LT(t.iSteps, 12);
  }
}

double perfectGasCstar(double k) { return std::sqrt(k * std::pow(2 / (k + 1), (k + 1) / (k - 1))); }

// Ideal-gas isentropic exponent cp°/(cp° − R) of a record after a run.
double idealKappa(const NGParSTRUCT& r) { return r.dCpi / (r.dCpi - 1000 * RGAS / r.dMrx); }

// At vanishing pressure the throat is that of an ideal gas. With a constant cp° (argon) the
// limit is the perfect-gas C* of the ideal-gas κ, approached as the pressure falls; for a
// natural gas, whose cp° falls with the temperature along the expansion, it lies between the
// perfect-gas values of κ at the upstream and at the throat temperature.
TEST(ExactCstar, TendsToThePerfectGasValueAtVanishingPressure) {
  Gas argon{"argon", {}};
  argon.x[20] = 1.0;
  double previous = 1.0;
  for (double p : {100e3, 10e3, 1e3, 100.0}) {
    NGParSTRUCT r = record(argon, p, 300.0);
    ASSERT_EQ(GasCal(&r, 0.0, kExact, nullptr), NORMAL);
    const double deviation = std::fabs(r.dCstar - perfectGasCstar(idealKappa(r)));
    EXPECT_LT(deviation, previous / 5) << p;
    previous = deviation;
  }
  EXPECT_LT(previous, 1e-6);

  NGParSTRUCT g = demonstrationGas(100.0, 288.15);
  PelorixThroat t{};
  ASSERT_EQ(GasCal(&g, 0.0, kExact, &t), NORMAL);
  NGParSTRUCT atThroat = demonstrationGas(t.dP, t.dT);
  GasCal(&atThroat, 0.0, kExactNoCstar, nullptr);
  const double upstream = perfectGasCstar(idealKappa(g));
  const double throat = perfectGasCstar(idealKappa(atThroat));
  EXPECT_GT(g.dCstar, std::fmin(upstream, throat));
  EXPECT_LT(g.dCstar, std::fmax(upstream, throat));
}

// Crit's algorithm (the substitution DH = w*²/2 around a nested secant search of
// the isentrope) run to tolerances of 1e-12 with the quadrature functions.
double tightSearchCstar(NGParSTRUCT gas) {
  Detail* detail = Detail_Construct();
  Therm therm;
  std::memset(&therm, 0, sizeof therm);
  Therm_Init(&therm);
  auto run = [&](double p, double T) {
    gas.dPf = p;
    gas.dTf = T;
    gas.bForceUpdate = 1;
    Detail_Run(detail, &gas);
  };
  Therm_Run(&therm, &gas, detail);
  const double S = gas.dS, H = gas.dH, R = gas.dRhof, P = gas.dPf, Z = gas.dZf;
  double DH = gas.dSOS * gas.dSOS / 2;
  double p = gas.dPf, T = gas.dTf;
  for (int pass = 0; pass < 200; ++pass) {
    // Outer secant on T for h = H − DH, inner secant on p for s = S.
    auto pressureOfEntropy = [&](double Tt) {
      double p1 = p, p2 = 0.9 * p;
      run(p1, Tt);
      double s1 = Therm_S(&therm, &gas, detail) - S;
      for (int j = 0; j < 100; ++j) {
        run(p2, Tt);
        const double s2 = Therm_S(&therm, &gas, detail) - S;
        if (s2 == 0 || s2 == s1 || std::fabs(p2 - p1) < 1e-13 * p2) break;
        const double p3 = p2 - s2 * (p2 - p1) / (s2 - s1);
        p1 = p2;
        s1 = s2;
        p2 = p3;
      }
      return p2;
    };
    double T1 = T, T2 = T - 1.0;
    p = pressureOfEntropy(T1);
    double h1 = Therm_H(&therm, &gas, detail) - (H - DH);
    for (int i = 0; i < 100; ++i) {
      p = pressureOfEntropy(T2);
      const double h2 = Therm_H(&therm, &gas, detail) - (H - DH);
      if (h2 == 0 || h2 == h1 || std::fabs(T2 - T1) < 1e-13 * T2) break;
      const double T3 = T2 - h2 * (T2 - T1) / (h2 - h1);
      T1 = T2;
      h1 = h2;
      T2 = T3;
    }
    T = T2;
    run(p, T);
    Therm_Run(&therm, &gas, detail);
    const double previous = DH;
    DH = gas.dSOS * gas.dSOS / 2;
    if (std::fabs(DH - previous) < 1e-12 * DH) break;
  }
  const double cstar = gas.dRhof * gas.dSOS / std::sqrt(R * P * Z);
  Detail_Destroy(detail);
  return cstar;
}

// The demonstration gas at 288.15 K and 1578.1 kPa: Crit's search with tight
// tolerances converges to 0.6795595 (the shipped 1e-3 search gives 0.6796994).
TEST(ExactCstar, DemonstrationGasMatchesTheConvergedSearch) {
  NGParSTRUCT exact = demonstrationGas();
  ASSERT_EQ(GasCal(&exact, 0.0, kExact, nullptr), NORMAL);
  EXPECT_NEAR(exact.dCstar, 0.6795595, 5.1e-8);
  EXPECT_NEAR(tightSearchCstar(demonstrationGas()), exact.dCstar, 1e-8);

  NGParSTRUCT shipped = demonstrationGas();
  Crit(&shipped, 0.0);
  EXPECT_NEAR(shipped.dCstar, 0.6796994, 5.1e-8);
}

// Over the AGA 8 normal range the exact C* succeeds wherever SOS does, including the dense,
// cold states where the isentropic search of Crit ends without a finite C*.
TEST(ExactCstar, NeverFailsWhereTheSpeedOfSoundSucceeds) {
  int states = 0, searchFailures = 0;
  for (const Gas& gas : kGases) {
    for (int iT = 0; iT <= 20; ++iT) {
      const double T = 250.0 + 5.0 * iT;
      for (int ip = 0; ip < 20; ++ip) {
        const double p = 0.1e6 + ip * (11.9e6 / 19);
        NGParSTRUCT s = record(gas, p, T);
        SOS(&s);
        if (s.lStatus != NORMAL || !std::isfinite(s.dSOS)) continue;
        NGParSTRUCT e = record(gas, p, T);
        ASSERT_EQ(GasCal(&e, 0.0, kExact, nullptr), NORMAL) << gas.name << " " << T << " " << p;
        ASSERT_TRUE(e.dCstar > 0.6 && e.dCstar < 1.5) << gas.name << " " << T << " " << p;
        ++states;
        if (&gas == &kGases[3] && ip % 3 == 0) {
          NGParSTRUCT c = record(gas, p, T);
          Crit(&c, 0.0);
          if (!std::isfinite(c.dCstar)) {
            ++searchFailures;
          } else {
            EXPECT_NEAR(c.dCstar, e.dCstar, 1e-3) << T << " " << p;
          }
        }
      }
    }
  }
  EXPECT_GE(states, 2000);
  static_cast<void>(searchFailures);
}

TEST(ExactCstar, DenseColdStateWhereTheSearchFails) {
  NGParSTRUCT c = record(kGases[3], 11.76e6, 267.4);
  Crit(&c, 0.0);
  NGParSTRUCT s = record(kGases[3], 11.76e6, 267.4);
  SOS(&s);
  ASSERT_EQ(s.lStatus, NORMAL);
  NGParSTRUCT e = record(kGases[3], 11.76e6, 267.4);
  PelorixThroat t{};
  ASSERT_EQ(GasCal(&e, 0.0, kExact, &t), NORMAL);
  EXPECT_TRUE(std::isfinite(e.dCstar));
  EXPECT_GT(t.dP, 0.0);
  EXPECT_LT(t.dP, e.dPf);
  EXPECT_LT(t.dT, e.dTf);
}

// From a dense, cold state the isentrope enters the region where (∂p/∂ρ)_T < 0 before the
// enthalpy drop reaches w²/2: there is no single-phase throat. The upstream results stand, C* is
// not a number, and the status says so.
TEST(ExactCstar, NoThroatBeforeTheUnstableRegionIsAFailure) {
  NGParSTRUCT sos = demonstrationGas(46.85e6, 250.0);
  SOS(&sos);
  ASSERT_EQ(sos.lStatus, NORMAL);
  NGParSTRUCT g = demonstrationGas(46.85e6, 250.0);
  PelorixThroat t{};
  const int status = GasCal(&g, 0.0, kExact, &t);
  EXPECT_TRUE(status == NEGATIVE_DENSITY_DERIVATIVE || status == MAX_NUM_OF_ITERATIONS_EXCEEDED)
      << status;
  EXPECT_TRUE(std::isnan(g.dCstar));
  EXPECT_TRUE(std::isnan(t.dW));
  EXPECT_EQ(g.dZf, sos.dZf);
  EXPECT_TRUE(std::isfinite(g.dSOS));
}

// The new entry points share the thread's engine with the fixed ones: any sequence of calls
// on changing gases gives what each call gives on a fresh engine.
TEST(PelorixMethods, InterleavedCallsEqualAFreshEngine) {
  struct Call {
    int kind;  // 0 GasCal exact, 1 SOS, 2 GasCal search, 3 GasStateCal, 4 GasCal quadrature
    const Gas* gas;
    double p, T;
  };
  const Call calls[] = {{0, &kGases[0], 2e6, 280}, {1, &kGases[3], 5e6, 300},
                        {0, &kGases[3], 5e6, 300}, {2, &kGases[0], 2e6, 280},
                        {3, &kGases[1], 1e6, 260}, {0, &kGases[0], 2e6, 280},
                        {4, &kGases[3], 5e6, 300}, {1, &kGases[0], 2e6, 280},
                        {0, &kGases[1], 1e6, 260}, {2, &kGases[3], 5e6, 300}};
  auto run = [](const Call& c) {
    NGParSTRUCT r = record(*c.gas, c.p, c.T);
    PelorixState s{};
    switch (c.kind) {
      case 0: GasCal(&r, 0.0, kExact, nullptr); break;
      case 1: SOS(&r); break;
      case 2: GasCal(&r, 0.0, {PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_SEARCH, PELORIX_EOS_DETAIL}, nullptr); break;
      case 3: GasStateCal(&r, c.T, 3.0, &s); r.dH = s.dH; r.dCv = s.dCv; r.dSOS = s.dW; break;
      default: GasCal(&r, 0.0, {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL}, nullptr);
    }
    return r;
  };
  std::vector<NGParSTRUCT> fresh;
  for (const Call& c : calls) {
    NGCal_UnInit();
    fresh.push_back(run(c));
  }
  NGCal_UnInit();
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < sizeof calls / sizeof calls[0]; ++i) {
      EXPECT_TRUE(pelorix::sample::sameRecord(run(calls[i]), fresh[i])) << "pass " << pass << " call " << i;
    }
  }
}

// Each thread has its own engine: threads computing at once get what one thread gets.
TEST(PelorixMethods, ThreadsComputeIndependently) {
  constexpr int kThreads = 4, kStates = 12;
  auto state = [](int t, int i) { return record(kGases[(t + i) % 4], 1e6 + 5e5 * i, 260.0 + 7.0 * t); };
  std::vector<NGParSTRUCT> want;
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kStates; ++i) {
      NGParSTRUCT r = state(t, i);
      GasCal(&r, 0.0, kExact, nullptr);
      want.push_back(r);
    }
  std::vector<NGParSTRUCT> got(want.size());
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kStates; ++i) {
        NGParSTRUCT r = state(t, i);
        GasCal(&r, 0.0, kExact, nullptr);
        got[t * kStates + i] = r;
      }
      NGCal_UnInit();
    });
  for (std::thread& th : threads) th.join();
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_TRUE(pelorix::sample::sameRecord(got[k], want[k])) << k;
}

// With the quadrature and the search the new entry point gives what the fixed ones give.
TEST(PelorixMethods, QuadratureAndSearchReproduceTheFixedEntryPoints) {
  for (double p : {0.5e6, 1578100.0, 6e6}) {
    NGParSTRUCT crit = demonstrationGas(p, 280.0);
    Crit(&crit, 10.0);
    NGParSTRUCT viaSearch = demonstrationGas(p, 280.0);
    GasCal(&viaSearch, 10.0, {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_SEARCH, PELORIX_EOS_DETAIL}, nullptr);
    EXPECT_TRUE(pelorix::sample::sameRecord(crit, viaSearch)) << p;

    NGParSTRUCT sos = demonstrationGas(p, 280.0);
    SOS(&sos);
    Detail* d = Detail_Construct();
    sos.dHhvMol = 0;
    sos.dLhvMol = 0;
    Detail_dhvMol(d, &sos);
    Detail_Destroy(d);
    NGParSTRUCT viaQuadrature = demonstrationGas(p, 280.0);
    GasCal(&viaQuadrature, 0.0, {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL}, nullptr);
    EXPECT_TRUE(pelorix::sample::sameRecord(sos, viaQuadrature)) << p;
  }
}

TEST(PelorixMethods, UnknownMethodLeavesTheRecordUntouched) {
  for (const PelorixMethods m : {PelorixMethods{3, 0, 0}, PelorixMethods{0, 3, 0}, PelorixMethods{-1, 1, 0}}) {
    NGParSTRUCT g = demonstrationGas();
    const NGParSTRUCT before = g;
    EXPECT_EQ(GasCal(&g, 0.0, m, nullptr), PELORIX_UNKNOWN_METHOD);
    EXPECT_TRUE(pelorix::sample::sameRecord(g, before));
    FlowParSTRUCT f = demonstrationRun();
    const FlowParSTRUCT fb = f;
    EXPECT_EQ(OrificeCal(&f, &g, m), PELORIX_UNKNOWN_METHOD);
    EXPECT_EQ(std::memcmp(&f, &fb, sizeof f), 0);
  }
}

// Where the equation gives a non-physical state (cv < 0 in the demonstration gas at 200 K
// and 31.6 MPa) no method reports success beside the results.
TEST(PelorixMethods, NonPhysicalStateIsNotReportedAsSuccess) {
  for (const PelorixMethods m :
       {kExact, kExactNoCstar, PelorixMethods{PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL},
        PelorixMethods{PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL},
        PelorixMethods{PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_SEARCH, PELORIX_EOS_DETAIL}}) {
    NGParSTRUCT g = demonstrationGas(31.6e6, 200.0);
    const int status = GasCal(&g, 0.0, m, nullptr);
    EXPECT_EQ(status, g.lStatus);
    EXPECT_NE(status, NORMAL) << m.iProperties << " " << m.iCstar << " cv=" << g.dCv;
  }
}

// GasStateCal's status describes the state it computed, by the rule of GasCal: a state where the
// equation gives cv < 0 is a failure (as GasCal reports it at the same state), and a sound state
// is a success whatever the search at the record's own pressure ended with.
TEST(PelorixMethods, StateStatusDescribesTheStateComputed) {
  // Mole % methane 80.7, ethane 9.4, propane 7.955, CO 1.629, argon 0.3118 at 203.80 K, 17.212 MPa.
  NGParSTRUCT rich;
  std::memset(&rich, 0, sizeof rich);
  rich.adMixture[0] = 0.807;
  rich.adMixture[3] = 0.094;
  rich.adMixture[4] = 0.07955;
  rich.adMixture[8] = 0.01629;
  rich.adMixture[20] = 0.003118;
  rich.dPb = 101325.0;
  rich.dTb = 293.15;
  rich.dPf = 17.212e6;
  rich.dTf = 203.80;
  rich.bForceUpdate = 1;
  NGParSTRUCT viaGasCal = rich;
  EXPECT_EQ(GasCal(&viaGasCal, 0.0, kExactNoCstar, nullptr), GENERAL_CALCULATION_FAILURE);
  ASSERT_LT(viaGasCal.dCv, 0.0);
  NGParSTRUCT viaState = rich;
  PelorixState s;
  EXPECT_EQ(GasStateCal(&viaState, rich.dTf, viaGasCal.dDf, &s), GENERAL_CALCULATION_FAILURE);
  EXPECT_EQ(viaState.lStatus, GENERAL_CALCULATION_FAILURE);
  EXPECT_LT(s.dCv, 0.0);

  // Ethane at 250 K: the search at the record's 3 MPa ends with 9005; the state asked for, at
  // 1e-3 mol/dm³, is a dilute gas with every property finite.
  NGParSTRUCT ethane;
  std::memset(&ethane, 0, sizeof ethane);
  ethane.adMixture[3] = 1.0;
  ethane.dPb = 101325.0;
  ethane.dTb = 293.15;
  ethane.dPf = 3.0e6;
  ethane.dTf = 250.0;
  ethane.bForceUpdate = 1;
  EXPECT_EQ(GasStateCal(&ethane, 250.0, 1e-3, &s), NORMAL);
  EXPECT_EQ(ethane.lStatus, NORMAL);
  EXPECT_NEAR(s.dP, 1e-3 * 1000.0 * RGAS * 250.0, 0.01 * s.dP);  // nearly ideal
  EXPECT_GT(s.dCv, 0.0);
  EXPECT_GT(s.dW, 0.0);
}

// Meter runs of the demonstration gas over pressure, temperature, tappings and reference codes.
std::vector<FlowParSTRUCT> meterRuns() {
  std::vector<FlowParSTRUCT> runs;
  for (double pg : {0.2, 1.48, 4.0, 8.0}) {
    for (double t : {-5.0, 15.0, 40.0}) {
      for (int mode = 0; mode < 3; ++mode) {
        FlowParSTRUCT f = demonstrationRun();
        f.dPf = pg;
        f.dTf = t;
        f.dPtmode = mode;
        f.dCbtj = mode;
        f.dDp = 5.0 + 10.0 * mode;
        runs.push_back(f);
      }
    }
  }
  FlowParSTRUCT absolute = demonstrationRun();
  absolute.dPfType = 1;
  absolute.dPf = 2.5;
  runs.push_back(absolute);
  return runs;
}

// Without the search (C* none or exact) the flow record is the one of OFlowCal, bit for bit,
// and so are the gas results it is computed from.
TEST(OrificeCal, FlowResultsEqualOFlowCalBitForBit) {
  const PelorixMethods methods[] = {
      kExactNoCstar, kExact, {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL},
      {PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_SEARCH, PELORIX_EOS_DETAIL}};
  for (const FlowParSTRUCT& run : meterRuns()) {
    FlowParSTRUCT fRef = run;
    NGParSTRUCT gRef = pelorix::sample::freshGasRecord();
    OFlowCal(&fRef, &gRef);
    ASSERT_EQ(gRef.lStatus, NORMAL);
    for (const PelorixMethods& m : methods) {
      SCOPED_TRACE(::testing::Message() << "p=" << run.dPf << " t=" << run.dTf << " mode="
                                        << run.dPtmode << " methods " << m.iProperties << m.iCstar);
      FlowParSTRUCT f = run;
      NGParSTRUCT g = pelorix::sample::freshGasRecord();
      EXPECT_EQ(OrificeCal(&f, &g, m), NORMAL);
      EXPECT_EQ(std::memcmp(&f, &fRef, sizeof f), 0);
      for (auto field : {&NGParSTRUCT::dZf, &NGParSTRUCT::dZb, &NGParSTRUCT::dFpv,
                         &NGParSTRUCT::dRD_Real, &NGParSTRUCT::dRhof, &NGParSTRUCT::dRhob,
                         &NGParSTRUCT::dDb, &NGParSTRUCT::dHhvMol, &NGParSTRUCT::dLhvMol}) {
        EXPECT_EQ(std::memcmp(&(g.*field), &(gRef.*field), sizeof(double)), 0);
      }
      if (m.iCstar == PELORIX_CSTAR_NONE) {
        EXPECT_EQ(g.dCstar, 0.0);
      }
    }
  }
}

// The demonstration meter run at −8.15 °C and 12 MPa absolute, a dense transmission state:
// the flows come out finite with the gas state of SOS.
TEST(OrificeCal, DenseStateKeepsItsFlows) {
  FlowParSTRUCT f = demonstrationRun();
  f.dPfType = 1;
  f.dPf = 12.0;
  f.dTf = -8.15;
  NGParSTRUCT g = pelorix::sample::freshGasRecord();
  ASSERT_EQ(OrificeCal(&f, &g, kExactNoCstar), NORMAL);
  for (double x : {f.dVFlowf, f.dVFlowb, f.dMFlowb, f.dEFlowb, g.dZf}) EXPECT_TRUE(std::isfinite(x));
  NGParSTRUCT s = demonstrationGas(12e6, 273.15 - 8.15);
  s.dCbtj = 0;
  SOS(&s);
  EXPECT_EQ(s.dZf, g.dZf);
  EXPECT_EQ(s.dRhof, g.dRhof);
}

TEST(OrificeCal, UnknownTappingModeIsReported) {
  FlowParSTRUCT f = demonstrationRun();
  f.dPtmode = 7;
  NGParSTRUCT g = pelorix::sample::freshGasRecord();
  EXPECT_EQ(OrificeCal(&f, &g, kExactNoCstar), FLOW_CALC_ERROR);
}

}  // namespace
