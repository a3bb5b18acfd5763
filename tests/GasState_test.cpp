// What a gas state or a caller's object keeps to answer a repeat must never show: the engine's
// gas state with its memo leaves exactly what a gas state without one leaves, in the record, for
// every sequence of runs; a caller's objects give what copies of their bytes give.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "Detail.h"
#include "NGCal.h"
#include "Therm.h"
#include "engine/run.h"
#include "support/samples.h"

namespace {

using pelorix::sample::sameRecord;
namespace engine = pelorix::engine;

constexpr size_t kObservableDetail =
    offsetof(Detail, adLastMixture) + sizeof(double) * NUMBEROFCOMPONENTS;

struct DetailDeleter {
  void operator()(Detail* p) const { Detail_Destroy(p); }
};
using DetailPtr = std::unique_ptr<Detail, DetailDeleter>;

NGParSTRUCT record(const double* x, double Tf, double Pf) {
  NGParSTRUCT r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.adMixture, x, sizeof(double) * NUMBEROFCOMPONENTS);
  r.dTb = 293.15;
  r.dPb = 101325.0;
  r.dTf = Tf;
  r.dPf = Pf;
  r.bForceUpdate = 1;
  return r;
}

// Demonstration gas, and two gases whose signatures Σ (i + 2)·x_i are equal.
const NGParSTRUCT kDemoGas = pelorix::sample::demonstrationGas();
const double* const kDemo = kDemoGas.adMixture;
constexpr double kGasA[NUMBEROFCOMPONENTS] = {0.9, 0.05, 0, 0.05};   // 1.8 + 0.15 + 0.25
constexpr double kGasB[NUMBEROFCOMPONENTS] = {0.9, 0.1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                                              0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                                              0.0, 0.0, 0.0, 0.0, 0.0};  // 1.8 + 0.3
constexpr double kRich[NUMBEROFCOMPONENTS] = {0.6, 0.02, 0.05, 0.1, 0.03, 0.01, 0.01, 0.15,
                                              0.01, 0.005, 0.005, 0.01};

// Two gas states, one with its memo and one without, driven through the same runs.
class Twins {
 public:
  Twins() : memo_(new engine::GasState()), ref_(new engine::GasState()) { ref_->useMemo(false); }

  void step(const char* what, const engine::Request& request) {
    engine::run(*memo_, &recMemo_, request);
    engine::run(*ref_, &recRef_, request);
    EXPECT_TRUE(sameRecord(recMemo_, recRef_)) << what;
  }
  void setRecord(const NGParSTRUCT& r) {
    recMemo_ = r;
    recRef_ = r;
  }
  // Changes both records the same way.
  void edit(const std::function<void(NGParSTRUCT*)>& change) {
    change(&recMemo_);
    change(&recRef_);
  }

 private:
  std::unique_ptr<engine::GasState> memo_, ref_;
  NGParSTRUCT recMemo_, recRef_;
};

engine::Request detailOnly() {
  engine::Request r;
  r.properties = PELORIX_PROPERTIES_EXACT;
  return r;
}
const engine::Request kSos = engine::sosRequest();
const engine::Request kCrit = engine::critRequest(0.0);

TEST(GasStateMemo, AlternatingCompositionsWithAndWithoutForceFlag) {
  Twins t;
  t.setRecord(record(kGasA, 288.15, 5e6));
  const double* gases[] = {kGasA, kGasB, kDemo, kGasA, kRich, kGasB};
  for (int pass = 0; pass < 2; ++pass) {
    for (const double* x : gases) {
      t.edit([&](NGParSTRUCT* r) {
        std::memcpy(r->adMixture, x, sizeof r->adMixture);
        r->bForceUpdate = pass;
      });
      t.step("run", detailOnly());
      t.edit([](NGParSTRUCT* r) { r->bForceUpdate = 1; });
      t.step("forced repeat", kSos);
    }
  }
  // A NaN fraction never matches a kept characterization.
  t.edit([](NGParSTRUCT* r) { r->adMixture[3] = std::numeric_limits<double>::quiet_NaN(); });
  t.step("NaN fraction", kSos);
  t.step("NaN fraction again", kSos);
}

