// SHA-256 of an input file's bytes, as the calculation reports name it.
#pragma once

#include <string>
#include <string_view>

namespace pelorix::cli {

// Lower-case hexadecimal SHA-256 of the bytes; "" when the digest could not be computed.
std::string sha256Hex(std::string_view bytes);

}  // namespace pelorix::cli
