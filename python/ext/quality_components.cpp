// pelorix._pelorix: ISO 6976:2016 gas quality over any of the standard's 60 components, with
// correlated mole fractions (the library's GasQuality_CalculateComponents and its name lookup).
#include "quality_components.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "GasQuality.h"

namespace py = pybind11;

namespace {

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The quantities of a values record by field name, in declared order.
constexpr const char* kQuantities[] = {"dZ",         "dM",         "dHcG",  "dHcN",  "dHmG",     "dHmN",
                                       "dHvG_Ideal", "dHvN_Ideal", "dHvG",  "dHvN",  "dRho_Ideal", "dRho",
                                       "dG_Ideal",   "dG",         "dWG_Ideal", "dWN_Ideal", "dWG", "dWN"};
// Compares counts only: a field added without a name stops the build, but two names in the wrong
// order would still compile and label the values wrongly.
static_assert(sizeof kQuantities / sizeof kQuantities[0] == sizeof(PelorixQualityValues) / sizeof(double),
              "one name per quantity");

// Reads the record as an array of doubles starting at dZ, so dZ must stay its first field and the
// names must follow the field order.
py::dict values(const PelorixQualityValues& v) {
  py::dict out;
  const double* p = &v.dZ;
  for (std::size_t i = 0; i < sizeof kQuantities / sizeof kQuantities[0]; ++i) out[kQuantities[i]] = p[i];
  return out;
}

// Gas quality of components by number with fractions x, uncertainties u (or None) and a
// correlation matrix r (n×n, or None); the result record as a dict.
py::dict qualityComponents(const std::vector<int>& numbers, const DoubleArray& x, const py::object& u,
                           const py::object& r, double t1_C, double t2_C, double p2_kPa, int sumMode) {
  const std::size_t n = numbers.size();
  // The library receives bare pointers and one count n, so each array's size has to be settled
  // before the call.
  if (static_cast<std::size_t>(x.size()) != n) throw py::value_error("one mole fraction per component");
  // Declared at function level so that the converted arrays outlive the call that reads their
  // data.
  DoubleArray ua, ra;
  if (!u.is_none()) {
    // ensure gives an empty array object and clears the Python error when the conversion fails;
    // the test below turns that into a ValueError.
    ua = DoubleArray::ensure(u);
    if (!ua || static_cast<std::size_t>(ua.size()) != n) throw py::value_error("one uncertainty per component");
  }
  if (!r.is_none()) {
    ra = DoubleArray::ensure(r);
    // The dimension count is tested first because asking for shape(1) of a one-dimensional array
    // would throw. Elements lie row by row, entry (i, j) at i·n + j.
    if (!ra || ra.ndim() != 2 || static_cast<std::size_t>(ra.shape(0)) != n ||
        static_cast<std::size_t>(ra.shape(1)) != n)
      throw py::value_error("the correlation matrix must be n x n, n the number of components");
  }
  PelorixGasQuality q;
  GasQuality_CalculateComponents(static_cast<int>(n), numbers.data(), x.data(), u.is_none() ? nullptr : ua.data(),
                                 r.is_none() ? nullptr : ra.data(), t1_C, t2_C, p2_kPa, sumMode, &q);
  py::dict out;
  // A failed calculation is not raised as an exception; the dict is filled either way, and the
  // caller has to look at the status.
  out["status"] = q.iStatus;
  const char* code = GasQuality_StatusCode(q.iStatus);
  // A std::string must not be built from a null pointer, so a missing text becomes an empty one.
  out["status_code"] = code != nullptr ? std::string(code) : std::string();
  const char* message = GasQuality_StatusMessage(q.iStatus);
  out["message"] = message != nullptr ? std::string(message) : std::string();
  out["normalized"] = q.bNormalized != 0;
  out["sum"] = q.dSum;
  out["value"] = values(q.value);
  out["u"] = values(q.u);
  return out;
}

}  // namespace

void defineQualityComponents(py::module_& m) {
  m.def("quality_components", &qualityComponents, py::arg("numbers"), py::arg("x"), py::arg("u"), py::arg("r"),
        py::arg("t1"), py::arg("t2"), py::arg("p2"), py::arg("sum_mode"));
  m.def("quality_component_number", [](const std::string& name) { return GasQuality_ComponentNumber(name.c_str()); },
        py::arg("name"));
  m.def("quality_component_table", [] {
    py::list out;
    // Component numbers start at 1 and include the upper limit; each tuple holds number, name,
    // formula and AGA 8 index.
    for (int no = 1; no <= PELORIX_QUALITY_COMPONENTS; ++no)
      out.append(py::make_tuple(no, GasQuality_ComponentName(no), GasQuality_ComponentFormula(no),
                                GasQuality_ComponentAga8Index(no)));
    return out;
  });
}
