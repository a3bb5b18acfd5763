// GERG-2008: the check state of a peer implementation (second tier), the reducing functions and
// αr from the coefficient tables, thermodynamic consistency of the closed forms by central
// differences, and the gas-phase density solve.
#include "kernel/gerg2008.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "reference/gerg2008_check_state.h"

namespace {

namespace gerg = pelorix::gerg2008;
namespace exact = pelorix::exact;
using pelorix::reference::kGergCheckFractions;
using pelorix::reference::kGergCheckState;

// The GERG-order fractions in the library's order.
void toLibraryOrder(const double* gergOrder, double* library) {
  for (int d = 0; d < gerg::kNumComponents; ++d) library[d] = gergOrder[gerg::kFromLibraryOrder[d]];
}

gerg::Mixture checkMixture() {
  double x[gerg::kNumComponents];
  toLibraryOrder(kGergCheckFractions, x);
  gerg::Mixture m;
  EXPECT_TRUE(gerg::mixtureOf(x, &m));
  return m;
}

// Molar properties of the check state in the units of the printed values: u, h, g [J/mol],
// s [J/(mol·K)] with the entropy of mixing, p [kPa], derivatives [kPa·dm³/mol], [kPa/K].
struct Molar {
  double p, Z, dpdrho, d2pdrho2, dpdT, u, h, s, cv, cp, w, g, jt, kappa;
};

Molar molar(const gerg::Mixture& m, double T, double rho) {
  const exact::Properties pr = gerg::properties(m, T, rho);
  const double R = gerg::kR;
  const exact::Residual& a = pr.a;
  Molar r{};
  r.p = pr.p / 1000.0;
  r.Z = pr.Z;
  r.dpdrho = R * T * pr.dpdrho;
  r.d2pdrho2 = R * T / rho * (2.0 * a.A01 + 4.0 * a.A02 + a.A03);
  r.dpdT = rho * R * (1.0 + a.A01 + a.A11);
  r.h = pr.h;
  r.s = pr.s - R * m.mixingSum;
  r.u = pr.h - r.p * 1000.0 / (rho * 1000.0);
  r.g = r.h - T * r.s;
  r.cv = pr.cv;
  r.cp = pr.cp;
  r.w = std::sqrt(pr.w2);
  r.jt = pr.jt * 1000.0;
  r.kappa = pr.w2 * m.M / 1000.0 * rho * 1000.0 / pr.p;
  return r;
}

TEST(Gerg2008CheckState, MolarMassAndReducingFunctions) {
  const gerg::Mixture m = checkMixture();
  EXPECT_NEAR(m.M, kGergCheckState.M_gPerMol, 0.5e-10);
  // Printed to 16 significant digits: a relative 2e-15 allows the rounding of the sums.
  EXPECT_NEAR(m.Tr, pelorix::reference::kGergCheckTr_K, 2e-15 * m.Tr);
  EXPECT_NEAR(m.rhor, pelorix::reference::kGergCheckRhor_molPerDm3, 2e-15 * m.rhor);
  const exact::Residual a = m.residual(400.0, kGergCheckState.rho_molPerDm3);
  EXPECT_NEAR(a.A00, pelorix::reference::kGergCheckAlphaR, 1e-15);
  EXPECT_NEAR(a.A01, pelorix::reference::kGergCheckDeltaAlphaRDelta, 1e-15);
}

// Every property at the printed density. Values carry 16 significant digits, at the limit of
// double rounding: the relative tolerance 2e-14 allows the rounding of a different order of
// summation. u, h and g differ by the digits of the stored integration constants n0_1, n0_2
// (about 5e-5 J/mol), s by 3.4e-8 J/(mol·K): 1e-4 J/mol and 1e-7 J/(mol·K).
TEST(Gerg2008CheckState, EveryPropertyAtThePrintedDensity) {
  const gerg::Mixture m = checkMixture();
  const auto& c = kGergCheckState;
  const Molar r = molar(m, c.T_K, c.rho_molPerDm3);
  struct Row {
    const char* name;
    double got, want, tolerance;
  };
  const double rel = 2e-14;
  const Row rows[] = {
      {"p", r.p, c.p_kPa, rel * c.p_kPa},
      {"Z", r.Z, c.Z, rel * c.Z},
      {"dp/drho", r.dpdrho, c.dpdrho, rel * c.dpdrho},
      {"d2p/drho2", r.d2pdrho2, c.d2pdrho2, rel * c.d2pdrho2},
      {"dp/dT", r.dpdT, c.dpdT, rel * c.dpdT},
      {"u", r.u, c.u_JPerMol, 1e-4},
      {"h", r.h, c.h_JPerMol, 1e-4},
      {"s", r.s, c.s_JPerMolK, 1e-7},
      {"g", r.g, c.g_JPerMol, 1e-4},
      {"cv", r.cv, c.cv_JPerMolK, rel * c.cv_JPerMolK},
      {"cp", r.cp, c.cp_JPerMolK, rel * c.cp_JPerMolK},
      {"w", r.w, c.w_mPerS, rel * c.w_mPerS},
      {"mu_JT", r.jt, c.jt_KPerkPa, rel * c.jt_KPerkPa},
      {"kappa", r.kappa, c.kappa, rel * c.kappa},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(row.got, row.want, row.tolerance);
  }
}

TEST(Gerg2008CheckState, DensityFromPressure) {
  const gerg::Mixture m = checkMixture();
  const gerg::DensitySolve d =
      gerg::gasDensity(m, gerg::temperatureTerms(m, 400.0), kGergCheckState.p_kPa);
  EXPECT_EQ(d.status, pelorix::kernel::kNormal);
  EXPECT_NEAR(d.rho, kGergCheckState.rho_molPerDm3, 2e-15 * kGergCheckState.rho_molPerDm3);
}

// ---- consistency of the closed forms ----

struct ConsistencyCase {
  const char* name;
  double x[gerg::kNumComponents];  // GERG order
  double T_K, p_kPa;
};

// clang-format off
const ConsistencyCase kConsistencyCases[] = {
    {"CheckGasDense", {0.77824, 0.02, 0.06, 0.08, 0.03, 0.0015, 0.003, 0.0005, 0.00165, 0.00215,
                       0.00088, 0.00024, 0.00015, 0.00009, 0.004, 0.005, 0.002, 0.0001, 0.0025,
                       0.007, 0.001}, 400.0, 50000.0},
    {"CheckGasDilute", {0.77824, 0.02, 0.06, 0.08, 0.03, 0.0015, 0.003, 0.0005, 0.00165, 0.00215,
                        0.00088, 0.00024, 0.00015, 0.00009, 0.004, 0.005, 0.002, 0.0001, 0.0025,
                        0.007, 0.001}, 300.0, 100.0},
    {"HydrogenBlendDense", {0.72, 0.01, 0.01, 0.05, 0.01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2, 0, 0, 0,
                            0, 0, 0}, 280.0, 20000.0},
    {"CarbonDioxideRichCold", {0.5, 0.05, 0.4, 0.05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0, 0}, 320.0, 12000.0},
    {"HydrogenDilute", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 250.0,
     500.0},
};
// clang-format on

struct Model {
  gerg::Mixture m;
  double rho(double T, double p_kPa) const {
    const gerg::DensitySolve d = gerg::gasDensity(m, gerg::temperatureTerms(m, T), p_kPa);
    EXPECT_EQ(d.status, pelorix::kernel::kNormal);
    return d.rho;
  }
  exact::Properties at(double T, double rho) const { return gerg::properties(m, T, rho); }
  // T on the isobar p with enthalpy h [J/mol], by Newton's method with cp.
  double temperatureOfEnthalpy(double p_kPa, double h, double T) const {
    for (int i = 0; i < 50; ++i) {
      const exact::Properties pr = at(T, rho(T, p_kPa));
      const double dT = (h - pr.h) / pr.cp;
      T += dT;
      if (std::fabs(dT) < 1e-13 * T) break;
    }
    return T;
  }
  // T on the isochore rho with entropy s [J/(mol·K)], by Newton's method with cv/T.
  double temperatureOfEntropy(double rho, double s, double T) const {
    for (int i = 0; i < 50; ++i) {
      const exact::Properties pr = at(T, rho);
      const double dT = (s - pr.s) * T / pr.cv;
      T += dT;
      if (std::fabs(dT) < 1e-13 * T) break;
    }
    return T;
  }
};

// cp = (∂h/∂T)_p, w² = (∂p/∂ρ)_s / M and μ_JT = (∂T/∂p)_h by central differences of the
// closed-form h, s and p. Steps of 1e-4 relative: the differences are good to about 1e-7.
TEST(Gerg2008Consistency, CentralDifferences) {
  for (const ConsistencyCase& c : kConsistencyCases) {
    SCOPED_TRACE(c.name);
    double x[gerg::kNumComponents];
    toLibraryOrder(c.x, x);
    Model model;
    ASSERT_TRUE(gerg::mixtureOf(x, &model.m));
    const double T = c.T_K, p = c.p_kPa;
    const double rho = model.rho(T, p);
    const exact::Properties pr = model.at(T, rho);

    const double dT = 1e-4 * T;
    const double hPlus = model.at(T + dT, model.rho(T + dT, p)).h;
    const double hMinus = model.at(T - dT, model.rho(T - dT, p)).h;
    EXPECT_NEAR((hPlus - hMinus) / (2.0 * dT), pr.cp, 1e-6 * pr.cp);

    const double dr = 1e-4 * rho;
    const double Tp = model.temperatureOfEntropy(rho + dr, pr.s, T);
    const double Tm = model.temperatureOfEntropy(rho - dr, pr.s, T);
    const double dpdrhoS = (model.at(Tp, rho + dr).p - model.at(Tm, rho - dr).p) / (2.0 * dr);
    const double w2 = dpdrhoS / 1000.0 / (model.m.M / 1000.0);  // Pa/(mol/dm³) → m²/s²
    EXPECT_NEAR(w2, pr.w2, 1e-6 * pr.w2);

    const double dp = 1e-4 * p;
    const double Thp = model.temperatureOfEnthalpy(p + dp, pr.h, T);
    const double Thm = model.temperatureOfEnthalpy(p - dp, pr.h, T);
    const double jt = (Thp - Thm) / (2.0 * dp * 1000.0);  // [K/Pa]
    EXPECT_NEAR(jt, pr.jt, 1e-6 * std::fabs(pr.jt) + 1e-14);
  }
}

// ---- the gas-phase density solve ----

gerg::Mixture mixtureOfGergOrder(const double* gergOrder) {
  double x[gerg::kNumComponents];
  toLibraryOrder(gergOrder, x);
  gerg::Mixture m;
  EXPECT_TRUE(gerg::mixtureOf(x, &m));
  return m;
}

// The gas root solves p(ρ, T) = p on the rising branch, with no failure over the grid.
void expectGasRoots(const gerg::Mixture& m, const double* T_K, int nT, const double* p_kPa, int np) {
  for (int i = 0; i < nT; ++i) {
    const gerg::TemperatureTerms tt = gerg::temperatureTerms(m, T_K[i]);
    for (int j = 0; j < np; ++j) {
      SCOPED_TRACE(testing::Message() << T_K[i] << " K, " << p_kPa[j] << " kPa");
      const gerg::DensitySolve d = gerg::gasDensity(m, tt, p_kPa[j]);
      ASSERT_EQ(d.status, pelorix::kernel::kNormal);
      const exact::Properties pr = gerg::properties(m, T_K[i], d.rho);
      EXPECT_NEAR(pr.p / 1000.0, p_kPa[j], 1e-11 * p_kPa[j]);
      EXPECT_NEAR(d.Z, pr.Z, 2e-15 * pr.Z);  // the solve's Z, its sums in another order
      EXPECT_GT(pr.dpdrho, 0.0);
      EXPECT_TRUE(std::isfinite(pr.w2) && pr.w2 > 0.0 && pr.cv > 0.0);
    }
  }
}

const double kHydrogenBlend[gerg::kNumComponents] = {
    0.72, 0.01, 0.01, 0.05, 0.01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 0, 0};
const double kHydrogen[gerg::kNumComponents] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
const double kMethane[gerg::kNumComponents] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

TEST(Gerg2008Density, HydrogenBlendAndHydrogenOverTheMeteringRange) {
  double T[11], p[21];
  for (int i = 0; i < 11; ++i) T[i] = 250.0 + 10.0 * i;
  for (int j = 0; j < 21; ++j) p[j] = j == 0 ? 100.0 : 1000.0 * j;
  for (const double* x : {kHydrogenBlend, kHydrogen}) expectGasRoots(mixtureOfGergOrder(x), T, 11, p, 21);
}

// Supercritical and gas states of the normal range (to 35 MPa) and the extended range (to
// 700 K and 70 MPa).
TEST(Gerg2008Density, GasStatesOfTheNormalAndExtendedRanges) {
  const double T[] = {250.0, 300.0, 350.0, 400.0, 450.0, 500.0, 600.0, 700.0};
  const double p[] = {10.0, 100.0, 1000.0, 5000.0, 10000.0, 20000.0, 35000.0, 50000.0, 70000.0};
  expectGasRoots(checkMixture(), T, 8, p, 9);
  expectGasRoots(mixtureOfGergOrder(kMethane), T, 8, p, 9);
  const double cold[] = {60.0, 90.0, 120.0, 200.0};
  expectGasRoots(mixtureOfGergOrder(kHydrogen), cold, 4, p, 9);
}

// Methane at 120 K: saturation pressure about 0.192 MPa, liquid density about 25.5 mol/dm³
// (published saturation data of methane). Below it the gas; above it never a normal gas root.
TEST(Gerg2008Density, ColdMethaneNamesTheDenseStates) {
  const gerg::Mixture m = mixtureOfGergOrder(kMethane);
  const gerg::TemperatureTerms tt = gerg::temperatureTerms(m, 120.0);
  struct Row {
    double p_kPa;
    std::int32_t status;
  };
  const Row rows[] = {{50.0, pelorix::kernel::kNormal},  {150.0, pelorix::kernel::kNormal},
                      {250.0, gerg::kTwoPhase},          {1000.0, gerg::kLiquidLike},
                      {10000.0, gerg::kLiquidLike}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.p_kPa);
    const gerg::DensitySolve d = gerg::gasDensity(m, tt, r.p_kPa);
    EXPECT_EQ(d.status, r.status);
    if (r.status == gerg::kLiquidLike) {
      EXPECT_NEAR(d.rho, 25.5, 1.0);
    }
  }
}

