// pelorix._pelorix: the calculation reports for the Python package. A run is one row of the
// command line's row layer (the same checks and calculation), its page the one the command
// line writes; a batch runs the command line's batch on the CSV file.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "NGCal.h"
#include "cli/batch.hpp"
#include "cli/html_report.hpp"
#include "cli/report.hpp"
#include "cli/row.hpp"
#include "cli/units.hpp"
#include "options.hpp"

namespace py = pybind11;
using namespace pelorix::cli;

namespace {

OutputUnits outputUnits(const std::string& system, const std::vector<std::string>& choices) {
  OutputUnits units;
  if (!unitSystem(system, units)) throw py::value_error("units: " + system + " is none of record, si, us");
  for (const std::string& c : choices) {
    std::string error;
    if (!setOutputUnit(c, units, error)) throw py::value_error("unit: " + error);
  }
  return units;
}

// "exact" or "aga10", "/gerg2008" after it for GERG-2008.
InputOptions inputOptions(const std::string& methods, bool cstar, bool quality, bool normalize) {
  InputOptions o = pelorix::python::inputOptions(normalize, methods, cstar);
  o.quality.enabled = quality;
  return o;
}

// One run from named texts (keys of a run file or columns of a CSV row): its page written, its
// JSON output returned.
std::string reportRun(const std::string& kind, const std::vector<std::string>& names,
                      const std::vector<std::string>& texts, const std::string& path, const std::string& system,
                      const std::vector<std::string>& unitChoices, const std::string& methods, bool quality,
                      bool normalize) {
  const OutputUnits units = outputUnits(system, unitChoices);
  RowSchema schema;
  std::vector<std::string> errors;
  if (!RowSchema::fromHeader(names, kind == "gas" ? RowKind::Gas : RowKind::Orifice, false, schema, errors)) {
    std::string all;
    for (const std::string& e : errors) all += (all.empty() ? "" : "; ") + e;
    throw py::value_error(all);
  }
  schema.setQuality(quality);
  RowOutcome row;
  {
    py::gil_scoped_release release;
    row = processRow(schema, texts, inputOptions(methods, true, quality, normalize));
    NGCal_UnInit();
  }
  if (!row.calculated) throw py::value_error(row.error);
  std::vector<GivenValue> given;
  for (std::size_t k = 0; k < names.size() && k < texts.size(); ++k) given.push_back({names[k], texts[k]});
  std::string error;
  if (!writeRunReport({path, unitChoiceText(system, unitChoices)}, kind, "", "", given, row.result, units, error))
    throw py::value_error("report: " + error);
  return resultJson(row.result, units).dump();
}

// The command line's batch with its summary page: (exit code, JSON summary, messages).
py::tuple reportBatch(const std::string& input, const std::string& output, const std::string& path,
                      const std::string& kind, const std::string& system, const std::vector<std::string>& unitChoices,
                      const std::string& methods, bool cstar, bool quality, bool normalize, unsigned jobs) {
  BatchOptions b;
  b.input = input;
  b.output = output;
  b.kind = kind;
  b.jobs = jobs;
  b.json = true;
  b.units = outputUnits(system, unitChoices);
  b.input_options = inputOptions(methods, cstar, quality, normalize);
  b.report = {path, unitChoiceText(system, unitChoices)};
  std::ostringstream summary, messages;
  int code = 0;
  {
    py::gil_scoped_release release;
    std::streambuf* out = std::cout.rdbuf(summary.rdbuf());
    std::streambuf* err = std::cerr.rdbuf(messages.rdbuf());
    try {
      code = runBatch(b);
    } catch (...) {
      std::cout.rdbuf(out);
      std::cerr.rdbuf(err);
      throw;
    }
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
  }
  return py::make_tuple(code, summary.str(), messages.str());
}

}  // namespace

void registerReports(py::module_& m) {
  m.def("report_run", &reportRun, py::arg("kind"), py::arg("names"), py::arg("texts"), py::arg("path"),
        py::arg("units"), py::arg("unit"), py::arg("methods"), py::arg("quality"), py::arg("normalize"));
  m.def("report_batch", &reportBatch, py::arg("input"), py::arg("output"), py::arg("path"), py::arg("kind"),
        py::arg("units"), py::arg("unit"), py::arg("methods"), py::arg("cstar"), py::arg("quality"),
        py::arg("normalize"), py::arg("jobs"));
}
