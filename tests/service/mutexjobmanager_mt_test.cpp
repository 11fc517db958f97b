// The generic job manager: one worker, in order, under the creator's run mutex.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "jobtesting.h"
#include "pyx/exception.h"
#include "service/mutexjobmanager.h"

namespace {

// Jobs write their number to a shared log when they run and its negative when their completion
// hook is called, so one list shows both order and pairing. The tests use it to check ordering,
// exceptions, the run mutex, readiness and cancellation. Deletion is counted separately and serves
// as the signal that a job is over.
struct Log {
  std::mutex m;
  std::vector<int> order;
  std::atomic<int> deleted{0};
  void Add(int n) {
    std::lock_guard<std::mutex> lock(m);
    order.push_back(n);
  }
  std::vector<int> Get() {
    std::lock_guard<std::mutex> lock(m);
    return order;
  }
};

class RecordingJob : public CxJob {
 public:
  RecordingJob(Log& log, int n) : log_(log), n_(n) {}
  ~RecordingJob() override { ++log_.deleted; }
  bool IsReady() override { return ready.load(); }
  void Run() override {
    log_.Add(n_);
    if (throws == 1) pyxThrow(new pyx::OBaseException("job failed"));
    if (throws == 2) throw std::runtime_error("job failed");
  }
  void Finished() override { log_.Add(-n_); }
  std::atomic<bool> ready{true};
  int throws = 0;

 private:
  Log& log_;
  int n_;
};

struct Listener : ICxJobFinishListener {
  std::atomic<int> finished{0};
  void JobFinished(CxJob*) override { ++finished; }
};

TEST(MutexJobManager, RunsJobsInOrderWithCompletionHookAndListener) {
  pyx::OMutex runMutex;
  Log log;
  Listener listener;
  {
    CxMutexJobManager m(&runMutex);
    for (int i = 1; i <= 4; ++i) {
      auto* job = new RecordingJob(log, i);
      job->SetFinishListener(&listener);
      // Job 2 throws a pyx exception, job 3 a standard one, and jobs 1 and 4 end normally. The
      // field is a plain int, so it must be set before the worker can see the job.
      job->throws = (i == 2) ? 1 : (i == 3 ? 2 : 0);
      m.Schedule(job);
    }
    WaitUntil([&] { return log.deleted.load() == 4; });
  }
  // The hook runs even after a throw, hence -2 and -3, and the queue goes on to the next job. The
  // listener hears only of jobs 1 and 4.
  EXPECT_EQ(log.Get(), (std::vector<int>{1, -1, 2, -2, 3, -3, 4, -4}));
  EXPECT_EQ(listener.finished.load(), 2) << "a job whose Run threw is not reported finished";
  EXPECT_EQ(pyx::pendingExceptionCount(), 0u);
}

TEST(MutexJobManager, JobsRunUnderTheRunMutex) {
  pyx::OMutex runMutex;
  Log log;
  CxMutexJobManager m(&runMutex);
  {
    pyx::OGuard held(runMutex);
    m.Schedule(new RecordingJob(log, 1));
    // The pause gives the worker a chance to run the job wrongly while the mutex is held.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(log.Get().empty()) << "the worker needs the run mutex";
  }
  WaitUntil([&] { return log.deleted.load() == 1; });
}

TEST(MutexJobManager, JobThatIsNotReadyHoldsTheQueueWithoutHoldingTheRunMutex) {
  pyx::OMutex runMutex;
  Log log;
  CxMutexJobManager m(&runMutex);
  auto* first = new RecordingJob(log, 1);
  first->ready = false;
  m.Schedule(first);
  m.Schedule(new RecordingJob(log, 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(log.Get().empty());
  EXPECT_TRUE(runMutex.tryToAcquire()) << "a waiting worker holds no mutex";
  // Balances the successful tryToAcquire; otherwise this thread would keep the mutex and the jobs
  // could not run.
  runMutex.release();
  // Readiness must be set before the wakeup, so that the worker finds it when it looks again.
  first->ready = true;
  m.Wakeup();
  WaitUntil([&] { return log.deleted.load() == 2; });
  EXPECT_EQ(log.Get(), (std::vector<int>{1, -1, 2, -2}));
}

TEST(MutexJobManager, CancelDeletesOnlyWaitingJobsAndDestructionDeletesTheRest) {
  pyx::OMutex runMutex;
  Log log;
  auto* m = new CxMutexJobManager(&runMutex);
  CxJobManager::SetJobManager(m);
  auto* blocker = new RecordingJob(log, 1);
  // A first job that is never ready keeps all three in the queue, which makes the counts below
  // predictable.
  blocker->ready = false;
  auto* second = new RecordingJob(log, 2);
  auto* third = new RecordingJob(log, 3);
  EXPECT_TRUE(blocker->Schedule());
  second->Schedule();
  third->Schedule();
  second->Cancel();
  EXPECT_EQ(log.deleted.load(), 1);
  EXPECT_EQ(m->GetWaitingCount(), 2u);
  m->Cancel(second);  // no longer there: not touched
  // Clears the process-wide pointer before the manager it refers to is deleted.
  CxJobManager::SetJobManager(nullptr);
  delete m;  // the worker ends; blocker and third are deleted unrun
  EXPECT_EQ(log.deleted.load(), 3);
  EXPECT_TRUE(log.Get().empty());
  RecordingJob orphan(log, 4);
  EXPECT_FALSE(orphan.Schedule()) << "no process-wide manager";
}

}  // namespace
