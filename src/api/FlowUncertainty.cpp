#include "FlowUncertainty.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <memory>
#include <new>

#include "GasQuality.h"
#include "PelorixMethods.h"
#include "RangeCheck.h"
#include "../engine/run.h"
#include "../kernel/constants.h"
#include "../kernel/orifice.h"

namespace {

namespace kernel = pelorix::kernel;
namespace orifice = pelorix::orifice;
using pelorix::engine::GasState;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kFlows = PELORIX_UNC_FLOW_COUNT;
constexpr double kPi = 3.141592653589793;

// Central differences: relative step of a reading, a dimension or a factor, and the step of a
// mole fraction [mole %], at most half the fraction. The density search of AGA 8 ends at a
// relative residual of 1e-6 but converges far beyond it; these steps keep its last digits and
// the second-order error of the difference both below 1e-6 of a sensitivity.
constexpr double kStep = 1e-4;
constexpr double kStepComponent_pct = 1e-3;

// Pass limit and tolerance of the discharge-coefficient iteration of the unrounded flow
// equation, converged to rounding (the iteration contracts by about 1e-3 per pass).
constexpr int kMaxPasses = 50;
constexpr double kTolerance = 1e-15;

// ISO 5167-2 rules; AGA 8 bands (expanded uncertainty of Z [%], and their limits).
struct Band {
  double U95_pct;
  double Tmin_K, Tmax_K, pmax_Pa;
  const char* code;
};
// clang-format off
constexpr Band kBands[] = {
    /* OUTSIDE */ {kNaN,   0.0,    0.0,   0.0,    "outside"},
    /* 0P1     */ {0.1,  265.0,  335.0,  12.0e6, "aga8_0.1"},
    /* 0P3     */ {0.3,  211.0,  394.0,  17.0e6, "aga8_0.3"},
    /* 0P5     */ {0.5,  T_MIN,  T_MAX,  70.0e6, "aga8_0.5"},
    /* 1P0     */ {1.0,  T_MIN,  T_MAX, 140.0e6, "aga8_1.0"},
};
// clang-format on
static_assert(sizeof kBands / sizeof kBands[0] == PELORIX_Z_BAND_COUNT, "one row per band");

// clang-format off
constexpr const char* kSourceCodes[] = {
    "discharge_coefficient", "expansibility", "differential_pressure", "pressure", "temperature",
    "bore", "pipe_diameter", "z_flowing", "z_base", "calorific_value",
    "methane", "nitrogen", "carbon_dioxide", "ethane", "propane", "water", "hydrogen_sulfide",
    "hydrogen", "carbon_monoxide", "oxygen", "isobutane", "n_butane", "isopentane", "n_pentane",
    "n_hexane", "n_heptane", "n_octane", "n_nonane", "n_decane", "helium", "argon"};
constexpr const char* kStatusCodes[] = {
    "ok", "null_argument", "input_invalid", "calculation_failed", "memory"};
// clang-format on
static_assert(sizeof kSourceCodes / sizeof kSourceCodes[0] == PELORIX_UNC_SOURCE_COUNT, "one code per source");
static_assert(sizeof kStatusCodes / sizeof kStatusCodes[0] == PELORIX_UNC_STATUS_COUNT, "one code per status");

// Range flags of a run that bear on the budget.
constexpr PelorixRangeFlags kRuleFlags =
    PELORIX_RANGE_BIT(PELORIX_RANGE_BETA) | PELORIX_RANGE_BIT(PELORIX_RANGE_REYNOLDS) |
    PELORIX_RANGE_BIT(PELORIX_RANGE_PIPE_DIAMETER) | PELORIX_RANGE_BIT(PELORIX_RANGE_PRESSURE_RATIO);
constexpr PelorixRangeFlags compositionFlags() {
  PelorixRangeFlags f = 0;
  for (int flag = PELORIX_RANGE_METHANE; flag <= PELORIX_RANGE_ARGON; ++flag) f |= PELORIX_RANGE_BIT(flag);
  return f | PELORIX_RANGE_BIT(PELORIX_RANGE_COMPOSITION_INVALID) | PELORIX_RANGE_BIT(PELORIX_RANGE_COMPOSITION_SUM);
}

// Multipliers of the quantities that carry an uncertainty of their own: the discharge
// coefficient, the expansibility factor, Z at flowing and at base conditions, the heating value.
struct Factors {
  double C = 1.0, epsilon = 1.0, Zf = 1.0, Zb = 1.0, Hs = 1.0;
};

struct Evaluation {
  double q[kFlows];  // qm [kg/s], qv,f [m³/s], qv,b [m³/s], qE [MJ/s]
  double C, epsilon;
  NGParSTRUCT gas;
};

// Base conditions of a run: those of reference codes 0, 1, 2, otherwise the run's dPb_M, dTb_M.
void baseConditions(const FlowParSTRUCT& f, double& Pb_Pa, double& Tb_K) {
  if (const kernel::ReferenceCondition* ref = kernel::referenceCondition(f.dCbtj)) {
    Pb_Pa = ref->Pb_Pa;
    Tb_K = ref->Tb_K;
  } else {
    Pb_Pa = f.dPb_M;
    Tb_K = f.dTb_M;
  }
}

// The gas record of a run: its composition, reference condition, base and flowing state, with
// AGA 8 DETAIL and the molar heating values computed afresh on the gas state.
bool runGas(GasState& state, const FlowParSTRUCT& f, double p1_Pa, double T1_K, NGParSTRUCT& g) {
  std::memset(&g, 0, sizeof g);
  for (int i = 0; i < kernel::kNumComponents; ++i) g.adMixture[i] = f.dNG_Compents[i] / 100.0;
  g.dCbtj = f.dCbtj;
  baseConditions(f, g.dPb, g.dTb);
  g.dPf = p1_Pa;
  g.dTf = T1_K;
  g.bForceUpdate = 1;
  pelorix::engine::Request aga8;
  aga8.properties = pelorix::engine::kAga8Only;
  aga8.heatingValues = true;
  pelorix::engine::run(state, &g, aga8);
  return g.lStatus == NORMAL;
}

// The orifice flow of a run in the units of FlowParSTRUCT, as OFlowCal computes it but without
// rounding its intermediate values and with the iteration converged:
//   qv,f = C·ε·(π/4)·d²·√(2Δp/ρf)/√(1 − β⁴),  C = C(β, Re_D) iterated with Re_D(qv,f)
//   qm = qv,f·ρf,  qv,b = qm/ρb,  qE = (qm/M)·Hs
// with d, D at the flowing temperature, ρf, ρb, Zf, Zb and M from AGA 8 DETAIL and Hs the molar
// superior heating value. These equal OFlowCal's qv,b = qv,f·(Zb/Zf)·(p1/pb)·(Tb/T1),
// qm = qv,b·ρb and qE = qv,b·ρn,b·Hs (ρn,b the molar density at base conditions), written so
// that Z at base conditions enters the base volume alone.
Evaluation evaluate(GasState& state, const FlowParSTRUCT& f, const Factors& k) {
  Evaluation e;
  for (double& q : e.q) q = kNaN;
  e.C = e.epsilon = kNaN;
  const double p1_Pa =
      kernel::absolutePressure(f.dPf, f.dPfType == 0, f.dPatm) * kernel::kPaPerMPa;
  const double dp_Pa = f.dDp * kernel::kPaPerkPa;
  const double T1_K = f.dTf + kernel::kCelsiusZero_K;
  NGParSTRUCT& g = e.gas;
  if (!runGas(state, f, p1_Pa, T1_K, g)) return e;
  if (!orifice::knownTappingMode(f.dPtmode)) return e;

  const double Zf = g.dZf * k.Zf;
  const double rhof = g.dRhof / k.Zf;   // [kg/m³]
  const double rhob = g.dRhob / k.Zb;   // [kg/m³]
  const double Hs = g.dHhvMol * k.Hs;   // [kJ/mol]

  const double d_mm = orifice::expandedDiameter(f.dOrificeD, f.dOrificeMaterial, T1_K);
  const double D_mm = orifice::expandedDiameter(f.dPipeD, f.dPipeMaterial, T1_K);
  const double d_m = d_mm / 1000.0;
  const double D_m = D_mm / 1000.0;
  const double beta = d_mm / D_mm;
  const double kappa = orifice::kappaOfZ(Zf);
  const double mu_mPas = orifice::viscosity(p1_Pa / kernel::kPaPerMPa, T1_K);
  const double epsilon = orifice::expansibility(p1_Pa, dp_Pa, beta, kappa) * k.epsilon;
  orifice::Tappings tappings;
  orifice::tappings(f.dPtmode, D_mm, &tappings);
  const double root = std::sqrt(2.0 * dp_Pa / ((1.0 - std::pow(beta, 4)) * rhof));

  double C = 0.6;
  double qvf = root * d_m * d_m * epsilon * C * kPi / 4.0;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const double ReD = orifice::reynolds(qvf, D_m, rhof, mu_mPas);
    const double previous = C;
    C = orifice::dischargeCoefficient(beta, ReD, D_mm, tappings) * k.C;
    qvf = root * d_m * d_m * epsilon * C * kPi / 4.0;
    if (!(std::fabs(C - previous) > kTolerance * C)) break;
  }
  const double qm = qvf * rhof;
  e.q[PELORIX_UNC_MASS_FLOW] = qm;
  e.q[PELORIX_UNC_VOLUME_FLOW_FLOWING] = qvf;
  e.q[PELORIX_UNC_VOLUME_FLOW_BASE] = qm / rhob;
  e.q[PELORIX_UNC_ENERGY_FLOW] = qm / g.dMrx * Hs;  // kg/s / (kg/kmol) · kJ/mol = MJ/s
  e.C = C;
  e.epsilon = epsilon;
  return e;
}

