/*
 * Checks gas and orifice-flow records against the limits of their standards and reports each
 * breach as one bit of a mask, without changing the record. Small helpers each return a partial
 * mask for composition, flowing state or base conditions, and the public checks OR these together
 * with tests of their own. The gas check also reads calculated results and the status, so it
 * belongs after the calculation; the flow check likewise needs the diameter ratio and Reynolds
 * number filled in. Flag numbers index a constant table of codes, messages and severity, which the
 * lookup functions read. Comparisons are mostly written as negated passes, so that a value that is
 * not a number raises its flag.
 */
#include "RangeCheck.h"

#include <cmath>

#include "../engine/cstar_notes.h"
#include "../kernel/aga8.h"
#include "../kernel/constants.h"
#include "../kernel/orifice.h"

namespace {

// One row per flag number. The static_assert below the table proves only the number of rows, not
// their order, so a new flag needs its row at the index equal to its enum value. Rows with
// doubtful false, such as 19 and 20, tell of larger uncertainty rather than of a result in doubt.
struct FlagText {
  const char* code;
  const char* message;
  bool doubtful;
};

// Indexed by PelorixRangeFlag.
// clang-format off
constexpr FlagText kFlagTexts[] = {
    /*  0 */ {"composition_invalid", "a component is below zero or not a number", true},
    /*  1 */ {"composition_sum", "the composition does not sum to 1 (100 %) within 0.0001 (0.01 %)", true},
    /*  2 */ {"methane_range", "methane outside the AGA 8 normal range 45 to 100 %", true},
    /*  3 */ {"nitrogen_range", "nitrogen outside the AGA 8 normal range 0 to 50 %", true},
    /*  4 */ {"carbon_dioxide_range", "carbon dioxide outside the AGA 8 normal range 0 to 30 %", true},
    /*  5 */ {"ethane_range", "ethane outside the AGA 8 normal range 0 to 10 %", true},
    /*  6 */ {"propane_range", "propane outside the AGA 8 normal range 0 to 3.5 %", true},
    /*  7 */ {"butanes_range", "butanes (isobutane + n-butane) outside the AGA 8 normal range 0 to 1.0 %", true},
    /*  8 */ {"pentanes_range", "pentanes (isopentane + n-pentane) outside the AGA 8 normal range 0 to 0.3 %", true},
    /*  9 */ {"hexanes_plus_range", "hexanes and heavier outside the AGA 8 normal range 0 to 0.2 %", true},
    /* 10 */ {"helium_range", "helium outside the AGA 8 normal range 0 to 0.2 %", true},
    /* 11 */ {"hydrogen_range", "hydrogen outside the AGA 8 normal range 0 to 10 %", true},
    /* 12 */ {"carbon_monoxide_range", "carbon monoxide outside the AGA 8 normal range 0 to 3 %", true},
    /* 13 */ {"water_range", "water outside the AGA 8 normal range 0 to 0.05 %", true},
    /* 14 */ {"hydrogen_sulfide_range", "hydrogen sulfide outside the AGA 8 normal range 0 to 0.02 %", true},
    /* 15 */ {"oxygen_range", "oxygen present, outside the AGA 8 normal range (none)", true},
    /* 16 */ {"argon_range", "argon present, outside the AGA 8 normal range (none)", true},
    /* 17 */ {"pressure_range", "pressure outside the nominal range 0 to 137.9 MPa", true},
    /* 18 */ {"temperature_range", "temperature outside the nominal range 143 to 473.15 K", true},
    /* 19 */ {"pressure_uncertainty", "pressure outside 0 to 12 MPa, the range of lowest uncertainty", false},
    /* 20 */ {"temperature_uncertainty", "temperature outside 265 to 335 K, the range of lowest uncertainty", false},
    /* 21 */ {"status_memory", "the calculation engine could not be allocated (9002)", true},
    /* 22 */ {"status_calculation_failure", "a compressibility factor came out not greater than zero (9003)", true},
    /* 23 */ {"status_iterations", "the density search reached its iteration limit (9004)", true},
    /* 24 */ {"status_density_derivative", "the pressure stopped rising with density in the density search (9005)", true},
    /* 25 */ {"status_unknown", "the status is none of the outcomes of a calculation", true},
    /* 26 */ {"bore_small", "orifice bore below 12.5 mm (ISO 5167-2)", true},
    /* 27 */ {"pipe_diameter_range", "pipe diameter outside 50 to 1000 mm (ISO 5167-2)", true},
    /* 28 */ {"beta_range", "diameter ratio outside 0.1 to 0.75 (ISO 5167-2)", true},
    /* 29 */ {"reynolds_low", "pipe Reynolds number below the ISO 5167-2 limit for this diameter ratio and tappings", true},
    /* 30 */ {"pressure_ratio_low", "pressure ratio p2/p1 below 0.75 (ISO 5167-2)", true},
    /* 31 */ {"tapping_mode_unknown", "unknown tapping mode (0 flange, 1 corner, 2 D and D/2)", true},
    /* 32 */ {"pipe_type_unknown", "unknown pipe type code (0 to 11)", true},
    /* 33 */ {"pipe_material_unknown", "unknown pipe material code (0 to 14)", true},
    /* 34 */ {"orifice_material_unknown", "unknown orifice material code (0 to 14)", true},
    /* 35 */ {"base_pressure_range", "base pressure not above 0 or above the nominal limit 137.9 MPa", true},
    /* 36 */ {"base_temperature_range", "base temperature outside the nominal range 143 to 473.15 K", true},
    /* 37 */ {"base_air_compressibility", "the compressibility factor of air at the base conditions (second virial coefficient) is not above zero, so the real relative density is meaningless", true},
    /* 38 */ {"nonphysical_state", "no real fluid has this flowing state: the heat capacity at constant volume or the squared speed of sound is not above zero", true},
    /* 39 */ {"status_flow_code", "the orifice calculation met a code it does not know (9007)", true},
    /* 40 */ {"status_flow_calculation", "the orifice flow could not be calculated: not a finite number, or the discharge coefficient did not converge (9008)", true},
    /* 41 */ {"cstar_search_replaced", "the isentropic search of C* ended at no sonic throat (or without a finite C*): C* is that of the exact throat", true},
    /* 42 */ {"plenum_velocity_not_subsonic", "the plenum velocity is not below the upstream speed of sound: there is no throat and C* is not a number", true},
    /* 43 */ {"pipe_roughness_range", "pipe roughness Ra/D outside the ISO 5167-2 limits for this diameter ratio: the discharge coefficient does not hold", true},
    /* 44 */ {"reserved_44", "flag number reserved: no check sets it", false},
    /* 45 */ {"gerg_normal_range", "flowing state outside the GERG-2008 normal range 90 to 450 K, 0 to 35 MPa (larger uncertainty)", false},
    /* 46 */ {"gerg_extended_range", "flowing state outside the GERG-2008 extended range 60 to 700 K, 0 to 70 MPa", true},
    /* 47 */ {"status_dense_state", "no gas root at the flowing state: liquid-like (9010), or the gas is metastable beside a denser phase (9011)", true},
};
// clang-format on
static_assert(sizeof kFlagTexts / sizeof kFlagTexts[0] == PELORIX_RANGE_FLAG_COUNT,
              "one text per range flag");

// AGA 8 normal range of composition, in mole percent. A group sums the components
// first..last of the component order (first alone when last < first); an upper bound of 0
// means that the component is absent from the normal range.
struct NormalRange {
  int flag;
  // Indices into the composition array of the record. A last of -1 marks a single component,
  // because the summing loop in compositionFlags then never starts.
  int first, last;
  double min_pct, max_pct;
};
// clang-format off
constexpr NormalRange kNormalRanges[] = {
    {PELORIX_RANGE_METHANE,          0,  -1, 45.0, 100.0},
    {PELORIX_RANGE_NITROGEN,         1,  -1,  0.0,  50.0},
    {PELORIX_RANGE_CARBON_DIOXIDE,   2,  -1,  0.0,  30.0},
    {PELORIX_RANGE_ETHANE,           3,  -1,  0.0,  10.0},
    {PELORIX_RANGE_PROPANE,          4,  -1,  0.0,   3.5},
    {PELORIX_RANGE_BUTANES,         10,  11,  0.0,   1.0},
    {PELORIX_RANGE_PENTANES,        12,  13,  0.0,   0.3},
    {PELORIX_RANGE_HEXANES_PLUS,    14,  18,  0.0,   0.2},
    {PELORIX_RANGE_HELIUM,          19,  -1,  0.0,   0.2},
    {PELORIX_RANGE_HYDROGEN,         7,  -1,  0.0,  10.0},
    {PELORIX_RANGE_CARBON_MONOXIDE,  8,  -1,  0.0,   3.0},
    {PELORIX_RANGE_WATER,            5,  -1,  0.0,   0.05},
    {PELORIX_RANGE_HYDROGEN_SULFIDE, 6,  -1,  0.0,   0.02},
    {PELORIX_RANGE_OXYGEN,           9,  -1,  0.0,   0.0},
    {PELORIX_RANGE_ARGON,           20,  -1,  0.0,   0.0},
};
// clang-format on

constexpr double kSumTolerance = 1e-4;               // on a sum of 1
constexpr double kLowUncertaintyPMax_Pa = 12.0e6;    // 12 MPa
constexpr double kLowUncertaintyTMin_K = 265.0;
constexpr double kLowUncertaintyTMax_K = 335.0;
constexpr double kBoreMin_mm = 12.5;
constexpr double kPipeMin_mm = 50.0;
constexpr double kPipeMax_mm = 1000.0;
constexpr double kBetaMin = 0.1;
constexpr double kBetaMax = 0.75;
// The bound itself passes: p1 = 4 MPa with Δp = 1 MPa gives 3/4 = 0.75 and no flag, while any
// larger Δp at that p1 is flagged.
constexpr double kPressureRatioMin = 0.75;

// GERG-2008 ranges of the flowing state.
constexpr double kGergNormalTMin_K = 90.0;
constexpr double kGergNormalTMax_K = 450.0;
constexpr double kGergNormalPMax_Pa = 35.0e6;
constexpr double kGergExtendedTMin_K = 60.0;
constexpr double kGergExtendedTMax_K = 700.0;
constexpr double kGergExtendedPMax_Pa = 70.0e6;

// Flag numbers run up to 47, so masks must stay in PelorixRangeFlags; a 32-bit integer would lose
// the upper flags.
constexpr PelorixRangeFlags bit(int flag) { return PELORIX_RANGE_BIT(flag); }

// True when lo <= x <= hi; false for a value that is not a number.
bool within(double x, double lo, double hi) { return x >= lo && x <= hi; }

// Composition flags. whole is 1 for mole fractions and 100 for mole percent; the limits in
// percent are divided by 100 / whole, so that a fraction is compared with pct / 100 and a
// percentage with pct itself.
PelorixRangeFlags compositionFlags(const double* x, double whole) {
  PelorixRangeFlags flags = 0;
  // For methane's lower limit of 45 %, whole = 1 gives 45 / 100 = 0.45, and whole = 100 gives 45 /
  // 1 = 45.
  const double perPct = 100.0 / whole;
  double sum = 0.0;
  for (int i = 0; i < pelorix::kernel::kNumComponents; ++i) {
    // An invalid component does not end the check. It still enters the sum, so a NaN also raises
    // the sum flag and the flag of the range it belongs to.
    if (!(std::isfinite(x[i]) && x[i] >= 0.0)) flags |= bit(PELORIX_RANGE_COMPOSITION_INVALID);
    sum += x[i];
  }
  // The tolerance scales with whole: 0.0001 for fractions, 0.01 for percentages. A fraction sum of
  // 0.9998 is therefore flagged, and 0.99995 passes.
  if (!(std::fabs(sum - whole) <= kSumTolerance * whole)) flags |= bit(PELORIX_RANGE_COMPOSITION_SUM);

  for (const NormalRange& r : kNormalRanges) {
    double part = x[r.first];
    // Butanes start with x[10] and add x[11]; hexanes and heavier add x[14] to x[18]. The limit
    // applies to the group's total, so 0.6 % of each butane breaks the 1.0 % limit although
    // neither does alone.
    for (int i = r.first + 1; i <= r.last; ++i) part += x[i];
    if (!within(part, r.min_pct / perPct, r.max_pct / perPct)) flags |= bit(r.flag);
  }
  return flags;
}

// Flowing-state flags: nominal range of the library and range of lowest uncertainty.
PelorixRangeFlags stateFlags(double p_Pa, double T_K) {
  PelorixRangeFlags flags = 0;
  if (!within(p_Pa, P_MIN, P_MAX)) flags |= bit(PELORIX_RANGE_PRESSURE);
  if (!within(T_K, T_MIN, T_MAX)) flags |= bit(PELORIX_RANGE_TEMPERATURE);
  // The narrower limits are tested independently of the nominal ones, so flags can come in pairs:
  // 15 MPa raises only the uncertainty flag, 150 MPa raises both.
  if (!within(p_Pa, P_MIN, kLowUncertaintyPMax_Pa)) flags |= bit(PELORIX_RANGE_PRESSURE_UNCERTAINTY);
  if (!within(T_K, kLowUncertaintyTMin_K, kLowUncertaintyTMax_K))
    flags |= bit(PELORIX_RANGE_TEMPERATURE_UNCERTAINTY);
  return flags;
}

// Base-condition flags: the nominal range of the AGA 8 calculation at base conditions, and the
// compressibility factor of air that the real relative density divides by,
//   Z_air = 1 + p·B_air(T)/(R·T),  B_air = −0.12527 + 0.000591·T − 6.62e−7·T²  [dm³/mol],
// with p in MPa. The two-term virial form turns negative at high pressure (at 288.7 K above
// about 244 MPa, at 250 K already above 110 MPa).
PelorixRangeFlags baseFlags(double p_Pa, double T_K) {
  PelorixRangeFlags flags = 0;
  // The lower bound is exclusive here, unlike in stateFlags: a base pressure equal to P_MIN is
  // flagged, a flowing pressure equal to it is not.
  if (!(p_Pa > P_MIN && p_Pa <= P_MAX)) flags |= bit(PELORIX_RANGE_BASE_PRESSURE);
  if (!within(T_K, T_MIN, T_MAX)) flags |= bit(PELORIX_RANGE_BASE_TEMPERATURE);
  // airCompressibility takes MPa, while the record holds Pa. At 288.15 K and 101325 Pa the formula
  // above gives B_air ≈ −0.00994 dm³/mol and Z_air ≈ 0.9996, far from the sign change.
  const double Zair = pelorix::aga8::airCompressibility(T_K, p_Pa / pelorix::kernel::kPaPerMPa);
  // The first test catches zero, negative and NaN values; the second is needed for positive
  // infinity, which would pass it.
  if (!(Zair > 0.0) || !std::isfinite(Zair)) flags |= bit(PELORIX_RANGE_BASE_AIR_COMPRESSIBILITY);
  return flags;
}

// Lowest pipe Reynolds number of ISO 5167-2 for orifice plates:
//   flange tappings:           Re_D >= 5000 and Re_D >= 170·β²·D   (D in mm)
//   corner, D and D/2 tappings: Re_D >= 5000 for β <= 0.56, Re_D >= 16000·β² for β > 0.56
double minimumReynolds(double beta, double D_mm, int ptMode) {
  // This floor holds for every mode. It is also all that an unknown tapping mode gets, since
  // neither branch applies; RangeCheck_Flow flags such a mode separately.
  double limit = 5000.0;
  if (ptMode == 0) {
    // For β = 0.5, a 100 mm pipe gives 170 · 0.25 · 100 = 4250, so the floor of 5000 stands; a 200
    // mm pipe gives 8500, which replaces it.
    const double flange = 170.0 * beta * beta * D_mm;
    if (flange > limit) limit = flange;
  } else if ((ptMode == 1 || ptMode == 2) && beta > 0.56) {
    // At β = 0.6 this is 16000 · 0.36 = 5760. Just above β = 0.56 it is already about 5018, so the
    // limit jumps slightly there instead of joining 5000 smoothly.
    const double other = 16000.0 * beta * beta;
    if (other > limit) limit = other;
  }
  return limit;
}

// True when the pipe of the type code (absolute roughness K [mm]) and diameter D [mm] is
// rougher than the limit for β; false for an unknown pipe type (flagged on its own).
bool tooRough(int pipeType, double D_mm, double beta) {
  double K_mm = 0.0;
  // Without a known type there is no K to compare, so K_mm must not be used after a failed lookup.
  if (!pelorix::orifice::pipeRoughness(pipeType, &K_mm)) return false;
  return pelorix::orifice::tooRough(K_mm, D_mm, beta);
}

}  // namespace

