#include "fields.hpp"

#include <cctype>
#include <cstring>

namespace pelorix::cli {

const ComponentName kComponents[NUMBEROFCOMPONENTS] = {
    {"methane", "CH4"},          {"nitrogen", "N2"},      {"carbon dioxide", "CO2"}, {"ethane", "C2H6"},
    {"propane", "C3H8"},         {"water", "H2O"},        {"hydrogen sulfide", "H2S"}, {"hydrogen", "H2"},
    {"carbon monoxide", "CO"},   {"oxygen", "O2"},        {"isobutane", "C4H10"},    {"n-butane", "C4H10"},
    {"isopentane", "C5H12"},     {"n-pentane", "C5H12"},  {"n-hexane", "C6H14"},     {"n-heptane", "C7H16"},
    {"n-octane", "C8H18"},       {"n-nonane", "C9H20"},   {"n-decane", "C10H22"},    {"helium", "He"},
    {"argon", "Ar"},
};

namespace {

std::string normalized(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '-' || c == '_' || c == '\t') continue;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// Short names of gas analyses: C1 … C10, iC4, nC4, iC5, nC5, and the n-alkanes without "n-".
struct Alias {
  const char* text;  // normalized
  int index;
};
constexpr Alias kAliases[] = {
    {"c1", 0},       {"c2", 3},       {"c3", 4},       {"ic4", 10},     {"nc4", 11},    {"ic5", 12},
    {"nc5", 13},     {"c6", 14},      {"c7", 15},      {"c8", 16},      {"c9", 17},     {"c10", 18},
    {"ibutane", 10}, {"ipentane", 12}, {"hexane", 14}, {"heptane", 15}, {"octane", 16}, {"nonane", 17},
    {"decane", 18},
};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
      return false;
  return true;
}

#define PELORIX_D(name) &FlowParSTRUCT::name, nullptr
#define PELORIX_I(name) nullptr, &FlowParSTRUCT::name
#define PELORIX_GD(name) &NGParSTRUCT::name, nullptr
#define PELORIX_GI(name) nullptr, &NGParSTRUCT::name

}  // namespace

int findComponent(std::string_view text, std::string* ambiguous) {
  const std::string key = normalized(text);
  if (key.empty()) return -1;
  int found = -1;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    if (key == normalized(kComponents[i].name)) return i;
    if (key == normalized(kComponents[i].formula)) {
      if (found >= 0) {
        if (ambiguous) *ambiguous = std::string(kComponents[found].name) + " or " + kComponents[i].name;
        return -1;
      }
      found = i;
    }
  }
  if (found >= 0) return found;
  for (const Alias& a : kAliases)
    if (key == a.text) return a.index;
  return -1;
}

