/*
 * Text that a user types is turned into entries of fixed tables: gas components, record fields,
 * reference conditions and codes. A lookup brings the text and the table's names to one common
 * form, compares them in table order and hands back an index, a pointer into the table or a code.
 * A failed component lookup is a second step: findComponent gives only -1 and perhaps the
 * ambiguous candidates, and unknownComponent then builds the message for the user. The field
 * tables tie a name and a unit to a member of the flow or gas record, so code that reads or writes
 * records can loop over them instead of naming members. The tables are constant; the only state
 * built later is the list of marks in isUnusedField.
 */
#include "fields.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "GasQuality.h"
#include "text.hpp"

namespace pelorix::cli {

namespace {

// Short names of gas analyses: C1 … C10, iC4, nC4, iC5, nC5, and the n-alkanes without "n-".
struct Alias {
  // findComponent compares this text with a normalized key as it stands, so an entry with a
  // capital, a blank or a '-' would never match.
  const char* text;  // normalized
  // Subscript into kComponents. unknownComponent uses it without a range check, so it must stay
  // below NUMBEROFCOMPONENTS.
  int index;
};
// The indexes are written out by hand and follow the order of kComponents; a change of that order
// must be repeated here, or a short name silently selects another gas. "c4" and "c5" are left out
// on purpose, since findComponent reports them as ambiguous.
constexpr Alias kAliases[] = {
    {"c1", 0},       {"c2", 3},       {"c3", 4},       {"ic4", 10},     {"nc4", 11},    {"ic5", 12},
    {"nc5", 13},     {"c6", 14},      {"c7", 15},      {"c8", 16},      {"c9", 17},     {"c10", 18},
    {"ibutane", 10}, {"ipentane", 12}, {"hexane", 14}, {"heptane", 15}, {"octane", 16}, {"nonane", 17},
    {"decane", 18},
};

// Ignores case only: "DPF" equals "dPf", but "d_pf" does not, unlike the component names, where
// blanks, '-' and '_' are dropped.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter because std::tolower is undefined for a negative char, which a byte of a
  // UTF-8 letter can be.
  for (std::size_t k = 0; k < a.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
      return false;
  return true;
}

// Each macro fills two neighbouring members of Field, d and i, and leaves exactly one of them
// non-null. Field::get tests d first and reads i otherwise, so an int member entered with the
// macro for doubles does not compile.
#define PELORIX_D(name) &FlowParSTRUCT::name, nullptr
#define PELORIX_I(name) nullptr, &FlowParSTRUCT::name
#define PELORIX_GD(name) &NGParSTRUCT::name, nullptr
#define PELORIX_GI(name) nullptr, &NGParSTRUCT::name

}  // namespace

// Tries full name, then formula, then short name. A name match returns at once, while a formula
// match is only remembered, because a later component may share it. `ambiguous` is written only
// when there are candidates to report, so a caller must pass it in empty to tell an ambiguous text
// from an unknown one.
int findComponent(std::string_view text, std::string* ambiguous) {
  const std::string key = normalized(text);
  if (key.empty()) return -1;
  int found = -1;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    if (key == normalized(kComponents[i].name)) return i;
    if (key == normalized(kComponents[i].formula)) {
      // Second component with the same formula. For "C4H10" the loop remembers isobutane at 10,
      // meets n-butane at 11 and gives up with both names rather than choosing one.
      if (found >= 0) {
        if (ambiguous) *ambiguous = std::string(kComponents[found].name) + " or " + kComponents[i].name;
        return -1;
      }
      found = i;
    }
  }
  if (found >= 0) return found;
  // Short names come last, so an alias can never hide a component's own name or formula.
  for (const Alias& a : kAliases)
    if (key == a.text) return a.index;
  // The carbon number alone does not tell the isomer.
  if (ambiguous && key == "c4") *ambiguous = "isobutane (iC4) or n-butane (nC4)";
  if (ambiguous && key == "c5") *ambiguous = "isopentane (iC5) or n-pentane (nC5)";
  return -1;
}

