// The pelorix program run as a user runs it, for the command-line tests: a run with the
// standard streams caught, scratch files named after the test, and the JSON of an output.
#ifndef PELORIX_TESTS_SUPPORT_CLI_RUN_H
#define PELORIX_TESTS_SUPPORT_CLI_RUN_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pelorix::cli_run {

struct Output {
  int exitCode = -1;
  std::string out, err;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A scratch file of the running test: `prefix`, the test's name, the process and `name`.
inline std::string tempPath(const std::string& prefix, const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return ::testing::TempDir() + prefix + info->name() + "_" + std::to_string(::getpid()) + "_" + name;
}

// Runs `binary` with the arguments, standard input empty, standard output and error caught in
// files; the exit code is 128 + the signal's number when a signal ended it.
inline Output run(const std::string& binary, const std::vector<std::string>& args) {
  const std::string outPath = tempPath("pelorix_cli_", "stdout"), errPath = tempPath("pelorix_cli_", "stderr");
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::dup2(in, 0);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Output o;
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  o.out = readFile(outPath);
  o.err = readFile(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return o;
}

// The output as JSON; a failure of the test when it is none.
inline nlohmann::json parsed(const Output& o) {
  nlohmann::json j = nlohmann::json::parse(o.out, nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << o.out << o.err;
  return j;
}

}  // namespace pelorix::cli_run

#endif  // PELORIX_TESTS_SUPPORT_CLI_RUN_H
