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
