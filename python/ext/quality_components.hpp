// pelorix._pelorix: the ISO 6976:2016 gas quality over the standard's 60 components.
#ifndef PELORIX_PYTHON_EXT_QUALITY_COMPONENTS_HPP
#define PELORIX_PYTHON_EXT_QUALITY_COMPONENTS_HPP

#include <pybind11/pybind11.h>

/// Adds quality_components, quality_component_number and quality_component_table to the module.
void defineQualityComponents(pybind11::module_& m);

#endif  // PELORIX_PYTHON_EXT_QUALITY_COMPONENTS_HPP
