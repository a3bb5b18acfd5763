// Fuzz target of the command line's value parser: "<number>[ ]<unit>" for every kind of
// value, with and without the decimal comma, and the shortest number text the outputs use.
// The first byte chooses the kind and the decimal comma, the rest is the text. Oracles:
//   units       a value that parses is a finite number (no overflow to infinity by the unit
//               factor), and a code is a whole number in the range of int;
//   round-trip  the shortest text of a finite double reads back as the same double, bit for bit;
// and the sanitizers.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/units.hpp"
#include "fuzz_support.h"

using namespace pelorix::fuzz;
using pelorix::cli::Kind;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr Kind kKinds[] = {Kind::Number,        Kind::Code, Kind::PaAbsolute, Kind::MPaAbsolute,
                             Kind::MPaStatic,     Kind::kPaDifference, Kind::K, Kind::Celsius,
                             Kind::mm,            Kind::Percent,       Kind::Velocity};
  constexpr unsigned kKindCount = sizeof kKinds / sizeof kKinds[0];
  const Kind kind = kKinds[data[0] % kKindCount];
  const bool decimalComma = (data[0] / kKindCount) % 2 == 1;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const pelorix::cli::Parsed p = pelorix::cli::parseValue(text, kind, decimalComma);
  if (p.ok() && oracleOn("units")) {
    if (!std::isfinite(p.value)) fail("units", "'" + std::string(text) + "' gave a value that is not finite");
    if (kind == Kind::Code && (p.value != std::floor(p.value) || p.value < INT_MIN || p.value > INT_MAX))
      fail("units", "'" + std::string(text) + "' gave a code that is no int");
  }

  if (size >= 9 && oracleOn("round-trip")) {
    double v;
    std::memcpy(&v, data + 1, sizeof v);
    if (std::isfinite(v)) {
      const std::string s = pelorix::cli::formatShortest(v);
      const pelorix::cli::Parsed back = pelorix::cli::parseValue(s, Kind::Number);
      if (!back.ok() || std::memcmp(&back.value, &v, sizeof v) != 0)
        fail("round-trip", "'" + s + "' does not read back as the double it came from");
    }
  }
  return 0;
}
