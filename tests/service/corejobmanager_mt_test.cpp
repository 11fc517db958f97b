// Scheduling rules, cancellation, exceptions and shut-down of the core job
// manager. Gate jobs block until released, so whether a job started is read
// from the manager's lists, which Schedule decides before it returns.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "jobtesting.h"
#include "pyx/exception.h"
#include "pyx/mutex.h"

namespace {

const int kView1 = 1, kView2 = 2;
// A view is told apart by its address alone; the numbers stored there are not read.
const void* const V1 = &kView1;
const void* const V2 = &kView2;

// Constructor arguments of one gate job. k1 and k2 are the two keys; they hold jobs apart when
// both are equal and at least one of the two jobs is Keyed.
struct JobShape {
  uint32_t flags;
  const void* view;
  const char* k1;
  const char* k2;
};

// Owns gate jobs of one test; releases them and waits for the manager at the end.
class Gates {
 public:
  // Must be destroyed before the manager, because the destructor still asks it for its counts.
  explicit Gates(CxCoreJobManager& m) : m_(m) {}
  ~Gates() {
    // All gates open before the first join: a caller thread stays in Schedule until its job is
    // through, and that job may be waiting behind another gate.
    for (auto& g : gates_) g->release.set();
    for (auto& t : callers_) t.join();
    // The jobs are freed once this body ends, so the manager must have let go of all of them
    // first.
    WaitUntil([&] { return m_.GetRunningCount() == 0 && m_.GetWaitingCount() == 0; });
  }
  // Schedules an asynchronous gate job (or a synchronous one from a thread of
  // its own, returning once the manager has queued it).
  GateJob* Add(const JobShape& s) {
    gates_.push_back(std::make_unique<GateJob>(m_, s.flags, s.view, s.k1, s.k2));
    GateJob* g = gates_.back().get();
    if (s.flags & CxCoreJob::Synchronous) {
      // Taken before the thread starts, otherwise the new job might already be in the count and
      // the wait would see no rise. The sum covers both outcomes, running or waiting. It works as
      // long as no other job finishes meanwhile, which closed gates ensure.
      size_t before = m_.GetRunningCount() + m_.GetWaitingCount();
      callers_.emplace_back([g] { g->Schedule(); });
      WaitUntil([&] { return m_.GetRunningCount() + m_.GetWaitingCount() > before; });
    } else {
      g->Schedule();
    }
    return g;
  }

