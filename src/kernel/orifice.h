// ISO 5167-2 orifice meters as pure functions: flow equation, factors, Reader-Harris/Gallagher
// discharge coefficient, roughness correction, the material, pipe and viscosity tables, and the
// volume conversions. Codes outside a table are reported by the return value, never printed.
#ifndef PELORIX_SRC_KERNEL_ORIFICE_H
#define PELORIX_SRC_KERNEL_ORIFICE_H

namespace pelorix::orifice {

inline constexpr int kPipeTypes = 12;  // codes 0 … 11 of the roughness table
inline constexpr int kMaterials = 15;  // codes 0 … 14 of the expansion table
inline constexpr int kMaxDecimals = 5;
inline constexpr double kDiameterReference_K = 293.15;  // bores are given at 20 °C

// Orifice volume flow at flowing conditions (ISO 5167-2):
//   qv = C·ε·(π/4)·d²·sqrt(2·Δp/ρ)/sqrt(1 − β⁴)     [m³/s]
// written as sqrt(2Δp/((1 − β⁴)ρ))·(d²·(factor·π)/4) with factor = C·ε (or E·C·ε).
double volumeFlow(double deltaP, double beta, double rho, double d, double factor);

double velocityOfApproach(double beta);                        // E = 1/sqrt(1 − β⁴)
double relativeDensityFactor(double dRD_Real);                 // FG = 1/sqrt(Gr)
double temperatureFactor(double dTb_M, double dTf);            // FT = sqrt(Tb/Tf)
double expansibility(double dPf, double dDp, double beta, double dKappa);  // ε
double kappaOfZ(double dZf);                                   // κ from Z with γ = 1.3
double reynolds(double Qf, double D, double rho, double mu);   // ReD, D [m], μ [mPa·s]

// Relative positions L1 = l1/D and L'2 = l'2/D of the pressure tappings.
struct Tappings {
  double L1, L2;
};
// Tappings of a mode (0 flange, 1 corner, 2 D and D/2) in a pipe of D_mm; false for another.
bool tappings(int ptMode, double D_mm, Tappings* out);
inline bool knownTappingMode(int ptMode) { return ptMode >= 0 && ptMode <= 2; }
// Reader-Harris/Gallagher discharge coefficient; D_mm [mm].
double dischargeCoefficient(double beta, double ReD, double D_mm, const Tappings& t);

// Absolute roughness of a pipe type [mm]; false for an unknown code.
bool pipeRoughness(int dPipeType, double* K_mm);
// Roughness correction factor of the discharge coefficient; D_pipe and K in one unit.
double roughnessFactor(double D_pipe, double K, double C);
// ISO 5167-2:2003 Table 3: upper limit of 10⁴·Ra/D of the upstream pipe of an orifice plate
// at the diameter ratio beta.
double roughnessLimit(double beta);
// True when a pipe of absolute roughness K (Ra = K/π) and diameter D (one unit) is rougher than
// the limit of Table 3 for beta.
bool tooRough(double K, double D, double beta);
// Linear expansion coefficient of a material [1e-6/K]; 0 for an unknown code.
double expansionCoefficient(int material);
bool knownMaterial(int material);
// Dynamic viscosity of natural gas [mPa·s] at pressure [MPa, absolute] and temperature [K].
double viscosity(double p_MPa, double T_K);
// value rounded to digits decimals (1 … kMaxDecimals) through its fixed-point text.
double roundToDecimals(double value, int digits);
// A bore or pipe diameter at the temperature T_K from its value at 20 °C [mm]:
//   d = (1 + α (T − 293.15 K)) d20,  α the linear expansion coefficient of the material
double expandedDiameter(double d20_mm, int material, double T_K);
// The same to 0.01 mm, as the orifice calculation takes it.
double boreAtTemperature(double d20_mm, int material, double T_K);
// Mean pipe velocity [m/s] of a volume flow qv [m³/s] in a pipe of D_mm.
double meanVelocity(double qv, double D_mm);
// Permanent pressure loss of a restriction (type 0 … 2; 0 otherwise), in the unit of Δp.
double pressureLoss(double C, double beta, double dp, int type);
// Volume flow between base conditions of a reference code and working conditions (Pf [Pa], Tf [K]).
double baseToWork(double Pf, double Tf, double Zb, double Zf, double FlowBase, int Cbtj);
double workToBase(double Pf, double Tf, double Zb, double Zf, double FlowWork, int Cbtj);

}  // namespace pelorix::orifice

#endif  // PELORIX_SRC_KERNEL_ORIFICE_H
