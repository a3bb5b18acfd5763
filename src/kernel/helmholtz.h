// Exact real-gas properties of the AGA 8 DETAIL equation from its residual Helmholtz energy,
// and the sonic throat of an isentropic nozzle expansion. Pure functions over small value
// types: nothing here reads or writes a record, an object of the interface, a global or a cache.
#ifndef PELORIX_SRC_EXACT_KERNEL_H
#define PELORIX_SRC_EXACT_KERNEL_H

#include "aga10.h"
#include "aga8.h"
#include "constants.h"

namespace pelorix::exact {

inline constexpr int kDensityTerms = 46;  // AGA 8 Table 4 terms 13 .. 58
inline constexpr int kVirialTerms = 18;   // AGA 8 Table 4 terms 1 .. 18
inline constexpr int kNoTwice = -1000;    // an exponent that is no small half-integer

// One AGA 10 ideal-gas term group of a component: C·(x/sinh x)² or E·(x/cosh x)², x = θ/T.
struct IdealTerm {
  double coef;   // C, E, G or I [cal/(mol·K)]
  double theta;  // D, F, H or J [K]
  bool sinhForm; // true: sinh/coth form (C, G), false: cosh/tanh form (E, I)
};

// The characterized mixture: what the equation needs of the composition.
struct Mixture {
  double K3;                      // K³ [dm³/mol]
  double U;                       // mixture energy parameter [K]
  double M;                       // molar mass [g/mol]
  double virialCoef[kVirialTerms];  // composition factors of B, a(n) included
  double virialU[kVirialTerms];     // u(n) of the virial terms
  int virialTwiceU[kVirialTerms];   // 2 u(n) when a half-integer, else kNoTwice
  double termCoef[kDensityTerms];   // a(n)·X of the density terms (C(n) at T = U)
  double termU[kDensityTerms];      // u(n) of the density terms
  int termTwiceU[kDensityTerms];    // 2 u(n) when a half-integer, else kNoTwice
  // Ideal gas: per component present (x > 0) its fraction and term groups.
  int nIdeal;
  double idealX[kernel::kNumComponents];
  double idealA[kernel::kNumComponents];  // enthalpy constant [cal/mol]
  double idealB[kernel::kNumComponents];  // constant heat capacity [cal/(mol·K)]
  double idealK[kernel::kNumComponents];  // entropy constant [cal/(mol·K)]
  IdealTerm idealTerms[kernel::kNumComponents][4];
  int nIdealTerms[kernel::kNumComponents];
  double calTh;       // joules per calorie
  double mixingSum;   // Σ x ln x over the fractions that are not zero
};

// Builds the mixture from an AGA 8 characterization m with a(n) of Table 4 in an, the molar mass
// M [g/mol], the AGA 10 ideal-gas table with its joules per calorie, and the 21 fractions x.
Mixture mixtureOf(const aga8::Mixture& m, const double* an, double M,
                  const aga10::IdealGasTable& table, double calTh, const double* x);

// Temperature terms at T: B and the density-term coefficients C(n) with their scaled
// temperature derivatives T^j·∂^jX/∂T^j, j = 0 .. 3.
struct TemperatureTerms {
  double T;
  double B[4];                   // [dm³/mol]
  double C[4][kDensityTerms];    // [–]
};
TemperatureTerms temperatureTerms(const Mixture& mix, double T);

// Reduced residual Helmholtz energy α = a_r/(RT) and its scaled derivatives at (T, ρ):
//   Aij = T^i ρ^j ∂^(i+j)α / ∂T^i ∂ρ^j.
// Z = 1 + A01, ρ∂Z/∂ρ = A01 + A02, T∂Z/∂T = A11, T²∂²Z/∂T² = A21.
struct Residual {
  double A00, A10, A20, A30;
  double A01, A11, A21;
  double A02, A12;
  double A03;
};
Residual residual(const Mixture& mix, const TemperatureTerms& tt, double rho);

// Molar ideal-gas functions at T: cp° [J/(mol·K)], T·dcp°/dT [J/(mol·K)], h° [J/mol],
// s° at 101325 Pa without the entropy of mixing [J/(mol·K)].
struct Ideal {
  double cp, Tdcp, h, s;
};
Ideal ideal(const Mixture& mix, double T);

// Molar properties at (T [K], ρ [mol/dm³]).
struct Properties {
  double T, rho;
  double p;         // pressure [Pa]
  double Z;
  double dZdrho;    // ∂Z/∂ρ at constant T [dm³/mol]
  double h;         // [J/mol]
  double s;         // [J/(mol·K)], without the entropy of mixing
  double cv, cp;    // [J/(mol·K)]
  double cpi;       // ideal-gas cp [J/(mol·K)]
  double hi;        // ideal-gas h [J/mol]
  double w2;        // squared speed of sound [m²/s²]
  double dpdrho;    // (∂p/∂ρ)_T / (R T) = 1 + 2 A01 + A02  [–]
  double jt;        // Joule–Thomson coefficient (∂T/∂p)_h [K/Pa]
  Residual a;
  Ideal id;
};
Properties properties(const Mixture& mix, double T, double rho);

// Sonic throat on the isentrope of the upstream state (T0, ρ0), with plenum velocity v:
//   s(T, ρ) = s0,   h0 + v²/2 − h(T, ρ) = w(T, ρ)²/2,
// solved by Newton's method in (T, ρ) with the analytic Jacobian.
struct Throat {
  int status;   // kernel::kNormal, kernel::kIterationsExceeded, kernel::kNegativeDerivative
  int steps;    // Newton steps taken
  double T;     // [K]
  double rho;   // [mol/dm³]
  double p;     // [Pa]
  double w;     // speed of sound [m/s]
};
Throat throat(const Mixture& mix, const Properties& upstream, double v);

// The upstream state of a nozzle as AGA 8 gives it: temperature [K], molar density [mol/dm³],
// mass density [kg/m³], pressure [Pa] and compressibility factor.
struct Upstream {
  double T, rho, rhoMass, p, Z;
};

// The exact critical flow function from the upstream state, plenum velocity v [m/s]:
//   C* = ρ* w* / √(ρ₀ p₀ Z₀)   (mass densities)
// NaN where the throat was not found (its status says why).
struct CriticalFlow {
  double cstar;
  Throat throat;
  double rhoMass;  // throat mass density [kg/m³]
};
CriticalFlow criticalFlow(const Mixture& mix, const Upstream& upstream, double v);

}  // namespace pelorix::exact

#endif  // PELORIX_SRC_EXACT_KERNEL_H
