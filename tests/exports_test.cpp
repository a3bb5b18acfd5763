/*
 * Loads the built shared library at run time and checks which symbols it offers. The fixture tests
 * look names up with dlsym, calling the two exports and expecting null for internal functions. The
 * last test reads the whole dynamic symbol table through nm, which also catches an extra export
 * that no list of names foresaw.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

class SharedLibrary : public testing::Test {
 protected:
  // RTLD_NOW makes unresolved functions fail here and not at a later call. A failed assertion
  // skips the test body but TearDown still runs, hence its null check.
  void SetUp() override {
    handle_ = dlopen(PELORIX_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void TearDown() override {
    if (handle_ != nullptr) dlclose(handle_);
  }
  void* symbol(const char* name) { return dlsym(handle_, name); }

  void* handle_ = nullptr;
};

using Probe = int (*)(void);

// Names of the global symbols that the library defines in its dynamic symbol table.
std::set<std::string> definedDynamicSymbols() {
  std::set<std::string> names;
  const std::string command =
      std::string(PELORIX_NM) + " -D --defined-only --format=posix '" + PELORIX_SHARED_LIBRARY + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return names;
  }
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string name;
    std::string type;
    // The posix format puts the name first and the type second, so a line starting "Test T" yields
    // the name Test.
    fields >> name >> type;
    // Upper-case types are global; w/v are weak references of the runtime.
    if (!type.empty() && std::isupper(static_cast<unsigned char>(type[0])) && type != "U") {
      names.insert(name);
    }
  }
  // A failing nm would otherwise show up merely as an empty or short set.
  EXPECT_EQ(pclose(pipe), 0) << command;
  return names;
}

}  // namespace

TEST_F(SharedLibrary, ExportsTheDemonstrationAndTheProbe) {
  auto test = reinterpret_cast<Probe>(symbol("Test"));
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(test(), 33);

  auto pelorixCal = reinterpret_cast<Probe>(symbol("PelorixCal"));
  ASSERT_NE(pelorixCal, nullptr);
  testing::internal::CaptureStdout();
  const int result = pelorixCal();
  // The heading checked below is six two-byte GBK characters and a colon, 13 bytes.
  const std::string report = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 1);
  // First heading of the report in GBK.
  EXPECT_EQ(report.substr(0, 13), "\xB9\xA4\xBF\xF6\xCC\xF5\xBC\xFE\xD0\xC5\xCF\xA2:");
}

TEST_F(SharedLibrary, HidesTheCalculationFunctions) {
  const char* kHidden[] = {"OFlowCal",    "format_double", "calculateCd", "Dlndjs",
                           "YaLiSunShi",  "Crit",          "SOS",         "NGCal_Init",
                           "Detail_Run",  "Detail_Construct", "Therm_Run", "DllMain",
                           "ptDetail",    "ptTherm"};
  for (const char* name : kHidden) {
    EXPECT_EQ(symbol(name), nullptr) << name;
  }
}

TEST(SharedLibraryTable, DefinesOnlyTheTwoExports) {
  const std::set<std::string> expected = {"PelorixCal", "Test"};
  EXPECT_EQ(definedDynamicSymbols(), expected);
}