TEST(GasStateMemo, AlternatingBaseAndFlowingStatesAndFailedSearches) {
  Twins t;
  t.setRecord(record(kDemo, 288.15, 1578100.0));
  struct State {
    double Pb, Tb, Pf, Tf;
  };
  const State states[] = {
      {101325.0, 293.15, 1578100.0, 288.15}, {101325.0, 288.15, 1578100.0, 288.15},
      {101325.0, 293.15, 6e6, 250.0},        {0.0, 293.15, 1578100.0, 288.15},
      {101325.0, 293.15, 1578100.0, 288.15}, {101325.0, 293.15, 1e9, 288.15},
      {101325.0, 293.15, 6e6, 250.0},        {101325.0, 293.15, 1578100.0, 288.15},
  };
  for (int pass = 0; pass < 3; ++pass) {
    for (const State& s : states) {
      t.edit([&](NGParSTRUCT* r) {
        r->dPb = s.Pb;
        r->dTb = s.Tb;
        r->dPf = s.Pf;
        r->dTf = s.Tf;
        r->bForceUpdate = pass == 2 ? 0 : 1;
        // The bracketing reads an entering 9006, so that entry is part of what recurs.
        if (pass == 1) r->lStatus = MAX_DENSITY_IN_BRAKET_EXCEEDED;
      });
      t.step("state", pass == 0 ? detailOnly() : kSos);
    }
  }
}

// GERG-2008 keeps per composition its layout (a new composition with the same components present
// forms only its coefficients) and its base state, per temperature its terms, per (T, p) its
// density: new and recurring compositions, base states, flowing states beyond the slots and a
// flowing state equal to the base state give the records of a gas state that keeps nothing.
TEST(GasStateMemo, GergRunsAlternatingCompositionsAndStates) {
  Twins t;
  t.setRecord(record(kDemo, 288.15, 1578100.0));
  double shifted[NUMBEROFCOMPONENTS], shifted2[NUMBEROFCOMPONENTS];
  std::memcpy(shifted, kDemo, sizeof shifted);
  shifted[0] -= 0.02;
  shifted[3] += 0.02;
  std::memcpy(shifted2, shifted, sizeof shifted2);
  shifted2[1] += 0.01;
  shifted2[0] -= 0.01;
  // More compositions than the four slots: a slot is filled anew with another composition.
  const double* gases[] = {kDemo, shifted, kGasA, kRich, kGasB, shifted2, kDemo, shifted};
  struct State {
    double Pb, Tb, Pf, Tf;
  };
  const State states[] = {
      {101325.0, 293.15, 1578100.0, 288.15}, {101325.0, 288.15, 101325.0, 288.15},
      {101325.0, 293.15, 6e6, 250.0},        {101325.0, 293.15, 2e6, 300.0},
      {101325.0, 293.15, 3e6, 310.0},        {101325.0, 293.15, 4e6, 320.0},
      {101325.0, 293.15, 5e6, 330.0},        {101325.0, 293.15, 7e6, 340.0},
      {101325.0, 293.15, 8e6, 350.0},        {101325.0, 293.15, 1578100.0, 288.15},
  };
  engine::Request gerg = detailOnly();
  gerg.eos = PELORIX_EOS_GERG2008;
  for (const double* x : gases)
    for (const State& s : states) {
      t.edit([&](NGParSTRUCT* r) {
        std::memcpy(r->adMixture, x, sizeof r->adMixture);
        r->dPb = s.Pb;
        r->dTb = s.Tb;
        r->dPf = s.Pf;
        r->dTf = s.Tf;
        r->bForceUpdate = 1;
      });
      t.step("gerg", gerg);
    }
}

TEST(GasStateMemo, PropertiesAndCritAlternatingCompositionsAndTemperatures) {
  Twins t;
  t.setRecord(record(kDemo, 288.15, 1578100.0));
  const double* gases[] = {kDemo, kRich, kDemo, kGasA};
  const double temperatures[] = {288.15, 310.0, 288.15};
  engine::Request exactCstar;
  exactCstar.properties = PELORIX_PROPERTIES_EXACT;
  exactCstar.cstar = PELORIX_CSTAR_EXACT;
  exactCstar.heatingValues = true;
  for (const double* x : gases) {
    for (const double T : temperatures) {
      t.edit([&](NGParSTRUCT* r) {
        std::memcpy(r->adMixture, x, sizeof r->adMixture);
        r->dTf = T;
        r->bForceUpdate = 1;
      });
      t.step("SOS", kSos);
      t.step("Crit", kCrit);
      t.step("Crit again", kCrit);
      t.step("exact properties and C*", exactCstar);
    }
  }
}