void fillNaN(PelorixFlowUncertainty& r) {
  r.iZfBand = r.iZbBand = PELORIX_Z_BAND_OUTSIDE;
  r.iPad = 0;
  r.flags = 0;
  r.dU95_C_pct = r.dU95_Epsilon_pct = kNaN;
  for (int k = 0; k < kFlows; ++k) r.adFlow[k] = r.adU_pct[k] = r.adU95_pct[k] = kNaN;
  for (PelorixBudgetLine& line : r.aBudget) {
    line.dValue = line.dU = line.dURel_pct = kNaN;
    for (int k = 0; k < kFlows; ++k)
      line.adSensitivity[k] = line.adContribution_pct[k] = line.adShare[k] = kNaN;
  }
}

int finish(PelorixFlowUncertainty& r, int status) {
  r.iStatus = status;
  return status;
}

bool validUncertainty(double u) { return std::isfinite(u) && u >= 0.0; }

// Relative standard uncertainty of the molar heating value from the ISO 6976:2016 table
// values, at the combustion temperature of the reference-condition code.
double tableUncertaintyOfHs(const FlowParSTRUCT& f) {
  const kernel::ReferenceCondition* ref = kernel::referenceCondition(f.dCbtj);
  if (ref == nullptr) return kNaN;
  double x[kernel::kNumComponents];
  for (int i = 0; i < kernel::kNumComponents; ++i) x[i] = f.dNG_Compents[i] / 100.0;
  PelorixGasQuality q;
  if (GasQuality_Calculate(x, nullptr, ref->combustion_C, 15.0,
                           kernel::kStandardAtmosphere_Pa / kernel::kPaPerkPa,
                           PELORIX_QUALITY_SUM_NORMALIZE, &q) != PELORIX_QUALITY_OK)
    return kNaN;
  return q.u.dHcG / q.value.dHcG;
}

}  // namespace

