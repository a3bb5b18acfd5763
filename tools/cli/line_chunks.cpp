/*
 * Refills the buffer behind LineChunks::next and finds where its whole lines end. fill() appends
 * one block per call and feeds the same bytes to the digest.
 */
#include "line_chunks.hpp"

#include <unistd.h>

#include <cerrno>

namespace pelorix::cli {

bool LineChunks::fill() {
  constexpr std::size_t kBlock = 1 << 16;
  const std::size_t had = pending_.size();
  pending_.resize(had + kBlock);
  const ssize_t n = ::read(fd_, pending_.data() + had, kBlock);
  if (n < 0) {
    // Takes back the room made for the block, so pending_ holds only bytes really read.
    pending_.resize(had);
    error_ = errno;
    if (error_ != EINTR) eof_ = true;  // nothing more can be read
    return false;
  }
  error_ = 0;
  pending_.resize(had + static_cast<std::size_t>(n));
  if (n == 0) eof_ = true;
  if (digest_ && n > 0) digest_->update(pending_.data() + had, static_cast<std::size_t>(n));
  read_ += static_cast<std::size_t>(n);
  return true;
}

std::size_t LineChunks::lineEnd() const {
  if (pending_.empty()) return std::string::npos;
  std::size_t last = pending_.size() - 1;
  if (pending_[last] == '\r') {
    // With "a\r" alone the answer must wait for more input; with "a\nb\r" it is 2, behind the line
    // feed.
    if (last == 0) return std::string::npos;
    --last;
  }
  const std::size_t p = pending_.find_last_of("\r\n", last);
  return p == std::string::npos ? p : p + 1;
}

}  // namespace pelorix::cli
