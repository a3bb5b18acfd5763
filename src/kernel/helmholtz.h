// The AGA 8 DETAIL equation as a model of the property code (properties.h): its residual
// Helmholtz energy in closed form with the AGA 10 ideal-gas functions. Pure functions over small
// value types: nothing here reads or writes a record, an object of the interface, a global or a
// cache.
#ifndef PELORIX_SRC_KERNEL_HELMHOLTZ_H
#define PELORIX_SRC_KERNEL_HELMHOLTZ_H

#include "aga10.h"
#include "aga8.h"
#include "constants.h"
#include "properties.h"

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
  double termCoef[kDensityTerms];   // a(n)·X of the density terms (C(n) at T = U)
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

  // The DETAIL model of the property code (properties.h).
  double molarMass() const { return M; }
  double gasConstant() const { return kernel::kR; }
  Residual residual(double T, double rho) const;
  Ideal ideal(double T) const;
};

// Builds the mixture from an AGA 8 characterization m with a(n) of Table 4 in an, the molar mass
// M [g/mol], the AGA 10 ideal-gas table with its joules per calorie, and the 21 fractions x.
Mixture mixtureOf(const aga8::Mixture& m, const double* an, double M,
                  const aga10::IdealGasTable& table, double calTh, const double* x);
// The same, written into *out (a mixture kept in place is not copied).
void buildMixture(const aga8::Mixture& m, const double* an, double M,
                  const aga10::IdealGasTable& table, double calTh, const double* x,
                  Mixture* out);

// Temperature terms at T: B and the density-term coefficients C(n) with their scaled
// temperature derivatives T^j·∂^jX/∂T^j, j = 0 .. 3.
struct TemperatureTerms {
  double T;
  double B[4];                   // [dm³/mol]
  double C[4][kDensityTerms];    // [–]
};
TemperatureTerms temperatureTerms(const Mixture& mix, double T);

Residual residual(const Mixture& mix, const TemperatureTerms& tt, double rho);

Ideal ideal(const Mixture& mix, double T);

// The residual part at (T, ρ) from the AGA 8 temperature terms t at the same T (C(n) of the
// density terms, B with T dB/dT and T² d²B/dT²): the derivatives the closed forms of the
// properties read, A00, A10, A20, A01, A11 and A02. The third derivatives A30, A21, A12 and A03,
// which only the throat reads, are NaN.
Residual stateResidual(const Mixture& mix, const aga8::TemperatureTerms& t, double rho);

// Properties at (t.T, ρ) with the residual part of stateResidual.
Properties stateProperties(const Mixture& mix, const aga8::TemperatureTerms& t, double rho);

// Properties of the DETAIL model at (T, ρ), and its throat and critical flow function.
Properties properties(const Mixture& mix, double T, double rho);

Throat throat(const Mixture& mix, const Properties& upstream, double v);

CriticalFlow criticalFlow(const Mixture& mix, const Upstream& upstream, double v);

}  // namespace pelorix::exact

#endif  // PELORIX_SRC_KERNEL_HELMHOLTZ_H
