// The main-thread junction and the deferred link.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/mainloopthread.h"
#include "client/vintujunction.h"

namespace {

using Id = pyx::OThread::TThreadIdentifier;

// Polls `done` for at most ten seconds.
template <class F>
void WaitUntil(F done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    // A failed ASSERT returns from WaitUntil only, so the calling test goes on with its clean-up
    // and its joins.
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "condition not reached in time";
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

// The fields are plain, not atomic: a test may read them only once Exec has returned or the
// calling thread has been joined.
class RecordingJunction : public CxVintuJunction {
 public:
  int calls = 0;
  Id thread = 0;
  int throws = 0;
  pyx::OBaseException unowned{"owned by nobody"};

 protected:
  void DoCall() override {
    ++calls;
    thread = pyx::OThread::getCurrentIdentifier();
    if (throws == 1) pyxThrow(new pyx::OBaseException("from the main thread"));
    if (throws == 2) throw std::runtime_error("from the main thread");
    if (throws == 3) throw &unowned;  // no thread engulfed it
  }
};

TEST(VintuJunction, OnTheMainThreadTheCallIsMadeAtOnce) {
  Application app;
  RecordingJunction j;
  j.Exec();
  EXPECT_EQ(j.calls, 1);
  EXPECT_EQ(j.thread, pyx::OThread::getCurrentIdentifier());
  EXPECT_EQ(Application::GetUserEventCount(), 0u) << "nothing posted";
}

TEST(VintuJunction, FromAnotherThreadTheCallRunsOnTheMainThreadAndTheCallerWaits) {
  Application app;
  MainLoopThread loop(app);
  std::vector<std::thread> callers;
  std::atomic<int> done{0};
  for (int i = 0; i < 4; ++i)
    callers.emplace_back([&] {
      for (int k = 0; k < 25; ++k) {
        // The junction lives on the caller's stack for one round, so Exec may return only after
        // the main thread has finished with it. 4 threads of 25 rounds give the 100 counted below.
        RecordingJunction j;
        j.Exec();
        EXPECT_EQ(j.calls, 1);
        EXPECT_EQ(j.thread, loop.GetIdentifier());
        ++done;
      }
    });
  for (auto& c : callers) c.join();
  EXPECT_EQ(done.load(), 100);
}

TEST(VintuJunction, AnExceptionOfTheCallReachesTheWaitingCaller) {
  Application app;
  MainLoopThread loop(app);
  std::thread caller([] {
    RecordingJunction platform;
    platform.throws = 1;
    bool caught = false;
    try {
      platform.Exec();
    } catch (pyx::OBaseException* e) {
      // Salvaging hands the heap exception to the unique_ptr, which frees it; a null result would
      // mean that this thread does not own it.
      std::unique_ptr<pyx::OBaseException> owned = pyxSalvageException(e);
      ASSERT_TRUE(owned) << "re-engulfed in the caller's thread";
      EXPECT_EQ(owned->what(), "from the main thread");
      caught = true;
    }
    EXPECT_TRUE(caught);
    RecordingJunction other;
    other.throws = 2;
    EXPECT_THROW(other.Exec(), std::runtime_error);
    // A pointer no thread owns still fails the call; nobody may take it over.
    RecordingJunction stray;
    stray.throws = 3;
    bool strayCaught = false;
    try {
      stray.Exec();
    } catch (pyx::OBaseException* e) {
      // The same address shows that the pointer itself crosses the threads, not a copy. The empty
      // salvage result keeps a unique_ptr from deleting what is a member of stray.
      EXPECT_EQ(e, &stray.unowned);
      EXPECT_FALSE(pyxSalvageException(e));
      strayCaught = true;
    }
    EXPECT_TRUE(strayCaught);
  });
  caller.join();
}

TEST(VintuJunction, WithoutAnApplicationTheCallIsMadeInTheCallingThread) {
  // Holds only if each Application made by an earlier test is gone by now.
  ASSERT_EQ(GetpApp(), nullptr);
  RecordingJunction j;
  std::thread caller([&] { j.Exec(); });
  caller.join();
  EXPECT_EQ(j.calls, 1);
}

TEST(VintuJunction, ShutDownWithACallPendingReleasesTheCaller) {
  // Both are declared outside the block, so they outlive the Application whose destruction makes
  // the call.
  RecordingJunction j;
  std::thread caller;
  {
    Application app;  // its loop never runs
    caller = std::thread([&] { j.Exec(); });
    // Leaving the block before the event is posted could let Exec find no Application and make the
    // call in its own thread, so the pending case would go untested.
    WaitUntil([] { return Application::GetUserEventCount() == 1; });
  }
  caller.join();
  EXPECT_EQ(j.calls, 1);
  EXPECT_EQ(j.thread, pyx::OThread::getCurrentIdentifier()) << "run by the destroying thread";
}

// Records the calls a link makes.
struct Target {
  std::vector<long> calls;
  std::vector<Id> threads;
  long OnCall(void* argument) {
    calls.push_back(reinterpret_cast<long>(argument));
    threads.push_back(pyx::OThread::getCurrentIdentifier());
    return 0;
  }
  // The link calls back into this object, so a Target must outlive its links; the tests declare it
  // first.
  Link link() { return Link::Create<&Target::OnCall>(this); }
};

void* arg(long n) { return reinterpret_cast<void*>(n); }

TEST(AsynchronLink, PendingCallsCollapseToTheLatestArgument) {
  Application app;
  pyx::OMutex mutex;
  Target t;
  CxAsynchronLink link(t.link(), mutex);
  link.Call(arg(1));
  link.Call(arg(2));
  EXPECT_TRUE(link.IsPending());
  EXPECT_TRUE(t.calls.empty()) << "Call returns at once";
  EXPECT_EQ(Application::GetUserEventCount(), 1u);
  app.Yield();
  EXPECT_EQ(t.calls, (std::vector<long>{2}));
  EXPECT_FALSE(link.IsPending());
  app.Yield();
  EXPECT_EQ(t.calls.size(), 1u);
}

TEST(AsynchronLink, TimerCallReplacesAPostedEventAndBackAgain) {
  Application app;
  pyx::OMutex mutex;
  Target t;
  CxAsynchronLink link(t.link(), mutex);
  link.Call(arg(1));
  // The last argument picks the timer (1) or the posted event (0, as in the useTimer loops below);
  // the one before it is the time-out.
  link.Call(arg(2), 0, 1);
  EXPECT_EQ(Application::GetUserEventCount(), 0u) << "the posted event was removed";
  app.Yield();
  EXPECT_EQ(t.calls, (std::vector<long>{2})) << "a time-out 0 timer runs at the next turn";
  link.Call(arg(3), 0, 1);
  link.Call(arg(4));
  // Two turns give a leftover timer for 3 the chance to fire; only 4 may arrive.
  app.Yield();
  app.Yield();
  EXPECT_EQ(t.calls, (std::vector<long>{2, 4}));
}

TEST(AsynchronLink, ClearForceAndLinksWithoutFunction) {
  Application app;
  pyx::OMutex mutex;
  Target t;
  CxAsynchronLink link(t.link(), mutex);
  link.Call(arg(1));
  link.ClearPendingCall();
  link.ForcePendingCall();
  app.Yield();
  EXPECT_TRUE(t.calls.empty());

  link.Call(arg(5), 0, 1);
  std::thread other([&] { link.ForcePendingCall(); });
  other.join();
  ASSERT_EQ(t.calls, (std::vector<long>{5}));
  EXPECT_NE(t.threads[0], pyx::OThread::getCurrentIdentifier()) << "forced in the calling thread";
  app.Yield();
  EXPECT_EQ(t.calls.size(), 1u);

  CxAsynchronLink inert(Link(), mutex);
  inert.Call(arg(9));
  EXPECT_FALSE(inert.IsPending());
}

struct SelfDeleting {
  CxAsynchronLink* link = nullptr;
  int calls = 0;
  long OnCall(void*) {
    ++calls;
    EXPECT_TRUE(link->IsInCall());
    // IsInCall has to be asked before the delete. From here on only members of SelfDeleting are
    // touched, not the link.
    delete link;
    link = nullptr;
    return 0;
  }
};

TEST(AsynchronLink, TheLinksFunctionMayDeleteTheLink) {
  Application app;
  pyx::OMutex mutex;
  // Round 0 goes through a posted event, round 1 through a timer, as each way of delivery has to
  // survive the delete.
  for (int useTimer = 0; useTimer < 2; ++useTimer) {
    SelfDeleting s;
    s.link = new CxAsynchronLink(Link::Create<&SelfDeleting::OnCall>(&s), mutex);
    s.link->Call(nullptr, 0, static_cast<unsigned char>(useTimer));
    app.Yield();
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(s.link, nullptr);
  }
}

TEST(AsynchronLink, DestroyingALinkDropsItsPendingCall) {
  Application app;
  pyx::OMutex mutex;
  Target t;
  for (int useTimer = 0; useTimer < 2; ++useTimer) {
    auto* link = new CxAsynchronLink(t.link(), mutex);
    link->Call(arg(1), 0, static_cast<unsigned char>(useTimer));
    delete link;
    app.Yield();
    app.Yield();
  }
  EXPECT_TRUE(t.calls.empty());
}

TEST(AsynchronLink, CallsFromOtherThreadsRunOnTheMainThread) {
  Application app;
  pyx::OMutex mutex;
  Target t;
  CxAsynchronLink link(t.link(), mutex);
  MainLoopThread loop(app);
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i)
    callers.emplace_back([&, i] {
      for (int k = 0; k < 50; ++k) link.Call(arg(i * 100 + k), 0, static_cast<unsigned char>(k % 2));
    });
  for (auto& c : callers) c.join();
  // Waiting for IsPending alone would not show that the last call has finished, so IsInCall is
  // asked as well.
  WaitUntil([&] { return !link.IsPending() && !link.IsInCall(); });
  // The loop's thread writes the vectors of t without a lock, so it is stopped before they are
  // read.
  loop.Stop();
  // The 200 calls may collapse, so their number is open: at least one must arrive.
  EXPECT_GE(t.calls.size(), 1u);
  for (Id id : t.threads) EXPECT_EQ(id, loop.GetIdentifier());
}

}  // namespace
