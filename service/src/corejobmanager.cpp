/*
 * Decides which waiting jobs may start, hands them to a pool worker or to the caller of Schedule,
 * and accounts for them when they end. Schedule, Cancel, JobExecuted and Stop change the shared
 * state under mutex_ and then call RunJobs, which asks MayStart and starts a job through RunJob. A
 * started job is represented by its ticket and a Running copy until JobExecuted erases that entry
 * and dispatches again.
 */
#include "service/corejobmanager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <utility>

#include "corejobslot.h"

namespace {

struct KeyPairHash {
  size_t operator()(const std::pair<kbu::OUString, kbu::OUString>& k) const noexcept {
    std::hash<kbu::OUString> h;
    return h(k.first) * 31u + h(k.second);
  }
};

bool SameKeys(const kbu::OUString& a1, const kbu::OUString& a2, const CxCoreJob& b) {
  return a1 == b.GetFirstKey() && a2 == b.GetSecondKey();
}

constexpr uint32_t kHoldsAll = CxCoreJob::Exclusive | CxCoreJob::HoldsAll;

}  // namespace

// What the jobs still waiting ahead of a candidate forbid it (rule 4). A
// waiting exclusive job ends the walk, so it needs no entry here.
struct CxCoreJobManager::Ahead {
  std::unordered_set<std::pair<kbu::OUString, kbu::OUString>, KeyPairHash> keys;  // of flag-16 jobs
  std::unordered_set<const void*> orderedViews;                                   // of flag-64 jobs
};

void CxDbgMutex::acquire() { manager_.Stop(true); }
void CxDbgMutex::release() { manager_.Stop(false); }

CxCoreJobManager::CxCoreJobManager() {
  idle_.set();
  noSynchronousCaller_.set();
}

// A worker of this manager would wait here for its own job to end and then join itself, hence the
// abort. A worker of another manager may go on.
CxCoreJobManager::~CxCoreJobManager() {
  auto* self = static_cast<CxCoreJobManagerThread*>(CxCoreWorkerSlot().getData());
  if (self && &self->manager_ == this) {
    std::fputs("CxCoreJobManager destroyed from one of its own workers\n", stderr);
    std::abort();
  }
  std::vector<CxCoreJob*> unrun;
  {
    pyx::OGuard guard(mutex_);
    ++stopCount_;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      CxCoreJob* job = *it;
      it = waiting_.erase(it);
      if (job->flags_ & CxCoreJob::DeletedByManager) {
        unrun.push_back(job);
      } else if (job->flags_ & CxCoreJob::Synchronous) {
        job->canceled_.store(true, std::memory_order_release);  // its caller skips Run
        job->SetThreadRunnable();
      }
    }
    waitingSynchronous_ = 0;
  }
  for (CxCoreJob* job : unrun) delete job;
  idle_.wait();
  // A synchronous job cancelled while waiting has no running entry, so idle_ says nothing about
  // it; its caller still has to enter JobExecuted, which uses this object.
  noSynchronousCaller_.wait();
  std::vector<CxCoreJobManagerThread*> workers;
  {
    pyx::OGuard guard(mutex_);
    workers = std::move(threads_);
    workers.insert(workers.end(), retired_.begin(), retired_.end());
    retired_.clear();
  }
  for (CxCoreJobManagerThread* w : workers) {
    w->terminate();
    w->wakeUp_.set();
  }
  for (CxCoreJobManagerThread* w : workers) {
    w->join();
    delete w;
  }
}

void CxCoreJobManager::Schedule(CxCoreJob* job) {
  // Read now: once RunJobs has started a flag-4 job, a worker may delete it before this method
  // returns.
  const bool synchronous = job->flags_ & CxCoreJob::Synchronous;
  {
    pyx::OGuard guard(mutex_);
    // A job scheduled again, or cancelled before it was scheduled, must still
    // wait for its slot: its condition may be open from before.
    if (synchronous) job->wakeUp_->reset();
    waiting_.push_back(job);
    if (synchronous) {
      ++waitingSynchronous_;
      if (synchronousOutstanding_++ == 0) noSynchronousCaller_.reset();
    }
    RunJobs();
  }
  // Outside the mutex, because Wait ends in JobExecuted, which takes it, and other threads need it
  // to grant the slot. If RunJobs has already granted it, the condition is open and Wait goes
  // straight on.
  if (synchronous) job->Wait();
}

