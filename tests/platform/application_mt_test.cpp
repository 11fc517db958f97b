// The application object, user events, main-loop timers and the loop thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/mainloopthread.h"
#include "app/timer.h"
#include "pyx/condition.h"

namespace {

using Id = pyx::OThread::TThreadIdentifier;

// Records which calls ran, in order, and on which thread.
struct Recorder {
  // Guards both vectors, since events are recorded on the loop thread while the test thread takes
  // snapshots.
  std::mutex m;
  std::vector<long> calls;
  std::vector<Id> threads;

  // The data pointer is really a number made by tag() and is never dereferenced.
  long Record(void* data) {
    std::lock_guard<std::mutex> lock(m);
    calls.push_back(reinterpret_cast<long>(data));
    threads.push_back(pyx::OThread::getCurrentIdentifier());
    return 0;
  }
  Link link() { return Link::Create<&Recorder::Record>(this); }
  // Returns a copy, so the caller can compare it without holding the mutex while more events
  // arrive.
  std::vector<long> snapshot() {
    std::lock_guard<std::mutex> lock(m);
    return calls;
  }
};

void* tag(long n) { return reinterpret_cast<void*>(n); }

// Posted last, this serves as an end marker: events run in the order posted, so once the condition
// is set the earlier ones have run.
long setCondition(pyx::OCondition* c, void*) {
  c->set();
  return 0;
}

TEST(Application, WithoutApplicationNothingIsQueued) {
  // Relies on each other test destroying its Application before it ends, which they do by keeping
  // it in a local variable.
  ASSERT_EQ(GetpApp(), nullptr);
  Recorder r;
  EXPECT_EQ(Application::PostUserEvent(r.link(), tag(1)), 0u);
  EXPECT_FALSE(Application::RemoveUserEvent(0));
  EXPECT_EQ(Application::GetMainThreadIdentifier(), 0u);
  Timer t;
  t.Start();
  EXPECT_FALSE(t.IsActive());
  pyx::OGuard vintu(Application::GetVintuMutex());  // exists without an application
  // The same thread locks the mutex a second time, which would hang if it were not recursive.
  pyx::OGuard again(Application::GetVintuMutex());
  EXPECT_TRUE(r.snapshot().empty());
}

TEST(Application, TurnRunsQueuedEventsInOrderAndCancelledOnesNever) {
  Application app;
  EXPECT_EQ(GetpApp(), &app);
  EXPECT_EQ(Application::GetMainThreadIdentifier(), pyx::OThread::getCurrentIdentifier());
  Recorder r;
  Application::EventId a = Application::PostUserEvent(r.link(), tag(1));
  Application::EventId b = Application::PostUserEvent(r.link(), tag(2));
  Application::EventId c = Application::PostUserEvent(r.link(), tag(3));
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(Application::RemoveUserEvent(b));
  EXPECT_FALSE(Application::RemoveUserEvent(b)) << "already removed";
  // One Yield is one turn of the loop; nothing posted above runs before it.
  app.Yield();
  EXPECT_EQ(r.snapshot(), (std::vector<long>{1, 3}));
  EXPECT_FALSE(Application::RemoveUserEvent(c)) << "already ran";
}

// Posts another event and starts a time-out 0 timer from inside a turn.
struct Chain {
  // The recorder belongs to the test and must outlive the chain. Each step leaves its own number:
  // 10 for the event, 11 for the event it posts, 12 for the timer.
  Recorder* r;
  Timer timer;
  long Step(void*) {
    r->Record(tag(10));
    Application::PostUserEvent(r->link(), tag(11));
    timer.SetTimeout(0);
    timer.SetTimeoutHdl(Link::Create<&Chain::OnTimer>(this));
    timer.Start();
    return 0;
  }
  long OnTimer(void* data) {
    EXPECT_EQ(data, &timer) << "a timer's handler gets the timer";
    return r->Record(tag(12));
  }
};

TEST(Application, WorkQueuedDuringATurnWaitsForTheNextTurn) {
  Application app;
  Recorder r;
  Chain chain{&r, {}};
  Application::PostUserEvent(Link::Create<&Chain::Step>(&chain), nullptr);
  app.Yield();
  // Neither the new event nor the timer joins the running turn, even with a time-out of 0;
  // otherwise work that keeps requeueing itself could hold a turn forever.
  EXPECT_EQ(r.snapshot(), (std::vector<long>{10}));
  EXPECT_TRUE(chain.timer.IsActive());
  app.Yield();
  // In the second turn the queued event comes before the expired timer.
  EXPECT_EQ(r.snapshot(), (std::vector<long>{10, 11, 12}));
  EXPECT_FALSE(chain.timer.IsActive());
  app.Yield();
  EXPECT_EQ(r.snapshot().size(), 3u) << "fires once";
}

TEST(Application, StoppedTimerDoesNotFireAndDestroyingTheAppStopsTimers) {
  Recorder r;
  // Declared outside the block so that it outlives the application and can be asked afterwards
  // whether it is still active.
  Timer t;
  {
    Application app;
    t.SetTimeoutHdl(r.link());
    t.Start();
    t.Stop();
    EXPECT_FALSE(t.IsActive());
    app.Yield();
    EXPECT_TRUE(r.snapshot().empty());
    t.Start();
    EXPECT_TRUE(t.IsActive());
  }
  EXPECT_FALSE(t.IsActive());
  EXPECT_TRUE(r.snapshot().empty());
}

TEST(Application, EventsPostedFromOtherThreadsRunOnTheLoopThread) {
  Application app;
  Recorder r;
  constexpr int kThreads = 4, kEach = 50;
  {
    MainLoopThread loop(app);
    // The application was created on this thread, but the main thread is now the one running the
    // loop.
    EXPECT_EQ(Application::GetMainThreadIdentifier(), loop.GetIdentifier());
    std::vector<std::thread> posters;
    for (int p = 0; p < kThreads; ++p)
      posters.emplace_back([&, p] {
        // The tag holds poster and sequence number: poster 2 with i = 6 sends 2006, taken apart
        // below by / 1000 and % 1000. That works only while kEach stays at or below 1000.
        for (int i = 0; i < kEach; ++i) ASSERT_NE(Application::PostUserEvent(r.link(), tag(p * 1000 + i)), 0u);
      });
    // All posters must finish before the marker is posted, or it could run ahead of some of the
    // 200 events.
    for (auto& t : posters) t.join();
    pyx::OCondition done;
    Application::PostUserEvent(Link::Create<&setCondition>(&done), nullptr);
    done.wait();
    std::vector<long> calls = r.snapshot();
    ASSERT_EQ(calls.size(), static_cast<size_t>(kThreads * kEach));
    std::vector<int> next(kThreads, 0);
    // Events of different posters may interleave freely, so each poster has its own counter.
    for (long c : calls) EXPECT_EQ(c % 1000, next[c / 1000]++) << "one poster's events keep their order";
    for (Id id : r.threads) EXPECT_EQ(id, loop.GetIdentifier());
  }
}

// Holds the loop inside an event until released.
struct Gate {
  pyx::OCondition entered, release;
  long Hold(void*) {
    entered.set();
    release.wait();
    return 0;
  }
};

TEST(Application, CancellingAQueuedEventFromAnotherThreadIsReliable) {
  Application app;
  Recorder r;
  Gate gate;
  MainLoopThread loop(app);
  Application::PostUserEvent(Link::Create<&Gate::Hold>(&gate), nullptr);
  // Once the loop is known to be stuck inside Hold, the events posted next are certain to be still
  // queued when one is cancelled.
  gate.entered.wait();
  Application::EventId doomed = Application::PostUserEvent(r.link(), tag(1));
  Application::PostUserEvent(r.link(), tag(2));
  pyx::OCondition after;
  Application::PostUserEvent(Link::Create<&setCondition>(&after), nullptr);
  EXPECT_TRUE(Application::RemoveUserEvent(doomed));
  // The loop is let go only after the cancellation, so event 2 and the marker run and event 1 does
  // not.
  gate.release.set();
  after.wait();
  EXPECT_EQ(r.snapshot(), (std::vector<long>{2}));
}

struct SlowHandler {
  pyx::OCondition entered, release;
  // Atomic because the loop thread writes it and the stopping thread reads it.
  std::atomic<bool> finished{false};
  long OnTimer(void*) {
    entered.set();
    release.wait();
    finished = true;
    return 0;
  }
};

TEST(Application, TimerStartedFromAnotherThreadFiresOnTheLoopAndStopWaitsForItsHandler) {
  Application app;
  MainLoopThread loop(app);
  SlowHandler h;
  Timer t;
  t.SetTimeout(1);
  t.SetTimeoutHdl(Link::Create<&SlowHandler::OnTimer>(&h));
  t.Start();
  // Stop has to be called while the handler is running; before that it would merely cancel the
  // timer and have nothing to wait for.
  h.entered.wait();
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    t.Stop();
    stopped = true;
    // When Stop returns the handler must be done, so its owner may then destroy what the handler
    // uses.
    EXPECT_TRUE(h.finished.load());
  });
  // Gives a Stop that does not wait 20 ms to return and set the flag before it is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(stopped.load());
  h.release.set();
  stopper.join();
}