// A mixture built into an object that held another one (its term sets and departure functions
// the same or not, or a build that failed) has every number of a mixture built afresh.
TEST(Gerg2008Mixture, BuiltOverAnotherMixtureIsTheSameAsAfresh) {
  double check[gerg::kNumComponents], shifted[gerg::kNumComponents], blend[gerg::kNumComponents],
      methane[gerg::kNumComponents], broken[gerg::kNumComponents];
  toLibraryOrder(kGergCheckFractions, check);
  toLibraryOrder(kGergCheckFractions, shifted);
  shifted[0] -= 0.01;
  shifted[3] += 0.01;
  toLibraryOrder(kHydrogenBlend, blend);
  toLibraryOrder(kMethane, methane);
  toLibraryOrder(kGergCheckFractions, broken);
  broken[2] = std::nan("");
  auto same = [](const gerg::Mixture& a, const gerg::Mixture& b) {
    EXPECT_EQ(a.Tr, b.Tr);
    EXPECT_EQ(a.rhor, b.rhor);
    EXPECT_EQ(a.M, b.M);
    for (double T : {150.0, 300.0}) {
      const gerg::TemperatureTerms ta = gerg::temperatureTerms(a, T), tb = gerg::temperatureTerms(b, T);
      EXPECT_EQ(ta.B, tb.B);
      EXPECT_EQ(ta.C, tb.C);
      const exact::Residual ra = gerg::residual(a, ta, 7.0), rb = gerg::residual(b, tb, 7.0);
      EXPECT_EQ(0, std::memcmp(&ra, &rb, sizeof ra));
      const exact::Ideal ia = gerg::ideal(a, T), ib = gerg::ideal(b, T);
      EXPECT_EQ(0, std::memcmp(&ia, &ib, sizeof ia));
    }
  };
  const double* orders[][3] = {{blend, methane, check},  {shifted, check, check},
                               {check, broken, check},   {blend, check, shifted},
                               {check, shifted, blend}};
  for (const auto& order : orders) {
    gerg::Mixture reused;
    for (const double* x : order) {
      gerg::Mixture fresh;
      const bool built = gerg::mixtureOf(x, &fresh);
      EXPECT_EQ(gerg::mixtureOf(x, &reused), built);
      if (built) same(reused, fresh);
    }
  }
}

}  // namespace
