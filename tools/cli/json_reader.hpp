// A strict JSON reader for run and gas files: keeps each number as the text written (its
// range is checked where the value is used), the line of every key, and refuses a key given
// twice in one object. Never throws.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelorix::cli {

struct JsonValue {
  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  std::string text;                  // number as written, string decoded, "true"/"false"
  std::vector<std::string> keys;     // object: keys in order
  std::vector<std::size_t> lines;    // object: line of each key
  std::vector<JsonValue> items;      // object: value of each key; array: the elements
};

// Parses a whole text; on failure returns false and sets `error` to "line N: reason".
bool parseJson(std::string_view text, JsonValue& out, std::string& error);

}  // namespace pelorix::cli
