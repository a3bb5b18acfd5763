/*
 * Trims, folds and quotes short texts byte by byte. shown() prepares a user's text for a message
 * and relies on utf8Length to tell which bytes above 0x7F may be copied as they are; the rest it
 * writes as escapes.
 */
#include "text.hpp"

#include <cctype>
#include <cstdio>

namespace pelorix::cli {

namespace {
constexpr std::size_t kShownBytes = 40;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Length of the valid UTF-8 sequence of 2 to 4 bytes at s[i], or 0.
std::size_t utf8Length(std::string_view s, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) n = 3;
  else if (c >= 0xF0 && c <= 0xF4) n = 4;
  else return 0;
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  // C1 control characters U+0080..U+009F are escaped as well.
  if (c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) return 0;
  return n;
}
}  // namespace

// Returns a view into the caller's characters, which must outlive it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower is defined only for unsigned char values and EOF; a negative char passed directly
  // would be outside them.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string normalized(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == ' ' || c == '-' || c == '_' || c == '\t') continue;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string shown(std::string_view text) {
  std::string out = "'";
  std::size_t i = 0;
  // Up to 48 bytes are shown whole, while 49 are cut to 40. A UTF-8 sequence that begins before
  // the limit is still copied in full.
  const std::size_t limit = text.size() > kShownBytes + 8 ? kShownBytes : text.size();
  while (i < limit) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // Doubled, so that a typed \x1B cannot be mistaken for an escaped byte.
    if (c == '\\') {
      out += "\\\\";
      ++i;
      continue;
    }
    const std::size_t n = c >= 0x80 ? utf8Length(text, i) : 0;
    if (n > 0) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", c);
    out += buf;
    ++i;
  }
  out += '\'';
  if (limit < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace pelorix::cli
