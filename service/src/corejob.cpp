/*
 * Holds the part of a job that is its own: it forwards scheduling to the manager and, for
 * synchronous jobs, waits for a slot and runs the work in the caller's thread.
 */
#include "service/corejob.h"

#include <cassert>

#include "service/corejobmanager.h"

CxCoreJob::CxCoreJob(const kbu::OUString& name, const void* view, CxCoreJobManager& manager, uint32_t flags)
    : flags_(flags), manager_(manager), name_(name), view_(view) {
  assert(!((flags & Synchronous) && (flags & DeletedByManager)) && "flags 2 and 4 are never combined");
  if (flags & Synchronous) wakeUp_ = std::make_unique<pyx::OCondition>();
}

CxCoreJob::~CxCoreJob() = default;

void CxCoreJob::Schedule() { manager_.Schedule(this); }

void CxCoreJob::Wait() {
  wakeUp_->wait();
  try {
    if (!IsCanceled()) Start();
  } catch (...) {
    // Reported before the rethrow; otherwise the running entry would keep its slot and Stop(true)
    // would wait for ever.
    manager_.JobExecuted(nullptr, this);
    throw;
  }
  manager_.JobExecuted(nullptr, this);
}

void CxCoreJob::SetThreadRunnable() { wakeUp_->set(); }

kbu::OUString CxCoreJob::GetDescription() const {
  return name_ + kbu::OUString::createFromAscii(": ") + secondKey_ + kbu::OUString::createFromAscii("/") +
         firstKey_;
}