 private:
  CxCoreJobManager& m_;
  // Held by pointer so that a job keeps its address when the vector grows; callers and threads
  // keep raw pointers to it.
  std::vector<std::unique_ptr<GateJob>> gates_;
  std::vector<std::thread> callers_;
};

struct RuleCase {
  const char* what;
  std::vector<JobShape> running;  // each must start
  std::vector<JobShape> blocked;  // queued next; each must stay waiting
  JobShape candidate;
  // Whether the candidate leaves the waiting list at once.
  bool starts;
};

TEST(CoreJobManager, SchedulingFlagRules) {
  using J = CxCoreJob;
  // The flags are not symmetrical. Exclusive holds others back while it runs and while it waits,
  // but does not itself wait for ordinary running jobs. HoldsAll does so only while it runs.
  // OrderedPerView both waits for its view and holds it. Rows with a waiting job put a ViewSerial
  // or plain job on V1 first to keep it queued. The candidate on V2 is untouched by that first
  // job, so if it is held, the waiting job is the cause. The last two rows fill the five default
  // slots.
  const RuleCase cases[] = {
      {"plain job beside a plain job", {{0, V1, "", ""}}, {}, {0, V1, "", ""}, true},
      {"exclusive running holds everything", {{J::Exclusive, V1, "", ""}}, {}, {0, V2, "", ""}, false},
      {"flag 32 running holds everything", {{J::HoldsAll, V1, "", ""}}, {}, {J::Synchronous, V2, "", ""}, false},
      {"exclusive does not wait for running jobs", {{0, V1, "", ""}, {J::ViewSerial, V2, "", ""}}, {},
       {J::Exclusive, V1, "", ""}, true},
      {"flag 32 does not wait for running jobs", {{0, V1, "", ""}}, {}, {J::HoldsAll, V1, "", ""}, true},
      {"flag 8 holds its own view", {{J::ViewSerial, V1, "", ""}}, {}, {0, V1, "", ""}, false},
      {"flag 8 leaves other views", {{J::ViewSerial, V1, "", ""}}, {}, {J::Synchronous, V2, "", ""}, true},
      {"flag 8 does not wait for its view", {{0, V1, "", ""}}, {}, {J::ViewSerial, V1, "", ""}, true},
      {"flag 64 running holds its view", {{J::OrderedPerView, V1, "", ""}}, {}, {0, V1, "", ""}, false},
      {"flag 64 waits for its view", {{0, V1, "", ""}}, {}, {J::OrderedPerView, V1, "", ""}, false},
      {"flag 64 ignores other views", {{0, V1, "", ""}}, {}, {J::OrderedPerView, V2, "", ""}, true},
      {"same owner events, other view", {{J::Keyed, V1, "o", "Events"}}, {}, {J::Keyed, V2, "o", "Events"}, false},
      {"same owner, events and tasks", {{J::Keyed, V1, "o", "Events"}}, {}, {J::Keyed, V2, "o", "Tasks"}, true},
      {"other owner's events", {{J::Keyed, V1, "o", "Events"}}, {}, {J::Keyed, V2, "p", "Events"}, true},
      {"keyed candidate, unkeyed running with its keys", {{0, V1, "o", "Events"}}, {},
       {J::Keyed, V2, "o", "Events"}, false},
      {"unkeyed candidate with a keyed job's keys", {{J::Keyed, V1, "o", "Events"}}, {}, {0, V2, "o", "Events"}, false},
      {"keys compare case-sensitively", {{J::Keyed, V1, "o", "Events"}}, {}, {J::Keyed, V2, "o", "events"}, true},
      {"waiting exclusive holds jobs behind it", {{J::ViewSerial, V1, "", ""}}, {{J::Exclusive, V1, "", ""}},
       {0, V2, "", ""}, false},
      {"waiting keyed job holds equal keys behind it", {{J::ViewSerial, V1, "", ""}},
       {{J::Keyed, V1, "o", "Events"}}, {J::Keyed, V2, "o", "Events"}, false},
      {"waiting keyed job leaves other keys", {{J::ViewSerial, V1, "", ""}}, {{J::Keyed, V1, "o", "Events"}},
       {J::Keyed, V2, "o", "Tasks"}, true},
      {"waiting flag 64 holds its view behind it", {{0, V1, "", ""}}, {{J::OrderedPerView, V1, "", ""}},
       {0, V1, "", ""}, false},
      {"waiting flag 64 leaves other views", {{0, V1, "", ""}}, {{J::OrderedPerView, V1, "", ""}},
       {J::Synchronous, V2, "", ""}, true},
      {"waiting flag 32 holds nobody", {{J::ViewSerial, V1, "", ""}}, {{J::HoldsAll, V1, "", ""}},
       {0, V2, "", ""}, true},
      {"waiting synchronous exclusive holds asynchronous jobs behind it", {{J::ViewSerial, V1, "", ""}},
       {{J::Exclusive | J::Synchronous, V1, "", ""}}, {0, V2, "", ""}, false},
      {"no free slot", {{0, V1, "", ""}, {0, V1, "", ""}, {0, V2, "", ""}, {0, V2, "", ""}, {0, nullptr, "", ""}},
       {}, {0, nullptr, "", ""}, false},
      {"a synchronous job needs a slot too",
       {{0, V1, "", ""}, {0, V1, "", ""}, {0, V2, "", ""}, {J::Synchronous, V2, "", ""}, {0, nullptr, "", ""}},
       {}, {J::Synchronous, nullptr, "", ""}, false},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A manager of its own for each row, so slots and lists start out empty.
    CxCoreJobManager m;
    {
      Gates gates(m);
      // Waiting for each start keeps a running job from being queued behind the one before it
      // unnoticed.
      for (const JobShape& s : c.running) gates.Add(s)->started.wait();
      for (const JobShape& s : c.blocked) gates.Add(s);
      // If this fails the test returns, and the destructor of gates still opens the gates, so the
      // manager can shut down.
      ASSERT_EQ(m.GetRunningCount(), c.running.size());
      ASSERT_EQ(m.GetWaitingCount(), c.blocked.size());
      GateJob* j = gates.Add(c.candidate);
      // Add returns after the manager has placed the job, so this needs no delay. With one blocked
      // job and a candidate that must wait, 2 are expected.
      EXPECT_EQ(m.GetWaitingCount(), c.blocked.size() + (c.starts ? 0 : 1));
      if (c.starts) j->started.wait();
    }
  }
}

TEST(CoreJobManager, SynchronousJobGetsTheFreedSlotBeforeEarlierAsynchronousOnes) {
  CxCoreJobManager m;
  // With one slot, exactly one of the two waiting jobs can have it when it is freed.
  m.SetMaxThreadCount(1);
  Gates gates(m);
  GateJob* running = gates.Add({0, V1, "", ""});
  running->started.wait();
  GateJob* async = gates.Add({0, V1, "", ""});
  GateJob* sync = gates.Add({CxCoreJob::Synchronous, V2, "", ""});
  EXPECT_EQ(m.GetWaitingCount(), 2u);
  running->release.set();
  sync->started.wait();
  // Not a race: sync keeps the only slot until its gate opens below.
  EXPECT_EQ(async->runs.load(), 0);
  EXPECT_EQ(m.GetWaitingCount(), 1u);
  sync->release.set();
  async->started.wait();
}

TEST(CoreJobManager, ExclusiveWaitingJobHoldsOnlyJobsQueuedAfterIt) {
  CxCoreJobManager m;
  Gates gates(m);
  gates.Add({CxCoreJob::ViewSerial, V1, "", ""})->started.wait();
  GateJob* before = gates.Add({0, V2, "", ""});
  GateJob* cleanup = gates.Add({CxCoreJob::Exclusive, V1, "", ""});
  GateJob* after = gates.Add({0, V2, "", ""});
  before->started.wait();
  // before was queued ahead of the exclusive job and runs. cleanup waits for the ViewSerial job on
  // its view, and after is held by the waiting cleanup although its own view is free.
  EXPECT_EQ(cleanup->runs.load() + after->runs.load(), 0);
  EXPECT_EQ(m.GetWaitingCount(), 2u);
}

TEST(CoreJobManager, LoweringTheMaximumRetiresWorkersBeyondIt) {
  CxCoreJobManager m;
  std::vector<std::unique_ptr<GateJob>> jobs;
  for (int i = 0; i < 5; ++i) {
    jobs.push_back(std::make_unique<GateJob>(m, 0));
    jobs.back()->Schedule();
    jobs.back()->started.wait();  // job i runs on worker i
  }
  EXPECT_EQ(m.GetThreadCount(), 5u);
  // Nothing stops at once. A worker whose index is 2 or higher leaves when its job ends.
  m.SetMaxThreadCount(2);
  jobs[0]->release.set();
  WaitUntil([&] { return m.GetRunningCount() == 4; });
  EXPECT_EQ(m.GetThreadCount(), 5u) << "a worker below the maximum stays";
  // Worker 3 is beyond the new maximum, so the thread count goes from 5 to 4.
  jobs[3]->release.set();
  WaitUntil([&] { return m.GetRunningCount() == 3; });
  EXPECT_EQ(m.GetThreadCount(), 4u);
  // Workers 2 and 4 leave while 1 stays, which with the idle worker 0 makes 2.
  for (int i : {1, 2, 4}) jobs[i]->release.set();
  WaitUntil([&] { return m.GetRunningCount() == 0; });
  EXPECT_EQ(m.GetThreadCount(), 2u);
  m.SetMaxThreadCount(0);
  EXPECT_EQ(m.GetMaxThreadCount(), 1u) << "0 would start nothing";
}

// Counts its runs and its destruction; flag 4 jobs are deleted by the manager.
struct CountedJob : CxCoreJob {
  // The counters live in the test, because a job that the manager has deleted can no longer be
  // asked.
  CountedJob(CxCoreJobManager& m, uint32_t flags, const void* view, std::atomic<int>& ran, std::atomic<int>& gone)
      : CxCoreJob(kbu::OUString::createFromAscii("Counted"), view, m, flags), ran_(ran), gone_(gone) {}
  ~CountedJob() override { ++gone_; }
  void Run() override { ++ran_; }
  std::atomic<int>& ran_;
  std::atomic<int>& gone_;
};

TEST(CoreJobManager, CancellingWaitingRunningAndSynchronousJobs) {
  CxCoreJobManager m;
  Gates gates(m);
  // ViewSerial on V1 keeps the later jobs of that view in the waiting list, where they can be
  // cancelled before they run.
  GateJob* holder = gates.Add({CxCoreJob::ViewSerial, V1, "", ""});
  holder->started.wait();

  std::atomic<int> ran{0}, gone{0};
  auto* waiting = new CountedJob(m, CxCoreJob::DeletedByManager, V1, ran, gone);
  waiting->Schedule();
  EXPECT_EQ(m.GetWaitingCount(), 1u);
  // The pointer is dead after this call and must not be used again.
  m.Cancel(waiting);  // deleted unrun
  EXPECT_EQ(gone.load(), 1);
  EXPECT_EQ(m.GetWaitingCount(), 0u);

  // Lives on the stack, so it must not carry DeletedByManager.
  CountedJob sync(m, CxCoreJob::Synchronous, V1, ran, gone);
  // Schedule blocks until the job has run or was cancelled, so it needs a thread of its own here.
  std::thread caller([&] { sync.Schedule(); });
  WaitUntil([&] { return m.GetWaitingCount() == 1; });
  m.Cancel(&sync);
  caller.join();  // woken, Run skipped
  m.Cancel(&sync);  // a second cancel has no effect
  // Covers both jobs cancelled so far, the deleted one and the synchronous one.
  EXPECT_EQ(ran.load(), 0);
  EXPECT_TRUE(sync.IsCanceled());

  m.Cancel(holder);  // running: only its Run sees it
  m.Cancel(holder);
  EXPECT_TRUE(holder->IsCanceled());
  // Opened after the cancel, so the run is sure to find the mark when it looks.
  holder->release.set();
  WaitUntil([&] { return m.GetRunningCount() == 0; });
  EXPECT_TRUE(holder->sawCanceled.load());
  EXPECT_EQ(holder->runs.load(), 1);
}

TEST(CoreJobManager, SynchronousJobScheduledAgainWaitsForItsSlotAgain) {
  // Held by pointer so that the last line can give the manager up instead of destroying it.
  auto m = std::make_unique<CxCoreJobManager>();
  GateJob holder(*m, CxCoreJob::ViewSerial, V1);
  struct Probe : CxCoreJob {
    Probe(CxCoreJobManager& m, GateJob& h) : CxCoreJob(kbu::OUString(), V1, m, CxCoreJob::Synchronous), h_(h) {}
    void Run() override {
      // On the second run this is true if the holder's gate was still closed, which means the two
      // jobs overlapped.
      if (++runs == 2) early = !h_.release.check();
    }
    GateJob& h_;
    std::atomic<int> runs{0};
    std::atomic<bool> early{false};
  } probe(*m, holder);
  // Nothing is in the way, so this first run goes through. The permission it got must not carry
  // over to the second Schedule.
  probe.Schedule();
  holder.Schedule();
  holder.started.wait();
  std::thread caller([&] { probe.Schedule(); });  // held back by the holder's flag 8
  WaitUntil([&] { return m->GetWaitingCount() == 1; });
  holder.release.set();
  caller.join();
  EXPECT_EQ(probe.runs.load(), 2);
  EXPECT_FALSE(probe.early.load()) << "ran beside a job that holds its view back";
  // holder and probe are destroyed before the manager, so its lists must be empty first.
  EXPECT_TRUE(WaitUntil([&] { return m->GetRunningCount() == 0 && m->GetWaitingCount() == 0; }));
  if (::testing::Test::HasFailure()) (void)m.release();  // a lost slot would hang the destructor
}

TEST(CoreJobManager, JobCanceledIsFalseOutsideWorkersAndForSynchronousJobs) {
  EXPECT_FALSE(CxCoreJobManagerThread::JobCanceled());
  CxCoreJobManager m;
  struct Probe : CxCoreJob {
    explicit Probe(CxCoreJobManager& m) : CxCoreJob(kbu::OUString(), nullptr, m, CxCoreJob::Synchronous) {}
    void Run() override {
      // The mark is set on the running job itself, yet the query below must still say false: a
      // synchronous job runs on its caller's thread, not on a worker.
      m_->Cancel(this);
      seen = CxCoreJobManagerThread::JobCanceled();
    }
    CxCoreJobManager* m_ = &GetManager();
    // Starts as true, so the test also fails if Run is never reached.
    bool seen = true;
  } probe(m);
  probe.Schedule();
  EXPECT_FALSE(probe.seen);
}

struct ThrowingJob : CxCoreJob {
  ThrowingJob(CxCoreJobManager& m, uint32_t flags, int kind)
      : CxCoreJob(kbu::OUString::createFromAscii("Throwing"), nullptr, m, flags), kind_(kind) {}
  void Run() override {
    // Leaves by throwing a pointer, so the next line is reached for other kinds only.
    if (kind_ == 0) pyxThrow(new pyx::OBaseException("refused"));
    throw std::runtime_error("broken");
  }
  int kind_;
};

TEST(CoreJobManager, SynchronousExceptionReachesTheCallerAfterAccounting) {
  CxCoreJobManager m;
  ThrowingJob job(m, CxCoreJob::Synchronous, 0);
  bool caught = false;
  try {
    job.Schedule();
  } catch (pyx::OBaseException* e) {
    // The exception was thrown as a pointer, so the catcher has to take ownership of it here.
    std::unique_ptr<pyx::OBaseException> owned = pyxSalvageException(e);
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned->what(), "refused");
    caught = true;
  }
  EXPECT_TRUE(caught);
  // The job has left the running list by the time the exception arrives, so a throwing job does
  // not keep its slot.
  EXPECT_EQ(m.GetRunningCount(), 0u);
  ThrowingJob other(m, CxCoreJob::Synchronous, 1);
  EXPECT_THROW(other.Schedule(), std::runtime_error);
  EXPECT_EQ(m.GetRunningCount(), 0u);
  std::atomic<int> ran{0}, gone{0};
  CountedJob after(m, CxCoreJob::Synchronous, nullptr, ran, gone);
  // A further job gets through, which shows that the two failures left the manager usable.
  after.Schedule();
  EXPECT_EQ(ran.load(), 1);
}

