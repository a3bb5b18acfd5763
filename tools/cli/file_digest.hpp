// SHA-256 of an input file's bytes, as the calculation reports name it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelorix::cli {

// Lower-case hexadecimal SHA-256 of the bytes; "" when the digest could not be computed.
std::string sha256Hex(std::string_view bytes);

// The same digest over bytes that arrive in parts.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void update(const char* bytes, std::size_t size);
  // Lower-case hexadecimal digest of the bytes so far; "" when it could not be computed.
  std::string hex();

 private:
  void* context_;  // EVP_MD_CTX
  bool ok_;
};

}  // namespace pelorix::cli
