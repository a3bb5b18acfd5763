// Correlated mole fractions in the ISO 6976:2016 uncertainty: the worked example with its
// correlation matrix, the uncorrelated case as the diagonal one, the covariance that
// normalisation induces, and refused matrices.
#include "GasQuality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "reference/iso6976_annex_d.h"

namespace {

namespace ex = pelorix::reference::annex_d;
constexpr int kN = ex::kExample3Count;
constexpr int kCount = sizeof(PelorixQualityValues) / sizeof(double);

const double* fullR() { return &ex::kExample3R[0][0]; }

std::vector<double> identity(int n) {
  std::vector<double> r(static_cast<std::size_t>(n * n), 0.0);
  for (int j = 0; j < n; ++j) r[static_cast<std::size_t>(j * n + j)] = 1.0;
  return r;
}

PelorixGasQuality example3(const double* u, const double* r, double t1_C, double t2_C,
                           int mode = PELORIX_QUALITY_SUM_REFUSE, const double* x = ex::kExample3X) {
  PelorixGasQuality q;
  std::memset(&q, 0, sizeof q);
  const int status =
      GasQuality_CalculateComponents(kN, ex::kExample3Number, x, u, r, t1_C, t2_C, 101.325, mode, &q);
  EXPECT_EQ(status, q.iStatus);
  return q;
}

void list(const PelorixQualityValues& v, double (&out)[kCount]) { std::memcpy(out, &v, sizeof v); }

}  // namespace

// ISO 6976:2016, Annex D, example 3 (D.4.3 and D.4.4): every printed value and uncertainty, with
// the identity correlation matrix (given and omitted) and with the full one, to half a unit in
// the last printed digit.
TEST(GasQualityCorrelatedPublished, AnnexDExample3) {
  const std::vector<double> eye = identity(kN);
  for (const ex::Example3Case& c : ex::kExample3) {
    SCOPED_TRACE(c.clause);
    const PelorixGasQuality none = example3(ex::kExample3U, nullptr, c.t1_C, c.t2_C);
    const PelorixGasQuality ident = example3(ex::kExample3U, eye.data(), c.t1_C, c.t2_C);
    const PelorixGasQuality full = example3(ex::kExample3U, fullR(), c.t1_C, c.t2_C);
    ASSERT_EQ(full.iStatus, PELORIX_QUALITY_OK);
    const struct {
      const ex::Example3Result& printed;
      double PelorixQualityValues::*field;
    } rows[] = {{c.HvG, &PelorixQualityValues::dHvG}, {c.HvN, &PelorixQualityValues::dHvN},
                {c.rho, &PelorixQualityValues::dRho}, {c.G, &PelorixQualityValues::dG},
                {c.WG, &PelorixQualityValues::dWG},   {c.WN, &PelorixQualityValues::dWN}};
    for (const auto& row : rows) {
      SCOPED_TRACE(row.printed.quantity);
      EXPECT_NEAR(full.value.*row.field, row.printed.value, ex::kValueDigits);
      EXPECT_NEAR(none.u.*row.field, row.printed.uIdentity, ex::kUncertaintyDigits);
      EXPECT_NEAR(ident.u.*row.field, row.printed.uIdentity, ex::kUncertaintyDigits);
      EXPECT_NEAR(full.u.*row.field, row.printed.uFull, ex::kUncertaintyDigits);
    }
  }
}

