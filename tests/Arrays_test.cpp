// The array entry points against the same number of single calls in the order of the arrays,
// each side on a fresh thread (a fresh gas state): records, statuses, throats and range flags
// bit for bit, for every choice of methods, failing states and bad compositions included.
#include "PelorixArrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "RangeCheck.h"
#include "support/samples.h"

namespace {

using pelorix::sample::demonstrationGas;
using pelorix::sample::sameRecord;

// Runs the same inputs through GasCalStates, GasCalRecords and OrificeCalRecords and through loops
// of GasCal or OrificeCal, then compares what both sides wrote. The three comparison tests repeat
// this for each entry here, on records built once and copied for each side, because the calls
// write into them. The count returned by an array call must equal the number of NORMAL statuses
// among the single calls. The last test covers refused arguments and empty arrays instead.
const PelorixMethods kMethods[] = {
    {PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL},
    {PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_EXACT, PELORIX_EOS_DETAIL},
    {PELORIX_PROPERTIES_EXACT, PELORIX_CSTAR_SEARCH, PELORIX_EOS_DETAIL},
    {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL},
    {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_SEARCH, PELORIX_EOS_DETAIL},
    {7, PELORIX_CSTAR_NONE, PELORIX_EOS_DETAIL},  // unknown
};

// Joins before returning, so a body may capture the caller's locals by reference and its results
// can be read straight afterwards.
void onFreshThread(const std::function<void()>& body) { std::thread(body).join(); }

// The doubles are gathered into arrays so that padding in the structure is not compared. Comparing
// bytes makes two NaNs of the same bits equal, which == would not, and tells 0.0 from -0.0.
bool sameThroat(const PelorixThroat& a, const PelorixThroat& b) {
  const double x[] = {a.dP, a.dT, a.dD, a.dRho, a.dW}, y[] = {b.dP, b.dT, b.dD, b.dRho, b.dW};
  return std::memcmp(x, y, sizeof x) == 0 && a.iSteps == b.iSteps;
}

// States of one gas: ordinary ones, repeats, a temperature within the run's tolerance of the
// last, and states where the density search or the equation fails or the input is no number.
struct States {
  // Parallel arrays of equal length; the test takes its count from p alone.
  std::vector<double> p, T, v;
};
States states() {
  States s;
  for (int i = 0; i < 40; ++i) {
    // 7 and 11 share no factor with 40, so each pressure and each temperature occurs once, in a
    // scattered order. Pressures span 0.5 to 14.93 MPa and temperatures 250 to 347.5 K; i = 1
    // gives 3.09 MPa and 277.5 K.
    s.p.push_back(0.5e6 + 0.37e6 * ((i * 7) % 40));
    s.T.push_back(250.0 + 2.5 * ((i * 11) % 40));
    s.v.push_back(i % 3 == 0 ? 0.0 : 5.0 * i);
  }
  // Order matters here: the repeat and the temperature 0.0004 K higher must directly follow the
  // state they are compared with. With the 40 above this makes 52 states.
  const double extra[][2] = {{5e6, 300.0},  {5e6, 300.0},     {5e6, 300.0004}, {60e6, 150.0},
                             {2e6, 90.0},   {1e5, 2000.0},    {-1e5, 300.0},   {5e6, -10.0},
                             {NAN, 300.0},  {5e6, NAN},       {0.0, 300.0},    {5e6, INFINITY}};
  for (const auto& e : extra) {
    s.p.push_back(e[0]);
    s.T.push_back(e[1]);
    s.v.push_back(1.0);
  }
  return s;
}

TEST(GasCalStates, EqualsSingleCallsInOrder) {
  const States st = states();
  const int n = static_cast<int>(st.p.size());
  NGParSTRUCT gas = demonstrationGas();
  for (const PelorixMethods& m : kMethods) {
    // The cast gives both list elements the same type, which the loop needs to deduce one. A null
    // velocity array must act like a velocity of 0.0 in each single call.
    for (const double* v : {static_cast<const double*>(nullptr), st.v.data()}) {
      std::vector<NGParSTRUCT> single(n), many(n);
      // The array side starts at 12345, so a status that is never written shows up as a
      // difference.
      std::vector<int32_t> singleStatus(n), manyStatus(n, 12345);
      std::vector<PelorixThroat> singleThroat(n), manyThroat(n);
      // A count is never negative, so -100 cannot match if the array call assigns nothing.
      int singleNormal = 0, manyNormal = -100;
      onFreshThread([&] {
        for (int i = 0; i < n; ++i) {
          // Each single call starts from a new copy of the gas with only pressure and temperature
          // replaced, as the array call takes one gas for all states.
          single[i] = gas;
          single[i].dPf = st.p[i];
          single[i].dTf = st.T[i];
          singleStatus[i] = GasCal(&single[i], v ? v[i] : 0.0, m, &singleThroat[i]);
          singleNormal += singleStatus[i] == NORMAL;
        }
      });
      onFreshThread([&] {
        manyNormal = GasCalStates(&gas, st.p.data(), st.T.data(), n, v, m, many.data(),
                                  manyStatus.data(), manyThroat.data());
      });
      EXPECT_EQ(manyNormal, singleNormal);
      for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(sameRecord(many[i], single[i])) << m.iProperties << "/" << m.iCstar << " " << i;
        EXPECT_EQ(manyStatus[i], singleStatus[i]) << i;
        EXPECT_TRUE(sameThroat(manyThroat[i], singleThroat[i])) << i;
        EXPECT_EQ(RangeCheck_Gas(&many[i]), RangeCheck_Gas(&single[i])) << i;
      }
    }
  }
}

