// Input read in chunks of whole lines: a CSV file of any length passes through a buffer of a
// few blocks. A line ends at LF, CR LF or CR, as the CSV reader has it.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>

#include "file_digest.hpp"

namespace pelorix::cli {

class LineChunks {
 public:
  // Reads the open descriptor `fd` (not closed here); every byte read goes into `digest` too,
  // when one is given.
  explicit LineChunks(int fd, Sha256* digest = nullptr) : fd_(fd), digest_(digest) {}
  // The next lines, at least `minBytes` of them unless the input ends first (the last line of
  // the input may lack its line end). False at the end of the input, on a read error (see
  // error()) and when `stop()` answers true while a read waits.
  template <class Stop>
  bool next(std::size_t minBytes, std::string& text, const Stop& stop) {
    text.clear();
    while (!eof_ && !(pending_.size() >= minBytes && lineEnd() != std::string::npos)) {
      if (!fill() && error_ == EINTR && stop()) return false;
    }
    if (pending_.empty()) return false;
    const std::size_t end = eof_ ? pending_.size() : lineEnd();
    if (end == pending_.size()) {
      text.swap(pending_);
      pending_.clear();
    } else {
      text.assign(pending_, 0, end);
      pending_.erase(0, end);
    }
    return true;
  }
  // The error number of a failed read, 0 for none (EINTR: interrupted by a signal).
  int error() const { return error_; }
  // Bytes read so far.
  std::size_t bytesRead() const { return read_; }

 private:
  bool fill();
  // One past the last line end that is surely whole; npos for none. A CR that ends the buffer
  // may be the first half of a CR LF.
  std::size_t lineEnd() const;

  int fd_;
  Sha256* digest_;
  std::string pending_;
  bool eof_ = false;
  int error_ = 0;
  std::size_t read_ = 0;
};

}  // namespace pelorix::cli