// The uncorrelated path is the diagonal case of the correlated one, bit for bit: the identity
// matrix gives what no matrix gives, for every quantity and both examples' gases.
TEST(GasQualityCorrelated, IdentityMatrixIsTheUncorrelatedPath) {
  const std::vector<double> eye = identity(kN);
  for (double t1 : {0.0, 15.0, 25.0})
    for (double t2 : {0.0, 15.55, 20.0}) {
      SCOPED_TRACE(testing::Message() << t1 << " " << t2);
      const PelorixGasQuality a = example3(ex::kExample3U, nullptr, t1, t2);
      const PelorixGasQuality b = example3(ex::kExample3U, eye.data(), t1, t2);
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    }
  // the AGA 8 entry point against the numbered one with the identity of 21 components
  double x[NUMBEROFCOMPONENTS] = {}, u[NUMBEROFCOMPONENTS] = {};
  x[0] = 0.933212, u[0] = 0.000346;
  x[3] = 0.025656, u[3] = 0.000243;
  x[4] = 0.015368, u[4] = 0.000148;
  x[1] = 0.010350, u[1] = 0.000195;
  x[2] = 0.015414, u[2] = 0.000111;
  int numbers[NUMBEROFCOMPONENTS];
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) numbers[i] = GasQuality_Aga8ComponentNumber(i);
  const std::vector<double> eye21 = identity(NUMBEROFCOMPONENTS);
  PelorixGasQuality a, b;
  std::memset(&a, 0, sizeof a);
  std::memset(&b, 0, sizeof b);
  GasQuality_Calculate(x, u, 15, 15, 101.325, PELORIX_QUALITY_SUM_REFUSE, &a);
  GasQuality_CalculateComponents(NUMBEROFCOMPONENTS, numbers, x, u, eye21.data(), 15, 15, 101.325,
                                 PELORIX_QUALITY_SUM_REFUSE, &b);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

// The composition part of every uncertainty with the full matrix is gᵀ·U·g, U_jk = u_j·r_jk·u_k,
// with g_j = ∂y/∂x_j taken here by central differences of the calculation itself (the rest of
// the budget is the uncertainty without composition uncertainties).
TEST(GasQualityCorrelated, CompositionPartIsTheQuadraticFormOfTheDerivatives) {
  double g[kN][kCount];
  for (int j = 0; j < kN; ++j) {
    double up[kN], down[kN];
    std::memcpy(up, ex::kExample3X, sizeof up);
    std::memcpy(down, ex::kExample3X, sizeof down);
    const double h = 1e-7;
    up[j] += h;
    down[j] -= h;
    double vUp[kCount], vDown[kCount];
    list(example3(nullptr, nullptr, 15, 15, PELORIX_QUALITY_SUM_REFUSE, up).value, vUp);
    list(example3(nullptr, nullptr, 15, 15, PELORIX_QUALITY_SUM_REFUSE, down).value, vDown);
    for (int i = 0; i < kCount; ++i) g[j][i] = (vUp[i] - vDown[i]) / (2 * h);
  }
  double with[kCount], without[kCount];
  list(example3(ex::kExample3U, fullR(), 15, 15).u, with);
  list(example3(nullptr, nullptr, 15, 15).u, without);
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    double form = 0.0;
    for (int j = 0; j < kN; ++j)
      for (int k = 0; k < kN; ++k)
        form += g[j][i] * ex::kExample3U[j] * ex::kExample3R[j][k] * ex::kExample3U[k] * g[k][i];
    EXPECT_NEAR(with[i] * with[i] - without[i] * without[i], form, 1e-6 * form + 1e-12 * without[i] * without[i]);
  }
}

// The covariance matrix of standard uncertainties and a correlation matrix.
TEST(GasQualityCorrelated, CovarianceMatrix) {
  std::vector<double> U(kN * kN);
  ASSERT_EQ(GasQuality_Covariance(kN, ex::kExample3U, fullR(), U.data()), PELORIX_QUALITY_OK);
  // methane–ethane: 0.000348 · (−0.657246) · 0.000247
  EXPECT_NEAR(U[1], 0.000348 * -0.657246 * 0.000247, 1e-22);
  EXPECT_EQ(U[1], U[kN]);
  EXPECT_EQ(U[0], 0.000348 * 0.000348);
  ASSERT_EQ(GasQuality_Covariance(kN, ex::kExample3U, nullptr, U.data()), PELORIX_QUALITY_OK);
  EXPECT_EQ(U[1], 0.0);
  EXPECT_EQ(U[kN * kN - 1], 0.000112 * 0.000112);
}