// Expects a non-null record with the composition as mole fractions, pressures in Pa and
// temperatures in K. Call it after the calculation: dCv, dSOS, the C* notes and lStatus are
// results, and a record whose dCv and dSOS are still zero gets the nonphysical-state flag.
PelorixRangeFlags RangeCheck_Gas(const NGParSTRUCT* ptNGPar) {
  PelorixRangeFlags flags = compositionFlags(ptNGPar->adMixture, 1.0);
  flags |= stateFlags(ptNGPar->dPf, ptNGPar->dTf);
  flags |= baseFlags(ptNGPar->dPb, ptNGPar->dTb);
  // cv > 0 and w² > 0 hold for every real fluid; dSOS = √(w²) is not a number for w² < 0.
  if (!(ptNGPar->dCv > 0.0) || !(ptNGPar->dSOS > 0.0)) flags |= bit(PELORIX_RANGE_NONPHYSICAL_STATE);
  // The C* notes are read whatever the status is, so a record with status NORMAL can still carry
  // one of these two flags.
  const unsigned notes = pelorix::engine::cstarNotes(*ptNGPar);
  if (notes & pelorix::engine::kSearchReplaced) flags |= bit(PELORIX_RANGE_CSTAR_SEARCH_REPLACED);
  if (notes & pelorix::engine::kPlenumNotSubsonic) flags |= bit(PELORIX_RANGE_PLENUM_VELOCITY);
  // Statuses that are no outcome of a finished calculation fall to default. That includes 0, which
  // RangeCheck_StatusText describes as no density search having run, and NGCal_NGCal from creating
  // the engine.
  switch (ptNGPar->lStatus) {
    case NORMAL: break;
    case MEMORY_ALLOCATION_ERROR: flags |= bit(PELORIX_RANGE_STATUS_MEMORY); break;
    case GENERAL_CALCULATION_FAILURE: flags |= bit(PELORIX_RANGE_STATUS_CALCULATION); break;
    case MAX_NUM_OF_ITERATIONS_EXCEEDED: flags |= bit(PELORIX_RANGE_STATUS_ITERATIONS); break;
    case NEGATIVE_DENSITY_DERIVATIVE: flags |= bit(PELORIX_RANGE_STATUS_DERIVATIVE); break;
    case FLOW_CALC_ERROR: flags |= bit(PELORIX_RANGE_STATUS_FLOW_CODE); break;
    case FLOW_CALC_DIEDAI_ERROR: flags |= bit(PELORIX_RANGE_STATUS_FLOW_ITERATION); break;
    // Both dense states share one flag; a caller who must tell liquid-like from metastable has to
    // look at lStatus itself.
    case PELORIX_LIQUID_LIKE_STATE:
    case PELORIX_TWO_PHASE_STATE: flags |= bit(PELORIX_RANGE_STATUS_DENSE_STATE); break;
    default: flags |= bit(PELORIX_RANGE_STATUS_UNKNOWN); break;
  }
  return flags;
}

