// ISO 6976:2016, the component table: each component's number, name and molecular formula
// with its molar mass as printed [kg/kmol] (as text, so that its printed digits are known).
#ifndef PELORIX_TESTS_REFERENCE_ISO6976_MOLAR_MASSES_H
#define PELORIX_TESTS_REFERENCE_ISO6976_MOLAR_MASSES_H

namespace pelorix::reference {

// One row of the component table. All members are plain numbers or pointers to string literals,
// which lets the whole table be constexpr and lets the row count be asserted at compile time. That
// assertion counts rows only; it does not notice a wrong number or a swapped row.
struct Iso6976MolarMass {
  // Runs from 1 to 60 without gaps in row order, so component n stands at index n - 1. The Annex D
  // example uses the same numbering: its 52 and 54 are nitrogen and carbon dioxide here.
  int number;
  // Spelled with "sulphide" and "sulphur", so a text comparison with names written "sulfide"
  // fails; match by number instead.
  const char* name;
  // Not a unique key: n-butane and isobutane are both C4H10. An element can occur twice, as in
  // CH3OH, so code that sums atomic masses has to add repeated symbols: 12.0107 + 4 * 1.00794 +
  // 15.9994 = 32.04186. Symbols may also have two letters, as in He, Ne and Ar, and the case of
  // the letters matters.
  const char* formula;
  // The number of decimals varies by row, so a tolerance of half a unit in the last digit has to
  // be taken from each text: 0.0005 for argon's "39.948", but 0.0000005 for helium's "4.002602".
  // Trailing zeros count as printed digits: "58.12220" has five decimals, which a double could not
  // show.
  const char* M;
};
// clang-format off
inline constexpr Iso6976MolarMass kIso6976MolarMasses[] = {
    { 1, "methane",             "CH4",    "16.04246"},
    { 2, "ethane",              "C2H6",   "30.06904"},
    { 3, "propane",             "C3H8",   "44.09562"},
    { 4, "n-butane",            "C4H10",  "58.12220"},
    { 5, "isobutane",           "C4H10",  "58.12220"},
    { 6, "n-pentane",           "C5H12",  "72.14878"},
    { 7, "isopentane",          "C5H12",  "72.14878"},
    { 8, "neopentane",          "C5H12",  "72.14878"},
    { 9, "n-hexane",            "C6H14",  "86.17536"},
    {10, "2-methylpentane",     "C6H14",  "86.17536"},
    {11, "3-methylpentane",     "C6H14",  "86.17536"},
    {12, "2,2-dimethylbutane",  "C6H14",  "86.17536"},
    {13, "2,3-dimethylbutane",  "C6H14",  "86.17536"},
    {14, "n-heptane",           "C7H16",  "100.20194"},
    {15, "n-octane",            "C8H18",  "114.22852"},
    {16, "n-nonane",            "C9H20",  "128.25510"},
    {17, "n-decane",            "C10H22", "142.28168"},
    {18, "ethylene",            "C2H4",   "28.05316"},
    {19, "propylene",           "C3H6",   "42.07974"},
    {20, "1-butene",            "C4H8",   "56.10632"},
    {21, "cis-2-butene",        "C4H8",   "56.10632"},
    {22, "trans-2-butene",      "C4H8",   "56.10632"},
    {23, "isobutylene",         "C4H8",   "56.10632"},
    {24, "1-pentene",           "C5H10",  "70.13290"},
    {25, "propadiene",          "C3H4",   "40.06386"},
    {26, "1,2-butadiene",       "C4H6",   "54.09044"},
    {27, "1,3-butadiene",       "C4H6",   "54.09044"},
    {28, "acetylene",           "C2H2",   "26.03728"},
    {29, "cyclopentane",        "C5H10",  "70.13290"},
    {30, "methylcyclopentane",  "C6H12",  "84.15948"},
    {31, "ethylcyclopentane",   "C7H14",  "98.18606"},
    {32, "cyclohexane",         "C6H12",  "84.15948"},
    {33, "methylcyclohexane",   "C7H14",  "98.18606"},
    {34, "ethylcyclohexane",    "C8H16",  "112.21264"},
    {35, "benzene",             "C6H6",   "78.11184"},
    {36, "toluene",             "C7H8",   "92.13842"},
    {37, "ethylbenzene",        "C8H10",  "106.16500"},
    {38, "o-xylene",            "C8H10",  "106.16500"},
    {39, "methanol",            "CH3OH",  "32.04186"},
    {40, "methanethiol",        "CH3SH",  "48.10746"},
    {41, "hydrogen",            "H2",     "2.01588"},
    {42, "water",               "H2O",    "18.01528"},
    {43, "hydrogen sulphide",   "H2S",    "34.08088"},
    {44, "ammonia",             "NH3",    "17.03052"},
    {45, "hydrogen cyanide",    "HCN",    "27.02534"},
    {46, "carbon monoxide",     "CO",     "28.0101"},
    {47, "carbonyl sulphide",   "COS",    "60.0751"},
    {48, "carbon disulphide",   "CS2",    "76.1407"},
    {49, "helium",              "He",     "4.002602"},
    {50, "neon",                "Ne",     "20.1797"},
    {51, "argon",               "Ar",     "39.948"},
    {52, "nitrogen",            "N2",     "28.0134"},
    {53, "oxygen",              "O2",     "31.9988"},
    {54, "carbon dioxide",      "CO2",    "44.0095"},
    {55, "sulphur dioxide",     "SO2",    "64.0638"},
    {56, "n-undecane",          "C11H24", "156.30826"},
    {57, "n-dodecane",          "C12H26", "170.33484"},
    {58, "n-tridecane",         "C13H28", "184.36142"},
    {59, "n-tetradecane",       "C14H30", "198.38800"},
    {60, "n-pentadecane",       "C15H32", "212.41458"},
};
// clang-format on
static_assert(sizeof kIso6976MolarMasses / sizeof kIso6976MolarMasses[0] == 60, "60 components");

}  // namespace pelorix::reference

#endif  // PELORIX_TESTS_REFERENCE_ISO6976_MOLAR_MASSES_H