double FlowUncertainty_DischargeCoefficient(double beta, double D_mm, double ReD) {
  // ISO 5167-2, orifice plates: (0.7 − β) % below β = 0.2, 0.5 % up to 0.6, (1.667β − 0.5) %
  // above; plus 0.9·(0.75 − β)·(2.8 − D/25.4) % for D < 71.12 mm and 0.5 % for β > 0.5 with
  // Re_D < 10000, added arithmetically.
  if (!(std::isfinite(beta) && std::isfinite(D_mm) && !std::isnan(ReD))) return kNaN;
  double U_pct;
  if (beta < 0.2)
    U_pct = 0.7 - beta;
  else if (beta <= 0.6)
    U_pct = 0.5;
  else
    U_pct = 1.667 * beta - 0.5;
  if (D_mm < 71.12) U_pct += 0.9 * (0.75 - beta) * (2.8 - D_mm / 25.4);
  if (beta > 0.5 && ReD < 10000.0) U_pct += 0.5;
  return U_pct;
}

double FlowUncertainty_Expansibility(double dDp, double dPf, double dKappa) {
  return 3.5 * dDp / (dKappa * dPf);  // [%]
}

int FlowUncertainty_ZBand(double p_Pa, double T_K) {
  for (int b = PELORIX_Z_BAND_0P1; b < PELORIX_Z_BAND_COUNT; ++b)
    if (T_K >= kBands[b].Tmin_K && T_K <= kBands[b].Tmax_K && p_Pa >= 0.0 && p_Pa <= kBands[b].pmax_Pa)
      return b;
  return PELORIX_Z_BAND_OUTSIDE;
}

