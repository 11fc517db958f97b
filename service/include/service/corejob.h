// CxCoreJob: a named unit of work run by the core job manager
// (service/corejobmanager.h) under scheduling flags.
//
// Flags (combinable bits, see CxCoreJobManager for how they are applied):
//   1  exclusive: while it runs no other job starts; while it waits no job
//      queued after it starts. It does not wait for jobs already running.
//   2  synchronous: Schedule returns only after the job ran, in the scheduling
//      thread; it counts against the thread maximum while it runs.
//   4  the manager deletes the job after it ran, or when it is cancelled while
//      waiting. Without it the job belongs to its scheduler. Never with 2.
//   8  while it runs, no other job of the same view starts.
//   16 keyed: it does not start while a running job has equal keys and one of
//      the two has 16, nor while a job with 16 and equal keys waits ahead.
//   32 while it runs, no other job starts; waiting, it holds nobody back.
//   64 ordered per view: it waits for every running job of its view, and no
//      job of its view starts while it runs or waits ahead of that job.
//
// The view is an opaque identity (the address of the data view that scheduled
// the job, or null); the manager only compares it. A derived job that must
// keep its view alive holds its own counted reference: the manager deletes
// flag-4 jobs outside its mutex, so releasing that reference in the destructor
// is safe.
//
// Thread safety: the scheduler sets the keys before Schedule; afterwards the
// fields are read by the manager and the running thread. Cancel may come from
// any thread; IsCanceled is an atomic read.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "kbu/oustring.h"
#include "pyx/condition.h"

class CxCoreJobManager;

class CxCoreJob {
 public:
  enum Flags : uint32_t {
    Exclusive = 1,
    Synchronous = 2,
    DeletedByManager = 4,
    ViewSerial = 8,
    Keyed = 16,
    HoldsAll = 32,
    OrderedPerView = 64,
  };

  // REQUIRES: not both Synchronous and DeletedByManager.
  CxCoreJob(const kbu::OUString& name, const void* view, CxCoreJobManager& manager, uint32_t flags);
  CxCoreJob(const CxCoreJob&) = delete;
  CxCoreJob& operator=(const CxCoreJob&) = delete;
  virtual ~CxCoreJob();

  // The job's work. Runs on a worker thread, or for a synchronous job in the
  // thread that scheduled it. Long loops poll CxCoreJobManagerThread::JobCanceled().
  virtual void Run() = 0;

  // Hands the job to its manager. For a synchronous job returns after it ran,
  // and lets an exception of Run pass on to the caller.
  void Schedule();
  void Start() { Run(); }
  // Synchronous jobs: waits until the manager grants a slot or cancels the
  // job, runs it unless cancelled and reports it executed, also when Run throws.
  void Wait();
  // Releases a synchronous job's caller.
  void SetThreadRunnable();

  void SetKeys(const kbu::OUString& firstKey, const kbu::OUString& secondKey) {
    firstKey_ = firstKey;
    secondKey_ = secondKey;
  }
  // Name, ": ", second key, "/", first key; for diagnostics.
  kbu::OUString GetDescription() const;

  uint32_t GetFlags() const { return flags_; }
  const kbu::OUString& GetName() const { return name_; }
  const void* GetView() const { return view_; }
  const kbu::OUString& GetFirstKey() const { return firstKey_; }
  const kbu::OUString& GetSecondKey() const { return secondKey_; }
  bool IsCanceled() const { return canceled_.load(std::memory_order_acquire); }
  CxCoreJobManager& GetManager() const { return manager_; }

 private:
  friend class CxCoreJobManager;
  friend class CxCoreJobManagerThread;

  const uint32_t flags_;
  std::atomic<bool> canceled_{false};
  CxCoreJobManager& manager_;
  std::unique_ptr<pyx::OCondition> wakeUp_;  // synchronous jobs only
  const kbu::OUString name_;
  const void* const view_;
  kbu::OUString firstKey_, secondKey_;
  uint64_t ticket_ = 0;  // the manager's mark while started; guarded by its mutex
};
