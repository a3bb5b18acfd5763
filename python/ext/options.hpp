// pelorix._pelorix: the input options of the package's calls, as the command line's options
// set them.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "PelorixMethods.h"
#include "cli/run.hpp"

namespace pelorix::python {

// Input options of the command line: --normalize, and --methods ("exact": exact properties and
// exact C*; "aga10": the quadrature and the isentropic search of SOS and Crit) with C* or without.
// "exact/gerg2008" chooses GERG-2008 (with the exact methods only).
inline cli::InputOptions inputOptions(bool normalize, const std::string& methodsAndEos, bool cstar) {
  const std::string gergSuffix = "/gerg2008";
  std::string methods = methodsAndEos;
  const bool gerg = methods.size() > gergSuffix.size() &&
                    methods.compare(methods.size() - gergSuffix.size(), gergSuffix.size(), gergSuffix) == 0;
  if (gerg) methods.resize(methods.size() - gergSuffix.size());
  if (methods != "exact" && methods != "aga10")
    throw pybind11::value_error("methods: '" + methods + "' is none of exact, aga10");
  if (gerg && methods != "exact") throw pybind11::value_error("eos='gerg2008' takes methods='exact'");
  cli::InputOptions o;
  o.normalize = normalize;
  const bool aga10 = methods == "aga10";
  o.methods = {aga10 ? PELORIX_PROPERTIES_QUADRATURE : PELORIX_PROPERTIES_EXACT,
               aga10 ? PELORIX_CSTAR_SEARCH : PELORIX_CSTAR_EXACT,
               gerg ? PELORIX_EOS_GERG2008 : PELORIX_EOS_DETAIL};
  if (!cstar) o.methods.iCstar = PELORIX_CSTAR_NONE;
  return o;
}

}  // namespace pelorix::python
