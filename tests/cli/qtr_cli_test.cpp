// pelorix qtr, verify-log and correct on generated samples: the day counts of the time-zone
// database, the verifier against every kind of tampering, reprocessing byte for byte, and a
// correction beside the originals.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// Runs the program as a child process and judges it by its exit code and the files it writes: 0
// for success, 1 for a log that fails verification, 2 for refused input. A test writes one-second
// samples into its own scratch directory, lets qtr turn them into records and reports, then reads
// these back as lines, JSON or raw bytes. The fixture's paths are shared state, so a test that
// swaps config or events does so before it calls inputs(). Expected values come from sums over the
// records, from a second run, or from inputs simple enough to work out by hand.
const std::string kProgram = PELORIX_CLI_BINARY;
const std::string kSamples = PELORIX_CLI_SAMPLES;

// Binary mode keeps every byte as stored, which the byte-for-byte comparisons depend on.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The newline is stripped from each line, so a caller that writes the lines back has to add "\n"
// to each.
std::vector<std::string> lines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The shell splits the arguments, so paths in them must hold no spaces. The program's output is
// discarded; -1 means that the shell itself did not exit normally.
int run(const std::string& args) {
  const int status = std::system((kProgram + " " + args + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Samples of one-second readings from t0 (UTC s) for `seconds`, with a 10-minute gap at 4 h and a
// 30-second static-pressure failure at 15 h.
void writeSamples(const fs::path& p, long long t0, int seconds) {
  std::ofstream f(p);
  f << "t_utc,hw,pf,tf,flags\n";
  char line[128];
  for (int i = 0; i < seconds; ++i) {
    // The rows are left out rather than written as zeros: i = 14400 to 14999 is missing, and the
    // time stamps jump by 601 s.
    if (i >= 4 * 3600 && i < 4 * 3600 + 600) continue;
    // Hour 10 has a zero differential, a full hour without flow; elsewhere it swings between 30
    // and 90.
    const double hw = (i >= 10 * 3600 && i < 11 * 3600) ? 0.0 : 60 + 30 * std::sin(i / 900.0);
    // During i = 54000 to 54029 the pressure reads 0 and the flags column holds 2. Runs shorter
    // than 15 hours never reach this stretch.
    const bool failed = i >= 15 * 3600 && i < 15 * 3600 + 30;
    std::snprintf(line, sizeof line, "%lld,%.4f,%.3f,%.2f,%d\n", t0 + i, hw, failed ? 0.0 : 500 + 3 * std::cos(i / 1300.0),
                  55 + 2 * std::sin(i / 5000.0), failed ? 2 : 0);
    f << line;
  }
}

// Gives each test a scratch directory of its own, named by process id and test name, so that tests
// running in parallel do not share files.
class QtrCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("pelorix_qtr_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    // qtr refuses an output directory that does not exist, so "out" has to be there before the
    // first run.
    fs::create_directories(dir / "out");
    config = kSamples + "/qtr/meter.json";
    events = kSamples + "/qtr/events.csv";
    samples = (dir / "samples.csv").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  // Serves qtr and verify-log alike, since both take the samples, configuration and events. The
  // members are read at the time of the call, so a later change to them affects only later calls.
  std::string inputs(const fs::path& out) const {
    return "-s " + samples + " -c " + config + " -e " + events + " -d " + out.string();
  }
  fs::path dir;
  std::string config, events, samples;
};

// Two days and 1 h from 6 March 09:00 CST (15:00 UTC): the spring day 7 March holds 23 hours.
constexpr long long kSpring = 1772809200;
// From 30 October 09:00 CDT (14:00 UTC): the day of 31 October holds 25 hours.
constexpr long long kFall = 1793368800;

TEST_F(QtrCli, DaylightSavingDaysOfTheTimeZoneDatabase) {
  struct Case {
    long long start;
    std::vector<int> hours;
  };
  for (const Case& c : {Case{kSpring, {24, 23}}, Case{kFall, {24, 25}}}) {
    // 49 hours of samples. The two spring days take 24 + 23 = 47 of them and leave the start of a
    // third day; the two autumn days take 24 + 25 = 49, all of them.
    writeSamples(samples, c.start, 86400 * 2 + 3600);
    ASSERT_EQ(run("qtr " + inputs(dir / "out")), 0);
    std::vector<nlohmann::json> days;
    double hourly = 0;
    int hours = 0;
    // The running sum and count rely on the file's order: the hourly records of a day come before
    // its daily record, which closes the day and resets both.
    for (const std::string& l : lines(dir / "out" / "qtr.jsonl")) {
      nlohmann::json j = nlohmann::json::parse(l);
      if (j["kind"] == "daily") {
        days.push_back(j);
        // Hourly sums equal the daily volume exactly (the records keep every bit).
        EXPECT_EQ(j["volume_m3"].get<double>(), hourly);
        // first_record and last_record are both inclusive, hence the + 1: records 1 to 24 are 24
        // hours.
        EXPECT_EQ(j["last_record"].get<int>() - j["first_record"].get<int>() + 1, hours);
        hourly = 0;
        hours = 0;
      } else {
        hourly += j["volume_m3"].get<double>();
        ++hours;
      }
    }
    ASSERT_GE(days.size(), 2u);
    for (size_t d = 0; d < 2; ++d) {
      const auto length_h = (days[d]["last_record"].get<int>() - days[d]["first_record"].get<int>() + 1);
      // The plate change at 01:30 UTC of 8 March cuts one extra record into the spring day.
      const int extra = (c.start == kSpring && d == 1) ? 1 : 0;
      // The expected count includes the hour without flow, which still gets a record. For the
      // spring day it is 23 + 1 = 24.
      EXPECT_EQ(length_h, c.hours[d] + extra) << d;
      EXPECT_EQ(days[d]["local_start"].get<std::string>().substr(11, 8), "09:00:00");
    }
  }
}

TEST_F(QtrCli, VerifierFindsEveryChangedDeletedOrReorderedLine) {
  // Starts at 15:00 UTC on 7 March and covers the whole 23-hour day plus one minute of the next,
  // so the plate change falls inside the run.
  writeSamples(samples, kSpring + 86400, 23 * 3600 + 60);
  ASSERT_EQ(run("qtr " + inputs(dir / "out")), 0);
  ASSERT_EQ(run("verify-log " + inputs(dir / "out")), 0);
  // Reprocessing gives the same bytes.
  ASSERT_EQ(run("qtr " + inputs(dir / "again")), 2);  // no such directory
  fs::create_directories(dir / "again");
  ASSERT_EQ(run("qtr " + inputs(dir / "again")), 0);
  for (const char* f : {"config.json", "log.jsonl", "qtr.jsonl", "hourly.csv", "daily.csv"})
    EXPECT_EQ(slurp(dir / "out" / f), slurp(dir / "again" / f)) << f;

  // The report's rounding (quantities to 5 decimals, IMV to 9 digits) keeps V = IMV × IV within
  // 50 ppm.
  const std::vector<std::string> report = lines(dir / "out" / "hourly.csv");
  // Keeps the loop below from passing on an empty or truncated report; the header counts as one
  // line.
  ASSERT_GT(report.size(), 20u);
  for (size_t k = 1; k < report.size(); ++k) {
    std::vector<std::string> f;
    std::stringstream row(report[k]);
    for (std::string cell; std::getline(row, cell, ',');) f.push_back(cell);
    // Columns count from 0, so the report's column order is fixed here: 5 is IV, 10 is IMV, 11 is
    // the volume.
    const double iv = std::stod(f[5]), imv = std::stod(f[10]), volume = std::stod(f[11]);
    // Skips the hour without flow, where the division has no meaning, and tiny volumes, where
    // rounding alone would use up the tolerance: 0.000005 in 0.1 is already 50 ppm.
    if (volume > 1.0) {
      EXPECT_NEAR(imv * iv / volume, 1.0, 50e-6) << report[k];
    }
  }

  // One way to spoil one file. spoil edits the file's lines in place; it is a plain function
  // pointer, so the lambdas in the table cannot capture anything.
  struct Tamper {
    const char* file;
    const char* what;
    void (*spoil)(std::vector<std::string>&);
  };
  const Tamper tampers[] = {
      {"qtr.jsonl", "digit of a volume", [](std::vector<std::string>& l) {
         // The quoted name and its colon take 12 characters, so + 13 is the second character after
         // the colon. A '1' becomes '2' and anything else '1', so the line is sure to change.
         const size_t at = l[2].find("\"volume_m3\":") + 13;
         l[2][at] = l[2][at] == '1' ? '2' : '1';
       }},
      {"qtr.jsonl", "deleted line", [](std::vector<std::string>& l) { l.erase(l.begin() + 5); }},
      {"qtr.jsonl", "swapped lines", [](std::vector<std::string>& l) { std::swap(l[3], l[4]); }},
      {"qtr.jsonl", "last line removed", [](std::vector<std::string>& l) { l.pop_back(); }},
      {"qtr.jsonl", "hash of the last line", [](std::vector<std::string>& l) {
         // Flipping the lowest bit always changes the character: '4' becomes '5'. The position
         // counts from the end, so it holds only while the hash closes the record.
         l.back()[l.back().size() - 3] ^= 1;
       }},
      {"log.jsonl", "user of an event", [](std::vector<std::string>& l) {
         // Offset 4 is the digit of "tech7", which becomes "tech8" with the line's length
         // unchanged. The second log line has to be an event of that user.
         const size_t at = l[1].find("tech7");
         l[1][at + 4] = '8';
       }},
      {"log.jsonl", "deleted event", [](std::vector<std::string>& l) { l.erase(l.begin()); }},
      {"log.jsonl", "swapped events", [](std::vector<std::string>& l) { std::swap(l[0], l[1]); }},
      {"hourly.csv", "flow time of a report line", [](std::vector<std::string>& l) {
         // Offset 5 is the last of the five decimals, so 3600.00000 becomes 3600.00001, the
         // smallest change the report can show.
         const size_t at = l[3].find(".00000");
         l[3][at + 5] = '1';
       }},
      {"daily.csv", "deleted daily line", [](std::vector<std::string>& l) { l.pop_back(); }},
      {"config.json", "the program's build in the snapshot", [](std::vector<std::string>& l) {
         for (std::string& s : l)
           if (s.find("\"build\"") != std::string::npos) s.insert(s.size() - 2, "x");
       }},
      {"config.json", "a parameter of the snapshot", [](std::vector<std::string>& l) {
         // Needs the snapshot to write this value with leading digits 50.7; otherwise find returns
         // npos and replace throws instead of spoiling the line.
         for (std::string& s : l)
           if (s.find("\"dOrificeD\"") != std::string::npos) s.replace(s.find("50.7"), 4, "50.6");
       }},
  };
  for (const Tamper& t : tampers) {
    SCOPED_TRACE(std::string(t.file) + ": " + t.what);
    // Every case starts from a new copy of the intact output, so the verifier has one fault to
    // find and not those of earlier cases.
    fs::remove_all(dir / "bad");
    fs::copy(dir / "out", dir / "bad");
    std::vector<std::string> l = lines(dir / "bad" / t.file);
    t.spoil(l);
    std::string text;
    for (const std::string& s : l) text += s + "\n";
    spit(dir / "bad" / t.file, text);
    // Exactly 1 is asked for, since 2 would mean that the input was refused and not that the
    // tampering was found.
    EXPECT_EQ(run("verify-log " + inputs(dir / "bad")), 1);
  }
  // One changed byte anywhere in the records, at a spread of positions.
  const std::string original = slurp(dir / "out" / "qtr.jsonl");
  // Dividing the length by 13 spreads 13 or 14 positions over the file, whatever its size.
  for (size_t at = 7; at < original.size(); at += original.size() / 13) {
    std::string spoilt = original;
    spoilt[at] = spoilt[at] == '0' ? '1' : '0';
    spit(dir / "bad" / "qtr.jsonl", spoilt);
    // The last case of the table leaves a spoilt config.json in "bad"; unless it is put back, the
    // verifier would fail whatever was done to the records. The two CSV reports are not restored,
    // so a case on them must not come last in the table.
    fs::copy_file(dir / "out" / "log.jsonl", dir / "bad" / "log.jsonl", fs::copy_options::overwrite_existing);
    fs::copy_file(dir / "out" / "config.json", dir / "bad" / "config.json", fs::copy_options::overwrite_existing);
    EXPECT_EQ(run("verify-log " + inputs(dir / "bad")), 1) << "byte " << at;
  }
}

TEST_F(QtrCli, BoreCorrectionEqualsAFreshRunAndStandsBesideTheOriginals) {
  writeSamples(samples, kSpring + 86400, 8 * 3600);
  // A file with only the header means no parameter changes during the run, so one bore holds for
  // all the records.
  events = (dir / "none.csv").string();
  spit(events, "t_utc,parameter,old,new,user,reason\n");
  ASSERT_EQ(run("qtr " + inputs(dir / "out")), 0);
  std::string fixedText = slurp(config);
  // The text replaced is 17 characters long and must match the sample file exactly, spacing
  // included; if it is not found, replace throws.
  fixedText.replace(fixedText.find("\"dOrificeD\": 50.8"), 17, "\"dOrificeD\": 50.6");
  const std::string fixedPath = (dir / "fixed.json").string();
  spit(fixedPath, fixedText);
  const std::string before = slurp(dir / "out" / "qtr.jsonl");
  ASSERT_EQ(run("correct -c " + config + " --corrected " + fixedPath + " -d " + (dir / "out").string() +
                " --parameter dOrificeD --old 50.8 --new 50.6 --reason bore --author auditor1"
                " --time 2026-03-20T10:00:00Z"),
            0);
  EXPECT_EQ(slurp(dir / "out" / "qtr.jsonl"), before);  // never overwritten
  fs::create_directories(dir / "fresh");
  ASSERT_EQ(run("qtr -s " + samples + " -c " + fixedPath + " -d " + (dir / "fresh").string()), 0);
  const std::vector<std::string> corrections = lines(dir / "out" / "corrections.jsonl");
  const std::vector<std::string> fresh = lines(dir / "fresh" / "qtr.jsonl");
  // Corrections and fresh records are paired by position below, which needs equal counts.
  ASSERT_EQ(corrections.size(), fresh.size());
  for (size_t k = 0; k < fresh.size(); ++k) {
    const nlohmann::json c = nlohmann::json::parse(corrections[k]);
    const nlohmann::json f = nlohmann::json::parse(fresh[k]);
    EXPECT_EQ(c["correction_of"], f["record"]);
    EXPECT_EQ(c["kind"], f["kind"]);
    EXPECT_EQ(c["volume_m3"].get<double>(), f["volume_m3"].get<double>()) << k;
    EXPECT_EQ(c["iv"], f["iv"]);
    EXPECT_EQ(c["config_sha256"], f["config_sha256"]);
  }
  // The correction file is chained and checked by the verifier too.
  EXPECT_EQ(run("verify-log " + inputs(dir / "out")), 0);
  // Swapping two intact records breaks only their order, so the failure shows that the chain is
  // checked and not just each record.
  std::vector<std::string> l = corrections;
  std::swap(l[0], l[1]);
  std::string text;
  for (const std::string& s : l) text += s + "\n";
  spit(dir / "out" / "corrections.jsonl", text);
  EXPECT_EQ(run("verify-log " + inputs(dir / "out")), 1);
}

TEST_F(QtrCli, CorrectionFromMidDaySumsTheDayOfCorrectedAndOriginalHours) {
  writeSamples(samples, kSpring + 86400, 8 * 3600);
  events = (dir / "none.csv").string();
  spit(events, "t_utc,parameter,old,new,user,reason\n");
  ASSERT_EQ(run("qtr " + inputs(dir / "out")), 0);
  std::string fixedText = slurp(config);
  fixedText.replace(fixedText.find("\"dOrificeD\": 50.8"), 17, "\"dOrificeD\": 50.6");
  const std::string fixedPath = (dir / "fixed.json").string();
  spit(fixedPath, fixedText);
  fs::create_directories(dir / "fresh");
  ASSERT_EQ(run("qtr -s " + samples + " -c " + fixedPath + " -d " + (dir / "fresh").string()), 0);
  // Parses a JSONL file into one JSON value per line, in file order.
  auto records = [](const fs::path& p) {
    std::vector<nlohmann::json> out;
    for (const std::string& l : lines(p)) out.push_back(nlohmann::json::parse(l));
    return out;
  };
  const auto original = records(dir / "out" / "qtr.jsonl");
  const auto fresh = records(dir / "fresh" / "qtr.jsonl");
  ASSERT_EQ(original.size(), 9u);  // 8 hours, the partial day
  struct Case {
    const char* method;
    std::string extra;
  };
  // "imv" works from the stored records alone, while "reintegrate" is also given the samples and
  // events.
  const Case cases[] = {
      {"imv", ""},
      {"reintegrate", " -s " + samples + " -e " + events},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // Each method starts without a corrections file, so the count below covers the records of one
    // method.
    fs::remove(dir / "out" / "corrections.jsonl");
    ASSERT_EQ(run("correct -c " + config + " --corrected " + fixedPath + " -d " + (dir / "out").string() +
                  " --method " + c.method + c.extra + " --from 2026-03-07T17:00:00Z --reason bore --author a1"
                  " --time 2026-03-20T10:00:00Z"),
              0);
    const auto corrections = records(dir / "out" / "corrections.jsonl");
    ASSERT_EQ(corrections.size(), 7u);  // hours 3 to 8 and the day
    double day = 0;
    for (size_t h = 0; h < 8; ++h) {
      // The samples start at 15:00 UTC and the correction at 17:00, so hours 0 and 1 keep their
      // originals. Hour 2 is corrections[0], hour 7 is corrections[5], and corrections[6] is the
      // day.
      const nlohmann::json& r = h < 2 ? original[h] : corrections[h - 2];
      if (h >= 2) {
        EXPECT_EQ(r["correction_of"], original[h]["record"]);
        EXPECT_EQ(r["volume_m3"].get<double>(), fresh[h]["volume_m3"].get<double>()) << h;
      }
      // Adds in hour order, because the exact comparison below would be upset by the rounding of
      // another order.
      day += r["volume_m3"].get<double>();
    }
    EXPECT_EQ(corrections.back()["kind"], "daily");
    EXPECT_EQ(corrections.back()["volume_m3"].get<double>(), day);
  }
  // A span error of the differential transmitter: IV scaled by the square root of k.
  fs::remove(dir / "out" / "corrections.jsonl");
  ASSERT_EQ(run("correct -c " + config + " -d " + (dir / "out").string() +
                " --method span --k 1.21 --reason span --author a1 --time 2026-03-20T10:00:00Z"),
            0);
  const auto span = records(dir / "out" / "corrections.jsonl");
  ASSERT_EQ(span.size(), 9u);
  // The square root of 1.21 is 1.1. The comparison allows a few units in the last place, since the
  // two products may round differently.
  for (size_t h = 0; h < 8; ++h)
    EXPECT_DOUBLE_EQ(span[h]["iv"].get<double>(), 1.1 * original[h]["iv"].get<double>()) << h;
}

TEST_F(QtrCli, LiveHeatingValueColumnInAnyOrder) {
  {
    // The inner block closes the stream, so that all rows are on disk before the program reads
    // them.
    std::ofstream f(samples);
    f << "hv,t_utc,tf,pf,hw\n";
    // The first 1800 rows carry 39.5 and the rest an empty cell. Counting the empty cells as zero
    // would give an average of 19.75.
    for (int i = 0; i < 3600; ++i) f << (i < 1800 ? "39.5" : "") << "," << kSpring + 3 * 3600 + i << ",55,500,80\n";
  }
  events = (dir / "none.csv").string();
  spit(events, "t_utc,parameter,old,new,user,reason\n");
  ASSERT_EQ(run("qtr " + inputs(dir / "out")), 0);
  const nlohmann::json hour = nlohmann::json::parse(lines(dir / "out" / "qtr.jsonl").at(0));
  EXPECT_EQ(hour["hv_MJPerM3"].get<double>(), 39.5);  // the empty half is no live reading
  EXPECT_EQ(hour["energy_MJ"].get<double>(), hour["volume_m3"].get<double>() * 39.5);
  EXPECT_EQ(hour["rd"], nullptr);
}

TEST_F(QtrCli, LinearMeterPulsesColumnAndRoad) {
  {
    std::ofstream f(samples);
    f << "t_utc,hw,pf,tf,pulses\n";
    // 1800 s without pulses, then 1800 s with 3 each: 5400 pulses and 1800 s of flow time. The
    // differential stays 0, so the quantity can come only from the pulses.
    for (int i = 0; i < 3600; ++i) f << kSpring + 3 * 3600 + i << ",0,500,55," << (i < 1800 ? 0 : 3) << "\n";
  }
  events = (dir / "none.csv").string();
  spit(events, "t_utc,parameter,old,new,user,reason\n");
  nlohmann::json meter = nlohmann::json::parse(slurp(config));
  meter["road"] = "linear";
  config = (dir / "linear.json").string();
  spit(config, meter.dump());
  EXPECT_EQ(run("qtr " + inputs(dir / "out")), 2);  // no meter factor
  meter["meter"]["dMeterFactor"] = 0.028316846592;
  spit(config, meter.dump());
  ASSERT_EQ(run("qtr " + inputs(dir / "out")), 0);
  const nlohmann::json hour = nlohmann::json::parse(lines(dir / "out" / "qtr.jsonl").at(0));
  EXPECT_EQ(hour["quantity_basis"], "pulses");
  EXPECT_EQ(hour["pulses"].get<double>(), 5400.0);
  EXPECT_EQ(hour["flow_time_s"].get<double>(), 1800.0);
  // One pulse is a cubic foot, so 5400 pulses are 152.9 m³ at flowing conditions, and the bound is
  // 30 times that, about 4587 m³.
  EXPECT_GT(hour["volume_m3"].get<double>(), 5400.0 * 0.028316846592 * 30);  // about 34 atmospheres
  EXPECT_EQ(hour["imv"], nullptr);
  EXPECT_EQ(run("verify-log " + inputs(dir / "out")), 0);
}

TEST_F(QtrCli, UsReportUnitsMcfMmbtuLbm) {
  writeSamples(samples, kSpring, 6 * 3600);
  nlohmann::json meter = nlohmann::json::parse(slurp(config));
  meter["report_units"] = "us";
  config = (dir / "us.json").string();
  spit(config, meter.dump());
  ASSERT_EQ(run("qtr " + inputs(dir / "out")), 0);
  EXPECT_EQ(run("verify-log " + inputs(dir / "out")), 0);
  EXPECT_EQ(nlohmann::json::parse(slurp(dir / "out" / "config.json"))["report_units"], "us");
  const std::vector<std::string> csv = lines(dir / "out" / "hourly.csv");
  ASSERT_GE(csv.size(), 3u);
  // The commas on both sides make the search match whole column names in this order.
  EXPECT_NE(csv[0].find(",imv,volume_Mcf,energy_MMBtu,mass_lbm,"), std::string::npos);
  EXPECT_NE(csv[0].find(",fault_volume_Mcf,"), std::string::npos);
  // Record 1 of the JSONL file belongs to csv[2], because the CSV has a header line. The record
  // stays in SI units and serves as the reference.
  const nlohmann::json hour = nlohmann::json::parse(lines(dir / "out" / "qtr.jsonl").at(1));
  std::vector<std::string> cells;
  std::stringstream row(csv[2]);
  for (std::string c; std::getline(row, c, ',');) cells.push_back(c);
  ASSERT_GE(cells.size(), 14u);
  // 1 Mcf = 1000 × 0.028316846592 m³, 1 MMBtu = 1055.05585262 MJ, 1 lbm = 0.45359237 kg.
  const struct {
    int cell;
    const char* field;
    double per;
  } table[] = {{11, "volume_m3", 28.316846592}, {12, "energy_MJ", 1055.05585262}, {13, "mass_kg", 0.45359237}};
  for (const auto& t : table) {
    SCOPED_TRACE(t.field);
    const double expected = hour[t.field].get<double>() / t.per;
    // Half a unit of the fifth decimal, the most that rounding in the report can add.
    EXPECT_NEAR(std::stod(cells[static_cast<size_t>(t.cell)]), expected, 5e-6);
    EXPECT_GT(expected, 0.0);
  }
  // IMV is a volume per unit of IV, so it converts like a volume. Rounding to 9 digits shifts it
  // by at most 5e-9 of its value, within the 1e-8 allowed.
  EXPECT_NEAR(std::stod(cells[10]), hour["imv"].get<double>() / 28.316846592, 1e-8 * std::stod(cells[10]));
  meter["report_units"] = "imperial";
  spit(config, meter.dump());
  EXPECT_EQ(run("qtr " + inputs(dir / "out2")), 2);
}

TEST_F(QtrCli, RefusesBadInputs) {
  writeSamples(samples, kSpring, 100);
  const std::string out = (dir / "out").string();
  struct Bad {
    const char* name;
    std::string config;
  };
  std::string meter = slurp(config);
  // Changes the first match in the sample configuration, so each case differs from a valid file in
  // one place. A text that is not found makes replace throw.
  auto with = [&meter](const std::string& from, const std::string& to) {
    std::string s = meter;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const Bad bad[] = {
      {"unknown zone", with("America/Chicago", "Mars/Olympus")},
      {"unknown key", with("\"cutoff\"", "\"cut_off\"")},
      {"period 7", with("\"period_min\": 60", "\"period_min\": 7")},
      {"bad choice", with("\"formulaic\"", "\"square\"")},
  };
  for (const Bad& b : bad) {
    spit(dir / "bad.json", b.config);
    EXPECT_EQ(run("qtr -s " + samples + " -c " + (dir / "bad.json").string() + " -d " + out), 2) << b.name;
  }
  // Refused inputs leave the files of an earlier run as they were.
  ASSERT_EQ(run("qtr -s " + samples + " -c " + config + " -d " + out), 0);
  const std::string before = slurp(dir / "out" / "qtr.jsonl");
  spit(dir / "bad.json", bad[0].config);
  EXPECT_EQ(run("qtr -s " + samples + " -c " + (dir / "bad.json").string() + " -d " + out), 2);
  EXPECT_EQ(slurp(dir / "out" / "qtr.jsonl"), before);
  // The header names four columns but the row has three values, so the temperature is absent.
  spit(dir / "samples.csv", "t_utc,hw,pf,tf\n2026-03-02T15:00:00Z,1,2\n");
  EXPECT_EQ(run("qtr -s " + samples + " -c " + config + " -d " + out), 2);
}

}  // namespace