// Normalising readings y to x = y/Σy correlates the fractions: to first order U_x = J·U_y·Jᵀ,
// J_jk = (δ_jk − x_j)/Σy. Checked by what follows from that and not from the code: every row of
// U_x sums to zero (Σ_j x_j = 1 cannot move); and the composition part of each result equals
// the propagation of the readings' uncertainties through the whole normalising calculation,
// with the derivatives by the readings taken by central differences.
TEST(GasQualityCorrelated, NormalizationInducesTheCovariance) {
  double y[kN], uy[kN];
  for (int j = 0; j < kN; ++j) y[j] = ex::kExample3X[j] * 0.985, uy[j] = ex::kExample3U[j];
  double x[kN], ux[kN];
  std::vector<double> rx(kN * kN);
  ASSERT_EQ(GasQuality_NormalizationCovariance(kN, y, uy, nullptr, x, ux, rx.data()), PELORIX_QUALITY_OK);
  std::vector<double> U(kN * kN);
  ASSERT_EQ(GasQuality_Covariance(kN, ux, rx.data(), U.data()), PELORIX_QUALITY_OK);
  for (int j = 0; j < kN; ++j) {
    double rowSum = 0.0, scale = 0.0;
    for (int k = 0; k < kN; ++k) rowSum += U[j * kN + k], scale += std::fabs(U[j * kN + k]);
    EXPECT_NEAR(rowSum, 0.0, 1e-12 * scale) << j;
    EXPECT_NEAR(x[j], ex::kExample3X[j], 1e-15);
  }
  // The methane row has the pattern of the chromatograph's matrix of example 3 (negative against
  // ethane, propane, the butanes, nitrogen and carbon dioxide, positive against the pentanes
  // and n-hexane, each within 0.03 of it), though that matrix is not formed this way.
  for (int k = 1; k < kN; ++k) {
    EXPECT_EQ(rx[k] < 0.0, ex::kExample3R[0][k] < 0.0) << k;
    EXPECT_NEAR(rx[k], ex::kExample3R[0][k], 0.03) << k;
  }

  for (const double* ry : {static_cast<const double*>(nullptr), fullR()}) {
    SCOPED_TRACE(ry ? "correlated readings" : "uncorrelated readings");
    double g[kN][kCount];
    for (int j = 0; j < kN; ++j) {
      double up[kN], down[kN];
      std::memcpy(up, y, sizeof up);
      std::memcpy(down, y, sizeof down);
      const double h = 1e-7;
      up[j] += h;
      down[j] -= h;
      double vUp[kCount], vDown[kCount];
      list(example3(nullptr, nullptr, 15, 15, PELORIX_QUALITY_SUM_NORMALIZE, up).value, vUp);
      list(example3(nullptr, nullptr, 15, 15, PELORIX_QUALITY_SUM_NORMALIZE, down).value, vDown);
      for (int i = 0; i < kCount; ++i) g[j][i] = (vUp[i] - vDown[i]) / (2 * h);
    }
    const PelorixGasQuality r = example3(uy, ry, 15, 15, PELORIX_QUALITY_SUM_NORMALIZE_CORRELATED, y);
    ASSERT_EQ(r.iStatus, PELORIX_QUALITY_OK);
    EXPECT_EQ(r.bNormalized, 1);
    const PelorixGasQuality plain = example3(uy, ry, 15, 15, PELORIX_QUALITY_SUM_NORMALIZE, y);
    EXPECT_EQ(std::memcmp(&r.value, &plain.value, sizeof r.value), 0);
    double with[kCount], without[kCount];
    list(r.u, with);
    list(example3(nullptr, nullptr, 15, 15, PELORIX_QUALITY_SUM_NORMALIZE, y).u, without);
    for (int i = 0; i < kCount; ++i) {
      SCOPED_TRACE(i);
      double form = 0.0;
      for (int j = 0; j < kN; ++j)
        for (int k = 0; k < kN; ++k)
          form += g[j][i] * uy[j] * (ry ? ry[j * kN + k] : (j == k ? 1.0 : 0.0)) * uy[k] * g[k][i];
      EXPECT_NEAR(with[i] * with[i] - without[i] * without[i], form,
                  1e-6 * form + 1e-12 * without[i] * without[i]);
    }
  }
}