// Starts from the full gas check and then exchanges the AGA 8 limits for those of GERG-2008.
// Composition validity and sum, base conditions, nonphysical state, C* notes and status flags stay
// as RangeCheck_Gas set them.
PelorixRangeFlags RangeCheck_GasEos(const NGParSTRUCT* ptNGPar, int iEos) {
  PelorixRangeFlags flags = RangeCheck_Gas(ptNGPar);
  if (iEos != PELORIX_EOS_GERG2008) return flags;
  // Relies on the enum order: the loop clears flags 2 to 20, which are the component ranges and
  // the pressure and temperature flags. A flag inserted between these two names would be cleared
  // for GERG-2008 as well.
  for (int f = PELORIX_RANGE_METHANE; f <= PELORIX_RANGE_TEMPERATURE_UNCERTAINTY; ++f) flags &= ~bit(f);
  const double p = ptNGPar->dPf, T = ptNGPar->dTf;
  // The extended range contains the normal one, so leaving it raises both flags. At 300 K, 40 MPa
  // raises only the normal-range flag, which is not doubtful, while 80 MPa also raises the
  // extended one, which is.
  if (!(within(T, kGergNormalTMin_K, kGergNormalTMax_K) && within(p, 0.0, kGergNormalPMax_Pa)))
    flags |= bit(PELORIX_RANGE_GERG_NORMAL);
  if (!(within(T, kGergExtendedTMin_K, kGergExtendedTMax_K) && within(p, 0.0, kGergExtendedPMax_Pa)))
    flags |= bit(PELORIX_RANGE_GERG_EXTENDED);
  return flags;
}

