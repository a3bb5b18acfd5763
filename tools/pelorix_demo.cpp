// Demonstration: loads the Pelorix shared library, runs its built-in orifice meter sample
// (PelorixCal) and shows the report, as GBK bytes or, with --utf8, converted to UTF-8.

#include <cstdio>
#include <cstring>
#include <string>

#include "dll.h"

#if defined(_WIN32)
#  include <io.h>
#  include <windows.h>
#  define PELORIX_DUP _dup
#  define PELORIX_DUP2 _dup2
#  define PELORIX_FILENO _fileno
#  define PELORIX_CLOSE _close
#else
#  include <dlfcn.h>
#  include <unistd.h>
#  define PELORIX_DUP dup
#  define PELORIX_DUP2 dup2
#  define PELORIX_FILENO fileno
#  define PELORIX_CLOSE close
#endif

#if __has_include(<iconv.h>)
#  include <iconv.h>
// Decides at compile time whether gbkToUtf8 exists and whether main can honour --utf8; code that
// calls the converter must stay under the same test.
#  define PELORIX_DEMO_ICONV 1
#else
#  define PELORIX_DEMO_ICONV 0
#endif

#ifndef PELORIX_DEFAULT_LIBRARY
#  if defined(_WIN32)
// The build may predefine this macro, but it has to be a string literal because usage() joins it
// to the neighbouring literals.
#    define PELORIX_DEFAULT_LIBRARY "Pelorix.dll"
#  else
#    define PELORIX_DEFAULT_LIBRARY "libPelorix.so.0"
#  endif
#endif

namespace {

using PelorixCalFunction = int(PELORIX_STDCALL*)(void);

void usage(std::FILE* out) {
  std::fputs(
      "usage: pelorix-demo [--utf8] [--library PATH]\n"
      "  Runs the orifice meter sample of the Pelorix library and prints its report.\n"
      "  --utf8          convert the report from GBK to UTF-8 for the terminal\n"
      "  --library PATH  shared library to load (default: " PELORIX_DEFAULT_LIBRARY ")\n",
      out);
}

// Loads the library and returns its PelorixCal, or null with a message.
PelorixCalFunction loadPelorixCal(const std::string& path) {
#if defined(_WIN32)
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    std::fprintf(stderr, "pelorix-demo: cannot load %s (error %lu)\n", path.c_str(),
                 static_cast<unsigned long>(GetLastError()));
    return nullptr;
  }
  FARPROC address = GetProcAddress(module, "PelorixCal");
  if (address == nullptr) {
    std::fprintf(stderr, "pelorix-demo: %s has no PelorixCal\n", path.c_str());
    return nullptr;
  }
  // The module is left loaded on success, since the returned pointer refers to code inside it.
  return reinterpret_cast<PelorixCalFunction>(reinterpret_cast<void*>(address));
#else
  // RTLD_NOW resolves undefined functions during loading, so a missing one is reported here and
  // not halfway through the calculation.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "pelorix-demo: %s\n", dlerror());
    return nullptr;
  }
  void* address = dlsym(handle, "PelorixCal");
  if (address == nullptr) {
    std::fprintf(stderr, "pelorix-demo: %s has no PelorixCal\n", path.c_str());
    return nullptr;
  }
  return reinterpret_cast<PelorixCalFunction>(address);
#endif
}

// Runs PelorixCal with standard output sent to a temporary file; returns its result and
// the bytes it printed.
bool runCaptured(PelorixCalFunction pelorixCal, int& result, std::string& report) {
  std::FILE* capture = std::tmpfile();
  if (capture == nullptr) {
    std::perror("pelorix-demo: tmpfile");
    return false;
  }
  // Text already buffered must go out before the descriptor changes, or it would end up in the
  // capture file.
  std::fflush(stdout);
  const int savedStdout = PELORIX_DUP(PELORIX_FILENO(stdout));
  if (savedStdout < 0 || PELORIX_DUP2(PELORIX_FILENO(capture), PELORIX_FILENO(stdout)) < 0) {
    std::perror("pelorix-demo: redirecting standard output");
    std::fclose(capture);
    return false;
  }
  result = pelorixCal();
  // Flushing has to come before the descriptor is restored; report bytes still in this buffer
  // would otherwise reach the real output and be missing from the capture.
  std::fflush(stdout);
  PELORIX_DUP2(savedStdout, PELORIX_FILENO(stdout));
  PELORIX_CLOSE(savedStdout);

  // The redirected descriptor shares its file offset with capture, so after the report is written
  // the position is at its end and reading must start over.
  std::rewind(capture);
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, capture)) > 0) report.append(buffer, n);
  std::fclose(capture);
  return true;
}

#if PELORIX_DEMO_ICONV
// GBK bytes as UTF-8; false when the text cannot be converted.
bool gbkToUtf8(const std::string& gbk, std::string& utf8) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::perror("pelorix-demo: iconv_open GBK to UTF-8");
    return false;
  }
  // iconv takes a pointer to non-const input, hence the working copy.
  std::string in = gbk;
  // For example, 100 bytes holding 50 pairs need at most 150 bytes, and the buffer has 216.
  std::string out(in.size() * 2 + 16, '\0');  // a GBK pair becomes at most 3 bytes
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  // iconv moves both pointers and lowers both counts as it goes. An invalid or truncated sequence
  // gives -1, and utf8 is then left untouched.
  const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!ok) {
    std::perror("pelorix-demo: converting the report");
    return false;
  }
  // Cuts off the unused tail: with 216 bytes allocated and 66 left, 150 remain.
  out.resize(out.size() - outLeft);
  utf8 = out;
  return true;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  bool utf8 = false;
  std::string library = PELORIX_DEFAULT_LIBRARY;
  // A trailing --library without a path fails the i + 1 < argc test and ends up as an unknown
  // argument, with exit status 2.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--utf8") == 0) {
      utf8 = true;
    } else if (std::strcmp(argv[i], "--library") == 0 && i + 1 < argc) {
      library = argv[++i];
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      usage(stdout);
      return 0;
    } else {
      std::fprintf(stderr, "pelorix-demo: unknown argument %s\n", argv[i]);
      usage(stderr);
      return 2;
    }
  }

  PelorixCalFunction pelorixCal = loadPelorixCal(library);
  if (pelorixCal == nullptr) return 1;

  if (!utf8) {
    // PelorixCal signals success with 1, which is turned into the shell's 0; any other result
    // exits with 1.
    return pelorixCal() == 1 ? 0 : 1;
  }
#if PELORIX_DEMO_ICONV
  int result = 0;
  std::string report;
  if (!runCaptured(pelorixCal, result, report)) return 1;
  std::string text;
  // A failed conversion prints no report and exits with 1, even if the calculation itself
  // succeeded.
  if (!gbkToUtf8(report, text)) return 1;
  std::fwrite(text.data(), 1, text.size(), stdout);
  return result == 1 ? 0 : 1;
#else
  (void)runCaptured;
  std::fputs("pelorix-demo: --utf8 needs iconv, which this build lacks\n", stderr);
  return 2;
#endif
}
