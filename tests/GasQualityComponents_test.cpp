// The 60 components of ISO 6976:2016: the component table against the atomic weights and the
// printed molar masses, the names a chromatograph writes, and the calculation over any of the
// components in any order.
#include "GasQuality.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/iso6976_components.h"
#include "reference/iso6976_molar_masses.h"
#include "support/samples.h"

namespace {

namespace iso = pelorix::kernel::iso6976;
using pelorix::reference::kIso6976MolarMasses;

// Atoms of each element of a molecular formula such as "CH3OH" or "C10H22".
bool atomsOfFormula(const char* formula, int (&atoms)[iso::kElementCount]) {
  for (int& a : atoms) a = 0;
  const char* p = formula;
  while (*p != '\0') {
    if (!std::isupper(static_cast<unsigned char>(*p))) return false;
    std::string symbol(1, *p++);
    while (std::islower(static_cast<unsigned char>(*p))) symbol += *p++;
    int count = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) count = 10 * count + (*p++ - '0');
    if (count == 0) count = 1;
    int e = 0;
    while (e < iso::kElementCount && symbol != iso::kAtomicWeights[e].symbol) ++e;
    if (e == iso::kElementCount) return false;
    atoms[e] += count;
  }
  return true;
}

// Decimals of a number as printed.
int decimalsOf(const char* printed) {
  const char* dot = std::strchr(printed, '.');
  return dot == nullptr ? 0 : static_cast<int>(std::strlen(dot + 1));
}

}  // namespace

// Every molar mass rebuilt from the atomic weights, M_j = Σ_e n_e,j·A_e, equals the printed one
// to its printed digits, and the atom counts are those of the printed formula.
TEST(GasQualityComponentTable, MolarMassesFromTheAtomicWeights) {
  for (const auto& printed : kIso6976MolarMasses) {
    SCOPED_TRACE(printed.name);
    const iso::Component& c = iso::kComponents[printed.number - 1];
    EXPECT_STREQ(c.name, printed.name);
    EXPECT_STREQ(c.formula, printed.formula);
    int atoms[iso::kElementCount];
    ASSERT_TRUE(atomsOfFormula(printed.formula, atoms));
    double rebuilt = 0.0;
    for (int e = 0; e < iso::kElementCount; ++e) {
      EXPECT_EQ(c.atoms[e], atoms[e]) << iso::kAtomicWeights[e].symbol;
      rebuilt += atoms[e] * iso::kAtomicWeights[e].A;
    }
    const double M = std::strtod(printed.M, nullptr);
    EXPECT_NEAR(rebuilt, M, 0.5 * std::pow(10.0, -decimalsOf(printed.M))) << printed.M;
    EXPECT_EQ(c.M, M);
  }
}

// Typing errors in the temperature columns: every row is monotonic in temperature, s(15.55 °C)
// lies between s(15 °C) and s(20 °C), and Hs(15.55 °C) within 0.01 kJ/mol of the straight line
// through Hs(15 °C) and Hs(20 °C); a non-combustible row is 0 throughout with no uncertainty.
TEST(GasQualityComponentTable, TemperatureColumnsAreSmooth) {
  for (const iso::Component& c : iso::kComponents) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i + 1 < 4; ++i) EXPECT_GE(c.s[i], c.s[i + 1]) << "s falls with temperature";
    const double sign = c.Hs[4] >= c.Hs[0] ? 1.0 : -1.0;
    for (int i = 0; i + 1 < 5; ++i) EXPECT_GE(sign * (c.Hs[i + 1] - c.Hs[i]), 0.0) << i;
    EXPECT_NEAR(c.Hs[2], c.Hs[1] + (c.Hs[3] - c.Hs[1]) * 0.55 / 5.0, 0.01);
    EXPECT_GT(c.us, 0.0);
    EXPECT_EQ(c.Hs[0] == 0.0, c.uHs == 0.0);
  }
}

