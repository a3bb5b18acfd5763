// AGA Report No. 10 (2003): ideal-gas heat capacity, enthalpy and entropy sums, the density
// quadrature of the departure functions and the real-gas property formulas, as pure functions.
// Nothing here reads or writes a gas record, an object of the interface, a global or a cache.
#ifndef PELORIX_SRC_AGA10_KERNEL_H
#define PELORIX_SRC_AGA10_KERNEL_H

#include "constants.h"
#include "aga8.h"

namespace pelorix::aga10 {

constexpr int kThermColumns = 11;  // A … K
constexpr double kCalTh = 4.184;   // joules per thermochemical calorie of the table

// The 21 × 11 ideal-gas coefficient table and the column numbers of A … K in it.
struct IdealGasTable {
  const double (*rows)[kThermColumns];
  int col[kThermColumns];
};

// The table as typed from AGA 10, with the columns in order.
IdealGasTable standardIdealGasTable();
extern const double kAga10IdealGas[kernel::kNumComponents][kThermColumns];

// Mixture sums Σ x·term of the ideal-gas heat capacity [cal/(mol·K)], enthalpy [cal/mol] and
// entropy [cal/(mol·K)] at temperature T over the components with x > 0.
struct IdealGasSums {
  double Cp, H, S;
};
IdealGasSums idealGasSums(const IdealGasTable& table, const double* x, double T);

// Entropy of mixing sum Σ x ln x over the fractions that are not zero [–].
double mixingSum(const double* x);

// The Gauss–Legendre rule of the density quadrature: positive nodes on [−1, 1] and weights,
// each node standing for the pair ±x.
struct Quadrature {
  int pairs;
  const double* root;
  const double* weight;
};
extern const double kGaussRoot[5];
extern const double kGaussWeight[5];

// Departure integrals ∫₀^ρ f(δ)/δ dδ, each as the bare weighted sum Σ w·f(δ)/δ (the integral is
// 0.5·ρ times it).
struct Departures {
  double Hinc;   // f = ∂Z/∂T                    [1/K]
  double Cvinc;  // f = 2 ∂Z/∂T + T ∂²Z/∂T²       [1/K]
  double Sinc;   // f = Z + T ∂Z/∂T − 1           [–]
};

// Which integrands a caller needs; only the AGA 8 outputs that enter them are evaluated.
enum class Integrands { kEnthalpy, kEntropy, kAll };

Departures departures(const Quadrature& q, const aga8::Coefficients& t, double rho,
                      Integrands needed);

// Real-gas heat capacities [J/(mol·K)] at temperature T, density rho with Z and its derivatives
// there, from the ideal-gas cp° [J/(mol·K)] and the departure sum of cv:
//   Cv = Cp° − R [1 + T ∫₀^ρ (2 ∂Z/∂T + T ∂²Z/∂T²) dδ/δ]
//   Cp = Cv + R (Z + T ∂Z/∂T)² / (Z + ρ ∂Z/∂ρ)
struct HeatCapacities {
  double Cv, Cp;
};
HeatCapacities heatCapacities(double Cpo, double T, double rho, double Z, double dZdT,
                              double dZdD, double Cvinc);

// Squared speed of sound [m²/s²] with the ratio k = cp/cv and M [g/mol]:
//   c² = k R T / M (Z + ρ ∂Z/∂ρ)
double soundSpeedSquared(double k, double T, double M, double Z, double rho, double dZdD);

// Real-gas enthalpy from the ideal-gas value and the departure sum [J/kg]:
//   h = h° + R T [(Z − 1) − T ∫₀^ρ (∂Z/∂T) dδ/δ] / M
double realEnthalpy(double T, double rho, double Z, double Mr, double Ho, double Hinc);

// Real-gas entropy from the ideal-gas value at the reference pressure, the mixing sum and the
// departure sum [J/(kg·K)]:
//   s = s° − R Σ x ln x / M − R [ln(P/P0) − ln Z + ∫₀^ρ (Z + T ∂Z/∂T − 1) dδ/δ] / M
double realEntropy(double Si, double mixing, double P, double Z, double rho, double Mr,
                   double Sinc);

}  // namespace pelorix::aga10

#endif  // PELORIX_SRC_AGA10_KERNEL_H
