// Many jobs with every flag combination, scheduled and cancelled from several
// threads while the maximum changes. Checks that every job is accounted once,
// that jobs the manager owns are deleted once, and that jobs whose rules are
// symmetric (flag 16 with equal keys, flag 64 within a view) never overlap.
// Run under ThreadSanitizer it also checks the manager's locking.
#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "jobtesting.h"

namespace {

// Six threads each create 250 jobs with random flags, views and keys while a seventh keeps
// changing the thread maximum. Jobs report to shared counters and to a list of running jobs, which
// counts overlaps the rules forbid. The totals are compared only after the manager has gone out of
// scope, while the counters and the jobs the test owns outlive it.
const int kViews[3] = {};

// Jobs whose Run is in progress, to check the symmetric rules.
class Overlap {
 public:
  void Enter(const CxCoreJob& j) {
    std::lock_guard<std::mutex> lock(m_);
    for (const CxCoreJob* r : running_) {
      // One job carrying the flag is enough to forbid the overlap, so the flags of both are
      // combined. Two jobs with empty keys, or two with a null view, count as equal.
      const uint32_t either = r->GetFlags() | j.GetFlags();
      if ((either & CxCoreJob::Keyed) && r->GetFirstKey() == j.GetFirstKey() && r->GetSecondKey() == j.GetSecondKey())
        ++violations;
      if ((either & CxCoreJob::OrderedPerView) && r->GetView() == j.GetView()) ++violations;
    }
    running_.push_back(&j);
  }
  void Leave(const CxCoreJob& j) {
    std::lock_guard<std::mutex> lock(m_);
    std::erase(running_, &j);
  }
  int violations = 0;  // guarded by m_

 private:
  std::mutex m_;
  std::vector<const CxCoreJob*> running_;
};

struct Counters {
  std::atomic<int> ran{0}, deleted{0}, canceledSeen{0};
  Overlap overlap;
};

class StressJob : public CxCoreJob {
 public:
  StressJob(CxCoreJobManager& m, uint32_t flags, const void* view, const kbu::OUString& k1, const kbu::OUString& k2,
            Counters& c)
      : CxCoreJob(kbu::OUString::createFromAscii("Stress"), view, m, flags), c_(c) {
    SetKeys(k1, k2);
  }
  // Only manager-owned jobs are counted, so destroying stack jobs and kept jobs does not disturb
  // the final comparison.
  ~StressJob() override {
    if (GetFlags() & DeletedByManager) ++c_.deleted;
  }
  void Run() override {
    ++runs;
    ++c_.ran;
    c_.overlap.Enter(*this);
    // Yielding up to 50 times keeps the job in the overlap list long enough for others to meet it,
    // and gives a cancellation time to be seen.
    for (int i = 0; i < 50; ++i) {
      if (CxCoreJobManagerThread::JobCanceled()) {
        ++c_.canceledSeen;
        break;
      }
      std::this_thread::yield();
    }
    c_.overlap.Leave(*this);
  }
  std::atomic<int> runs{0};

 private:
  Counters& c_;
};

TEST(CoreJobManagerStress, ManyJobsAllFlagCombinationsSeveralThreads) {
  constexpr int kThreads = 6, kJobsEach = 250;
  Counters c;
  std::atomic<int> managerOwned{0};
  // Each scheduler touches only its own element, so the lists need no lock.
  std::vector<std::unique_ptr<StressJob>> kept[kThreads];  // asynchronous jobs without flag 4
  {
    CxCoreJobManager m;
    m.SetMaxThreadCount(4);
    const kbu::OUString owners[2] = {kbu::OUString::createFromAscii("a"), kbu::OUString::createFromAscii("b")};
    const kbu::OUString types[2] = {kbu::OUString::createFromAscii("Events"), kbu::OUString::createFromAscii("Tasks")};
    std::atomic<bool> stopTuning{false};
    std::thread tuner([&] {
      std::mt19937 rng(99);
      while (!stopTuning) {
        // The maximum ranges from 1 to 6, never 0, so jobs can go on while it changes.
        m.SetMaxThreadCount(1 + rng() % 6);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
    });
    std::vector<std::thread> schedulers;
    for (int t = 0; t < kThreads; ++t)
      schedulers.emplace_back([&, t] {
        // A fixed seed per thread repeats the same choices on each run; only the interleaving
        // varies.
        std::mt19937 rng(t);
        for (int i = 0; i < kJobsEach; ++i) {
          uint32_t flags = rng() % 128;
          // A synchronous job lives on the stack below, so the manager must not delete it.
          if ((flags & CxCoreJob::Synchronous) && (flags & CxCoreJob::DeletedByManager))
            flags &= ~CxCoreJob::DeletedByManager;
          const void* view = (rng() % 4 == 0) ? nullptr : &kViews[rng() % 3];
          kbu::OUString k1, k2;
          if (rng() % 3) {
            k1 = owners[rng() % 2];
            k2 = types[rng() % 2];
          }
          if (flags & CxCoreJob::Synchronous) {
            StressJob job(m, flags, view, k1, k2, c);
            job.Schedule();
            EXPECT_EQ(job.runs.load(), 1);
          } else if (flags & CxCoreJob::DeletedByManager) {
            ++managerOwned;
            (new StressJob(m, flags, view, k1, k2, c))->Schedule();
          } else {
            kept[t].push_back(std::make_unique<StressJob>(m, flags, view, k1, k2, c));
            kept[t].back()->Schedule();
            // The cancel may find the job waiting, running or already finished.
            if (rng() % 5 == 0) m.Cancel(kept[t].back().get());
          }
        }
      });
    for (auto& s : schedulers) s.join();
    stopTuning = true;
    tuner.join();
    m.SetMaxThreadCount(4);
    WaitUntil([&] { return m.GetWaitingCount() == 0 && m.GetRunningCount() == 0; });
    // Six is the highest maximum the tuner can have set.
    EXPECT_LE(m.GetThreadCount(), 6u);
  }
  EXPECT_EQ(c.deleted.load(), managerOwned.load());
  for (auto& list : kept)
    for (auto& job : list) {
      EXPECT_LE(job->runs.load(), 1);
      // A cancelled job may have run once or not at all; any other must have run exactly once.
      if (!job->IsCanceled()) {
        EXPECT_EQ(job->runs.load(), 1);
      }
    }
  EXPECT_EQ(c.overlap.violations, 0);
}

}  // namespace
