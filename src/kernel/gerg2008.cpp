// GERG-2008: reducing functions, pure-component and departure terms of the residual Helmholtz
// energy with their derivatives in closed form, the ideal-gas part, and the gas-phase density.
//
// With δ = ρ/ρr and τ = Tr/T, ρ ∂/∂ρ = δ ∂/∂δ and T ∂/∂T = −τ ∂/∂τ, so the scaled derivatives
// Aij = T^i ρ^j ∂^(i+j)α/∂T^i ∂ρ^j of a term f = n δ^d τ^t E(δ) are f times the temperature factor
// (1, −t, t(t + 1), −t(t + 1)(t + 2)) and the density factor (1, δ f_δ/f, δ² f_δδ/f, δ³ f_δδδ/f):
//   polynomial, E = 1:               d, d(d − 1), d(d − 1)(d − 2)
//   exponential, E = exp(−δ^c):      A = d − c δ^c,  A(A − 1) − c² δ^c,
//                                    A(A − 1)(A − 2) − c² δ^c (3A − 3 + c)
//   departure, E = exp[−η(δ − ε)² − β(δ − γ)]:
//                                    B = d − 2η δ(δ − ε) − β δ,  B² − d − 2η δ²,
//                                    B(B² − 3d − 6η δ²) + 2d.
#include "gerg2008.h"

#include <cmath>

