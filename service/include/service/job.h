// The generic job facility: CxJob, a unit of work with an optional finish
// listener, and CxJobManager, an abstract manager reached through one
// process-wide pointer (see service/mutexjobmanager.h for the one manager).
//
// Ownership: a scheduled job belongs to its manager, which deletes it after it
// ran or when it is cancelled while waiting. The finish listener is not owned
// and must outlive the job.
//
// Thread safety: SetJobManager/GetJobManager may be called from any thread;
// the process's manager must outlive every Schedule and Cancel made through it.
#pragma once

class CxJob;

class ICxJobFinishListener {
 public:
  // Told, on the thread that ran it, that `job` has finished running.
  virtual void JobFinished(CxJob* job) = 0;

 protected:
  virtual ~ICxJobFinishListener() = default;
};

class CxJob {
 public:
  CxJob() = default;
  CxJob(const CxJob&) = delete;
  CxJob& operator=(const CxJob&) = delete;
  virtual ~CxJob() = default;

  // Whether the job may run now. A manager never passes a job that is not
  // ready; whoever makes a waiting job ready tells its manager (see
  // CxMutexJobManager::Wakeup).
  virtual bool IsReady() { return true; }
  // Called after the job has run (also when Run threw).
  virtual void Finished() {}
  // The work.
  virtual void Run() = 0;

  // Run, then tells the finish listener when one is set.
  void Start();
  // Schedule and Cancel on the process-wide manager. Schedule answers false,
  // and the job stays the caller's, when there is no manager.
  bool Schedule();
  void Cancel();

  void SetFinishListener(ICxJobFinishListener* listener) { listener_ = listener; }
  ICxJobFinishListener* GetFinishListener() const { return listener_; }

 private:
  ICxJobFinishListener* listener_ = nullptr;
};

class CxJobManager {
 public:
  CxJobManager() = default;
  CxJobManager(const CxJobManager&) = delete;
  CxJobManager& operator=(const CxJobManager&) = delete;
  virtual ~CxJobManager() = default;

  // Takes ownership of `job` and runs it later.
  virtual void Schedule(CxJob* job) = 0;
  // Removes and deletes `job` when it still waits; otherwise does nothing.
  virtual void Cancel(CxJob* job) = 0;

  // The process's manager (not owned); null until set.
  static void SetJobManager(CxJobManager* manager);
  static CxJobManager* GetJobManager();
};
