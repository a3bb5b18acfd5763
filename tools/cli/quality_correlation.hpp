// Correlation matrix of the amounts of a quality composition, read from a file: a square CSV
// table with the component names in its header row and first column (rows and columns in any
// order), or JSON {"components": [...], "matrix": [[...], ...]}.
#pragma once

#include <string>
#include <vector>

#include "quality_command.hpp"

namespace pelorix::cli {

// Reads the matrix of `path` into c.r (by component index); every component it names must be
// in the composition; a component of the composition that it does not name is uncorrelated with
// the others. `option` names the file in messages. Checks of the values themselves (unit
// diagonal, symmetry, |r| <= 1, positive semi-definite) are the calculation's.
void readQualityCorrelation(const std::string& path, const std::string& option, QualityComposition& c,
                            std::vector<FieldError>& errors);

}  // namespace pelorix::cli