namespace pelorix::gerg2008 {
namespace {

using exact::Residual;

// ln Tc,i of every component.
struct LnTc {
  double v[kNumComponents];
  double operator[](int i) const { return v[i]; }
};
LnTc lnTc() {
  LnTc l{};
  for (int i = 0; i < kNumComponents; ++i) l.v[i] = std::log(kPureComponents[i].Tc);
  return l;
}
const LnTc kLnTc = lnTc();

struct TermSet {
  int nTerms;
  int nPolynomial;
  const PureTerm* exponents;
  const double* n;  // row-major [nTerms][nColumns]
  int nColumns;
};

const TermSet kTermSets[6] = {
    {k24Terms, k24TermPolynomial, k24TermExponents, &k24TermN[0][0], 3},
    {kCarbonDioxideTerms, kCarbonDioxideTermPolynomial, kCarbonDioxideTermExponents,
     &kCarbonDioxideTermN[0][0], 1},
    {kCommonTerms, kCommonTermPolynomial, kCommonTermExponents, &kCommonTermN[0][0], 14},
    {kHydrogenTerms, kHydrogenTermPolynomial, kHydrogenTermExponents, &kHydrogenTermN[0][0], 1},
    {kWaterTerms, kWaterTermPolynomial, kWaterTermExponents, &kWaterTermN[0][0], 1},
    {kHeliumTerms, kHeliumTermPolynomial, kHeliumTermExponents, &kHeliumTermN[0][0], 1},
};

struct DepartureFunction {
  const DepartureTerm* terms;
  int nTerms;
};

const DepartureFunction kDepartureFunctions[8] = {
    {kMethaneNitrogenDeparture, 9},      {kMethaneCarbonDioxideDeparture, 6},
    {kMethaneEthaneDeparture, 12},       {kMethanePropaneDeparture, 9},
    {kNitrogenCarbonDioxideDeparture, 6}, {kNitrogenEthaneDeparture, 6},
    {kMethaneHydrogenDeparture, 4},      {kGeneralizedDeparture, 10},
};

int groupOf(Mixture& m, const DepartureTerm& t) {
  for (int g = 0; g < m.nGroups; ++g) {
    const ExpGroup& e = m.groups[g];
    if (e.eta == t.eta && e.epsilon == t.epsilon && e.beta == t.beta && e.gamma == t.gamma) return g;
  }
  m.groups[m.nGroups] = {t.eta, t.epsilon, t.beta, t.gamma,
                         std::exp(-t.eta * t.epsilon * t.epsilon + t.beta * t.gamma),
                         2.0 * t.eta * t.epsilon - t.beta};
  return m.nGroups++;
}

// The composition-free factors of the pair terms of the reducing functions:
// (ρc,i^(−1/3) + ρc,j^(−1/3))³/8 [dm³/mol] and (Tc,i Tc,j)^(1/2) [K].
struct PairFactors {
  double v[kNumPairs], T[kNumPairs];
};
PairFactors pairFactors() {
  PairFactors f{};
  for (int i = 0; i < kNumComponents; ++i)
    for (int j = i + 1; j < kNumComponents; ++j) {
      const PureComponent& ci = kPureComponents[i];
      const PureComponent& cj = kPureComponents[j];
      const double cube = 1.0 / std::cbrt(ci.rhoc) + 1.0 / std::cbrt(cj.rhoc);
      f.v[pairIndex(i, j)] = cube * cube * cube / 8.0;
      f.T[pairIndex(i, j)] = std::sqrt(ci.Tc * cj.Tc);
    }
  return f;
}
const PairFactors kPairFactors = pairFactors();

// Reducing functions of the mixture:
//   1/ρr = Σ_i x_i²/ρc,i + Σ_{i<j} 2 x_i x_j βv γv (x_i + x_j)/(βv² x_i + x_j) (ρc,i^(−1/3) + ρc,j^(−1/3))³/8
//   Tr   = Σ_i x_i² Tc,i + Σ_{i<j} 2 x_i x_j βT γT (x_i + x_j)/(βT² x_i + x_j) (Tc,i Tc,j)^(1/2)
void reducingFunctions(Mixture& m) {
  double v = 0.0, T = 0.0;
  for (int i = 0; i < kNumComponents; ++i) {
    const double xi = m.x[i];
    if (xi == 0.0) continue;
    const PureComponent& ci = kPureComponents[i];
    v += xi * xi / ci.rhoc;
    T += xi * xi * ci.Tc;
    for (int j = i + 1; j < kNumComponents; ++j) {
      const double xj = m.x[j];
      if (xj == 0.0) continue;
      const int ij = pairIndex(i, j);
      const ReducingPair& b = kReducingPairs[ij];
      const double s = xi + xj;
      v += 2.0 * xi * xj * b.betaV * b.gammaV * s / (b.betaV * b.betaV * xi + xj) * kPairFactors.v[ij];
      T += 2.0 * xi * xj * b.betaT * b.gammaT * s / (b.betaT * b.betaT * xi + xj) * kPairFactors.T[ij];
    }
  }
  m.rhor = 1.0 / v;
  m.Tr = T;
}

// exp[−η(δ − ε)² − β(δ − γ)], q = 2η δ(δ − ε) + β δ and 2η δ² of each exponential group of the
// departure terms at reduced density δ.
void groupExponentials(const Mixture& mix, double delta, double* gexp, double* gq, double* geta) {
  for (int g = 0; g < mix.nGroups; ++g) {
    const ExpGroup& e = mix.groups[g];
    const double de = delta - e.epsilon;
    gexp[g] = std::exp(-e.eta * de * de - e.beta * (delta - e.gamma));
    gq[g] = 2.0 * e.eta * delta * de + e.beta * delta;
    geta[g] = 2.0 * e.eta * delta * delta;
  }
}

}  // namespace

bool mixtureOf(const double* libraryFractions, Mixture* out) {
  Mixture& m = *out;
  m = Mixture{};
  double sum = 0.0;
  for (int d = 0; d < kNumComponents; ++d) {
    const double x = libraryFractions[d];
    if (!std::isfinite(x)) return false;
    if (x > 0.0) {
      m.x[kFromLibraryOrder[d]] = x;
      sum += x;
    }
  }
  if (!(sum > 0.0)) return false;
  for (double& x : m.x) x /= sum;
  m.M = 0.0;
  m.mixingSum = 0.0;
  for (int i = 0; i < kNumComponents; ++i) {
    if (m.x[i] == 0.0) continue;
    m.M += m.x[i] * kPureComponents[i].M;
    m.mixingSum += m.x[i] * std::log(m.x[i]);
    m.idealComponent[m.nIdeal++] = i;
  }
  m.idealGasConstant = kR;
  m.lnRhocSum = 0.0;
  for (int k = 0; k < m.nIdeal; ++k) {
    const int i = m.idealComponent[k];
    m.lnRhocSum += m.x[i] * std::log(kPureComponents[i].rhoc);
  }
  reducingFunctions(m);

  // Pure-component terms: Σ_i x_i n_ik per term set present, summed in the GERG order.
  int first[6] = {-1, -1, -1, -1, -1, -1};
  for (int k = 0; k < m.nIdeal; ++k) {
    const int i = m.idealComponent[k];
    const int s = kTermSetOf[i];
    if (first[s] < 0) first[s] = 0;
  }
  for (int s = 0; s < 6; ++s) {
    if (first[s] < 0) continue;
    const TermSet& set = kTermSets[s];
    first[s] = m.nPure;
    for (int k = 0; k < set.nTerms; ++k) {
      const PureTerm& e = set.exponents[k];
      m.pure[m.nPure++] = {0.0, e.t, e.d, e.c, tauFactors(e.t)};
    }
  }
  for (int i = 0; i < kNumComponents; ++i) {
    if (m.x[i] == 0.0) continue;
    const int s = kTermSetOf[i];
    const TermSet& set = kTermSets[s];
    const double* n = set.n + kTermColumnOf[i];
    for (int k = 0; k < set.nTerms; ++k) m.pure[first[s] + k].n += m.x[i] * n[k * set.nColumns];
  }
  // Departure terms: Σ x_i x_j F_ij n_k over the pairs of each function.
  double weight[8] = {};
  for (const DeparturePair& p : kDeparturePairs) weight[p.function] += m.x[p.i] * m.x[p.j] * p.F;
  for (int f = 0; f < 8; ++f) {
    if (weight[f] == 0.0) continue;
    const DepartureFunction& fn = kDepartureFunctions[f];
    for (int k = 0; k < fn.nTerms; ++k) {
      const DepartureTerm& t = fn.terms[k];
      const bool polynomial = t.eta == 0.0 && t.epsilon == 0.0 && t.beta == 0.0 && t.gamma == 0.0;
      m.departure[m.nDeparture++] = {weight[f] * t.n, t.t, t.d, polynomial ? -1 : groupOf(m, t), tauFactors(t.t)};
    }
  }
  // Every t of the tables is a multiple of 1/40 in −1 .. 30: found by its index.
  constexpr int kSlots = 40 * 31 + 1;
  int slot[kSlots];
  for (int& e : slot) e = -1;
  auto exponentOf = [&m, &slot](double t) {
    const double q = (t + 1.0) * 40.0;
    const int i = static_cast<int>(std::lround(q));
    const bool indexed = i >= 0 && i < kSlots && static_cast<double>(i) == q;
    if (indexed && slot[i] >= 0) return slot[i];
    if (!indexed)
      for (int e = 0; e < m.nExponents; ++e)
        if (m.exponents[e] == t) return e;
    m.exponents[m.nExponents] = t;
    if (indexed) slot[i] = m.nExponents;
    return m.nExponents++;
  };
  for (int k = 0; k < m.nPure; ++k) m.pureExponent[k] = exponentOf(m.pure[k].t);
  for (int k = 0; k < m.nDeparture; ++k) m.departureExponent[k] = exponentOf(m.departure[k].t);
  for (int k = 0; k < m.nPure; ++k) m.usesC[m.pure[k].c] = true;
  for (int e = 0; e < m.nExponents; ++e) {
    const double q = 40.0 * m.exponents[e];
    const long k = std::lround(q);
    m.fortieths[e] = (std::fabs(q - static_cast<double>(k)) < 1e-9 && k >= 0 && k < 40 * 32)
                         ? static_cast<int>(k)
                         : -1;
  }
  return true;
}

TemperatureTerms temperatureTerms(const Mixture& mix, double T) {
  TemperatureTerms tt;
  tt.T = T;
  const double lnTau = std::log(mix.Tr / T);
  // τ^t of each distinct t. With t = k/40 (every exponent of the tables, −1 ≤ t ≤ 30):
  // τ^t = τ^n τ^f, n = ⌊t⌋ by products of τ, τ^f by one exp per distinct fraction f.
  double whole[32];
  whole[0] = 1.0;
  const double tau = mix.Tr / T;
  for (int n = 1; n < 32; ++n) whole[n] = whole[n - 1] * tau;
  double fraction[40];
  bool have[40] = {};
  double power[kMaxPureTerms + kMaxDepartureTerms];
  for (int e = 0; e < mix.nExponents; ++e) {
    const int k = mix.fortieths[e];
    if (k < 0) {
      power[e] = std::exp(mix.exponents[e] * lnTau);
      continue;
    }
    const int n = k / 40, f = k % 40;
    if (!have[f]) {
      fraction[f] = f == 0 ? 1.0 : std::exp(f / 40.0 * lnTau);
      have[f] = true;
    }
    power[e] = whole[n] * fraction[f];
  }
  auto fill = [](double v, const TauFactors& f, double* c0, double* c1, double* c2, double* c3) {
    *c0 = v;
    *c1 = f.f1 * v;
    *c2 = f.f2 * v;
    *c3 = f.f3 * v;
  };
  // B ρr = Σ n τ^t over the terms with d = 1, each with its factor E(0): 1, or
  // exp(−η ε² + β γ) for a departure exponential.
  // C ρr² = Σ n τ^t E(0) over d = 2, plus the δ² part of the d = 1 exponentials: −n for
  // exp(−δ), n (2η ε − β) E(0) for a departure exponential.
  double Brhor = 0.0, Crhor2 = 0.0;
  for (int k = 0; k < mix.nPure; ++k) {
    const Term& t = mix.pure[k];
    fill(t.n * power[mix.pureExponent[k]], t.tf, &tt.pure[0][k], &tt.pure[1][k], &tt.pure[2][k],
         &tt.pure[3][k]);
    if (t.d == 1) Brhor += tt.pure[0][k];
    if (t.d == 2) Crhor2 += tt.pure[0][k];
    if (t.d == 1 && t.c == 1) Crhor2 -= tt.pure[0][k];
  }
  for (int k = 0; k < mix.nDeparture; ++k) {
    const MixtureDepartureTerm& t = mix.departure[k];
    fill(t.n * power[mix.departureExponent[k]], t.tf, &tt.departure[0][k], &tt.departure[1][k],
         &tt.departure[2][k], &tt.departure[3][k]);
    if (t.d > 2) continue;
    double E0 = 1.0, E1 = 0.0;
    if (t.group >= 0) {
      E0 = mix.groups[t.group].E0;
      E1 = mix.groups[t.group].E1;
    }
    if (t.d == 1) {
      Brhor += tt.departure[0][k] * E0;
      Crhor2 += tt.departure[0][k] * E0 * E1;
    } else {
      Crhor2 += tt.departure[0][k] * E0;
    }
  }
  tt.B = Brhor / mix.rhor;
  // Z = 1 + ρ ∂αr/∂ρ: the δ² term of αr gives 2 C ρ² in Z.
  tt.C = 2.0 * Crhor2 / (mix.rhor * mix.rhor);
  return tt;
}

// Kept as one function: both kinds of terms add into the same ten sums.
Residual residual(const Mixture& mix, const TemperatureTerms& tt, double rho) {
  const double delta = rho / mix.rhor;
  double dp[8];  // δ^0 .. δ^7
  dp[0] = 1.0;
  for (int i = 1; i < 8; ++i) dp[i] = dp[i - 1] * delta;
  double ex[7];  // exp(−δ^c), c = 1 .. 6
  ex[0] = 1.0;
  for (int c = 1; c < 7; ++c) ex[c] = mix.usesC[c] ? std::exp(-dp[c]) : 0.0;

  Residual r{};
  auto add = [&r](double f, double D1, double D2, double D3, double c0, double c1, double c2,
                  double c3) {
    r.A00 += c0 * f;
    r.A10 += c1 * f;
    r.A20 += c2 * f;
    r.A30 += c3 * f;
    r.A01 += c0 * f * D1;
    r.A11 += c1 * f * D1;
    r.A21 += c2 * f * D1;
    r.A02 += c0 * f * D2;
    r.A12 += c1 * f * D2;
    r.A03 += c0 * f * D3;
  };
  for (int k = 0; k < mix.nPure; ++k) {
    const Term& t = mix.pure[k];
    const double d = t.d;
    double f, D1, D2, D3;
    if (t.c == 0) {
      f = dp[t.d];
      D1 = d;
      D2 = d * (d - 1.0);
      D3 = d * (d - 1.0) * (d - 2.0);
    } else {
      const double cdc = t.c * dp[t.c];  // c δ^c
      f = dp[t.d] * ex[t.c];
      const double A = d - cdc;
      D1 = A;
      D2 = A * (A - 1.0) - t.c * cdc;
      D3 = A * (A - 1.0) * (A - 2.0) - t.c * cdc * (3.0 * A - 3.0 + t.c);
    }
    add(f, D1, D2, D3, tt.pure[0][k], tt.pure[1][k], tt.pure[2][k], tt.pure[3][k]);
  }
  double gexp[kMaxExpGroups], gq[kMaxExpGroups], geta[kMaxExpGroups];
  groupExponentials(mix, delta, gexp, gq, geta);
  for (int k = 0; k < mix.nDeparture; ++k) {
    const MixtureDepartureTerm& t = mix.departure[k];
    const double d = t.d;
    double f, D1, D2, D3;
    if (t.group < 0) {
      f = dp[t.d];
      D1 = d;
      D2 = d * (d - 1.0);
      D3 = d * (d - 1.0) * (d - 2.0);
    } else {
      f = dp[t.d] * gexp[t.group];
      const double B = d - gq[t.group];
      D1 = B;
      D2 = B * B - d - geta[t.group];
      D3 = B * (B * B - 3.0 * d - 3.0 * geta[t.group]) + 2.0 * d;
    }
    add(f, D1, D2, D3, tt.departure[0][k], tt.departure[1][k], tt.departure[2][k],
        tt.departure[3][k]);
  }
  return r;
}

// Per component, x = θ0_k/T with e = exp(−x) (stable for large x):
//   x coth x = x (1 + e²)/(1 − e²),  x/sinh x = 2 x e/(1 − e²),  ln sinh x = x − ln 2 + ln(1 − e²)
//   x tanh x = x (1 − e²)/(1 + e²),  x/cosh x = 2 x e/(1 + e²),  ln cosh x = x − ln 2 + ln(1 + e²)
//   T d/dT (x/sinh x)² = 2 (x/sinh x)² (x coth x − 1),  T d/dT (x/cosh x)² = 2 (x/cosh x)² (x tanh x − 1)
exact::Ideal ideal(const Mixture& mix, double T) {
  const double R = mix.idealGasConstant;
  const double ratio = kRstar / R;
  const double lnRho0 = std::log(kernel::kStandardAtmosphere_Pa / 1000.0 / (R * T));  // [mol/dm³]
  const double lnT = std::log(T);
  double tA = 0.0;   // τ α0_τ
  double t2A = 0.0;  // τ² α0_ττ
  double t3 = 0.0;   // T d(τ² α0_ττ)/dT
  double A = 0.0;    // α0 at ρ° without Σ x ln x
  for (int k = 0; k < mix.nIdeal; ++k) {
    const int i = mix.idealComponent[k];
    const IdealGasPart& c = kIdealGasParts[i];
    const double tau = kPureComponents[i].Tc / T;
    double a = c.n1 + c.n2 * tau + c.n3 * (kLnTc[i] - lnT);
    double ta = c.n2 * tau + c.n3;
    double t2a = -c.n3;
    double t3a = 0.0;
    const double nk[4] = {c.n4, c.n5, c.n6, c.n7};
    const double th[4] = {c.theta4, c.theta5, c.theta6, c.theta7};
    for (int j = 0; j < 4; ++j) {
      if (nk[j] == 0.0 && th[j] == 0.0) continue;
      const double x = th[j] / T;
      const double e = std::exp(-x);
      const double e2 = e * e;
      if (j % 2 == 0) {  // n0_4, n0_6: ln|sinh|
        const double xc = x * (1.0 + e2) / (1.0 - e2);
        const double q = 2.0 * x * e / (1.0 - e2);
        a += nk[j] * (x - std::log(2.0) + std::log1p(-e2));
        ta += nk[j] * xc;
        t2a -= nk[j] * q * q;
        t3a -= nk[j] * 2.0 * q * q * (xc - 1.0);
      } else {  // n0_5, n0_7: −ln cosh
        const double xt = x * (1.0 - e2) / (1.0 + e2);
        const double q = 2.0 * x * e / (1.0 + e2);
        a -= nk[j] * (x - std::log(2.0) + std::log1p(e2));
        ta -= nk[j] * xt;
        t2a -= nk[j] * q * q;
        t3a -= nk[j] * 2.0 * q * q * (xt - 1.0);
      }
    }
    const double xi = mix.x[i];
    A += xi * ratio * a;
    tA += xi * ratio * ta;
    t2A += xi * ratio * t2a;
    t3 += xi * ratio * t3a;
  }
  A += lnRho0 - mix.lnRhocSum;
  exact::Ideal id{};
  id.cp = R * (1.0 - t2A);
  id.Tdcp = -R * t3;
  id.h = R * T * (1.0 + tA);
  id.s = R * (tA - A);
  return id;
}

exact::Residual Mixture::residual(double T, double rho) const {
  return gerg2008::residual(*this, temperatureTerms(*this, T), rho);
}

exact::Ideal Mixture::ideal(double T) const { return gerg2008::ideal(*this, T); }

namespace {

// p [kPa] and (∂p/∂ρ)_T [kPa·dm³/mol] at ρ, from δ αr_δ and δ² αr_δδ alone.
struct Isotherm {
  double p, dpdrho, Z;
};
Isotherm isotherm(const Mixture& mix, const TemperatureTerms& tt, double rho) {
  const double delta = rho / mix.rhor;
  double dp[8];
  dp[0] = 1.0;
  for (int i = 1; i < 8; ++i) dp[i] = dp[i - 1] * delta;
  double ex[7];
  ex[0] = 1.0;
  for (int c = 1; c < 7; ++c) ex[c] = mix.usesC[c] ? std::exp(-dp[c]) : 0.0;
  double A01 = 0.0, A02 = 0.0;
  for (int k = 0; k < mix.nPure; ++k) {
    const Term& t = mix.pure[k];
    const double d = t.d;
    if (t.c == 0) {
      const double f = tt.pure[0][k] * dp[t.d];
      A01 += f * d;
      A02 += f * d * (d - 1.0);
    } else {
      const double cdc = t.c * dp[t.c];
      const double f = tt.pure[0][k] * dp[t.d] * ex[t.c];
      const double A = d - cdc;
      A01 += f * A;
      A02 += f * (A * (A - 1.0) - t.c * cdc);
    }
  }
  double gexp[kMaxExpGroups], gq[kMaxExpGroups], geta[kMaxExpGroups];
  groupExponentials(mix, delta, gexp, gq, geta);
  for (int k = 0; k < mix.nDeparture; ++k) {
    const MixtureDepartureTerm& t = mix.departure[k];
    const double d = t.d;
    if (t.group < 0) {
      const double f = tt.departure[0][k] * dp[t.d];
      A01 += f * d;
      A02 += f * d * (d - 1.0);
    } else {
      const double f = tt.departure[0][k] * dp[t.d] * gexp[t.group];
      const double B = d - gq[t.group];
      A01 += f * B;
      A02 += f * (B * B - d - geta[t.group]);
    }
  }
  const double RT = kR * tt.T;
  return {rho * RT * (1.0 + A01), RT * (1.0 + 2.0 * A01 + A02), 1.0 + A01};
}

struct Root {
  bool found;
  double rho;
  int steps;
  double Z;
};

// Newton iteration in ln ρ from rho0 on p(ρ) = p, kept inside a bracket (lo, hi): a step out of
// it bisects it (geometric mean). On the gas branch (from the ideal gas upwards) a point where
// (∂p/∂ρ)_T ≤ 0 lies beyond the branch's end and closes the bracket from above; on the dense
// branch (from a liquid-like start downwards) it lies below the branch and closes it from below.
Root newtonRoot(const Mixture& mix, const TemperatureTerms& tt, double p, double rho0,
                bool gasBranch) {
  constexpr int kMaxSteps = 100;
  constexpr double kTolerance = 1e-9;  // |Δ ln ρ| of the last step
  double lo = 0.0, hi = 0.0;  // hi = 0: no upper bound yet
  double rho = rho0;
  for (int step = 1; step <= kMaxSteps; ++step) {
    const Isotherm s = isotherm(mix, tt, rho);
    const bool rising = std::isfinite(s.p) && s.dpdrho > 0.0;
    if (!rising) {
      if (gasBranch || !std::isfinite(s.p)) hi = rho;
      else lo = rho;
    } else if (s.p < p) {
      lo = rho;
    } else {
      hi = rho;
    }
    double next = std::nan("");
    if (rising) {
      const double dln = (p - s.p) / (rho * s.dpdrho);
      // Quadratic convergence: after a step this small the next one is below rounding.
      if (std::fabs(dln) < kTolerance) {
        // ρ ∂Z/∂ρ = A01 + A02 = (∂p/∂ρ)_T/(RT) − Z
        const double rhoDZ = s.dpdrho / (kR * tt.T) - s.Z;
        return {true, rho * (1.0 + dln), step, s.Z + rhoDZ * dln};
      }
      next = rho * std::exp(std::fmax(-1.0, std::fmin(1.0, dln)));
    }
    if (!(next > lo && (hi == 0.0 || next < hi))) {
      if (hi == 0.0)
        next = 2.0 * std::fmax(rho, lo);
      else
        next = lo > 0.0 ? std::sqrt(lo * hi) : 0.5 * hi;
    }
    if (hi > 0.0 && (hi - lo) < 1e-15 * hi) return {false, rho, step, std::nan("")};
    rho = next;
  }
  return {false, rho, kMaxSteps, std::nan("")};
}

// Reduced Gibbs energy g/(RT) at (T, ρ) less its ideal-gas part at T: Z + ln ρ + αr.
double reducedGibbs(const Mixture& mix, const TemperatureTerms& tt, double rho) {
  const Residual a = residual(mix, tt, rho);
  return 1.0 + a.A01 + std::log(rho) + a.A00;
}

// True when (∂p/∂ρ)_T > 0 at eight densities from ρ/16 up to ρ (ratio √2): inside the loop
// of a cold isotherm the equation has rising stretches that belong to no phase, and a root on
// one of them is no gas root.
bool risingBelow(const Mixture& mix, const TemperatureTerms& tt, double rho) {
  double r = rho;
  for (int k = 0; k < 8; ++k) {
    r /= std::sqrt(2.0);
    if (!(isotherm(mix, tt, r).dpdrho > 0.0)) return false;
  }
  return true;
}

}  // namespace

// Below 1.25 Tr (Tr the mixture's reducing temperature, its pseudo-critical temperature) the
// isotherm may have a loop: the gas root must have a rising isotherm below it, a gas root denser
// than ρr below Tr is taken for a liquid, and a dense root is looked for from δ = 3 as well.
DensitySolve gasDensity(const Mixture& mix, const TemperatureTerms& tt, double p) {
  DensitySolve out{kernel::kIterationsExceeded, std::nan(""), 0, std::nan("")};
  const double T = tt.T;
  if (!(p > 0.0) || !(T > 0.0) || !std::isfinite(p) || !std::isfinite(T)) return out;
  // Start: the root of Z = 1 + B ρ, improved by Newton steps on ρ (1 + B ρ + C ρ²) = p/(RT)
  // while they stay near it; the ideal gas where Z = 1 + B ρ has no root.
  const double ideal = p / (kR * T);
  const double disc = 1.0 + 4.0 * tt.B * ideal;
  double start = disc > 0.0 ? 2.0 * ideal / (1.0 + std::sqrt(disc)) : ideal;
  if (disc > 0.0) {
    double r = start;
    for (int i = 0; i < 3; ++i) {
      const double f = r * (1.0 + tt.B * r + tt.C * r * r) - ideal;
      const double df = 1.0 + 2.0 * tt.B * r + 3.0 * tt.C * r * r;
      if (!(df > 0.0)) break;
      r -= f / df;
    }
    if (r > 0.5 * start && r < 2.0 * start) start = r;
  }
  Root gas = newtonRoot(mix, tt, p, start, true);
  out.steps = gas.steps;
  const bool cold = T < 1.25 * mix.Tr;
  Root dense{false, 0.0, 0, std::nan("")};
  if (cold) {
    if (gas.found && ((T < mix.Tr && gas.rho > mix.rhor) || !risingBelow(mix, tt, gas.rho)))
      gas.found = false;
    dense = newtonRoot(mix, tt, p, 3.0 * mix.rhor, false);
    if (dense.found && gas.found && dense.rho < 1.05 * gas.rho) dense.found = false;
  }
  if (gas.found) {
    out.rho = gas.rho;
    out.Z = gas.Z;
    out.status = kernel::kNormal;
    if (dense.found && reducedGibbs(mix, tt, dense.rho) < reducedGibbs(mix, tt, gas.rho))
      out.status = kTwoPhase;
    return out;
  }
  if (cold) {
    out.status = kLiquidLike;
    if (dense.found) {
      out.rho = dense.rho;
      out.Z = dense.Z;
    }
  }
  return out;
}

exact::Properties properties(const Mixture& mix, double T, double rho) {
  return exact::properties<Mixture>(mix, T, rho);
}

exact::Throat throat(const Mixture& mix, const exact::Properties& up, double v) {
  return exact::throat<Mixture>(mix, up, v);
}

exact::CriticalFlow criticalFlow(const Mixture& mix, const exact::Upstream& up, double v) {
  return exact::criticalFlow<Mixture>(mix, up, v);
}

}  // namespace pelorix::gerg2008
