// One meter run or one gas state: inputs gathered from named values and checked, the
// calculation, and its verdict (range flags, notes, values that came out not finite).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "FlowCal.h"
#include "NGCal.h"
#include "PelorixMethods.h"
#include "RangeCheck.h"
#include "fields.hpp"
#include "quality.hpp"

namespace pelorix::cli {

// What one row, file or command describes: an orifice meter run or a gas state.
enum class RowKind { Orifice, Gas };

// A value that could not be used: the field (or component, option, key) and the reason.
using inputs::FieldError;

// What a key of a run file or a CSV column names: an input field or a component.
struct Target {
  const FlowField* flow = nullptr;
  const GasField* gas = nullptr;
  int component = -1;
  int uncertainty = -1;  // an uncertainty input "u.<name>" (findUncertaintyKey)
  bool c6plus = false;   // the C6+ fraction, split into n-hexane, n-heptane, n-octane
  bool valid() const { return flow || gas || component >= 0 || uncertainty >= 0 || c6plus; }
  const char* fieldName() const { return flow ? flow->name : (gas ? gas->name : nullptr); }
};
// Resolves a key for the kind; on failure returns an invalid Target and fills `reason`.
Target resolveKey(RowKind kind, std::string_view key, std::string* reason);

// Composition in mole percent, by component index, with a mark for each component given.
using inputs::Composition;

// Parses "methane=88.36,nitrogen=0.68,..." (mole percent, units % and ppm accepted); a C6+
// amount is split by `c6plusSplit` (see InputOptions).
void parseCompositionList(std::string_view list, const std::string& option, Composition& out,
                          std::vector<FieldError>& errors, const double* c6plusSplit = nullptr);
// Adds a C6+ amount [mole %] to n-hexane, n-heptane and n-octane by `split` (percent of the
// fraction; NaN: none stated, which is refused).
void addC6Plus(double pct, const std::string& key, const double* split, Composition& out,
               std::vector<FieldError>& errors);
// Reads one component value in mole percent; negative values are refused.
void setComponent(int index, std::string_view key, std::string_view text, Composition& out,
                  std::vector<FieldError>& errors, bool decimalComma = false);

// How inputs are read.
struct InputOptions {
  bool normalize = false;     // scale a composition whose sum is off by more than the tolerance
  bool decimalComma = false;  // "1,48" is 1.48 (semicolon and tab separated files)
  // Atmospheric pressure for gauge pressures (psig, barg) of a gas state and of a meter run
  // without dPatm, Pa; NaN: none given.
  double atmospheric_Pa = std::numeric_limits<double>::quiet_NaN();
  // Methods of the calculation: those of SOS and Crit unless chosen otherwise (the pelorix
  // program chooses the exact ones by default).
  PelorixMethods methods = {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_SEARCH, PELORIX_EOS_DETAIL};
  QualityOptions quality;  // ISO 6976 values asked for
  // Shares of n-hexane, n-heptane and n-octane in a C6+ amount [%]; NaN: none stated.
  double c6plusSplit[3] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::quiet_NaN()};
};

// Names of the methods, as the option --methods and the JSON output write them.
const char* propertiesMethodName(int iProperties);  // "exact" or "quadrature"
const char* cstarMethodName(int iCstar);            // "exact", "search" or "none"

// The tolerances of a composition's sum (see input_checks.h).
using inputs::kSumRounding;
using inputs::kSumTolerance;

// Checked inputs of one calculation.
struct Inputs {
  RowKind kind = RowKind::Orifice;
  FlowParSTRUCT flow;   // orifice: the input fields in the units the record takes
  NGParSTRUCT gas;      // gas: adMixture (fractions), dCbtj, dPb, dPf [Pa], dTb, dTf [K]
  double plenumVelocity = 0.0;  // gas, m/s
  double givenSumPercent = 100.0;  // sum of the composition as given
  bool normalized = false;         // the composition was scaled to sum to 1
  PelorixMethods methods = {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_SEARCH, PELORIX_EOS_DETAIL};
  QualityOptions quality;          // ISO 6976 values asked for
  bool uncertainty = false;        // uncertainty inputs given (u.*)
  PelorixFlowUncertaintyInput u;   // their values; components also for the ISO 6976 values
  Inputs();
};

