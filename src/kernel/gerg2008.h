// The GERG-2008 equation of state as a model of the property code (properties.h): the reduced
// Helmholtz energy α = α0 + Σ x_i αr_oi(δ, τ) + Σ_{i<j} x_i x_j F_ij αr_ij(δ, τ) with
// δ = ρ/ρr(x) and τ = Tr(x)/T, its own ideal-gas part (ln sinh / ln cosh form), and the density
// of the gas phase from (T, p). Pure functions over small value types: nothing here reads or
// writes a record, a global or a cache.
#ifndef PELORIX_SRC_KERNEL_GERG2008_H
#define PELORIX_SRC_KERNEL_GERG2008_H

#include <cstdint>

#include "constants.h"
#include "gerg2008_tables.h"
#include "helmholtz.h"
#include "properties.h"

namespace pelorix::gerg2008 {

// Terms of the mixture's residual part after the composition is known: the pure-component terms
// of every term set present, each with n summed over the set's components (Σ x_i n_ik), and the
// departure terms of every pair present, with n x_i x_j F_ij summed over the pairs that share a
// function.
inline constexpr int kMaxPureTerms = 24 + 22 + 12 + 14 + 16 + 12;
inline constexpr int kMaxDepartureTerms = 9 + 6 + 12 + 9 + 6 + 6 + 4 + 10;
inline constexpr int kMaxTerms = kMaxPureTerms + kMaxDepartureTerms;
inline constexpr int kMaxExpGroups = 16;  // distinct (η, ε, β, γ) of the departure terms
inline constexpr int kMaxD = 7;           // the largest δ exponent of the tables
inline constexpr int kMaxC = 6;           // the largest c of exp(−δ^c)

// The temperature factors of τ^t: T d/dT → −t, T² d²/dT² → t(t + 1), T³ d³/dT³ → −t(t + 1)(t + 2).
struct TauFactors {
  double f1, f2, f3;
};
inline TauFactors tauFactors(double t) { return {-t, t * (t + 1.0), -t * (t + 1.0) * (t + 2.0)}; }

// A term n τ^t D(δ) of the residual part: its τ exponent and its density function D.
struct Term {
  double n;      // coefficient with the composition factor [–]
  int exponent;  // index of t in Mixture::exponents
  int key;       // index of D in Mixture's density functions
  TauFactors tf;
};
struct ExpGroup {
  double eta, epsilon, beta, gamma;
  double E0;  // the group's exponential at δ = 0: exp(−η ε² + β γ)
  double E1;  // its δ coefficient at δ = 0: 2η ε − β
  int eta8, beta4;  // 8η and 4β: the exponential is b^(8η) a^(4β) with u = δ − ε = δ − γ,
                    // a = exp(−u/4), b = exp(−u²/8)
  double eta2;      // 2η
};

// The characterized mixture.
struct Mixture {
  double x[kNumComponents];  // mole fractions in the GERG order, normalized to sum 1
  double M;                  // molar mass [g/mol]
  double Tr;                 // reducing temperature [K]
  double rhor;               // reducing density [mol/dm³]
  // Every term of the residual part, and its density functions D(δ), each once: the terms that
  // share one add their n τ^t into one sum (TemperatureTerms::sums), and the residual part is
  // Σ_D sum_D D(δ). In this order: δ^d; δ^d exp(−δ^c); δ^d exp[−η(δ − ε)² − β(δ − γ)].
  // The layout below depends only on which term sets and departure functions are present (the
  // bits of layoutSources: term sets 0 .. 5, departure functions 6 .. 13; −1: none built): a
  // mixture built into one that holds the same layout keeps it and sets n alone.
  int layoutSources = -1;
  int nTerms;
  Term terms[kMaxTerms];  // ordered by density function
  int termSource[kMaxTerms], termIndex[kMaxTerms];  // where its n comes from
  int nPolynomial, nExponential, nKeys;
  int keyEnd[kMaxTerms];    // one past the last term of each function
  int keyD[kMaxTerms];      // d
  int keyC[kMaxTerms];      // c of an exponential function
  int keyGroup[kMaxTerms];  // group (in groups) of a departure function
  int nGroups;
  ExpGroup groups[kMaxExpGroups];
  int maxEta8, maxBeta4;  // the largest powers of b and a the groups take
  // The functions with d ≤ 3 and their parts of the δ, δ² and δ³ coefficients of αr at δ → 0
  // (each per unit n τ^t): the virial coefficients B, C, D.
  int nVirialKeys;
  int virialKey[kMaxTerms];
  double keyVirial[kMaxTerms][3];
  // The distinct τ exponents of all terms, τ^t formed once for each: t = whole + f/40 with
  // τ^(f/40) formed once for each distinct fraction f (square roots for the eighths, an exp for
  // the others), or (whole < 0) t itself by exp(t ln τ).
  int nExponents;
  double exponents[kMaxTerms];
  int whole[kMaxTerms];
  int fraction[kMaxTerms];  // index in fortieths; −1: none (t a whole number)
  int nFractions;
  int fortieths[40];  // the distinct fractions f, 1 .. 39
  double lnRhocSum;  // Σ x_i ln ρc,i of the ideal-gas part
  bool usesC[kMaxC + 1];  // exp(−δ^c) needed by a pure term, c = 1 .. 6

