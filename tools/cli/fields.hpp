// Names, units and meanings of the record fields that the command line reads and writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "FlowCal.h"
#include "NGCal.h"
#include "units.hpp"

namespace pelorix::cli {

// The 21 components in the order of the composition arrays.
struct ComponentName {
  const char* name;     // "carbon dioxide"
  const char* formula;  // "CO2"
};
extern const ComponentName kComponents[NUMBEROFCOMPONENTS];

// Index of a component by name or formula, case-insensitive, spaces, '-' and '_' ignored.
// Returns -1 for an unknown name; sets `ambiguous` to the candidates for a formula shared by
// two components (C4H10, C5H12).
int findComponent(std::string_view text, std::string* ambiguous = nullptr);

// A double or int field of a record.
template <class Record>
struct Field {
  const char* name;
  Kind kind;         // how an input value is read; Number for outputs
  const char* unit;  // unit of the value in the record, "" if dimensionless or a code
  double Record::*d;
  int Record::*i;
  const char* meaning;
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
// Gas record after Crit: state, every AGA 8 and AGA 10 result and the heating values.
extern const std::vector<GasField> kGasOutputs;

// Input field of the flow record by name, case-insensitive; nullptr if none.
const FlowField* findFlowInput(std::string_view name);

}  // namespace pelorix::cli