// The marks are made on the first call and kept, in the order of kFlowInputs. A call before that
// table is constructed, from another static initializer, would freeze an empty list.
bool isUnusedField(const FlowField& f) {
  // Marked once per field of the table, from its meaning.
  static const std::vector<bool> unused = [] {
    std::vector<bool> marks;
    // The words "(not used)" in a meaning act as data here, not just as help text: rewording them
    // in the table changes the answer.
    for (const FlowField& g : kFlowInputs) marks.push_back(std::strstr(g.meaning, "(not used)") != nullptr);
    return marks;
  }();
  const std::size_t index = static_cast<std::size_t>(&f - kFlowInputs.data());
  return index < unused.size() ? unused[index] : std::strstr(f.meaning, "(not used)") != nullptr;
}

// A bare "C6" is not the heavy fraction; it is the short name of n-hexane in kAliases.
bool isC6Plus(std::string_view text) {
  const std::string key = normalized(text);
  return key == "c6+" || key == "c6plus" || key == "hexanesplus" || key == "hexane+";
}

namespace {

// Edit distance of two short names (insertions, deletions, substitutions, transpositions).
std::size_t editDistance(const std::string& a, const std::string& b) {
  // d[i][j] is the distance between the first i letters of a and the first j letters of b, hence
  // one more row and column than letters. The first column and row stand for an empty prefix,
  // which costs one edit per letter.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The three choices are dropping a letter of a, inserting one of b, and replacing one, which
      // is free when the letters agree.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Two swapped neighbours cost one edit instead of two. For "mehtane" and "methane", at i = j
      // = 4 the pairs "ht" and "th" cross, so d[2][2] + 1 = 1 replaces the 2 of two substitutions.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

std::string unknownComponent(std::string_view text) { return unknownComponent(text, {}); }

// Meant for a text that findComponent has refused; it does not repeat that check. The more
// specific reasons come first, and a spelling guess is made only when none applies.
std::string unknownComponent(std::string_view text, const std::vector<std::string>& names) {
  const std::string key = normalized(text);
  // A component of the ISO 6976 table that AGA 8 DETAIL does not have: refused, never lumped.
  const int number = GasQuality_ComponentNumber(std::string(text).c_str());
  // Must come before the spelling guess: "neopentane" is just two edits from "isopentane", and
  // would otherwise be answered as a typing slip.
  if (number > 0 && GasQuality_ComponentAga8Index(number) < 0) {
    std::string message = shown(text) + " (" + GasQuality_ComponentName(number) + ", ISO 6976 No. " +
                          std::to_string(number) + ") is no AGA 8 component: only the quality calculation (pelorix "
                          "quality, pelorix.quality) knows it; AGA 8 DETAIL takes the 21 components of its table";
    if (number == 8) message += "; for AGA 8, add its amount to isopentane (iC5), the isomer nearest to it";
    return message;
  }
  if (isC6Plus(text)) return shown(text) + " needs a split into C6, C7, C8: --c6plus-split, e.g. 47.466/35.34/17.194";
  // The nearest name, formula or short name, when it is close (a slip of one or two letters).
  std::string best;
  // Short names (C1, iC4, H2S) are too close to each other for a guess.
  std::size_t bestDistance = key.size() < 4 ? 0 : (key.size() <= 5 ? 1 : 2);
  bool found = false;
  auto consider = [&](const std::string& candidate, const char* shownName) {
    const std::size_t d = editDistance(key, candidate);
    // Until something is found, a candidate exactly at the limit counts; afterwards only a
    // strictly closer one replaces it, so the earliest wins a tie. "metane" takes methane at
    // distance 1 and keeps it when ethane follows at 2.
    if (d <= bestDistance && (!found || d < bestDistance)) {
      best = shownName;
      bestDistance = d;
      found = true;
    }
  };
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    consider(normalized(kComponents[i].name), kComponents[i].name);
    consider(normalized(kComponents[i].formula), kComponents[i].name);
  }
  // Short names are compared too, but the suggestion shows the component's full name. "hexan"
  // allows one edit: "nhexane" is two away, while the alias "hexane" is one away and leads to the
  // entry at 14.
  for (const Alias& a : kAliases) consider(a.text, kComponents[a.index].name);
  // The caller's names come last, so a component at the same distance is preferred.
  for (const std::string& name : names) consider(normalized(name), name.c_str());
  std::string message = "unknown component " + shown(text);
  // Distance 0 means the text itself matched, as the shared formula "C4H10" does; suggesting one
  // of its isomers would hide the ambiguity.
  if (found && bestDistance > 0) message += " (did you mean '" + best + "'?)";
  return message;
}

// The shares are stored as they are read, so after a failure `split` may be partly overwritten;
// use it only when the result is true. `error` is left alone on success.
bool parseC6PlusSplit(std::string_view text, double split[3], std::string& error) {
  std::string_view rest = trim(text);
  double sum = 0.0;
  for (int k = 0; k < 3; ++k) {
    const std::size_t slash = rest.find('/');
    // The first two shares must be followed by a slash and the third must not. "50/50" fails at k
    // = 1 for want of a slash, "40/30/20/10" at k = 2 for one too many.
    if ((k < 2) != (slash != std::string_view::npos)) {
      error = shown(text) + " is not three percentages C6/C7/C8, e.g. 47.466/35.34/17.194";
      return false;
    }
    const Parsed p = parseValue(trim(rest.substr(0, slash)), Kind::Percent);
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // refused as well.
    if (!p.ok() || !(p.value >= 0.0)) {
      error = shown(text) + ": " + (p.ok() ? "a share must not be negative" : p.error);
      return false;
    }
    split[k] = p.value;
    sum += p.value;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  // The tolerance allows for rounded percentages; 33.3/33.3/33.3 sums to 99.9 and is refused.
  // Accepted shares are returned as entered, not rescaled to exactly 100.
  if (std::fabs(sum - 100.0) > 0.01) {
    error = shown(text) + " sums to " + formatShortest(sum) + " %, not 100 %";
    return false;
  }
  return true;
}

// clang-format off
const std::vector<FlowField> kFlowInputs = {
    {"dCbtj",            Kind::Code,    "",    PELORIX_I(dCbtj),            "reference condition: a code or a name (see below)"},
    {"dPb_M",            Kind::PaAbsolute,      "Pa",  PELORIX_D(dPb_M),            "metering base pressure (code 3)"},
    {"dTb_M",            Kind::K,       "K",   PELORIX_D(dTb_M),            "metering base temperature (code 3)"},
    {"dPb_E",            Kind::PaAbsolute,      "Pa",  PELORIX_D(dPb_E),            "energy base pressure (not used)"},
    {"dTb_E",            Kind::K,       "K",   PELORIX_D(dTb_E),            "energy base temperature (not used)"},
    {"dPatm",            Kind::MPaAbsolute,     "MPa", PELORIX_D(dPatm),            "atmospheric pressure"},
    {"dMeterType",       Kind::Code,    "",    PELORIX_I(dMeterType),       "meter type (not used)"},
    {"dCoreType",        Kind::Code,    "",    PELORIX_I(dCoreType),        "core type (not used)"},
    {"dPtmode",          Kind::Code,    "",    PELORIX_I(dPtmode),          "tappings: 0 flange, 1 corner, 2 D and D/2 (or the name)"},
    {"dPipeType",        Kind::Code,    "",    PELORIX_I(dPipeType),        "pipe type (roughness), 0 to 11"},
    {"dPipeD",           Kind::mm,      "mm",  PELORIX_D(dPipeD),           "pipe inside diameter at 20 \xC2\xB0" "C"},
    {"dPipeMaterial",    Kind::Code,    "",    PELORIX_I(dPipeMaterial),    "pipe material, 0 to 14"},
    {"dOrificeD",        Kind::mm,      "mm",  PELORIX_D(dOrificeD),        "orifice bore at 20 \xC2\xB0" "C"},
    {"dOrificeMaterial", Kind::Code,    "",    PELORIX_I(dOrificeMaterial), "orifice plate material, 0 to 14"},
    {"dPf",              Kind::MPaStatic,     "MPa", PELORIX_D(dPf),              "static pressure (gauge when dPfType is 0)"},
    {"dPfType",          Kind::Code,    "",    PELORIX_I(dPfType),          "static pressure: 0 gauge, 1 absolute (or the name; psig, psia, barg, bara set it)"},
    {"dTf",              Kind::Celsius, "\xC2\xB0" "C", PELORIX_D(dTf),     "flowing temperature"},
    {"dDp",              Kind::kPaDifference,     "kPa", PELORIX_D(dDp),              "differential pressure"},
    {"dMeterFactor",     Kind::Number,  "",    PELORIX_D(dMeterFactor),     "meter factor (not used)"},
    {"dPulseNum",        Kind::Number,  "",    PELORIX_D(dPulseNum),        "pulse count (not used)"},
};

// Several members also stand in kFlowInputs with another unit, because the calculation converts
// them in place: dPf goes in as MPa and is read here as Pa, dTf goes in as °C and is read as K. A
// calculated record must therefore not be used as input again without setting these members anew.
const std::vector<FlowField> kFlowOutputs = {
    {"dPb_M",            Kind::Number, "Pa",     PELORIX_D(dPb_M),            "metering base pressure", Family::Pressure},
    {"dTb_M",            Kind::Number, "K",      PELORIX_D(dTb_M),            "metering base temperature", Family::Temperature},
    {"dPf",              Kind::Number, "Pa",     PELORIX_D(dPf),              "static pressure, absolute", Family::Pressure},
    {"dTf",              Kind::Number, "K",      PELORIX_D(dTf),              "flowing temperature", Family::Temperature},
    {"dDp",              Kind::Number, "Pa",     PELORIX_D(dDp),              "differential pressure", Family::Differential},
    {"dPipeD",           Kind::Number, "mm",     PELORIX_D(dPipeD),           "pipe diameter at flowing temperature", Family::Length},
    {"dOrificeD",        Kind::Number, "mm",     PELORIX_D(dOrificeD),        "orifice bore at flowing temperature", Family::Length},
    {"dBeta",            Kind::Number, "",       PELORIX_D(dBeta),            "diameter ratio"},
    {"dE",               Kind::Number, "",       PELORIX_D(dE),               "velocity of approach factor"},
    {"dFG",              Kind::Number, "",       PELORIX_D(dFG),              "relative density factor"},
    {"dFT",              Kind::Number, "",       PELORIX_D(dFT),              "flowing temperature factor"},
    {"dFpv",             Kind::Number, "",       PELORIX_D(dFpv),             "supercompressibility factor"},
    {"dKappa",           Kind::Number, "",       PELORIX_D(dKappa),           "isentropic exponent of the expansibility factor"},
    {"dDViscosity",      Kind::Number, "mPa\xC2\xB7s", PELORIX_D(dDViscosity), "dynamic viscosity"},
    {"dDExpCoefficient", Kind::Number, "",       PELORIX_D(dDExpCoefficient), "expansibility factor"},
    {"dRnPipe",          Kind::Number, "",       PELORIX_D(dRnPipe),          "pipe Reynolds number"},
    {"dRoughNessPipe",   Kind::Number, "",       PELORIX_D(dRoughNessPipe),   "roughness correction factor (not applied to dCd or the flows)"},
    {"dCd",              Kind::Number, "",       PELORIX_D(dCd),              "discharge coefficient C that the flows use"},
    {"dVFlowf",          Kind::Number, "m\xC2\xB3/s", PELORIX_D(dVFlowf),     "volume flow at flowing conditions", Family::FlowingFlow},
    {"dVFlowb",          Kind::Number, "m\xC2\xB3/s", PELORIX_D(dVFlowb),     "volume flow at base conditions", Family::BaseFlow},
    {"dMFlowb",          Kind::Number, "kg/s",   PELORIX_D(dMFlowb),          "mass flow", Family::MassFlow},
    {"dEFlowb",          Kind::Number, "MJ/s",   PELORIX_D(dEFlowb),          "energy flow", Family::EnergyFlow},
    {"dVelocityFlow",    Kind::Number, "m/s",    PELORIX_D(dVelocityFlow),    "mean gas velocity in the pipe", Family::Velocity},
};

// dPf and dTf share their names with flow inputs but not their units: here absolute Pa and K,
// there MPa, gauge or absolute, and °C. Name lookups must go to the table of the record being
// filled.
const std::vector<GasField> kGasInputs = {
    {"dCbtj", Kind::Code,       "",  PELORIX_GI(dCbtj), "reference condition: a code or a name (see below)"},
    {"dPb",   Kind::PaAbsolute, "Pa", PELORIX_GD(dPb),  "base pressure (code 3)"},
    {"dTb",   Kind::K,          "K",  PELORIX_GD(dTb),  "base temperature (code 3)"},
    {"dPf",   Kind::PaAbsolute, "Pa", PELORIX_GD(dPf),  "flowing pressure, absolute"},
    {"dTf",   Kind::K,          "K",  PELORIX_GD(dTf),  "flowing temperature"},
};

// The family follows the unit, not the quantity: the heat capacities carry Family::Entropy because
// they share J/(kg·K) with the entropy. Entries without a family keep Family::None. dCbtj is an
// int, which Field::get returns as a double.
const std::vector<GasField> kGasOutputs = {
    {"dCbtj",     Kind::Number, "",            PELORIX_GI(dCbtj),     "reference-condition code"},
    {"dPb",       Kind::Number, "Pa",          PELORIX_GD(dPb),       "base pressure", Family::Pressure},
    {"dTb",       Kind::Number, "K",           PELORIX_GD(dTb),       "base temperature", Family::Temperature},
    {"dPf",       Kind::Number, "Pa",          PELORIX_GD(dPf),       "flowing pressure, absolute", Family::Pressure},
    {"dTf",       Kind::Number, "K",           PELORIX_GD(dTf),       "flowing temperature", Family::Temperature},
    {"dMrx",      Kind::Number, "g/mol",       PELORIX_GD(dMrx),      "molar mass"},
    {"dZb",       Kind::Number, "",            PELORIX_GD(dZb),       "compressibility factor at base conditions"},
    {"dZf",       Kind::Number, "",            PELORIX_GD(dZf),       "compressibility factor at flowing conditions"},
    {"dFpv",      Kind::Number, "",            PELORIX_GD(dFpv),      "supercompressibility factor"},
    {"dDb",       Kind::Number, "mol/dm\xC2\xB3", PELORIX_GD(dDb),    "molar density at base conditions"},
    {"dDf",       Kind::Number, "mol/dm\xC2\xB3", PELORIX_GD(dDf),    "molar density at flowing conditions"},
    {"dRhob",     Kind::Number, "kg/m\xC2\xB3", PELORIX_GD(dRhob),    "mass density at base conditions", Family::Density},
    {"dRhof",     Kind::Number, "kg/m\xC2\xB3", PELORIX_GD(dRhof),    "mass density at flowing conditions", Family::Density},
    {"dRD_Ideal", Kind::Number, "",            PELORIX_GD(dRD_Ideal), "ideal relative density"},
    {"dRD_Real",  Kind::Number, "",            PELORIX_GD(dRD_Real),  "real relative density"},
    {"dHo",       Kind::Number, "J/kg",        PELORIX_GD(dHo),       "ideal-gas enthalpy", Family::Enthalpy},
    {"dH",        Kind::Number, "J/kg",        PELORIX_GD(dH),        "enthalpy", Family::Enthalpy},
    {"dS",        Kind::Number, "J/(kg\xC2\xB7K)", PELORIX_GD(dS),    "entropy", Family::Entropy},
    {"dCpi",      Kind::Number, "J/(kg\xC2\xB7K)", PELORIX_GD(dCpi),  "ideal-gas heat capacity at constant pressure", Family::Entropy},
    {"dCp",       Kind::Number, "J/(kg\xC2\xB7K)", PELORIX_GD(dCp),   "heat capacity at constant pressure", Family::Entropy},
    {"dCv",       Kind::Number, "J/(kg\xC2\xB7K)", PELORIX_GD(dCv),   "heat capacity at constant volume", Family::Entropy},
    {"dk",        Kind::Number, "",            PELORIX_GD(dk),        "heat capacity ratio"},
    {"dKappa",    Kind::Number, "",            PELORIX_GD(dKappa),    "isentropic exponent"},
    {"dSOS",      Kind::Number, "m/s",         PELORIX_GD(dSOS),      "speed of sound", Family::Velocity},
    {"dCstar",    Kind::Number, "",            PELORIX_GD(dCstar),    "critical flow function"},
    {"dHhvMol",   Kind::Number, "kJ/mol",      PELORIX_GD(dHhvMol),   "molar superior heating value"},
    {"dLhvMol",   Kind::Number, "kJ/mol",      PELORIX_GD(dLhvMol),   "molar inferior heating value"},
};
// clang-format on

#undef PELORIX_D
#undef PELORIX_I
#undef PELORIX_GD
#undef PELORIX_GI

// The pointer refers to the element of the constant table itself, not to a copy, so it stays valid
// while the program runs and can be passed to isUnusedField, which works from the element's
// position.
const FlowField* findFlowInput(std::string_view name) {
  for (const FlowField& f : kFlowInputs)
    if (equalsIgnoreCase(name, f.name)) return &f;
  return nullptr;
}

const GasField* findGasInput(std::string_view name) {
  for (const GasField& f : kGasInputs)
    if (equalsIgnoreCase(name, f.name)) return &f;
  return nullptr;
}

const std::vector<CodeName> kTappingNames = {
    {"flange", 0}, {"corner", 1}, {"D and D/2", 2}, {"D-D/2", 2}, {"DD/2", 2}, {"radius", 2},
};
const std::vector<CodeName> kPressureTypeNames = {{"gauge", 0}, {"absolute", 1}};

// "60 °F / 14.73 psia" -> "60f14.73psia": lower case without degree signs, "deg", blanks, '-', '_', '/'.
std::string referenceKey(std::string_view text) {
  std::string out;
  const std::string t = lower(trim(text));
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Both the degree sign and the similar-looking masculine ordinal sign take two bytes in UTF-8.
    // The extra ++i together with the loop's own step skips the pair; skipping one byte would
    // leave a stray byte in the key.
    if (t.compare(i, 2, "\xC2\xB0") == 0 || t.compare(i, 2, "\xC2\xBA") == 0) { ++i; continue; }
    // Two steps here and one from the loop drop the three letters, so "60 degF" and "60 °F" both
    // become "60f".
    if (t.compare(i, 3, "deg") == 0) { i += 2; continue; }
    // The decimal point is kept, since it belongs to the pressure: "14.73" must not become "1473".
    if (t[i] == ' ' || t[i] == '-' || t[i] == '_' || t[i] == '/' || t[i] == '\t') continue;
    out += t[i];
  }
  return out;
}

// Both the text and the table's names pass through referenceKey, so the names can be written for
// display, with degree signs and blanks. If two names had the same key, the first in the table
// would win.
const ReferenceName* findReference(std::string_view text) {
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') return nullptr;  // a code, named by none
  const std::string key = referenceKey(text);
  for (const ReferenceName& r : kReferenceNames)
    if (key == referenceKey(r.name)) return &r;
  return nullptr;
}

// Names are tried before numbers. A number need not belong to a code in `names`: "7" gives 7 and
// true for the tapping modes too, so the range is for the caller to check.
bool findCode(const std::vector<CodeName>& names, std::string_view text, int& code) {
  const std::string_view t = trim(text);
  const std::string key = normalized(t);
  for (const CodeName& n : names)
    if (key == normalized(n.name)) {
      code = n.code;
      return true;
    }
  // std::from_chars accepts a leading '-' but no '+', so one '+' is stepped over.
  const char* first = t.data() + (!t.empty() && t.front() == '+' ? 1 : 0);
  const auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), code);
  // The number must reach the end of the text. "2.5" stops at the point and gives false, yet
  // `code` already holds 2 by then, so it counts only when the result is true. A number too large
  // for an int also gives false.
  return !t.empty() && ec == std::errc() && ptr == t.data() + t.size();
}

}  // namespace pelorix::cli
