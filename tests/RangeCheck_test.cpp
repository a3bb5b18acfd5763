/*
 * Runs the range checks of gas and flow records against tables of cases and compares the returned
 * flag sets with the expected ones. A typical test starts from a record that raises no flag,
 * applies one table row to it, calls RangeCheck_Gas or RangeCheck_Flow, and compares both flag
 * sets as text through describe. The composition, state and base condition tables serve both
 * record types, so the two checks are held to the same limits. Other tests run the calculation
 * first, so that the flags are also seen on computed values, or examine the code, message and
 * status text lookups.
 */
#include "RangeCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FlowCal.h"
#include "NGCal.h"
#include "support/samples.h"

namespace {

// NaN compares false with every number, so a check of the form "below minimum or above maximum"
// would let it pass. The rows that use it expect the flag of the affected quantity to be set.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The values are positions in the composition arrays adMixture and dNG_Compents, so they must
// match the component order of those records. The numbering jumps from 14 to 18; positions without
// a name here stay at 0 in the test compositions.
enum Component {
  kMethane = 0, kNitrogen = 1, kCO2 = 2, kEthane = 3, kPropane = 4, kWater = 5, kH2S = 6,
  kHydrogen = 7, kCO = 8, kOxygen = 9, kIsobutane = 10, kNButane = 11, kIsopentane = 12,
  kNPentane = 13, kNHexane = 14, kNDecane = 18, kHelium = 19, kArgon = 20
};

// Takes flag numbers, not masks: each one is turned into its bit and merged by OR, so order and
// repetition do not matter. An empty set is written as plain 0 in the tables.
PelorixRangeFlags bits(std::initializer_list<int> flags) {
  PelorixRangeFlags set = 0;
  for (int f : flags) set |= PELORIX_RANGE_BIT(f);
  return set;
}

// Turns a flag set into its codes in ascending flag order, separated by blanks, so that a failed
// comparison shows which flags differ instead of two integers. Comparing these texts tells flags
// apart only while their codes are distinct, which EveryFlagHasItsOwnCodeAndAMessage verifies.
// Only bits of flags below PELORIX_RANGE_FLAG_COUNT enter the text.
std::string describe(PelorixRangeFlags set) {
  std::string out;
  for (int f = 0; f < PELORIX_RANGE_FLAG_COUNT; ++f)
    if (set & PELORIX_RANGE_BIT(f)) out += std::string(out.empty() ? "" : " ") + RangeCheck_FlagCode(f);
  return out.empty() ? "(none)" : out;
}

// A composition in mole percent: the listed components, methane the balance to 100
// unless `balanced` is false.
struct CompositionCase {
  // Shown through SCOPED_TRACE when a row fails, since one test loops over the whole table.
  const char* name;
  // Pairs of component position and mole percent. Components not listed are 0.
  std::vector<std::pair<int, double>> pct;
  // False only for the rows on the sum tolerance, where methane is listed explicitly. Filling
  // methane up to 100 would remove the very deviation those rows need, such as 99.0 + 1.011 =
  // 100.011.
  bool balanced;
  // The complete set, not a minimum: a flag beyond these fails the row as well. It holds for the
  // gas record in fractions and the flow record in percent alike.
  PelorixRangeFlags expected;
};

// Expands a row into a full array in mole percent. With nitrogen 50 and carbon dioxide 5.02 the
// others add up to 55.02 and methane becomes 44.98, just below its limit of 45, while nitrogen
// sits exactly on its own limit and raises nothing.
std::vector<double> percentOf(const CompositionCase& c) {
  std::vector<double> x(NUMBEROFCOMPONENTS, 0.0);
  double others = 0.0;
  for (auto [i, v] : c.pct) {
    x[i] += v;
    // NaN is kept out of the balance so that methane stays a number. In the NaNArgon row methane
    // becomes 100 and argon alone is NaN; otherwise methane would turn NaN too and no longer be a
    // valid entry. Negative values do count, which is why NegativeNitrogen adds 0.001 ethane to
    // cancel them and leave methane at 100.
    if (i != kMethane && !std::isnan(v)) others += v;
  }
  // Must follow the loop, because it needs the total of the other components. It replaces whatever
  // the row listed for methane.
  if (c.balanced) x[kMethane] = 100.0 - others;
  return x;
}

// AGA 8 normal range of composition, each limit from inside and from outside.
const std::vector<CompositionCase> kCompositionCases = {
    {"PureMethane", {}, true, 0},
    {"MethaneAt45", {{kNitrogen, 50.0}, {kCO2, 5.0}}, true, 0},
    {"MethaneBelow45", {{kNitrogen, 50.0}, {kCO2, 5.02}}, true, bits({PELORIX_RANGE_METHANE})},
    {"NitrogenInside50", {{kNitrogen, 49.99}}, true, 0},
    {"NitrogenAbove50", {{kNitrogen, 50.01}}, true, bits({PELORIX_RANGE_NITROGEN})},
    {"CarbonDioxideInside30", {{kCO2, 29.99}}, true, 0},
    {"CarbonDioxideAbove30", {{kCO2, 30.01}}, true, bits({PELORIX_RANGE_CARBON_DIOXIDE})},
    {"EthaneInside10", {{kEthane, 9.99}}, true, 0},
    {"EthaneAbove10", {{kEthane, 10.01}}, true, bits({PELORIX_RANGE_ETHANE})},
    {"PropaneInside3.5", {{kPropane, 3.49}}, true, 0},
    {"PropaneAbove3.5", {{kPropane, 3.51}}, true, bits({PELORIX_RANGE_PROPANE})},
    {"ButanesInside1", {{kIsobutane, 0.5}, {kNButane, 0.49}}, true, 0},
    {"ButanesAbove1", {{kIsobutane, 0.5}, {kNButane, 0.51}}, true, bits({PELORIX_RANGE_BUTANES})},
    {"PentanesInside0.3", {{kIsopentane, 0.15}, {kNPentane, 0.149}}, true, 0},
    {"PentanesAbove0.3", {{kIsopentane, 0.15}, {kNPentane, 0.151}}, true, bits({PELORIX_RANGE_PENTANES})},
    {"HexanesPlusInside0.2", {{kNHexane, 0.1}, {kNDecane, 0.099}}, true, 0},
    {"HexanesPlusAbove0.2", {{kNHexane, 0.1}, {kNDecane, 0.101}}, true, bits({PELORIX_RANGE_HEXANES_PLUS})},
    {"HeliumInside0.2", {{kHelium, 0.199}}, true, 0},
    {"HeliumAbove0.2", {{kHelium, 0.201}}, true, bits({PELORIX_RANGE_HELIUM})},
    {"HydrogenInside10", {{kHydrogen, 9.99}}, true, 0},
    {"HydrogenAbove10", {{kHydrogen, 10.01}}, true, bits({PELORIX_RANGE_HYDROGEN})},
    {"CarbonMonoxideInside3", {{kCO, 2.99}}, true, 0},
    {"CarbonMonoxideAbove3", {{kCO, 3.01}}, true, bits({PELORIX_RANGE_CARBON_MONOXIDE})},
    {"WaterInside0.05", {{kWater, 0.049}}, true, 0},
    {"WaterAbove0.05", {{kWater, 0.051}}, true, bits({PELORIX_RANGE_WATER})},
    {"HydrogenSulfideInside0.02", {{kH2S, 0.019}}, true, 0},
    {"HydrogenSulfideAbove0.02", {{kH2S, 0.021}}, true, bits({PELORIX_RANGE_HYDROGEN_SULFIDE})},
    {"OxygenPresent", {{kOxygen, 0.001}}, true, bits({PELORIX_RANGE_OXYGEN})},
    {"ArgonPresent", {{kArgon, 0.001}}, true, bits({PELORIX_RANGE_ARGON})},
    // Sum tolerance 0.0001 of the whole, i.e. 0.01 mole percent.
    {"SumHighWithinTolerance", {{kMethane, 99.0}, {kNitrogen, 1.009}}, false, 0},
    {"SumHighBeyondTolerance", {{kMethane, 99.0}, {kNitrogen, 1.011}}, false, bits({PELORIX_RANGE_COMPOSITION_SUM})},
    {"SumLowWithinTolerance", {{kMethane, 99.0}, {kNitrogen, 0.991}}, false, 0},
    {"SumLowBeyondTolerance", {{kMethane, 99.0}, {kNitrogen, 0.989}}, false, bits({PELORIX_RANGE_COMPOSITION_SUM})},
    // A negative entry is invalid and below the component's range.
    {"NegativeNitrogen", {{kNitrogen, -0.001}, {kEthane, 0.001}}, true,
     bits({PELORIX_RANGE_COMPOSITION_INVALID, PELORIX_RANGE_NITROGEN})},
    {"NaNArgon", {{kArgon, kNaN}}, true,
     bits({PELORIX_RANGE_COMPOSITION_INVALID, PELORIX_RANGE_COMPOSITION_SUM, PELORIX_RANGE_ARGON})},
};

// Baseline gas record that raises no flag, so that a flag seen in a test comes from the field the
// test changed. Zeroed memory alone would not do: a status of 0, a zero dCv, a zero dSOS and a
// zero base pressure are each flagged.
NGParSTRUCT cleanGas() {
  NGParSTRUCT gas;
  std::memset(&gas, 0, sizeof gas);
  // A fraction of 1, whereas the flow record holds the same pure methane as 100 percent.
  gas.adMixture[kMethane] = 1.0;
  gas.lStatus = NORMAL;
  gas.dPb = 101325.0;
  gas.dTb = 293.15;
  gas.dPf = 1578100.0;
  gas.dTf = 288.15;
  gas.dCv = 1650.0;
  gas.dSOS = 430.0;
  return gas;
}

// Flow record as OFlowCal leaves it for a smooth 10-inch flange-tapped run.
FlowParSTRUCT cleanFlow() {
  FlowParSTRUCT flow;
  // Gives the fields not set below a defined value of zero before the record is handed to the
  // check.
  std::memset(&flow, 0, sizeof flow);
  flow.dNG_Compents[kMethane] = 100.0;
  flow.dPf = 1578100.0;
  flow.dTf = 288.15;
  flow.dPb_M = 101325.0;
  flow.dTb_M = 293.15;
  // Small against the flowing pressure: (1578100 − 12500) / 1578100 ≈ 0.992, well above the 0.75
  // limit on the pressure ratio.
  flow.dDp = 12500.0;
  flow.dPipeD = 259.37;
  flow.dOrificeD = 150.24;
  // Agrees with 150.24 / 259.37 ≈ 0.5792 but is stored separately, so changing a diameter in a
  // test leaves it as it is.
  flow.dBeta = 0.5792;
  // High enough to meet the Reynolds limit for flange tappings, 170 · 0.5792² · 259.37 ≈ 14800,
  // with room for the rows that change the pipe diameter or beta alone.
  flow.dRnPipe = 3.0e6;
  // Mode 0 selects the flange tapping rule; the orifice rows use 1 for corner and 2 for D and D/2
  // tappings.
  flow.dPtmode = 0;
  flow.dPipeType = 0;
  flow.dPipeMaterial = 2;
  flow.dOrificeMaterial = 9;
  return flow;
}

TEST(RangeCheck, CompositionFlagsOfGasRecordInMoleFractions) {
  for (const CompositionCase& c : kCompositionCases) {
    SCOPED_TRACE(c.name);
    NGParSTRUCT gas = cleanGas();
    const std::vector<double> pct = percentOf(c);
    // The gas record takes fractions, so the sum tolerance applies to values near 1: 99.0 and
    // 1.011 percent give 1.00011, which is off by 0.00011 and thus beyond 0.0001.
    for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) gas.adMixture[i] = pct[i] / 100.0;
    EXPECT_EQ(describe(RangeCheck_Gas(&gas)), describe(c.expected));
  }
}

