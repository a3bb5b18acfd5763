// ISO 6976:2016 gas quality and the uncertainty of the orifice flow in the row layer: the
// options that ask for them, the uncertainty inputs (keys and columns "u.<name>"), their
// calculation and their output columns.
#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "FlowUncertainty.h"
#include "GasQuality.h"
#include "input_checks.h"

namespace pelorix::cli {

struct Inputs;
struct Result;
using inputs::FieldError;
struct OutputColumn;
enum class RowKind;

// The ISO 6976 values asked for: reference temperatures [°C] and metering pressure [kPa]; NaN:
// the default (combustion at the temperature of the record's own heating values, 60 °F for
// reference code 3 at 60 °F, else 15 °C; metering at the base conditions).
struct QualityOptions {
  bool enabled = false;
  double combustion_C = std::numeric_limits<double>::quiet_NaN();
  double metering_C = std::numeric_limits<double>::quiet_NaN();
  double metering_kPa = std::numeric_limits<double>::quiet_NaN();
};

// Reads a reference temperature with its unit (15C, 60F, 288.15K) and checks it against the
// standard's list (combustion: 0, 15, 15.55, 20, 25 °C; metering: 0, 15, 15.55, 20 °C).
bool parseQualityTemperature(std::string_view text, bool combustion, double& celsius, std::string& error);
// Reads the metering pressure with its unit and checks the range 90 to 110 kPa.
bool parseQualityPressure(std::string_view text, double& kPa, std::string& error);

// Uncertainty inputs: "u.<name>", name one of dDp, dPf, dTf, dOrificeD, dPipeD, Zf, Zb, Hs or a
// component. Returns the index of the name (the order of kUncertaintyKeys, components from
// kUncertaintyComponent on), or -1.
int findUncertaintyKey(std::string_view key);
constexpr int kUncertaintyComponent = 8;
// Canonical key of an index: "u.dDp", "u.methane".
std::string uncertaintyKeyName(int index);
// Help text of the uncertainty inputs.
const char* uncertaintyHelp();

// One uncertainty input as given: index and text.
struct UncertaintyText {
  int index;
  std::string key, text;
};
// Converts the texts into inputs.u once the run's values are known (relative values need
// them); marks inputs.uncertainty. Reports unreadable or negative values.
void finishUncertainty(Inputs& inputs, const std::vector<UncertaintyText>& texts, bool decimalComma,
                       std::vector<FieldError>& errors);

// Fills the ISO 6976 values and the flow uncertainty of a result whose records are calculated.
void computeQuality(const QualityOptions& options, Result& r);
void computeUncertainty(Result& r);

// Output columns: the ISO 6976 values and their standard uncertainties (and, for meter runs,
// the energy flow from the volumetric calorific value), and the expanded uncertainties of the
// flows.
void appendQualityColumns(RowKind kind, std::vector<OutputColumn>& cols);
void appendUncertaintyColumns(std::vector<OutputColumn>& cols);

// Notes on the ISO 6976 values and the uncertainty: (code, message), none doubtful.
struct QualityNote {
  std::string code, message;
};
std::vector<QualityNote> qualityNotes(const Result& r);

}  // namespace pelorix::cli
