// A caller's AGA 8 and AGA 10 objects hold their whole state: what a public call gives and
// leaves depends only on the bytes of the objects and of the gas record it is handed, not on
// where the objects live, what the caller did with them before or on which thread. Each case
// compares the caller's objects with copies of their bytes in new storage, used on a thread
// that has never computed anything, field by field and bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "Detail.h"
#include "NGCal.h"
#include "Therm.h"
#include "reference/aga8_check_values.h"
#include "support/samples.h"

namespace {

enum { kIsobutane = 10, kNButane = 11 };

// ---------------------------------------------------------------------------------------------
// Field lists of the three structures, so that comparisons skip padding and name what differs.

struct Field {
  const char* name;
  std::size_t offset, size, element;
};

#define PELORIX_FIELD(S, f) \
  Field { #f, offsetof(S, f), sizeof(S::f), sizeof(std::remove_all_extents_t<decltype(S::f)>) }

// clang-format off
const std::vector<Field> kDetailFields = {
    PELORIX_FIELD(Detail, iNCC), PELORIX_FIELD(Detail, aiCID), PELORIX_FIELD(Detail, dOldMixID),
    PELORIX_FIELD(Detail, dOldPb), PELORIX_FIELD(Detail, dOldTb), PELORIX_FIELD(Detail, dOldPf),
    PELORIX_FIELD(Detail, dOldTf), PELORIX_FIELD(Detail, adAn), PELORIX_FIELD(Detail, adUn),
    PELORIX_FIELD(Detail, dMri), PELORIX_FIELD(Detail, dEi), PELORIX_FIELD(Detail, dKi),
    PELORIX_FIELD(Detail, dGi), PELORIX_FIELD(Detail, dQi), PELORIX_FIELD(Detail, dFi),
    PELORIX_FIELD(Detail, dSi), PELORIX_FIELD(Detail, dWi), PELORIX_FIELD(Detail, dEij),
    PELORIX_FIELD(Detail, dUij), PELORIX_FIELD(Detail, dKij), PELORIX_FIELD(Detail, dGij),
    PELORIX_FIELD(Detail, adTable6Eij), PELORIX_FIELD(Detail, adTable6Uij),
    PELORIX_FIELD(Detail, adTable6Kij), PELORIX_FIELD(Detail, adTable6Gij),
    PELORIX_FIELD(Detail, adTable5Qi), PELORIX_FIELD(Detail, adTable5Fi),
    PELORIX_FIELD(Detail, adTable5Si), PELORIX_FIELD(Detail, adTable5Wi),
    PELORIX_FIELD(Detail, dXi), PELORIX_FIELD(Detail, dPCalc), PELORIX_FIELD(Detail, dT),
    PELORIX_FIELD(Detail, dP), PELORIX_FIELD(Detail, dRhoTP), PELORIX_FIELD(Detail, dB),
    PELORIX_FIELD(Detail, adBcoef), PELORIX_FIELD(Detail, adFn), PELORIX_FIELD(Detail, fx),
    PELORIX_FIELD(Detail, dU), PELORIX_FIELD(Detail, dKp3), PELORIX_FIELD(Detail, dW),
    PELORIX_FIELD(Detail, dQp2), PELORIX_FIELD(Detail, dF), PELORIX_FIELD(Detail, dRho),
    PELORIX_FIELD(Detail, dRhoL), PELORIX_FIELD(Detail, dRhoH), PELORIX_FIELD(Detail, dPRhoL),
    PELORIX_FIELD(Detail, dPRhoH), PELORIX_FIELD(Detail, dZ), PELORIX_FIELD(Detail, ddZdT),
    PELORIX_FIELD(Detail, dd2ZdT2), PELORIX_FIELD(Detail, ddZdD), PELORIX_FIELD(Detail, ddBdT),
    PELORIX_FIELD(Detail, dd2BdT2), PELORIX_FIELD(Detail, adLastMixture)};

const std::vector<Field> kThermFields = {
    PELORIX_FIELD(Therm, CAL_TH), PELORIX_FIELD(Therm, coefA), PELORIX_FIELD(Therm, coefB),
    PELORIX_FIELD(Therm, coefC), PELORIX_FIELD(Therm, coefD), PELORIX_FIELD(Therm, coefE),
    PELORIX_FIELD(Therm, coefF), PELORIX_FIELD(Therm, coefG), PELORIX_FIELD(Therm, coefH),
    PELORIX_FIELD(Therm, coefI), PELORIX_FIELD(Therm, coefJ), PELORIX_FIELD(Therm, coefK),
    PELORIX_FIELD(Therm, dPdD), PELORIX_FIELD(Therm, dPdT), PELORIX_FIELD(Therm, dSi),
    PELORIX_FIELD(Therm, dTold), PELORIX_FIELD(Therm, dMrxold), PELORIX_FIELD(Therm, GK_points),
    PELORIX_FIELD(Therm, GK_root), PELORIX_FIELD(Therm, GK_weight),
    PELORIX_FIELD(Therm, ThermConstants), PELORIX_FIELD(Therm, adSiMixture),
    PELORIX_FIELD(Therm, bSiStandardTable)};

const std::vector<Field> kRecordFields = {
    PELORIX_FIELD(NGParSTRUCT, lStatus), PELORIX_FIELD(NGParSTRUCT, bForceUpdate),
    PELORIX_FIELD(NGParSTRUCT, adMixture), PELORIX_FIELD(NGParSTRUCT, dCbtj),
    PELORIX_FIELD(NGParSTRUCT, dPb), PELORIX_FIELD(NGParSTRUCT, dTb),
    PELORIX_FIELD(NGParSTRUCT, dPf), PELORIX_FIELD(NGParSTRUCT, dTf),
    PELORIX_FIELD(NGParSTRUCT, dMrx), PELORIX_FIELD(NGParSTRUCT, dZb),
    PELORIX_FIELD(NGParSTRUCT, dZf), PELORIX_FIELD(NGParSTRUCT, dFpv),
    PELORIX_FIELD(NGParSTRUCT, dDb), PELORIX_FIELD(NGParSTRUCT, dDf),
    PELORIX_FIELD(NGParSTRUCT, dRhob), PELORIX_FIELD(NGParSTRUCT, dRhof),
    PELORIX_FIELD(NGParSTRUCT, dRD_Ideal), PELORIX_FIELD(NGParSTRUCT, dRD_Real),
    PELORIX_FIELD(NGParSTRUCT, dHo), PELORIX_FIELD(NGParSTRUCT, dH),
    PELORIX_FIELD(NGParSTRUCT, dS), PELORIX_FIELD(NGParSTRUCT, dCpi),
    PELORIX_FIELD(NGParSTRUCT, dCp), PELORIX_FIELD(NGParSTRUCT, dCv),
    PELORIX_FIELD(NGParSTRUCT, dk), PELORIX_FIELD(NGParSTRUCT, dKappa),
    PELORIX_FIELD(NGParSTRUCT, dSOS), PELORIX_FIELD(NGParSTRUCT, dCstar),
    PELORIX_FIELD(NGParSTRUCT, dHhvMol), PELORIX_FIELD(NGParSTRUCT, dLhvMol)};
// clang-format on

#undef PELORIX_FIELD

// True when the list names every member: fields in order, each gap shorter than a double.
bool coversStruct(const std::vector<Field>& fields, std::size_t structSize) {
  std::size_t end = 0;
  for (const Field& f : fields) {
    if (f.offset < end || f.offset - end >= sizeof(double)) return false;
    end = f.offset + f.size;
  }
  return end <= structSize && structSize - end < sizeof(double);
}

std::string text(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%.17g", v);
  return s;
}

std::string valueAt(const unsigned char* p, std::size_t element) {
  if (element == sizeof(double)) {
    double v;
    std::memcpy(&v, p, sizeof v);
    return text(v);
  }
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return std::to_string(v);
}

// Empty when every listed field is bitwise equal; else the first difference, named.
std::string firstDifference(const char* what, const std::vector<Field>& fields, const void* a,
                            const void* b) {
  const auto* pa = static_cast<const unsigned char*>(a);
  const auto* pb = static_cast<const unsigned char*>(b);
  for (const Field& f : fields) {
    for (std::size_t at = f.offset; at < f.offset + f.size; at += f.element) {
      if (std::memcmp(pa + at, pb + at, f.element) == 0) continue;
      std::string s = std::string(what) + "." + f.name;
      if (f.size != f.element) s += "[" + std::to_string((at - f.offset) / f.element) + "]";
      return s + ": " + valueAt(pa + at, f.element) + " vs " + valueAt(pb + at, f.element);
    }
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// Objects and gases.

// An AGA 8 object and an AGA 10 object as a caller holds them: made by Detail_Construct and
// Therm_Init, or new storage holding copies of the bytes of other objects.
class Objects {
 public:
  Objects() : detail_(Detail_Construct()), therm_(new Therm), made_(true) { Therm_Init(therm_); }
  // New storage (not made by Detail_Construct) holding the bytes of o.
  static Objects copyOf(const Objects& o) { return Objects(o, Storage{}); }
  ~Objects() {
    if (made_)
      Detail_Destroy(detail_);
    else
      std::free(detail_);
    delete therm_;
  }
  Objects(Objects&& o) noexcept : detail_(o.detail_), therm_(o.therm_), made_(o.made_) {
    o.detail_ = nullptr;
    o.therm_ = nullptr;
    o.made_ = false;
  }
  Objects(const Objects&) = delete;
  Objects& operator=(const Objects&) = delete;
  Objects& operator=(Objects&&) = delete;

  // Copies the bytes of both objects of o over these.
  void overwriteWith(const Objects& o) {
    std::memcpy(detail_, o.detail_, sizeof(Detail));
    std::memcpy(therm_, o.therm_, sizeof(Therm));
  }

  Detail* d() const { return detail_; }
  Therm* t() const { return therm_; }

 private:
  struct Storage {};
  Objects(const Objects& o, Storage)
      : detail_(static_cast<Detail*>(std::malloc(sizeof(Detail)))), therm_(new Therm),
        made_(false) {
    overwriteWith(o);
  }
  Detail* detail_;
  Therm* therm_;
  bool made_;
};

// Empty when the objects and records are bitwise equal, field by field.
std::string difference(const Objects& a, const NGParSTRUCT& ra, const Objects& b,
                       const NGParSTRUCT& rb) {
  std::string s = firstDifference("record", kRecordFields, &ra, &rb);
  if (s.empty()) s = firstDifference("Detail", kDetailFields, a.d(), b.d());
  if (s.empty()) s = firstDifference("Therm", kThermFields, a.t(), b.t());
  return s;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Runs f on a thread of its own that has computed nothing before, and waits for it.
template <class F>
void onNewThread(F&& f) {
  std::thread worker(std::forward<F>(f));
  worker.join();
}

// The Gulf Coast gas, or the same with its isobutane and n-butane fractions exchanged (the
// two butanes have the same molar mass), at flowing state p_Pa, T_K; base 288.15 K, 101325 Pa.
NGParSTRUCT gulfCoast(bool butanesExchanged, double p_Pa = 5.0e6, double T_K = 288.15) {
  NGParSTRUCT r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.adMixture, aga8ref::kGulfCoast.x, sizeof r.adMixture);
  if (butanesExchanged) std::swap(r.adMixture[kIsobutane], r.adMixture[kNButane]);
  r.dCbtj = 1;
  r.dPb = 101325.0;
  r.dTb = 288.15;
  r.dPf = p_Pa;
  r.dTf = T_K;
  r.bForceUpdate = 1;
  return r;
}

// Therm_Run and Therm_S, the result of Therm_S.
double runAndEntropy(const Objects& o, NGParSTRUCT* r) {
  Therm_Run(o.t(), r, o.d());
  return Therm_S(o.t(), r, o.d());
}

// What fresh objects on a new thread leave in the record after Therm_Run and Therm_S.
NGParSTRUCT freshEntropy(NGParSTRUCT r) {
  onNewThread([&r] {
    Objects fresh;
    runAndEntropy(fresh, &r);
  });
  return r;
}

// The two gases of equal molar mass, each fresh; they differ in their entropy.
struct EqualMassGases {
  NGParSTRUCT gas[2] = {gulfCoast(false), gulfCoast(true)};
  NGParSTRUCT fresh[2] = {freshEntropy(gas[0]), freshEntropy(gas[1])};
};

// ---------------------------------------------------------------------------------------------

// Objects overwritten with the bytes of objects that computed the other gas of the same molar
// mass at the same temperature: Therm_S gives the entropy of the gas in the record.
TEST(CallerObjects, EntropyAfterCopyingInObjectsOfAnotherGasOfTheSameMolarMass) {
  const EqualMassGases g;
  ASSERT_TRUE(sameBits(g.fresh[0].dMrx, g.fresh[1].dMrx));
  ASSERT_FALSE(sameBits(g.fresh[0].dS, g.fresh[1].dS));
  for (int mine = 0; mine < 2; ++mine) {
    SCOPED_TRACE(mine == 0 ? "Gulf Coast gas" : "butanes exchanged");
    Objects other, objects;
    NGParSTRUCT otherGas = g.gas[1 - mine];
    runAndEntropy(other, &otherGas);
    NGParSTRUCT r = g.gas[mine];
    runAndEntropy(objects, &r);
    objects.overwriteWith(other);
    r = g.gas[mine];
    const double s = runAndEntropy(objects, &r);
    EXPECT_TRUE(sameBits(s, g.fresh[mine].dS))
        << "Therm_S " << std::to_string(s) << ", fresh objects "
        << std::to_string(g.fresh[mine].dS) << " J/(kg K)";
    EXPECT_EQ(firstDifference("record", kRecordFields, &r, &g.fresh[mine]), "");
  }
}

// One pair of objects used by this thread, then by another for the other gas of the same
// molar mass, then by this thread again: each use gives what fresh objects give.
TEST(CallerObjects, EntropyWhenAnotherThreadUsedTheObjectsBetween) {
  const EqualMassGases g;
  for (int mine = 0; mine < 2; ++mine) {
    SCOPED_TRACE(mine == 0 ? "Gulf Coast gas" : "butanes exchanged");
    Objects objects;
    NGParSTRUCT r = g.gas[mine];
    runAndEntropy(objects, &r);
    NGParSTRUCT otherGas = g.gas[1 - mine];
    onNewThread([&] { runAndEntropy(objects, &otherGas); });
    EXPECT_EQ(firstDifference("record", kRecordFields, &otherGas, &g.fresh[1 - mine]), "");
    r = g.gas[mine];
    const double s = runAndEntropy(objects, &r);
    EXPECT_TRUE(sameBits(s, g.fresh[mine].dS))
        << "Therm_S " << std::to_string(s) << ", fresh objects "
        << std::to_string(g.fresh[mine].dS) << " J/(kg K)";
    EXPECT_EQ(firstDifference("record", kRecordFields, &r, &g.fresh[mine]), "");
  }
}

// A caller's edit of one object followed by calls: each call on the edited objects gives and
// leaves what it gives and leaves on copies of them in new storage on a new thread. Besides,
// the same calls on copies of the objects as edited and as they were before the edit, each
// made on a new thread, tell that the edit counts (some result differs) or that the calls
// overwrite what was edited (objects and records end equal).
struct EditCase {
  const char* what;
  std::function<void(const Objects&)> edit;
};

using Call = std::function<double(const Objects&, NGParSTRUCT*)>;

struct NamedCall {
  const char* what;
  Call call;
};

enum class Edited { kCounts, kOverwritten };

// The objects start with Therm_Run of the Gulf Coast gas at 5 MPa and 288.15 K and each call
// once, so that whatever could be kept from before is there; then the edit and the calls.
void expectCallsOnEditedObjects(const std::vector<EditCase>& edits,
                                const std::vector<NamedCall>& calls, Edited edited) {
  for (const EditCase& e : edits) {
    SCOPED_TRACE(e.what);
    Objects objects;
    NGParSTRUCT r = gulfCoast(false);
    Therm_Run(objects.t(), &r, objects.d());
    for (const NamedCall& c : calls) {
      NGParSTRUCT u = r;
      c.call(objects, &u);
    }
    const Objects unedited = Objects::copyOf(objects);
    e.edit(objects);
    const Objects asEdited = Objects::copyOf(objects);
    NGParSTRUCT rUnedited = r, rAsEdited = r;
    std::string editShows;
    for (const NamedCall& c : calls) {
      SCOPED_TRACE(c.what);
      const Objects copy = Objects::copyOf(objects);
      NGParSTRUCT rCopy = r;
      double expected = 0.0;
      onNewThread([&] { expected = c.call(copy, &rCopy); });
      onNewThread([&] { c.call(unedited, &rUnedited); });
      onNewThread([&] { c.call(asEdited, &rAsEdited); });
      const double got = c.call(objects, &r);
      EXPECT_TRUE(sameBits(got, expected)) << text(got) << " vs " << text(expected) << " on copies";
      EXPECT_EQ(difference(objects, r, copy, rCopy), "") << "(caller vs copies)";
      const std::string fromUnedited = difference(asEdited, rAsEdited, unedited, rUnedited);
      if (edited == Edited::kOverwritten) {
        EXPECT_EQ(fromUnedited, "") << "(edited vs unedited copies)";
      }
      if (editShows.empty())
        editShows = firstDifference("record", kRecordFields, &rAsEdited, &rUnedited);
    }
    if (edited == Edited::kCounts) {
      EXPECT_NE(editShows, "") << "the edit changes no result";
    }
  }
}

double detailRun(const Objects& o, NGParSTRUCT* r) {
  r->bForceUpdate = 1;
  Detail_Run(o.d(), r);
  return r->dZf;
}
double thermRun(const Objects& o, NGParSTRUCT* r) {
  r->bForceUpdate = 1;
  Therm_Run(o.t(), r, o.d());
  return r->dSOS;
}
double thermH(const Objects& o, NGParSTRUCT* r) { return Therm_H(o.t(), r, o.d()); }
double thermS(const Objects& o, NGParSTRUCT* r) { return Therm_S(o.t(), r, o.d()); }
double thermCprCvrHS(const Objects& o, NGParSTRUCT* r) {
  Therm_CprCvrHS(o.t(), r, o.d());
  return r->dCp;
}

// A forced Detail_Run on the composition the object holds writes every per-position and
// per-pair parameter afresh from the tables, over what a caller wrote there; Z, the densities
// and the mixture parameters are those of the tables. Positions of the Gulf Coast gas: 0
// methane, 1 nitrogen, 2 carbon dioxide, 3 ethane, 4 propane, 5 isobutane.
TEST(CallerObjects, ForcedRunRewritesEditedParameters) {
  const std::vector<EditCase> edits = {
      {"dMri", [](const Objects& o) { o.d()->dMri[0] *= 1.01; }},
      {"dEi", [](const Objects& o) { o.d()->dEi[0] *= 1.01; }},
      {"dKi", [](const Objects& o) { o.d()->dKi[1] *= 1.01; }},
      {"dGi", [](const Objects& o) { o.d()->dGi[3] *= 1.1; }},
      {"dQi", [](const Objects& o) { o.d()->dQi[2] *= 1.1; }},
      {"dFi", [](const Objects& o) { o.d()->dFi[0] = 0.5; }},
      {"dSi", [](const Objects& o) { o.d()->dSi[2] = 0.2; }},
      {"dWi", [](const Objects& o) { o.d()->dWi[2] = 0.2; }},
      {"dEij", [](const Objects& o) { o.d()->dEij[0][3] *= 1.01; }},
      {"dUij", [](const Objects& o) { o.d()->dUij[0][2] *= 1.01; }},
      {"dKij", [](const Objects& o) { o.d()->dKij[0][1] *= 1.01; }},
      {"dGij", [](const Objects& o) { o.d()->dGij[0][2] *= 1.1; }},
  };
  expectCallsOnEditedObjects(edits, {{"Detail_Run", detailRun}, {"Therm_Run", thermRun}},
                             Edited::kOverwritten);
}

// The AGA 10 properties at the state of a run read the density-term coefficients C(n) the AGA
// 8 object holds, also those a caller wrote there after the run.
TEST(CallerObjects, PropertiesReadEditedDensityTermCoefficients) {
  const std::vector<EditCase> edits = {
      {"adFn[13]", [](const Objects& o) { o.d()->adFn[13] *= 1.01; }},
      {"adFn[20]", [](const Objects& o) { o.d()->adFn[20] *= 1.01; }},
      {"adFn[40]", [](const Objects& o) { o.d()->adFn[40] *= 1.01; }},
      {"adFn[56]", [](const Objects& o) { o.d()->adFn[56] *= 1.01; }},
  };
  expectCallsOnEditedObjects(
      edits, {{"Therm_H", thermH}, {"Therm_S", thermS}, {"Therm_CprCvrHS", thermCprCvrHS}},
      Edited::kCounts);
}

// Coefficient tables a caller edits in place count from the next call on, as in new objects
// holding the same tables: Table 4 and Table 6 of the AGA 8 object, the ideal-gas table and
// the quadrature rule of the AGA 10 object.
TEST(CallerObjects, TablesEditedInPlaceCountAtTheNextCall) {
  const std::vector<EditCase> edits = {
      {"adAn", [](const Objects& o) { o.d()->adAn[4] *= 1.001; }},
      {"adUn", [](const Objects& o) { o.d()->adUn[21] += 0.05; }},
      {"adTable6Eij", [](const Objects& o) { o.d()->adTable6Eij[0][3] *= 1.01; }},
      {"adTable6Uij", [](const Objects& o) { o.d()->adTable6Uij[0][2] *= 1.01; }},
      {"adTable6Kij", [](const Objects& o) { o.d()->adTable6Kij[0][1] *= 1.01; }},
      {"adTable6Gij", [](const Objects& o) { o.d()->adTable6Gij[0][2] *= 1.1; }},
      {"ThermConstants", [](const Objects& o) { o.t()->ThermConstants[0][1] *= 1.001; }},
      {"GK_weight", [](const Objects& o) { o.t()->GK_weight[1] *= 1.001; }},
      {"GK_points", [](const Objects& o) { o.t()->GK_points = 4; }},
  };
  expectCallsOnEditedObjects(
      edits, {{"Therm_Run", thermRun}, {"Therm_H", thermH}, {"Therm_S", thermS}}, Edited::kCounts);
}

// A fixed pseudo-random sequence of public calls, edits and copies on two callers' object
// pairs with their records; gases and states recur, so that whatever a call could keep from
// before is asked for again. Before every call the objects and the record are copied into new
// storage and the call is made on the copies on a new thread: the caller's call must give and
// leave the same bits.
TEST(CallerObjects, CallSequenceDependsOnlyOnTheObjectsAndTheRecord) {
  ASSERT_TRUE(coversStruct(kDetailFields, sizeof(Detail)));
  ASSERT_TRUE(coversStruct(kThermFields, sizeof(Therm)));
  ASSERT_TRUE(coversStruct(kRecordFields, sizeof(NGParSTRUCT)));

  const NGParSTRUCT demo = pelorix::sample::demonstrationGas();
  const NGParSTRUCT gases[] = {gulfCoast(false), gulfCoast(true), demo};
  struct State {
    double Tf, Pf, Tb;
  };
  const State states[] = {{288.15, 5.0e6, 288.15}, {300.0, 2.0e6, 293.15},
                          {288.15, 1578100.0, 293.15}, {275.0, 8.0e6, 288.15}};

  // Edits of parameters, density-term coefficients and tables, each by a small factor.
  const std::vector<std::function<double*(const Objects&, uint32_t)>> editable = {
      [](const Objects& o, uint32_t k) { return &o.d()->dEi[k % 3]; },
      [](const Objects& o, uint32_t k) { return &o.d()->dKij[0][k % 3]; },
      [](const Objects& o, uint32_t k) { return &o.d()->adFn[12 + k % 46]; },
      [](const Objects& o, uint32_t k) { return &o.d()->adAn[k % 58]; },
      [](const Objects& o, uint32_t k) { return &o.d()->adTable6Eij[0][k % 5]; },
      [](const Objects& o, uint32_t k) { return &o.t()->ThermConstants[k % 5][1 + k % 10]; },
  };

  struct Caller {
    Objects objects;
    NGParSTRUCT record;
  };
  Caller callers[2] = {{Objects(), gases[0]}, {Objects(), gases[1]}};

  // The calls, each returning what the function returns (or its main result).
  const std::vector<NamedCall> calls = {
      {"Detail_Run",
       [](const Objects& o, NGParSTRUCT* r) {
         Detail_Run(o.d(), r);
         return r->dZf;
       }},
      {"Therm_Run",
       [](const Objects& o, NGParSTRUCT* r) {
         Therm_Run(o.t(), r, o.d());
         return r->dSOS;
       }},
      {"Therm_H", thermH},
      {"Therm_S", thermS},
      {"Therm_CprCvrHS", thermCprCvrHS},
      {"Therm_HS_Mode",
       [](const Objects& o, NGParSTRUCT* r) {
         const double H = r->dH, S = r->dS;
         r->dTf += 3.0;
         Therm_HS_Mode(o.t(), r, o.d(), H, S, 1);
         return r->dPf;
       }},
      {"Detail_zdetail",
       [](const Objects& o, NGParSTRUCT* r) { return Detail_zdetail(o.d(), r->dDf); }},
      {"Detail_dZdT",
       [](const Objects& o, NGParSTRUCT* r) { return Detail_dZdT(o.d(), r->dDf); }},
      {"Detail_dZdD",
       [](const Objects& o, NGParSTRUCT* r) { return Detail_dZdD(o.d(), r->dDf); }},
      {"Detail_temp",
       [](const Objects& o, NGParSTRUCT* r) {
         o.d()->dT = r->dTf;
         Detail_temp(o.d());
         return o.d()->dB;
       }},
      {"Detail_ddetail",
       [](const Objects& o, NGParSTRUCT* r) {
         Detail_ddetail(o.d(), r);
         return o.d()->dRho;
       }},
      {"Detail_paramdl Detail_chardl",
       [](const Objects& o, NGParSTRUCT* r) {
         Detail_paramdl(o.d());
         Detail_chardl(o.d(), r);
         return r->dMrx;
       }},
      {"Detail_table",
       [](const Objects& o, NGParSTRUCT*) { return static_cast<double>(Detail_table(o.d())); }},
      {"Therm_Init",
       [](const Objects& o, NGParSTRUCT*) {
         Therm_Init(o.t());
         return 0.0;
       }},
  };
  // Weights of the calls above; loads, edits and copies come on top.
  const uint32_t weight[] = {6, 6, 4, 4, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  static_assert(sizeof weight / sizeof weight[0] == 14, "one weight per call");
  uint32_t totalWeight = 0;
  for (uint32_t w : weight) totalWeight += w;

  std::mt19937 random(20250611u);
  const auto below = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };

  constexpr int kCalls = 300;
  int callsMade = 0, differing = 0;
  for (int step = 0; callsMade < kCalls; ++step) {
    Caller& c = callers[below(2)];
    Caller& other = &c == &callers[0] ? callers[1] : callers[0];
    switch (below(8)) {
      case 0: {  // a new reading in the record: gas, state and force flag
        const State& s = states[below(4)];
        NGParSTRUCT r = gases[below(3)];
        r.dTf = s.Tf;
        r.dPf = s.Pf;
        r.dTb = s.Tb;
        r.bForceUpdate = static_cast<int>(below(2));
        c.record = r;
        continue;
      }
      case 1:  // the other caller's objects copied over these
        c.objects.overwriteWith(other.objects);
        continue;
      case 2: {  // an edit
        double* v = editable[below(static_cast<uint32_t>(editable.size()))](c.objects, random());
        *v *= 1.0 + 1.0e-4 * (1 + below(9));
        continue;
      }
      default:
        break;
    }
    uint32_t pick = below(totalWeight), k = 0;
    while (pick >= weight[k]) pick -= weight[k++];
    const NamedCall& call = calls[k];

    Objects copy = Objects::copyOf(c.objects);
    NGParSTRUCT rCopy = c.record;
    double expected = 0.0, got = 0.0;
    onNewThread([&] { expected = call.call(copy, &rCopy); });
    // Now and then the caller makes the call on another thread, as a pool of workers would.
    const bool elsewhere = below(8) == 0;
    if (elsewhere)
      onNewThread([&] { got = call.call(c.objects, &c.record); });
    else
      got = call.call(c.objects, &c.record);
    ++callsMade;
    const std::string diff =
        sameBits(got, expected)
            ? difference(c.objects, c.record, copy, rCopy)
            : "result: " + text(got) + " vs " + text(expected);
    if (!diff.empty() && ++differing <= 5)
      ADD_FAILURE() << "step " << step << ", " << call.what
                    << (elsewhere ? " on another thread" : "") << ": " << diff
                    << " (caller vs copies)";
  }
  EXPECT_EQ(differing, 0) << "of " << callsMade << " calls";
}

}  // namespace
