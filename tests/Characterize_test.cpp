// The characterization from pair terms formed once for the constant tables against the
// characterization that forms them from the component view at every call: the same bits for
// compositions of every subset of components, unnormalized, with zero, negative and NaN
// fractions left out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "kernel/aga8.h"
#include "kernel/aga8_tables.h"

namespace {

using namespace pelorix;

bool sameBits(const aga8::Mixture& a, const aga8::Mixture& b) {
  const double x[] = {a.G, a.F, a.K3, a.U, a.Q2, a.Mr}, y[] = {b.G, b.F, b.K3, b.U, b.Q2, b.Mr};
  return a.n == b.n && std::memcmp(x, y, sizeof x) == 0 &&
         std::memcmp(a.Bcoef, b.Bcoef, sizeof a.Bcoef) == 0 &&
         std::memcmp(a.x, b.x, sizeof(double) * static_cast<std::size_t>(a.n)) == 0;
}

TEST(Characterize, PairTermsFormedOnceGiveTheSameBits) {
  const aga8::Table4Columns& t4 = aga8::kTable4;
  uint64_t s = 0x2545F4914F6CDD1Du;
  auto next = [&s] {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  };
  for (int k = 0; k < 3000; ++k) {
    double x[kernel::kNumComponents];
    const uint64_t present = next();
    for (int i = 0; i < kernel::kNumComponents; ++i) {
      const double u = static_cast<double>(next() >> 11) / 9007199254740992.0;
      x[i] = ((present >> i) & 1u) ? u : 0.0;
    }
    if (k % 7 == 0) x[k % kernel::kNumComponents] = -0.01;
    if (k % 11 == 0) x[(k + 3) % kernel::kNumComponents] = NAN;
    if (k % 13 == 0) x[0] = 0.9;  // methane-rich
    aga8::ComponentTable c;
    aga8::selectComponents(x, &c);
    if (c.n == 0) continue;
    // The pair terms formed once take no pair parameter of the table: those of p are NaN.
    aga8::ComponentTable p;
    for (auto* matrix : {&p.Eij, &p.Uij, &p.Kij, &p.Gij})
      for (auto& row : *matrix)
        for (double& v : row) v = NAN;
    aga8::selectComponentParameters(x, &p);
    ASSERT_TRUE(sameBits(aga8::characterize(p, t4.a), aga8::characterize(c.view(), t4.a))) << k;
  }
}

}  // namespace