// Records of many compositions: methane traded against ethane and nitrogen, a composition
// that repeats, one with a negative and one with a NaN fraction, and one of another gas.
TEST(GasCalRecords, EqualsSingleCallsInOrder) {
  std::vector<NGParSTRUCT> records;
  for (int i = 0; i < 30; ++i) {
    NGParSTRUCT r = demonstrationGas(1e6 + 2e5 * i, 270.0 + 1.7 * i);
    // The shift runs from 0 to 0.0036 and recurs every ten records. Taking it twice from one
    // fraction and adding it once to two others keeps the sum: at i = 9 methane loses 0.0072 and
    // the others gain 0.0036 each.
    const double shift = 0.0004 * (i % 10);
    r.adMixture[0] -= 2.0 * shift;
    r.adMixture[3] += shift;
    r.adMixture[1] += shift;
    records.push_back(r);
  }
  records[7].adMixture[2] = -0.01;
  records[8].adMixture[5] = NAN;
  // This record does not force an update and comes right after the two bad compositions, so any
  // effect of earlier calls must be the same on both sides.
  records[9].bForceUpdate = 0;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) records[10].adMixture[i] = i == 1 ? 1.0 : 0.0;
  const int n = static_cast<int>(records.size());
  for (const PelorixMethods& m : kMethods) {
    // Both sides compute in place, so each method starts from new copies; otherwise the results of
    // one method would be the input of the next.
    std::vector<NGParSTRUCT> single = records, many = records;
    std::vector<int32_t> singleStatus(n), manyStatus(n);
    std::vector<PelorixThroat> singleThroat(n), manyThroat(n);
    std::vector<double> v(n, 2.0);
    int singleNormal = 0, manyNormal = -100;
    onFreshThread([&] {
      for (int i = 0; i < n; ++i) {
        singleStatus[i] = GasCal(&single[i], 2.0, m, &singleThroat[i]);
        singleNormal += singleStatus[i] == NORMAL;
      }
    });
    onFreshThread([&] {
      manyNormal = GasCalRecords(many.data(), n, v.data(), m, manyStatus.data(), manyThroat.data());
    });
    EXPECT_EQ(manyNormal, singleNormal);
    for (int i = 0; i < n; ++i) {
      EXPECT_TRUE(sameRecord(many[i], single[i])) << i;
      EXPECT_EQ(manyStatus[i], singleStatus[i]) << i;
      EXPECT_TRUE(sameThroat(manyThroat[i], singleThroat[i])) << i;
    }
  }
}

// Both lists must name the same fields in the same order and number, since the comparison reads as
// many bytes from y as x holds. Inputs such as dPtmode and dNG_Compents are not compared.
bool sameFlow(const FlowParSTRUCT& a, const FlowParSTRUCT& b) {
  const double x[] = {a.dPf,  a.dTf,       a.dDp,         a.dPipeD,    a.dOrificeD,
                      a.dE,   a.dFG,       a.dFT,         a.dDViscosity, a.dDExpCoefficient,
                      a.dRnPipe, a.dRoughNessPipe, a.dCd, a.dVFlowb,   a.dVFlowf,
                      a.dMFlowb, a.dEFlowb, a.dVelocityFlow, a.dBeta,  a.dKappa, a.dFpv};
  const double y[] = {b.dPf,  b.dTf,       b.dDp,         b.dPipeD,    b.dOrificeD,
                      b.dE,   b.dFG,       b.dFT,         b.dDViscosity, b.dDExpCoefficient,
                      b.dRnPipe, b.dRoughNessPipe, b.dCd, b.dVFlowb,   b.dVFlowf,
                      b.dMFlowb, b.dEFlowb, b.dVelocityFlow, b.dBeta,  b.dKappa, b.dFpv};
  return std::memcmp(x, y, sizeof x) == 0;
}

