/*
 * A worker runs the job it finds in current_ under a cancel mark, then hands it back through
 * JobExecuted; with no job it sleeps on wakeUp_.
 */
#include "corejobslot.h"
#include "pyx/exception.h"
#include "pyx/jobcancel.h"
#include "service/corejobmanager.h"

pyx::OThreadData& CxCoreWorkerSlot() {
  static pyx::OThreadData slot;
  return slot;
}

CxCoreJobManagerThread::CxCoreJobManagerThread(CxCoreJobManager& manager) : manager_(manager) {}

CxCoreJobManagerThread::~CxCoreJobManagerThread() = default;

bool CxCoreJobManagerThread::JobCanceled() { return CxJobCanceled(); }

void CxCoreJobManagerThread::run() {
  CxCoreWorkerSlot().setData(this);
  while (schedule()) {
    CxCoreJob* job = current_.load(std::memory_order_acquire);
    if (!job) {
      wakeUp_.wait();
      // Reset before the second load, so a signal given after that load still ends the next wait.
      wakeUp_.reset();
      job = current_.load(std::memory_order_acquire);
      if (!job) continue;
    }
    {
      // The scope closes before JobExecuted gets the job, so the mark does not outlast the run.
      pyx::OJobCancelScope mark(job->canceled_);
      try {
        job->Start();
      } catch (pyx::OBaseException* e) {
        pyxSalvageException(e);  // dropped; the worker goes on serving
      } catch (...) {
      }
    }
    manager_.JobExecuted(this, job);
  }
  CxCoreWorkerSlot().setData(nullptr);
}
