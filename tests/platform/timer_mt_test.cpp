// One-shot timers of the platform timer thread. Timers fire in deadline order
// on one thread, so a later "sentinel" timer proves that an earlier one did
// not fire, without timing assertions.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "pyx/condition.h"
#include "pyx/object.h"
#include "pyx/timer.h"

namespace {

class CountingTimer : public pyx::OTimer {
 public:
  explicit CountingTimer(uint32_t ms = 0) { setRemainingTime(ms / 1000, (ms % 1000) * 1000000u); }
  ~CountingTimer() override { stop(); }
  std::atomic<int> shots{0};
  pyx::OCondition fired;

 protected:
  void onShot() override {
    ++shots;
    fired.set();
  }
};

TEST(OTimer, FiresOnceAfterItsDelay) {
  CountingTimer t(5);
  EXPECT_FALSE(t.isTicking());
  t.start();
  EXPECT_TRUE(t.isTicking());
  t.fired.wait();
  CountingTimer sentinel(20);
  sentinel.start();
  sentinel.fired.wait();
  EXPECT_EQ(t.shots.load(), 1);
  EXPECT_FALSE(t.isTicking());
}

TEST(OTimer, StoppedTimerNeverFires) {
  CountingTimer t(10);
  t.start();
  t.stop();
  EXPECT_FALSE(t.isTicking());
  CountingTimer sentinel(40);
  sentinel.start();
  sentinel.fired.wait();
  EXPECT_EQ(t.shots.load(), 0);
}

TEST(OTimer, RestartReplacesTheDeadlineAndSetRemainingTimeAppliesToTheNextStart) {
  CountingTimer t(200);
  t.start();
  t.setRemainingTime(60, 0);  // takes effect only at the next start
  t.start();                  // pushes the shot a minute back
  CountingTimer sentinel(400);
  sentinel.start();
  sentinel.fired.wait();
  EXPECT_EQ(t.shots.load(), 0);
  EXPECT_TRUE(t.isTicking());
  t.setRemainingTime(0, 1000000);  // 1 ms
  t.start();
  t.fired.wait();
  EXPECT_EQ(t.shots.load(), 1);
  t.fired.reset();
  t.start();  // a fired timer can be started again
  t.fired.wait();
  EXPECT_EQ(t.shots.load(), 2);
}

// Blocks in onShot until released, to race stop() against a running shot.
class BlockingTimer : public pyx::OTimer {
 public:
  ~BlockingTimer() override { stop(); }
  pyx::OCondition entered, release;
  std::atomic<bool> finished{false};

 protected:
  void onShot() override {
    entered.set();
    release.wait();
    finished = true;
  }
};

TEST(OTimer, StopWaitsForARunningShot) {
  BlockingTimer t;
  t.start();
  t.entered.wait();
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    t.stop();
    stopped = true;
    EXPECT_TRUE(t.finished.load()) << "stop returned while onShot ran";
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(stopped.load());
  t.release.set();
  stopper.join();
  EXPECT_TRUE(stopped.load());
}

// Restarts itself from onShot a number of times, then stops itself there.
class SelfRestartingTimer : public pyx::OTimer {
 public:
  ~SelfRestartingTimer() override { stop(); }
  std::atomic<int> shots{0};
  pyx::OCondition done;

 protected:
  void onShot() override {
    if (++shots < 5) {
      start();
    } else {
      stop();  // from the timer thread: must not wait for itself
      done.set();
    }
  }
};

TEST(OTimer, OnShotMayRestartOrStopItsOwnTimer) {
  SelfRestartingTimer t;
  t.start();
  t.done.wait();
  EXPECT_EQ(t.shots.load(), 5);
  EXPECT_FALSE(t.isTicking());
}

// A counted timer that releases its own last reference when it fires.
class ReleasingTimer : public pyx::OTimer, public pyx::OReference {
 public:
  explicit ReleasingTimer(std::shared_ptr<std::atomic<int>> gone) : gone_(std::move(gone)) {}
  ~ReleasingTimer() override {
    stop();
    ++*gone_;
  }

 protected:
  void onShot() override { release(); }

 private:
  std::shared_ptr<std::atomic<int>> gone_;
};

TEST(OTimer, OnShotMayDeleteItsTimer) {
  auto gone = std::make_shared<std::atomic<int>>(0);
  constexpr int kTimers = 50;
  for (int i = 0; i < kTimers; ++i) {
    auto* t = new ReleasingTimer(gone);
    t->acquire();  // the reference the shot gives back
    t->start();
  }
  CountingTimer sentinel(30);
  sentinel.start();
  sentinel.fired.wait();
  EXPECT_EQ(gone->load(), kTimers);
}

TEST(OTimer, ManyThreadsStartStopAndDestroyTimersSafely) {
  constexpr int kThreads = 6, kRounds = 300;
  std::atomic<int> shots{0};
  class Shared : public pyx::OTimer {
   public:
    explicit Shared(std::atomic<int>& n) : n_(n) {}
    ~Shared() override { stop(); }

   protected:
    void onShot() override { ++n_; }

   private:
    std::atomic<int>& n_;
  };
  std::vector<std::thread> threads;
  for (int th = 0; th < kThreads; ++th)
    threads.emplace_back([&, th] {
      std::mt19937 rng(th);
      for (int r = 0; r < kRounds; ++r) {
        auto t = std::make_unique<Shared>(shots);
        t->setRemainingTime(0, (rng() % 200) * 1000u);  // up to 0.2 ms
        t->start();
        if (rng() % 2) std::this_thread::yield();
        if (rng() % 3 == 0) t->start();
        if (rng() % 2) t->stop();
        // destroyed here, possibly while firing
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_LE(shots.load(), kThreads * kRounds);
}

}  // namespace
