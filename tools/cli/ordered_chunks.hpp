// Chunks of rows computed on a few threads and handed back in the order they were given, with
// a bounded number of chunks between the reader and the writer: memory stays that of the
// window, whatever the length of the input.
//
//   OrderedChunks<Chunk> chunks(threads, window, compute, atThreadEnd);
//   while (...) {
//     while (!chunks.full() && read(chunk)) chunks.push(std::move(chunk));
//     write(chunks.front());   // computed by now (the calling thread helps while it waits)
//     chunks.pop();
//   }
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace pelorix::cli {

template <class Chunk>
class OrderedChunks {
 public:
  // `threads` computing threads, the calling thread among them; at most `window` chunks given
  // and not yet popped. `atThreadEnd` runs on each worker before it ends (its engine's release).
  OrderedChunks(unsigned threads, std::size_t window, std::function<void(Chunk&)> compute,
                std::function<void()> atThreadEnd = {})
      : threads_(threads ? threads : 1),
        window_(window ? window : 1),
        compute_(std::move(compute)),
        atThreadEnd_(std::move(atThreadEnd)) {}
  ~OrderedChunks() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  OrderedChunks(const OrderedChunks&) = delete;
  OrderedChunks& operator=(const OrderedChunks&) = delete;

  bool full() const { return entries_.size() >= window_; }
  bool empty() const { return entries_.empty(); }

  void push(Chunk chunk) {
    auto entry = std::make_unique<Entry>();
    entry->chunk = std::move(chunk);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(entry.get());
      entries_.push_back(std::move(entry));
    }
    work_.notify_one();
    if (workers_.size() + 1 < threads_) startWorker();
  }

  // The oldest chunk, once computed; the calling thread computes waiting chunks meanwhile.
  // Rethrows the first exception of a computation.
  Chunk& front() {
    Entry& e = *entries_.front();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (failure_) std::rethrow_exception(failure_);
      if (e.done) return e.chunk;
      if (!queue_.empty()) {
        Entry* next = queue_.front();
        queue_.pop_front();
        lock.unlock();
        run(*next);
        lock.lock();
        continue;
      }
      done_.wait(lock, [&] { return e.done || !queue_.empty() || failure_; });
    }
  }

  void pop() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.pop_front();
  }

  // The threads that computed chunks, the calling one included.
  unsigned threadsUsed() const { return static_cast<unsigned>(workers_.size()) + 1; }

 private:
  struct Entry {
    Chunk chunk;
    bool done = false;  // guarded by mutex_
  };

  void run(Entry& e) {
    try {
      compute_(e.chunk);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      e.done = true;
    }
    done_.notify_all();
  }

  void startWorker() {
    try {
      workers_.emplace_back([this] {
        for (;;) {
          Entry* e = nullptr;
          {
            std::unique_lock<std::mutex> lock(mutex_);
            work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) break;
            e = queue_.front();
            queue_.pop_front();
          }
          run(*e);
        }
        if (atThreadEnd_) atThreadEnd_();
      });
    } catch (const std::system_error&) {
      // a thread the system refuses: the others (and the calling thread) compute its chunks
    }
  }

  const unsigned threads_;
  const std::size_t window_;
  std::function<void(Chunk&)> compute_;
  std::function<void()> atThreadEnd_;
  std::deque<std::unique_ptr<Entry>> entries_;  // given, not popped; in order
  std::deque<Entry*> queue_;                    // given, not taken by a thread
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::exception_ptr failure_;
  bool stopping_ = false;
};

}  // namespace pelorix::cli
