// The calculation reports' parts on their own: escaping of input texts, the file digest
// against the published SHA-256 test vectors, dates of a time column, the totals of a batch,
// and pages built from hostile texts. The pages in a browser: browser_check.py.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cli/file_digest.hpp"
#include "cli/html_report.hpp"
#include "cli/html_text.hpp"
#include "cli/row.hpp"
#include "cli/svg_chart.hpp"

namespace {

using namespace pelorix::cli;

struct EscapeCase {
  const char* in;
  const char* out;
};

TEST(ReportText, EscapesMarkupControlsAndBrokenUtf8) {
  const EscapeCase cases[] = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a & b", "a &amp; b"},
      {"\"x\" 'y'", "&quot;x&quot; &#39;y&#39;"},
      {"&lt;", "&amp;lt;"},                                   // a reference is text, not markup
      {"tab\tline\n", "tab\tline\n"},
      {"bell\x07" "esc\x1b[31m", "bell\xEF\xBF\xBD" "esc\xEF\xBF\xBD[31m"},
      {"15 \xC2\xB0" "C, m\xC2\xB3/s", "15 \xC2\xB0" "C, m\xC2\xB3/s"},  // UTF-8 kept
      {"\xC3\x28", "\xEF\xBF\xBD("},                          // a lead byte without its continuation
      {"\xC0\xBC", "\xEF\xBF\xBD\xEF\xBF\xBD"},               // overlong '<'
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
      {"\xF0\x9F\x94\xA5", "\xF0\x9F\x94\xA5"},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(escapeHtml(c.in), c.out) << c.in;
  EXPECT_EQ(escapeHtml(std::string("a\0b", 3)), "a\xEF\xBF\xBD" "b");
}

// FIPS 180-2, appendix B: the one-block and two-block messages; and the empty message.
TEST(ReportDigest, PublishedSha256Vectors) {
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(ReportTime, Iso8601DatesAndTimes) {
  struct Case {
    const char* text;
    double seconds;
  };
  // Seconds since 1970 as Python's datetime gives them.
  const Case good[] = {{"1970-01-01", 0.0},
                       {"2000-01-01T00:00:00Z", 946684800.0},
                       {"2024-02-29 12:00", 1709208000.0},
                       {"2026-03-01T14:00+01:00", 1772370000.0},
                       {"1969-12-31T23:59:59Z", -1.0},
                       {" 2026-03-01T06:30:15.5 ", 1772346615.5}};
  for (const Case& c : good) {
    double s = std::nan("");
    EXPECT_TRUE(parseTimestamp(c.text, s)) << c.text;
    EXPECT_EQ(s, c.seconds) << c.text;
  }
  for (const char* bad : {"", "2026-13-01", "2026-03-01T25:00", "03/01/2026", "2026-03-01T14", "2026-03-01T14:00+1",
                          "2026-03-01T14:00:00.", "2026-03-01x", "<script>"}) {
    double s = 0;
    EXPECT_FALSE(parseTimestamp(bad, s)) << bad;
  }
}

BatchReportRow flowRow(std::size_t line, double qvb, int outcome = 0) {
  BatchReportRow r;
  r.line = line;
  r.outcome = outcome;
  r.qvb = qvb;
  r.qm = 2 * qvb;
  r.qE = 40 * qvb;
  return r;
}

TEST(ReportTotals, TrapezoidsOverCalculatedNeighbours) {
  // 1 m³/s rising to 3 m³/s over an hour: 7200 m³; a failed row leaves out both its intervals.
  const std::vector<BatchReportRow> rising = {flowRow(2, 1.0), flowRow(3, 3.0)};
  BatchTotals t = batchTotals(rising, {0.0, 3600.0});
  ASSERT_TRUE(t.available);
  EXPECT_DOUBLE_EQ(t.volume_m3, 7200.0);
  EXPECT_DOUBLE_EQ(t.mass_kg, 14400.0);
  EXPECT_DOUBLE_EQ(t.energy_MJ, 288000.0);
  EXPECT_DOUBLE_EQ(t.covered_s, 3600.0);

  const std::vector<BatchReportRow> gap = {flowRow(2, 1.0), flowRow(3, 1.0), flowRow(4, std::nan(""), 2),
                                           flowRow(5, 1.0), flowRow(6, 1.0)};
  t = batchTotals(gap, {0.0, 600.0, 1200.0, 1800.0, 2400.0});
  ASSERT_TRUE(t.available);
  EXPECT_DOUBLE_EQ(t.volume_m3, 1200.0);
  EXPECT_DOUBLE_EQ(t.covered_s, 1200.0);
  EXPECT_DOUBLE_EQ(t.span_s, 2400.0);

  std::vector<BatchReportRow> noEnergy = rising;
  noEnergy[1].qE = std::nan("");
  EXPECT_FALSE(batchTotals(noEnergy, {0.0, 3600.0}).energyAvailable);

  EXPECT_FALSE(batchTotals(rising, {3600.0, 0.0}).available);  // times going backwards
  EXPECT_FALSE(batchTotals(rising, {}).available);             // no time column
}

// The totals of a batch page also in the quantities of the chosen flow units: 1 m³/s for an
// hour is 3600 m³ = 127.1328 MSCF (1 ft³ = 0.028316846592 m³), 7200 kg = 15873.283 lbm
// (1 lb = 0.45359237 kg), 144 GJ = 136.48567 MMBtu (1 Btu IT = 1055.05585262 J).
TEST(ReportTotals, ShownInTheChosenQuantities) {
  BatchReport b;
  b.header = {"batch", "runs.csv", "", "us", "2026-01-01T00:00:00Z"};
  b.timeColumn = "time";
  b.rows = {flowRow(2, 1.0), flowRow(3, 1.0)};
  b.rows[0].time = "2026-01-01T00:00Z";
  b.rows[1].time = "2026-01-01T01:00Z";
  OutputUnits units;
  ASSERT_TRUE(unitSystem("us", units));
  const std::string page = batchReportHtml(b, units);
  for (const char* cell : {">3600<", ">127.1328<", ">MSCF<", ">7200<", ">15873.283<", ">lbm<", ">144<", ">136.48567<",
                           ">MMBtu<"})
    EXPECT_NE(page.find(cell), std::string::npos) << cell;
}

TEST(ReportChart, TicksOfOneTwoFive) {
  EXPECT_EQ(svg::niceTicks(0, 10, 5), (std::vector<double>{0, 2, 4, 6, 8, 10}));
  EXPECT_EQ(svg::niceTicks(0.3, 1.2, 4), (std::vector<double>{0.4, 0.6, 0.8, 1.0, 1.2}));
  EXPECT_TRUE(svg::niceTicks(1, 1, 4).empty());
  EXPECT_TRUE(svg::niceTicks(0, std::numeric_limits<double>::infinity(), 4).empty());
}

// Every raw hostile text is gone from the page and its escaped form is there.
void expectEscaped(const std::string& page, const std::vector<std::string>& hostile) {
  for (const std::string& h : hostile) {
    EXPECT_EQ(page.find(h), std::string::npos) << h;
    EXPECT_NE(page.find(escapeHtml(h)), std::string::npos) << h;
  }
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(ReportPage, HostileTextsOfARunStayText) {
  RowSchema schema;
  std::vector<std::string> errors;
  ASSERT_TRUE(RowSchema::fromHeader({"dPf", "dTf", "methane"}, RowKind::Gas, false, schema, errors));
  const RowOutcome row = processRow(schema, std::vector<std::string>{"5MPa", "15C", "100"}, InputOptions{});
  ASSERT_TRUE(row.calculated) << row.error;
  OutputUnits units;
  ASSERT_TRUE(unitSystem("si", units));
  const std::vector<std::string> hostile = {"<script>alert(1)</script>", "\"><img src=x onerror=alert(2)>",
                                            "</td></tr></table><h1>forged</h1>", "<svg onload=alert(3)>"};
  ReportHeader h{"gas", hostile[0] + ".json", "00ff", hostile[1], "2026-01-01T00:00:00Z"};
  const std::vector<GivenValue> given = {{hostile[2], hostile[3]}, {"--pressure", "5MPa"}};
  const std::string page = runReportHtml(h, given, row.result, units);
  expectEscaped(page, hostile);
  EXPECT_NE(page.find("<h1>Calculation report"), std::string::npos);
}

TEST(ReportPage, HostileTextsOfABatchStayText) {
  BatchReport b;
  const std::vector<std::string> hostile = {"<script>x()</script>.csv", "<b onmouseover=y()>time</b>",
                                            "<iframe src=javascript:z()>", "flag<style>*{display:none}</style>"};
  b.header = {"batch", hostile[0], "ab", "record", "2026-01-01T00:00:00Z"};
  b.timeColumn = hostile[1];
  BatchReportRow bad = flowRow(3, std::nan(""), 2);
  bad.time = hostile[2];
  bad.error = "dDp: " + hostile[2] + " is not a number";
  BatchReportRow doubtful = flowRow(4, 1.0, 1);
  doubtful.time = "2026-01-01T01:00Z";
  doubtful.flags = hostile[3];
  b.rows = {flowRow(2, 1.0), bad, doubtful};
  OutputUnits units;
  ASSERT_TRUE(unitSystem("record", units));
  const std::string page = batchReportHtml(b, units);
  expectEscaped(page, hostile);
  // The time column does not read as dates: the charts go by row, the page says why.
  EXPECT_NE(page.find("Against the row order"), std::string::npos);
  EXPECT_NE(page.find("does not read as dates and times"), std::string::npos);
  EXPECT_EQ(page.find("no time column"), std::string::npos);
}

}  // namespace
