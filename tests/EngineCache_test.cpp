// The private caches: calls through the cached layers must leave exactly what the same calls
// leave without a cache, in the record, in every field of the Detail object and in the entropy
// fields of the Therm object. Each test drives one object pair through the layers with a cache
// of its own and a twin pair through the layers without one; the last tests drive a caller's
// objects through the public functions, which reuse through the thread's cache of the Detail object.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "Detail.h"
#include "NGCal.h"
#include "Therm.h"
#include "engine_cache.h"
#include "engine_layers.h"
#include "support/engine_access.h"
#include "support/samples.h"

namespace {

using pelorix::sample::sameRecord;
namespace engine = pelorix::engine;
namespace layer = pelorix::layer;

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

using Call = std::function<void(Detail*, Therm*, NGParSTRUCT*, engine::Cache*)>;

// One object pair with a cache and one twin without, driven through the same calls.
class Twins {
 public:
  Twins() : memo_(Detail_Construct()), ref_(Detail_Construct()), cache_(new engine::Cache()) {
    Therm_Init(&thermMemo_);
    Therm_Init(&thermRef_);
  }

  // Applies the same call to both pairs and their records; only the first has the cache.
  void step(const char* what, const Call& call) {
    call(memo_.get(), &thermMemo_, &recMemo_, cache_.get());
    call(ref_.get(), &thermRef_, &recRef_, nullptr);
    EXPECT_EQ(std::memcmp(memo_.get(), ref_.get(), kObservableDetail), 0) << what;
    EXPECT_TRUE(sameRecord(recMemo_, recRef_)) << what;
    EXPECT_EQ(std::memcmp(&thermMemo_.dSi, &thermRef_.dSi, sizeof(double)), 0) << what;
    EXPECT_EQ(std::memcmp(&thermMemo_.dTold, &thermRef_.dTold, sizeof(double)), 0) << what;
    EXPECT_EQ(std::memcmp(&thermMemo_.dMrxold, &thermRef_.dMrxold, sizeof(double)), 0) << what;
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
  DetailPtr memo_, ref_;
  std::unique_ptr<engine::Cache> cache_;
  Therm thermMemo_, thermRef_;
  NGParSTRUCT recMemo_, recRef_;
};

void run(Detail* d, Therm*, NGParSTRUCT* r, engine::Cache* c) { layer::detailRun(d, r, c); }

TEST(EngineCache, AlternatingCompositionsWithAndWithoutForceFlag) {
  Twins t;
  t.setRecord(record(kGasA, 288.15, 5e6));
  const double* gases[] = {kGasA, kGasB, kDemo, kGasA, kRich, kGasB};
  for (int pass = 0; pass < 2; ++pass) {
    for (const double* x : gases) {
      t.edit([&](NGParSTRUCT* r) {
        std::memcpy(r->adMixture, x, sizeof r->adMixture);
        r->bForceUpdate = pass;
      });
      t.step("run", run);
      // The characterization clears the heating values, also when it is restored.
      t.step("heating values", [](Detail* d, Therm*, NGParSTRUCT* r, engine::Cache*) { Detail_dhvMol(d, r); });
      t.edit([](NGParSTRUCT* r) { r->bForceUpdate = 1; });
      t.step("forced repeat", run);
    }
  }
  // A NaN fraction never matches a cached characterization.
  t.edit([](NGParSTRUCT* r) { r->adMixture[3] = std::numeric_limits<double>::quiet_NaN(); });
  t.step("NaN fraction", run);
  t.step("NaN fraction again", run);
}

TEST(EngineCache, DirectCharacterizationOfAnotherMixtureBetweenRuns) {
  Twins t;
  t.setRecord(record(kDemo, 288.15, 1578100.0));
  t.step("first run", run);
  // Methane and carbon dioxide characterized directly into the object.
  t.step("direct characterization", [](Detail* d, Therm*, NGParSTRUCT*, engine::Cache*) {
    NGParSTRUCT scratch = record(kGasA, 300.0, 1e6);
    d->iNCC = 2;
    d->aiCID[0] = 0;
    d->aiCID[1] = 2;
    d->dXi[0] = 0.7;
    d->dXi[1] = 0.3;
    Detail_paramdl(d);
    Detail_chardl(d, &scratch);
  });
  // Flag cleared, base pressure moved: the base state is solved with the object as it stands.
  t.edit([](NGParSTRUCT* r) {
    r->bForceUpdate = 0;
    r->dPb = 101000.0;
  });
  t.step("base state with the direct characterization", run);
  t.edit([](NGParSTRUCT* r) {
    r->bForceUpdate = 1;
    r->dPb = 101325.0;
  });
  t.step("forced run of the first gas again", run);
}

TEST(EngineCache, DirectTemperatureTermsBetweenRuns) {
  Twins t;
  t.setRecord(record(kDemo, 288.15, 1578100.0));
  t.step("first run", run);
  t.step("temperature terms at another temperature", [](Detail* d, Therm*, NGParSTRUCT*, engine::Cache*) {
    d->dT = 350.0;
    Detail_temp(d);
  });
  // Flag cleared and only the flowing pressure moved: the search uses the terms in the object.
  t.edit([](NGParSTRUCT* r) {
    r->bForceUpdate = 0;
    r->dPf = 2e6;
  });
  t.step("flowing search with those terms", run);
  t.edit([](NGParSTRUCT* r) { r->dPf = 1578100.0; });
  t.step("back to the first pressure", run);
  t.edit([](NGParSTRUCT* r) { r->bForceUpdate = 1; });
  t.step("forced", run);
}

TEST(EngineCache, AlternatingBaseAndFlowingStatesAndFailedSearches) {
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
  for (int pass = 0; pass < 2; ++pass) {
    for (const State& s : states) {
      t.edit([&](NGParSTRUCT* r) {
        r->dPb = s.Pb;
        r->dTb = s.Tb;
        r->dPf = s.Pf;
        r->dTf = s.Tf;
        r->bForceUpdate = 1;
        // The bracketing reads an entering 9006, so that entry is part of what recurs.
        if (pass == 1) r->lStatus = MAX_DENSITY_IN_BRAKET_EXCEEDED;
      });
      t.step("state", run);
    }
  }
}

TEST(EngineCache, PropertiesAlternatingCompositionsAndTemperatures) {
  Twins t;
  t.setRecord(record(kDemo, 288.15, 1578100.0));
  const double* gases[] = {kDemo, kRich, kDemo, kGasA};
  const double temperatures[] = {288.15, 310.0, 288.15};
  for (const double* x : gases) {
    for (const double T : temperatures) {
      t.edit([&](NGParSTRUCT* r) {
        std::memcpy(r->adMixture, x, sizeof r->adMixture);
        r->dTf = T;
        r->bForceUpdate = 1;
      });
      t.step("Therm_Run", [](Detail* d, Therm* th, NGParSTRUCT* r, engine::Cache* c) {
        layer::thermRun(th, r, d, c);
      });
      t.step("Therm_H", [](Detail* d, Therm* th, NGParSTRUCT* r, engine::Cache* c) {
        layer::thermH(th, r, d, c);
      });
      t.step("Therm_S", [](Detail* d, Therm* th, NGParSTRUCT* r, engine::Cache* c) {
        layer::thermS(th, r, d, c);
      });
      t.step("Therm_CpiMolar of another record", [](Detail*, Therm* th, NGParSTRUCT*, engine::Cache*) {
        NGParSTRUCT other = record(kGasB, 400.0, 1e6);
        Therm_CpiMolar(th, &other);
      });
      t.step("Therm_HS_Mode", [](Detail* d, Therm* th, NGParSTRUCT* r, engine::Cache* c) {
        const double H = r->dH, S = r->dS;
        r->dTf += 5.0;
        layer::thermHSMode(th, r, d, H, S, 1, c);
      });
    }
  }
}

TEST(EngineCache, CritOfAlternatingGasesMatchesAFreshEngine) {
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
// leaves the record and the engine exactly as a recomputation with an empty cache does.
TEST(EngineCache, RepeatedCritEqualsRecomputation) {
  NGCal_UnInit();
  const NGParSTRUCT entry = record(kRich, 300.0, 4e6);
  NGParSTRUCT first = entry, repeated = entry, recomputed = entry;
  Crit(&first, 0.0);
  Crit(&repeated, 0.0);
  ASSERT_NE(pelorix::testing::engineDetail(), nullptr);
  const Detail afterRepeat = *pelorix::testing::engineDetail();
  engine::clear(engine::threadCache());
  Crit(&recomputed, 0.0);
  EXPECT_TRUE(sameRecord(repeated, first));
  EXPECT_TRUE(sameRecord(repeated, recomputed));
  EXPECT_EQ(std::memcmp(&afterRepeat, pelorix::testing::engineDetail(), kObservableDetail), 0);
}

// Objects a caller passes reuse results through the thread's cache of the AGA 8 object. A persistent pair driven through the public functions must leave what a twin pair
// driven through the layers without any cache leaves (record, every field of the Detail object,
// the entropy fields of the Therm object), and, where the force flag is set, the record a
// freshly made pair leaves for the same call.
using PublicCall = std::function<void(Detail*, Therm*, NGParSTRUCT*)>;
struct CallerStep {
  const char* what;
  PublicCall viaInterface;  // on the caller's objects, with their cache
  Call uncached;            // the same through the layers, given a null cache
};

const CallerStep kCallerSteps[] = {
    {"Detail_Run", [](Detail* d, Therm*, NGParSTRUCT* r) { Detail_Run(d, r); },
     [](Detail* d, Therm*, NGParSTRUCT* r, engine::Cache* c) { layer::detailRun(d, r, c); }},
    {"Therm_Run", [](Detail* d, Therm* t, NGParSTRUCT* r) { Therm_Run(t, r, d); },
     [](Detail* d, Therm* t, NGParSTRUCT* r, engine::Cache* c) { layer::thermRun(t, r, d, c); }},
    {"Therm_H", [](Detail* d, Therm* t, NGParSTRUCT* r) { Therm_H(t, r, d); },
     [](Detail* d, Therm* t, NGParSTRUCT* r, engine::Cache* c) { layer::thermH(t, r, d, c); }},
    {"Therm_S", [](Detail* d, Therm* t, NGParSTRUCT* r) { Therm_S(t, r, d); },
     [](Detail* d, Therm* t, NGParSTRUCT* r, engine::Cache* c) { layer::thermS(t, r, d, c); }},
    {"Therm_CprCvrHS", [](Detail* d, Therm* t, NGParSTRUCT* r) { Therm_CprCvrHS(t, r, d); },
     [](Detail* d, Therm* t, NGParSTRUCT* r, engine::Cache* c) {
       layer::thermCprCvrHS(t, r, d, c);
     }},
    {"Therm_HS_Mode",
     [](Detail* d, Therm* t, NGParSTRUCT* r) {
       const double H = r->dH, S = r->dS;
       r->dTf += 4.0;
       Therm_HS_Mode(t, r, d, H, S, 1);
     },
     [](Detail* d, Therm* t, NGParSTRUCT* r, engine::Cache* c) {
       const double H = r->dH, S = r->dS;
       r->dTf += 4.0;
       layer::thermHSMode(t, r, d, H, S, 1, c);
     }},
};

TEST(CallersObjects, AlternatingGasesAndStatesLeaveWhatObjectsWithoutReuseLeave) {
  DetailPtr mine(Detail_Construct()), twin(Detail_Construct());
  Therm thermMine, thermTwin;
  Therm_Init(&thermMine);
  Therm_Init(&thermTwin);
  struct Reading {
    const double* x;
    double Tf, Pf, Tb;
  };
  // Gases and states in turn, each coming back, so that later passes find what earlier kept.
  const Reading readings[] = {
      {kDemo, 288.15, 1578100.0, 293.15}, {kRich, 300.0, 4e6, 293.15},
      {kDemo, 310.0, 1578100.0, 288.15},  {kGasA, 288.15, 6e6, 293.15},
      {kDemo, 288.15, 1578100.0, 293.15}, {kGasB, 288.15, 6e6, 293.15},
      {kRich, 300.0, 4e6, 293.15},        {kDemo, 288.15, 3e6, 293.15},
  };
  NGParSTRUCT rMine, rTwin;
  for (int pass = 0; pass < 3; ++pass) {
    for (const Reading& g : readings) {
      for (const CallerStep& step : kCallerSteps) {
        for (int force = 1; force >= 0; --force) {
          rMine = record(g.x, g.Tf, g.Pf);
          rMine.dTb = g.Tb;
          rMine.bForceUpdate = force;
          rTwin = rMine;
          NGParSTRUCT rFresh = rMine;
          step.viaInterface(mine.get(), &thermMine, &rMine);
          step.uncached(twin.get(), &thermTwin, &rTwin, nullptr);
          SCOPED_TRACE(::testing::Message() << step.what << ", pass " << pass << ", force " << force
                                          << ", Tf " << g.Tf << ", Pf " << g.Pf);
          ASSERT_TRUE(sameRecord(rMine, rTwin));
          ASSERT_EQ(std::memcmp(mine.get(), twin.get(), kObservableDetail), 0);
          ASSERT_EQ(std::memcmp(&thermMine.dSi, &thermTwin.dSi, sizeof(double)), 0);
          ASSERT_EQ(std::memcmp(&thermMine.dTold, &thermTwin.dTold, sizeof(double)), 0);
          ASSERT_EQ(std::memcmp(&thermMine.dMrxold, &thermTwin.dMrxold, sizeof(double)), 0);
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
