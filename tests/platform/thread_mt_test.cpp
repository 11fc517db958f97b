// Threads, per-thread data and the job cancel mark.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <vector>

#include "pyx/condition.h"
#include "pyx/jobcancel.h"
#include "pyx/thread.h"
#include "pyx/threaddata.h"

namespace {

// Counts its turns until terminated; waits on its condition between turns.
class LoopThread : public pyx::OThread {
 public:
  // Atomic because the thread increments it while the test thread may read it.
  std::atomic<int> turns{0};
  pyx::OCondition wake;
  // Set after the turn is counted, so whoever has waited on it finds turns at 1 or more.
  pyx::OCondition started;
  TThreadIdentifier seenId = 0;

 protected:
  void run() override {
    seenId = getCurrentIdentifier();
    while (schedule()) {
      ++turns;
      started.set();
      wake.wait();
      // Reset after the wait, so that the next turn blocks again instead of spinning on a
      // condition that is still set.
      wake.reset();
    }
  }
};

TEST(OThread, TerminateWakeJoinEndsTheRunLoop) {
  LoopThread t;
  EXPECT_EQ(t.getIdentifier(), 0u);
  ASSERT_TRUE(t.create());
  EXPECT_FALSE(t.create()) << "already running";
  t.started.wait();
  EXPECT_TRUE(t.isRunning());
  // terminate() comes before the wake. In the other order the thread could pass schedule() once
  // more and block in wake.wait() again, and join() would hang.
  t.terminate();
  t.wake.set();
  t.join();
  EXPECT_FALSE(t.isRunning());
  EXPECT_GE(t.turns.load(), 1);
  EXPECT_EQ(t.seenId, t.getIdentifier());
  EXPECT_NE(t.seenId, pyx::OThread::getCurrentIdentifier());
  t.join();  // a second join returns at once
}

TEST(OThread, CanBeCreatedAgainAfterJoin) {
  LoopThread t;
  for (int round = 0; round < 3; ++round) {
    // The condition is still set from the round before. Without the reset the wait below would
    // return before the new thread has taken its first turn.
    t.started.reset();
    ASSERT_TRUE(t.create());
    t.started.wait();
    EXPECT_TRUE(t.schedule()) << "create clears an earlier terminate";
    t.terminate();
    t.wake.set();
    t.join();
  }
}

// Deletes itself when its run ends; tells the test through a flag it owns.
class SelfDeletingThread : public pyx::OThread {
 public:
  // The condition is shared because the test may wake and drop its own pointer while set() is
  // still running in the destructor.
  explicit SelfDeletingThread(std::shared_ptr<pyx::OCondition> gone) : gone_(std::move(gone)) {}
  ~SelfDeletingThread() override { gone_->set(); }

 protected:
  void run() override { join(); }  // a self-join returns at once
  void onTerminated() override { delete this; }

 private:
  std::shared_ptr<pyx::OCondition> gone_;
};

TEST(OThread, ThreadMayDeleteItselfWhenItEnds) {
  for (int i = 0; i < 20; ++i) {
    auto gone = std::make_shared<pyx::OCondition>();
    // After create() the object may already be gone, so t must not be touched again.
    auto* t = new SelfDeletingThread(gone);
    ASSERT_TRUE(t->create());
    gone->wait();  // the leak checker sees whether the object went
  }
}

TEST(OThread, IdentifiersDifferPerThreadAndStayStable) {
  constexpr int kThreads = 8;
  // Sized up front: each thread writes its own element, so no lock is needed.
  std::vector<pyx::OThread::TThreadIdentifier> ids(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&ids, i] {
      ids[i] = pyx::OThread::getCurrentIdentifier();
      EXPECT_EQ(ids[i], pyx::OThread::getCurrentIdentifier());
    });
  for (auto& t : threads) t.join();
  std::set<pyx::OThread::TThreadIdentifier> distinct(ids.begin(), ids.end());
  distinct.insert(pyx::OThread::getCurrentIdentifier());
  // Eight threads and the test thread make 9 distinct values. Threads that have ended but are not
  // yet joined count too.
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads + 1));
  EXPECT_EQ(distinct.count(0), 0u);
}

TEST(OThreadData, EachThreadSeesOnlyItsOwnValue) {
  pyx::OThreadData slot;
  int mine = 1;
  ASSERT_TRUE(slot.setData(&mine));
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      // A new thread starts with null, although the test thread has already stored &mine.
      if (slot.getData() != nullptr) ++failures;
      int local = 0;
      slot.setData(&local);
      if (slot.getData() != &local) ++failures;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(slot.getData(), &mine);
}

TEST(JobCancel, ScopeMarksOnlyItsThread) {
  EXPECT_FALSE(CxJobCanceled());
  std::atomic<bool> canceled{false};
  {
    pyx::OJobCancelScope scope(canceled);
    EXPECT_FALSE(CxJobCanceled());
    canceled = true;
    EXPECT_TRUE(CxJobCanceled());
    std::thread other([] { EXPECT_FALSE(CxJobCanceled()); });
    other.join();
    std::atomic<bool> inner{false};
    {
      // The inner scope hides the outer mark, which is already true. Its end brings the outer one
      // back.
      pyx::OJobCancelScope nested(inner);
      EXPECT_FALSE(CxJobCanceled());
    }
    EXPECT_TRUE(CxJobCanceled());
  }
  EXPECT_FALSE(CxJobCanceled());
}

}  // namespace
