/*
 * Builds self-contained HTML pages for one calculation or for a batch of rows, and writes a page
 * to disk. A single result is first turned into JSON, and the tables of results, flags and
 * uncertainty are filled from it, with number cells carrying the JSON pointer of their value. A
 * batch is flattened row by row with batchReportRow; batchReportHtml then parses the times,
 * integrates the flows into totals and draws the charts. Values stay in record units until a chart
 * or total converts them.
 */
#include "html_report.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <map>

#include <nlohmann/json.hpp>

#include "file_digest.hpp"
#include "html_text.hpp"
#include "provenance.hpp"
#include "report.hpp"
#include "svg_chart.hpp"
#include "text.hpp"

namespace pelorix::cli {
namespace {

using json = nlohmann::ordered_json;

// Laid out for A4 and Letter alike: the page box is the printer's, the content 180 mm wide at
// most, so it fits the narrower of the two (A4) with the margins below.
constexpr const char* kStyle = R"(
@page { margin: 14mm 13mm; }
* { box-sizing: border-box; }
body { font: 9.5pt/1.35 "DejaVu Sans", "Liberation Sans", Arial, sans-serif; color: #111; max-width: 180mm;
       margin: 8mm auto; padding: 0 4mm; }
h1 { font-size: 15pt; margin: 0 0 2mm; }
h2 { font-size: 11.5pt; margin: 5mm 0 1.5mm; border-bottom: 0.4pt solid #888; padding-bottom: 0.5mm; }
h3 { font-size: 10pt; margin: 3mm 0 1mm; }
table { border-collapse: collapse; width: 100%; margin: 0 0 2mm; }
th, td { text-align: left; padding: 0.5mm 1.5mm; border-bottom: 0.3pt solid #ccc; vertical-align: top; }
th { background: #eee; font-weight: 600; }
td.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td.unit { white-space: nowrap; color: #333; }
td.what { color: #444; font-size: 8.5pt; }
tr { break-inside: avoid; }
.meta th { width: 34%; background: none; }
table.results th { width: 24%; }
table.expanded th { width: 60%; }
table.budget { font-size: 8pt; }
.hash { font-family: "DejaVu Sans Mono", monospace; font-size: 8pt; word-break: break-all; }
.banner { border: 1.2pt solid #b00; background: #fdecea; color: #800; padding: 2mm 3mm; margin: 2mm 0 3mm; }
.banner.ok { border-color: #2a7; background: #eaf7ef; color: #14532d; }
.doubtful, tr.doubtful td { color: #a00; font-weight: 600; }
.severity-doubtful { color: #a00; font-weight: 700; }
.severity-note { color: #555; }
.cols { display: flex; gap: 4mm; align-items: flex-start; }
.cols > * { flex: 1 1 0; min-width: 0; }
figure { margin: 1mm 0 3mm; break-inside: avoid; }
svg.chart { width: 100%; height: auto; font-size: 9px; font-family: "DejaVu Sans", Arial, sans-serif; }
svg .chart-title { font-weight: 600; font-size: 10px; }
svg rect.bar { fill: #3465a4; }
svg rect.plot { fill: none; stroke: #999; stroke-width: 0.6; }
svg .grid { stroke: #ddd; stroke-width: 0.5; }
svg .tick, svg .axis { stroke: #666; stroke-width: 0.6; }
svg path.line { fill: none; stroke: #3465a4; stroke-width: 1; }
svg circle.doubtful { fill: none; stroke: #c00; stroke-width: 1; }
footer { margin-top: 6mm; font-size: 8pt; color: #555; }
@media print { body { margin: 0 auto; padding: 0; } h2 { break-after: avoid; } }
)";

// Serves element text and the quoted data-json attribute alike. Pass plain text and escape it
// once: a second pass would show the entities themselves.
std::string e(const std::string& s) { return escapeHtml(s); }

// A JSON number or code as shown on the page, with its pointer for checks.
std::string numberCell(const json& v, const std::string& pointer, bool mark = false, int digits = 8) {
  // The integer test must come before is_number, which is true for integers too. The digits
  // argument affects only floating-point values, and null becomes a dash.
  std::string text;
  if (v.is_null())
    text = "\xE2\x80\x93";
  else if (v.is_number_integer())
    text = std::to_string(v.get<long long>());
  else if (v.is_number())
    text = pageNumber(v.get<double>(), digits);
  else if (v.is_boolean())
    text = v.get<bool>() ? "yes" : "no";
  else
    text = v.is_string() ? v.get<std::string>() : v.dump();
  // A json value in memory can hold NaN or infinity, and such a cell is marked even when the
  // caller did not ask for it. The type test comes first because get<double> throws on a string.
  const bool notFinite = v.is_number_float() && !std::isfinite(v.get<double>());
  return "<td class=\"num" + std::string(mark || notFinite ? " doubtful" : "") + "\" data-json=\"" + e(pointer) +
         "\">" + e(text) + "</td>";
}

// JSON pointer of a key (RFC 6901: ~ and / escaped).
std::string pointerPart(const std::string& key) {
  // Working character by character keeps the tilde of an inserted escape from being escaped again:
  // "a/b~c" gives "/a~1b~0c".
  std::string s;
  for (char c : key) {
    if (c == '~')
      s += "~0";
    else if (c == '/')
      s += "~1";
    else
      s += c;
  }
  return "/" + s;
}

// A column of Family::None keeps its own fixed unit, since no output unit choice applies to it;
// the others take the label of the unit chosen for their family.
std::string unitOf(const OutputColumn& c, const OutputUnits& units) {
  return c.family == Family::None ? c.unit : units.of(c.family).label;
}

// Where a result column's value stands in the JSON output; nullptr for the columns shown
// with the uncertainty.
const json* valueOf(const json& j, const OutputColumn& c, std::string& pointer) {
  // The pointer is built along the way, so it may hold a partial path when nullptr is returned;
  // use it only with a non-null result.
  const std::string record = c.record;
  const json* base = nullptr;
  if (record == "flow" || record == "gas") {
    pointer = pointerPart(record);
    base = j.contains(record) ? &j[record] : nullptr;
  } else if (record == "iso6976" || record == "iso6976_u") {
    // Two records share one JSON object: a column X of "iso6976_u" is found at /iso6976/u/X, and
    // one of "iso6976" at /iso6976/value/X. The object is taken to hold both parts, as operator[]
    // on a const json needs an existing key.
    const char* part = record == "iso6976" ? "value" : "u";
    pointer = "/iso6976" + pointerPart(part);
    base = j.contains("iso6976") ? &j["iso6976"][part] : nullptr;
  }
  if (!base || !base->contains(c.name)) return nullptr;
  pointer += pointerPart(c.name);
  return &(*base)[c.name];
}

// The result groups: the page shows each column once, in the first group that takes it.
struct Group {
  // Also the key under which rows are collected, so two groups with the same title fill one table,
  // as the two "Energy" groups do.
  const char* title;
  const char* record;                 // "flow", "gas", "iso6976", "iso6976_u"
  std::vector<const char*> names;     // empty: every other column of the record
};

// Compares the characters, not the addresses, because equal names from different tables need not
// be the same pointer.
bool among(const std::vector<const char*>& names, const char* name) {
  for (const char* n : names)
    if (std::strcmp(n, name) == 0) return true;
  return false;
}

// The order decides both the page layout and which group gets a column. A group with an empty list
// takes whatever is left of its record, so it must follow the groups that name columns of that
// record: "Meter" comes after "Flows" and the first "Energy".
const std::vector<Group>& resultGroups() {
  static const std::vector<Group> groups = {
      {"Flows", "flow", {"dVFlowb", "dMFlowb", "dVFlowf", "dVelocityFlow"}},
      {"Energy", "flow", {"dEFlowb"}},
      {"Energy", "gas", {"dHhvMol", "dLhvMol", "dHhvVol"}},
      {"Meter", "flow", {}},
      {"Gas at flowing conditions", "gas",
       {"dPf", "dTf", "dZf", "dFpv", "dDf", "dRhof", "dHo", "dH", "dS", "dCpi", "dCp", "dCv", "dk", "dKappa", "dSOS",
        "dCstar"}},
      {"Gas at base conditions", "gas", {}},
      {"Gas quality (ISO 6976:2016)", "iso6976", {}},
      {"Gas quality, standard uncertainties (k = 1)", "iso6976_u", {}},
  };
  return groups;
}

// Walks the groups in order and, within each, the columns of the result. A column goes to the
// first group that accepts it, and placed keeps it out of later ones.
std::string resultTables(const json& j, const Result& r, const OutputUnits& units) {
  std::string s;
  std::vector<const OutputColumn*> placed;
  std::map<std::string, std::string> tables;  // title -> rows, in the groups' order below
  std::vector<std::string> order;
  for (const Group& g : resultGroups()) {
    for (const OutputColumn& c : outputColumns(r)) {
      // lStatus is left out here because flagsSection shows it with its meaning.
      if (std::strcmp(c.record, g.record) != 0 || std::strcmp(c.name, "lStatus") == 0) continue;
      // Columns are matched by address, here and against r.nonFinite below, so outputColumns must
      // hand out the same stored elements on each call for one result.
      if (std::find(placed.begin(), placed.end(), &c) != placed.end()) continue;
      if (!g.names.empty() && !among(g.names, c.name)) continue;
      std::string pointer;
      const json* v = valueOf(j, c, pointer);
      // Skipped before being placed, so a column without a JSON value takes no row.
      if (!v) continue;
      placed.push_back(&c);
      const bool mark = std::find(r.nonFinite.begin(), r.nonFinite.end(), &c) != r.nonFinite.end();
      // The map sorts by title, so order records when each title first gets a row. A group without
      // rows never enters it and leaves no empty heading.
      if (!tables.count(g.title)) order.push_back(g.title);
      tables[g.title] += "<tr><th>" + e(c.name) + "</th>" + numberCell(*v, pointer, mark) + "<td class=\"unit\">" +
                         e(unitOf(c, units)) + "</td><td class=\"what\">" + e(c.meaning) + "</td></tr>\n";
    }
  }
  for (const std::string& title : order)
    s += "<h3>" + e(title) + "</h3>\n<table class=\"results\">\n" + tables[title] + "</table>\n";
  return s;
}

// Lists what is needed to repeat the calculation: time, command, program build, methods with their
// editions, input and units. Optional rows such as the command and the input hash are dropped when
// empty.
std::string headerTable(const ReportHeader& h, const PelorixMethods& methods) {
  const json p = provenanceJson();
  std::string s = "<table class=\"meta\">\n";
  // Name and value are escaped here, but cls goes into the markup as it is, so pass only literal
  // class names.
  const auto row = [&](const std::string& name, const std::string& value, const char* cls = nullptr) {
    s += "<tr><th>" + e(name) + "</th><td" + (cls ? std::string(" class=\"") + cls + "\"" : std::string()) + ">" +
         e(value) + "</td></tr>\n";
  };
  row("Calculated", h.created.empty() ? utcNow() : h.created);
  if (!h.command.empty()) row("Command", "pelorix " + h.command);
  row("Program", "pelorix " + p["version"].get<std::string>());
  row("Build", p["build"].get<std::string>());
  const bool gerg = methods.iEos == PELORIX_EOS_GERG2008;
  row("Methods", std::string("properties: ") + propertiesMethodName(methods.iProperties) +
                     "; critical flow function: " + cstarMethodName(methods.iCstar) +
                     "; equation of state: " + (gerg ? "GERG-2008" : "AGA 8 DETAIL") +
                     (h.eosPerRow ? " where a row's eos cell is empty (the column eos chooses it per row)" : ""));
  // GERG-2008 gives Z and every property from its own Helmholtz energy.
  const auto edition = [gerg](const MethodEdition& m) -> std::string {
    // With GERG-2008 selected, two entries of kMethods no longer describe what was used and are
    // replaced; the other editions stand as listed.
    const std::string key = m.key;
    if (gerg && key == "compressibility") return "GERG-2008 (ISO 20765-2:2015, AGA Report No. 8 Part 2 (2017))";
    if (gerg && key == "thermodynamic_properties")
      return "GERG-2008 Helmholtz energy and its own ideal-gas part: speed of sound, heat capacities, "
             "critical flow function";
    return m.edition;
  };
  for (const MethodEdition& m : kMethods) row(std::string("Edition, ") + m.key, edition(m));
  // Only needed when the default equation is AGA 8 DETAIL: with GERG-2008 as the default, the
  // compressibility edition above already names it.
  if (h.eosPerRow && !gerg)
    row("Edition, compressibility of the rows by GERG-2008", "GERG-2008 (ISO 20765-2:2015, AGA Report No. 8 Part 2 (2017))");
  row("Input file", h.inputName.empty() ? "(the values below, given as options)" : h.inputName);
  if (!h.inputSha256.empty()) row("Input SHA-256", h.inputSha256, "hash");
  row("Output units", h.unitChoice.empty() ? "record" : h.unitChoice);
  s += "</table>\n";
  return s;
}

// Leaves the body open for the caller's sections; pageEnd closes it. The title is escaped here, so
// callers pass plain text. The policy in the head permits only inline styles and data: images, so
// a script, web font or linked stylesheet added to the page would be blocked by the browser.
std::string pageStart(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
         "img-src data:\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         e(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
}

std::string pageEnd() {
  return "<footer>Values in the units shown; relative uncertainties in percent. This page is generated; it needs no "
         "network and no script.</footer>\n</body>\n</html>\n";
}

// The status row is always present, even for a normal status; then comes one row per flag, in JSON
// order.
std::string flagsSection(const json& j) {
  std::string s = "<h2>Status and flags</h2>\n<table class=\"flags\">\n<tr><th>Code</th><th>Severity</th><th>Meaning</th></tr>\n";
  // The severity literals end the class attribute and open the cell text at once: "note\">status"
  // completes the class severity-note and then writes the word status.
  s += "<tr><td>lStatus " + e(std::to_string(j["lStatus"].get<long>())) + "</td><td class=\"severity-" +
       (j["lStatus"].get<long>() == NORMAL ? "note\">status" : "doubtful\">doubtful") + "</td><td>" +
       e(j["status"].get<std::string>()) + "</td></tr>\n";
  for (const auto& f : j["flags"]) {
    const bool doubtful = f["doubtful"].get<bool>();
    s += std::string("<tr") + (doubtful ? " class=\"doubtful\"" : "") + "><td>" + e(f["code"].get<std::string>()) +
         "</td><td class=\"severity-" + (doubtful ? "doubtful\">doubtful" : "note\">note") + "</td><td>" +
         e(f["message"].get<std::string>()) + "</td></tr>\n";
  }
  if (j["flags"].empty()) s += "<tr><td colspan=\"3\">No range flag.</td></tr>\n";
  return s + "</table>\n";
}

// The doubtful field of the JSON decides the verdict. The reasons are then gathered from the
// status, if it is not NORMAL, and from the doubtful flags only; plain notes stay in the flags
// table.
std::string banner(const json& j) {
  if (!j["doubtful"].get<bool>())
    return "<div class=\"banner ok\" id=\"verdict\">Result within the ranges of the methods: no doubtful flag.</div>\n";
  std::string why;
  if (j["lStatus"].get<long>() != NORMAL) why = j["status"].get<std::string>();
  for (const auto& f : j["flags"])
    if (f["doubtful"].get<bool>()) why += (why.empty() ? "" : "; ") + f["message"].get<std::string>();
  // The joined reasons are escaped once as a whole, so they are collected above as plain text.
  return "<div class=\"banner\" id=\"verdict\"><strong>Doubtful result.</strong> " + e(why) + "</div>\n";
}

// The order matches the share headings qm, qv,f, qv,b and qE of the budget table, whose cells are
// written by looping over this array. Reorder both together.
const char* const kFlowTitles[4][2] = {{"dMFlowb", "mass flow"},
                                       {"dVFlowf", "volume flow at flowing conditions"},
                                       {"dVFlowb", "volume flow at base conditions"},
                                       {"dEFlowb", "energy flow"}};

// Shows the budget twice, as bars and as a full table, in the same order of falling share. Only
// the index list is sorted; the JSON array keeps its order so that pointers into it stay valid.
std::string uncertaintySection(const json& u) {
  std::string s = "<h2>Uncertainty of the flows</h2>\n";
  // The bars: each input's share of the variance of the base volume flow, largest first.
  std::vector<std::size_t> order(u["budget"].size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto share = [&](std::size_t i) {
    // A missing or non-finite share counts as 0. NaN compares false with everything, which would
    // break the strict ordering std::stable_sort requires.
    const json& v = u["budget"][i]["share"]["dVFlowb"];
    return v.is_number() && std::isfinite(v.get<double>()) ? v.get<double>() : 0.0;  // sortable
  };
  // Being stable, the sort leaves inputs with equal shares in their budget order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return share(a) > share(b); });
  std::vector<svg::Bar> bars;
  for (std::size_t i : order) {
    const json& line = u["budget"][i];
    char note[32];
    // Shares are fractions of 1: 0.4321 is labelled "43.21 %".
    std::snprintf(note, sizeof note, "%.2f %%", 100 * share(i));
    bars.push_back({line["source"].get<std::string>(), share(i), note, line["source"].get<std::string>()});
  }
  s += "<figure>" + svg::horizontalBars(bars, "Share of the variance of the base volume flow, by input") +
       "</figure>\n";
  s += "<div class=\"cols\"><table class=\"expanded\">\n<tr><th>Flow</th><th>U (k = 2)</th><th></th></tr>\n";
  for (const auto& f : kFlowTitles) {
    // A flow absent from the JSON gets no row, as operator[] on a const json must not be given a
    // missing key.
    if (!u["flows"].contains(f[0])) continue;
    s += "<tr><th>" + e(f[0]) + " <span class=\"what\">" + e(f[1]) + "</span></th>" +
         numberCell(u["flows"][f[0]]["U95_pct"], std::string("/uncertainty/flows/") + f[0] + "/U95_pct") +
         "<td class=\"unit\">%</td></tr>\n";
  }
  s += "<tr><th>C</th>" + numberCell(u["C_U95_pct"], "/uncertainty/C_U95_pct") + "<td class=\"unit\">%</td></tr>\n";
  s += "<tr><th>&#949;</th>" + numberCell(u["epsilon_U95_pct"], "/uncertainty/epsilon_U95_pct") +
       "<td class=\"unit\">%</td></tr>\n</table>\n";
  // Any status other than "ok" colours the paragraph below with the doubtful class.
  const bool uncertaintyOk = u["status"].get<std::string>() == "ok";
  s += std::string("<p class=\"what") + (uncertaintyOk ? "" : " doubtful") +
       "\">Expanded uncertainties, coverage factor k = 2, relative to each flow. Status of the "
       "uncertainty: " + e(u["status"].get<std::string>()) + "; band of the compressibility uncertainty: " +
       e(u["z_band_flowing"].get<std::string>()) + " flowing, " + e(u["z_band_base"].get<std::string>()) +
       " base.</p></div>\n";
  // The lines in full, small.
  s += "<h3>Budget lines</h3>\n<table class=\"budget\">\n<tr><th>Input</th><th>Value</th><th></th><th>u</th>"
       "<th>u rel. [%]</th><th>share qm</th><th>share qv,f</th><th>share qv,b</th><th>share qE</th></tr>\n";
  for (std::size_t i : order) {
    const json& line = u["budget"][i];
    // Uses the index in the JSON array, not the place on the page: if the largest share belongs to
    // budget[3], the first table row points to /uncertainty/budget/3.
    const std::string at = "/uncertainty/budget/" + std::to_string(i);
    s += "<tr><th>" + e(line["source"].get<std::string>()) + "</th>" +
         numberCell(line["value"], at + "/value", false, 6) + "<td class=\"unit\">" +
         e(line["unit"].get<std::string>()) + "</td>" + numberCell(line["u"], at + "/u", false, 4) +
         numberCell(line["u_rel_pct"], at + "/u_rel_pct", false, 4);
    for (const auto& f : kFlowTitles) s += numberCell(line["share"][f[0]], at + "/share/" + f[0], false, 4);
    s += "</tr>\n";
  }
  return s + "</table>\n";
}

// Scalars become rows of one table. An object is taken as a composition and gets a heading and
// table of its own, gathered in a separate string because it cannot stand between the rows of the
// first table.
std::string inputsUsed(const json& in, const json& units) {
  std::string s = "<table class=\"used\">\n";
  std::string composition;
  for (const auto& [key, value] : in.items()) {
    if (value.is_object()) {
      const std::string unit = units.contains(key) ? units[key].get<std::string>() : "";
      composition += "<h3>Composition (" + e(key) + ", " + e(unit) + ")</h3>\n<table class=\"composition\">\n";
      // Components with an amount of exactly zero are left out. The is_number test protects
      // get<double>, which throws on other types.
      for (const auto& [name, x] : value.items())
        if (x.is_number() && x.get<double>() != 0.0)
          composition += "<tr><th>" + e(name) + "</th>" + numberCell(x, "/input" + pointerPart(key) + pointerPart(name)) +
                         "<td class=\"unit\">" + e(unit) + "</td></tr>\n";
      composition += "</table>\n";
      continue;
    }
    s += "<tr><th>" + e(key) + "</th>" + numberCell(value, "/input" + pointerPart(key)) + "<td class=\"unit\">" +
         e(units.contains(key) ? units[key].get<std::string>() : "") + "</td></tr>\n";
  }
  return s + "</table>\n" + composition;
}

}  // namespace

// Makes the JSON once and feeds the same object to the banner, tables, flags and uncertainty, so
// the parts of the page cannot disagree. The inputs appear twice: as typed, from given, and as
// used, from the JSON.
std::string runReportHtml(const ReportHeader& header, const std::vector<GivenValue>& given, const Result& r,
                          const OutputUnits& units) {
  const json j = resultJson(r, units);
  const bool orifice = r.in.kind == RowKind::Orifice;
  const std::string what = orifice ? "Orifice meter run (ISO 5167-2)" : "Gas state (AGA 8 DETAIL, AGA 10)";
  std::string s = pageStart("pelorix: " + what + (header.inputName.empty() ? "" : ", " + header.inputName));
  s += "<h1>Calculation report: " + e(what) + "</h1>\n" + banner(j);
  s += headerTable(header, r.in.methods);
  s += "<div class=\"cols\">\n<section><h2>Inputs as given</h2>\n<table class=\"given\">\n"
       "<tr><th>Name</th><th>As typed</th></tr>\n";
  for (const GivenValue& g : given) s += "<tr><th>" + e(g.name) + "</th><td>" + e(g.text) + "</td></tr>\n";
  s += "</table></section>\n<section><h2>Inputs as used, in the record's units</h2>\n" +
       inputsUsed(j["input"], j["units"]["input"]) + "</section>\n</div>\n";
  s += "<h2>Results</h2>\n" + resultTables(j, r, units);
  s += flagsSection(j);
  // The section reads its keys without checking them, so it is entered only when the JSON has the
  // uncertainty object.
  if (j.contains("uncertainty")) s += uncertaintySection(j["uncertainty"]);
  return s + pageEnd();
}

// These three wrappers give other source files access to the helpers above, which have internal
// linkage. The caller writes its own sections between the start and the end of the page.
std::string reportPageStart(const std::string& title) { return pageStart(title); }
std::string reportHeaderTable(const ReportHeader& header, const PelorixMethods& methods) {
  return headerTable(header, methods);
}
std::string reportPageEnd() { return pageEnd(); }

// --- batches ---------------------------------------------------------------------------

BatchReportRow batchReportRow(const RowOutcome& row, std::size_t line, std::string time) {
  // Flattens one row to the few numbers the charts and totals need, still in record units. The
  // outcome is 0 for a good row, 1 for a doubtful one and 2 for one not calculated;
  // batchReportHtml uses it as an index.
  BatchReportRow b;
  b.line = line;
  b.time = std::move(time);
  if (!row.calculated) {
    b.outcome = 2;
    b.error = row.error;
    // NaN stands for "no value": batchTotals leaves such rows out, and the charts receive them
    // unconverted. Zeros would read as real measurements.
    b.qm = b.qvf = b.qvb = b.qE = b.p = b.T = b.Z = std::nan("");
    return b;
  }
  const Result& r = row.result;
  b.outcome = row.doubtful() ? 1 : 0;
  b.flags = row.flags();
  if (r.in.kind == RowKind::Orifice) {
    b.qm = r.flow.dMFlowb;
    b.qvf = r.flow.dVFlowf;
    b.qvb = r.flow.dVFlowb;
    // Without a heating value the energy flow is NaN rather than a number, which later withdraws
    // the energy total.
    b.qE = r.noHeatingValue ? std::nan("") : r.flow.dEFlowb;
    b.p = r.flow.dPf;
    b.T = r.flow.dTf;
  } else {
    // A gas state has no flow, so pressure and temperature come from the gas record instead of the
    // flow record. Z comes from the gas record for both kinds.
    b.qm = b.qvf = b.qvb = b.qE = std::nan("");
    b.p = r.gas.dPf;
    b.T = r.gas.dTf;
  }
  b.Z = r.gas.dZf;
  return b;
}

// Accepts YYYY-MM-DD, optionally followed by T, t or a space and hh:mm, then optional seconds with
// a fraction, then optional Z or an offset such as +02:00. A time without an offset is read as
// UTC. The output is written only on success, in seconds since 1970-01-01.
bool parseTimestamp(const std::string& raw, double& seconds) {
  const std::string t(trim(raw));
  int Y = 0, M = 0, D = 0, h = 0, m = 0;
  double sec = 0;
  std::size_t i = 0;
  // Reads exactly count digits and checks the length first. A failure may leave i partly advanced,
  // which is harmless because the callers then give up.
  const auto digits = [&](int count, int& out) {
    if (i + count > t.size()) return false;
    out = 0;
    for (int k = 0; k < count; ++k, ++i) {
      if (t[i] < '0' || t[i] > '9') return false;
      out = out * 10 + (t[i] - '0');
    }
    return true;
  };
  // Moves past c only when it is there, so a false result lets the caller try something else at
  // the same position.
  const auto expect = [&](char c) {
    if (i < t.size() && t[i] == c) return ++i, true;
    return false;
  };
  if (!digits(4, Y) || !expect('-') || !digits(2, M) || !expect('-') || !digits(2, D)) return false;
  if (M < 1 || M > 12 || D < 1 || D > 31) return false;
  double offset_s = 0;
  if (i < t.size()) {
    if (t[i] != 'T' && t[i] != 't' && t[i] != ' ') return false;
    ++i;
    if (!digits(2, h) || !expect(':') || !digits(2, m)) return false;
    if (expect(':')) {
      int whole = 0;
      if (!digits(2, whole)) return false;
      sec = whole;
      if (expect('.')) {
        // Each further digit weighs a tenth of the one before: ".25" adds 2 x 0.1 and 5 x 0.01. A
        // point with no digit after it is refused.
        double scale = 0.1;
        std::size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') sec += scale * (t[i++] - '0'), scale /= 10;
        if (i == start) return false;
      }
    }
    // Seconds up to just below 61 are let through, which leaves room for a leap second written as
    // 60.
    if (h > 23 || m > 59 || sec >= 61) return false;
    // The empty branch is intended: expect has already consumed the Z, and the offset stays 0.
    if (expect('Z') || expect('z')) {
    } else if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
      const int sign = t[i++] == '-' ? -1 : 1;
      int oh = 0, om = 0;
      if (!digits(2, oh) || !expect(':') || !digits(2, om) || oh > 23 || om > 59) return false;
      // The offset is subtracted at the end, so 14:00+02:00 gives 7200 s here and becomes 12:00
      // UTC.
      offset_s = sign * (oh * 3600.0 + om * 60.0);
    }
    // Text left over after the time makes the whole value unreadable.
    if (i != t.size()) return false;
  }
  // Days since 1970-01-01 of a proleptic Gregorian date, counted in 400-year eras.
  const int y = Y - (M <= 2);
  // Integer division truncates towards zero, so negative years are shifted first to round down: y
  // = -1 gives era -1, not 0.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Days since 1 March: 1 March gives 0, 1 April (153 + 2) / 5 = 31, and 1 January 1532 / 5 = 306.
  const int doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. Check with
  // 1970-01-01: y = 1969, era 4, yoe 369, doy 306, doe 135080; 584388 + 135080 - 719468 = 0.
  const double days = era * 146097.0 + doe - 719468.0;
  seconds = days * 86400.0 + h * 3600.0 + m * 60.0 + sec - offset_s;
  return true;
}

// Integrates the flows over time. The seconds must match the rows one to one; the caller passes an
// empty vector when there is no usable time axis, which ends here with a reason in why.
BatchTotals batchTotals(const std::vector<BatchReportRow>& rows, const std::vector<double>& seconds) {
  BatchTotals t;
  if (rows.size() < 2 || seconds.size() != rows.size()) {
    t.why = rows.size() < 2 ? "fewer than two rows" : "no time column";
    return t;
  }
  // The negated comparison also rejects NaN times. Equal neighbouring times pass and add nothing,
  // as their interval is zero.
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (!(seconds[i] >= seconds[i - 1])) {
      t.why = "the times go backwards at line " + std::to_string(rows[i].line);
      return t;
    }
  t.available = true;
  t.span_s = seconds.back() - seconds.front();
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const BatchReportRow &a = rows[i - 1], &b = rows[i];
    // Both ends must be usable. If the third of five rows failed, the intervals 2-3 and 3-4 are
    // both dropped, and covered_s falls short of span_s by their length.
    if (a.outcome == 2 || b.outcome == 2 || !std::isfinite(a.qvb) || !std::isfinite(b.qvb)) continue;
    const double dt = seconds[i] - seconds[i - 1];
    t.covered_s += dt;
    // Mean of the two flows times the interval: 2 and 4 m³/s over 60 s add 0.5 x 6 x 60 = 180 m³.
    t.volume_m3 += 0.5 * (a.qvb + b.qvb) * dt;
    t.mass_kg += 0.5 * (a.qm + b.qm) * dt;
    // One counted interval without an energy flow withdraws the energy total, since a sum over
    // only some of the intervals would not match the volume and mass beside it.
    if (std::isfinite(a.qE) && std::isfinite(b.qE))
      t.energy_MJ += 0.5 * (a.qE + b.qE) * dt;
    else
      t.energyAvailable = false;
  }
  return t;
}

namespace {

// The quantity of a flow unit "<quantity>/<time>" ("MSCF/d" -> "MSCF" and its size in record
// units: m³, kg or MJ); false for a unit of another form.
bool quantityOf(const OutputUnit& rate, std::string& label, double& amount) {
  // Splits at the last slash, so a label may contain others before it. A unit with an offset is
  // refused because a total cannot be converted by a factor alone.
  const std::size_t slash = rate.label.rfind('/');
  if (slash == std::string::npos || rate.offset != 0.0) return false;
  const std::string per = rate.label.substr(slash + 1);
  const double seconds = per == "s" ? 1.0 : per == "min" ? 60.0 : per == "h" ? 3600.0 : per == "d" ? 86400.0 : 0.0;
  if (seconds == 0.0) return false;
  label = rate.label.substr(0, slash);
  // The scale is in record units per second for one shown unit, so the period turns it into a
  // quantity: for m³/h, 1/3600 x 3600 = 1 m³.
  amount = rate.scale * seconds;
  return true;
}

// A total in m³, kg or GJ, and in the quantity of the chosen flow unit when that is another.
std::string totalRow(const char* name, double total, double perShown, const char* unit, const OutputUnit& rate,
                     bool available = true) {
  // perShown is the number of record units in one shown unit: with 1000 for energy, 5000 MJ is
  // shown as 5 GJ.
  std::string s = std::string("<tr><th>") + name + "</th><td class=\"num\">" +
                  (available ? pageNumber(total / perShown) : std::string("\xE2\x80\x93")) + "</td><td class=\"unit\">" +
                  unit + "</td>";
  std::string label;
  double amount = 0;
  // The second pair of cells is filled only when it would tell something new; a rate labelled kg/h
  // repeats kg and gets two empty cells, which keep the table columns aligned.
  if (quantityOf(rate, label, amount) && label != unit)
    s += "<td class=\"num\">" + (available ? pageNumber(total / amount) : std::string("\xE2\x80\x93")) +
         "</td><td class=\"unit\">" + e(label) + "</td>";
  else
    s += "<td></td><td></td>";
  return s + "</tr>\n";
}

// Hours with two decimals: 5400 s gives "1.50 h".
std::string durationText(double s) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f h", s / 3600.0);
  return buf;
}

}  // namespace

// Counts the outcomes for the verdict, settles the time axis, and then uses that one decision for
// the totals, the charts and the note below them.
std::string batchReportHtml(const BatchReport& b, const OutputUnits& units) {
  const bool orifice = b.kind == RowKind::Orifice;
  std::size_t counts[3] = {0, 0, 0};
  // The clamp keeps an unexpected outcome from indexing outside the three counters.
  for (const BatchReportRow& r : b.rows) ++counts[std::clamp(r.outcome, 0, 2)];
  const std::string what = orifice ? "batch of orifice meter runs" : "batch of gas states";
  std::string s = pageStart("pelorix: " + what + ", " + b.header.inputName);
  s += "<h1>Calculation report: " + e(what) + "</h1>\n";
  if (counts[1] + counts[2])
    s += "<div class=\"banner\" id=\"verdict\"><strong>" + std::to_string(counts[1]) + " doubtful and " +
         std::to_string(counts[2]) + " failed of " + std::to_string(b.rows.size()) +
         " rows.</strong> Doubtful rows are circled in the charts; the first failed rows are listed below.</div>\n";
  else
    s += "<div class=\"banner ok\" id=\"verdict\">Every row calculated, none doubtful.</div>\n";
  s += headerTable(b.header, b.methods);

  s += "<h2>Rows by outcome</h2>\n<table class=\"counts\">\n";
  // The first string of each pair forms the data-json pointer, the second is the row heading. The
  // values array below must keep the same order.
  const char* const names[4][2] = {{"rows", "rows"}, {"ok", "ok"}, {"doubtful", "doubtful"}, {"errors", "not calculated"}};
  const std::size_t values[4] = {b.rows.size(), counts[0], counts[1], counts[2]};
  for (int k = 0; k < 4; ++k)
    s += std::string("<tr><th>") + names[k][1] + "</th><td class=\"num\" data-json=\"/" + names[k][0] + "\">" +
         std::to_string(values[k]) + "</td></tr>\n";
  s += "</table>\n";

  // The x axis: the time column when every row's time reads, else the row order.
  std::vector<double> seconds, x;
  // All or nothing: one unreadable time puts the whole batch on the row order, because times and
  // row numbers cannot share an axis.
  bool timeAxis = !b.timeColumn.empty();
  std::string timeProblem;
  for (const BatchReportRow& r : b.rows) {
    double t = 0;
    // Once timeAxis is false no further time is parsed, so timeProblem keeps the first offending
    // row.
    if (timeAxis && !parseTimestamp(r.time, t)) {
      timeAxis = false;
      timeProblem = "line " + std::to_string(r.line) + ": " + shown(r.time) + " is no date and time";
    }
    seconds.push_back(t);
  }
  // After a failure the vector holds zeros as placeholders. Clearing it makes batchTotals refuse,
  // instead of integrating over them.
  if (!timeAxis) seconds.clear();
  for (std::size_t i = 0; i < b.rows.size(); ++i) x.push_back(timeAxis ? seconds[i] : static_cast<double>(i + 1));

  if (orifice) {
    s += "<h2>Totals over the file</h2>\n";
    const BatchTotals t = batchTotals(b.rows, seconds);
    if (!t.available) {
      // A parsing problem is reported first, as batchTotals saw only an empty vector and would say
      // there is no time column.
      const std::string why = !timeProblem.empty() ? "the column " + shown(b.timeColumn) + " does not read as "
                                                     "dates and times, " + timeProblem
                                                   : t.why;
      s += "<p>No totals: " + e(why) +
           ". A column named time, timestamp, datetime or date, in ISO 8601 (2026-03-01T14:00), gives them.</p>\n";
    } else {
      s += "<table class=\"totals\">\n";
      s += totalRow("Base volume", t.volume_m3, 1.0, "m\xC2\xB3", units.of(Family::BaseFlow));
      s += totalRow("Mass", t.mass_kg, 1.0, "kg", units.of(Family::MassFlow));
      s += totalRow("Energy", t.energy_MJ, 1000.0, "GJ", units.of(Family::EnergyFlow), t.energyAvailable);
      s += "<tr><th>Time covered</th><td class=\"num\">" + durationText(t.covered_s) + "</td><td class=\"unit\">of " +
           durationText(t.span_s) + "</td><td></td><td></td></tr>\n</table>\n";
      s += "<p class=\"what\">Trapezoidal rule over the " + e(b.timeColumn) +
           " column; an interval next to a row not calculated is left out" +
           (t.energyAvailable ? "" : "; no energy total, as a row has no energy flow") + ".</p>\n";
    }
  }

  s += "<h2>Charts</h2>\n";
  // parseTimestamp has already removed any offset, so the axis is in UTC whatever zone the column
  // was written in.
  const std::string xLabel = timeAxis ? b.timeColumn + " (UTC)" : "row";
  // Draws one field of the rows in the unit chosen for its family. With always set to false the
  // chart is dropped when no row has a finite value, as for energy flow without heating values.
  const auto chart = [&](const std::string& title, Family family, double BatchReportRow::*field, bool always) {
    svg::Series series;
    series.title = title + " [" + units.of(family).label + "]";
    series.timeAxis = timeAxis;
    series.xLabel = xLabel;
    series.x = x;
    bool any = false;
    for (const BatchReportRow& r : b.rows) {
      const double v = r.*field;
      series.y.push_back(std::isfinite(v) ? units.of(family).apply(v) : v);
      // Only doubtful rows are circled; a row that was not calculated has no point to circle.
      series.mark.push_back(r.outcome == 1);
      any = any || std::isfinite(v);
    }
    if (any || always) s += "<figure>" + svg::lineChart(series) + "</figure>\n";
  };
  if (orifice) {
    chart("Base volume flow", Family::BaseFlow, &BatchReportRow::qvb, true);
    chart("Mass flow", Family::MassFlow, &BatchReportRow::qm, true);
    chart("Volume flow at flowing conditions", Family::FlowingFlow, &BatchReportRow::qvf, true);
    chart("Energy flow", Family::EnergyFlow, &BatchReportRow::qE, false);
  }
  chart(orifice ? "Static pressure, absolute" : "Pressure, absolute", Family::Pressure, &BatchReportRow::p, true);
  chart("Temperature", Family::Temperature, &BatchReportRow::T, true);
  {
    // Z has no unit family, so this series is filled directly, without the conversion and unit
    // label that chart applies.
    svg::Series z;
    z.title = "Compressibility factor Z at flowing conditions";
    z.timeAxis = timeAxis;
    z.xLabel = xLabel;
    z.x = x;
    for (const BatchReportRow& r : b.rows) {
      z.y.push_back(r.Z);
      z.mark.push_back(r.outcome == 1);
    }
    s += "<figure>" + svg::lineChart(z) + "</figure>\n";
  }
  if (!timeProblem.empty()) s += "<p class=\"what\">Against the row order: " + e(timeProblem) + ".</p>\n";

  // The first rows that failed, and the first doubtful ones, with their messages.
  constexpr std::size_t kListed = 20;
  // Lists the rows of one outcome, with the error text for failures and the flags otherwise. It
  // prints nothing when there are none.
  const auto list = [&](int outcome, const char* title, const char* column) {
    std::string rows;
    std::size_t n = 0, total = 0;
    for (const BatchReportRow& r : b.rows) {
      if (r.outcome != outcome) continue;
      ++total;
      // The loop goes on after the limit so that total counts every match: with 27 failed rows, 20
      // are listed and "and 7 more." follows.
      if (n++ >= kListed) continue;
      rows += "<tr><td class=\"num\">" + std::to_string(r.line) + "</td>" +
              (b.timeColumn.empty() ? std::string() : "<td>" + e(r.time) + "</td>") + "<td>" +
              e(outcome == 2 ? r.error : r.flags) + "</td></tr>\n";
    }
    if (!total) return;
    s += std::string("<h2>") + title + "</h2>\n<table class=\"" + (outcome == 2 ? "failed" : "doubtful-rows") +
         "\">\n<tr><th>Line</th>" + (b.timeColumn.empty() ? std::string() : "<th>" + e(b.timeColumn) + "</th>") +
         "<th>" + column + "</th></tr>\n" + rows + "</table>\n";
    if (total > kListed) s += "<p class=\"what\">and " + std::to_string(total - kListed) + " more.</p>\n";
  };
  list(2, "Rows not calculated", "Message");
  list(1, "Doubtful rows", "Flags");
  return s + pageEnd();
}

std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
#if defined(_WIN32)
  // The two platform functions take their arguments in opposite order. Both fill the local tm
  // rather than a shared static one.
  gmtime_s(&tm, &now);
#else
  gmtime_r(&now, &tm);
#endif
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

bool writeReportFile(const std::string& path, const std::string& html, std::string& error,
                     const std::vector<std::string>& keep) {
  // Must run before the file is opened, because opening truncates it and would destroy an input of
  // the same name. The comparison is by file identity, so another spelling of the path or a link
  // is caught too. Errors go to ec: a report that does not exist yet simply does not match.
  for (const std::string& k : keep) {
    std::error_code ec;
    if (k != "-" && std::filesystem::equivalent(path, k, ec)) {
      error = shown(path) + " is the file " + shown(k) + " itself; name another file for the report";
      return false;
    }
  }
  // Binary mode prevents newline translation, so the bytes are the same on each platform.
  std::ofstream out(path, std::ios::binary);
  if (!out) {
    error = "cannot open " + shown(path) + ": " + std::strerror(errno);
    return false;
  }
  out << html;
  // Closing flushes the buffer, so the stream is tested afterwards; a full disk may show up only
  // at this point.
  out.close();
  if (!out) {
    error = "cannot write " + shown(path);
    return false;
  }
  return true;
}

// Joins the system and the single choices for the report header: "a" with "b" and "c" gives "a; b;
// c". An empty system reads as "record", the same default headerTable uses.
std::string unitChoiceText(const std::string& system, const std::vector<std::string>& unitChoices) {
  std::string s = system.empty() ? "record" : system;
  for (const std::string& u : unitChoices) s += "; " + u;
  return s;
}

// Flattens nested objects depth first, in document order, joining names with dots: {"a": {"b": 1}}
// gives the entry a.b with the text 1.
std::vector<GivenValue> givenValues(const JsonValue& doc, const std::string& prefix) {
  std::vector<GivenValue> out;
  for (std::size_t k = 0; k < doc.keys.size() && k < doc.items.size(); ++k) {
    const JsonValue& v = doc.items[k];
    const std::string name = prefix + doc.keys[k];
    if (v.type == JsonValue::Type::Object) {
      for (GivenValue& g : givenValues(v, name + ".")) out.push_back(std::move(g));
      continue;
    }
    // Strings keep their quotes, so that "1" and 1 can be told apart on the page.
    const std::string text = v.type == JsonValue::Type::String ? "\"" + v.text + "\"" : v.text;
    out.push_back({name, text});
  }
  return out;
}

bool writeRunReport(const ReportRequest& request, const std::string& command, const std::string& inputName,
                    const std::string& inputBytes, const std::vector<GivenValue>& given, const Result& r,
                    const OutputUnits& units, std::string& error) {
  ReportHeader h;
  h.command = command;
  h.inputName = inputName;
  // An empty inputName means that the values came as options. No hash is then made, and the header
  // leaves out its row.
  if (!inputName.empty()) h.inputSha256 = sha256Hex(inputBytes);
  h.unitChoice = request.unitChoice;
  h.created = utcNow();
  std::vector<std::string> keep;
  // Protects the input file from being overwritten by its own report.
  if (!inputName.empty()) keep.push_back(inputName);
  return writeReportFile(request.path, runReportHtml(h, given, r, units), error, keep);
}

}  // namespace pelorix::cli
