// GBK bytes of UTF-8 text (glibc iconv), for comparing with what the library writes.
#ifndef PELORIX_TESTS_SUPPORT_GBK_H
#define PELORIX_TESTS_SUPPORT_GBK_H

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace pelorix::sample {

inline std::string gbk(const std::string& utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "no UTF-8 to GBK converter";
    return {};
  }
  std::string in = utf8;
  std::string out(in.size() * 2 + 1, '\0');
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
    ADD_FAILURE() << "cannot convert " << utf8;
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace pelorix::sample

#endif  // PELORIX_TESTS_SUPPORT_GBK_H