double FlowUncertainty_ZBandUncertainty(int iBand) {
  if (iBand < 0 || iBand >= PELORIX_Z_BAND_COUNT) return kNaN;
  return kBands[iBand].U95_pct;
}

const char* FlowUncertainty_ZBandCode(int iBand) {
  if (iBand < 0 || iBand >= PELORIX_Z_BAND_COUNT) return nullptr;
  return kBands[iBand].code;
}

const char* FlowUncertainty_SourceCode(int iSource) {
  if (iSource < 0 || iSource >= PELORIX_UNC_SOURCE_COUNT) return nullptr;
  return kSourceCodes[iSource];
}

const char* FlowUncertainty_StatusCode(int iStatus) {
  if (iStatus < 0 || iStatus >= PELORIX_UNC_STATUS_COUNT) return nullptr;
  return kStatusCodes[iStatus];
}

namespace {

bool validInput(const PelorixFlowUncertaintyInput& u) {
  bool valid = validUncertainty(u.dU_Dp) && validUncertainty(u.dU_Pf) && validUncertainty(u.dU_Tf) &&
               validUncertainty(u.dU_OrificeD) && validUncertainty(u.dU_PipeD);
  for (double uc : u.adU_Compents) valid = valid && validUncertainty(uc);
  valid = valid && (u.iZMode == PELORIX_UNC_FROM_TABLES || u.iZMode == PELORIX_UNC_GIVEN);
  valid = valid && (u.iHsMode == PELORIX_UNC_FROM_TABLES || u.iHsMode == PELORIX_UNC_GIVEN);
  if (u.iZMode == PELORIX_UNC_GIVEN)
    valid = valid && (std::isnan(u.dU_Zf_pct) || validUncertainty(u.dU_Zf_pct)) &&
            (std::isnan(u.dU_Zb_pct) || validUncertainty(u.dU_Zb_pct));
  if (u.iHsMode == PELORIX_UNC_GIVEN) valid = valid && validUncertainty(u.dU_Hs_pct);
  return valid;
}

// The flows as the library reports them: those of OrificeCal with exact properties and no C*,
// with the range flags, the uncertainties of C and ε and the Z bands of the run. False when
// there is no flow to take relative uncertainties of.
bool reportedFlows(const FlowParSTRUCT& in, PelorixFlowUncertainty& r) {
  FlowParSTRUCT flow = in;
  NGParSTRUCT gas;
  std::memset(&gas, 0, sizeof gas);
  gas.bForceUpdate = 1;
  baseConditions(in, gas.dPb, gas.dTb);
  const int status = OrificeCal(&flow, &gas, PelorixMethods{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL});
  // An unknown pipe type reaches only the reported discharge coefficient, not the flows.
  const bool pipeTypeOnly = status == FLOW_CALC_ERROR && orifice::knownTappingMode(in.dPtmode);
  r.adFlow[PELORIX_UNC_MASS_FLOW] = flow.dMFlowb;
  r.adFlow[PELORIX_UNC_VOLUME_FLOW_FLOWING] = flow.dVFlowf;
  r.adFlow[PELORIX_UNC_VOLUME_FLOW_BASE] = flow.dVFlowb;
  r.adFlow[PELORIX_UNC_ENERGY_FLOW] = flow.dEFlowb;
  r.flags = RangeCheck_Flow(&flow) & (kRuleFlags | compositionFlags());
  r.dU95_C_pct = FlowUncertainty_DischargeCoefficient(flow.dBeta, flow.dPipeD, flow.dRnPipe);
  r.dU95_Epsilon_pct = FlowUncertainty_Expansibility(flow.dDp, flow.dPf, flow.dKappa);
  r.iZfBand = FlowUncertainty_ZBand(flow.dPf, flow.dTf);
  r.iZbBand = FlowUncertainty_ZBand(flow.dPb_M, flow.dTb_M);
  // Relative uncertainties need a flow: none without a differential pressure.
  return (status == NORMAL || pipeTypeOnly) && std::isfinite(flow.dMFlowb) && flow.dMFlowb > 0.0;
}

// The budget lines: relative sensitivities of the flows to each input by central differences
// of the unrounded flow equation on a gas state of its own.
class Budget {
 public:
  Budget(GasState& state, const FlowParSTRUCT& in, const Evaluation& nominal, PelorixFlowUncertainty& r)
      : state_(state), in_(in), nominal_(nominal), r_(r) {}

