// Mutexes, manual-reset conditions, semaphores, the blocking queue and the
// atomic counters.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "pyx/condition.h"
#include "pyx/interlocked.h"
#include "pyx/mutex.h"
#include "pyx/queue.h"
#include "pyx/semaphore.h"

namespace {

TEST(OMutex, IsRecursiveAndExcludesOtherThreads) {
  pyx::OMutex m;
  pyx::OGuard outer(m);
  {
    pyx::OGuard inner(&m);
    // This is the third acquisition by one thread. The guards undo theirs by themselves, but this
    // one needs the explicit release.
    EXPECT_TRUE(m.tryToAcquire());
    m.release();
  }
  bool otherGot = true;
  // Only the outer guard still holds the mutex here, so the failure also shows that leaving the
  // inner scope did not free it. otherGot starts as true so that only a real refusal can pass.
  std::thread other([&] { otherGot = m.tryToAcquire(); });
  other.join();
  EXPECT_FALSE(otherGot);
}

TEST(OMutex, GlobalMutexIsOneRecursiveObject) {
  pyx::OMutex* g = pyx::OMutex::getGlobalMutex();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g, pyx::OMutex::getGlobalMutex());
  // The second guard would hang here if the global mutex were not recursive.
  pyx::OGuard a(g);
  pyx::OGuard b(g);
}

// The counter is a plain int, so only the mutex prevents lost updates: 8 threads times 2000 rounds
// must give exactly 16000.
TEST(OMutex, GuardsACounterAcrossThreads) {
  pyx::OMutex m;
  int counter = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 2000; ++k) {
        pyx::OGuard g(m);
        pyx::OGuard again(m);
        ++counter;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 16000);
}

TEST(OCondition, IsAManualResetEvent) {
  pyx::OCondition c;
  EXPECT_FALSE(c.check());
  c.set();
  c.wait();  // open: returns at once, and stays open
  c.wait();
  EXPECT_TRUE(c.check());
  c.reset();
  EXPECT_FALSE(c.check());

  // One set releases every waiter.
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 6; ++i)
    waiters.emplace_back([&] {
      c.wait();
      ++released;
    });
  // Gives the waiters time to reach wait. A thread that starts late cannot break the check,
  // because the condition is still closed.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(released.load(), 0);
  c.set();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released.load(), 6);
}

TEST(OSemaphore, CountsReleasesAndBlocksAtZero) {
  pyx::OSemaphore s(2);
  EXPECT_TRUE(s.tryToAcquire());
  EXPECT_TRUE(s.tryToAcquire());
  EXPECT_FALSE(s.tryToAcquire());
  std::atomic<bool> got{false};
  std::thread taker([&] {
    s.acquire();
    got = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(got.load());
  s.release();
  taker.join();
  EXPECT_TRUE(got.load());
  // The single release was used up by the taker, so the count is back at zero.
  EXPECT_FALSE(s.tryToAcquire());
}

TEST(OQueue, FirstInFirstOutAndTryGet) {
  pyx::OQueue<int> q;
  int out = -1;
  EXPECT_TRUE(q.isEmpty());
  EXPECT_FALSE(q.tryGetHead(out));
  for (int i = 0; i < 5; ++i) q.addTail(i);
  EXPECT_EQ(q.getSize(), 5u);
  // getHead removes what it returns: 0, 1 and 2 leave in order through both getters, and 3 and 4
  // remain for the final size of 2.
  EXPECT_EQ(q.getHead(), 0);
  ASSERT_TRUE(q.tryGetHead(out));
  EXPECT_EQ(out, 1);
  EXPECT_EQ(q.getHead(), 2);
  EXPECT_EQ(q.getSize(), 2u);
}

TEST(OQueue, ConsumersBlockUntilProducersDeliverEverything) {
  pyx::OQueue<std::unique_ptr<int>> q;  // move-only entries
  constexpr int kProducers = 4, kConsumers = 3, kEach = 500;
  std::atomic<long> sum{0};
  std::vector<std::thread> consumers;
  for (int c = 0; c < kConsumers; ++c)
    consumers.emplace_back([&] {
      for (;;) {
        std::unique_ptr<int> v = q.getHead();
        if (!v) return;  // the stop entry
        sum += *v;
      }
    });
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.emplace_back([&] {
      for (int i = 1; i <= kEach; ++i) q.addTail(std::make_unique<int>(i));
    });
  for (auto& t : producers) t.join();
  // One null entry ends one consumer. They are queued only after all producers have joined, so in
  // first-in-first-out order no number can be left behind them.
  for (int c = 0; c < kConsumers; ++c) q.addTail(nullptr);
  for (auto& t : consumers) t.join();
  // Each producer adds 1 to 500, which is 125250, so four of them give 501000.
  EXPECT_EQ(sum.load(), static_cast<long>(kProducers) * kEach * (kEach + 1) / 2);
  EXPECT_TRUE(q.isEmpty());
}

TEST(InterlockedCount, AnswersTheNewValueUnderContention) {
  int32_t count = 0;
  EXPECT_EQ(wpk_incrementInterlockedCount(&count), 1);
  EXPECT_EQ(wpk_decrementInterlockedCount(&count), 0);
  EXPECT_EQ(wpk_decrementInterlockedCount(&count), -1);
  // Brings the count from -1 back to 0, which the checks below rely on.
  wpk_incrementInterlockedCount(&count);
  std::atomic<int> zeros{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 5000; ++k) {
        wpk_incrementInterlockedCount(&count);
        // A thread decrements only after its own increment, so the result cannot drop below 0
        // unless an update was lost. Despite its name, zeros counts negative answers.
        if (wpk_decrementInterlockedCount(&count) < 0) ++zeros;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(count, 0);
  EXPECT_EQ(zeros.load(), 0);
}

}  // namespace
