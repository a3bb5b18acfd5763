// The row pool of the batch command and the Python package: every row once, rows written in
// order, and a failure of a row or of the writer raised without a hang.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "inputs/row_pool.h"

namespace {

using pelorix::inputs::forEachRow;
using pelorix::inputs::forEachRowInOrder;
using pelorix::inputs::rowThreads;

TEST(RowPool, ThreadsClampedToTheRows) {
  EXPECT_EQ(rowThreads(10, 4), 4u);
  EXPECT_EQ(rowThreads(3, 8), 3u);
  EXPECT_EQ(rowThreads(0, 8), 1u);
  EXPECT_GE(rowThreads(1000, 0), 1u);
}

TEST(RowPool, EveryRowOnceAndInOrder) {
  const struct {
    std::size_t rows;
    unsigned threads;
    std::size_t chunk;
  } cases[] = {{0, 4, 1}, {1, 4, 16}, {37, 1, 1}, {37, 3, 1}, {500, 8, 16}, {500, 8, 0}, {64, 64, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.threads << " threads, chunk " << c.chunk);
    std::vector<std::atomic<int>> seen(c.rows);
    forEachRow(c.rows, c.threads, c.chunk, [&](std::size_t i) { seen[i].fetch_add(1); });
    for (std::size_t i = 0; i < c.rows; ++i) EXPECT_EQ(seen[i].load(), 1) << i;

    std::vector<std::atomic<int>> computed(c.rows);
    std::vector<std::size_t> written;
    bool writtenBeforeComputed = false;
    forEachRowInOrder(
        c.rows, c.threads, c.chunk, [&](std::size_t i) { computed[i].fetch_add(1); },
        [&](std::size_t i) {
          writtenBeforeComputed |= computed[i].load() != 1;
          written.push_back(i);
        });
    EXPECT_FALSE(writtenBeforeComputed);
    ASSERT_EQ(written.size(), c.rows);
    for (std::size_t i = 0; i < c.rows; ++i) EXPECT_EQ(written[i], i);
  }
}

TEST(RowPool, FailureOfARowOrOfTheWriterIsRaised) {
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    // Rows started after the failure are counted; each takes 0.1 ms, so that a pool that went
    // on would start hundreds of them while one that stops starts a few at most (a thread
    // descheduled for milliseconds on a loaded machine included).
    std::atomic<bool> failed{false};
    std::atomic<std::size_t> after{0};
    const auto failing = [&](std::size_t i) {
      if (i == 40) {
        failed = true;
        throw std::runtime_error("row 40");
      }
      if (failed) after.fetch_add(1);
      if (i > 40) std::this_thread::sleep_for(std::chrono::microseconds(100));
    };
    EXPECT_THROW(forEachRow(1000, threads, 1, failing), std::runtime_error);
    EXPECT_LT(after.load(), 500u) << "the rows went on after the failure";
    failed = false;

    std::size_t lastWritten = 0;
    EXPECT_THROW(forEachRowInOrder(1000, threads, 1, failing, [&](std::size_t i) { lastWritten = i; }),
                 std::runtime_error);
    EXPECT_LT(lastWritten, 40u);

    EXPECT_THROW(forEachRowInOrder(
                     1000, threads, 2, [](std::size_t) {},
                     [](std::size_t i) {
                       if (i == 7) throw std::logic_error("writer");
                     }),
                 std::logic_error);
  }
}

}  // namespace
