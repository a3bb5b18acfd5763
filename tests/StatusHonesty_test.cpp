// A status of 9000 (NORMAL) stands only beside results that are finite and physical: after
// SOS and Crit every result of the gas record is a finite number, cv is above zero and so is
// the squared speed of sound; after OFlowCal the same holds for the flow record as well.
// Otherwise the status names the failure, and the results themselves are what the
// calculation gave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FlowCal.h"
#include "NGCal.h"
#include "PelorixMethods.h"
#include "reference/aga8_check_values.h"
#include "support/samples.h"

namespace {

using pelorix::sample::demonstrationGas;
using pelorix::sample::demonstrationRun;
using pelorix::sample::freshGasRecord;

// Name of the first result of the gas record that is not finite or not physical; "" if none.
std::string badGasResult(const NGParSTRUCT& g, bool withHeatingValues) {
  const struct {
    const char* name;
    double v;
  } fields[] = {{"dMrx", g.dMrx}, {"dZb", g.dZb},         {"dZf", g.dZf},     {"dFpv", g.dFpv},
                {"dDb", g.dDb},   {"dDf", g.dDf},         {"dRhob", g.dRhob}, {"dRhof", g.dRhof},
                {"dRD_Ideal", g.dRD_Ideal}, {"dRD_Real", g.dRD_Real}, {"dHo", g.dHo}, {"dH", g.dH},
                {"dS", g.dS},     {"dCpi", g.dCpi},       {"dCp", g.dCp},     {"dCv", g.dCv},
                {"dk", g.dk},     {"dKappa", g.dKappa},   {"dSOS", g.dSOS},   {"dCstar", g.dCstar},
                {"dHhvMol", withHeatingValues ? g.dHhvMol : 0.0},
                {"dLhvMol", withHeatingValues ? g.dLhvMol : 0.0}};
  for (const auto& f : fields)
    if (!std::isfinite(f.v)) return std::string(f.name) + " not finite";
  if (!(g.dCv > 0.0)) return "dCv not above zero";
  if (!(g.dSOS > 0.0)) return "squared speed of sound not above zero";
  return "";
}

std::string badFlowResult(const FlowParSTRUCT& f) {
  const struct {
    const char* name;
    double v;
  } fields[] = {{"dFpv", f.dFpv},   {"dOrificeD", f.dOrificeD}, {"dPipeD", f.dPipeD}, {"dBeta", f.dBeta},
                {"dE", f.dE},       {"dFG", f.dFG},             {"dFT", f.dFT},       {"dKappa", f.dKappa},
                {"dDViscosity", f.dDViscosity}, {"dDExpCoefficient", f.dDExpCoefficient},
                {"dRnPipe", f.dRnPipe}, {"dRoughNessPipe", f.dRoughNessPipe}, {"dCd", f.dCd},
                {"dVFlowb", f.dVFlowb}, {"dVFlowf", f.dVFlowf}, {"dMFlowb", f.dMFlowb},
                {"dEFlowb", f.dEFlowb}, {"dVelocityFlow", f.dVelocityFlow}};
  for (const auto& x : fields)
    if (!std::isfinite(x.v)) return std::string(x.name) + " not finite";
  return "";
}

// The demonstration gas at 200 K and 31.6 MPa: the DETAIL equation itself gives a negative cv
// (about −280 J/(kg·K)) and a negative squared speed of sound there.
// SOS reports 9003; Crit may name the failure of its throat search instead (9005: the search
// left the region where the pressure rises with density).
TEST(StatusHonesty, NegativeCvIsACalculationFailure) {
  const struct {
    const char* name;
    std::function<void(NGParSTRUCT*)> call;
    std::vector<int32_t> statuses;
  } entries[] = {
      {"SOS", [](NGParSTRUCT* g) { SOS(g); }, {GENERAL_CALCULATION_FAILURE}},
      {"Crit", [](NGParSTRUCT* g) { Crit(g, 0.0); }, {GENERAL_CALCULATION_FAILURE, NEGATIVE_DENSITY_DERIVATIVE}}};
  for (const auto& e : entries) {
    SCOPED_TRACE(e.name);
    NGParSTRUCT gas = demonstrationGas(31.6e6, 200.0);
    e.call(&gas);
    EXPECT_NEAR(gas.dCv, -280.0, 0.5);  // the result itself is left as the equation gives it
    EXPECT_TRUE(std::isnan(gas.dSOS));
    EXPECT_NE(std::find(e.statuses.begin(), e.statuses.end(), gas.lStatus), e.statuses.end()) << gas.lStatus;
  }
}

// Over a grid of states beyond the normal range (150 to 450 K, 0.1 to 61 MPa) some results
// come out not finite or not physical; wherever the status is 9000 none does, after SOS, Crit
// and the exact properties and C* of GasCal alike.
TEST(StatusHonesty, GridOfStatesNeverPairsNormalWithABadResult) {
  const double* gases[] = {pelorix::sample::kDemoPercent, aga8ref::kGulfCoast.x};
  const double scale[] = {0.01, 1.0};  // percent, fractions
  int failures = 0;
  for (int k = 0; k < 2; ++k) {
    for (double T = 150.0; T <= 450.0; T += 50.0) {
      for (double p = 1.0e5; p <= 6.2e7; p *= 2.5) {
        NGParSTRUCT sos = demonstrationGas(p, T);
        for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) sos.adMixture[i] = gases[k][i] * scale[k];
        NGParSTRUCT crit = sos;
        NGParSTRUCT exact = sos;
        SOS(&sos);
        Crit(&crit, 0.0);
        const int returned = GasCal(&exact, 0.0, PelorixMethods{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL}, nullptr);
        const std::string where = " at " + std::to_string(T) + " K, " + std::to_string(p) + " Pa, gas " + std::to_string(k);
        if (sos.lStatus == NORMAL) {
          EXPECT_EQ(badGasResult(sos, false), "") << "SOS" << where;
        }
        if (crit.lStatus == NORMAL) {
          EXPECT_EQ(badGasResult(crit, true), "") << "Crit" << where;
        }
        EXPECT_EQ(returned, exact.lStatus) << "GasCal" << where;
        if (exact.lStatus == NORMAL) {
          EXPECT_EQ(badGasResult(exact, true), "") << "GasCal" << where;
        }
        failures += (sos.lStatus != NORMAL) + (crit.lStatus != NORMAL) + (exact.lStatus != NORMAL);
      }
    }
  }
  EXPECT_GT(failures, 0);  // the grid reaches states where the calculation fails
}