// Unlike the gas check, this one reads the composition in mole percent, hence whole = 100.
// Diameters are in mm and pressures in Pa. dBeta and dRnPipe are used as they stand, not derived
// again from the diameters and the flow, so they must be set before the call. No calculation
// status is examined here; RangeCheck_Gas takes that from the gas record.
PelorixRangeFlags RangeCheck_Flow(const FlowParSTRUCT* ptFlowPar) {
  const FlowParSTRUCT& f = *ptFlowPar;
  PelorixRangeFlags flags = compositionFlags(f.dNG_Compents, 100.0);
  flags |= stateFlags(f.dPf, f.dTf);
  flags |= baseFlags(f.dPb_M, f.dTb_M);

  // The bore has only a lower limit of its own; an oversized bore shows through the diameter ratio
  // instead.
  if (!(f.dOrificeD >= kBoreMin_mm)) flags |= bit(PELORIX_RANGE_BORE);
  if (!within(f.dPipeD, kPipeMin_mm, kPipeMax_mm)) flags |= bit(PELORIX_RANGE_PIPE_DIAMETER);
  if (!within(f.dBeta, kBetaMin, kBetaMax)) flags |= bit(PELORIX_RANGE_BETA);
  // The limit depends on β, pipe diameter and tapping mode, so an out-of-range β or an unknown
  // mode can raise this flag beside its own.
  if (!(f.dRnPipe >= minimumReynolds(f.dBeta, f.dPipeD, f.dPtmode))) flags |= bit(PELORIX_RANGE_REYNOLDS);
  // p2/p1 with p2 = p1 − Δp, both absolute [Pa]
  if (!((f.dPf - f.dDp) / f.dPf >= kPressureRatioMin)) flags |= bit(PELORIX_RANGE_PRESSURE_RATIO);

  if (!pelorix::orifice::knownTappingMode(f.dPtmode)) flags |= bit(PELORIX_RANGE_TAPPING_MODE);
  if (!(f.dPipeType >= 0 && f.dPipeType <= 11)) flags |= bit(PELORIX_RANGE_PIPE_TYPE);
  // An unknown pipe type raises only the type flag above, because tooRough returns false when it
  // finds no roughness.
  if (tooRough(f.dPipeType, f.dPipeD, f.dBeta)) flags |= bit(PELORIX_RANGE_PIPE_ROUGHNESS);
  if (!(f.dPipeMaterial >= 0 && f.dPipeMaterial <= 14)) flags |= bit(PELORIX_RANGE_PIPE_MATERIAL);
  if (!(f.dOrificeMaterial >= 0 && f.dOrificeMaterial <= 14)) flags |= bit(PELORIX_RANGE_ORIFICE_MATERIAL);
  return flags;
}

