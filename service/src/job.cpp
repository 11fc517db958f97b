/*
 * Jobs are passed to the manager registered in one process-wide atomic pointer; starting a job
 * runs it and then tells its listener, if it has one.
 */
#include "service/job.h"

#include <atomic>

namespace {
std::atomic<CxJobManager*> gJobManager{nullptr};
}  // namespace

void CxJob::Start() {
  Run();
  // Not reached when Run throws: the listener then hears nothing.
  if (listener_) listener_->JobFinished(this);
}

bool CxJob::Schedule() {
  CxJobManager* manager = CxJobManager::GetJobManager();
  if (!manager) return false;
  manager->Schedule(this);
  return true;
}

void CxJob::Cancel() {
  if (CxJobManager* manager = CxJobManager::GetJobManager()) manager->Cancel(this);
}

void CxJobManager::SetJobManager(CxJobManager* manager) { gJobManager.store(manager, std::memory_order_release); }

CxJobManager* CxJobManager::GetJobManager() { return gJobManager.load(std::memory_order_acquire); }