void CxCoreJobManager::Cancel(CxCoreJob* job) {
  CxCoreJob* unrun = nullptr;
  {
    pyx::OGuard guard(mutex_);
    if (job->canceled_.exchange(true, std::memory_order_acq_rel)) return;
    if (job->flags_ & CxCoreJob::Synchronous) job->SetThreadRunnable();
    auto pos = std::find(waiting_.rbegin(), waiting_.rend(), job);
    if (pos == waiting_.rend()) return;  // running or done: Run sees JobCanceled()
    // A reverse iterator's base lies one element further on: for B found in A, B, C, pos.base() is
    // C and std::next(pos).base() is B.
    RemoveWaiting(std::next(pos).base());
    if (job->flags_ & CxCoreJob::DeletedByManager) unrun = job;
    RunJobs();
  }
  delete unrun;
}

void CxCoreJobManager::JobExecuted(CxCoreJobManagerThread* thread, CxCoreJob* job) {
  // Read before a flag-4 job is deleted; the running entry keeps its place
  // meanwhile, so nothing it holds back starts before its destructor ran.
  const uint64_t ticket = job->ticket_;
  const bool synchronous = job->flags_ & CxCoreJob::Synchronous;
  if (job->flags_ & CxCoreJob::DeletedByManager) delete job;

  std::vector<CxCoreJobManagerThread*> ended;
  {
    pyx::OGuard guard(mutex_);
    if (thread) {
      thread->current_.store(nullptr, std::memory_order_release);
      thread->busy_ = false;
    }
    auto entry = std::find_if(running_.begin(), running_.end(),
                              [ticket](const Running& r) { return r.ticket == ticket; });
    // A synchronous job cancelled before it ever started comes here with ticket 0 and has nothing
    // to erase; a ticket left from an earlier run finds no entry either.
    if (ticket != 0 && entry != running_.end()) {
      if (entry->flags & kHoldsAll) --runningHoldingAll_;
      running_.erase(entry);
    }
    if (synchronous && --synchronousOutstanding_ == 0) noSynchronousCaller_.set();
    if (thread) {
      auto pos = std::find(threads_.begin(), threads_.end(), thread);
      // Positions from maxThreads_ on are surplus: with the maximum lowered from 5 to 2, the
      // worker at index 3 leaves and the one at index 1 stays.
      if (pos != threads_.end() && static_cast<size_t>(pos - threads_.begin()) >= maxThreads_) {
        threads_.erase(pos);
        thread->leaving_ = true;
        thread->terminate();  // its loop ends when this call returns
        retired_.push_back(thread);
      } else {
        preferred_ = thread;
      }
    }
    RunJobs();
    preferred_ = nullptr;
    if (IsIdle()) idle_.set();  // after RunJobs, so a job handed straight on costs no signal
    CollectEndedWorkers(thread, ended);
  }
  for (CxCoreJobManagerThread* w : ended) {
    w->join();
    delete w;
  }
}

void CxCoreJobManager::SetMaxThreadCount(uint32_t max) {
  pyx::OGuard guard(mutex_);
  maxThreads_ = std::max<uint32_t>(max, 1);
}

uint32_t CxCoreJobManager::GetMaxThreadCount() const {
  pyx::OGuard guard(mutex_);
  return maxThreads_;
}

void CxCoreJobManager::Stop(bool stop) {
  {
    pyx::OGuard guard(mutex_);
    if (stop)
      ++stopCount_;
    else if (stopCount_ > 0)
      --stopCount_;
  }
  // JobExecuted needs mutex_ to empty running_, so holding it here would block for ever. The count
  // is already raised, so nothing new starts meanwhile.
  if (stop) idle_.wait();
  pyx::OGuard guard(mutex_);
  RunJobs();
}

size_t CxCoreJobManager::GetWaitingCount() const {
  pyx::OGuard guard(mutex_);
  return waiting_.size();
}

size_t CxCoreJobManager::GetRunningCount() const {
  pyx::OGuard guard(mutex_);
  return running_.size();
}

size_t CxCoreJobManager::GetThreadCount() const {
  pyx::OGuard guard(mutex_);
  return threads_.size();
}

// Walks the list once per kind, collecting in ahead what the jobs left waiting forbid the later
// ones. Say keyed job A with keys x/y is blocked by a running job: its keys go into ahead, B with
// x/y is refused, and C with other keys can still start.
void CxCoreJobManager::RunJobs() {
  if (stopCount_ > 0 || waiting_.empty() || runningHoldingAll_ > 0) return;
  for (const bool synchronousPass : {true, false}) {
    if (synchronousPass && waitingSynchronous_ == 0) continue;
    size_t synchronousLeft = waitingSynchronous_;
    Ahead ahead;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      if (running_.size() >= maxThreads_) return;
      if (synchronousPass && synchronousLeft == 0) break;
      CxCoreJob& job = **it;
      const bool synchronous = job.flags_ & CxCoreJob::Synchronous;
      if (synchronous) --synchronousLeft;
      // A job of the other kind is passed over here yet still restricts those behind it, so a
      // synchronous job cannot overtake a waiting exclusive asynchronous one.
      if (synchronous == synchronousPass && MayStart(job, ahead)) {
        const uint32_t flags = job.flags_;  // a started flag-4 job may be gone at once
        if (!RunJob(it)) return;
        if (flags & kHoldsAll) return;  // nothing else starts beside it
        continue;
      }
      // It stays waiting: what it forbids the jobs behind it.
      if (job.flags_ & CxCoreJob::Exclusive) break;
      if (job.flags_ & CxCoreJob::Keyed) ahead.keys.emplace(job.firstKey_, job.secondKey_);
      if (job.flags_ & CxCoreJob::OrderedPerView) ahead.orderedViews.insert(job.view_);
      ++it;
    }
  }
}

