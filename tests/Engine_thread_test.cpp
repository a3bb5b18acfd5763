#include "NGCal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "Detail.h"
#include "support/samples.h"

#include "support/engine_access.h"

namespace {

using pelorix::sample::demonstrationGas;
using pelorix::sample::sameRecord;

// Spins until every participant has arrived.
void arriveAndWait(std::atomic<int>& count, int participants) {
  count.fetch_add(1);
  while (count.load() < participants) std::this_thread::yield();
}

TEST(EngineThreads, EachThreadHasItsOwnEngineAndTheSameResults) {
  NGParSTRUCT reference = demonstrationGas();
  reference.bForceUpdate = 1;
  Crit(&reference, 0.0);
  const void* mainEngine = pelorix::testing::engineState();
  ASSERT_NE(mainEngine, nullptr);

  constexpr int kThreads = 6;
  constexpr int kRounds = 2;
  std::vector<NGParSTRUCT> results(kThreads * kRounds);
  std::vector<const void*> engines(kThreads, nullptr);
  std::atomic<int> started{0}, finished{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      arriveAndWait(started, kThreads);
      // A fresh engine per thread: the first record needs no force flag.
      for (int round = 0; round < kRounds; ++round) {
        NGParSTRUCT r = demonstrationGas();
        r.bForceUpdate = round > 0;
        Crit(&r, 0.0);
        results[t * kRounds + round] = r;
      }
      engines[t] = pelorix::testing::engineState();
      // Keep every engine alive until all threads are done, so their addresses differ.
      arriveAndWait(finished, kThreads);
    });
  }
  for (std::thread& th : threads) th.join();

  for (int n = 0; n < kThreads * kRounds; ++n) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(sameRecord(results[n], reference));
    EXPECT_EQ(results[n].dCstar, reference.dCstar);
  }
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_NE(engines[t], nullptr);
    EXPECT_NE(engines[t], mainEngine);
    for (int u = 0; u < t; ++u) EXPECT_NE(engines[t], engines[u]);
  }
  // The threads leave the engine of this thread alone.
  EXPECT_EQ(pelorix::testing::engineState(), mainEngine);
}

// Threads that alternate between two gases and two states at the same time, each with its own
// engine and cache, get exactly what one thread gets for the same sequence.
TEST(EngineThreads, ConcurrentAlternatingGasesMatchOneThread) {
  NGParSTRUCT rich = demonstrationGas(4e6, 300.0);
  rich.adMixture[0] -= 0.2;
  rich.adMixture[7] += 0.1;
  rich.adMixture[3] += 0.1;
  const NGParSTRUCT inputs[] = {demonstrationGas(), rich, demonstrationGas(3e6, 280.0), rich};
  constexpr int kSteps = 4;
  auto sequence = [&](NGParSTRUCT* out) {
    for (int s = 0; s < kSteps; ++s) {
      out[s] = inputs[s];
      if (s % 2 == 0)
        Crit(&out[s], 0.0);
      else
        SOS(&out[s]);
    }
  };
  NGParSTRUCT reference[kSteps];
  NGCal_UnInit();
  sequence(reference);

  constexpr int kThreads = 4;
  std::vector<NGParSTRUCT> results(kThreads * kSteps);
  std::atomic<int> started{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      arriveAndWait(started, kThreads);
      sequence(&results[t * kSteps]);
    });
  }
  for (std::thread& th : threads) th.join();
  for (int n = 0; n < kThreads * kSteps; ++n) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(sameRecord(results[n], reference[n % kSteps]));
  }
}

}  // namespace
