// CxMutexJobManager: runs jobs one after another, in the order scheduled, on
// one worker thread, while holding a run mutex supplied by its creator.
//
// The worker waits on a condition, never spinning: when the first waiting job
// is not ready it releases the run mutex and sleeps until Schedule, Cancel or
// Wakeup() is called, then tests the first job again. A job that is not ready
// holds back the jobs behind it.
//
// Lock order: the run mutex, then the manager's own mutex. Schedule, Cancel
// and Wakeup take only the own mutex and never wait for a running job, so they
// may be called while holding the run mutex or from inside a job.
//
// Lifetime: the destructor lets the worker finish the job it is running, ends
// and joins the worker, and deletes the waiting jobs without running them. It
// must not be called from inside a job of this manager, nor while holding the
// run mutex (the worker may be waiting for it).
//
// Exceptions thrown by a job's Run or Finished are dropped; the worker goes on.
#pragma once

#include <list>

#include "pyx/condition.h"
#include "pyx/mutex.h"
#include "pyx/thread.h"
#include "service/job.h"

class CxMutexJobManager;

class CxJobManagerThread final : public pyx::OThread {
 public:
  explicit CxJobManagerThread(CxMutexJobManager& manager) : manager_(manager) {}
  ~CxJobManagerThread() override { join(); }

 protected:
  void run() override;

 private:
  CxMutexJobManager& manager_;
};

class CxMutexJobManager : public CxJobManager {
 public:
  // REQUIRES: runMutex not null; it must outlive the manager. Starts the worker.
  explicit CxMutexJobManager(pyx::OMutex* runMutex);
  ~CxMutexJobManager() override;

  void Schedule(CxJob* job) override;
  void Cancel(CxJob* job) override;
  // Tells the worker that a waiting job may have become ready.
  void Wakeup();

  // Diagnostics.
  size_t GetWaitingCount() const;

 private:
  friend class CxJobManagerThread;
  void Run();
  // The first job when it is ready, removed from the list; null otherwise.
  CxJob* TakeReadyJob();

  CxJobManagerThread thread_{*this};
  pyx::OCondition wakeUp_;
  mutable pyx::OMutex mutex_;  // guards jobs_
  pyx::OMutex* const runMutex_;
  std::list<CxJob*> jobs_;  // owned, first in first out
};
