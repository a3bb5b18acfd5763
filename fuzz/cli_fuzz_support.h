// Running the pelorix command line inside a fuzz target: its main is compiled in under the
// name pelorix_cli_main, its input goes through a temporary file, its output is discarded.
#ifndef PELORIX_FUZZ_CLI_SUPPORT_H
#define PELORIX_FUZZ_CLI_SUPPORT_H

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "fuzz_support.h"

int pelorix_cli_main(int argc, char** argv);

namespace pelorix::fuzz {

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The temporary file of this process, created on first use.
inline const std::string& inputPath() {
  static const std::string path = [] {
    char name[] = "/tmp/pelorix-fuzz-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    return std::string(name);
  }();
  return path;
}

inline void quietCommandLine() {
  static NullBuffer null;
  std::cout.rdbuf(&null);
  std::cerr.rdbuf(&null);
  silenceLibraryDiagnostics();
}

// Writes the input to the temporary file and runs the command line with the arguments,
// in which "@" stands for the file. Oracles: no exception escapes (exception), the exit
// code is 0, 1 or 2 (exit).
inline void runCommandLine(const std::uint8_t* data, std::size_t size, std::vector<std::string> args) {
  const std::string& path = inputPath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  std::vector<char*> argv;
  std::string program = "pelorix";
  argv.push_back(program.data());
  for (std::string& a : args) {
    if (a == "@") a = path;
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  int rc = 0;
  try {
    rc = pelorix_cli_main(static_cast<int>(argv.size() - 1), argv.data());
  } catch (const std::exception& e) {
    if (oracleOn("exception")) fail("exception", std::string("the command line let an exception escape: ") + e.what());
    return;
  }
  if (!(rc == 0 || rc == 1 || rc == 2) && oracleOn("exit")) fail("exit", "exit code " + std::to_string(rc));
}

}  // namespace pelorix::fuzz

#endif  // PELORIX_FUZZ_CLI_SUPPORT_H
