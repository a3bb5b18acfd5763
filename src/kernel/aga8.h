// AGA Report No. 8 (1994), DETAIL characterization method, as pure functions over small value
// types: mixture characterization, temperature terms, one evaluation of the compressibility
// factor and its derivatives at a density, and the density search. Nothing here reads or writes
// a gas record, an object of the interface, a global or a cache.
#ifndef PELORIX_SRC_AGA8_KERNEL_H
#define PELORIX_SRC_AGA8_KERNEL_H

#include <cstdint>

#include "aga8_tables.h"

namespace pelorix::aga8 {

// The components present, by position (index 0..n-1 into the list of components with a
// fraction above 0), with their Table 5 parameters and the Table 6 parameters of each pair
// q >= p. The arrays are read through pointers, so that they may live in an object of the
// interface or in a scratch block.
struct ComponentView {
  int n;
  const double* x;  // fractions as selected, not normalized
  const double *M, *E, *K, *G, *Q, *F, *S, *W;
  const double (*Eij)[kNumComponents];
  const double (*Uij)[kNumComponents];
  const double (*Kij)[kNumComponents];
  const double (*Gij)[kNumComponents];
};

// Component parameters laid out by position from the constant tables (what the selection of
// the components present and the parameter lookup produce).
struct ComponentTable {
  int n;
  int cid[kNumComponents];
  double x[kNumComponents];
  double M[kNumComponents], E[kNumComponents], K[kNumComponents], G[kNumComponents];
  double Q[kNumComponents], F[kNumComponents], S[kNumComponents], W[kNumComponents];
  double Eij[kNumComponents][kNumComponents], Uij[kNumComponents][kNumComponents];
  double Kij[kNumComponents][kNumComponents], Gij[kNumComponents][kNumComponents];
  ComponentView view() const;
};

// Selects the components with a fraction above 0 (zero, negative and not-a-number fractions
// leave a component out) and looks up their parameters in Tables 5 and 6.
void selectComponents(const double adMixture[kNumComponents], ComponentTable* out);
// The same without the pair parameters of Table 6 (Eij, Uij, Kij and Gij are left as they
// are): what the characterization over the constant tables reads.
void selectComponentParameters(const double adMixture[kNumComponents], ComponentTable* out);
// The components with a fraction above 0, in component order: their indices in cid and their
// fractions in x; returns their number.
int presentComponents(const double adMixture[kNumComponents], int* cid, double* x);

// Mixture parameters and second-virial composition factors of a characterization.
struct Mixture {
  int n;
  double x[kNumComponents];  // normalized fractions by position
  double Bcoef[kNumVirialTerms];
  double G;   // orientation parameter (the object's dW)
  double F;   // high-temperature parameter
  double K3;  // K³ [dm³/mol]
  double U;   // energy parameter [K]
  double Q2;  // Q²
  double Mr;  // molar mass [g/mol]
};

// AGA 8 DETAIL mixture characterization of the components in c, with a(n) of Table 4 in an.
Mixture characterize(const ComponentView& c, const double* an);
// The same for components laid out from the constant tables by selectComponents or
// selectComponentParameters, with the terms of each pair of components formed once for all
// calls (the same bits); the table's pair parameters are not read.
Mixture characterize(const ComponentTable& t, const double* an);

// Second virial coefficient and its temperature derivatives.
struct Virial {
  double B;       // [dm³/mol]
  double dBdT;    // [dm³/(mol·K)]
  double d2BdT2;  // [dm³/(mol·K²)]
};
Virial secondVirial(const double* Bcoef, const double* un, double T);

// Density-term coefficients C(n) (entries 12..57 of C) at temperature T.
void densityCoefficients(const double* an, double T, double U, double F, double Q2, double G,
                         double* C);

// What an evaluation at a density reads for one mixture at one temperature: the virial
// coefficient with its derivatives, C(n) and u(n), and the products C(n)·u(n) of the first
// temperature derivative (entries 12..57; Cu may be null when ∂Z/∂T is not asked for), and
// optionally the masks of the terms the temperature derivatives keep (u and C non-zero: all
// bits set; null: the masks are formed at each evaluation).
struct Coefficients {
  double T;   // [K]
  double K3;  // [dm³/mol]
  double F;
  Virial virial;
  const double* C;
  const double* Cu;
  const double* u;
  const uint64_t* keep;
};

// The temperature terms of a mixture, all formed once per temperature.
struct TemperatureTerms {
  double T;
  double K3;
  double F;
  Virial virial;
  double C[kNumTerms];   // entries 12..57
  double Cu[kNumTerms];  // entries 12..57: C(n)·u(n)
  double u[kNumTerms];   // exponents u(n) the derivatives use
  uint64_t keep[kNumTerms];  // entries 12..57: terms the temperature derivatives keep
  Coefficients view() const { return {T, K3, F, virial, C, Cu, u, keep}; }
};

// Temperature terms of a mixture at T, with a(n) and u(n) of Table 4 in an and un.
TemperatureTerms temperatureTerms(const Mixture& m, double T, const double* an, const double* un);

// The products C(n)·u(n) of entries 12..57 into Cu.
void temperatureProducts(const double* C, const double* u, double* Cu);

// Outputs of one evaluation at a density, as bits of a request.
enum Output : unsigned {
  kZ = 1u,       // compressibility factor
  kdZdT = 2u,    // ∂Z/∂T at constant density [1/K]
  kd2ZdT2 = 4u,  // ∂²Z/∂T² at constant density [1/K²]
  kdZdD = 8u,    // ∂Z/∂d at constant temperature [dm³/mol]
};

struct Evaluation {
  double Z, dZdT, d2ZdT2, dZdD;
};

// Per-term coefficients that the temperature derivatives form on the way (entries 12..57); the
// interface keeps the last ones in its work array.
struct DerivativeCoefficients {
  double first[kNumTerms];   // of ∂Z/∂T
  double second[kNumTerms];  // of ∂²Z/∂T²
};

// Z and the requested derivatives at molar density d [mol/dm³], sharing the powers of the
// reduced density and the four exponentials. Outputs not requested are left at 0.
Evaluation evaluate(const Coefficients& t, double d, unsigned want,
                    DerivativeCoefficients* coefficients = nullptr);

// The same at m densities at once (results equal to those of evaluate() at each density).
constexpr int kMaxDensities = 16;
void evaluateMany(const Coefficients& t, const double* d, int m, unsigned want, Evaluation* out);

// Outcome of a density search at pressure P [MPa] and temperature T [K].
struct DensitySearch {
  double rho;                             // the density found, or where the search stopped
  bool bracketed;                         // a bracket was found (the four fields below hold)
  double rhoL, pRhoL, rhoH, pRhoH;        // [mol/dm³], [MPa]
  bool evaluated;                         // at least one pressure was computed
  double pCalc;                           // pressure of the last trial density [MPa]
  double zCalc;                           // Z of the last trial density
  int32_t status;                         // kernel::kNormal, kernel::kIterationsExceeded or
                                          // kernel::kNegativeDerivative
};

// How the bracketing treats the density limit: normally it restarts once from the last density
// with a small step that then doubles; a search that starts past the limit already takes the
// doubling steps and never restarts.
enum class LimitMode { kNormal, kPastLimit };

// Bracketing only: on success the bracket fields hold and rho stays 0; on failure rho is where
// the bracketing stopped.
DensitySearch bracketDensity(const Coefficients& t, double U, double P, LimitMode mode);

// Bracketing, then the refinement of Brent's kind, with U the mixture energy parameter.
DensitySearch searchDensity(const Coefficients& t, double U, double P, LimitMode mode);

// Pressure P = Z d R T [MPa] at molar density d, with its Z.
struct Pressure {
  double P, Z;
};
Pressure pressure(const Coefficients& t, double d);

// Ideal and real relative densities at base conditions (T [K], P [MPa]) of a gas of molar mass
// M [g/mol] and compressibility factor Zb: ideal Gi = M / M_air, real Gr = Gi·Z_air / Zb, with
// Z_air = 1 + P·B_air / (R T) and B_air = 0.000591 T − 0.12527 − 6.62e-7 T²   [dm³/mol]
struct RelativeDensity {
  double ideal, real;
};
RelativeDensity relativeDensity(double M, double Zb, double T, double P);
// Z_air of the relative density at T [K] and P [MPa].
double airCompressibility(double T, double P);

}  // namespace pelorix::aga8

#endif  // PELORIX_SRC_AGA8_KERNEL_H
