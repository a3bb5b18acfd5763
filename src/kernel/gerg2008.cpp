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

#include <algorithm>
#include <cmath>

namespace pelorix::gerg2008 {
namespace {

using exact::Residual;


struct TermSet {
  int nTerms;
  int nPolynomial;
  const PureTerm* exponents;
  const double* n;  // row-major [nTerms][nColumns]
  int nColumns;
};

// The six term sets of the pure components and the eight departure functions.
constexpr int kNumTermSets = 6;
constexpr int kNumDepartureFunctions = 8;

constexpr TermSet kTermSets[kNumTermSets] = {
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

constexpr DepartureFunction kDepartureFunctions[kNumDepartureFunctions] = {
    {kMethaneNitrogenDeparture, 9},      {kMethaneCarbonDioxideDeparture, 6},
    {kMethaneEthaneDeparture, 12},       {kMethanePropaneDeparture, 9},
    {kNitrogenCarbonDioxideDeparture, 6}, {kNitrogenEthaneDeparture, 6},
    {kMethaneHydrogenDeparture, 4},      {kGeneralizedDeparture, 10},
};

// Every departure exponential is exp[−η(δ − ½)² − β(δ − ½)] with 8η and 4β whole numbers, so
// that with u = δ − ½ it is b^(8η) a^(4β), a = exp(−u/4), b = exp(−u²/8): two exponentials at a
// density for all of them.
inline constexpr int kMaxBeta4 = 12;
inline constexpr int kMaxEta8 = 8;
constexpr bool isWhole(double v, int max) {
  return v >= 0.0 && v <= max && v == static_cast<double>(static_cast<int>(v));
}
constexpr bool groupsArePowers() {
  for (const DepartureFunction& f : kDepartureFunctions)
    for (int k = 0; k < f.nTerms; ++k) {
      const DepartureTerm& e = f.terms[k];
      if (e.eta == 0.0 && e.epsilon == 0.0 && e.beta == 0.0 && e.gamma == 0.0) continue;
      if (e.epsilon != 0.5 || e.gamma != 0.5 || !isWhole(8.0 * e.eta, kMaxEta8) ||
          !isWhole(4.0 * e.beta, kMaxBeta4))
        return false;
    }
  return true;
}
static_assert(groupsArePowers(), "departure exponentials as powers of two exponentials");

constexpr bool withinPowers() {
  for (const TermSet& set : kTermSets)
    for (int k = 0; k < set.nTerms; ++k)
      if (set.exponents[k].d < 0 || set.exponents[k].d > kMaxD || set.exponents[k].c < 0 ||
          set.exponents[k].c > kMaxC)
        return false;
  for (const DepartureFunction& f : kDepartureFunctions)
    for (int k = 0; k < f.nTerms; ++k)
      if (f.terms[k].d < 0 || f.terms[k].d > kMaxD) return false;
  return true;
}
static_assert(withinPowers(), "δ exponents up to kMaxD, c up to kMaxC");

// The catalogue of the tables: every term of the six term sets and eight departure functions,
// its density function and its τ exponent each numbered once over all the tables, and the terms
// ordered by density function (in table order within one). A mixture takes the terms of the
// sets and functions it has, in this order.
// Sources of terms: the term sets 0 .. 5, then the departure functions 0 .. 7.
inline constexpr int kSources = kNumTermSets + kNumDepartureFunctions;
struct CatalogueTerm {
  int source, index;  // term index of its set or departure function (source − kNumTermSets)
  int d, c, group;    // δ^d exp(−δ^c) (c > 0); the departure exponential of group (≥ 0); else δ^d
  double t;
  TauFactors tf;
  int key, exponent;
};
struct Catalogue {
  int nTerms = 0;
  CatalogueTerm terms[kMaxTerms];
  int nKeys = 0;
  int nGroups = 0;
  ExpGroup groups[kMaxExpGroups];
  int nExponents = 0;
  double t[kMaxTerms];
  int whole[kMaxTerms];     // ⌊t⌋ when t is a multiple of 1/40 in 0 .. 31, else −1
  int fortieth[kMaxTerms];  // then 40 (t − ⌊t⌋)
  double lnRhoc[kNumComponents];
  double componentN[kNumComponents][24];  // n_ik of each component's term set, in term order
  // Ideal gas of each component: its constant part n0_1 + n0_3 ln Tc,i − ln 2 (Σ_sinh n0_k −
  // Σ_cosh n0_k), its 1/T part n0_2 Tc,i + Σ_sinh n0_k θ0_k − Σ_cosh n0_k θ0_k, and the n0_k and
  // θ0_k of its sinh and cosh terms.
  double idealConstant[kNumComponents], idealInverseT[kNumComponents];
  int nSinh[kNumComponents], nCosh[kNumComponents];
  double sinhN[kNumComponents][2], sinhTheta[kNumComponents][2];
  double coshN[kNumComponents][2], coshTheta[kNumComponents][2];
};

Catalogue catalogue() {
  Catalogue cat;
  CatalogueTerm raw[kMaxTerms];
  int n = 0;
  for (int s = 0; s < kNumTermSets; ++s)
    for (int k = 0; k < kTermSets[s].nTerms; ++k) {
      const PureTerm& e = kTermSets[s].exponents[k];
      raw[n++] = {s, k, e.d, e.c, -1, e.t, tauFactors(e.t), 0, 0};
    }
  for (int f = 0; f < kNumDepartureFunctions; ++f)
    for (int k = 0; k < kDepartureFunctions[f].nTerms; ++k) {
      const DepartureTerm& e = kDepartureFunctions[f].terms[k];
      int group = -1;
      if (!(e.eta == 0.0 && e.epsilon == 0.0 && e.beta == 0.0 && e.gamma == 0.0)) {
        for (int g = 0; g < cat.nGroups && group < 0; ++g) {
          const ExpGroup& x = cat.groups[g];
          if (x.eta == e.eta && x.epsilon == e.epsilon && x.beta == e.beta && x.gamma == e.gamma) group = g;
        }
        if (group < 0) {
          group = cat.nGroups++;
          cat.groups[group] = {e.eta, e.epsilon, e.beta, e.gamma,
                               std::exp(-e.eta * e.epsilon * e.epsilon + e.beta * e.gamma),
                               2.0 * e.eta * e.epsilon - e.beta,
                               static_cast<int>(8.0 * e.eta), static_cast<int>(4.0 * e.beta),
                               2.0 * e.eta};
        }
      }
      raw[n++] = {kNumTermSets + f, k, e.d, 0, group, e.t, tauFactors(e.t), 0, 0};
    }
  // Density functions: marked, then numbered by kind, c or group, and d.
  int polynomialKey[kMaxD + 1], exponentialKey[kMaxC + 1][kMaxD + 1], groupKey[kMaxExpGroups][kMaxD + 1];
  auto slotOf = [&](const CatalogueTerm& r) -> int& {
    return r.group >= 0 ? groupKey[r.group][r.d] : r.c > 0 ? exponentialKey[r.c][r.d] : polynomialKey[r.d];
  };
  for (int& k : polynomialKey) k = -1;
  for (auto& row : exponentialKey)
    for (int& k : row) k = -1;
  for (auto& row : groupKey)
    for (int& k : row) k = -1;
  for (int k = 0; k < n; ++k) slotOf(raw[k]) = 0;
  auto number = [&cat](int& slot) {
    if (slot == 0) slot = ++cat.nKeys;  // 1-based while marked
  };
  for (int& k : polynomialKey) number(k);
  for (auto& row : exponentialKey)
    for (int& k : row) number(k);
  for (int g = 0; g < cat.nGroups; ++g)
    for (int& k : groupKey[g]) number(k);
  for (int k = 0; k < n; ++k) raw[k].key = slotOf(raw[k]) - 1;
  // Ordered by key, table order kept within a key.
  for (int key = 0; key < cat.nKeys; ++key)
    for (int k = 0; k < n; ++k)
      if (raw[k].key == key) cat.terms[cat.nTerms++] = raw[k];
  for (int k = 0; k < cat.nTerms; ++k) {
    CatalogueTerm& term = cat.terms[k];
    int e = 0;
    while (e < cat.nExponents && cat.t[e] != term.t) ++e;
    if (e == cat.nExponents) {
      cat.t[e] = term.t;
      const double q = 40.0 * term.t;
      const long w = std::lround(q);
      const bool fortieths = std::fabs(q - static_cast<double>(w)) < 1e-9 && w >= 0 && w < 40 * 32;
      cat.whole[e] = fortieths ? static_cast<int>(w / 40) : -1;
      cat.fortieth[e] = fortieths ? static_cast<int>(w % 40) : 0;
      ++cat.nExponents;
    }
    term.exponent = e;
  }
  for (int i = 0; i < kNumComponents; ++i) {
    cat.lnRhoc[i] = std::log(kPureComponents[i].rhoc);
    const TermSet& set = kTermSets[kTermSetOf[i]];
    for (int k = 0; k < set.nTerms; ++k) cat.componentN[i][k] = set.n[k * set.nColumns + kTermColumnOf[i]];
    const IdealGasPart& c = kIdealGasParts[i];
    double constant = c.n1 + c.n3 * std::log(kPureComponents[i].Tc), inverseT = c.n2 * kPureComponents[i].Tc;
    const double nk[4] = {c.n4, c.n5, c.n6, c.n7};
    const double th[4] = {c.theta4, c.theta5, c.theta6, c.theta7};
    cat.nSinh[i] = cat.nCosh[i] = 0;
    for (int j = 0; j < 4; ++j) {
      if (nk[j] == 0.0 && th[j] == 0.0) continue;
      if (j % 2 == 0) {  // n0_4, n0_6: + ln|sinh|
        constant -= nk[j] * std::log(2.0);
        inverseT += nk[j] * th[j];
        cat.sinhN[i][cat.nSinh[i]] = nk[j];
        cat.sinhTheta[i][cat.nSinh[i]++] = th[j];
      } else {  // n0_5, n0_7: − ln cosh
        constant += nk[j] * std::log(2.0);
        inverseT -= nk[j] * th[j];
        cat.coshN[i][cat.nCosh[i]] = nk[j];
        cat.coshTheta[i][cat.nCosh[i]++] = th[j];
      }
    }
    cat.idealConstant[i] = constant;
    cat.idealInverseT[i] = inverseT;
  }
  return cat;
}
const Catalogue kCatalogue = catalogue();

// The composition-free factors of the pair terms of the reducing functions,
//   1/ρr ← 2 x_i x_j cV (x_i + x_j)/(βv² x_i + x_j),  cV = βv γv (ρc,i^(−1/3) + ρc,j^(−1/3))³/8,
//   Tr   ← 2 x_i x_j cT (x_i + x_j)/(βT² x_i + x_j),  cT = βT γT (Tc,i Tc,j)^(1/2),
// with the factor (x_i + x_j)/(β² x_i + x_j) = 1 where β = 1.
struct PairFactors {
  double cV[kNumPairs], bV2[kNumPairs], cT[kNumPairs], bT2[kNumPairs];
  bool unitV[kNumPairs], unitT[kNumPairs];
};
PairFactors pairFactors() {
  PairFactors f{};
  for (int i = 0; i < kNumComponents; ++i)
    for (int j = i + 1; j < kNumComponents; ++j) {
      const PureComponent& ci = kPureComponents[i];
      const PureComponent& cj = kPureComponents[j];
      const int ij = pairIndex(i, j);
      const ReducingPair& b = kReducingPairs[ij];
      const double cube = 1.0 / std::cbrt(ci.rhoc) + 1.0 / std::cbrt(cj.rhoc);
      f.cV[ij] = 2.0 * b.betaV * b.gammaV * cube * cube * cube / 8.0;
      f.cT[ij] = 2.0 * b.betaT * b.gammaT * std::sqrt(ci.Tc * cj.Tc);
      f.bV2[ij] = b.betaV * b.betaV;
      f.bT2[ij] = b.betaT * b.betaT;
      f.unitV[ij] = b.betaV == 1.0;
      f.unitT[ij] = b.betaT == 1.0;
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
      const double xx = xi * xj, s = xi + xj;
      v += kPairFactors.unitV[ij] ? xx * kPairFactors.cV[ij]
                                  : xx * kPairFactors.cV[ij] * s / (kPairFactors.bV2[ij] * xi + xj);
      T += kPairFactors.unitT[ij] ? xx * kPairFactors.cT[ij]
                                  : xx * kPairFactors.cT[ij] * s / (kPairFactors.bT2[ij] * xi + xj);
    }
  }
  m.rhor = 1.0 / v;
  m.Tr = T;
}

// exp[−η(δ − ε)² − β(δ − γ)], q = 2η δ(δ − ε) + β δ and 2η δ² of each exponential group of the
// departure terms at reduced density δ: the exponentials as powers of a = exp(−u/4) and
// b = exp(−u²/8), u = δ − ½.
void groupExponentials(const Mixture& mix, double delta, double* gexp, double* gq, double* geta) {
  if (mix.nGroups == 0) return;
  const double u = delta - 0.5, delta2 = delta * delta;
  double a[kMaxBeta4 + 1], b[kMaxEta8 + 1];
  a[0] = b[0] = 1.0;
  a[1] = std::exp(-0.25 * u);
  for (int k = 2; k <= mix.maxBeta4; ++k) a[k] = a[k - 1] * a[1];
  b[1] = mix.maxEta8 > 0 ? std::exp(-0.125 * u * u) : 1.0;
  for (int k = 2; k <= mix.maxEta8; ++k) b[k] = b[k - 1] * b[1];
  for (int g = 0; g < mix.nGroups; ++g) {
    const ExpGroup& e = mix.groups[g];
    gexp[g] = b[e.eta8] * a[e.beta4];
    gq[g] = delta * (e.eta2 * (delta - e.epsilon) + e.beta);
    geta[g] = e.eta2 * delta2;
  }
}

}  // namespace

namespace {

// The layout of a mixture whose term sets and departure functions present are those of the bits
// of `sources`: the catalogue's terms of those sources with their density functions, groups and
// τ exponents numbered anew in the catalogue's order (n is set per composition).
void layOut(int sources, Mixture& m) {
  m.nTerms = m.nKeys = m.nPolynomial = m.nExponential = m.nGroups = 0;
  m.maxEta8 = m.maxBeta4 = 0;
  m.nExponents = m.nFractions = 0;
  for (bool& u : m.usesC) u = false;
  int key[kMaxTerms], exponent[kMaxTerms], group[kMaxExpGroups], fraction[40];
  for (int k = 0; k < kCatalogue.nKeys; ++k) key[k] = -1;
  for (int e = 0; e < kCatalogue.nExponents; ++e) exponent[e] = -1;
  for (int& g : group) g = -1;
  for (int& f : fraction) f = -1;
  for (int k = 0; k < kCatalogue.nTerms; ++k) {
    const CatalogueTerm& c = kCatalogue.terms[k];
    if ((sources >> c.source & 1) == 0) continue;
    if (key[c.key] < 0) {
      const int l = key[c.key] = m.nKeys++;
      m.keyD[l] = c.d;
      m.keyC[l] = c.c;
      m.keyGroup[l] = -1;
      if (c.group >= 0) {
        if (group[c.group] < 0) {
          group[c.group] = m.nGroups;
          m.groups[m.nGroups++] = kCatalogue.groups[c.group];
        }
        m.keyGroup[l] = group[c.group];
      } else if (c.c > 0) {
        ++m.nExponential;
        m.usesC[c.c] = true;
      } else {
        ++m.nPolynomial;
      }
    }
    if (exponent[c.exponent] < 0) {
      const int e = exponent[c.exponent] = m.nExponents++;
      m.exponents[e] = c.t;
      m.whole[e] = kCatalogue.whole[c.exponent];
      m.fraction[e] = -1;
      const int f = kCatalogue.fortieth[c.exponent];
      if (m.whole[e] >= 0 && f > 0) {
        if (fraction[f] < 0) {
          fraction[f] = m.nFractions;
          m.fortieths[m.nFractions++] = f;
        }
        m.fraction[e] = fraction[f];
      }
    }
    m.termSource[m.nTerms] = c.source;
    m.termIndex[m.nTerms] = c.index;
    m.terms[m.nTerms++] = {0.0, exponent[c.exponent], key[c.key], c.tf};
    m.keyEnd[key[c.key]] = m.nTerms;
  }
  for (int g = 0; g < m.nGroups; ++g) {
    m.maxEta8 = std::max(m.maxEta8, m.groups[g].eta8);
    m.maxBeta4 = std::max(m.maxBeta4, m.groups[g].beta4);
  }
  // The first coefficients of each function's series in δ:
  //   δ^d exp(−δ^c) = δ^d − δ^(d+c) + δ^(d+2c)/2 − …,
  //   δ^d exp[−η(δ − ε)² − β(δ − γ)] = E0 δ^d (1 + E1 δ + (E1²/2 − η) δ² + …),
  // with E0 = exp(−η ε² + β γ), E1 = 2η ε − β: its part of the δ, δ² and δ³ coefficients.
  m.nVirialKeys = 0;
  for (int l = 0; l < m.nKeys; ++l) {
    const int d = m.keyD[l];
    if (d > 3) continue;
    double c[5] = {};  // coefficients of δ^0 .. δ^4
    if (m.keyGroup[l] >= 0) {
      const ExpGroup& g = m.groups[m.keyGroup[l]];
      c[d] = g.E0;
      c[d + 1] = g.E0 * g.E1;
      if (d + 2 <= 4) c[d + 2] = g.E0 * (0.5 * g.E1 * g.E1 - g.eta);
    } else {
      const int k = m.keyC[l];
      c[d] = 1.0;
      if (k > 0 && d + k <= 4) c[d + k] -= 1.0;
      if (k > 0 && d + 2 * k <= 4) c[d + 2 * k] += 0.5;
    }
    m.virialKey[m.nVirialKeys] = l;
    for (int j = 0; j < 3; ++j) m.keyVirial[m.nVirialKeys][j] = c[j + 1];
    ++m.nVirialKeys;
  }
}

}  // namespace

bool mixtureOf(const double* libraryFractions, Mixture* out) {
  Mixture& m = *out;
  const int kept = m.layoutSources;  // the layout out holds
  m.layoutSources = -1;
  for (double& x : m.x) x = 0.0;
  m.nSinh = m.nCosh = 0;
  m.idealConstant = m.idealInverseT = m.idealLnT = 0.0;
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
  m.lnRhocSum = 0.0;
  for (int i = 0; i < kNumComponents; ++i) {
    const double xi = m.x[i];
    if (xi == 0.0) continue;
    m.M += xi * kPureComponents[i].M;
    m.mixingSum += xi * std::log(xi);
    m.lnRhocSum += xi * kCatalogue.lnRhoc[i];
    m.idealConstant += xi * kCatalogue.idealConstant[i];
    m.idealInverseT += xi * kCatalogue.idealInverseT[i];
    m.idealLnT += xi * kIdealGasParts[i].n3;
    for (int j = 0; j < kCatalogue.nSinh[i]; ++j) {
      m.sinhWeight[m.nSinh] = xi * kCatalogue.sinhN[i][j];
      m.sinhTheta[m.nSinh++] = kCatalogue.sinhTheta[i][j];
    }
    for (int j = 0; j < kCatalogue.nCosh[i]; ++j) {
      m.coshWeight[m.nCosh] = xi * kCatalogue.coshN[i][j];
      m.coshTheta[m.nCosh++] = kCatalogue.coshTheta[i][j];
    }
  }
  reducingFunctions(m);

  // n of every term of the sets and functions present: Σ_i x_i n_ik over the components of a
  // term set (in the GERG order), n x_i x_j F_ij summed over the pairs of a departure function.
  double n[kSources][24];
  bool present[kNumTermSets] = {};
  int sources = 0;
  for (int i = 0; i < kNumComponents; ++i) {
    if (m.x[i] == 0.0) continue;
    const int s = kTermSetOf[i];
    const int nTerms = kTermSets[s].nTerms;
    const double* ni = kCatalogue.componentN[i];
    if (!present[s])
      for (int k = 0; k < nTerms; ++k) n[s][k] = 0.0;
    present[s] = true;
    sources |= 1 << s;
    for (int k = 0; k < nTerms; ++k) n[s][k] += m.x[i] * ni[k];
  }
  double weight[kNumDepartureFunctions] = {};
  for (const DeparturePair& p : kDeparturePairs) weight[p.function] += m.x[p.i] * m.x[p.j] * p.F;
  for (int f = 0; f < kNumDepartureFunctions; ++f) {
    if (weight[f] == 0.0) continue;
    const int source = kNumTermSets + f;
    sources |= 1 << source;
    const DepartureFunction& fn = kDepartureFunctions[f];
    for (int k = 0; k < fn.nTerms; ++k) n[source][k] = weight[f] * fn.terms[k].n;
  }
  if (sources != kept) layOut(sources, m);
  for (int k = 0; k < m.nTerms; ++k) m.terms[k].n = n[m.termSource[k]][m.termIndex[k]];
  m.layoutSources = sources;
  return true;
}

TemperatureTerms temperatureTerms(const Mixture& mix, double T, bool derivatives) {
  TemperatureTerms tt;
  tt.T = T;
  const double lnTau = std::log(mix.Tr / T);
  // τ^t of each distinct t. With t = k/40 (every exponent of the tables, −1 ≤ t ≤ 30):
  // τ^t = τ^n τ^f, n = ⌊t⌋ by products of τ, τ^f once per distinct fraction f.
  double whole[32];
  whole[0] = 1.0;
  const double tau = mix.Tr / T;
  for (int n = 1; n < 32; ++n) whole[n] = whole[n - 1] * tau;
  // τ^f of a fraction f = k/8 from square roots (correctly rounded), the others by exp.
  const double r2 = std::sqrt(tau), r4 = std::sqrt(r2), r8 = std::sqrt(r4);
  const double eighths[8] = {1.0, r8, r4, r4 * r8, r2, r2 * r8, r2 * r4, r2 * r4 * r8};
  double fraction[40];
  for (int f = 0; f < mix.nFractions; ++f) {
    const int k = mix.fortieths[f];
    fraction[f] = k % 5 == 0 ? eighths[k / 5] : std::exp(k / 40.0 * lnTau);
  }
  double power[kMaxTerms];
  for (int e = 0; e < mix.nExponents; ++e)
    power[e] = mix.whole[e] < 0    ? std::exp(mix.exponents[e] * lnTau)
               : mix.fraction[e] < 0 ? whole[mix.whole[e]]
                                     : whole[mix.whole[e]] * fraction[mix.fraction[e]];
  int k = 0;
  if (!derivatives) {
    for (int key = 0; key < mix.nKeys; ++key) {
      double s0 = 0.0;
      for (const int end = mix.keyEnd[key]; k < end; ++k) s0 += mix.terms[k].n * power[mix.terms[k].exponent];
      tt.sums[0][key] = s0;
      tt.sums[1][key] = tt.sums[2][key] = tt.sums[3][key] = 0.0;
    }
  }
  for (int key = 0; key < mix.nKeys && derivatives; ++key) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (const int end = mix.keyEnd[key]; k < end; ++k) {
      const Term& t = mix.terms[k];
      const double v = t.n * power[t.exponent];
      s0 += v;
      s1 += t.tf.f1 * v;
      s2 += t.tf.f2 * v;
      s3 += t.tf.f3 * v;
    }
    tt.sums[0][key] = s0;
    tt.sums[1][key] = s1;
    tt.sums[2][key] = s2;
    tt.sums[3][key] = s3;
  }
  // The δ, δ² and δ³ coefficients a1, a2, a3 of αr: each function's n τ^t times the first
  // coefficients of its series (Mixture::keyVirial).
  double a[4] = {};
  for (int j = 0; j < mix.nVirialKeys; ++j) {
    const int key = mix.virialKey[j];
    const double v = tt.sums[0][key];
    a[1] += v * mix.keyVirial[j][0];
    a[2] += v * mix.keyVirial[j][1];
    a[3] += v * mix.keyVirial[j][2];
  }
  tt.B = a[1] / mix.rhor;
  tt.C = 2.0 * a[2] / (mix.rhor * mix.rhor);
  tt.D = 3.0 * a[3] / (mix.rhor * mix.rhor * mix.rhor);
  return tt;
}