TEST(GasStateMemo, CritOfAlternatingGasesMatchesAFreshEngine) {
  const double* gases[] = {kDemo, kRich, kDemo};
  for (const double* x : gases) {
    // The engine still holds the previous gas, then this one; a fresh engine holds nothing.
    NGParSTRUCT afterOther = record(x, 288.15, 1578100.0);
    NGParSTRUCT afterSame = afterOther;
    NGParSTRUCT fresh = afterOther;
    Crit(&afterOther, 0.0);
    Crit(&afterSame, 0.0);
    NGCal_UnInit();
    Crit(&fresh, 0.0);
    EXPECT_TRUE(sameRecord(afterOther, fresh));
    EXPECT_TRUE(sameRecord(afterSame, fresh));
  }
}

// A Crit call that repeats the previous one on an untouched engine takes the stored outcome; it
// leaves the record and the engine exactly as a recomputation on a new engine does (a following
// run that depends on what the engine holds gives the same).
TEST(GasStateMemo, RepeatedCritEqualsRecomputation) {
  NGCal_UnInit();
  const NGParSTRUCT entry = record(kRich, 300.0, 4e6);
  NGParSTRUCT first = entry, repeated = entry, recomputed = entry;
  Crit(&first, 0.0);
  Crit(&repeated, 0.0);
  NGParSTRUCT nextAfterRepeat = repeated;
  nextAfterRepeat.bForceUpdate = 0;
  nextAfterRepeat.dPf += 0.0005;  // within the tolerance: nothing is recomputed
  SOS(&nextAfterRepeat);
  NGCal_UnInit();
  Crit(&recomputed, 0.0);
  NGParSTRUCT nextAfterRecomputation = recomputed;
  nextAfterRecomputation.bForceUpdate = 0;
  nextAfterRecomputation.dPf += 0.0005;
  SOS(&nextAfterRecomputation);
  EXPECT_TRUE(sameRecord(repeated, first));
  EXPECT_TRUE(sameRecord(repeated, recomputed));
  EXPECT_TRUE(sameRecord(nextAfterRepeat, nextAfterRecomputation));
}

// A caller's objects hold everything they compute with: each call on them gives what the same
// call gives on copies of their bytes in storage of their own size, whatever was written into
// them directly between runs; where the force flag is set, also what freshly made objects give.
using PublicCall = std::function<void(Detail*, Therm*, NGParSTRUCT*)>;
struct CallerStep {
  const char* what;
  PublicCall call;
};

const CallerStep kCallerSteps[] = {
    {"Detail_Run", [](Detail* d, Therm*, NGParSTRUCT* r) { Detail_Run(d, r); }},
    {"Therm_Run", [](Detail* d, Therm* t, NGParSTRUCT* r) { Therm_Run(t, r, d); }},
    {"Therm_H", [](Detail* d, Therm* t, NGParSTRUCT* r) { Therm_H(t, r, d); }},
    {"Therm_S", [](Detail* d, Therm* t, NGParSTRUCT* r) { Therm_S(t, r, d); }},
    {"Therm_CprCvrHS", [](Detail* d, Therm* t, NGParSTRUCT* r) { Therm_CprCvrHS(t, r, d); }},
    {"Therm_HS_Mode",
     [](Detail* d, Therm* t, NGParSTRUCT* r) {
       const double H = r->dH, S = r->dS;
       r->dTf += 4.0;
       Therm_HS_Mode(t, r, d, H, S, 1);
     }},
};

