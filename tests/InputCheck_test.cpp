// The C interface of the input checks: bad flow and gas records and the faults they are
// refused for, field by field, in the program's words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "InputCheck.h"
#include "support/samples.h"

namespace {

using Faults = std::vector<std::pair<std::string, std::string>>;

// Runs one check on one record and returns its faults as (field, message) pairs in the order
// reported, so that a case compares them with a single ==. The record type and the check are
// template parameters, which lets InputCheck_Flow and InputCheck_Gas share this helper.
template <class Record, class Check>
Faults faultsOf(const Record& record, Check check) {
  PelorixFieldError errors[8];
  // The return value counts the faults found, not those stored, so it may exceed the capacity of 8
  // passed here; a null record gives -1.
  const int n = check(&record, errors, 8);
  // An ASSERT_ macro returns void and would not compile in a function that returns a value, so a
  // negative count is recorded and the code below has to cope with it: the loop then runs zero
  // times.
  EXPECT_GE(n, 0);
  Faults out;
  // Bounded by 8 as well as by n, since with nine faults a ninth read would run past the array.
  for (int k = 0; k < n && k < 8; ++k) out.emplace_back(errors[k].szField, errors[k].szMessage);
  // Nine faults would leave eight pairs here and fail, instead of passing for a complete list.
  EXPECT_EQ(static_cast<std::size_t>(n), out.size()) << "more faults than the buffer holds";
  return out;
}

// Tail of the message for an unknown reference code, the same for flow and gas records. The
// comparisons are exact, so a new code or name in the message must be added here too.
const char* const kReferences = "(codes 0, 1, 2, 3; names 20C, 15C, 0C, 60F, 60F-14.73psia, 60F-14.696psia)";

// Each row spoils a valid run and names the complete list of faults, so an extra fault fails the
// row as surely as a missing one. Rows with an empty list show values that are accepted or not
// read, such as a NaN dPatm once dPfType is 1.
TEST(InputCheck, FlowRecordsRefusedFieldByField) {
  const struct {
    const char* what;
    std::function<void(FlowParSTRUCT&)> change;
    Faults want;
  } cases[] = {
      {"the demonstration run", [](FlowParSTRUCT&) {}, {}},
      {"pipe type", [](FlowParSTRUCT& f) { f.dPipeType = 12; }, {{"dPipeType", "'12' is no pipe type (0 to 11, see --help)"}}},
      {"tapping mode", [](FlowParSTRUCT& f) { f.dPtmode = 3; },
       {{"dPtmode", "'3' is no tapping mode (0 flange, 1 corner, 2 D and D/2)"}}},
      {"reference code", [](FlowParSTRUCT& f) { f.dCbtj = 5; },
       {{"dCbtj", std::string("'5' is no reference condition ") + kReferences}}},
      {"material", [](FlowParSTRUCT& f) { f.dOrificeMaterial = -1; },
       {{"dOrificeMaterial", "'-1' is no material (0 to 14, see --help)"}}},
      {"no differential pressure", [](FlowParSTRUCT& f) { f.dDp = 0.0; }, {{"dDp", "must be above zero"}}},
      {"differential above the static pressure", [](FlowParSTRUCT& f) { f.dDp = 2000.0; },
       {{"dDp", "must be below the absolute static pressure (1578100 Pa)"}}},
      {"bore wider than the pipe", [](FlowParSTRUCT& f) { f.dOrificeD = 300.0; },
       {{"dOrificeD", "the bore (300 mm) is not smaller than the pipe (259.38 mm)"}}},
      {"bore rounding to nothing", [](FlowParSTRUCT& f) { f.dOrificeD = 0.004; },
       {{"dOrificeD", "rounds to 0 mm (the calculation keeps 2 decimals)"}}},
      {"both diameters zero", [](FlowParSTRUCT& f) { f.dOrificeD = f.dPipeD = 0.0; },
       {{"dOrificeD", "must be above zero"}, {"dPipeD", "must be above zero"}}},
      {"temperature below absolute zero", [](FlowParSTRUCT& f) { f.dTf = -300.0; },
       {{"dTf", "'-300' is below absolute zero"}}},
      {"temperature at absolute zero", [](FlowParSTRUCT& f) { f.dTf = -273.15; },
       {{"dTf", "must be above absolute zero"}}},
      {"gauge pressure below vacuum", [](FlowParSTRUCT& f) { f.dPf = -2.0; },
       {{"dPf", "absolute pressure dPf + dPatm must be above zero"}}},
      {"absolute pressure zero", [](FlowParSTRUCT& f) { f.dPfType = 1; f.dPf = 0.0; },
       {{"dPf", "absolute pressure must be above zero"}}},
      {"atmosphere not a number", [](FlowParSTRUCT& f) { f.dPatm = std::nan(""); }, {{"dPatm", "not a finite number"}}},
      {"atmosphere unread for an absolute pressure", [](FlowParSTRUCT& f) { f.dPfType = 1; f.dPatm = std::nan(""); }, {}},
      {"base state unread for code 0", [](FlowParSTRUCT& f) { f.dPb_M = std::nan(""); f.dTb_M = -1.0; }, {}},
      {"base state of code 3", [](FlowParSTRUCT& f) { f.dCbtj = 3; f.dPb_M = 0.0; f.dTb_M = 288.15; },
       {{"dPb_M", "must be above zero"}}},
      {"pressure infinite", [](FlowParSTRUCT& f) { f.dPf = INFINITY; }, {{"dPf", "not a finite number"}}},
      {"composition off by 10 %", [](FlowParSTRUCT& f) { f.dNG_Compents[0] += 10.0; },
       {{"dNG_Compents", "the components sum to 110 %, not 100 % (--normalize scales them)"}}},
      {"composition in fractions",
       [](FlowParSTRUCT& f) {
         // Scaling every component alike keeps the proportions and brings the sum from 100 to 1,
         // which selects the hint about mole fractions instead of the plain wrong-sum message.
         for (double& x : f.dNG_Compents) x /= 100.0;
       },
       {{"dNG_Compents", "the components sum to 1 %: these look like mole fractions, but mole percent is expected "
                         "(multiply by 100)"}}},
      {"negative component", [](FlowParSTRUCT& f) { f.dNG_Compents[1] = -0.68; f.dNG_Compents[0] += 1.36; },
       {{"dNG_Compents.nitrogen", "a mole fraction must not be negative"}}},
      {"no gas at all", [](FlowParSTRUCT& f) { std::memset(f.dNG_Compents, 0, sizeof f.dNG_Compents); },
       {{"dNG_Compents", "the components sum to 0"}}},
  };
  for (const auto& c : cases) {
    // All rows fail at the same source line, so the trace is what tells which one it was.
    SCOPED_TRACE(c.what);
    // A fresh record for each row keeps one row's change out of the next.
    FlowParSTRUCT f = pelorix::sample::demonstrationRun();
    c.change(f);
    EXPECT_EQ(faultsOf(f, InputCheck_Flow), c.want);
  }
}

// The units differ from the flow record: temperatures are in kelvin, so -1.5 is already below
// absolute zero, and the mixture is in fractions, so adding 0.1 gives 110 %. Codes 0 and 1 fix the
// base state and a differing one is a fault, while code 3 takes the record's own. An unknown code
// is reported alone, without a complaint about dTb.
TEST(InputCheck, GasRecordsRefusedFieldByField) {
  const struct {
    const char* what;
    std::function<void(NGParSTRUCT&)> change;
    Faults want;
  } cases[] = {
      {"the demonstration gas", [](NGParSTRUCT&) {}, {}},
      {"base pressure not that of code 0", [](NGParSTRUCT& g) { g.dPb = 0.0; },
       {{"dPb", "reference condition 0 fixes the base pressure at 101325 Pa"}}},
      {"base temperature not that of code 1", [](NGParSTRUCT& g) { g.dCbtj = 1; },
       {{"dTb", "reference condition 1 fixes the base temperature at 288.15 K"}}},
      {"base state of code 3", [](NGParSTRUCT& g) { g.dCbtj = 3; g.dPb = 0.0; }, {{"dPb", "must be above zero"}}},
      {"reference code beside a base state of no code", [](NGParSTRUCT& g) { g.dCbtj = 4; g.dTb = 288.7; },
       {{"dCbtj", std::string("'4' is no reference condition ") + kReferences}}},
      {"no flowing pressure", [](NGParSTRUCT& g) { g.dPf = 0.0; }, {{"dPf", "must be above zero"}}},
      {"flowing temperature zero", [](NGParSTRUCT& g) { g.dTf = 0.0; }, {{"dTf", "must be above absolute zero"}}},
      {"flowing temperature below zero", [](NGParSTRUCT& g) { g.dTf = -1.5; },
       {{"dTf", "'-1.5' is below absolute zero"}}},
      {"temperature not a number", [](NGParSTRUCT& g) { g.dTf = std::nan(""); }, {{"dTf", "not a finite number"}}},
      {"fractions off by 10 %", [](NGParSTRUCT& g) { g.adMixture[0] += 0.1; },
       {{"adMixture", "the components sum to 110 %, not 100 % (--normalize scales them)"}}},
      {"negative fraction", [](NGParSTRUCT& g) { g.adMixture[20] = -0.001; },
       {{"adMixture.argon", "a mole fraction must not be negative"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NGParSTRUCT g = pelorix::sample::demonstrationGas();
    c.change(g);
    EXPECT_EQ(faultsOf(g, InputCheck_Gas), c.want);
  }
}

TEST(InputCheck, CallerBufferCountAndCut) {
  FlowParSTRUCT f = pelorix::sample::demonstrationRun();
  // Three independent faults, set in another order than they are reported: dPipeType is assigned
  // first, yet dPtmode comes out first.
  f.dPipeType = 12;
  f.dPtmode = 7;
  f.dDp = -1.0;
  EXPECT_EQ(InputCheck_Flow(&f, nullptr, 0), 3);  // counted only

  // Two slots, of which the next call is told of only one; the second stands guard behind the
  // capacity.
  PelorixFieldError one[2];
  std::memset(one, 'x', sizeof one);
  // The count stays 3 although one fault is stored, so a caller must read no more than the smaller
  // of count and capacity.
  EXPECT_EQ(InputCheck_Flow(&f, one, 1), 3);
  EXPECT_STREQ(one[0].szField, "dPtmode");  // in the order of the record's fields
  EXPECT_EQ(one[1].szField[0], 'x') << "wrote past the capacity";

  // A null record gives -1, distinct from the 0 of a record without faults.
  EXPECT_EQ(InputCheck_Flow(nullptr, one, 2), -1);
  EXPECT_EQ(InputCheck_Gas(nullptr, one, 2), -1);

  // A code's message quotes the value: the longest fits and ends with its NUL.
  f = pelorix::sample::demonstrationRun();
  // The smallest 32-bit int, written as a difference because 2147483648 itself does not fit an
  // int. With its sign it takes 11 characters, the longest such a value can print.
  f.dCbtj = -2147483647 - 1;
  // Fatal on failure, since without a new fault one[0] would still hold the text of an earlier
  // call.
  ASSERT_EQ(InputCheck_Flow(&f, one, 2), 1);
  EXPECT_EQ(std::string(one[0].szMessage), std::string("'-2147483648' is no reference condition ") + kReferences);
  EXPECT_LT(std::strlen(one[0].szMessage), sizeof one[0].szMessage);
}

}  // namespace