namespace {

// The powers δ^0 .. δ^kMaxD and exp(−δ^c) of the pure exponentials, c = 1 .. kMaxC.
struct DensityPowers {
  double dp[kMaxD + 1];
  double ex[kMaxC + 1];
};
DensityPowers densityPowers(const Mixture& mix, double delta) {
  DensityPowers w;
  w.dp[0] = 1.0;
  for (int i = 1; i <= kMaxD; ++i) w.dp[i] = w.dp[i - 1] * delta;
  w.ex[0] = 1.0;
  for (int c = 1; c <= kMaxC; ++c) w.ex[c] = mix.usesC[c] ? std::exp(-w.dp[c]) : 0.0;
  return w;
}

}  // namespace

Residual residual(const Mixture& mix, const TemperatureTerms& tt, double rho) {
  const double delta = rho / mix.rhor;
  const DensityPowers w = densityPowers(mix, delta);
  const double* s0 = tt.sums[0];
  const double* s1 = tt.sums[1];
  const double* s2 = tt.sums[2];
  const double* s3 = tt.sums[3];
  Residual r{};
  // f = D(δ), D1..D3 = δ^j D^(j)/D of each density function.
  auto add = [&](int k, double f, double D1, double D2, double D3) {
    const double c0 = s0[k] * f, c1 = s1[k] * f, c2 = s2[k] * f;
    r.A00 += c0;
    r.A10 += c1;
    r.A20 += c2;
    r.A30 += s3[k] * f;
    r.A01 += c0 * D1;
    r.A11 += c1 * D1;
    r.A21 += c2 * D1;
    r.A02 += c0 * D2;
    r.A12 += c1 * D2;
    r.A03 += c0 * D3;
  };
  int k = 0;
  for (; k < mix.nPolynomial; ++k) {
    const int d = mix.keyD[k];
    add(k, w.dp[d], d, d * (d - 1.0), d * (d - 1.0) * (d - 2.0));
  }
  for (const int end = mix.nPolynomial + mix.nExponential; k < end; ++k) {
    const double d = mix.keyD[k];
    const int c = mix.keyC[k];
    const double cdc = c * w.dp[c];  // c δ^c
    const double A = d - cdc;
    add(k, w.dp[mix.keyD[k]] * w.ex[c], A, A * (A - 1.0) - c * cdc,
        A * (A - 1.0) * (A - 2.0) - c * cdc * (3.0 * A - 3.0 + c));
  }
  double gexp[kMaxExpGroups], gq[kMaxExpGroups], geta[kMaxExpGroups];
  groupExponentials(mix, delta, gexp, gq, geta);
  for (; k < mix.nKeys; ++k) {
    const double d = mix.keyD[k];
    const int g = mix.keyGroup[k];
    const double B = d - gq[g];
    add(k, w.dp[mix.keyD[k]] * gexp[g], B, B * B - d - geta[g],
        B * (B * B - 3.0 * d - 3.0 * geta[g]) + 2.0 * d);
  }
  return r;
}