TEST(RangeCheck, CompositionFlagsOfFlowRecordInMolePercent) {
  for (const CompositionCase& c : kCompositionCases) {
    SCOPED_TRACE(c.name);
    FlowParSTRUCT flow = cleanFlow();
    const std::vector<double> pct = percentOf(c);
    // Copied without scaling, since this record holds percent. The remaining fields come from
    // cleanFlow, so only composition flags can be expected.
    for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) flow.dNG_Compents[i] = pct[i];
    EXPECT_EQ(describe(RangeCheck_Flow(&flow)), describe(c.expected));
  }
}

// One pressure and temperature pair. The tests decide where it goes: kStateCases fills the flowing
// conditions, kBaseCases the base conditions.
struct StateCase {
  const char* name;
  double p_Pa, T_K;
  PelorixRangeFlags expected;
};

// Nominal range P_MIN..P_MAX, T_MIN..T_MAX and range of lowest uncertainty 0..12 MPa,
// 265..335 K; each bound is inclusive.
const StateCase kStateCases[] = {
    {"AtZeroPressure", 0.0, 288.15, 0},
    {"NegativePressure", -1.0, 288.15, bits({PELORIX_RANGE_PRESSURE, PELORIX_RANGE_PRESSURE_UNCERTAINTY})},
    {"At12MPa", 12.0e6, 288.15, 0},
    {"Above12MPa", 12.001e6, 288.15, bits({PELORIX_RANGE_PRESSURE_UNCERTAINTY})},
    {"AtPMax", 1.379e8, 288.15, bits({PELORIX_RANGE_PRESSURE_UNCERTAINTY})},
    {"AbovePMax", 1.3791e8, 288.15, bits({PELORIX_RANGE_PRESSURE, PELORIX_RANGE_PRESSURE_UNCERTAINTY})},
    {"PressureNaN", kNaN, 288.15, bits({PELORIX_RANGE_PRESSURE, PELORIX_RANGE_PRESSURE_UNCERTAINTY})},
    {"AtTMin", 1.0e6, 143.0, bits({PELORIX_RANGE_TEMPERATURE_UNCERTAINTY})},
    {"BelowTMin", 1.0e6, 142.99, bits({PELORIX_RANGE_TEMPERATURE, PELORIX_RANGE_TEMPERATURE_UNCERTAINTY})},
    {"At265K", 1.0e6, 265.0, 0},
    {"Below265K", 1.0e6, 264.99, bits({PELORIX_RANGE_TEMPERATURE_UNCERTAINTY})},
    {"At335K", 1.0e6, 335.0, 0},
    {"Above335K", 1.0e6, 335.01, bits({PELORIX_RANGE_TEMPERATURE_UNCERTAINTY})},
    {"AtTMax", 1.0e6, 473.15, bits({PELORIX_RANGE_TEMPERATURE_UNCERTAINTY})},
    {"AboveTMax", 1.0e6, 473.16, bits({PELORIX_RANGE_TEMPERATURE, PELORIX_RANGE_TEMPERATURE_UNCERTAINTY})},
    {"TemperatureNaN", 1.0e6, kNaN, bits({PELORIX_RANGE_TEMPERATURE, PELORIX_RANGE_TEMPERATURE_UNCERTAINTY})},
};

