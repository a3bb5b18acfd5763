/*
 * Generates reproducible CSV meter runs from a seeded generator, stores them in a temporary file
 * and runs the batch program on that file in a child process. The streaming generator does the
 * work; the string version merely collects its parts. The file object supplies the input and
 * output paths that the command runner passes on, so it must outlive the run.
 */
#include "meter_runs.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace pelorix::bench {
namespace {

// xorshift64*: a small generator whose sequence is the same on every platform.
class Random {
 public:
  // A zero state would stay zero through every shift and xor, so seed 0 is replaced by a nonzero
  // constant.
  explicit Random(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  double uniform(double lo, double hi) {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t r = state_ * 0x2545F4914F6CDD1Dull;
    // The top 53 bits, scaled by 2^-53, give a fraction in [0, 1), so `lo` can occur.
    return lo + (hi - lo) * static_cast<double>(r >> 11) * 0x1.0p-53;
  }
  int pick(int n) { return static_cast<int>(uniform(0.0, n)) % n; }

 private:
  std::uint64_t state_;
};

// Inside diameters of schedule 40 steel pipe, 2 to 24 in [mm].
constexpr double kPipeIds_mm[] = {52.50, 77.93, 102.26, 154.05, 202.72, 254.51,
                                  303.23, 333.35, 381.00, 428.65, 477.82, 574.65};

struct Component {
  const char* name;
  double lo_pct, hi_pct;  // range of the mole percent drawn
};
// Methane is the balance to 100 %.
constexpr Component kMinor[] = {
    {"nitrogen", 0.2, 4.0},  {"carbon dioxide", 0.1, 2.5}, {"ethane", 1.0, 8.0},  {"propane", 0.2, 3.0},
    {"isobutane", 0.0, 0.4}, {"n-butane", 0.0, 0.5},       {"isopentane", 0.0, 0.1}, {"n-pentane", 0.0, 0.1},
    {"n-hexane", 0.0, 0.05}, {"hydrogen", 0.0, 0.05},      {"helium", 0.0, 0.05},
};

}  // namespace

std::string meterRunsCsv(std::size_t rows, std::uint64_t seed) {
  std::string csv;
  meterRunsCsv(rows, seed, [&](const std::string& part) {
    csv += part;
    return true;
  });
  return csv;
}

// Every draw advances one shared state, so adding, removing or reordering draws changes all later
// values for a given seed.
void meterRunsCsv(std::size_t rows, std::uint64_t seed, const std::function<bool(const std::string&)>& sink) {
  Random rnd(seed);
  std::string csv =
      "dCbtj,dPatm,dPfType,dPf,dTf,dDp,dPipeD,dOrificeD,dPtmode,dPipeType,dPipeMaterial,dOrificeMaterial,methane";
  for (const Component& c : kMinor) csv += std::string(",") + c.name;
  csv += '\n';
  char buf[128];
  for (std::size_t r = 0; r < rows; ++r) {
    // Checked only between rows, so each part ends on a complete line. The buffer is reused
    // afterwards; a sink must copy what it keeps.
    if (csv.size() >= (1 << 16)) {
      if (!sink(csv)) return;
      csv.clear();
    }
    const double u = rnd.uniform(0.0, 1.0);
    const int code = u < 0.8 ? 0 : u < 0.95 ? 1 : 2;
    const double patm_MPa = rnd.uniform(0.095, 0.102);
    // Uniform in the logarithm, so low pressures are as well covered as high ones: a draw of 0.5
    // gives 0.4·√23.75, about 1.95 MPa.
    const double pf_MPa = 0.4 * std::pow(9.5 / 0.4, rnd.uniform(0.0, 1.0));
    const double tf_C = rnd.uniform(-5.0, 35.0);
    const double dp_kPa = rnd.uniform(2.0, 60.0);
    const double D_mm = kPipeIds_mm[rnd.pick(sizeof kPipeIds_mm / sizeof kPipeIds_mm[0])];
    const double d_mm = std::round(D_mm * rnd.uniform(0.25, 0.70) * 100.0) / 100.0;
    const double t = rnd.uniform(0.0, 1.0);
    const int tapping = t < 0.85 ? 0 : t < 0.95 ? 1 : 2;
    const int pipeType = rnd.pick(4);
    // The second draw happens only when the first is 0.8 or more, so rows consume differing
    // numbers of draws.
    const int pipeMaterial = rnd.uniform(0.0, 1.0) < 0.8 ? 2 : rnd.pick(15);
    const int orificeMaterial = rnd.uniform(0.0, 1.0) < 0.8 ? 9 : rnd.pick(15);
    std::snprintf(buf, sizeof buf, "%d,%.4f,0,%.4f,%.2f,%.3f,%.2f,%.2f,%d,%d,%d,%d", code, patm_MPa, pf_MPa, tf_C,
                  dp_kPa, D_mm, d_mm, tapping, pipeType, pipeMaterial, orificeMaterial);
    csv += buf;

    double pct[sizeof kMinor / sizeof kMinor[0]];
    double others = 0.0;
    for (std::size_t k = 0; k < sizeof kMinor / sizeof kMinor[0]; ++k) {
      // Rounded to the four decimals printed, so that methane, taken as the balance, brings the
      // printed row to 100.
      pct[k] = std::round(rnd.uniform(kMinor[k].lo_pct, kMinor[k].hi_pct) * 1e4) / 1e4;
      others += pct[k];
    }
    std::snprintf(buf, sizeof buf, ",%.4f", 100.0 - others);
    csv += buf;
    for (double p : pct) {
      std::snprintf(buf, sizeof buf, ",%.4f", p);
      csv += buf;
    }
    csv += '\n';
  }
  sink(csv);
}

MeterRunsFile::MeterRunsFile(std::size_t rows) {
  char in[] = "/tmp/pelorix_meter_runs_XXXXXX";
  // mkstemp creates the file and replaces the X's in place, so the name is copied only afterwards.
  const int fd = ::mkstemp(in);
  input = in;
  output = input + ".out.csv";
  const std::string csv = meterRunsCsv(rows, 1);
  if (fd < 0 || ::write(fd, csv.data(), csv.size()) != static_cast<ssize_t>(csv.size())) std::abort();
  ::close(fd);
}

MeterRunsFile::~MeterRunsFile() {
  std::remove(input.c_str());
  std::remove(output.c_str());
}

int runBatchCommand(const std::string& binary, const MeterRunsFile& files, unsigned jobs, bool cstar) {
  const std::string jobsText = std::to_string(jobs);
  // The vector borrows these character pointers; the strings behind them must live until execv.
  std::vector<const char*> argv = {binary.c_str(), "batch",      "--input", files.input.c_str(),
                                   "--output",     files.output.c_str(), "--jobs",  jobsText.c_str()};
  if (cstar) argv.push_back("--cstar");
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // If execv fails, _exit ends the child with 127 without running static destructors, which
    // could delete the parent's files.
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(binary.c_str(), const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace pelorix::bench
