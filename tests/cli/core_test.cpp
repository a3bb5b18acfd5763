// The command line's row layer without the program: units in and out, the readers, the
// composition rules and one row against the library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FlowCal.h"
#include "InputCheck.h"
#include "NGCal.h"
#include "cli/csv.hpp"
#include "cli/fields.hpp"
#include "cli/json_reader.hpp"
#include "cli/row.hpp"
#include "cli/run.hpp"
#include "cli/text.hpp"
#include "cli/units.hpp"
#include "support/samples.h"

namespace {

using namespace pelorix::cli;

// Definitions of the units: 1 lb = 0.45359237 kg, g = 9.80665 m/s², 1 in = 0.0254 m,
// T[°R] = T[K]·9/5, 1 Btu (IT) = 1055.05585262 J.
constexpr double kPsi = 0.45359237 * 9.80665 / (0.0254 * 0.0254);
constexpr double kFt3 = 0.3048 * 0.3048 * 0.3048;

TEST(CliUnits, InputsConvertedByTheUnitsDefinitions) {
  const struct {
    const char* text;
    Kind kind;
    double want;
    int gauge;
    bool decimalComma;
  } cases[] = {
      {"214.7psia", Kind::MPaStatic, 214.7 * kPsi / 1e6, 0, false},
      {"200 psig", Kind::MPaStatic, 200 * kPsi / 1e6, 1, false},
      {"14.73 lbf/in2", Kind::PaAbsolute, 14.73 * kPsi, -1, false},
      {"15.8barg", Kind::MPaStatic, 1.58, 1, false},
      {"50inH2O", Kind::kPaDifference, 50 * 0.24884, -1, false},
      {"50 inH2O", Kind::kPaDifference, 12.442, -1, false},
      {"29.92inHg", Kind::PaAbsolute, 29.92 * 3386.389, -1, false},
      {"518.67R", Kind::K, 288.15, -1, false},
      {"518.67 \xC2\xB0R", Kind::Celsius, 15.0, -1, false},
      {"60F", Kind::K, 288.70555555555555, -1, false},
      {"-40F", Kind::Celsius, -40.0, -1, false},
      {"10.02in", Kind::mm, 254.508, -1, false},
      {"1ft", Kind::mm, 304.8, -1, false},
      {"1,48", Kind::MPaStatic, 1.48, -1, true},
      {"12,5 kPa", Kind::kPaDifference, 12.5, -1, true},
      {"5000ppm", Kind::Percent, 0.5, -1, false},
      {"3ft/s", Kind::Velocity, 0.9144, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Parsed p = parseValue(c.text, c.kind, c.decimalComma);
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_NEAR(p.value, c.want, 1e-13 * std::fabs(c.want) + 1e-13);
    EXPECT_EQ(p.gauge, c.gauge);
  }
}

TEST(CliUnits, RefusedInputsNameTheText) {
  const struct {
    const char* text;
    Kind kind;
    const char* mention;
  } cases[] = {
      {"1e400", Kind::MPaStatic, "out of the range"},
      {"-1e400", Kind::Percent, "out of the range"},
      {"1e308MPa", Kind::PaAbsolute, "out of the range"},
      {"1e308R", Kind::K, "out of the range"},
      {"1.7e308F", Kind::Celsius, "out of the range"},
      {"nan", Kind::K, "not a number"},
      {"inf", Kind::K, "not a number"},
      {"0x10", Kind::mm, "0x10"},
      {"1,5", Kind::MPaStatic, "is not a number"},
      {"-300C", Kind::K, "absolute zero"},
      {"-1R", Kind::K, "absolute zero"},
      {"12.5 furlongs", Kind::kPaDifference, "furlongs"},
      {"12inH2O", Kind::K, "inH2O"},
      {"5psig", Kind::kPaDifference, "neither absolute nor gauge"},
      {"3.5", Kind::Code, "whole number"},
      {"99999999999", Kind::Code, "out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Parsed p = parseValue(c.text, c.kind);
    ASSERT_FALSE(p.ok());
    EXPECT_NE(p.error.find(c.mention), std::string::npos) << p.error;
  }
}

TEST(CliUnits, OutputUnitsAndSystems) {
  OutputUnits units;
  ASSERT_TRUE(unitSystem("us", units));
  // 1 m³/s in thousands of standard cubic feet per day; 1 MJ/s in MMBtu/d; 288.15 K in °F;
  // 101325 Pa in psia; 1 kg/m³ in lbm/ft³.
  EXPECT_EQ(units.of(Family::BaseFlow).label, "MSCF/d");
  EXPECT_NEAR(units.of(Family::BaseFlow).apply(1.0), 86400.0 / kFt3 / 1000.0, 1e-9);
  EXPECT_NEAR(units.of(Family::BaseFlow).apply(1.0), 3051.1872, 1e-4);  // 35.3146667 ft³/m³ · 86.4
  EXPECT_NEAR(units.of(Family::EnergyFlow).apply(1.0), 86400.0 / 1055.05585262, 1e-9);
  EXPECT_NEAR(units.of(Family::Temperature).apply(288.15), 59.0, 1e-12);
  EXPECT_NEAR(units.of(Family::Pressure).apply(101325.0), 14.6959488, 1e-7);
  EXPECT_NEAR(units.of(Family::Density).apply(1.0), 0.0624279606, 1e-10);
  EXPECT_NEAR(units.of(Family::Differential).apply(248.84), 1.0, 1e-15);
  EXPECT_NEAR(units.of(Family::HeatingValue).apply(1.0), 1e6 / 1055.05585262 * kFt3, 1e-9);

  ASSERT_TRUE(unitSystem("record", units));
  for (const FamilyInfo& f : kFamilies) EXPECT_EQ(units.of(f.family).apply(1.2345), 1.2345) << f.key;

  std::string error;
  ASSERT_TRUE(setOutputUnit("base_flow=MMSCF/d", units, error)) << error;
  EXPECT_EQ(units.of(Family::BaseFlow).label, "MMSCF/d");
  for (const char* ok : {"base_flow = m3/h", "energy_flow=GJ/d", "energy_flow=kWh/h",
                         "mass_flow=t/h", "heating_value=Btu/scf", "temperature=R", "flowing_flow=acf/h"})
    EXPECT_TRUE(setOutputUnit(ok, units, error)) << ok << ": " << error;
  EXPECT_EQ(units.of(Family::BaseFlow).label, "m\xC2\xB3/h");
  EXPECT_NEAR(units.of(Family::EnergyFlow).apply(1.0), 3.6e3 / 3.6, 1e-9);  // 1 MJ/s = 1000 kWh/h
  for (const char* bad : {"base_flow=kg/h", "pressure=psig", "flow=m3/h", "energy_flow", "mass_flow=t/fortnight"})
    EXPECT_FALSE(setOutputUnit(bad, units, error)) << bad;
  EXPECT_FALSE(unitSystem("imperial", units));
}

TEST(CliText, ShownCutsAndEscapes) {
  const std::string big(1 << 20, '7');
  const std::string s = shown(big);
  EXPECT_LT(s.size(), 80u);
  EXPECT_NE(s.find("1048576 bytes"), std::string::npos);
  EXPECT_EQ(shown("a\x1B[2Jb\x07"), "'a\\x1B[2Jb\\x07'");
  EXPECT_EQ(shown("15 \xC2\xB0" "C"), "'15 \xC2\xB0" "C'");  // valid UTF-8 kept
  EXPECT_EQ(shown("\xFF\xC2\x9B"), "'\\xFF\\xC2\\x9B'");        // invalid byte and a C1 control
}

TEST(CliCsv, EveryLineIsARecordAndTheDelimiterIsFound) {
  const std::vector<CsvRecord> r = parseCsv("a,b\n1,\"2\n3,4\n\n\"5\"\"x\",6\r\n", ',');
  ASSERT_EQ(r.size(), 4u);  // the blank line is no record
  EXPECT_EQ(r[1].line, 2u);
  EXPECT_NE(r[1].error.find("unterminated quote: field 2"), std::string::npos) << r[1].error;
  EXPECT_EQ(r[2].line, 3u);
  EXPECT_TRUE(r[2].error.empty());
  EXPECT_EQ(r[2].fields, (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(r[3].line, 5u);
  EXPECT_EQ(r[3].fields, (std::vector<std::string>{"5\"x", "6"}));

  EXPECT_EQ(detectDelimiter("\xEF\xBB\xBF" "dPf;dTf;\"a,b\"\n1,5;2\n"), ';');
  EXPECT_EQ(detectDelimiter("dPf\tdTf\tmethane\n"), '\t');
  EXPECT_EQ(detectDelimiter("dPf,dTf;x,methane\n"), ',');
  EXPECT_EQ(detectDelimiter("methane\n"), ',');
  const std::vector<CsvRecord> semi = parseCsv("dPf;dTf\n1,48;15\n", ';');
  EXPECT_EQ(semi[1].fields, (std::vector<std::string>{"1,48", "15"}));
}

TEST(CliJson, StrictReader) {
  JsonValue v;
  std::string error;
  ASSERT_TRUE(parseJson("{\"dPf\": 1e400,\n \"dTf\": \"15C\",\n \"g\": {\"methane\": 100}}", v, error)) << error;
  EXPECT_EQ(v.items[0].text, "1e400");  // kept as written; its range is judged where it is used
  EXPECT_EQ(v.lines[1], 2u);
  EXPECT_EQ(v.items[2].keys[0], "methane");

  const struct {
    const char* text;
    const char* mention;
  } bad[] = {
      {"{\"a\": 1,\n\"a\": 2}", "line 2: key 'a' given twice"},
      {"{\"a\": 1,", "line 1: expected a key"},
      {"{\"a\": ", "line 1: unexpected end"},
      {"{\"a\": 01}", "expected ','"},
      {"{\"a\": \"x\ny\"}", "control character"},
      {"{\"a\": \"\\ud800\"}", "surrogate"},
      {"{\"a\": NaN}", "not valid JSON"},
      {"{\"a\": 1} x", "after the end"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.text);
    EXPECT_FALSE(parseJson(b.text, v, error));
    EXPECT_NE(error.find(b.mention), std::string::npos) << error;
  }
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(parseJson(deep, v, error));
  EXPECT_NE(error.find("nested too deeply"), std::string::npos);
}

// Gas inputs from a composition given in percent.
std::vector<FieldError> gasInputs(const std::vector<std::pair<int, std::string>>& pct, bool normalize, Inputs& out) {
  InputOptions o;
  o.normalize = normalize;
  InputBuilder b(RowKind::Gas, o);
  for (const auto& [i, text] : pct) {
    Target t;
    t.component = i;
    b.set(t, "c", text);
  }
  Target p, tf;
  p.gas = findGasInput("dPf");
  tf.gas = findGasInput("dTf");
  b.set(p, "dPf", "5MPa");
  b.set(tf, "dTf", "15C");
  std::vector<FieldError> e = b.finish();
  out = b.inputs();
  return e;
}

TEST(CliComposition, ScaledToExactlyOneOrRefused) {
  Inputs in;
  // 0.004 % short: within the tolerance, scaled so that the fractions sum to exactly 1.
  ASSERT_TRUE(gasInputs({{0, "88.36"}, {3, "6.25"}, {1, "5.386"}}, false, in).empty());
  EXPECT_TRUE(in.normalized);
  double sum = 0.0;
  for (double x : in.gas.adMixture) sum += x;
  EXPECT_EQ(sum, 1.0);
  EXPECT_NEAR(in.gas.adMixture[0], 88.36 / 99.996, 1e-15);

  // The demonstration gas sums to 100 % up to the rounding of the addition: left as given.
  const FlowParSTRUCT demo = pelorix::sample::demonstrationRun();
  std::vector<std::pair<int, std::string>> given;
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i)
    if (demo.dNG_Compents[i] != 0.0) given.push_back({i, formatShortest(demo.dNG_Compents[i])});
  ASSERT_TRUE(gasInputs(given, false, in).empty());
  EXPECT_FALSE(in.normalized);
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) EXPECT_EQ(in.gas.adMixture[i], demo.dNG_Compents[i] / 100.0);

  const struct {
    std::vector<std::pair<int, std::string>> pct;
    const char* mention;
  } refused[] = {
      {{{0, "100"}, {3, "10"}}, "sum to 110 %, not 100 % (--normalize"},
      {{{0, "0.9"}, {3, "0.1"}}, "look like mole fractions"},
      {{{0, "101"}, {3, "-1"}}, "must not be negative"},
      {{{0, "0"}}, "sum to 0"},
  };
  for (const auto& r : refused) {
    const std::vector<FieldError> e = gasInputs(r.pct, false, in);
    ASSERT_FALSE(e.empty()) << r.mention;
    EXPECT_NE(e.back().reason.find(r.mention), std::string::npos) << e.back().reason;
  }
  ASSERT_TRUE(gasInputs({{0, "100"}, {3, "10"}}, true, in).empty());
  EXPECT_TRUE(in.normalized);
  EXPECT_EQ(in.gas.adMixture[0] + in.gas.adMixture[3], 1.0);
}

// A meter-run row through the row layer gives the library's own results bit for bit.
TEST(CliRow, DemonstrationRowEqualsTheLibrary) {
  const std::vector<std::string> names = {"dCbtj", "dPatm",     "dPf",     "dPfType",       "dDp",
                                          "dTf",   "dPipeD",    "dOrificeD", "dPtmode",     "dPipeType",
                                          "dPipeMaterial", "dOrificeMaterial", "methane", "nitrogen", "CO2",
                                          "ethane", "propane", "H2", "iC4", "nC4", "iC5", "nC5", "C6", "He"};
  const std::vector<std::string_view> cells = {"20C",  "0.0981", "1.48",  "gauge", "12.5", "15",    "259.38", "150.25",
                                               "flange", "0",   "2",     "9",     "88.36", "0.68", "1.57",  "6.25",
                                               "2.4",  "0.04",   "0.15",  "0.35",  "0.05", "0.1",   "0.01",  "0.04"};
  RowSchema schema;
  std::vector<std::string> errors;
  ASSERT_TRUE(RowSchema::fromHeader(names, RowKind::Orifice, true, schema, errors));
  EXPECT_EQ(schema.kind(), RowKind::Orifice);
  const RowOutcome row = processRow(schema, cells, InputOptions{});
  ASSERT_TRUE(row.calculated) << row.error;

  FlowParSTRUCT flow = pelorix::sample::demonstrationRun();
  NGParSTRUCT gas;
  std::memset(&gas, 0, sizeof gas);
  gas.bForceUpdate = 1;
  OFlowCal(&flow, &gas);
  EXPECT_EQ(std::memcmp(&row.result.flow, &flow, sizeof flow), 0);
  EXPECT_EQ(row.result.gas.dZf, gas.dZf);

  OutputUnits units;
  unitSystem("us", units);
  const auto& results = schema.results();
  for (std::size_t k = 0; k < results.size(); ++k) {
    if (std::string(results[k].name) != "dVFlowb") continue;
    // A converted value keeps 15 significant digits.
    char text[32];
    std::snprintf(text, sizeof text, "%.14e", flow.dVFlowb / (1000.0 * kFt3 / 86400.0));
    EXPECT_EQ(row.value(schema, units, k), std::strtod(text, nullptr));
  }
  NGCal_UnInit();
}

}  // namespace

namespace {

std::string readText(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string s;
  if (!f) return s;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
}

// Every result of every row of a file in hexadecimal floating point, in the records' units
// and in US units, with the status and flags.
std::string hexResults(const std::string& csvPath) {
  const std::string text = readText(csvPath);
  const std::vector<CsvRecord> records = parseCsv(text, detectDelimiter(text));
  std::vector<std::string> names(records.at(0).fields.begin(), records.at(0).fields.end()), errors;
  RowSchema schema;
  if (!RowSchema::fromHeader(names, RowKind::Orifice, true, schema, errors)) return "bad header";
  OutputUnits record, us;
  unitSystem("record", record);
  unitSystem("us", us);
  std::string out;
  char buf[64];
  // The results of the AGA 10 methods of SOS and Crit (the quadrature and the isentropic
  // search), which must not move.
  InputOptions options;
  options.methods = {PELORIX_PROPERTIES_QUADRATURE, PELORIX_CSTAR_SEARCH, PELORIX_EOS_DETAIL};
  for (std::size_t r = 1; r < records.size(); ++r) {
    const RowOutcome row = processRow(schema, records[r].fields, options, records[r].error);
    out += "line " + std::to_string(records[r].line) + " " + row.outcome() + " " + row.flags() + " " + row.error + "\n";
    for (const OutputUnits* units : {&record, &us}) {
      for (std::size_t k = 0; k < schema.results().size(); ++k) {
        std::snprintf(buf, sizeof buf, " %s=%a", schema.results()[k].name, row.value(schema, *units, k));
        out += buf;
      }
      out += "\n";
    }
  }
  NGCal_UnInit();
  return out;
}

}  // namespace

// The rows of two recorded files give the recorded results bit for bit. A change of the row
// layer (a new column, an option, another front end) must leave them as they are. To record
// them anew after a deliberate change of results: PELORIX_RECORD_FIXTURES=1.
TEST(CliRow, RecordedResultsUnchanged) {
  for (const char* name : {"runs", "gases"}) {
    SCOPED_TRACE(name);
    const std::string dir = PELORIX_CLI_FIXTURES;
    const std::string got = hexResults(dir + "/" + name + ".csv");
    const std::string fixture = dir + "/" + name + ".hex";
    if (std::getenv("PELORIX_RECORD_FIXTURES")) {
      std::FILE* f = std::fopen(fixture.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(got.data(), 1, got.size(), f);
      std::fclose(f);
    }
    const std::string want = readText(fixture);
    ASSERT_FALSE(want.empty()) << fixture;
    EXPECT_TRUE(got == want) << "results differ from " << fixture << ":\n" << got;
  }
}

namespace {

// The fields of a flow record that the C check reads, as the texts of a run file.
std::vector<FieldError> builderFaults(const FlowParSTRUCT& f) {
  InputBuilder b(RowKind::Orifice, InputOptions{});
  for (const FlowField& field : kFlowInputs) {
    const std::string name = field.name;
    if (name == "dPb_E" || name == "dTb_E" || name == "dMeterType" || name == "dCoreType" ||
        name == "dMeterFactor" || name == "dPulseNum" || ((name == "dPb_M" || name == "dTb_M") && f.dCbtj != 3) ||
        (name == "dPatm" && f.dPfType != 0))
      continue;
    Target t;
    t.flow = &field;
    b.set(t, name, formatShortest(field.get(f)));
  }
  for (int i = 0; i < NUMBEROFCOMPONENTS; ++i) {
    Target t;
    t.component = i;
    b.set(t, std::string("dNG_Compents.") + kComponents[i].name, formatShortest(f.dNG_Compents[i]));
  }
  return b.finish();
}

}  // namespace

// The input fields of the command line are those of the library's checks, in their order.
TEST(CliInputs, FieldTablesFollowTheChecks) {
  ASSERT_EQ(kFlowInputs.size(), static_cast<std::size_t>(pelorix::inputs::kFlowInputCount));
  for (std::size_t k = 0; k < kFlowInputs.size(); ++k) {
    const auto f = static_cast<pelorix::inputs::FlowInput>(k);
    EXPECT_STREQ(kFlowInputs[k].name, pelorix::inputs::fieldName(f));
    EXPECT_EQ(kFlowInputs[k].i != nullptr, pelorix::inputs::isCode(f)) << kFlowInputs[k].name;
  }
  ASSERT_EQ(kGasInputs.size(), static_cast<std::size_t>(pelorix::inputs::kGasInputCount));
  for (std::size_t k = 0; k < kGasInputs.size(); ++k)
    EXPECT_STREQ(kGasInputs[k].name, pelorix::inputs::fieldName(static_cast<pelorix::inputs::GasInput>(k)));
}

// A bad record refused by the C check gets the faults that a run file of its values gets.
TEST(CliInputs, CCheckTellsWhatARunFileIsRefusedFor) {
  const struct {
    const char* what;
    void (*change)(FlowParSTRUCT&);
  } cases[] = {
      {"pipe type", [](FlowParSTRUCT& f) { f.dPipeType = 12; }},
      {"tapping mode and material", [](FlowParSTRUCT& f) { f.dPtmode = 5; f.dPipeMaterial = 15; }},
      {"differential above the static pressure", [](FlowParSTRUCT& f) { f.dDp = 2000.0; }},
      {"bore wider than the pipe", [](FlowParSTRUCT& f) { f.dOrificeD = 300.0; }},
      {"temperature below absolute zero", [](FlowParSTRUCT& f) { f.dTf = -300.0; }},
      {"absolute pressure zero", [](FlowParSTRUCT& f) { f.dPfType = 1; f.dPf = 0.0; }},
      {"base state of code 3", [](FlowParSTRUCT& f) { f.dCbtj = 3; f.dPb_M = -1.0; f.dTb_M = 0.0; }},
      {"composition off", [](FlowParSTRUCT& f) { f.dNG_Compents[0] += 10.0; }},
      {"negative component", [](FlowParSTRUCT& f) { f.dNG_Compents[3] = -1.0; }},
      {"diameters zero", [](FlowParSTRUCT& f) { f.dPipeD = f.dOrificeD = 0.0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FlowParSTRUCT f = pelorix::sample::demonstrationRun();
    c.change(f);
    std::vector<std::string> fromText, fromC;
    for (const FieldError& e : builderFaults(f)) fromText.push_back(e.text());
    PelorixFieldError errors[8];
    const int n = InputCheck_Flow(&f, errors, 8);
    for (int k = 0; k < n && k < 8; ++k) fromC.push_back(std::string(errors[k].szField) + ": " + errors[k].szMessage);
    EXPECT_FALSE(fromC.empty());
    EXPECT_EQ(fromC, fromText);
  }
}

// Converted values keep 15 significant digits of the larger of the value and the value before
// its offset: the expected decimals are those of the exact binary values, rounded by hand.
TEST(CliUnits, ConvertedValuesKeepFifteenSignificantDigits) {
  struct Case {
    double value, magnitude, expected;
  } cases[] = {
      {499.99999999999994, 499.99999999999994, 500.0},            // 500 psia as Pa / psi
      {59.99999999999994, 519.67, 60.0},                          // 60 °F from 288.705556 K via °R
      {101325 / 6894.757293168361, 101325 / 6894.757293168361,    // 14.695948775513450357... psia:
       14.6959487755135},                                          // just above the tie, rounded up
      {0.1 + 0.2, 0.1 + 0.2, 0.3},
      {-40.00000000000003, 419.67, -40.0},                        // -40 °F
      {1.234567890123456e-7, 1.234567890123456e-7, 1.23456789012346e-7},
      {9.999999999999999e22, 9.999999999999999e22, 1e23},
      {0.0, 0.0, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(roundToSignificant15(c.value, c.magnitude), c.expected) << c.value;
  EXPECT_TRUE(std::isnan(roundToSignificant15(std::nan(""), 1.0)));
  OutputUnits us;
  unitSystem("us", us);
  EXPECT_EQ(us.of(Family::Temperature).apply((60.0 + 459.67) / 1.8), 60.0);
  EXPECT_EQ(us.of(Family::Pressure).apply(500.0 * 6894.757293168361), 500.0);
  OutputUnits record;
  unitSystem("record", record);
  EXPECT_EQ(record.of(Family::Pressure).apply(0.1 + 0.2), 0.1 + 0.2);  // the record's own unit: as it is
}

namespace {

// A bare decimal reads to the double that strtod gives (the correctly rounded one), bit for
// bit: short and long, with many fraction digits, at the edge of 15 and 16 digits, signed,
// with a decimal comma; the ties and near-ties of the generated ones included.
TEST(Units, DecimalsReadToTheCorrectlyRoundedDouble) {
  std::vector<std::string> texts = {"0",       "-0",         "0.1",          "-0.1",   "1.48",
                                    "0.0981",  "259.38",     "123456789012345", "1234567890123456",
                                    "0.000000000000001", "9.999999999999999", "99999999999999.9",
                                    "4503599627370497", "0.30000000000000004", "17.194", "007.50"};
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int k = 0; k < 20000; ++k) {
    const int digits = 1 + static_cast<int>(next() % 17);
    std::string t = next() % 4 == 0 ? "-" : "";
    for (int d = 0; d < digits; ++d) t += static_cast<char>('0' + next() % 10);
    const std::size_t point = next() % (t.size() + 1);
    if (point > (t[0] == '-' ? 1u : 0u) && point < t.size()) t.insert(point, ".");
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    const double expected = std::strtod(t.c_str(), nullptr);
    const Parsed p = parseValue(t, Kind::Number);
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(std::memcmp(&p.value, &expected, sizeof expected), 0) << p.value << " != " << expected;
    std::string comma = t;
    for (char& c : comma)
      if (c == '.') c = ',';
    const Parsed q = parseValue(comma, Kind::Number, true);
    ASSERT_TRUE(q.ok()) << q.error;
    EXPECT_EQ(std::memcmp(&q.value, &expected, sizeof expected), 0);
  }
}

}  // namespace