// Only the flowing pressure and temperature change; dCv and dSOS keep their positive baseline
// values, so no row expects the flag for a non-physical state.
TEST(RangeCheck, StateFlagsOfGasRecord) {
  for (const StateCase& c : kStateCases) {
    SCOPED_TRACE(c.name);
    NGParSTRUCT gas = cleanGas();
    gas.dPf = c.p_Pa;
    gas.dTf = c.T_K;
    EXPECT_EQ(describe(RangeCheck_Gas(&gas)), describe(c.expected));
  }
}

TEST(RangeCheck, StateFlagsOfFlowRecord) {
  for (const StateCase& c : kStateCases) {
    // Skips the rows with 0, −1 and NaN pressure. The negated form matters for NaN, which fails
    // the comparison and is therefore skipped too. The lowest pressure left is 1 MPa, where the
    // ratio is (1000000 − 12500) / 1000000 = 0.9875.
    if (!(c.p_Pa > 1.0e5)) continue;  // a lower pressure also fails the pressure ratio
    SCOPED_TRACE(c.name);
    FlowParSTRUCT flow = cleanFlow();
    flow.dPf = c.p_Pa;
    flow.dTf = c.T_K;
    EXPECT_EQ(describe(RangeCheck_Flow(&flow)), describe(c.expected));
  }
}