// With x = θ0_k/T and e = exp(−x) (stable for large x):
//   x coth x = x (1 + e²)/(1 − e²),  x/sinh x = 2 x e/(1 − e²),  ln sinh x = x − ln 2 + ln(1 − e²)
//   x tanh x = x (1 − e²)/(1 + e²),  x/cosh x = 2 x e/(1 + e²),  ln cosh x = x − ln 2 + ln(1 + e²)
//   T d/dT (x/sinh x)² = 2 (x/sinh x)² (x coth x − 1),  T d/dT (x/cosh x)² = 2 (x/cosh x)² (x tanh x − 1)
// (x coth x = x + e q, x tanh x = x − e q with q = x/sinh x or x/cosh x), and the parts x − ln 2
// summed with the component's constant and 1/T parts.
exact::Ideal ideal(const Mixture& mix, double T, double R) {
  const double ratio = kRstar / R;
  const double lnRho0 = std::log(kernel::kStandardAtmosphere_Pa / 1000.0 / (R * T));  // [mol/dm³]
  const double lnT = std::log(T);
  const double inverseT = 1.0 / T;
  // α0 at ρ° without Σ x ln x, τ α0_τ, τ² α0_ττ and T d(τ² α0_ττ)/dT, over R*/R.
  double A = mix.idealConstant + mix.idealInverseT * inverseT - mix.idealLnT * lnT;
  double tA = mix.idealInverseT * inverseT + mix.idealLnT;
  double t2A = -mix.idealLnT;
  double t3 = 0.0;
  for (int k = 0; k < mix.nSinh; ++k) {
    const double W = mix.sinhWeight[k];
    const double x = mix.sinhTheta[k] * inverseT;
    const double e = std::exp(-x);
    const double e2 = e * e;
    const double r = 1.0 / (1.0 - e2);
    const double q = 2.0 * x * e * r;  // x/sinh x
    const double xc = x + e * q;       // x coth x
    A += W * std::log1p(-e2);
    tA += W * e * q;
    const double Wq2 = W * q * q;
    t2A -= Wq2;
    t3 -= 2.0 * Wq2 * (xc - 1.0);
  }
  for (int k = 0; k < mix.nCosh; ++k) {
    const double W = mix.coshWeight[k];
    const double x = mix.coshTheta[k] * inverseT;
    const double e = std::exp(-x);
    const double e2 = e * e;
    const double r = 1.0 / (1.0 + e2);
    const double q = 2.0 * x * e * r;  // x/cosh x
    const double xt = x - e * q;       // x tanh x
    A -= W * std::log1p(e2);
    tA += W * e * q;
    const double Wq2 = W * q * q;
    t2A -= Wq2;
    t3 -= 2.0 * Wq2 * (xt - 1.0);
  }
  A = ratio * A + lnRho0 - mix.lnRhocSum;
  exact::Ideal id{};
  id.cp = R * (1.0 - ratio * t2A);
  id.Tdcp = -R * ratio * t3;
  id.h = R * T * (1.0 + ratio * tA);
  id.s = R * (ratio * tA - A);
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
  const DensityPowers w = densityPowers(mix, delta);
  const double* s0 = tt.sums[0];
  double A01 = 0.0, A02 = 0.0;
  int k = 0;
  for (; k < mix.nPolynomial; ++k) {
    const double d = mix.keyD[k];
    const double f = s0[k] * w.dp[mix.keyD[k]];
    A01 += f * d;
    A02 += f * d * (d - 1.0);
  }
  for (const int end = mix.nPolynomial + mix.nExponential; k < end; ++k) {
    const double d = mix.keyD[k];
    const int c = mix.keyC[k];
    const double cdc = c * w.dp[c];
    const double f = s0[k] * w.dp[mix.keyD[k]] * w.ex[c];
    const double A = d - cdc;
    A01 += f * A;
    A02 += f * (A * (A - 1.0) - c * cdc);
  }
  double gexp[kMaxExpGroups], gq[kMaxExpGroups], geta[kMaxExpGroups];
  groupExponentials(mix, delta, gexp, gq, geta);
  for (; k < mix.nKeys; ++k) {
    const double d = mix.keyD[k];
    const int g = mix.keyGroup[k];
    const double f = s0[k] * w.dp[mix.keyD[k]] * gexp[g];
    const double B = d - gq[g];
    A01 += f * B;
    A02 += f * (B * B - d - geta[g]);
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
  // Start: the root of Z = 1 + B ρ, improved by Newton steps on ρ (1 + B ρ + C ρ² + D ρ³) = p/(RT)
  // while they stay near it; the ideal gas where Z = 1 + B ρ has no root.
  const double ideal = p / (kR * T);
  const double disc = 1.0 + 4.0 * tt.B * ideal;
  double start = disc > 0.0 ? 2.0 * ideal / (1.0 + std::sqrt(disc)) : ideal;
  if (disc > 0.0) {
    double r = start;
    for (int i = 0; i < 3; ++i) {
      const double f = r * (1.0 + r * (tt.B + r * (tt.C + r * tt.D))) - ideal;
      const double df = 1.0 + r * (2.0 * tt.B + r * (3.0 * tt.C + 4.0 * r * tt.D));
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
