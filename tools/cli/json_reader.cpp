/*
 * Reads JSON text by recursive descent into a tree of JsonValue. parseJson runs one Reader over
 * the text; value() looks at the next character and hands over to the method for that kind, and
 * object() and array() call value() again for their members. The methods share one position and
 * one line counter, and each returns false as soon as something is wrong, so the first failure
 * unwinds the whole descent with its message kept in error.
 */
#include "json_reader.hpp"

#include <cstdint>

#include "text.hpp"

namespace pelorix::cli {
namespace {

// Bounds the recursion, and so the stack, whatever the input. The outermost value has depth 0, so
// 33 arrays inside each other still pass and a value inside the innermost is refused.
constexpr int kMaxDepth = 32;

class Reader {
 public:
  explicit Reader(std::string_view t) : t_(t) {}

  bool document(JsonValue& out) {
    // A UTF-8 byte order mark is skipped at the very start; anywhere else outside a string it is
    // an error.
    if (t_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
    if (!value(out, 0)) return false;
    blanks();
    if (i_ < t_.size()) return fail("unexpected " + shown(t_.substr(i_, 1)) + " after the end of the value");
    return true;
  }
  std::string error;

 private:
  // Returns false so that callers can write "return fail(...)". The first reason stays, with the
  // line reached at that moment.
  bool fail(std::string reason) {
    if (error.empty()) error = "line " + std::to_string(line_) + ": " + reason;
    return false;
  }
  // The one place that counts lines. That is enough because string() refuses raw line ends, so no
  // token spans two lines.
  void blanks() {
    while (i_ < t_.size()) {
      const char c = t_[i_];
      if (c == '\n') ++line_;
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++i_;
    }
  }
  // Checks only the word's own length: "truex" passes here and fails at the x, in whichever caller
  // looks for a comma, a bracket or the end.
  bool literal(const char* word, JsonValue& out, JsonValue::Type type) {
    const std::string_view w(word);
    if (t_.substr(i_, w.size()) != w) return fail("not valid JSON at " + shown(t_.substr(i_, 12)));
    i_ += w.size();
    out.type = type;
    out.text = word;
    return true;
  }
  bool value(JsonValue& out, int depth) {
    blanks();
    if (i_ >= t_.size()) return fail("unexpected end of the file");
    if (depth > kMaxDepth) return fail("nested too deeply");
    const char c = t_[i_];
    if (c == '{') return object(out, depth);
    if (c == '[') return array(out, depth);
    if (c == '"') {
      out.type = JsonValue::Type::String;
      return string(out.text);
    }
    if (c == 't') return literal("true", out, JsonValue::Type::Bool);
    if (c == 'f') return literal("false", out, JsonValue::Type::Bool);
    if (c == 'n') return literal("null", out, JsonValue::Type::Null);
    if (c == '-' || (c >= '0' && c <= '9')) return number(out);
    return fail("not valid JSON at " + shown(t_.substr(i_, 12)));
  }
  bool digits() {
    const std::size_t start = i_;
    while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
    return i_ > start;
  }
  // Moves over the number's grammar and keeps the text, converting nothing, so no digit is lost
  // and no range applies. After a leading 0 no further digit is taken: "012" reads as 0, and the
  // caller then refuses the "12".
  bool number(JsonValue& out) {
    const std::size_t start = i_;
    if (t_[i_] == '-') ++i_;
    if (i_ < t_.size() && t_[i_] == '0')
      ++i_;
    else if (!digits())
      return fail("not a valid number");
    if (i_ < t_.size() && t_[i_] == '.') {
      ++i_;
      if (!digits()) return fail("not a valid number");
    }
    if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
      ++i_;
      if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
      if (!digits()) return fail("not a valid number");
    }
    out.type = JsonValue::Type::Number;
    out.text.assign(t_.substr(start, i_ - start));
    return true;
  }
  // Appends a code point as UTF-8. For U+20AC the middle branch gives E2 82 AC: the top 4 bits,
  // then 6, then 6. Callers must have sorted out surrogates before.
  static void utf8(std::string& s, std::uint32_t cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // Reads exactly four hex digits, each shifting the earlier ones up by 4 bits. The length is
  // checked first, so the loop cannot run past the text.
  bool hex4(std::uint32_t& v) {
    if (i_ + 4 > t_.size()) return fail("unfinished \\u escape");
    v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = t_[i_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
      else return fail("bad \\u escape");
    }
    return true;
  }
  bool string(std::string& s) {
    ++i_;  // opening quote
    s.clear();
    while (i_ < t_.size()) {
      const char c = t_[i_++];
      if (c == '"') return true;
      // The cast matters where char is signed: without it, bytes of 0x80 and above would be
      // negative and count as control characters. Such bytes are copied unchecked.
      if (static_cast<unsigned char>(c) < 0x20) return fail("a control character inside a string (unterminated string?)");
      if (c != '\\') {
        s += c;
        continue;
      }
      // A backslash as the last character leaves the loop and is told as an unterminated string.
      if (i_ >= t_.size()) break;
      const char e = t_[i_++];
      switch (e) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
          std::uint32_t cp = 0;
          if (!hex4(cp)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t lo = 0;
            if (t_.substr(i_, 2) != "\\u") return fail("lone surrogate in a \\u escape");
            i_ += 2;
            if (!hex4(lo)) return false;
            if (lo < 0xDC00 || lo > 0xDFFF) return fail("lone surrogate in a \\u escape");
            // Joins a surrogate pair, 10 bits from each half: D83D DE00 gives 10000 + F400 + 200 =
            // 1F600 (hex).
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return fail("lone surrogate in a \\u escape");
          }
          utf8(s, cp);
          break;
        }
        default: return fail("bad escape " + shown(std::string("\\") + e));
      }
    }
    return fail("unterminated string");
  }
  bool object(JsonValue& out, int depth) {
    out.type = JsonValue::Type::Object;
    ++i_;
    blanks();
    if (i_ < t_.size() && t_[i_] == '}') {
      ++i_;
      return true;
    }
    for (;;) {
      // Also reached after a comma, so a key must follow it and {"a":1,} is refused.
      blanks();
      if (i_ >= t_.size() || t_[i_] != '"') return fail("expected a key in double quotes");
      const std::size_t keyLine = line_;
      std::string key;
      if (!string(key)) return false;
      for (const std::string& k : out.keys)
        if (k == key) {
          line_ = keyLine;
          return fail("key " + shown(key) + " given twice");
        }
      blanks();
      if (i_ >= t_.size() || t_[i_] != ':') return fail("expected ':' after the key " + shown(key));
      ++i_;
      JsonValue v;
      if (!value(v, depth + 1)) return false;
      // The three lists grow together, and only once the value is read, so one index serves key,
      // line and value.
      out.keys.push_back(std::move(key));
      out.lines.push_back(keyLine);
      out.items.push_back(std::move(v));
      blanks();
      if (i_ < t_.size() && t_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < t_.size() && t_[i_] == '}') {
        ++i_;
        return true;
      }
      return fail("expected ',' or '}'");
    }
  }
  bool array(JsonValue& out, int depth) {
    out.type = JsonValue::Type::Array;
    ++i_;
    blanks();
    if (i_ < t_.size() && t_[i_] == ']') {
      ++i_;
      return true;
    }
    for (;;) {
      JsonValue v;
      if (!value(v, depth + 1)) return false;
      out.items.push_back(std::move(v));
      blanks();
      if (i_ < t_.size() && t_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < t_.size() && t_[i_] == ']') {
        ++i_;
        return true;
      }
      return fail("expected ',' or ']'");
    }
  }

  // Borrowed, so the text must outlive the reader. i_ never passes its size, which substr needs in
  // order not to throw.
  std::string_view t_;
  std::size_t i_ = 0;
  std::size_t line_ = 1;
};

}  // namespace

// Sets error on failure only; out is then partly filled and not meant for use.
bool parseJson(std::string_view text, JsonValue& out, std::string& error) {
  Reader r(text);
  out = JsonValue{};
  if (r.document(out)) return true;
  error = r.error;
  return false;
}

}  // namespace pelorix::cli
