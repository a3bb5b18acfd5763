// Output of calculations: JSON objects and aligned tables, in the chosen units.
#pragma once

#include <iosfwd>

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
void printResultTable(std::ostream& out, const Result& r, const OutputUnits& units);

}  // namespace pelorix::cli