// Base conditions: the nominal range (pressure above 0) and the compressibility factor of air
// Z = 1 + p·B/(R·T), B = −0.12527 + 0.000591·T − 6.62e−7·T² [dm³/mol], p in MPa, which
// reaches 0 at 273.6 MPa for 293.15 K and at 49.6 MPa for 200 K.
const StateCase kBaseCases[] = {
    {"StandardConditions", 101325.0, 293.15, 0},
    {"SixtyFahrenheit", 101560.0, 288.7055555, 0},
    {"PressureZero", 0.0, 293.15, bits({PELORIX_RANGE_BASE_PRESSURE})},
    {"PressureNegative", -1.0, 293.15, bits({PELORIX_RANGE_BASE_PRESSURE})},
    {"PressureAtPMax", 1.379e8, 293.15, 0},
    {"PressureAbovePMax", 1.3791e8, 293.15, bits({PELORIX_RANGE_BASE_PRESSURE})},
    {"Pressure300MPa", 3.0e8, 293.15, bits({PELORIX_RANGE_BASE_PRESSURE, PELORIX_RANGE_BASE_AIR_COMPRESSIBILITY})},
    {"AirPositiveAt40MPa200K", 40.0e6, 200.0, 0},
    {"AirNegativeAt60MPa200K", 60.0e6, 200.0, bits({PELORIX_RANGE_BASE_AIR_COMPRESSIBILITY})},
    {"TemperatureAtTMin", 101325.0, 143.0, 0},
    {"TemperatureBelowTMin", 101325.0, 142.99, bits({PELORIX_RANGE_BASE_TEMPERATURE})},
    {"TemperatureAtTMax", 101325.0, 473.15, 0},
    {"TemperatureAboveTMax", 101325.0, 473.16, bits({PELORIX_RANGE_BASE_TEMPERATURE})},
    {"TemperatureZero", 101325.0, 0.0, bits({PELORIX_RANGE_BASE_TEMPERATURE, PELORIX_RANGE_BASE_AIR_COMPRESSIBILITY})},
    {"PressureNaN", kNaN, 293.15, bits({PELORIX_RANGE_BASE_PRESSURE, PELORIX_RANGE_BASE_AIR_COMPRESSIBILITY})},
    {"TemperatureNaN", 101325.0, kNaN, bits({PELORIX_RANGE_BASE_TEMPERATURE, PELORIX_RANGE_BASE_AIR_COMPRESSIBILITY})},
};

