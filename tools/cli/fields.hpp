// Names, units and meanings of the record fields that the command line reads and writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "FlowCal.h"
#include "NGCal.h"
#include "input_checks.h"
#include "units.hpp"

namespace pelorix::cli {

// The 21 components in the order of the composition arrays (name, formula): the library's.
using inputs::ComponentName;
using inputs::kComponents;

// Index of a component by name or formula, case-insensitive, spaces, '-' and '_' ignored.
// Returns -1 for an unknown name; sets `ambiguous` to the candidates for a formula shared by
// two components (C4H10, C5H12).
int findComponent(std::string_view text, std::string* ambiguous = nullptr);
// True for the heavy fraction of a gas analysis, "C6+" (also "C6plus", "hexanes plus"): no
// component, but n-hexane, n-heptane and n-octane in a split the user states (--c6plus-split).
bool isC6Plus(std::string_view text);
// The reason a name is no component, with what to write instead: "unknown component 'metane'
// (did you mean 'methane'?)"; for a component of the ISO 6976 table outside AGA 8 (neopentane,
// benzene, ...), that only the quality calculation knows it (and, for neopentane, where AGA 8
// would count it).
std::string unknownComponent(std::string_view text);
// unknownComponent over further names: the suggestion comes from `names` as well.
std::string unknownComponent(std::string_view text, const std::vector<std::string>& names);
// Reads a C6+ split "47.466/35.34/17.194" (mole percent of n-hexane, n-heptane, n-octane in
// the fraction, summing to 100 within 0.01); false with the reason.
bool parseC6PlusSplit(std::string_view text, double split[3], std::string& error);

// A double or int field of a record.
template <class Record>
struct Field {
  const char* name;
  Kind kind;         // how an input value is read; Number for outputs
  const char* unit;  // unit of the value in the record, "" if dimensionless or a code
  double Record::*d;
  int Record::*i;
  const char* meaning;
  Family family = Family::None;  // outputs: the family whose chosen unit the value is written in
  double get(const Record& r) const { return d ? r.*d : static_cast<double>(r.*i); }
};
using FlowField = Field<FlowParSTRUCT>;
using GasField = Field<NGParSTRUCT>;

// Input fields of the flow record, in the units the record takes (MPa, kPa, °C, mm at
// 20 °C); dNG_Compents is not among them (components are named one by one).
extern const std::vector<FlowField> kFlowInputs;
// Flow record after OFlowCal: the converted inputs and every result written, in the units
// the record then holds (Pa, K, mm at flowing temperature).
extern const std::vector<FlowField> kFlowOutputs;
// Inputs of a gas state: reference code, base and flowing state in the gas record's units (Pa,
// K); the composition is named component by component, in mole percent.
extern const std::vector<GasField> kGasInputs;
// Gas record after Crit: state, every AGA 8 and AGA 10 result and the heating values.
extern const std::vector<GasField> kGasOutputs;

// A field of the flow record that no calculation reads (its meaning says "(not used)").
bool isUnusedField(const FlowField& f);

// Input field by name, case-insensitive; nullptr if none.
const FlowField* findFlowInput(std::string_view name);
const GasField* findGasInput(std::string_view name);

// A named code value: "flange" for tapping mode 0.
struct CodeName {
  const char* name;  // as shown; matched case-insensitively without spaces, '-' and '_'
  int code;
};
// Names of the tapping modes and of the static pressure types.
extern const std::vector<CodeName> kTappingNames;
extern const std::vector<CodeName> kPressureTypeNames;

// The named reference conditions: the code and, for code 3, the base state it sets.
using inputs::ReferenceName;
using inputs::kReferenceNames;
// Reference condition by name or code number text; nullptr if none.
const ReferenceName* findReference(std::string_view text);
// Code by name or whole number; false if neither.
bool findCode(const std::vector<CodeName>& names, std::string_view text, int& code);

}  // namespace pelorix::cli
