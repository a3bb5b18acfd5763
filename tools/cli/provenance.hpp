// What computed a result: the library version and build, and the edition of each method.
#pragma once

#include <vector>

namespace pelorix::cli {

struct MethodEdition {
  const char* key;      // "aga8"
  const char* edition;  // "AGA Report No. 8 (1994), DETAIL characterization"
};
extern const std::vector<MethodEdition> kMethods;

const char* libraryVersion();  // "0.1.0"
const char* buildText();       // version control revision, build type and compiler

}  // namespace pelorix::cli
