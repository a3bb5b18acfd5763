// Small text helpers shared by the readers and the messages.
#pragma once

#include <string>
#include <string_view>

namespace pelorix::cli {

// Leading and trailing blanks (space, tab, CR, LF) removed.
std::string_view trim(std::string_view s);
// ASCII lower case.
std::string lower(std::string_view s);
// Lower case without spaces, tabs, '-' and '_' ("Carbon-Dioxide" -> "carbondioxide").
std::string normalized(std::string_view s);

// A user's text quoted for a message: at most 40 bytes shown (then "..." and the full length),
// control bytes and bytes of invalid UTF-8 written as \xNN, so that no message carries a
// terminal control sequence or a megabyte of one cell.
std::string shown(std::string_view text);

}  // namespace pelorix::cli