struct FlowCase {
  const char* name;
  void (*change)(FlowParSTRUCT&);
  int32_t status;
};

// The orifice calculation reports what it could not compute in the gas record: 9007 for a
// code it does not know, 9008 for a flow that is not a finite number.
const FlowCase kFlowCases[] = {
    {"DemonstrationRun", [](FlowParSTRUCT&) {}, NORMAL},
    // A bore below 0.005 mm is rounded to 0 mm: β = 0 and no flow.
    {"BoreRoundedToZero", [](FlowParSTRUCT& f) { f.dOrificeD = 0.004; }, FLOW_CALC_DIEDAI_ERROR},
    {"PipeRoundedToZero", [](FlowParSTRUCT& f) { f.dPipeD = 0.004; }, FLOW_CALC_DIEDAI_ERROR},
    // β > 1: 1 − β⁴ < 0 under the root.
    {"BoreLargerThanPipe", [](FlowParSTRUCT& f) { f.dOrificeD = 300.0; }, FLOW_CALC_DIEDAI_ERROR},
    // Δp above the absolute static pressure (0.2 + 0.0981 MPa): the expansibility factor is
    // not a number.
    {"DifferentialAboveStatic", [](FlowParSTRUCT& f) { f.dPf = 0.2; f.dDp = 400.0; }, FLOW_CALC_DIEDAI_ERROR},
    {"UnknownTappingMode", [](FlowParSTRUCT& f) { f.dPtmode = 7; }, FLOW_CALC_ERROR},
    {"UnknownPipeType", [](FlowParSTRUCT& f) { f.dPipeType = 20; }, FLOW_CALC_ERROR},
    {"UnknownPipeMaterial", [](FlowParSTRUCT& f) { f.dPipeMaterial = 99; }, FLOW_CALC_ERROR},
    {"UnknownOrificeMaterial", [](FlowParSTRUCT& f) { f.dOrificeMaterial = -1; }, FLOW_CALC_ERROR},
    // An unknown code beside a flow that is not finite: the code is named.
    {"UnknownTappingModeAndNoBore", [](FlowParSTRUCT& f) { f.dPtmode = 7; f.dOrificeD = 0.004; }, FLOW_CALC_ERROR},
};

TEST(StatusHonesty, OrificeFlowReportsWhatItCouldNotCompute) {
  for (const FlowCase& c : kFlowCases) {
    SCOPED_TRACE(c.name);
    FlowParSTRUCT flow = demonstrationRun();
    c.change(flow);
    FlowParSTRUCT exactFlow = flow;
    NGParSTRUCT gas = freshGasRecord();
    NGParSTRUCT exactGas = freshGasRecord();
    testing::internal::CaptureStderr();  // the diagnostics of unknown codes
    OFlowCal(&flow, &gas);
    const int returned = OrificeCal(&exactFlow, &exactGas, PelorixMethods{PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL});
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gas.lStatus, c.status);
    EXPECT_EQ(exactGas.lStatus, c.status) << "OrificeCal";
    EXPECT_EQ(returned, exactGas.lStatus) << "OrificeCal";
    if (gas.lStatus == NORMAL) {
      EXPECT_EQ(badFlowResult(flow), "");
      EXPECT_EQ(badGasResult(gas, true), "");
    }
  }
}

// A failure of the gas calculation keeps its own code: reference condition 3 with a base
// pressure of 0 fails the base-state density search, and the flows divide by the base
// pressure.
TEST(StatusHonesty, GasFailureKeepsItsCodeInTheOrificeFlow) {
  FlowParSTRUCT flow = demonstrationRun();
  flow.dCbtj = 3;
  flow.dPb_M = 0.0;
  flow.dTb_M = 293.15;
  NGParSTRUCT gas = freshGasRecord();
  gas.dPb = 0.0;
  gas.dTb = 293.15;
  OFlowCal(&flow, &gas);
  EXPECT_NE(badFlowResult(flow), "");
  EXPECT_NE(gas.lStatus, NORMAL);
  EXPECT_NE(gas.lStatus, FLOW_CALC_DIEDAI_ERROR);
}

// A record zeroed and given the same gas and state, with the force flag cleared, on an engine
// that has just calculated that gas: the engine skips what it takes as known and leaves C*
// not a number, which must not pass as normal.
TEST(StatusHonesty, ZeroedRecordWithFlagClearedIsNoSuccess) {
  NGParSTRUCT first = demonstrationGas();
  Crit(&first, 0.0);
  ASSERT_EQ(first.lStatus, NORMAL);
  NGParSTRUCT zeroed = demonstrationGas();
  zeroed.bForceUpdate = 0;
  Crit(&zeroed, 0.0);
  if (zeroed.lStatus == NORMAL) {
    EXPECT_EQ(badGasResult(zeroed, true), "");
  }
}

}  // namespace