TEST(Application, QuitFromAnotherThreadEndsExecute) {
  Application app;
  std::atomic<bool> ended{false};
  Recorder r;
  Application::PostUserEvent(r.link(), tag(1));
  std::thread host([&] {
    app.Execute();
    ended = true;
  });
  while (r.snapshot().empty()) std::this_thread::yield();
  // The main thread is the one that called Execute, here the host thread, as the recorded event
  // confirms.
  EXPECT_EQ(Application::GetMainThreadIdentifier(), r.threads[0]);
  app.Quit();
  host.join();
  EXPECT_TRUE(ended.load());
  app.Quit();  // a Quit while no loop runs ends the next Execute at once
  app.Execute();
}

TEST(Application, DestroyingTheApplicationRunsCallsStillQueued) {
  Recorder r;
  pyx::OCondition posted, ran;
  std::thread waiter;
  {
    Application app;
    waiter = std::thread([&] {
      EXPECT_NE(Application::PostUserEvent(Link::Create<&setCondition>(&ran), nullptr), 0u);
      posted.set();
      ran.wait();  // released although no loop ever runs
    });
    // The application must not be destroyed before the waiter's event is in the queue, since later
    // posts are refused.
    posted.wait();
    Application::PostUserEvent(r.link(), tag(7));
  }
  // Joined outside the block because only the application's destructor releases the waiter; a join
  // inside would wait forever.
  waiter.join();
  EXPECT_EQ(GetpApp(), nullptr);
  EXPECT_EQ(Application::PostUserEvent(r.link(), tag(8)), 0u);
  // Event 7 ran during destruction, whereas 8 was refused with id 0 and is never recorded.
  EXPECT_EQ(r.snapshot(), (std::vector<long>{7}));
}

}  // namespace