TEST(CoreJobManager, AsynchronousExceptionsNeverEndAWorker) {
  CxCoreJobManager m;
  // All jobs pass through one worker, so an exception that stopped it would leave the rest
  // waiting.
  m.SetMaxThreadCount(1);
  std::atomic<int> ran{0}, gone{0};
  // i % 2 alternates the two kinds of exception, five of each, with a counted job behind every
  // one.
  for (int i = 0; i < 10; ++i) {
    (new ThrowingJob(m, CxCoreJob::DeletedByManager, i % 2))->Schedule();
    (new CountedJob(m, CxCoreJob::DeletedByManager, nullptr, ran, gone))->Schedule();
  }
  WaitUntil([&] { return gone.load() == 10; });
  EXPECT_EQ(ran.load(), 10);
  EXPECT_EQ(m.GetThreadCount(), 1u);
  // The worker freed what it caught: nothing piles up in its thread.
  struct PendingProbe : CxCoreJob {
    PendingProbe(CxCoreJobManager& m, std::atomic<int>& out)
        : CxCoreJob(kbu::OUString(), nullptr, m, CxCoreJob::DeletedByManager), out_(out) {}
    // Read inside Run because the count belongs to the thread that caught the exceptions.
    void Run() override { out_ = static_cast<int>(pyx::pendingExceptionCount()); }
    std::atomic<int>& out_;
  };
  // -1 means not written yet; a real count is 0 or more.
  std::atomic<int> pending{-1};
  (new PendingProbe(m, pending))->Schedule();
  WaitUntil([&] { return pending.load() >= 0; });
  EXPECT_EQ(pending.load(), 0);
}

