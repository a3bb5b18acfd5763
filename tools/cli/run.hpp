// One meter run or one gas state: inputs gathered from named values, the calculation and
// its range flags.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "FlowCal.h"
#include "NGCal.h"
#include "RangeCheck.h"
#include "fields.hpp"

namespace pelorix::cli {

// A value that could not be used: the field (or component, option, key) and the reason.
struct FieldError {
  std::string field;
  std::string reason;
  std::string text() const { return field + ": " + reason; }
};

// What a key of a run file or a CSV column names: an input field or a component.
struct Target {
  const FlowField* field = nullptr;
  int component = -1;
};
// Resolves a key; on failure returns a Target with neither set and fills `reason`.
Target resolveKey(std::string_view key, std::string* reason);

// Composition in mole percent, by component index, with a mark for each component given.
struct Composition {
  std::array<double, NUMBEROFCOMPONENTS> pct{};
  std::array<bool, NUMBEROFCOMPONENTS> given{};
  bool any() const;
};

// Parses "methane=88.36,nitrogen=0.68,..." (mole percent, units % and ppm accepted).
// `option` names the source in the errors.
void parseCompositionList(std::string_view list, const std::string& option, Composition& out,
                          std::vector<FieldError>& errors);
// Reads one component value (a text with optional unit, or a JSON number given as text).
void setComponent(int index, std::string_view key, std::string_view text, Composition& out,
                  std::vector<FieldError>& errors);

// Inputs of one orifice meter run in the units the flow record takes.
class RunInput {
 public:
  RunInput();
  // Stores the value of a field or component from its text; an empty text leaves it unset.
  void set(const Target& target, std::string_view key, std::string_view text);
  // Checks that every required value is present and usable; returns all problems found.
  std::vector<FieldError> finish();
  const FlowParSTRUCT& record() const { return flow_; }
  std::vector<FieldError>& errors() { return errors_; }

 private:
  bool given(const char* name) const;
  FlowParSTRUCT flow_;
  std::vector<const FlowField*> givenFields_;
  Composition composition_;
  std::vector<FieldError> errors_;
};

// A calculated meter run: the inputs as given, both records after OFlowCal, the flags.
struct RunResult {
  FlowParSTRUCT input;
  FlowParSTRUCT flow;
  NGParSTRUCT gas;
  PelorixRangeFlags flags;
};
RunResult computeRun(const FlowParSTRUCT& input);

// A calculated gas state: the gas record as given and after Crit, the flags.
struct GasResult {
  NGParSTRUCT input;
  NGParSTRUCT gas;
  PelorixRangeFlags flags;
};
// input holds composition (fractions), dCbtj, dPb, dTb, dPf, dTf.
GasResult computeGas(const NGParSTRUCT& input, double plenumVelocity_mPerS);

// True when the status is not NORMAL or a flag makes the result doubtful.
bool doubtful(PelorixRangeFlags flags, long lStatus);

// Base conditions of reference-condition codes 0, 1, 2 (false for any other code).
bool baseConditions(int code, double* p_Pa, double* T_K);

}  // namespace pelorix::cli
