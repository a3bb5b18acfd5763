// One pool of threads for rows of calculations, for every front end that computes many rows
// (the batch command of the pelorix program, the Python package).
//
// It lives beside the input checks rather than with one front end because what it must get
// right is the library's: each thread has its own calculation engine (released when the thread
// ends), and the rows' values must not depend on the threads. It is a header of templates over
// the standard library (std::thread), compiled into its callers; the library's objects do not
// contain it.
//
//   forEachRow(rows, threads, chunk, [&](std::size_t i) { ... row i ... });
//   forEachRowInOrder(rows, threads, chunk, compute, [&](std::size_t i) { ... write row i ... });
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace pelorix::inputs {

// Threads for `rows` rows when `requested` are asked for (0: one per core): at least one, at
// most one a row.
inline unsigned rowThreads(std::size_t rows, unsigned requested) {
  unsigned n = requested ? requested : std::thread::hardware_concurrency();
  if (n == 0) n = 1;
  if (n > rows) n = rows ? static_cast<unsigned>(rows) : 1;
  return n;
}

namespace detail {

// Rows handed out in chunks to the calling thread and `threads - 1` workers. The first
// exception of a row stops the handing out; it is kept for the calling thread.
class RowShare {
 public:
  RowShare(std::size_t rows, std::size_t chunk) : rows_(rows), chunk_(chunk ? chunk : 1), done_(rows) {
    for (auto& d : done_) d.store(false, std::memory_order_relaxed);
  }
  // Computes the next chunk; false when no row is left (or a row failed).
  template <class Body>
  bool work(const Body& body) {
    const std::size_t begin = next_.fetch_add(chunk_);
    if (begin >= rows_) return false;
    const std::size_t end = std::min(rows_, begin + chunk_);
    try {
      for (std::size_t i = begin; i < end; ++i) {
        body(i);
        finished(i);
      }
    } catch (...) {
      fail(std::current_exception());
      return false;
    }
    return true;
  }
  bool done(std::size_t i) const { return done_[i].load(std::memory_order_acquire); }
  // Waits until row i is computed or a row failed; true for the former.
  bool wait(std::size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return done(i) || failed_; });
    return done(i);
  }
  void rethrow() {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  void finished(std::size_t i) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_[i].store(true, std::memory_order_release);
    }
    ready_.notify_all();
  }
  void fail(std::exception_ptr e) {
    next_.store(rows_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_) failure_ = e;
      failed_ = true;
    }
    ready_.notify_all();
  }

  const std::size_t rows_, chunk_;
  std::atomic<std::size_t> next_{0};
  std::vector<std::atomic<bool>> done_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::exception_ptr failure_;
  bool failed_ = false;
};

// Starts up to `count` workers that compute chunks until none is left, each releasing its
// engine at the end. A thread the system refuses leaves its rows to the others.
template <class Body>
std::vector<std::thread> startWorkers(unsigned count, RowShare& share, const Body& body) {
  std::vector<std::thread> workers;
  workers.reserve(count);
  for (unsigned t = 0; t < count; ++t) {
    try {
      workers.emplace_back([&share, &body] {
        while (share.work(body)) {
        }
      });
    } catch (const std::system_error&) {
      break;
    }
  }
  return workers;
}

inline void join(std::vector<std::thread>& workers) {
  for (std::thread& t : workers) t.join();
}

}  // namespace detail

// Calls body(row) for every row in [0, rows) on `threads` threads (0: one per core), the
// calling thread among them, `chunk` rows at a time. The engine of the calling thread is the
// caller's. An exception of a row (out of memory) stops the rows and is rethrown once all
// threads are done.
template <class Body>
void forEachRow(std::size_t rows, unsigned threads, std::size_t chunk, const Body& body) {
  const unsigned n = rowThreads(rows, threads);
  detail::RowShare share(rows, chunk);
  std::vector<std::thread> workers = detail::startWorkers(n - 1, share, body);
  while (share.work(body)) {
  }
  detail::join(workers);
  share.rethrow();
}

// As forEachRow, and calls inOrder(row) in the calling thread for rows 0, 1, 2 … in turn, each
// as soon as it is computed: the calling thread writes the rows out while the others compute,
// and computes a chunk itself when the next row is not ready. An exception of `inOrder` is
// rethrown as well, once the workers are done.
template <class Body, class InOrder>
void forEachRowInOrder(std::size_t rows, unsigned threads, std::size_t chunk, const Body& body,
                       const InOrder& inOrder) {
  const unsigned n = rowThreads(rows, threads);
  detail::RowShare share(rows, chunk);
  std::vector<std::thread> workers = detail::startWorkers(n - 1, share, body);
  std::exception_ptr failure;
  try {
    for (std::size_t i = 0; i < rows; ++i) {
      while (!share.done(i) && share.work(body)) {
      }
      if (!share.wait(i)) break;  // a row failed
      inOrder(i);
    }
  } catch (...) {
    failure = std::current_exception();
    while (share.work([](std::size_t) {})) {  // the rows not handed out yet are skipped
    }
  }
  detail::join(workers);
  share.rethrow();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace pelorix::inputs
