// Output of calculations: JSON objects and aligned tables, in the chosen units.
#pragma once

#include <iosfwd>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "run.hpp"
#include "units.hpp"

namespace pelorix::cli {

// Range flags and notes as objects with code, message and doubtful.
nlohmann::ordered_json flagsJson(const Result& r);
// The library version, build and method editions.
nlohmann::ordered_json provenanceJson();
// The methods of a calculation: {"properties": "exact", "cstar": "exact"}.
nlohmann::ordered_json methodsJson(const PelorixMethods& m);
// One calculation: "input", "flow" (orifice), "gas", status, flags, methods, units, provenance.
nlohmann::ordered_json resultJson(const Result& r, const OutputUnits& units);
// The texts of the input fields as a run file gave them: field name -> "200psig".
using GivenTexts = std::map<std::string, std::string>;
// An aligned table of a result; the inputs of a meter run as `given` (when the output units
// are the records' own) or in the chosen output units.
void printResultTable(std::ostream& out, const Result& r, const OutputUnits& units, const GivenTexts* given = nullptr);
// "combustion 60 °F, metering 60 °F and 14.73 psia": the ISO 6976 references in the chosen
// units, 15.55 °C written as the 60 °F it stands for.
std::string qualityReferenceText(const PelorixGasQuality& q, const OutputUnits& units);

}  // namespace pelorix::cli