// Gathers the named values of one calculation, as texts (read with their units) or as
// numbers in the record's units, then checks them together by the library's input checks.
class InputBuilder {
 public:
  InputBuilder(RowKind kind, const InputOptions& options);
  // Stores the value of a field or component from its text; an empty text leaves it unset.
  void set(const Target& target, std::string_view key, std::string_view text);
  // Stores a number in the unit of the record field (components in mole percent); NaN leaves
  // it unset, as an empty text. An uncertainty (u.*) is read as the number's shortest text:
  // a bare number in the unit of the field.
  void set(const Target& target, std::string_view key, double value);
  // A composition read elsewhere; `failed`: some of it could not be read (its sum is not judged).
  void setComposition(const Composition& c, bool failed) { checker_.setComposition(c, failed); }
  void setPlenumVelocity(double v) { inputs_.plenumVelocity = v; }
  void addError(FieldError e) { checker_.addError(std::move(e)); }
  // Checks that every required value is present and that the calculation can use them;
  // returns every problem found (empty: `inputs()` is ready).
  std::vector<FieldError> finish();
  const Inputs& inputs() const { return inputs_; }

 private:
  // Marks the field of `target` given; false (with the error) when it was given before.
  bool take(const Target& target, const char*& name);
  bool setUncertainty(const Target& target, std::string_view key, std::string_view text);
  void setReference(const char* name, std::string_view text);
  void setNumber(const Target& target, double value, const std::string& shown);
  void setC6Plus(std::string_view key, double pct);
  bool refuseUnused(const Target& target);

  RowKind kind_;
  InputOptions options_;
  Inputs inputs_;
  inputs::Checker checker_;
  std::vector<UncertaintyText> uncertaintyTexts_;
};

struct OutputColumn;

// A calculation and its verdict.
struct Result {
  Inputs in;
  FlowParSTRUCT flow;  // orifice: the record after OFlowCal
  NGParSTRUCT gas;     // the gas record after the calculation
  PelorixRangeFlags flags = 0;
  bool noHeatingValue = false;          // reference code without a heating-value table
  // Base conditions at 60 °F: the heating values and the energy flow are those of ISO 6976:2016
  // at 60 °F combustion and metering at the base pressure (real gas), not of the molar table.
  bool heatingFromIso6976 = false;
  PelorixGasQuality heating60F{};       // that calculation, when heatingFromIso6976
  bool noCstar = false;                 // C* was not asked for
  bool pressureBelow1kPa = false;       // absolute flowing pressure below 1 kPa: almost surely a unit slip
  std::vector<const OutputColumn*> nonFinite;  // output columns whose value is not a finite number
  bool hasQuality = false;              // ISO 6976 values computed
  PelorixGasQuality quality{};
  double energyFromHv = std::numeric_limits<double>::quiet_NaN();  // qv,b·Hv,G [MJ/s]
  bool hasUncertainty = false;          // flow uncertainty computed
  PelorixFlowUncertainty uncertainty{};
  bool doubtful() const;
};
Result compute(const Inputs& inputs);
// What compute() adds to a calculated record: the 60 °F heating values, the gas quality, the
// uncertainty, the notes and the non-finite results (`r.in`, `r.gas`, `r.flow`, `r.flags` and
// `r.noHeatingValue` set).
void completeResult(Result& r);

// True when the status is not NORMAL or a flag makes the result doubtful.
bool doubtful(PelorixRangeFlags flags, long lStatus);

// Base conditions of reference-condition codes 0, 1, 2 (false for any other code).
using inputs::baseConditions;

// One output value of a calculation: a field of the flow or gas record, or a value derived
// from them.
struct OutputColumn {
  const char* record;   // "flow" or "gas"
  const char* name;     // the record field name
  Family family;        // whose chosen unit it is written in
  const char* unit;     // the unit the record holds it in
  const char* meaning;
  const FlowField* flow = nullptr;
  const GasField* gas = nullptr;
  double (*derived)(const Result&) = nullptr;
  bool integer = false;  // a code, written as a whole number
  bool optional = false; // ISO 6976 or uncertainty value; withheld where not a number
  bool heating = false;  // needs the heating values; withheld where the reference has none
  bool cstar = false;    // the critical flow function; withheld where it was not asked for
  double value(const Result& r) const;
  // Written or withheld (NaN is written, as "nan", and makes the result doubtful).
  bool withheld(const Result& r) const {
    return (heating && r.noHeatingValue) || (cstar && r.noCstar) || (optional && !(value(r) == value(r)));
  }
  std::string qualifiedName() const { return std::string(record) + "." + name; }  // "flow.dVFlowb"
};
// The output columns of a kind, in output order; with the ISO 6976 and uncertainty columns
// when asked for.
const std::vector<OutputColumn>& outputColumns(RowKind kind, bool quality = false, bool uncertainty = false);
// Those of a calculated result.
const std::vector<OutputColumn>& outputColumns(const Result& r);

}  // namespace pelorix::cli
