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

const std::string kBinary = PELORIX_CLI_BINARY;
const std::string kSamples = PELORIX_CLI_SAMPLES;

std::string tempPath(const std::string& name) { return pelorix::cli_run::tempPath("pelorix_report_", name); }

TEST(ReportOption, WritesThePageBesideTheOutput) {
  const std::string page = tempPath("run.html");
  const auto o = run(kBinary, {"orifice", "-i", kSamples + "/cli/demo_run.json", "--json", "--report", page});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_NE(o.out.find("\"flow\""), std::string::npos);  // the JSON output is unchanged by the page
  const std::string html = readFile(page);
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(html.find("</html>"), std::string::npos);
  std::remove(page.c_str());
}

TEST(ReportOption, RefusesToReplaceItsDataOrAMissingFolder) {
  const std::string runFile = tempPath("run.json"), csv = tempPath("runs.csv"), out = tempPath("out.csv");
  const std::string runText = readFile(kSamples + "/cli/demo_run.json");
  const std::string csvText = readFile(kSamples + "/cli/demo_runs.csv");
  writeFile(runFile, runText);
  writeFile(csv, csvText);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"run file", {"orifice", "-i", runFile, "--report", runFile}, "itself"},
      {"batch input", {"batch", "-i", csv, "-o", out, "--report", csv}, "itself"},
      {"batch output", {"batch", "-i", csv, "-o", out, "--report", out}, "itself"},
      {"missing folder", {"orifice", "-i", runFile, "--report", tempPath("none") + "/run.html"}, "cannot open"},
  };
  for (const Case& c : cases) {
    const auto o = run(kBinary, c.args);
    EXPECT_EQ(o.exitCode, 2) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find("--report"), std::string::npos) << c.name << ": " << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << c.name << ": " << o.err;
    EXPECT_EQ(readFile(runFile), runText) << c.name;
    EXPECT_EQ(readFile(csv), csvText) << c.name;
  }
  for (const std::string& f : {runFile, csv, out}) std::remove(f.c_str());
}

}  // namespace