// Its destructor is slow; a later job of its view must not start before it.
struct SlowToDeleteJob : CxCoreJob {
  SlowToDeleteJob(CxCoreJobManager& m, std::atomic<bool>& deleted)
      : CxCoreJob(kbu::OUString(), V1, m, CxCoreJob::DeletedByManager | CxCoreJob::ViewSerial), deleted_(deleted) {}
  ~SlowToDeleteJob() override {
    // Widens the gap between the end of Run and the end of the deletion, so a job started too
    // early would still read false.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    deleted_ = true;
  }
  void Run() override {}
  std::atomic<bool>& deleted_;
};

TEST(CoreJobManager, FinishedJobIsDeletedBeforeAJobItHoldsBackStarts) {
  CxCoreJobManager m;
  std::atomic<bool> deleted{false};
  Gates gates(m);
  GateJob* holder = gates.Add({0, V2, "", ""});  // keeps the serial job waiting a moment
  holder->started.wait();
  (new SlowToDeleteJob(m, deleted))->Schedule();
  struct Check : CxCoreJob {
    // On the same view as the ViewSerial job, and therefore held back by it.
    Check(CxCoreJobManager& m, std::atomic<bool>& d) : CxCoreJob(kbu::OUString(), V1, m, CxCoreJob::Synchronous), d_(d) {}
    void Run() override { sawDeleted = d_.load(); }
    std::atomic<bool>& d_;
    // Needs no atomic: a synchronous job runs on the thread that calls Schedule and reads this
    // afterwards.
    bool sawDeleted = false;
  } check(m, deleted);
  check.Schedule();
  EXPECT_TRUE(check.sawDeleted);
}

