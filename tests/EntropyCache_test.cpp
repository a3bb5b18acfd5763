// The ideal-gas entropy that Therm_S keeps between calls belongs to one gas: two gases of the
// same molar mass at the same temperature (isobutane and n-butane have the same molar mass)
// must each get their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Detail.h"
#include "NGCal.h"
#include "Therm.h"

namespace {

enum { kMethane = 0, kIsobutane = 10, kNButane = 11 };

struct Objects {
  Detail* detail = Detail_Construct();
  Therm* therm = static_cast<Therm*>(std::calloc(1, sizeof(Therm)));
  Objects() { Therm_Init(therm); }
  ~Objects() {
    Detail_Destroy(detail);
    std::free(therm);
  }
  Objects(const Objects&) = delete;
  Objects& operator=(const Objects&) = delete;
};

// 95 % methane and 5 % of one butane at 300 K and 5 MPa.
NGParSTRUCT butaneGas(int butane) {
  NGParSTRUCT g;
  std::memset(&g, 0, sizeof g);
  g.adMixture[kMethane] = 0.95;
  g.adMixture[butane] = 0.05;
  g.dPb = 101325.0;
  g.dTb = 288.15;
  g.dPf = 5.0e6;
  g.dTf = 300.0;
  g.bForceUpdate = 1;
  return g;
}

double entropy(Objects& o, NGParSTRUCT& g) {
  Detail_Run(o.detail, &g);
  return Therm_S(o.therm, &g, o.detail);
}

TEST(EntropyCache, FollowsTheCompositionAtEqualMolarMass) {
  Objects used;
  NGParSTRUCT nButane = butaneGas(kNButane);
  NGParSTRUCT isobutane = butaneGas(kIsobutane);
  entropy(used, nButane);
  const double s = entropy(used, isobutane);
  EXPECT_EQ(isobutane.dMrx, nButane.dMrx);
  EXPECT_NEAR(s, 8742.176, 0.0005);  // J/(kg·K); the stale value was 8782.012

  // The other way round: n-butane after isobutane equals n-butane on fresh objects.
  Objects fresh;
  NGParSTRUCT alone = butaneGas(kNButane);
  NGParSTRUCT again = butaneGas(kNButane);
  EXPECT_EQ(entropy(used, again), entropy(fresh, alone));
}

}  // namespace