// Returns a pointer into the constant table, which the caller must not free. A number outside 0 to
// PELORIX_RANGE_FLAG_COUNT − 1 gives null, so the end of the flags can be found by counting up.
// The argument is a flag number, not a mask from the checks.
const char* RangeCheck_FlagCode(int flag) {
  if (flag < 0 || flag >= PELORIX_RANGE_FLAG_COUNT) return nullptr;
  return kFlagTexts[flag].code;
}

const char* RangeCheck_FlagMessage(int flag) {
  if (flag < 0 || flag >= PELORIX_RANGE_FLAG_COUNT) return nullptr;
  return kFlagTexts[flag].message;
}

// An unknown number also gives 0, the same answer as a flag that is not doubtful, so this function
// cannot tell whether a flag exists; RangeCheck_FlagCode can.
int RangeCheck_FlagDoubtful(int flag) {
  if (flag < 0 || flag >= PELORIX_RANGE_FLAG_COUNT) return 0;
  return kFlagTexts[flag].doubtful ? 1 : 0;
}

// Takes the status value itself, not a flag number, and gives a text for every input, never null.
// It tells apart statuses that the gas check merges, such as the two dense states, and names some
// that the check reports only as unknown.
const char* RangeCheck_StatusText(long lStatus) {
  switch (lStatus) {
    case 0: return "no density search has run";
    case NORMAL: return "normal";
    case NGCal_NGCal: return "engine created";
    case MEMORY_ALLOCATION_ERROR: return "memory allocation error";
    case GENERAL_CALCULATION_FAILURE: return "general calculation failure";
    case MAX_NUM_OF_ITERATIONS_EXCEEDED: return "maximum number of iterations exceeded";
    case NEGATIVE_DENSITY_DERIVATIVE: return "negative density derivative";
    case MAX_DENSITY_IN_BRAKET_EXCEEDED: return "maximum density in bracketing exceeded";
    case FLOW_CALC_ERROR: return "flow calculation error";
    case FLOW_CALC_DIEDAI_ERROR: return "flow calculation failed";
    case PELORIX_LIQUID_LIKE_STATE: return "liquid-like state (no gas root)";
    case PELORIX_TWO_PHASE_STATE: return "two-phase state (metastable gas)";
    default: return "unknown status";
  }
}