TEST(CoreJobManager, CoreLockStopsDispatchAndWaitsForRunningJobs) {
  CxCoreJobManager m;
  std::atomic<int> ran{0}, gone{0};
  auto* gate = new GateJob(m, 0);
  gate->Schedule();
  gate->started.wait();
  std::atomic<bool> locked{false};
  std::thread holder([&] {
    // Taking the core lock stops dispatch and then blocks until the running gate job has ended.
    pyx::OGuard core(m.GetCoreLock());
    locked = true;
    (new CountedJob(m, CxCoreJob::DeletedByManager, nullptr, ran, gone))->Schedule();
    EXPECT_EQ(m.GetWaitingCount(), 1u) << "nothing starts while stopped";
    EXPECT_EQ(m.GetRunningCount(), 0u);
    // Fails even for the thread that holds it, so the lock does not nest.
    EXPECT_FALSE(m.GetCoreLock().tryToAcquire());
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // A slow start of the other thread also leaves this false, so the delay cannot make the test
  // fail by mistake.
  EXPECT_FALSE(locked.load()) << "Stop(true) waits for the running job";
  gate->release.set();
  holder.join();
  // The guard was released when the lambda ended, which lets the queued job start.
  WaitUntil([&] { return ran.load() == 1; });
  // Without DeletedByManager the test owns the job. The lock was granted after its run, so the
  // manager is done with it.
  delete gate;
}

TEST(CoreJobManager, DestroyingWithJobsRunningAndWaitingDeletesWaitingOnesUnrun) {
  auto* m = new CxCoreJobManager;
  m->SetMaxThreadCount(1);
  std::atomic<int> ran{0}, gone{0};
  auto* gate = new GateJob(*m, 0);
  gate->Schedule();
  gate->started.wait();
  for (int i = 0; i < 3; ++i) (new CountedJob(*m, CxCoreJob::DeletedByManager, nullptr, ran, gone))->Schedule();
  // The destructor waits for the running job, whose gate is opened by this thread, so the two must
  // not share a thread.
  std::thread destroyer([&] { delete m; });
  // The gate is still closed here, so the waiting jobs must go without waiting for the running
  // one.
  WaitUntil([&] { return gone.load() == 3; });  // deleted before the running job ends
  gate->release.set();
  destroyer.join();
  EXPECT_EQ(ran.load(), 0);
  EXPECT_EQ(gate->runs.load(), 1);
  // The manager leaves this job to its owner, and may still use it until the destroyer is joined.
  delete gate;
}

// A worker cannot join itself: the manager refuses to be destroyed there.
TEST(CoreJobManagerDeathTest, DestroyedFromOneOfItsWorkersAborts) {
  // This style starts the test program anew for the child instead of just forking, which matters
  // once threads are involved.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Destroyer : CxCoreJob {
    // No Synchronous flag, so Run takes place on a worker and not on the scheduling thread.
    explicit Destroyer(CxCoreJobManager& m) : CxCoreJob(kbu::OUString(), nullptr, m, 0) {}
    void Run() override { delete &GetManager(); }
  };
  // The endless loop keeps the child alive until the worker aborts it; the statement must not end
  // by itself.
  EXPECT_DEATH(
      {
        auto* m = new CxCoreJobManager;
        (new Destroyer(*m))->Schedule();
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
      },
      "destroyed from one of its own workers");
}

TEST(CoreJobManager, DescriptionNamesTheKeys) {
  CxCoreJobManager m;
  // Never scheduled, so the manager does not try to delete this stack object despite its flag.
  GateJob job(m, CxCoreJob::Keyed | CxCoreJob::DeletedByManager, nullptr, "owner-uid", "Events");
  // The second key is written before the first.
  EXPECT_EQ(job.GetDescription().toUtf8(), "Gate: Events/owner-uid");
}

}  // namespace
