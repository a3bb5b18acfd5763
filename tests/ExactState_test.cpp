// The exact properties at the flowing state, formed from the AGA 8 temperature terms, against
// the properties with their own temperature terms.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/aga10.h"
#include "kernel/aga8.h"
#include "kernel/aga8_tables.h"
#include "kernel/helmholtz.h"

namespace {

using namespace pelorix;

// clang-format off
const double kGases[][kernel::kNumComponents] = {
    {0.8836, 0.0068, 0.0157, 0.0625, 0.024, 0, 0, 0.0004, 0, 0, 0.0015, 0.0035, 0.0005, 0.001,
     0.0001, 0, 0, 0, 0, 0.0004, 0},
    {0.77824, 0.02, 0.06, 0.08, 0.03, 0.0001, 0.0025, 0.004, 0.002, 0.005, 0.0015, 0.003, 0.0005,
     0.00165, 0.00215, 0.00088, 0.00024, 0.00015, 0.00009, 0.007, 0.001},
    {0.704, 0.009, 0.287, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0.5, 0.45, 0.05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};
// clang-format on

double relative(double a, double b) { return std::fabs(a - b) / std::fabs(b); }

TEST(ExactState, AgreesWithThePropertiesOfTheirOwnTemperatureTerms) {
  const aga8::Table4Columns& t4 = aga8::kTable4;
  for (const double* x : kGases) {
    aga8::ComponentTable c;
    aga8::selectComponents(x, &c);
    const aga8::Mixture m = aga8::characterize(c.view(), t4.a);
    const exact::Mixture mix = exact::mixtureOf(m, t4.a, m.Mr, aga10::standardIdealGasTable(),
                                                aga10::kCalTh, x);
    for (double T = 150.0; T <= 600.0; T += 12.5) {
      const aga8::TemperatureTerms terms = aga8::temperatureTerms(m, T, t4.a, t4.u);
      for (double rho : {1e-4, 0.05, 0.8, 3.0, 7.5, 12.0, 18.0}) {
        const exact::Properties a = exact::stateProperties(mix, terms, rho);
        const exact::Properties b = exact::properties(mix, T, rho);
        const double pairs[][2] = {{a.p, b.p},     {a.Z, b.Z},       {a.s, b.s},
                                   {a.cv, b.cv},   {a.cp, b.cp},     {a.w2, b.w2},
                                   {a.cpi, b.cpi}, {a.hi, b.hi},     {a.id.Tdcp, b.id.Tdcp},
                                   {a.dpdrho, b.dpdrho}};
        for (const auto& p : pairs) EXPECT_LT(relative(p[0], p[1]), 1e-13) << T << " " << rho;
        // h and the Joule–Thomson coefficient pass through zero: each is held to 1e-13 of the
        // terms it is the difference of (100 R T for h, the two terms of μ_JT).
        EXPECT_LE(std::fabs(a.h - b.h), 1e-13 * 100.0 * kernel::kR * T) << T << " " << rho;
        const double Q = 1.0 + b.a.A01 + b.a.A11;
        const double jtScale = (std::fabs(Q / b.dpdrho) + 1.0) / std::fabs(rho * 1000.0 * b.cp);
        EXPECT_LE(std::fabs(a.jt - b.jt), 1e-13 * jtScale) << T << " " << rho;
        // The third derivatives belong to the throat and are not formed here.
        EXPECT_TRUE(std::isnan(a.a.A30) && std::isnan(a.a.A21) && std::isnan(a.a.A12) &&
                    std::isnan(a.a.A03));
      }
    }
  }
}

}  // namespace
