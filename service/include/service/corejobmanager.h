// The core job manager: every data-view operation runs as a CxCoreJob
// (service/corejob.h). The manager keeps a waiting and a running list, starts
// a job only when its flags allow it beside the jobs running and waiting
// ahead of it, runs asynchronous jobs on a pool of worker threads of at most
// GetMaxThreadCount() threads, and grants synchronous jobs a slot in which
// their caller runs them.
//
// When may job J start (all must hold):
//   1. no running job has flag 1 or 32;
//   2. no running job R of J's view where R has 8 or 64, or J has 64;
//   3. no running job R with both keys equal to J's where J or R has 16;
//   4. no job waiting ahead of J has flag 1, or has 16 and J's keys, or has
//      64 and J's view;
//   and fewer jobs run than the maximum. Each dispatch walks the waiting list
//   twice, synchronous jobs first.
//
// Lock order, outermost first; nothing is ever taken in the other direction:
//   1. the core-wide lock (GetCoreLock(), i.e. Stop(true) ... Stop(false));
//   2. callers' own mutexes (the calendar service's, a data view's, ...);
//   3. the manager's mutex, a leaf. While holding it the manager runs no job
//      code: no Run, no job destructor (flag-4 jobs are deleted after it is
//      released, before any job they hold back may start), no join.
// So a caller may Schedule or Cancel while holding its own mutex, with one
// exception: Schedule of a synchronous job and Stop(true) wait, so the caller
// must not then hold a mutex that a job which must finish first needs. Never
// call Stop(true) from inside a job, and never schedule, from inside a job, a
// synchronous job that the running job's own flags hold back.
//
// Lifetime: the manager must not be destroyed from one of its worker threads
// (checked: the process aborts) nor while a caller waits in Schedule. The
// destructor stops dispatching, deletes the waiting flag-4 jobs without
// running them, waits until no job runs, then terminates, wakes and joins
// every worker.
//
// Exceptions: a synchronous job's exception reaches the caller of Schedule
// after the job was reported executed. Whatever an asynchronous job throws is
// dropped by its worker, which reports the job executed and goes on serving.
//
// Thread safety: every operation may be called from any thread.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "kbu/oustring.h"
#include "pyx/condition.h"
#include "pyx/mutex.h"
#include "pyx/thread.h"
#include "service/corejob.h"

class CxCoreJobManager;

// A worker of the pool. Created by the manager on demand; serves one job at a
// time.
class CxCoreJobManagerThread final : public pyx::OThread {
 public:
  // The manager starts it (create) right after construction.
  explicit CxCoreJobManagerThread(CxCoreJobManager& manager);
  ~CxCoreJobManagerThread() override;

  // True when the calling thread is a worker whose current job is cancelled;
  // false in any other thread, a synchronous job's caller included. Cheap.
  static bool JobCanceled();

 protected:
  void run() override;

 private:
  friend class CxCoreJobManager;

  pyx::OCondition wakeUp_;
  CxCoreJobManager& manager_;
  std::atomic<CxCoreJob*> current_{nullptr};  // written under the manager's mutex
  bool busy_ = false;                          // guarded by the manager's mutex
  bool leaving_ = false;                       // guarded by the manager's mutex
};

// The core-wide lock: acquire is Stop(true), release is Stop(false).
class CxDbgMutex final : public pyx::IMutex {
 public:
  explicit CxDbgMutex(CxCoreJobManager& manager) : manager_(manager) {}
  void acquire() override;
  // Always false: stopping cannot be tried without waiting.
  bool tryToAcquire() override { return false; }
  void release() override;

 private:
  CxCoreJobManager& manager_;
};

class CxCoreJobManager {
 public:
  CxCoreJobManager();
  CxCoreJobManager(const CxCoreJobManager&) = delete;
  CxCoreJobManager& operator=(const CxCoreJobManager&) = delete;
  ~CxCoreJobManager();

  // Queues the job and starts what may start. A synchronous job then runs in
  // the calling thread once granted a slot (see CxCoreJob::Wait).
  void Schedule(CxCoreJob* job);
  // The first call marks the job cancelled: a waiting job leaves the list (and
  // is deleted when it has flag 4), a synchronous caller wakes and skips Run,
  // a running job sees JobCanceled(). Later calls do nothing.
  // REQUIRES: the job is not yet deleted.
  void Cancel(CxCoreJob* job);
  // Called once for every started job: by its worker, or with no thread by a
  // synchronous job's Wait. Deletes flag-4 jobs, retires a worker beyond the
  // maximum and starts what may start.
  void JobExecuted(CxCoreJobManagerThread* thread, CxCoreJob* job);

  // Takes effect as jobs start and finish: workers at positions at or beyond
  // the new maximum leave the pool when their job is done. 0 is taken as 1,
  // since no job at all could start otherwise.
  void SetMaxThreadCount(uint32_t max);
  uint32_t GetMaxThreadCount() const;

  // Stop(true) stops dispatching and waits, without the manager's mutex and
  // without time-out, until no job runs; Stop(false) resumes and starts what
  // may start. Calls nest: dispatching resumes when every Stop(true) has had
  // its Stop(false).
  void Stop(bool stop);
  // Stop() in the form of a mutex, for pyx::OGuard.
  pyx::IMutex& GetCoreLock() { return coreLock_; }

  // Diagnostics.
  size_t GetWaitingCount() const;
  size_t GetRunningCount() const;
  size_t GetThreadCount() const;

 private:
  // What the dispatcher needs of a started job; kept by value so that a job
  // deleted after it ran still holds its place until it is accounted.
  struct Running {
    uint64_t ticket;
    uint32_t flags;
    const void* view;
    kbu::OUString firstKey, secondKey;
  };
  struct Ahead;

  // REQUIRES: mutex_ held.
  void RunJobs();
  bool MayStart(const CxCoreJob& job, const Ahead& ahead) const;
  bool RunJob(std::list<CxCoreJob*>::iterator& pos);
  CxCoreJobManagerThread* TakeWorker();
  void RemoveWaiting(std::list<CxCoreJob*>::iterator pos);
  void CollectEndedWorkers(const CxCoreJobManagerThread* except,
                           std::vector<CxCoreJobManagerThread*>& ended);
  bool IsIdle() const { return running_.empty(); }

  mutable pyx::OMutex mutex_;  // guards every field below
  uint32_t stopCount_ = 0;     // dispatching stopped while above 0
  pyx::OCondition idle_;       // set while no job runs
  CxDbgMutex coreLock_{*this};
  std::vector<CxCoreJobManagerThread*> threads_;  // the pool, owned
  std::vector<CxCoreJobManagerThread*> retired_;  // left the pool, not yet joined
  std::list<CxCoreJob*> waiting_;                 // in order of arrival
  size_t waitingSynchronous_ = 0;
  std::vector<Running> running_;
  uint32_t runningHoldingAll_ = 0;  // running jobs with flag 1 or 32
  uint64_t lastTicket_ = 0;
  uint32_t maxThreads_ = 5;
  CxCoreJobManagerThread* preferred_ = nullptr;  // just finished a job
  size_t synchronousOutstanding_ = 0;            // scheduled, not yet reported
  pyx::OCondition noSynchronousCaller_;          // set while that count is 0
};
