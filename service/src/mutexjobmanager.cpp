/*
 * One thread runs the queued jobs in order of arrival. Only the front job is asked whether it is
 * ready, so one that is not holds back those behind it until wakeUp_ is set again. A queued job
 * belongs to the manager, which deletes it after its run, on Cancel or in the destructor.
 */
#include "service/mutexjobmanager.h"

#include <algorithm>

#include "pyx/exception.h"

namespace {
// Runs `f`, dropping whatever it throws.
template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (pyx::OBaseException* e) {
    pyxSalvageException(e);
  } catch (...) {
  }
}
}  // namespace

void CxJobManagerThread::run() { manager_.Run(); }

CxMutexJobManager::CxMutexJobManager(pyx::OMutex* runMutex) : runMutex_(runMutex) { thread_.create(); }

CxMutexJobManager::~CxMutexJobManager() {
  // Terminate comes before the signal, so the woken worker finds schedule() false and leaves its
  // loops.
  thread_.terminate();
  wakeUp_.set();
  thread_.join();
  std::list<CxJob*> unrun;
  {
    pyx::OGuard guard(mutex_);
    unrun.swap(jobs_);
  }
  for (CxJob* job : unrun) delete job;
}

void CxMutexJobManager::Schedule(CxJob* job) {
  pyx::OGuard guard(mutex_);
  jobs_.push_back(job);
  wakeUp_.set();
}

void CxMutexJobManager::Cancel(CxJob* job) {
  {
    pyx::OGuard guard(mutex_);
    auto pos = std::find(jobs_.begin(), jobs_.end(), job);
    if (pos == jobs_.end()) return;  // running or gone: not touched
    jobs_.erase(pos);
    wakeUp_.set();  // the first job may have changed
  }
  delete job;
}

void CxMutexJobManager::Wakeup() { wakeUp_.set(); }

size_t CxMutexJobManager::GetWaitingCount() const {
  pyx::OGuard guard(mutex_);
  return jobs_.size();
}

CxJob* CxMutexJobManager::TakeReadyJob() {
  pyx::OGuard guard(mutex_);
  if (jobs_.empty()) return nullptr;
  CxJob* first = jobs_.front();
  bool ready = false;
  // A throw leaves ready false, and the job stays at the front.
  Guarded([&] { ready = first->IsReady(); });
  if (!ready) return nullptr;
  jobs_.pop_front();
  return first;
}

void CxMutexJobManager::Run() {
  while (thread_.schedule()) {
    wakeUp_.wait();
    // Reset before the queue is read: a job added later sets the event again.
    wakeUp_.reset();
    pyx::OGuard run(runMutex_);
    while (thread_.schedule()) {
      CxJob* job = TakeReadyJob();
      if (!job) break;  // empty, or the first job is not ready: wait for news
      Guarded([&] { job->Start(); });
      // Called even when Start threw.
      Guarded([&] { job->Finished(); });
      delete job;
    }
  }
}