// Applies each row to the base conditions of both records and expects identical flags. The range
// and the air compressibility are flagged independently: at 200 K, B ≈ −0.03355, so Z ≈ 0.19 at 40
// MPa but ≈ −0.21 at 60 MPa, although both pressures lie within the nominal range.
TEST(RangeCheck, BaseConditionFlagsOfBothRecords) {
  for (const StateCase& c : kBaseCases) {
    SCOPED_TRACE(c.name);
    NGParSTRUCT gas = cleanGas();
    gas.dPb = c.p_Pa;
    gas.dTb = c.T_K;
    EXPECT_EQ(describe(RangeCheck_Gas(&gas)), describe(c.expected));
    FlowParSTRUCT flow = cleanFlow();
    flow.dPb_M = c.p_Pa;
    flow.dTb_M = c.T_K;
    EXPECT_EQ(describe(RangeCheck_Flow(&flow)), describe(c.expected));
  }
}

// Zero, negative and NaN results must all lead to the same single flag. The root of a negative
// squared speed of sound is NaN, which the last row reproduces with sqrt(-1.0).
TEST(RangeCheck, NonPhysicalFlowingState) {
  const struct {
    const char* name;
    double cv, sos;
    PelorixRangeFlags expected;
  } cases[] = {
      {"Physical", 1650.0, 430.0, 0},
      {"NegativeCv", -280.0, 430.0, bits({PELORIX_RANGE_NONPHYSICAL_STATE})},
      {"ZeroCv", 0.0, 430.0, bits({PELORIX_RANGE_NONPHYSICAL_STATE})},
      {"CvNaN", kNaN, 430.0, bits({PELORIX_RANGE_NONPHYSICAL_STATE})},
      {"ZeroSpeedOfSound", 1650.0, 0.0, bits({PELORIX_RANGE_NONPHYSICAL_STATE})},
      {"NegativeSquaredSpeedOfSound", 1650.0, std::sqrt(-1.0), bits({PELORIX_RANGE_NONPHYSICAL_STATE})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NGParSTRUCT gas = cleanGas();
    gas.dCv = c.cv;
    gas.dSOS = c.sos;
    EXPECT_EQ(describe(RangeCheck_Gas(&gas)), describe(c.expected));
  }
}

// The demonstration gas at 200 K and 31.6 MPa: the DETAIL equation gives cv ≈ −280 J/(kg·K)
// and a negative squared speed of sound there.
TEST(RangeCheck, EngineStateWithNegativeCvIsFlagged) {
  NGParSTRUCT gas = pelorix::sample::demonstrationGas(31.6e6, 200.0);
  SOS(&gas);
  // Guards the premise: if the calculation no longer gave a negative cv here, the expectation
  // below would prove nothing, so the test stops.
  ASSERT_LT(gas.dCv, 0.0);
  // Looks at one bit only, because 31.6 MPa and 200 K also lie outside the range of lowest
  // uncertainty and raise further flags.
  EXPECT_TRUE(RangeCheck_Gas(&gas) & PELORIX_RANGE_BIT(PELORIX_RANGE_NONPHYSICAL_STATE)) << describe(RangeCheck_Gas(&gas));
}

// A base pressure of 300 MPa gives a negative real relative density through the air
// compressibility; the calculation itself reports nothing.
TEST(RangeCheck, BasePressureBeyondTheAirCompressibilityIsFlagged) {
  NGParSTRUCT gas = pelorix::sample::demonstrationGas();
  gas.dPb = 300.0e6;
  Crit(&gas, 0.0);
  // Confirms that the base pressure really does spoil the result before the flags are examined;
  // dRD_Real is read only after Crit has run on the record.
  ASSERT_LT(gas.dRD_Real, 0.0);
  // Masks the result to the two flags of interest, so others raised by the calculated record do
  // not affect the comparison.
  EXPECT_EQ(RangeCheck_Gas(&gas) & bits({PELORIX_RANGE_BASE_PRESSURE, PELORIX_RANGE_BASE_AIR_COMPRESSIBILITY}),
            bits({PELORIX_RANGE_BASE_PRESSURE, PELORIX_RANGE_BASE_AIR_COMPRESSIBILITY}));
}

// Links each status to its flag and its wording. Status 0, MAX_DENSITY_IN_BRAKET_EXCEEDED and
// 12345 share the flag for an unknown status but have different texts, so flag and text are
// compared separately.
TEST(RangeCheck, StatusCodesInWords) {
  const struct {
    int32_t status;
    PelorixRangeFlags expected;
    const char* text;
  } cases[] = {
      {NORMAL, 0, "normal"},
      {MEMORY_ALLOCATION_ERROR, bits({PELORIX_RANGE_STATUS_MEMORY}), "memory allocation error"},
      {GENERAL_CALCULATION_FAILURE, bits({PELORIX_RANGE_STATUS_CALCULATION}), "general calculation failure"},
      {MAX_NUM_OF_ITERATIONS_EXCEEDED, bits({PELORIX_RANGE_STATUS_ITERATIONS}),
       "maximum number of iterations exceeded"},
      {NEGATIVE_DENSITY_DERIVATIVE, bits({PELORIX_RANGE_STATUS_DERIVATIVE}), "negative density derivative"},
      {FLOW_CALC_ERROR, bits({PELORIX_RANGE_STATUS_FLOW_CODE}), "flow calculation error"},
      {FLOW_CALC_DIEDAI_ERROR, bits({PELORIX_RANGE_STATUS_FLOW_ITERATION}), "flow calculation failed"},
      {0, bits({PELORIX_RANGE_STATUS_UNKNOWN}), "no density search has run"},
      {MAX_DENSITY_IN_BRAKET_EXCEEDED, bits({PELORIX_RANGE_STATUS_UNKNOWN}),
       "maximum density in bracketing exceeded"},
      {12345, bits({PELORIX_RANGE_STATUS_UNKNOWN}), "unknown status"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    NGParSTRUCT gas = cleanGas();
    gas.lStatus = c.status;
    EXPECT_EQ(describe(RangeCheck_Gas(&gas)), describe(c.expected));
    EXPECT_STREQ(RangeCheck_StatusText(c.status), c.text);
  }
}

struct OrificeCase {
  const char* name;
  // Edits a clean flow record in place. The lambdas in the table capture nothing, which is what
  // lets them convert to a plain function pointer.
  void (*change)(FlowParSTRUCT&);
  PelorixRangeFlags expected;
};

// ISO 5167-2 limits of orifice plates and the code tables of the flow record.
const OrificeCase kOrificeCases[] = {
    {"CleanRun", [](FlowParSTRUCT&) {}, 0},
    {"BoreAt12.5mm", [](FlowParSTRUCT& f) { f.dOrificeD = 12.5; }, 0},
    {"BoreBelow12.5mm", [](FlowParSTRUCT& f) { f.dOrificeD = 12.49; }, bits({PELORIX_RANGE_BORE})},
    {"PipeAt50mm", [](FlowParSTRUCT& f) { f.dPipeD = 50.0; }, 0},
    {"PipeBelow50mm", [](FlowParSTRUCT& f) { f.dPipeD = 49.99; }, bits({PELORIX_RANGE_PIPE_DIAMETER})},
    {"PipeAt1000mm", [](FlowParSTRUCT& f) { f.dPipeD = 1000.0; }, 0},
    {"PipeAbove1000mm", [](FlowParSTRUCT& f) { f.dPipeD = 1000.01; }, bits({PELORIX_RANGE_PIPE_DIAMETER})},
    {"BetaAt0.1", [](FlowParSTRUCT& f) { f.dBeta = 0.1; }, 0},
    {"BetaBelow0.1", [](FlowParSTRUCT& f) { f.dBeta = 0.0999; }, bits({PELORIX_RANGE_BETA})},
    {"BetaAt0.75", [](FlowParSTRUCT& f) { f.dBeta = 0.75; }, 0},
    {"BetaAbove0.75", [](FlowParSTRUCT& f) { f.dBeta = 0.7501; }, bits({PELORIX_RANGE_BETA})},
    // Flange tappings: Re_D >= 5000 and >= 170·β²·D; 170 · 0.2² · 100 = 680.
    {"FlangeReynoldsAt5000", [](FlowParSTRUCT& f) { f.dBeta = 0.2; f.dPipeD = 100.0; f.dRnPipe = 5000.0; }, 0},
    {"FlangeReynoldsBelow5000", [](FlowParSTRUCT& f) { f.dBeta = 0.2; f.dPipeD = 100.0; f.dRnPipe = 4999.0; },
     bits({PELORIX_RANGE_REYNOLDS})},
    // 170 · 0.5² · 200 = 8500.
    {"FlangeReynoldsAt170Beta2D", [](FlowParSTRUCT& f) { f.dBeta = 0.5; f.dPipeD = 200.0; f.dRnPipe = 8500.0; }, 0},
    {"FlangeReynoldsBelow170Beta2D",
     [](FlowParSTRUCT& f) { f.dBeta = 0.5; f.dPipeD = 200.0; f.dRnPipe = 8499.0; }, bits({PELORIX_RANGE_REYNOLDS})},
    // Corner and D and D/2 tappings: Re_D >= 5000 up to β = 0.56, >= 16000·β² above.
    {"CornerReynoldsAt5000Beta0.56", [](FlowParSTRUCT& f) { f.dPtmode = 1; f.dBeta = 0.56; f.dRnPipe = 5000.0; }, 0},
    {"CornerReynoldsBelow5000Beta0.56",
     [](FlowParSTRUCT& f) { f.dPtmode = 1; f.dBeta = 0.56; f.dRnPipe = 4999.0; }, bits({PELORIX_RANGE_REYNOLDS})},
    // 16000 · 0.6² = 5760.
    {"CornerReynoldsAt16000Beta2", [](FlowParSTRUCT& f) { f.dPtmode = 1; f.dBeta = 0.6; f.dRnPipe = 5760.0; }, 0},
    {"CornerReynoldsBelow16000Beta2",
     [](FlowParSTRUCT& f) { f.dPtmode = 1; f.dBeta = 0.6; f.dRnPipe = 5759.0; }, bits({PELORIX_RANGE_REYNOLDS})},
    // 16000 · 0.7² = 7840.
    {"DD2ReynoldsAt16000Beta2", [](FlowParSTRUCT& f) { f.dPtmode = 2; f.dBeta = 0.7; f.dRnPipe = 7840.0; }, 0},
    {"DD2ReynoldsBelow16000Beta2",
     [](FlowParSTRUCT& f) { f.dPtmode = 2; f.dBeta = 0.7; f.dRnPipe = 7839.0; }, bits({PELORIX_RANGE_REYNOLDS})},
    {"ReynoldsNaN", [](FlowParSTRUCT& f) { f.dRnPipe = kNaN; }, bits({PELORIX_RANGE_REYNOLDS})},
    // p2/p1 = (1578100 − 394525) / 1578100 = 0.75.
    {"PressureRatioAt0.75", [](FlowParSTRUCT& f) { f.dDp = 394525.0; }, 0},
    {"PressureRatioBelow0.75", [](FlowParSTRUCT& f) { f.dDp = 394526.0; }, bits({PELORIX_RANGE_PRESSURE_RATIO})},
    {"TappingMode2", [](FlowParSTRUCT& f) { f.dPtmode = 2; }, 0},
    {"TappingMode3", [](FlowParSTRUCT& f) { f.dPtmode = 3; }, bits({PELORIX_RANGE_TAPPING_MODE})},
    {"TappingModeNegative", [](FlowParSTRUCT& f) { f.dPtmode = -1; }, bits({PELORIX_RANGE_TAPPING_MODE})},
    {"PipeType11", [](FlowParSTRUCT& f) { f.dPipeType = 11; }, 0},
    {"PipeType12", [](FlowParSTRUCT& f) { f.dPipeType = 12; }, bits({PELORIX_RANGE_PIPE_TYPE})},
    {"PipeTypeNegative", [](FlowParSTRUCT& f) { f.dPipeType = -1; }, bits({PELORIX_RANGE_PIPE_TYPE})},
    {"PipeMaterial14", [](FlowParSTRUCT& f) { f.dPipeMaterial = 14; }, 0},
    {"PipeMaterial15", [](FlowParSTRUCT& f) { f.dPipeMaterial = 15; }, bits({PELORIX_RANGE_PIPE_MATERIAL})},
    {"PipeMaterialNegative", [](FlowParSTRUCT& f) { f.dPipeMaterial = -1; }, bits({PELORIX_RANGE_PIPE_MATERIAL})},
    {"OrificeMaterial0", [](FlowParSTRUCT& f) { f.dOrificeMaterial = 0; }, 0},
    {"OrificeMaterial15", [](FlowParSTRUCT& f) { f.dOrificeMaterial = 15; }, bits({PELORIX_RANGE_ORIFICE_MATERIAL})},
    {"OrificeMaterialNegative",
     [](FlowParSTRUCT& f) { f.dOrificeMaterial = -1; }, bits({PELORIX_RANGE_ORIFICE_MATERIAL})},
};

// Derived fields are not updated after a change, so a row tests one limit at a time. A bore of
// 12.49 mm in the 259.37 mm pipe would mean a beta of about 0.048, yet only the bore flag is
// expected because dBeta still holds 0.5792. Rows on the Reynolds limits therefore set dBeta, and
// where needed dPipeD, themselves.
TEST(RangeCheck, OrificeFlagsOfFlowRecord) {
  for (const OrificeCase& c : kOrificeCases) {
    SCOPED_TRACE(c.name);
    FlowParSTRUCT flow = cleanFlow();
    c.change(flow);
    EXPECT_EQ(describe(RangeCheck_Flow(&flow)), describe(c.expected));
  }
}

TEST(RangeCheck, EveryFlagHasItsOwnCodeAndAMessage) {
  std::set<std::string> codes;
  for (int f = 0; f < PELORIX_RANGE_FLAG_COUNT; ++f) {
    // Fatal on null, because the lines below pass these pointers to strlen and std::string, which
    // both require a valid string.
    ASSERT_NE(RangeCheck_FlagCode(f), nullptr) << f;
    ASSERT_NE(RangeCheck_FlagMessage(f), nullptr) << f;
    EXPECT_GT(std::strlen(RangeCheck_FlagMessage(f)), 10u) << f;
    // insert reports false in second when the code is already in the set, so a duplicate is caught
    // at the later of the two flags.
    EXPECT_TRUE(codes.insert(RangeCheck_FlagCode(f)).second) << RangeCheck_FlagCode(f);
  }
  // The count is the first number past the last flag; together with −1 below, this checks that
  // numbers outside the valid range yield null on either side.
  EXPECT_EQ(RangeCheck_FlagCode(PELORIX_RANGE_FLAG_COUNT), nullptr);
  EXPECT_EQ(RangeCheck_FlagMessage(-1), nullptr);
  // Leaving the range of lowest uncertainty does not make a result doubtful; leaving the nominal
  // range, as in the last expectation, does.
  EXPECT_EQ(RangeCheck_FlagDoubtful(PELORIX_RANGE_PRESSURE_UNCERTAINTY), 0);
  EXPECT_EQ(RangeCheck_FlagDoubtful(PELORIX_RANGE_TEMPERATURE_UNCERTAINTY), 0);
  EXPECT_EQ(RangeCheck_FlagDoubtful(PELORIX_RANGE_PRESSURE), 1);
}

// The demonstration meter run, calculated by OFlowCal, lies inside every range.
TEST(RangeCheck, DemonstrationRunRaisesNoFlag) {
  FlowParSTRUCT flow = pelorix::sample::demonstrationRun();
  NGParSTRUCT gas = pelorix::sample::freshGasRecord();

  // Has to run before the checks, which judge calculated values such as the status, dCv and dSOS.
  // A gas record whose status is still 0 would be flagged.
  OFlowCal(&flow, &gas);

  // The text describe gives for an empty set, so any flag at all fails the test and is named in
  // the output.
  EXPECT_EQ(describe(RangeCheck_Flow(&flow)), "(none)");
  EXPECT_EQ(describe(RangeCheck_Gas(&gas)), "(none)");
}

}  // namespace