// The same call on the objects and on copies of their bytes; the objects then equal the copies.
void expectSameAsCopies(const PublicCall& call, Detail* d, Therm* t, NGParSTRUCT* r) {
  Detail* dc = static_cast<Detail*>(std::malloc(sizeof(Detail)));
  Therm* tc = static_cast<Therm*>(std::malloc(sizeof(Therm)));
  ASSERT_NE(dc, nullptr);
  ASSERT_NE(tc, nullptr);
  std::memcpy(dc, d, sizeof(Detail));
  std::memcpy(tc, t, sizeof(Therm));
  NGParSTRUCT rc = *r;
  call(d, t, r);
  call(dc, tc, &rc);
  EXPECT_TRUE(sameRecord(*r, rc));
  EXPECT_EQ(std::memcmp(d, dc, kObservableDetail), 0);
  EXPECT_EQ(std::memcmp(&t->dSi, &tc->dSi, sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&t->dTold, &tc->dTold, sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&t->dMrxold, &tc->dMrxold, sizeof(double)), 0);
  std::free(dc);
  std::free(tc);
}

TEST(CallersObjects, AlternatingGasesAndStatesLeaveWhatCopiesLeave) {
  DetailPtr mine(Detail_Construct());
  Therm thermMine;
  Therm_Init(&thermMine);
  struct Reading {
    const double* x;
    double Tf, Pf, Tb;
  };
  // Gases and states in turn, each coming back.
  const Reading readings[] = {
      {kDemo, 288.15, 1578100.0, 293.15}, {kRich, 300.0, 4e6, 293.15},
      {kDemo, 310.0, 1578100.0, 288.15},  {kGasA, 288.15, 6e6, 293.15},
      {kDemo, 288.15, 1578100.0, 293.15}, {kGasB, 288.15, 6e6, 293.15},
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (const Reading& g : readings) {
      for (const CallerStep& step : kCallerSteps) {
        for (int force = 1; force >= 0; --force) {
          NGParSTRUCT rMine = record(g.x, g.Tf, g.Pf);
          rMine.dTb = g.Tb;
          rMine.bForceUpdate = force;
          NGParSTRUCT rFresh = rMine;
          SCOPED_TRACE(::testing::Message() << step.what << ", pass " << pass << ", force " << force
                                          << ", Tf " << g.Tf << ", Pf " << g.Pf);
          expectSameAsCopies(step.call, mine.get(), &thermMine, &rMine);
          if (force == 1 && std::strcmp(step.what, "Detail_Run") == 0) {
            DetailPtr fresh(Detail_Construct());
            Detail_Run(fresh.get(), &rFresh);
            ASSERT_TRUE(sameRecord(rMine, rFresh));
          }
          if (force == 1 && std::strcmp(step.what, "Therm_Run") == 0) {
            DetailPtr fresh(Detail_Construct());
            Therm thermFresh;
            Therm_Init(&thermFresh);
            Therm_Run(&thermFresh, &rFresh, fresh.get());
            ASSERT_TRUE(sameRecord(rMine, rFresh));
          }
        }
      }
    }
  }
}

TEST(CallersObjects, DirectCharacterizationAndTemperatureTermsBetweenRuns) {
  DetailPtr d(Detail_Construct());
  Therm t;
  Therm_Init(&t);
  NGParSTRUCT r = record(kDemo, 288.15, 1578100.0);
  Detail_Run(d.get(), &r);
  // Methane and carbon dioxide characterized directly into the object.
  NGParSTRUCT scratch = record(kGasA, 300.0, 1e6);
  d->iNCC = 2;
  d->aiCID[0] = 0;
  d->aiCID[1] = 2;
  d->dXi[0] = 0.7;
  d->dXi[1] = 0.3;
  Detail_paramdl(d.get());
  Detail_chardl(d.get(), &scratch);
  // Flag cleared, base pressure moved: the base state is solved with the object as it stands.
  r.bForceUpdate = 0;
  r.dPb = 101000.0;
  expectSameAsCopies(kCallerSteps[0].call, d.get(), &t, &r);
  // Temperature terms at another temperature, then only the flowing pressure moved.
  d->dT = 350.0;
  Detail_temp(d.get());
  r.bForceUpdate = 0;
  r.dPf = 2e6;
  expectSameAsCopies(kCallerSteps[1].call, d.get(), &t, &r);
  r.bForceUpdate = 1;
  r.dPb = 101325.0;
  expectSameAsCopies(kCallerSteps[0].call, d.get(), &t, &r);
}