// clang-format off
const std::vector<FlowField> kFlowInputs = {
    {"dCbtj",            Kind::Code,    "",    PELORIX_I(dCbtj),            "reference-condition code: 0 293.15 K, 1 288.15 K, 2 273.15 K at 101325 Pa"},
    {"dPb_M",            Kind::Pa,      "Pa",  PELORIX_D(dPb_M),            "metering base pressure (codes other than 0, 1, 2)"},
    {"dTb_M",            Kind::K,       "K",   PELORIX_D(dTb_M),            "metering base temperature (codes other than 0, 1, 2)"},
    {"dPb_E",            Kind::Pa,      "Pa",  PELORIX_D(dPb_E),            "energy base pressure (not used)"},
    {"dTb_E",            Kind::K,       "K",   PELORIX_D(dTb_E),            "energy base temperature (not used)"},
    {"dPatm",            Kind::MPa,     "MPa", PELORIX_D(dPatm),            "atmospheric pressure"},
    {"dMeterType",       Kind::Code,    "",    PELORIX_I(dMeterType),       "meter type (not used)"},
    {"dCoreType",        Kind::Code,    "",    PELORIX_I(dCoreType),        "core type (not used)"},
    {"dPtmode",          Kind::Code,    "",    PELORIX_I(dPtmode),          "tappings: 0 flange, 1 corner, 2 D and D/2"},
    {"dPipeType",        Kind::Code,    "",    PELORIX_I(dPipeType),        "pipe type (roughness), 0 to 11"},
    {"dPipeD",           Kind::mm,      "mm",  PELORIX_D(dPipeD),           "pipe inside diameter at 20 \xC2\xB0" "C"},
    {"dPipeMaterial",    Kind::Code,    "",    PELORIX_I(dPipeMaterial),    "pipe material, 0 to 14"},
    {"dOrificeD",        Kind::mm,      "mm",  PELORIX_D(dOrificeD),        "orifice bore at 20 \xC2\xB0" "C"},
    {"dOrificeMaterial", Kind::Code,    "",    PELORIX_I(dOrificeMaterial), "orifice plate material, 0 to 14"},
    {"dPf",              Kind::MPa,     "MPa", PELORIX_D(dPf),              "static pressure (gauge when dPfType is 0)"},
    {"dPfType",          Kind::Code,    "",    PELORIX_I(dPfType),          "static pressure: 0 gauge, otherwise absolute"},
    {"dTf",              Kind::Celsius, "\xC2\xB0" "C", PELORIX_D(dTf),     "flowing temperature"},
    {"dDp",              Kind::kPa,     "kPa", PELORIX_D(dDp),              "differential pressure"},
    {"dMeterFactor",     Kind::Number,  "",    PELORIX_D(dMeterFactor),     "meter factor (not used)"},
    {"dPulseNum",        Kind::Number,  "",    PELORIX_D(dPulseNum),        "pulse count (not used)"},
};

const std::vector<FlowField> kFlowOutputs = {
    {"dPb_M",            Kind::Number, "Pa",     PELORIX_D(dPb_M),            "metering base pressure"},
    {"dTb_M",            Kind::Number, "K",      PELORIX_D(dTb_M),            "metering base temperature"},
    {"dPf",              Kind::Number, "Pa",     PELORIX_D(dPf),              "static pressure, absolute"},
    {"dTf",              Kind::Number, "K",      PELORIX_D(dTf),              "flowing temperature"},
    {"dDp",              Kind::Number, "Pa",     PELORIX_D(dDp),              "differential pressure"},
    {"dPipeD",           Kind::Number, "mm",     PELORIX_D(dPipeD),           "pipe diameter at flowing temperature"},
    {"dOrificeD",        Kind::Number, "mm",     PELORIX_D(dOrificeD),        "orifice bore at flowing temperature"},
    {"dBeta",            Kind::Number, "",       PELORIX_D(dBeta),            "diameter ratio"},
    {"dE",               Kind::Number, "",       PELORIX_D(dE),               "velocity of approach factor"},
    {"dFG",              Kind::Number, "",       PELORIX_D(dFG),              "relative density factor"},
    {"dFT",              Kind::Number, "",       PELORIX_D(dFT),              "flowing temperature factor"},
    {"dFpv",             Kind::Number, "",       PELORIX_D(dFpv),             "supercompressibility factor"},
    {"dKappa",           Kind::Number, "",       PELORIX_D(dKappa),           "isentropic exponent of the expansibility factor"},
    {"dDViscosity",      Kind::Number, "mPa\xC2\xB7s", PELORIX_D(dDViscosity), "dynamic viscosity"},
    {"dDExpCoefficient", Kind::Number, "",       PELORIX_D(dDExpCoefficient), "expansibility factor"},
    {"dRnPipe",          Kind::Number, "",       PELORIX_D(dRnPipe),          "pipe Reynolds number"},
    {"dRoughNessPipe",   Kind::Number, "",       PELORIX_D(dRoughNessPipe),   "roughness correction factor"},
    {"dCd",              Kind::Number, "",       PELORIX_D(dCd),              "discharge coefficient, roughness corrected"},
    {"dVFlowf",          Kind::Number, "m\xC2\xB3/s", PELORIX_D(dVFlowf),     "volume flow at flowing conditions"},
    {"dVFlowb",          Kind::Number, "m\xC2\xB3/s", PELORIX_D(dVFlowb),     "volume flow at base conditions"},
    {"dMFlowb",          Kind::Number, "kg/s",   PELORIX_D(dMFlowb),          "mass flow"},
    {"dEFlowb",          Kind::Number, "MJ/s",   PELORIX_D(dEFlowb),          "energy flow"},
    {"dVelocityFlow",    Kind::Number, "m/s",    PELORIX_D(dVelocityFlow),    "mean gas velocity in the pipe"},
};