  // A quantity with an uncertainty of its own, as a multiplier of the flow equation.
  void factorLine(int source, double value, double uRel, double Factors::*member) {
    PelorixBudgetLine& line = r_.aBudget[source];
    line.dValue = value;
    line.dURel_pct = uRel * 100.0;
    line.dU = uRel * value;
    Factors up, down;
    up.*member = 1.0 + kStep;
    down.*member = 1.0 - kStep;
    sensitivity(line, in_, up, in_, down, kStep);
  }

  // A reading or a dimension: the field of the run, its value, its scale for the relative step
  // (the absolute pressure and temperature) and its standard uncertainty.
  void readingLine(int source, double FlowParSTRUCT::*field, double value, double uAbs) {
    PelorixBudgetLine& line = r_.aBudget[source];
    line.dValue = value;
    line.dU = uAbs;
    line.dURel_pct = uAbs / value * 100.0;
    FlowParSTRUCT up = in_, down = in_;
    up.*field += kStep * value;
    down.*field -= kStep * value;
    sensitivity(line, up, Factors{}, down, Factors{}, kStep);
  }

  // A mole fraction; an absent component has no line of its own.
  void componentLine(int i, double uAbs_pct) {
    PelorixBudgetLine& line = r_.aBudget[PELORIX_UNC_COMPONENT + i];
    const double x_pct = in_.dNG_Compents[i];
    line.dValue = x_pct;
    line.dU = uAbs_pct;
    line.dURel_pct = x_pct > 0.0 ? uAbs_pct / x_pct * 100.0 : 0.0;
    if (!(x_pct > 0.0)) {
      for (int k = 0; k < kFlows; ++k) line.adSensitivity[k] = 0.0;
      return;
    }
    const double step_pct = std::fmin(kStepComponent_pct, 0.5 * x_pct);
    FlowParSTRUCT up = in_, down = in_;
    up.dNG_Compents[i] += step_pct;
    down.dNG_Compents[i] -= step_pct;
    sensitivity(line, up, Factors{}, down, Factors{}, step_pct / x_pct);
  }

 private:
  void sensitivity(PelorixBudgetLine& line, const FlowParSTRUCT& up, const Factors& kUp,
                   const FlowParSTRUCT& down, const Factors& kDown, double relativeStep) {
    const Evaluation a = evaluate(state_, up, kUp);
    const Evaluation b = evaluate(state_, down, kDown);
    for (int k = 0; k < kFlows; ++k)
      line.adSensitivity[k] = (a.q[k] - b.q[k]) / (2.0 * relativeStep * nominal_.q[k]);
  }

  GasState& state_;
  const FlowParSTRUCT& in_;
  const Evaluation& nominal_;
  PelorixFlowUncertainty& r_;
};

// Contributions, combined and expanded uncertainties, shares.
void combine(PelorixFlowUncertainty& r) {
  for (int k = 0; k < kFlows; ++k) {
    double variance = 0.0;
    for (PelorixBudgetLine& line : r.aBudget) {
      // A flow that does not depend on an input takes nothing from it, known or not.
      const double c = line.adSensitivity[k] == 0.0 ? 0.0 : std::fabs(line.adSensitivity[k]) * line.dURel_pct;
      line.adContribution_pct[k] = c;
      variance += c * c;
    }
    r.adU_pct[k] = std::sqrt(variance);
    r.adU95_pct[k] = 2.0 * r.adU_pct[k];
    for (PelorixBudgetLine& line : r.aBudget)
      line.adShare[k] = line.adContribution_pct[k] * line.adContribution_pct[k] / variance;
  }
}

}  // namespace