TEST(OrificeCalRecords, EqualsSingleCallsInOrder) {
  std::vector<FlowParSTRUCT> runs;
  for (int i = 0; i < 30; ++i) {
    FlowParSTRUCT f = pelorix::sample::demonstrationRun();
    // 7 and 11 share no factor with 30, so the values are scattered without repeats: dPf from 0.3
    // to 6.1 and dTf from -10 to 33.5, while dDp rises steadily to 33.9.
    f.dPf = 0.3 + 0.2 * ((i * 7) % 30);
    f.dTf = -10.0 + 1.5 * ((i * 11) % 30);
    f.dDp = 2.0 + 1.1 * i;
    runs.push_back(f);
  }
  // The three bad runs are neighbours with ordinary runs after them, so the comparison also covers
  // what follows a failure.
  runs[3].dPtmode = 9;  // unknown tapping mode
  runs[4].dDp = -1.0;
  runs[5].dNG_Compents[0] = NAN;
  const int n = static_cast<int>(runs.size());
  for (const PelorixMethods& m : kMethods) {
    std::vector<FlowParSTRUCT> singleFlow = runs, manyFlow = runs;
    // manyGas is copied before any call, so both sides start from identical gas records.
    std::vector<NGParSTRUCT> singleGas(n, pelorix::sample::freshGasRecord()), manyGas = singleGas;
    std::vector<int32_t> singleStatus(n), manyStatus(n);
    onFreshThread([&] {
      for (int i = 0; i < n; ++i) singleStatus[i] = OrificeCal(&singleFlow[i], &singleGas[i], m);
    });
    int manyNormal = -100;
    onFreshThread([&] {
      manyNormal = OrificeCalRecords(manyFlow.data(), manyGas.data(), n, m, manyStatus.data());
    });
    int singleNormal = 0;
    for (int i = 0; i < n; ++i) {
      singleNormal += singleStatus[i] == NORMAL;
      EXPECT_TRUE(sameFlow(manyFlow[i], singleFlow[i])) << i;
      EXPECT_TRUE(sameRecord(manyGas[i], singleGas[i])) << i;
      EXPECT_EQ(manyStatus[i], singleStatus[i]) << i;
      EXPECT_EQ(RangeCheck_Flow(&manyFlow[i]), RangeCheck_Flow(&singleFlow[i])) << i;
    }
    EXPECT_EQ(manyNormal, singleNormal);
  }
}

TEST(ArrayCalls, BadArgumentsWriteNothing) {
  const PelorixMethods m = kMethods[0];
  const NGParSTRUCT gas = demonstrationGas();
  double p = 5e6, T = 300.0;
  NGParSTRUCT out = gas;
  // Marker values: -7.0 here and 42 in the status are checked once after all the refused calls, so
  // a write by any of them is noticed unless it stores the same value.
  out.dZf = -7.0;
  int32_t status = 42;
  // Each call spoils one argument and keeps the other required ones valid, so the error can only
  // come from that one. The velocity and throat pointers stay null throughout, as they are
  // optional.
  EXPECT_EQ(GasCalStates(&gas, &p, &T, -1, nullptr, m, &out, &status, nullptr),
            PELORIX_ARRAY_ARGUMENT_ERROR);
  EXPECT_EQ(GasCalStates(nullptr, &p, &T, 1, nullptr, m, &out, &status, nullptr),
            PELORIX_ARRAY_ARGUMENT_ERROR);
  EXPECT_EQ(GasCalStates(&gas, nullptr, &T, 1, nullptr, m, &out, &status, nullptr),
            PELORIX_ARRAY_ARGUMENT_ERROR);
  EXPECT_EQ(GasCalStates(&gas, &p, nullptr, 1, nullptr, m, &out, &status, nullptr),
            PELORIX_ARRAY_ARGUMENT_ERROR);
  EXPECT_EQ(GasCalStates(&gas, &p, &T, 1, nullptr, m, nullptr, &status, nullptr),
            PELORIX_ARRAY_ARGUMENT_ERROR);
  EXPECT_EQ(GasCalRecords(nullptr, 1, nullptr, m, &status, nullptr), PELORIX_ARRAY_ARGUMENT_ERROR);
  EXPECT_EQ(GasCalRecords(&out, -3, nullptr, m, &status, nullptr), PELORIX_ARRAY_ARGUMENT_ERROR);
  FlowParSTRUCT f = pelorix::sample::demonstrationRun();
  EXPECT_EQ(OrificeCalRecords(&f, nullptr, 1, m, &status), PELORIX_ARRAY_ARGUMENT_ERROR);
  EXPECT_EQ(OrificeCalRecords(nullptr, &out, 1, m, &status), PELORIX_ARRAY_ARGUMENT_ERROR);
  EXPECT_EQ(out.dZf, -7.0);
  EXPECT_EQ(status, 42);
  // A count of 0 needs no arrays.
  EXPECT_EQ(GasCalStates(nullptr, nullptr, nullptr, 0, nullptr, m, nullptr, nullptr, nullptr), 0);
  // The result counts normal records, so an empty array gives 0 and not the error that the same
  // null pointers give with a count of 1.
  EXPECT_EQ(GasCalRecords(nullptr, 0, nullptr, m, nullptr, nullptr), 0);
  EXPECT_EQ(OrificeCalRecords(nullptr, nullptr, 0, m, nullptr), 0);
}

}  // namespace
