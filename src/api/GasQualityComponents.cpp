// The components of ISO 6976:2016 by number and by name: the standard's names, usual other
// names, chromatograph labels and formulas, and the place of each AGA 8 component.
#include "GasQuality.h"

#include <cstddef>

#include "../kernel/iso6976_components.h"

namespace {

namespace iso = pelorix::kernel::iso6976;

// A spelling and the number of its component. Spellings are written as compared: lower case,
// without spaces, '-', '_', ',', '(' and ')'. The standard's own names come from the component
// table itself; formulas are matched there too, unless several isomers share one.
struct Alias {
  const char* key;
  int number;
};
// clang-format off
constexpr Alias kAliases[] = {
    {"c1", 1},
    {"c2", 2},
    {"c3", 3},
    {"butane", 4},          {"nc4", 4},
    {"ibutane", 5},         {"ic4", 5},        {"2methylpropane", 5},
    {"pentane", 6},         {"nc5", 6},
    {"ipentane", 7},        {"ic5", 7},        {"2methylbutane", 7},
    {"neoc5", 8},           {"22dimethylpropane", 8},
    {"hexane", 9},          {"nc6", 9},
    {"isohexane", 10},      {"2mc5", 10},
    {"3mc5", 11},
    {"neohexane", 12},      {"22dmb", 12},
    {"23dmb", 13},
    {"heptane", 14},        {"nc7", 14},
    {"octane", 15},         {"nc8", 15},
    {"nonane", 16},         {"nc9", 16},
    {"decane", 17},         {"nc10", 17},
    {"ethene", 18},         {"c2=", 18},
    {"propene", 19},        {"c3=", 19},
    {"but1ene", 20},        {"butene1", 20},
    {"cisbut2ene", 21},     {"z2butene", 21},  {"zbut2ene", 21},
    {"transbut2ene", 22},   {"e2butene", 22},  {"ebut2ene", 22},
    {"isobutene", 23},      {"2methylpropene", 23},
    {"pent1ene", 24},
    {"allene", 25},
    {"buta12diene", 26},
    {"buta13diene", 27},    {"butadiene", 27},
    {"ethyne", 28},
    {"methylbenzene", 36},
    {"12dimethylbenzene", 38}, {"orthoxylene", 38},
    {"methylalcohol", 39},
    {"methylmercaptan", 40},
    {"hydrogensulfide", 43},
    {"carbonylsulfide", 47},
    {"carbondisulfide", 48},
    {"sulfurdioxide", 55},
    {"undecane", 56},       {"nc11", 56},
    {"dodecane", 57},       {"nc12", 57},
    {"tridecane", 58},      {"nc13", 58},
    {"tetradecane", 59},    {"nc14", 59},
    {"pentadecane", 60},    {"nc15", 60},
};
// clang-format on

constexpr std::size_t kKeyMax = 64;

bool ignored(char c) { return c == ' ' || c == '-' || c == '_' || c == ',' || c == '(' || c == ')'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The spelling as compared; false when it is longer than any key.
bool keyOf(const char* text, char (&key)[kKeyMax]) {
  std::size_t n = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (ignored(*p)) continue;
    if (n + 1 >= kKeyMax) return false;
    key[n++] = lower(*p);
  }
  key[n] = '\0';
  return n > 0;
}

bool same(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

}  // namespace

int GasQuality_ComponentNumber(const char* sName) {
  if (sName == nullptr) return PELORIX_QUALITY_NAME_UNKNOWN;
  char key[kKeyMax];
  if (!keyOf(sName, key)) return PELORIX_QUALITY_NAME_UNKNOWN;
  char other[kKeyMax];
  for (int no = 1; no <= iso::kComponentCount; ++no)
    if (keyOf(iso::kComponents[no - 1].name, other) && same(key, other)) return no;
  for (const Alias& a : kAliases)
    if (same(key, a.key)) return a.number;
  int found = PELORIX_QUALITY_NAME_UNKNOWN;
  for (int no = 1; no <= iso::kComponentCount; ++no)
    if (keyOf(iso::kComponents[no - 1].formula, other) && same(key, other)) {
      if (found != PELORIX_QUALITY_NAME_UNKNOWN) return PELORIX_QUALITY_NAME_AMBIGUOUS;
      found = no;
    }
  return found;
}

const char* GasQuality_ComponentName(int iNumber) {
  if (iNumber < 1 || iNumber > iso::kComponentCount) return nullptr;
  return iso::kComponents[iNumber - 1].name;
}

const char* GasQuality_ComponentFormula(int iNumber) {
  if (iNumber < 1 || iNumber > iso::kComponentCount) return nullptr;
  return iso::kComponents[iNumber - 1].formula;
}

int GasQuality_ComponentAga8Index(int iNumber) {
  for (int i = 0; i < static_cast<int>(sizeof iso::kAga8Number / sizeof iso::kAga8Number[0]); ++i)
    if (iso::kAga8Number[i] == iNumber) return i;
  return -1;
}

int GasQuality_Aga8ComponentNumber(int iAga8Index) {
  constexpr int n = static_cast<int>(sizeof iso::kAga8Number / sizeof iso::kAga8Number[0]);
  if (iAga8Index < 0 || iAga8Index >= n) return 0;
  return iso::kAga8Number[iAga8Index];
}
