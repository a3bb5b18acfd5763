/*
 * Builds the HTML calculation report of one finished meter run and writes it to disk.
 * writeMeterReport fills the header, then hands meterReportHtml the MeterOutcome together with the
 * JSON text of the same run. The numbers in the results tables come from that JSON, so the page
 * and the JSON cannot disagree, while the verdict, flags and parameters come from the outcome. The
 * outcome is only read here, so the run must be complete before the page is asked for. The helpers
 * return fragments of markup, which are joined in page order.
 */
#include "meter_report.hpp"

#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "file_digest.hpp"
#include "html_text.hpp"
#include "PelorixMeter.h"
#include "RangeCheck.h"

namespace pelorix::cli {
namespace {

using json = nlohmann::json;

// Typed text and text from the calculation pass through here before they join the markup of the
// tables and the banner; a new cell must do the same, or a character such as < in an input would
// break the page.
std::string e(const std::string& s) { return escapeHtml(s); }

// A device without a case here gets the general title, so a new device needs its own line to be
// named in the heading and the parameters.
const char* deviceTitle(int device) {
  switch (device) {
    case PELORIX_METER_ORIFICE_FLANGE: return "orifice plate, flange tappings (ISO 5167-2)";
    case PELORIX_METER_ORIFICE_CORNER: return "orifice plate, corner tappings (ISO 5167-2)";
    case PELORIX_METER_ORIFICE_D_D2: return "orifice plate, D and D/2 tappings (ISO 5167-2)";
    case PELORIX_METER_ISA1932_NOZZLE: return "ISA 1932 nozzle (ISO 5167-3)";
    case PELORIX_METER_LONG_RADIUS_NOZZLE: return "long radius nozzle (ISO 5167-3)";
    case PELORIX_METER_VENTURI_NOZZLE: return "Venturi nozzle (ISO 5167-3)";
    case PELORIX_METER_VENTURI_AS_CAST: return "classical Venturi tube, as-cast convergent (ISO 5167-4)";
    case PELORIX_METER_VENTURI_MACHINED: return "classical Venturi tube, machined convergent (ISO 5167-4)";
    case PELORIX_METER_VENTURI_ROUGH_WELDED:
      return "classical Venturi tube, rough-welded sheet-iron convergent (ISO 5167-4)";
    case PELORIX_METER_CONE: return "cone meter, calibrated C (ISO 5167-5)";
    case PELORIX_METER_WEDGE: return "wedge meter (ISO 5167-6)";
    case PELORIX_METER_AGA3_FLANGE: return "flange-tapped orifice (AGA Report No. 3, 1992)";
    default: return "differential-pressure meter";
  }
}

// What each result of the run is; the names are those of the JSON output.
const char* meaningOf(const char* name) {
  // Names are compared with strcmp and so by case, which keeps D_flowing (pipe) apart from
  // d_flowing (size).
  static const char* const kMeanings[][2] = {
      {"d", "size at the reference temperature (bore, largest cone diameter, wedge opening height)"},
      {"dp", "differential pressure"},
      {"D_flowing", "pipe diameter at the flowing temperature"},
      {"d_flowing", "size at the flowing temperature"},
      {"beta", "diameter ratio (cone, wedge: equivalent)"},
      {"E", "velocity of approach factor"},
      {"C", "discharge coefficient"},
      {"epsilon", "expansibility factor"},
      {"p1", "upstream pressure, absolute"},
      {"rho", "density at the static tap"},
      {"kappa", "isentropic exponent at the static tap"},
      {"Z", "compressibility factor at the static tap"},
      {"rho_base", "density at base conditions"},
      {"mu", "dynamic viscosity taken"},
      {"ReD", "pipe Reynolds number"},
      {"mass_flow", "mass flow"},
      {"volume_flow", "volume flow at the static tap's conditions"},
      {"base_flow", "volume flow at base conditions"},
      {"energy_flow", "energy flow (superior heating value)"},
      {"velocity", "mean pipe velocity"},
      {"pressure_loss", "permanent pressure loss"},
      {"passes", "passes of the C-Re iteration"},
  };
  for (const auto& m : kMeanings)
    if (std::strcmp(m[0], name) == 0) return m[1];
  // A name missing from the table leaves the meaning cell empty; the row itself is still printed.
  return "";
}

// The groups of the results; a value in none of them goes to the last.
struct Group {
  const char* title;
  // These must equal the names set in the outcome's values, letter for letter. They decide which
  // group a value belongs to, not its place there: rows keep the order of the outcome, so
  // mass_flow comes before base_flow although base_flow is listed first.
  std::vector<const char*> names;
};
const std::vector<Group>& groups() {
  static const std::vector<Group> g = {
      {"Flows", {"base_flow", "mass_flow", "volume_flow", "energy_flow", "velocity"}},
      {"Meter", {"d", "dp", "D_flowing", "d_flowing", "beta", "E", "C", "epsilon", "ReD", "pressure_loss", "passes"}},
      {"Gas at the static tap", {"p1", "rho", "kappa", "Z", "mu"}},
      {"Gas at base conditions", {"rho_base"}},
  };
  // Built at the first call and kept, so callers may hold the reference and the title pointers.
  return g;
}

// Makes the value cell of a result row: the number is taken from the JSON, and the MeterValue only
// decides the doubtful look. The data-json attribute is the pointer to the number in that JSON,
// for example /mass_flow.
std::string numberCell(const json& output, const char* name, const MeterValue& v, bool mark) {
  std::string text = "\xE2\x80\x93";
  // The const operator[] of nlohmann::json must not be used with an absent key, so contains comes
  // first. A JSON null, which is how that library writes NaN, is not a number either and leaves
  // the placeholder.
  if (output.contains(name) && output[name].is_number()) text = pageNumber(output[name].get<double>());
  // A value that is not finite is marked doubtful, except pressure_loss and energy_flow, which may
  // be missing without casting doubt on the run.
  const bool doubtful = mark || !std::isfinite(v.value);
  return std::string("<td class=\"num") + (doubtful && std::strcmp(name, "pressure_loss") != 0 &&
                                                   std::strcmp(name, "energy_flow") != 0
                                               ? " doubtful"
                                               : "") +
         "\" data-json=\"/" + e(name) + "\">" + e(text) + "</td>";
}

std::string parameterRow(const std::string& name, double value, const char* unit, const char* meaning) {
  return "<tr><th>" + e(name) + "</th><td class=\"num\">" + e(pageNumber(value, 10)) + "</td><td class=\"unit\">" +
         e(unit) + "</td><td class=\"what\">" + e(meaning) + "</td></tr>\n";
}

// The device and the run's values as the calculation took them, SI.
std::string parametersTable(const PelorixMeterRun& r) {
  std::string s = "<table class=\"used\">\n";
  s += "<tr><th>device</th><td colspan=\"3\">" + e(Meter_DeviceCode(r.iDevice)) + ": " + e(deviceTitle(r.iDevice)) +
       "</td></tr>\n";
  if (r.iDevice == PELORIX_METER_AGA3_FLANGE)
    s += std::string("<tr><th>tap</th><td colspan=\"3\">") +
         (r.iTap == PELORIX_METER_TAP_DOWNSTREAM ? "downstream" : "upstream") + " static tap</td></tr>\n";
  s += parameterRow("D", r.dPipeD, "m", "pipe diameter at the reference temperature");
  s += parameterRow("d", r.dSize, "m", "size at the reference temperature");
  // Zero means that no reference temperature was given, and the row then shows the default of
  // 293.15 K instead of 0.
  s += parameterRow("Tref", r.dTref > 0 ? r.dTref : 293.15, "K", "reference temperature of the diameters");
  s += parameterRow("alpha_D", r.dAlphaPipe, "1/K", "linear expansion coefficient of the pipe");
  s += parameterRow("alpha_d", r.dAlphaSize, "1/K", "linear expansion coefficient of the device");
  // C and roughness appear only when above zero, since zero stands for not given in a cleared run
  // record. The C used by the calculation is among the results in any case.
  if (r.dCcal > 0) s += parameterRow("C", r.dCcal, "", "calibrated discharge coefficient");
  if (r.dRoughness > 0) s += parameterRow("roughness", r.dRoughness, "m", "pipe roughness K");
  s += parameterRow("p", r.dP, "Pa", "static pressure at the tap, absolute");
  s += parameterRow("T", r.dT, "K", "flowing temperature");
  s += parameterRow("dp", r.dDp, "Pa", "differential pressure");
  if (r.dMu > 0)
    s += parameterRow("mu", r.dMu, "Pa*s", "dynamic viscosity, given");
  else
    s += "<tr><th>mu</th><td colspan=\"3\">from the natural-gas viscosity table</td></tr>\n";
  // Codes 0 to 2 index the names of fixed reference conditions. Any other code, such as 3, shows
  // the run's own base pressure and temperature, and the test also keeps the index inside the
  // array.
  if (r.iCbtj >= 0 && r.iCbtj <= 2) {
    static const char* const kReference[] = {"0 (20 C)", "1 (15 C)", "2 (0 C)"};
    s += std::string("<tr><th>reference</th><td colspan=\"3\">") + kReference[r.iCbtj] + "</td></tr>\n";
  } else {
    s += parameterRow("base_pressure", r.dPb, "Pa", "base pressure");
    s += parameterRow("base_temperature", r.dTb, "K", "base temperature");
  }
  return s + "</table>\n";
}

// Lists the status first, then the meter flags, then the gas range flags. The two flag sets are
// separate bit masks with their own counts, codes and messages, so each needs its own loop.
std::string flagsSection(const MeterOutcome& o, const json& output) {
  std::string s = "<h2>Status and flags</h2>\n<table class=\"flags\">\n<tr><th>Code</th><th>Severity</th><th>Meaning</th></tr>\n";
  const std::string statusText = output.contains("status_text") ? output["status_text"].get<std::string>() : "";
  s += "<tr><td>status " + e(std::to_string(o.status)) + "</td><td class=\"severity-" +
       (o.status == NORMAL ? "note\">status" : "doubtful\">doubtful") + "</td><td>" + e(statusText) + "</td></tr>\n";
  // Counts flags only: a run with a bad status but no flag shows its status row and still says
  // that there is no flag.
  bool any = false;
  for (int f = 0; f < PELORIX_METER_FLAG_COUNT; ++f) {
    if (!(o.run.flags & PELORIX_METER_BIT(f))) continue;
    any = true;
    const bool doubtful = Meter_FlagDoubtful(f) != 0;
    const char* message = Meter_FlagMessage(f);
    s += std::string("<tr") + (doubtful ? " class=\"doubtful\"" : "") + "><td>" + e(Meter_FlagCode(f)) +
         "</td><td class=\"severity-" + (doubtful ? "doubtful\">doubtful" : "note\">note") + "</td><td>" +
         e(message != nullptr ? message : "") + "</td></tr>\n";
  }
  for (int f = 0; f < PELORIX_RANGE_FLAG_COUNT; ++f) {
    if (!(o.run.gasFlags & PELORIX_RANGE_BIT(f))) continue;
    any = true;
    const bool doubtful = RangeCheck_FlagDoubtful(f) != 0;
    s += std::string("<tr") + (doubtful ? " class=\"doubtful\"" : "") + "><td>" + e(RangeCheck_FlagCode(f)) +
         "</td><td class=\"severity-" + (doubtful ? "doubtful\">doubtful" : "note\">note") + "</td><td>" +
         e(RangeCheck_FlagMessage(f)) + "</td></tr>\n";
  }
  if (!any) s += "<tr><td colspan=\"3\">No flag.</td></tr>\n";
  return s + "</table>\n";
}

// The verdict follows o.doubtful alone. When it is set, the reasons are gathered in the order
// status, meter flags, gas flags and joined by semicolons; flags that are mere notes are left to
// the table of flags.
std::string banner(const MeterOutcome& o, const json& output) {
  if (!o.doubtful)
    return "<div class=\"banner ok\" id=\"verdict\">Result within the limits of use of the device: no doubtful "
           "flag.</div>\n";
  std::string why;
  if (o.status != NORMAL && output.contains("status_text")) why = output["status_text"].get<std::string>();
  for (int f = 0; f < PELORIX_METER_FLAG_COUNT; ++f)
    if ((o.run.flags & PELORIX_METER_BIT(f)) && Meter_FlagDoubtful(f)) {
      // A flag without a message is named by its code, so that the reason is not blank.
      const char* message = Meter_FlagMessage(f);
      why += (why.empty() ? "" : "; ") + std::string(message != nullptr ? message : Meter_FlagCode(f));
    }
  for (int f = 0; f < PELORIX_RANGE_FLAG_COUNT; ++f)
    if ((o.run.gasFlags & PELORIX_RANGE_BIT(f)) && RangeCheck_FlagDoubtful(f))
      why += (why.empty() ? "" : "; ") + std::string(RangeCheck_FlagMessage(f));
  return "<div class=\"banner\" id=\"verdict\"><strong>Doubtful result.</strong> " + e(why) + "</div>\n";
}

}  // namespace

std::string meterReportHtml(const ReportHeader& header, const std::vector<GivenValue>& given,
                            const MeterOutcome& o, const std::string& outputText) {
  // Throws when the text is not valid JSON, so callers must pass the complete output of the run.
  const json output = json::parse(outputText);
  static const char* const kSolves[] = {"the flows of the run", "the size for the target flow",
                                        "the differential pressure for the target flow"};
  const std::string what = std::string("Differential-pressure meter run: ") + deviceTitle(o.run.iDevice);
  std::string s = reportPageStart("pelorix: " + what + (header.inputName.empty() ? "" : ", " + header.inputName));
  s += "<h1>Calculation report: " + e(what) + "</h1>\n" + banner(o, output);
  PelorixMethods methods{};
  methods.iCstar = PELORIX_CSTAR_NONE;
  s += reportHeaderTable(header, methods);
  // A solve code outside 0 to 2 falls back to the first text instead of reading past the array.
  s += "<p class=\"what\">Computed without intermediate rounding; solved for " +
       e(kSolves[o.solve >= 0 && o.solve <= 2 ? o.solve : 0]) + ".</p>\n";
  s += "<div class=\"cols\">\n<section><h2>Inputs as given</h2>\n<table class=\"given\">\n"
       "<tr><th>Name</th><th>As typed</th></tr>\n";
  for (const GivenValue& g : given) s += "<tr><th>" + e(g.name) + "</th><td>" + e(g.text) + "</td></tr>\n";
  s += "</table></section>\n<section><h2>Device and parameters, as used (SI)</h2>\n" + parametersTable(o.run) +
       "</section>\n</div>\n";
  s += "<h2>Results</h2>\n";
  // One mark per value, so that a value shown in a named group does not come again in the last
  // pass.
  std::vector<bool> placed(o.values.size(), false);
  // Runs one step past the last group on purpose. With four groups, gi = 4 takes each value not
  // yet placed and puts it under "Other values", so a newly added result still reaches the page
  // without an entry in groups().
  for (std::size_t gi = 0; gi <= groups().size(); ++gi) {
    std::string rows;
    for (std::size_t i = 0; i < o.values.size(); ++i) {
      const MeterValue& v = o.values[i];
      bool in = gi == groups().size();
      if (!in)
        for (const char* n : groups()[gi].names) in = in || std::strcmp(n, v.name) == 0;
      if (!in || placed[i]) continue;
      placed[i] = true;
      rows += "<tr><th>" + e(v.name) + "</th>" + numberCell(output, v.name, v, false) +
              "<td class=\"unit\">" + e(v.unit) + "</td><td class=\"what\">" + e(meaningOf(v.name)) + "</td></tr>\n";
    }
    // A group without values gets neither heading nor table.
    if (!rows.empty())
      s += "<h3>" + e(gi < groups().size() ? groups()[gi].title : "Other values") +
           "</h3>\n<table class=\"results\">\n" + rows + "</table>\n";
  }
  s += flagsSection(o, output);
  s += "<p class=\"what\">No uncertainty budget is computed for this road.</p>\n";
  return s + reportPageEnd();
}

bool writeMeterReport(const std::string& path, const std::string& command, const std::string& inputName,
                      const std::string& inputBytes, const std::vector<GivenValue>& given,
                      const MeterOutcome& outcome, const std::string& output, const std::string& unitChoice,
                      std::string& error) {
  ReportHeader h;
  h.command = command;
  h.inputName = inputName;
  // Without an input name there are no file bytes to identify, so the digest stays unset.
  if (!inputName.empty()) h.inputSha256 = sha256Hex(inputBytes);
  h.unitChoice = unitChoice.empty() ? "SI (m, Pa, K, kg/s, m3/s, MJ/s)" : unitChoice;
  h.created = utcNow();
  // Names the files that the report must not overwrite; passing the input here is what protects it
  // when the report path is the same.
  std::vector<std::string> keep;
  if (!inputName.empty()) keep.push_back(inputName);
  return writeReportFile(path, meterReportHtml(h, given, outcome, output), error, keep);
}

}  // namespace pelorix::cli