const std::vector<GasField> kGasOutputs = {
    {"dCbtj",     Kind::Number, "",            PELORIX_GI(dCbtj),     "reference-condition code"},
    {"dPb",       Kind::Number, "Pa",          PELORIX_GD(dPb),       "base pressure"},
    {"dTb",       Kind::Number, "K",           PELORIX_GD(dTb),       "base temperature"},
    {"dPf",       Kind::Number, "Pa",          PELORIX_GD(dPf),       "flowing pressure, absolute"},
    {"dTf",       Kind::Number, "K",           PELORIX_GD(dTf),       "flowing temperature"},
    {"dMrx",      Kind::Number, "g/mol",       PELORIX_GD(dMrx),      "molar mass"},
    {"dZb",       Kind::Number, "",            PELORIX_GD(dZb),       "compressibility factor at base conditions"},
    {"dZf",       Kind::Number, "",            PELORIX_GD(dZf),       "compressibility factor at flowing conditions"},
    {"dFpv",      Kind::Number, "",            PELORIX_GD(dFpv),      "supercompressibility factor"},
    {"dDb",       Kind::Number, "mol/dm\xC2\xB3", PELORIX_GD(dDb),    "molar density at base conditions"},
    {"dDf",       Kind::Number, "mol/dm\xC2\xB3", PELORIX_GD(dDf),    "molar density at flowing conditions"},
    {"dRhob",     Kind::Number, "kg/m\xC2\xB3", PELORIX_GD(dRhob),    "mass density at base conditions"},
    {"dRhof",     Kind::Number, "kg/m\xC2\xB3", PELORIX_GD(dRhof),    "mass density at flowing conditions"},
    {"dRD_Ideal", Kind::Number, "",            PELORIX_GD(dRD_Ideal), "ideal relative density"},
    {"dRD_Real",  Kind::Number, "",            PELORIX_GD(dRD_Real),  "real relative density"},
    {"dHo",       Kind::Number, "J/kg",        PELORIX_GD(dHo),       "ideal-gas enthalpy"},
    {"dH",        Kind::Number, "J/kg",        PELORIX_GD(dH),        "enthalpy"},
    {"dS",        Kind::Number, "J/(kg\xC2\xB7K)", PELORIX_GD(dS),    "entropy"},
    {"dCpi",      Kind::Number, "J/(kg\xC2\xB7K)", PELORIX_GD(dCpi),  "ideal-gas heat capacity at constant pressure"},
    {"dCp",       Kind::Number, "J/(kg\xC2\xB7K)", PELORIX_GD(dCp),   "heat capacity at constant pressure"},
    {"dCv",       Kind::Number, "J/(kg\xC2\xB7K)", PELORIX_GD(dCv),   "heat capacity at constant volume"},
    {"dk",        Kind::Number, "",            PELORIX_GD(dk),        "heat capacity ratio"},
    {"dKappa",    Kind::Number, "",            PELORIX_GD(dKappa),    "isentropic exponent"},
    {"dSOS",      Kind::Number, "m/s",         PELORIX_GD(dSOS),      "speed of sound"},
    {"dCstar",    Kind::Number, "",            PELORIX_GD(dCstar),    "critical flow function"},
    {"dHhvMol",   Kind::Number, "kJ/mol",      PELORIX_GD(dHhvMol),   "molar superior heating value"},
    {"dLhvMol",   Kind::Number, "kJ/mol",      PELORIX_GD(dLhvMol),   "molar inferior heating value"},
};
// clang-format on

#undef PELORIX_D
#undef PELORIX_I
#undef PELORIX_GD
#undef PELORIX_GI

const FlowField* findFlowInput(std::string_view name) {
  for (const FlowField& f : kFlowInputs)
    if (equalsIgnoreCase(name, f.name)) return &f;
  return nullptr;
}

}  // namespace pelorix::cli
