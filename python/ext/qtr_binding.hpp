// Registers pelorix.qtr's loop in the extension module.
#pragma once

#include <pybind11/pybind11.h>

void registerQtr(pybind11::module_& m);
