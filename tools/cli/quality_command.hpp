// Gas quality on its own: ISO 6976:2016 values of a composition at chosen combustion and
// metering references, with their standard uncertainties, and nothing of AGA 8 or a meter.
// Every reader of a quality composition (the command's --gas and --gas-file, the Python
// function) takes its component names from findQualityComponent, the one place that knows
// them.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "GasQuality.h"
#include "run.hpp"
#include "units.hpp"

namespace pelorix::cli {

// Number of components an ISO 6976 composition holds: the 60 of the standard, indexed by
// their number in it less one (0 methane, 1 ethane, ..., 7 neopentane, ...).
constexpr int kQualityComponentCount = PELORIX_QUALITY_COMPONENTS;

// Index of an ISO 6976 component by name, formula or short name: the names of the AGA 8
// components as everywhere (findComponent), then every name the standard's table knows
// (neopentane, 2-methylpentane, benzene, ...); -1 with `hint` ("is shared by ...", "did you
// mean ...") when there is none.
int findQualityComponent(std::string_view name, std::string* hint);
// Index of the AGA 8 component of index `aga8` (0..20, the order of NGCal.h).
int qualityIndexOfAga8(int aga8);
// Name of a component index, as the output writes it.
const char* qualityComponentName(int index);

// A composition and the standard uncertainties of its amounts, in mole percent.
struct QualityComposition {
  std::vector<double> pct = std::vector<double>(kQualityComponentCount, 0.0);
  std::vector<double> u_pct = std::vector<double>(kQualityComponentCount, 0.0);
  std::vector<bool> given = std::vector<bool>(kQualityComponentCount, false);
  std::vector<std::string> spelling = std::vector<std::string>(kQualityComponentCount);  // as written
  bool uncertainty = false;  // some uncertainty was given
  // Correlation coefficients of the amounts, row-major by component index (kQualityComponentCount
  // squared); empty: uncorrelated.
  std::vector<double> r;
};

// Reads "methane=93.32,ethane=2.57,..." (mole percent; %, ppm) into `c`; `option` names the
// list in messages.
void readQualityList(std::string_view list, const std::string& option, QualityComposition& c,
                     std::vector<FieldError>& errors);
// Reads one amount of component `index` (key for messages; `spelling` the name as written,
// the key when empty).
void readQualityAmount(int index, const std::string& key, std::string_view text, QualityComposition& c,
                       std::vector<FieldError>& errors, std::string_view spelling = {});
// Reads "methane=0.03,ethane=1%rel,..." (mole percent, or %rel of the amount) after the amounts.
void readQualityUncertainties(std::string_view list, const std::string& option, QualityComposition& c,
                              std::vector<FieldError>& errors);
// Reads one uncertainty `value` of component `key` (of a composition read before); `option`
// names the source of an unknown name, `name` the entry.
void readQualityUncertainty(std::string_view key, std::string_view value, const std::string& option,
                            const std::string& name, QualityComposition& c, std::vector<FieldError>& errors);

// The references of a quality calculation [°C], [kPa]; the sum mode of GasQuality.h.
struct QualityReferences {
  double combustion_C = 15.0;
  double metering_C = 15.0;
  double metering_kPa = 101.325;
  bool normalize = false;
  bool correlated = false;  // with normalize: the covariance that the scaling induces as well
};
// The references of a reference-condition name or code: 0 (20C), 1 (15C), 2 (0C) give their
// base temperature and heating-value combustion temperature at 101.325 kPa, 60F and
// 60F-14.696psia give 60 °F and their pressure. False with a message for another text.
bool qualityReferencesOf(std::string_view reference, QualityReferences& out, std::string& error);

// The calculation.
PelorixGasQuality calculateQuality(const QualityComposition& c, const QualityReferences& r);
// Exit code of a quality calculation by its own status: 0 ok, 1 calculated with the
// real-gas volumetric values refused (Z <= 0.9), 2 refused input.
int qualityExitCode(const PelorixGasQuality& q);

// Output: the values in the chosen units, their uncertainties, the references, the status.
nlohmann::ordered_json qualityResultJson(const QualityComposition& c, const PelorixGasQuality& q,
                                         const OutputUnits& units);
void printQualityTable(std::ostream& out, const QualityComposition& c, const PelorixGasQuality& q,
                       const OutputUnits& units);
// The quantities of the output, in order: name, unit of the value (the chosen one for a
// family), meaning, value, standard uncertainty.
struct QualityQuantity {
  std::string name, unit, meaning;
  double value, u;
};
std::vector<QualityQuantity> qualityQuantities(const PelorixGasQuality& q, const OutputUnits& units);

}  // namespace pelorix::cli