  // Ideal gas, summed over the components present with x_i: the constant part
  // Σ x_i (n0_1 + n0_3 ln Tc,i − ln 2 (Σ_sinh n0_k − Σ_cosh n0_k)), the 1/T part
  // Σ x_i (n0_2 Tc,i + Σ_sinh n0_k θ0_k − Σ_cosh n0_k θ0_k) and the ln T part Σ x_i n0_3;
  // the sinh and cosh terms each with x_i n0_k and θ0_k.
  double mixingSum;  // Σ x ln x over the fractions that are not zero
  double idealConstant, idealInverseT, idealLnT;
  int nSinh, nCosh;
  double sinhWeight[2 * kNumComponents], sinhTheta[2 * kNumComponents];
  double coshWeight[2 * kNumComponents], coshTheta[2 * kNumComponents];

  double molarMass() const { return M; }
  double gasConstant() const { return kR; }
  exact::Residual residual(double T, double rho) const;
  exact::Ideal ideal(double T) const;
};

// Builds the mixture from 21 mole fractions in the library's order (constants.h). Fractions
// that are not above zero count as zero; the rest are normalized to sum 1. False when no
// fraction is above zero or one is not finite.
bool mixtureOf(const double* libraryFractions, Mixture* out);

// Temperature terms at T: n τ^t of every term with the scaled temperature derivatives
// T^j ∂^j/∂T^j, j = 0 .. 3 (for τ^t: 1, −t, t(t + 1), −t(t + 1)(t + 2)).
struct TemperatureTerms {
  double T;
  double B;  // second virial coefficient [dm³/mol]: lim αr/ρ as ρ → 0
  double C;  // third virial coefficient [dm⁶/mol²]: the ρ² term of Z
  double D;  // fourth virial coefficient [dm⁹/mol³]: the ρ³ term of Z
  // Σ T^j ∂^j(n τ^t)/∂T^j, j = 0 .. 3, over the terms of each density function.
  double sums[4][kMaxTerms];
};
// Without derivatives the sums of j = 1 .. 3 are left zero: enough for the density solve and
// for αr and δ αr_δ, not for the properties.
TemperatureTerms temperatureTerms(const Mixture& mix, double T, bool derivatives = true);

// Reduced residual Helmholtz energy and its scaled derivatives at ρ [mol/dm³] with the
// temperature terms of T.
exact::Residual residual(const Mixture& mix, const TemperatureTerms& tt, double rho);

// Ideal-gas functions of the mixture at T: cp° and T dcp°/dT [J/(mol·K)], h° [J/mol] and s° at
// 101325 Pa without the entropy of mixing [J/(mol·K)], from
//   α0 = Σ x_i [ln(ρ/ρc,i) + (R*/R)(n0_1 + n0_2 τ_i + n0_3 ln τ_i + Σ n0_k ln|sinh(θ0_k/T)|
//        − Σ n0_k ln cosh(θ0_k/T))],  τ_i = Tc,i/T,
//   h° = R T (1 + τ α0_τ),  cp° = R (1 − τ² α0_ττ),  s° = R (τ α0_τ − α0) at ρ° = p°/(R T).
// R [J/(mol·K)] is GERG-2008's, or DETAIL's for the ideal-gas part of AGA 8 Part 1 (2017)
// beside the DETAIL residual.
exact::Ideal ideal(const Mixture& mix, double T, double R = kR);

// Status codes of the density solve (the values of the record's lStatus of the same names).
inline constexpr std::int32_t kLiquidLike = 9010;  // no gas root at (T, p): a dense root only
inline constexpr std::int32_t kTwoPhase = 9011;    // gas root beside a dense root of lower g

// Density of the gas phase at T [K] and p [kPa], the root of p(ρ, T) = p reached from the ideal
// gas along the gas branch ((∂p/∂ρ)_T > 0). Status kNormal; kTwoPhase when a dense root of lower
// Gibbs energy exists as well (the gas is metastable: two phases or a liquid); kLiquidLike
// (rho the dense root, or NaN) when the gas branch ends below p; kIterationsExceeded when no
// root was found.
struct DensitySolve {
  std::int32_t status;
  double rho;   // [mol/dm³]
  int steps;    // Newton steps of the gas root
  double Z;     // compression factor at rho (to first order from the last Newton point: the
                // step is below 1e-9, the error below rounding)
};
DensitySolve gasDensity(const Mixture& mix, const TemperatureTerms& tt, double p_kPa);

// The mixture with temperature terms formed at one temperature: a residual at that temperature
// reuses them (the same numbers as forming them anew).
struct AtTemperature {
  const Mixture& mix;
  const TemperatureTerms& tt;
  double molarMass() const { return mix.M; }
  double gasConstant() const { return kR; }
  exact::Residual residual(double T, double rho) const {
    return T == tt.T ? gerg2008::residual(mix, tt, rho) : mix.residual(T, rho);
  }
  exact::Ideal ideal(double T) const { return gerg2008::ideal(mix, T); }
};

// The DETAIL residual with the GERG-2008 ideal-gas part (AGA 8 Part 1, 2017), on the gas
// constant of DETAIL: idealPart is the GERG-2008 mixture of the same fractions.
struct Detail2017 {
  const exact::Mixture& detail;
  const Mixture& idealPart;
  double molarMass() const { return detail.M; }
  double gasConstant() const { return detail.gasConstant(); }
  exact::Residual residual(double T, double rho) const { return detail.residual(T, rho); }
  exact::Ideal ideal(double T) const { return gerg2008::ideal(idealPart, T, detail.gasConstant()); }
};

// Properties of the model at (T, ρ), and its throat and critical flow function.
exact::Properties properties(const Mixture& mix, double T, double rho);
exact::Throat throat(const Mixture& mix, const exact::Properties& upstream, double v);
exact::CriticalFlow criticalFlow(const Mixture& mix, const exact::Upstream& upstream, double v);

}  // namespace pelorix::gerg2008

#endif  // PELORIX_SRC_KERNEL_GERG2008_H