// Flag 8 is one-sided: a running job with it blocks its view, while 8 on the candidate alone does
// not. Flags 64 and 16 count on either side. Null is compared like any other view, so jobs without
// a view share one.
bool CxCoreJobManager::MayStart(const CxCoreJob& job, const Ahead& ahead) const {
  if (runningHoldingAll_ > 0) return false;
  for (const Running& r : running_) {
    if (r.view == job.view_ &&
        ((r.flags & (CxCoreJob::ViewSerial | CxCoreJob::OrderedPerView)) || (job.flags_ & CxCoreJob::OrderedPerView)))
      return false;
    if (((r.flags | job.flags_) & CxCoreJob::Keyed) && SameKeys(r.firstKey, r.secondKey, job)) return false;
  }
  if (!ahead.keys.empty() && ahead.keys.count({job.firstKey_, job.secondKey_})) return false;
  if (!ahead.orderedViews.empty() && ahead.orderedViews.count(job.view_)) return false;
  return true;
}

// On false the job is still in the list, so a later dispatch can try it again; on success pos
// already points to the next waiting job.
bool CxCoreJobManager::RunJob(std::list<CxCoreJob*>::iterator& pos) {
  if (running_.size() >= maxThreads_) return false;
  CxCoreJob* job = *pos;
  const bool synchronous = job->flags_ & CxCoreJob::Synchronous;
  CxCoreJobManagerThread* worker = nullptr;
  if (!synchronous) {
    worker = TakeWorker();
    if (!worker) return false;  // the system refused a new thread
  }
  auto next = std::next(pos);
  RemoveWaiting(pos);
  pos = next;
  job->ticket_ = ++lastTicket_;
  if (IsIdle()) idle_.reset();
  running_.push_back({job->ticket_, job->flags_, job->view_, job->firstKey_, job->secondKey_});
  if (job->flags_ & kHoldsAll) ++runningHoldingAll_;
  if (synchronous) {
    job->SetThreadRunnable();
  } else {
    worker->busy_ = true;
    worker->current_.store(job, std::memory_order_release);
    // A worker handed its next job inside its own JobExecuted needs no wake-up.
    if (worker->getIdentifier() != pyx::OThread::getCurrentIdentifier()) worker->wakeUp_.set();
  }
  return true;
}

// Prefers the worker that just finished, then an idle one from the back of the pool, so positions
// beyond a lowered maximum get work and can retire. Null leaves the job waiting.
CxCoreJobManagerThread* CxCoreJobManager::TakeWorker() {
  if (preferred_) return std::exchange(preferred_, nullptr);
  for (auto it = threads_.rbegin(); it != threads_.rend(); ++it)
    if (!(*it)->busy_) return *it;
  if (threads_.size() >= maxThreads_) return nullptr;
  auto* worker = new CxCoreJobManagerThread(*this);
  if (!worker->create()) {
    delete worker;
    return nullptr;
  }
  threads_.push_back(worker);
  return worker;
}

void CxCoreJobManager::RemoveWaiting(std::list<CxCoreJob*>::iterator pos) {
  // Must come before the erase, which invalidates pos. RunJobs skips or cuts short its synchronous
  // pass by this count.
  if ((*pos)->flags_ & CxCoreJob::Synchronous) --waitingSynchronous_;
  waiting_.erase(pos);
}

// The calling worker is excepted since it cannot join itself; a later JobExecuted or the
// destructor takes it. Removing the entry under the mutex leaves each worker to one joiner.
void CxCoreJobManager::CollectEndedWorkers(const CxCoreJobManagerThread* except,
                                           std::vector<CxCoreJobManagerThread*>& ended) {
  for (auto it = retired_.begin(); it != retired_.end();) {
    if (*it != except && !(*it)->isRunning()) {
      ended.push_back(*it);
      it = retired_.erase(it);
    } else {
      ++it;
    }
  }
}