// The AGA 8 components in the standard's numbering.
TEST(GasQualityComponentTable, Aga8OrderInTheStandardsNumbering) {
  // AGA 8 index → number in ISO 6976:2016, and the name there
  const struct {
    int aga8;
    int number;
    const char* name;
  } rows[] = {{0, 1, "methane"},         {1, 52, "nitrogen"},    {2, 54, "carbon dioxide"},
              {3, 2, "ethane"},          {4, 3, "propane"},      {5, 42, "water"},
              {6, 43, "hydrogen sulphide"}, {7, 41, "hydrogen"}, {8, 46, "carbon monoxide"},
              {9, 53, "oxygen"},         {10, 5, "isobutane"},   {11, 4, "n-butane"},
              {12, 7, "isopentane"},     {13, 6, "n-pentane"},   {14, 9, "n-hexane"},
              {15, 14, "n-heptane"},     {16, 15, "n-octane"},   {17, 16, "n-nonane"},
              {18, 17, "n-decane"},      {19, 49, "helium"},     {20, 51, "argon"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(GasQuality_Aga8ComponentNumber(r.aga8), r.number);
    EXPECT_EQ(GasQuality_ComponentAga8Index(r.number), r.aga8);
    EXPECT_STREQ(GasQuality_ComponentName(r.number), r.name);
  }
  int outside = 0;
  for (int no = 1; no <= PELORIX_QUALITY_COMPONENTS; ++no) outside += GasQuality_ComponentAga8Index(no) < 0;
  EXPECT_EQ(outside, 60 - 21);
  for (int bad : {-1, 21}) EXPECT_EQ(GasQuality_Aga8ComponentNumber(bad), 0);
  for (int bad : {0, 61}) {
    EXPECT_EQ(GasQuality_ComponentAga8Index(bad), -1);
    EXPECT_EQ(GasQuality_ComponentName(bad), nullptr);
    EXPECT_EQ(GasQuality_ComponentFormula(bad), nullptr);
  }
  EXPECT_STREQ(GasQuality_ComponentFormula(8), "C5H12");
}

// Names as a chromatograph report or a user writes them.
TEST(GasQualityComponentNames, Spellings) {
  const struct {
    const char* spelling;
    int number;
  } rows[] = {
      {"methane", 1},          {"Methane", 1},           {"C1", 1},             {"CH4", 1},
      {"n-butane", 4},         {"nC4", 4},               {"n-C4", 4},           {"butane", 4},
      {"isobutane", 5},        {"i-C4", 5},              {"iC4", 5},            {"2-methylpropane", 5},
      {"neoC5", 8},            {"neo-C5", 8},            {"neopentane", 8},     {"2,2-dimethylpropane", 8},
      {"isopentane", 7},       {"iC5", 7},               {"n-hexane", 9},       {"nC6", 9},
      {"2-methylpentane", 10}, {"3-methylpentane", 11},  {"2,2-dimethylbutane", 12}, {"neohexane", 12},
      {"2,3-dimethylbutane", 13}, {"nC10", 17},          {"C2H4", 18},          {"ethylene", 18},
      {"ethene", 18},          {"propylene", 19},        {"C3H6", 19},          {"1-butene", 20},
      {"cis-2-butene", 21},    {"(Z)-but-2-ene", 21},    {"trans-2-butene", 22}, {"isobutylene", 23},
      {"propadiene", 25},      {"allene", 25},           {"1,3-butadiene", 27}, {"acetylene", 28},
      {"C2H2", 28},            {"cyclohexane", 32},      {"methylcyclohexane", 33}, {"benzene", 35},
      {"C6H6", 35},            {"toluene", 36},          {"C7H8", 36},          {"o-xylene", 38},
      {"methanol", 39},        {"CH3OH", 39},            {"methyl mercaptan", 40}, {"hydrogen", 41},
      {"H2", 41},              {"water", 42},            {"H2O", 42},           {"hydrogen sulfide", 43},
      {"hydrogen sulphide", 43}, {"H2S", 43},            {"ammonia", 44},       {"HCN", 45},
      {"carbon monoxide", 46}, {"CO", 46},               {"COS", 47},           {"carbon disulfide", 48},
      {"He", 49},              {"neon", 50},             {"Ar", 51},            {"nitrogen", 52},
      {"N2", 52},              {"O2", 53},               {"carbon dioxide", 54}, {"CO2", 54},
      {"carbon_dioxide", 54},  {"SO2", 55},              {"n-undecane", 56},    {"nC15", 60},
      // no component, or a formula that several isomers share
      {"C6+", PELORIX_QUALITY_NAME_UNKNOWN},   {"", PELORIX_QUALITY_NAME_UNKNOWN},
      {"  ", PELORIX_QUALITY_NAME_UNKNOWN},    {"xenon", PELORIX_QUALITY_NAME_UNKNOWN},
      {"C4H10", PELORIX_QUALITY_NAME_AMBIGUOUS}, {"C6H14", PELORIX_QUALITY_NAME_AMBIGUOUS},
      {"c5h12", PELORIX_QUALITY_NAME_AMBIGUOUS}, {"C8H10", PELORIX_QUALITY_NAME_AMBIGUOUS},
  };
  for (const auto& r : rows) EXPECT_EQ(GasQuality_ComponentNumber(r.spelling), r.number) << r.spelling;
  EXPECT_EQ(GasQuality_ComponentNumber(nullptr), PELORIX_QUALITY_NAME_UNKNOWN);
  const std::string longName(200, 'a');
  EXPECT_EQ(GasQuality_ComponentNumber(longName.c_str()), PELORIX_QUALITY_NAME_UNKNOWN);
  // Every name of the table finds its own component (no other spelling shadows it).
  for (int no = 1; no <= PELORIX_QUALITY_COMPONENTS; ++no)
    EXPECT_EQ(GasQuality_ComponentNumber(GasQuality_ComponentName(no)), no) << GasQuality_ComponentName(no);
}

namespace {

constexpr int kAga8Count = NUMBEROFCOMPONENTS;
constexpr int kCount = sizeof(PelorixQualityValues) / sizeof(double);
void list(const PelorixGasQuality& r, double (&v)[kCount], double (&u)[kCount]) {
  std::memcpy(v, &r.value, sizeof r.value);
  std::memcpy(u, &r.u, sizeof r.u);
}

int aga8Numbers(int (&numbers)[kAga8Count]) {
  for (int i = 0; i < kAga8Count; ++i) numbers[i] = GasQuality_Aga8ComponentNumber(i);
  return kAga8Count;
}

}  // namespace

// The AGA 8 order given by the standard's numbers gives the results of the AGA 8 entry point
// bit for bit: every composition of the demonstration gas and of example 1, every pair of
// reference temperatures, both sum modes.
TEST(GasQualityComponentCalculation, Aga8OrderByNumberIsTheAga8EntryPoint) {
  double demo[kAga8Count], demoU[kAga8Count], ex1[kAga8Count] = {}, ex1U[kAga8Count] = {};
  for (int i = 0; i < kAga8Count; ++i) {
    demo[i] = pelorix::sample::kDemoPercent[i] / 100.0;
    demoU[i] = 0.01 * demo[i];
  }
  ex1[0] = 0.933212, ex1U[0] = 0.000346;
  ex1[3] = 0.025656, ex1U[3] = 0.000243;
  ex1[4] = 0.015368, ex1U[4] = 0.000148;
  ex1[1] = 0.010350, ex1U[1] = 0.000195;
  ex1[2] = 0.015414, ex1U[2] = 0.000111;
  int numbers[kAga8Count];
  aga8Numbers(numbers);
  for (const double* x : {demo, ex1})
    for (const double* u : {static_cast<const double*>(x == demo ? demoU : ex1U), static_cast<const double*>(nullptr)})
      for (double t1 : {0.0, 15.0, 15.55, 20.0, 25.0})
        for (double t2 : {0.0, 15.0, 15.55, 20.0})
          for (int mode : {PELORIX_QUALITY_SUM_REFUSE, PELORIX_QUALITY_SUM_NORMALIZE}) {
            SCOPED_TRACE(testing::Message() << t1 << " " << t2 << " " << mode << (u ? " u" : ""));
            PelorixGasQuality a, b;
            std::memset(&a, 0, sizeof a);
            std::memset(&b, 0, sizeof b);
            ASSERT_EQ(GasQuality_Calculate(x, u, t1, t2, 101.325, mode, &a), PELORIX_QUALITY_OK);
            ASSERT_EQ(GasQuality_CalculateComponents(kAga8Count, numbers, x, u, nullptr, t1, t2, 101.325, mode, &b),
                      PELORIX_QUALITY_OK);
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
          }
}

// Components outside AGA 8, each alone: the values follow from the table values. Z = 1 − s²,
// Hc,N = Hs − (n_H/2)·L°, and without water among the components L° still counts in the net
// value's uncertainty: u(Hc,N)² = u(Hs)² + (n_H/2)²·u(L°)², u(L°) = 0.004 kJ/mol.
TEST(GasQualityComponentCalculation, PureComponentsOutsideAga8) {
  const struct {
    const char* name;
    double t1_C, t2_C;
    double M, Hs, s, uHs, halfH, L;
  } rows[] = {
      {"benzene", 15, 15, 78.11184, 3302.90, 0.2527, 0.27, 3, 44.431},
      {"neopentane", 25, 0, 72.14878, 3514.61, 0.2245, 0.25, 6, 44.013},
      {"ethylene", 0, 20, 28.05316, 1413.55, 0.0778, 0.21, 2, 45.064},
      {"methanol", 20, 15.55, 32.04186, 764.59, 0.4423, 0.13, 2, 44.222},
      {"carbonyl sulphide", 15.55, 15, 60.0751, 548.15, 0.1114, 0.24, 0, 44.408},
      {"neon", 15, 15, 20.1797, 0, -0.01, 0, 0, 44.431},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const char* names[] = {row.name};
    const double x[] = {1.0};
    PelorixGasQuality r;
    // methanol: Z = 0.804, the real-gas volumetric values refused
    ASSERT_EQ(GasQuality_CalculateNamed(1, names, x, nullptr, nullptr, row.t1_C, row.t2_C, 101.325,
                                        PELORIX_QUALITY_SUM_REFUSE, &r),
              1 - row.s * row.s > 0.9 ? PELORIX_QUALITY_OK : PELORIX_QUALITY_COMPRESSION_FACTOR);
    EXPECT_EQ(r.value.dM, row.M);
    EXPECT_EQ(r.value.dHcG, row.Hs);
    EXPECT_NEAR(r.value.dHcN, row.Hs - row.halfH * row.L, 1e-12);
    EXPECT_NEAR(r.value.dZ, 1 - row.s * row.s, 1e-15);
    EXPECT_NEAR(r.u.dHcG, row.uHs, 1e-15);
    EXPECT_NEAR(r.u.dHcN, std::hypot(row.uHs, row.halfH * 0.004), 1e-12);
  }
}

// A 30-component analysis as a chromatograph reports it, by name: the same results in any order
// of the components (to rounding), by name and by number bit for bit.
TEST(GasQualityComponentCalculation, AnyOrderByNameOrNumber) {
  const char* names[] = {"methane", "ethane", "propane", "iC4", "nC4", "neoC5", "iC5", "nC5",
                         "2,2-dimethylbutane", "2,3-dimethylbutane", "2-methylpentane",
                         "3-methylpentane", "nC6", "cyclopentane", "methylcyclopentane",
                         "cyclohexane", "benzene", "nC7", "methylcyclohexane", "toluene", "nC8",
                         "ethylbenzene", "o-xylene", "nC9", "nC10", "nitrogen", "CO2", "helium",
                         "H2S", "oxygen"};
  constexpr int n = sizeof names / sizeof names[0];
  static_assert(n == 30, "30 components");
  double x[n], u[n];
  double rest = 1.0;
  for (int j = 1; j < n; ++j) {
    x[j] = 0.002 / (1 + j % 7) + (j >= 25 ? 0.01 : 0.0);
    rest -= x[j];
  }
  x[0] = rest;
  for (int j = 0; j < n; ++j) u[j] = 0.005 * x[j] + 1e-6;
  int numbers[n];
  for (int j = 0; j < n; ++j) {
    numbers[j] = GasQuality_ComponentNumber(names[j]);
    ASSERT_GE(numbers[j], 1) << names[j];
  }
  PelorixGasQuality byName, byNumber, reversed;
  ASSERT_EQ(GasQuality_CalculateNamed(n, names, x, u, nullptr, 15, 15, 101.325, 0, &byName), PELORIX_QUALITY_OK);
  ASSERT_EQ(GasQuality_CalculateComponents(n, numbers, x, u, nullptr, 15, 15, 101.325, 0, &byNumber),
            PELORIX_QUALITY_OK);
  EXPECT_EQ(std::memcmp(&byName, &byNumber, sizeof byName), 0);
  int rNumbers[n];
  double rx[n], ru[n];
  for (int j = 0; j < n; ++j) rNumbers[j] = numbers[n - 1 - j], rx[j] = x[n - 1 - j], ru[j] = u[n - 1 - j];
  ASSERT_EQ(GasQuality_CalculateComponents(n, rNumbers, rx, ru, nullptr, 15, 15, 101.325, 0, &reversed),
            PELORIX_QUALITY_OK);
  double v1[kCount], u1[kCount], v2[kCount], u2[kCount];
  list(byNumber, v1, u1);
  list(reversed, v2, u2);
  for (int i = 0; i < kCount; ++i) {
    EXPECT_NEAR(v2[i], v1[i], 1e-14 * std::fabs(v1[i])) << i;
    EXPECT_NEAR(u2[i], u1[i], 1e-12 * u1[i]) << i;
  }
}

// Component lists that are refused, each with its status and no number.
TEST(GasQualityComponentCalculation, RefusedComponentLists) {
  const double x[] = {0.9, 0.1, 0.0};
  const int good[] = {1, 35, 2};
  const struct {
    const char* name;
    int n;
    int numbers[3];
    const char* names[3];
    int status;
  } rows[] = {
      {"NoComponent", 0, {1, 35, 2}, {"methane", "benzene", "ethane"}, PELORIX_QUALITY_COMPONENT_COUNT},
      {"SixtyOne", 61, {1, 35, 2}, {"methane", "benzene", "ethane"}, PELORIX_QUALITY_COMPONENT_COUNT},
      {"NumberZero", 3, {1, 0, 2}, {"methane", "C6+", "ethane"}, PELORIX_QUALITY_COMPONENT_UNKNOWN},
      {"Number61", 3, {1, 61, 2}, {"methane", "C4H10", "ethane"}, PELORIX_QUALITY_COMPONENT_UNKNOWN},
      {"NullName", 3, {1, -3, 2}, {"methane", nullptr, "ethane"}, PELORIX_QUALITY_COMPONENT_UNKNOWN},
      {"Twice", 3, {1, 4, 4}, {"methane", "nC4", "n-butane"}, PELORIX_QUALITY_COMPONENT_DUPLICATE},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PelorixGasQuality a, b;
    EXPECT_EQ(GasQuality_CalculateComponents(row.n, row.numbers, x, nullptr, nullptr, 15, 15, 101.325, 0, &a),
              row.status);
    EXPECT_EQ(a.iStatus, row.status);
    EXPECT_EQ(GasQuality_CalculateNamed(row.n, row.names, x, nullptr, nullptr, 15, 15, 101.325, 0, &b), row.status);
    EXPECT_TRUE(std::isnan(a.value.dHcG) && std::isnan(b.value.dHcG) && std::isnan(b.u.dWG));
  }
  PelorixGasQuality r;
  EXPECT_EQ(GasQuality_CalculateComponents(3, nullptr, x, nullptr, nullptr, 15, 15, 101.325, 0, &r),
            PELORIX_QUALITY_NULL_ARGUMENT);
  EXPECT_EQ(GasQuality_CalculateNamed(3, nullptr, x, nullptr, nullptr, 15, 15, 101.325, 0, &r),
            PELORIX_QUALITY_NULL_ARGUMENT);
  EXPECT_EQ(GasQuality_CalculateComponents(3, good, x, nullptr, nullptr, 15, 15, 101.325, 0, nullptr),
            PELORIX_QUALITY_NULL_ARGUMENT);
  // the AGA 8 entry point keeps its two sum modes
  double aga[kAga8Count] = {1.0};
  EXPECT_EQ(GasQuality_Calculate(aga, nullptr, 15, 15, 101.325, PELORIX_QUALITY_SUM_NORMALIZE_CORRELATED, &r),
            PELORIX_QUALITY_SUM_MODE);
}