int FlowUncertainty_Orifice(const FlowParSTRUCT* ptFlowPar, const PelorixFlowUncertaintyInput* ptInput,
                            PelorixFlowUncertainty* ptResult) {
  if (ptResult == nullptr) return PELORIX_UNC_NULL_ARGUMENT;
  PelorixFlowUncertainty& r = *ptResult;
  fillNaN(r);
  if (ptFlowPar == nullptr || ptInput == nullptr) return finish(r, PELORIX_UNC_NULL_ARGUMENT);
  const FlowParSTRUCT& in = *ptFlowPar;
  const PelorixFlowUncertaintyInput& u = *ptInput;
  if (!validInput(u)) return finish(r, PELORIX_UNC_INPUT_INVALID);
  if (!reportedFlows(in, r)) return finish(r, PELORIX_UNC_CALCULATION_FAILED);

  std::unique_ptr<GasState> state(new (std::nothrow) GasState());
  if (state == nullptr) return finish(r, PELORIX_UNC_MEMORY);
  const Evaluation nominal = evaluate(*state, in, Factors{});
  if (!(std::isfinite(nominal.q[PELORIX_UNC_MASS_FLOW]) && nominal.q[PELORIX_UNC_MASS_FLOW] > 0.0))
    return finish(r, PELORIX_UNC_CALCULATION_FAILED);

  Budget budget(*state, in, nominal, r);
  budget.factorLine(PELORIX_UNC_DISCHARGE_COEFFICIENT, nominal.C, r.dU95_C_pct / 2.0 / 100.0, &Factors::C);
  budget.factorLine(PELORIX_UNC_EXPANSIBILITY, nominal.epsilon, r.dU95_Epsilon_pct / 2.0 / 100.0,
                    &Factors::epsilon);
  budget.readingLine(PELORIX_UNC_DIFFERENTIAL_PRESSURE, &FlowParSTRUCT::dDp, in.dDp, u.dU_Dp);
  budget.readingLine(PELORIX_UNC_PRESSURE, &FlowParSTRUCT::dPf,
                     kernel::absolutePressure(in.dPf, in.dPfType == 0, in.dPatm), u.dU_Pf);
  budget.readingLine(PELORIX_UNC_TEMPERATURE, &FlowParSTRUCT::dTf, in.dTf + kernel::kCelsiusZero_K, u.dU_Tf);
  budget.readingLine(PELORIX_UNC_BORE, &FlowParSTRUCT::dOrificeD, in.dOrificeD, u.dU_OrificeD);
  budget.readingLine(PELORIX_UNC_PIPE, &FlowParSTRUCT::dPipeD, in.dPipeD, u.dU_PipeD);

  // A given uncertainty of Z replaces the band of its state; NaN leaves that state to its band.
  const bool givenZf = u.iZMode == PELORIX_UNC_GIVEN && !std::isnan(u.dU_Zf_pct);
  const bool givenZb = u.iZMode == PELORIX_UNC_GIVEN && !std::isnan(u.dU_Zb_pct);
  const double uZf = givenZf ? u.dU_Zf_pct / 100.0 : FlowUncertainty_ZBandUncertainty(r.iZfBand) / 2.0 / 100.0;
  const double uZb = givenZb ? u.dU_Zb_pct / 100.0 : FlowUncertainty_ZBandUncertainty(r.iZbBand) / 2.0 / 100.0;
  budget.factorLine(PELORIX_UNC_Z_FLOWING, nominal.gas.dZf, uZf, &Factors::Zf);
  budget.factorLine(PELORIX_UNC_Z_BASE, nominal.gas.dZb, uZb, &Factors::Zb);
  const double uHs = u.iHsMode == PELORIX_UNC_GIVEN ? u.dU_Hs_pct / 100.0 : tableUncertaintyOfHs(in);
  budget.factorLine(PELORIX_UNC_CALORIFIC_VALUE, nominal.gas.dHhvMol, uHs, &Factors::Hs);
  for (int i = 0; i < kernel::kNumComponents; ++i) budget.componentLine(i, u.adU_Compents[i]);

  combine(r);
  return finish(r, PELORIX_UNC_OK);
}