// Two AGA 10 objects with different tables and quadrature rules take turns on one AGA 8 object:
// each gets the results of its own tables, as a fresh AGA 8 object gives them.
TEST(CallersObjects, AlternatingThermObjectsWithTheirOwnTables) {
  DetailPtr shared(Detail_Construct());
  Therm standard, altered;
  Therm_Init(&standard);
  Therm_Init(&altered);
  altered.GK_points = 3;
  altered.ThermConstants[0][1] *= 1.01;  // methane, column B
  altered.ThermConstants[0][0] += 50.0;  // methane, column A
  for (int turn = 0; turn < 6; ++turn) {
    Therm* t = turn % 2 == 0 ? &standard : &altered;
    NGParSTRUCT r = record(kDemo, 288.15, 1578100.0);
    NGParSTRUCT rFresh = r;
    Therm_Run(t, &r, shared.get());
    Therm_H(t, &r, shared.get());
    Therm_S(t, &r, shared.get());
    DetailPtr fresh(Detail_Construct());
    Therm copy = *t;  // the same tables at another address
    Therm_Run(&copy, &rFresh, fresh.get());
    Therm_H(&copy, &rFresh, fresh.get());
    Therm_S(&copy, &rFresh, fresh.get());
    EXPECT_TRUE(sameRecord(r, rFresh)) << "turn " << turn;
  }
}

// Loading the tables voids what was kept with the tables an object held before: results made
// with tables a caller edited by hand are not served once Detail_table or Therm_Init loaded
// the standard tables again.
TEST(CallersObjects, LoadingTablesVoidsKeptResults) {
  struct Case {
    const char* what;
    std::function<void(Detail*, Therm*)> edit, load;
  };
  const Case cases[] = {
      {"Detail_table", [](Detail* d, Therm*) { d->adAn[0] *= 1.05; d->adUn[20] += 0.5; },
       [](Detail* d, Therm*) { ASSERT_EQ(Detail_table(d), 0); }},
      {"Therm_Init", [](Detail*, Therm* t) { t->ThermConstants[0][1] *= 1.05; t->GK_points = 2; },
       [](Detail*, Therm* t) { Therm_Init(t); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NGParSTRUCT standardRun = record(kDemo, 288.15, 1578100.0);
    {
      DetailPtr fresh(Detail_Construct());
      Therm t;
      Therm_Init(&t);
      Therm_Run(&t, &standardRun, fresh.get());
    }
    DetailPtr d(Detail_Construct());
    Therm t;
    Therm_Init(&t);
    c.edit(d.get(), &t);
    NGParSTRUCT edited = record(kDemo, 288.15, 1578100.0);
    Therm_Run(&t, &edited, d.get());
    Therm_Run(&t, &edited, d.get());
    // The edit shows in the results, so that kept results of it would be noticed.
    EXPECT_FALSE(sameRecord(edited, standardRun));
    c.load(d.get(), &t);
    NGParSTRUCT reloaded = record(kDemo, 288.15, 1578100.0);
    Therm_Run(&t, &reloaded, d.get());
    EXPECT_TRUE(sameRecord(reloaded, standardRun));
  }
}

// A Detail the caller copies into storage of its own size (or allocates itself) is as good as one
// from Detail_Construct: nothing is read behind it (AddressSanitizer would report it), and its
// results equal those of a fresh object, also after the original was released and another
// object took its place.
TEST(CallersObjects, CopiedObjectsOfTheirOwnSize) {
  NGParSTRUCT expected = record(kDemo, 288.15, 1578100.0);
  {
    DetailPtr fresh(Detail_Construct());
    Therm t;
    Therm_Init(&t);
    Therm_Run(&t, &expected, fresh.get());
  }
  DetailPtr original(Detail_Construct());
  Therm t;
  Therm_Init(&t);
  NGParSTRUCT first = record(kDemo, 288.15, 1578100.0);
  Therm_Run(&t, &first, original.get());
  std::unique_ptr<Detail> copy(new Detail(*original));
  original.reset();
  DetailPtr successor(Detail_Construct());
  for (Detail* d : {copy.get(), successor.get()}) {
    NGParSTRUCT again = record(kDemo, 288.15, 1578100.0);
    Therm_Run(&t, &again, d);
    Therm_Run(&t, &again, d);
    EXPECT_TRUE(sameRecord(again, expected));
  }
  EXPECT_TRUE(sameRecord(first, expected));
}

}  // namespace
