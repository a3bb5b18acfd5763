// The --report option of the pelorix program: a page is written beside the usual output, and a
// report that would replace the input or the output file, or cannot be written, is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cli_run.h"

namespace {

using pelorix::cli_run::readFile;
using pelorix::cli_run::run;
using pelorix::cli_run::writeFile;

// Both macros must expand to string literals supplied by the build; the tests start the real
// program as a separate run and see only its exit code, output streams and files.
const std::string kBinary = PELORIX_CLI_BINARY;
// Sample folder without a trailing slash, since each use appends a path that begins with one.
const std::string kSamples = PELORIX_CLI_SAMPLES;

// Puts this suite's prefix on the file name. The qualified call is needed: an unqualified one
// would find only this one-argument function and not compile.
std::string tempPath(const std::string& name) { return pelorix::cli_run::tempPath("pelorix_report_", name); }

TEST(ReportOption, WritesThePageBesideTheOutput) {
  const std::string page = tempPath("run.html");
  const auto o = run(kBinary, {"orifice", "-i", kSamples + "/cli/demo_run.json", "--json", "--report", page});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_NE(o.out.find("\"flow\""), std::string::npos);  // the JSON output is unchanged by the page
  const std::string html = readFile(page);
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // page begins with the doctype.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  // The closing tag shows that the page was written through to its end.
  EXPECT_NE(html.find("</html>"), std::string::npos);
  std::remove(page.c_str());
}

// The meter command and the orifice command's standard road: the page names the device, and
// the output is the one without a page.
TEST(ReportOption, MeterRunsWriteTheirPage) {
  struct Case {
    std::vector<std::string> args;
    const char* device;
  };
  // The first case asks for JSON and the second leaves the default output, so both forms are
  // compared with and without a page.
  const Case cases[] = {
      {{"meter", "-i", kSamples + "/report/venturi_run.json", "--json"}, "classical Venturi tube, machined convergent"},
      {{"orifice", "-i", kSamples + "/cli/demo_run.json", "--road", "standard"}, "orifice plate, flange tappings"},
  };
  for (const Case& c : cases) {
    const std::string page = tempPath("meter.html");
    std::vector<std::string> withPage = c.args;
    withPage.insert(withPage.end(), {"--report", page});
    // The run without a page is the baseline. Comparing exit codes with it, instead of with 0,
    // keeps the test independent of which code a sample gives.
    const auto plain = run(kBinary, c.args);
    const auto o = run(kBinary, withPage);
    EXPECT_EQ(o.exitCode, plain.exitCode) << c.device << ": " << o.err;
    EXPECT_EQ(o.out, plain.out) << c.device;
    const std::string html = readFile(page);
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u) << c.device;
    EXPECT_NE(html.find(c.device), std::string::npos) << c.device;
    EXPECT_NE(html.find("data-json=\"/mass_flow\""), std::string::npos) << c.device;
    std::remove(page.c_str());
  }
}

// All cases share the same three input files, written once before the loop. Each refused run must
// leave them byte for byte as they were, or the later cases would start from damaged data.
TEST(ReportOption, RefusesToReplaceItsDataOrAMissingFolder) {
  const std::string runFile = tempPath("run.json"), csv = tempPath("runs.csv"), out = tempPath("out.csv");
  const std::string runText = readFile(kSamples + "/cli/demo_run.json");
  const std::string csvText = readFile(kSamples + "/cli/demo_runs.csv");
  writeFile(runFile, runText);
  writeFile(csv, csvText);
  const std::string meterFile = tempPath("meter.json");
  const std::string meterText = readFile(kSamples + "/report/venturi_run.json");
  writeFile(meterFile, meterText);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // A fragment of the expected error text, which tells the reasons for refusal apart, since the
    // exit code is 2 in every case.
    const char* message;
  };
  // The missing folder is a temporary name that is never created. The last case names a harmless
  // page path, so what is refused there is the combination with --batch.
  const Case cases[] = {
      {"run file", {"orifice", "-i", runFile, "--report", runFile}, "itself"},
      {"batch input", {"batch", "-i", csv, "-o", out, "--report", csv}, "itself"},
      {"batch output", {"batch", "-i", csv, "-o", out, "--report", out}, "itself"},
      {"missing folder", {"orifice", "-i", runFile, "--report", tempPath("none") + "/run.html"}, "cannot open"},
      {"standard road", {"orifice", "-i", runFile, "--road", "standard", "--report", runFile}, "itself"},
      {"meter run file", {"meter", "-i", meterFile, "--report", meterFile}, "itself"},
      {"meter batch", {"meter", "--batch", csv, "--report", tempPath("batch.html")}, "--batch excludes"},
  };
  for (const Case& c : cases) {
    const auto o = run(kBinary, c.args);
    EXPECT_EQ(o.exitCode, 2) << c.name << ": " << o.err;
    // The message must also name the option, so that the user can tell which argument was refused.
    EXPECT_NE(o.err.find("--report"), std::string::npos) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << c.name << ": " << o.err;
    // Checked after every case, so a failure names the command that overwrote the file.
    EXPECT_EQ(readFile(runFile), runText) << c.name;
    EXPECT_EQ(readFile(csv), csvText) << c.name;
    EXPECT_EQ(readFile(meterFile), meterText) << c.name;
  }
  // The test itself never writes the batch output file; removing a file that does not exist merely
  // returns an error, which is ignored.
  for (const std::string& f : {runFile, csv, out, meterFile}) std::remove(f.c_str());
}

}  // namespace