// Matrices that are refused, by the calculation and by the covariance functions.
TEST(GasQualityCorrelated, RefusedMatrices) {
  const auto changed = [](int j, int k, double v) {
    std::vector<double> r(fullR(), fullR() + kN * kN);
    r[static_cast<std::size_t>(j * kN + k)] = v;
    return r;
  };
  const struct {
    const char* name;
    std::vector<double> r;
  } rows[] = {
      {"Asymmetric", changed(0, 1, -0.657)},
      {"DiagonalNotOne", changed(3, 3, 0.999999)},
      {"AboveOne", [&] { auto r = changed(0, 1, -1.1); r[kN] = -1.1; return r; }()},
      {"NaN", [&] { auto r = changed(2, 5, NAN); r[5 * kN + 2] = NAN; return r; }()},
      // methane, ethane and nitrogen each at −0.95 with the others: no covariance has these
      // correlations (an eigenvalue 1 − 2·0.95 < 0 of their block)
      {"NotPositiveSemiDefinite", [&] {
         auto r = changed(0, 1, -0.95);
         for (auto [j, k] : {std::pair{1, 0}, {0, 9}, {9, 0}, {1, 9}, {9, 1}}) r[static_cast<std::size_t>(j * kN + k)] = -0.95;
         return r;
       }()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const PelorixGasQuality q = example3(ex::kExample3U, row.r.data(), 15, 15);
    EXPECT_EQ(q.iStatus, PELORIX_QUALITY_CORRELATION_INVALID);
    EXPECT_TRUE(std::isnan(q.value.dHvG) && std::isnan(q.u.dHvG));
    std::vector<double> out(kN * kN, 7.0);
    double x[kN], ux[kN];
    EXPECT_EQ(GasQuality_Covariance(kN, ex::kExample3U, row.r.data(), out.data()),
              PELORIX_QUALITY_CORRELATION_INVALID);
    EXPECT_EQ(GasQuality_NormalizationCovariance(kN, ex::kExample3X, ex::kExample3U, row.r.data(), x, ux,
                                                 out.data()),
              PELORIX_QUALITY_CORRELATION_INVALID);
    EXPECT_EQ(out[0], 7.0);
  }
  // asymmetry below 1e-9, as a matrix read back from a file rounds it, is accepted
  const std::vector<double> rounded = changed(0, 1, -0.657246 + 1e-12);
  EXPECT_EQ(example3(ex::kExample3U, rounded.data(), 15, 15).iStatus, PELORIX_QUALITY_OK);
  // so is the singular matrix of a normalised analysis written to six decimals
  {
    double xn[kN], un[kN];
    std::vector<double> rn(kN * kN);
    ASSERT_EQ(GasQuality_NormalizationCovariance(kN, ex::kExample3X, ex::kExample3U, nullptr, xn, un, rn.data()),
              PELORIX_QUALITY_OK);
    for (double& v : rn) v = std::round(v * 1e6) / 1e6;
    const PelorixGasQuality q = example3(un, rn.data(), 15, 15);
    EXPECT_EQ(q.iStatus, PELORIX_QUALITY_OK);
    EXPECT_GT(q.u.dHvG, 0.0);
  }
  double x[kN], ux[kN], r[kN * kN];
  const double zeros[kN] = {};
  EXPECT_EQ(GasQuality_NormalizationCovariance(kN, zeros, ex::kExample3U, nullptr, x, ux, r),
            PELORIX_QUALITY_COMPOSITION_INVALID);
  EXPECT_EQ(GasQuality_NormalizationCovariance(kN, ex::kExample3X, nullptr, nullptr, x, ux, r),
            PELORIX_QUALITY_NULL_ARGUMENT);
  EXPECT_EQ(GasQuality_NormalizationCovariance(0, ex::kExample3X, ex::kExample3U, nullptr, x, ux, r),
            PELORIX_QUALITY_COMPONENT_COUNT);
  const double negative[kN] = {-1e-9};
  EXPECT_EQ(GasQuality_Covariance(kN, negative, nullptr, r), PELORIX_QUALITY_UNCERTAINTY_INVALID);
}
