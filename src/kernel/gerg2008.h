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
inline constexpr int kMaxExpGroups = 16;  // distinct (η, ε, β, γ) of the departure terms

// The temperature factors of τ^t: T d/dT → −t, T² d²/dT² → t(t + 1), T³ d³/dT³ → −t(t + 1)(t + 2).
struct TauFactors {
  double f1, f2, f3;
};
inline TauFactors tauFactors(double t) { return {-t, t * (t + 1.0), -t * (t + 1.0) * (t + 2.0)}; }

struct Term {
  double n;  // coefficient with the composition factor [–]
  double t;  // τ exponent
  int d;     // δ exponent
  int c;     // δ exponent in exp(−δ^c); 0: polynomial term
  TauFactors tf;
};
struct MixtureDepartureTerm {
  double n;  // n x_i x_j F_ij summed over the pairs of the function [–]
  double t;
  int d;
  int group;  // index of its (η, ε, β, γ) in Mixture::groups; −1: polynomial term
  TauFactors tf;
};
struct ExpGroup {
  double eta, epsilon, beta, gamma;
  double E0;  // the group's exponential at δ = 0: exp(−η ε² + β γ)
  double E1;  // its δ coefficient at δ = 0: 2η ε − β
};

// The characterized mixture.
struct Mixture {
  double x[kNumComponents];  // mole fractions in the GERG order, normalized to sum 1
  double M;                  // molar mass [g/mol]
  double Tr;                 // reducing temperature [K]
  double rhor;               // reducing density [mol/dm³]
  int nPure;
  Term pure[kMaxPureTerms];
  int nDeparture;
  MixtureDepartureTerm departure[kMaxDepartureTerms];
  int nGroups;
  ExpGroup groups[kMaxExpGroups];
  // The distinct τ exponents of all terms: τ^t is formed once for each.
  int nExponents;
  double exponents[kMaxPureTerms + kMaxDepartureTerms];
  int fortieths[kMaxPureTerms + kMaxDepartureTerms];  // 40 t when an integer in 0 .. 1279, else −1
  int pureExponent[kMaxPureTerms];
  int departureExponent[kMaxDepartureTerms];
  double lnRhocSum;  // Σ x_i ln ρc,i of the ideal-gas part
  bool usesC[7];     // exp(−δ^c) needed by a pure term, c = 1 .. 6

  // Ideal gas: the components present.
  int nIdeal;
  int idealComponent[kNumComponents];
  double mixingSum;  // Σ x ln x over the fractions that are not zero
  // True for the ideal-gas part of AGA 8 Part 1 (2017) beside the DETAIL residual: only the
  // ideal functions are used (T in K, the gas constant of DETAIL).
  double idealGasConstant;  // R of the ideal-gas functions [J/(mol·K)]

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
  double pure[4][kMaxPureTerms];
  double departure[4][kMaxDepartureTerms];
};
TemperatureTerms temperatureTerms(const Mixture& mix, double T);

// Reduced residual Helmholtz energy and its scaled derivatives at ρ [mol/dm³] with the
// temperature terms of T.
exact::Residual residual(const Mixture& mix, const TemperatureTerms& tt, double rho);

// Ideal-gas functions of the mixture at T: cp° and T dcp°/dT [J/(mol·K)], h° [J/mol] and s° at
// 101325 Pa without the entropy of mixing [J/(mol·K)], from
//   α0 = Σ x_i [ln(ρ/ρc,i) + (R*/R)(n0_1 + n0_2 τ_i + n0_3 ln τ_i + Σ n0_k ln|sinh(θ0_k/T)|
//        − Σ n0_k ln cosh(θ0_k/T))],  τ_i = Tc,i/T,
//   h° = R T (1 + τ α0_τ),  cp° = R (1 − τ² α0_ττ),  s° = R (τ α0_τ − α0) at ρ° = p°/(R T).
// R is the mixture's idealGasConstant.
exact::Ideal ideal(const Mixture& mix, double T);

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
// constant of DETAIL: idealPart is built for the same fractions with idealGasConstant set to it.
struct Detail2017 {
  const exact::Mixture& detail;
  const Mixture& idealPart;
  double molarMass() const { return detail.M; }
  double gasConstant() const { return detail.gasConstant(); }
  exact::Residual residual(double T, double rho) const { return detail.residual(T, rho); }
  exact::Ideal ideal(double T) const { return gerg2008::ideal(idealPart, T); }
};

// Properties of the model at (T, ρ), and its throat and critical flow function.
exact::Properties properties(const Mixture& mix, double T, double rho);
exact::Throat throat(const Mixture& mix, const exact::Properties& upstream, double v);
exact::CriticalFlow criticalFlow(const Mixture& mix, const exact::Upstream& upstream, double v);

}  // namespace pelorix::gerg2008

#endif  // PELORIX_SRC_KERNEL_GERG2008_H
