// Differential-pressure meters as pure functions: the discharge coefficients, expansibility
// factors, diameter ratios and pressure losses of ISO 5167-2 orifice plates, ISO 5167-3 nozzles
// and Venturi nozzles, ISO 5167-4 classical Venturi tubes, ISO 5167-5 cone meters, ISO 5167-6
// wedge meters and the AGA Report No. 3 (1992) flange-tapped orifice; the mass flow of a meter
// with its discharge coefficient iterated with the pipe Reynolds number; the limits of use.
// SI units throughout (m, Pa, kg/m³, Pa·s, kg/s) unless a name says otherwise.
#ifndef PELORIX_SRC_KERNEL_DP_METERS_H
#define PELORIX_SRC_KERNEL_DP_METERS_H

#include <cstdint>

namespace pelorix::dp {

// Devices. The three ISO 5167-2 orifices keep the tapping codes of the orifice road
// (0 flange, 1 corner, 2 D and D/2).
enum Device : int {
  kOrificeFlange = 0,
  kOrificeCorner = 1,
  kOrificeDandD2 = 2,
  kIsa1932Nozzle = 3,
  kLongRadiusNozzle = 4,
  kVenturiNozzle = 5,
  kVenturiAsCast = 6,
  kVenturiMachined = 7,
  kVenturiRoughWelded = 8,
  kCone = 9,
  kWedge = 10,
  kAga3Flange = 11,
  kDeviceCount = 12
};
inline constexpr bool knownDevice(int device) { return device >= 0 && device < kDeviceCount; }
inline constexpr bool isIsoOrifice(int device) { return device >= kOrificeFlange && device <= kOrificeDandD2; }

// Reference temperature of the bore and pipe diameters: 20 °C (ISO 5167) = 68 °F (AGA 3) [K].
inline constexpr double kReferenceTemperature_K = 293.15;

// AGA 3 tap of the static pressure.
inline constexpr int kUpstreamTap = 0;
inline constexpr int kDownstreamTap = 1;

// ---- equations ----

// ISO 5167-1: velocity of approach factor E = 1/sqrt(1 − β⁴).
double velocityOfApproach(double beta);
// A diameter at temperature T from its value at Tref: d = dref·[1 + α·(T − Tref)], α [1/K].
double expanded(double dref, double alpha_perK, double T_K, double Tref_K);
// Diameter ratio of a device from the pipe diameter D and its size parameter s: the bore
// (orifices, nozzles, Venturi tubes), the largest cone diameter (cone), the height of the
// opening under the wedge (wedge).
double diameterRatio(int device, double D, double s);
// ISO 5167-5: β = sqrt(1 − dc²/D²).
double coneBeta(double D, double dc);
// ISO 5167-6: β = sqrt{[acos(t) − 2t·sqrt(r − r²)]/π}, r = h/D, t = 1 − 2r.
double wedgeBeta(double D, double h);

// ISO 5167-3 discharge coefficients.
double isa1932C(double beta, double ReD);       // 0.9900 − 0.2262β^4.1 − (0.00175β² − 0.0033β^4.15)(10⁶/ReD)^1.15
double longRadiusC(double beta, double ReD);    // 0.9965 − 0.00653β^0.5(10⁶/ReD)^0.5
double venturiNozzleC(double beta);             // 0.9858 − 0.196β^4.5
// ISO 5167-6, uncalibrated wedge: C = 0.77 − 0.09β.
double wedgeC(double beta);
// ISO 5167-4 classical Venturi tube: 0.984 as cast, 0.995 machined, 0.985 rough-welded.
double venturiTubeC(int device);

// The expansibility factors take the relative pressure drop x = Δp/p1 = 1 − τ, τ = p2/p1, so
// that 1 − τ^a is evaluated as −expm1(a·log1p(−x)) without cancellation for small Δp/p1.
// ISO 5167-2:2003 orifice expansibility: ε = 1 − (0.351 + 0.256β⁴ + 0.93β⁸)[1 − τ^(1/κ)].
double orificeEpsilon(double beta, double x, double kappa);
// ISO 5167-3/-4 isentropic expansibility of nozzles, Venturi tubes (and wedges with their β):
//   ε = sqrt{ [κτ^(2/κ)/(κ − 1)]·[(1 − β⁴)/(1 − β⁴τ^(2/κ))]·[(1 − τ^((κ−1)/κ))/(1 − τ)] }
double isentropicEpsilon(double beta, double x, double kappa);
// ISO 5167-5 cone: ε = 1 − (0.649 + 0.696β⁴)·Δp/(κ·p1).
double coneEpsilon(double beta, double dp, double p1, double kappa);
// AGA 3 (1990): Y1 = 1 − (0.41 + 0.35β⁴)·x1/k with x1 = ΔP/P1 (upstream tap).
double aga3Y1(double beta, double x1, double k);
// AGA 3 (1990): Y2 = sqrt(1 + x2) − (0.41 + 0.35β⁴)·x2/(k·sqrt(1 + x2)), x2 = ΔP/P2
// (downstream tap; = Y1·sqrt(P1/P2)).
double aga3Y2(double beta, double x2, double k);

// ISO 5167-2 permanent pressure loss of an orifice (also used for the ISA 1932 and
// long-radius nozzles with their C):
//   Δϖ = [sqrt(1 − β⁴(1 − C²)) − Cβ²]/[sqrt(1 − β⁴(1 − C²)) + Cβ²]·Δp
double orificePressureLoss(double C, double beta, double dp);
// ISO 5167-5: Δϖ = (1.09 − 0.813β)Δp;  ISO 5167-6: Δϖ = (1.09 − 0.79β)Δp.
double conePressureLoss(double beta, double dp);
double wedgePressureLoss(double beta, double dp);

// ---- AGA Report No. 3, flange taps ----

// Unit constants of AGA 3 (API MPMS 14.3.1 and 14.3.4), US customary: d, D [in], ΔP [in H2O at 60 °F],
// P [psia], ρ [lbm/ft³], μ [cP], qm [lbm/h].
inline constexpr double kAga3NcUs = 323.279;      // flow
inline constexpr double kAga3NIcUs = 0.000623582; // iteration flow factor
inline constexpr double kAga3N3Us = 27.7070;      // in H2O per psi
inline constexpr double kAga3N4Us = 1.0;          // tap distance, in
inline constexpr double kAga3N4Si = 0.0254;       // tap distance, m
inline constexpr double kAga3N5Us = 459.67;       // °R at 0 °F
inline constexpr double kAga3TrUs_F = 68.0;       // reference temperature of d and D, °F

// The regrouped discharge-coefficient terms of the AGA 3 procedure (API MPMS 14.3.4) in X = 4000/Re_D.
struct Aga3Terms {
  double Cd0, Cd1, Cd2, Cd3, Cd4;
};
// Terms for β and the pipe diameter in units of N4 (D/N4, inches for N4 = 1 in).
Aga3Terms aga3Terms(double beta, double D_overN4);
// Cd(FT) at X = 4000/Re_D (the low-Re form above X = Xc), and X·dCd/dX.
double aga3Cd(const Aga3Terms& t, double X, double* XdCdX);
// Cd(FT) at a pipe Reynolds number.
double aga3CdAtReynolds(double beta, double D_overN4, double ReD);
// Newton iteration of the AGA 3 procedure on the iteration flow factor FI (FI/Cd = 4000/Re_D),
// from Cd0, to machine precision. passes receives the steps taken; false when it did not settle.
bool aga3IterateCd(const Aga3Terms& t, double FI, double* Cd, int* passes);
// Iteration flow factor FI = FIc/FIp, FIc = 4000·NIc·D·μ/(Ev·Y·d²), FIp = sqrt(2ρΔP);
// 1000 where FIc ≥ 1000·FIp.
double aga3FlowFactor(double NIc, double D, double mu, double Ev, double Y, double d, double rho,
                      double dP);

// The AGA 3 flange-tapped orifice in US customary units, upstream or downstream static tap:
// bore and pipe at Tr = 68 °F with α [1/°F], Tf [°F], P [psia] at the tap, hw [in H2O],
// ρ [lbm/ft³] at the tap, μ [cP], k.
struct Aga3UsResult {
  double d_in, D_in, beta, Ev, x, Y, Cd, ReD, qm_lbmPerH;
  int passes;
  bool converged;
};
Aga3UsResult aga3FlowUs(double dr_in, double Dr_in, double alphaBore_perF, double alphaPipe_perF,
                        double Tf_F, double P_psia, double hw_inH2O, double rho_lbmPerFt3,
                        double mu_cP, double k, int tap);

// ---- a meter at flowing conditions ----

struct Geometry {
  int device = kOrificeFlange;
  double D = 0;        // pipe diameter at flowing temperature [m]
  double s = 0;        // bore / cone diameter / wedge opening height at flowing temperature [m]
  double Ccal = 0;     // calibrated discharge coefficient (cone: required; wedge: used when > 0)
  int tap = kUpstreamTap;  // AGA 3 static tap
};
struct Fluid {
  double p = 0;      // static pressure at the tap [Pa]: upstream (downstream for AGA 3 tap 1)
  double dp = 0;     // differential pressure [Pa]
  double rho = 0;    // density at the tap [kg/m³]
  double mu = 0;     // dynamic viscosity [Pa·s]
  double kappa = 0;  // isentropic exponent
};
struct Flow {
  double beta = 0, E = 0, C = 0, epsilon = 0, ReD = 0, qm = 0;
  double p1 = 0, tau = 0;   // upstream pressure [Pa], p2/p1
  double pressureLoss = 0;  // [Pa]; NaN where the device has no formula
  int passes = 0;
  bool converged = false;
};
// The mass flow qm = C·E·ε·(π/4)·d²·sqrt(2Δpρ) (d = β·D for cones and wedges) with C iterated
// with Re_D = 4qm/(πμD) from its value at Re_D → ∞ to machine precision (AGA 3: its Newton
// iteration). Every input finite, s < D, 0 < Δp < p assumed.
Flow meterFlow(const Geometry& g, const Fluid& f);

// ---- limits of use ----

// Bits of the limits crossed (the public meter flags use the same numbers).
inline constexpr std::uint64_t kLimitBeta = 1u << 0;           // β (wedge: h/D)
inline constexpr std::uint64_t kLimitBore = 1u << 1;           // d below the minimum
inline constexpr std::uint64_t kLimitPipe = 1u << 2;           // D outside its range
inline constexpr std::uint64_t kLimitReynolds = 1u << 3;       // Re_D outside its range
inline constexpr std::uint64_t kLimitPressureRatio = 1u << 4;  // p2/p1 < 0.75 (AGA 3: x1 > 0.2)
inline constexpr std::uint64_t kLimitRoughness = 1u << 5;      // orifice pipe rougher than ISO 5167-2 Table 3
inline constexpr std::uint64_t kUnconfirmedFlow = 1u << 6;     // the flow rests on a constant to be confirmed
inline constexpr std::uint64_t kUnconfirmedLoss = 1u << 7;     // the pressure loss form is to be confirmed
inline constexpr std::uint64_t kUnconfirmedLimits = 1u << 8;   // the limits of use are to be confirmed
inline constexpr std::uint64_t kNoConvergence = 1u << 9;       // the C–Re iteration did not settle

// The device's range of β (wedge: of h/D), the range that the bore search keeps to.
struct BetaRange {
  double min, max;
};
BetaRange betaRange(int device);
// Flags of a computed flow: D, s at flowing temperature [m], K the pipe roughness [m] (0: not given).
std::uint64_t limitFlags(const Geometry& g, const Flow& q, double K);

}  // namespace pelorix::dp

#endif  // PELORIX_SRC_KERNEL_DP_METERS_H
