#include "containerlock.h"

#include <algorithm>
#include <vector>

namespace {
// The shared holds of this thread: per lock, how often it is held and
// whether the underlying mutex was taken (not when the thread held the lock
// exclusively at the time).
struct SharedHold {
  const CxContainerLock* pLock;
  int nDepth;
  bool bUnderlying;
};
thread_local std::vector<SharedHold> tSharedHolds;

SharedHold* FindHold(const CxContainerLock* lock) {
  auto it = std::find_if(tSharedHolds.begin(), tSharedHolds.end(),
                         [lock](const SharedHold& h) { return h.pLock == lock; });
  return it == tSharedHolds.end() ? nullptr : &*it;
}
}  // namespace

void CxContainerLock::LockShared() {
  if (SharedHold* hold = FindHold(this)) {
    ++hold->nDepth;
    return;
  }
  const bool writer = aWriter.load(std::memory_order_relaxed) == std::this_thread::get_id();
  if (!writer) aMutex.lock_shared();
  tSharedHolds.push_back({this, 1, !writer});
}

void CxContainerLock::UnlockShared() {
  SharedHold* hold = FindHold(this);
  if (!hold || --hold->nDepth > 0) return;
  const bool underlying = hold->bUnderlying;
  tSharedHolds.erase(tSharedHolds.begin() + (hold - tSharedHolds.data()));
  if (underlying) aMutex.unlock_shared();
}

bool CxContainerLock::LockExclusive() {
  const std::thread::id me = std::this_thread::get_id();
  if (aWriter.load(std::memory_order_relaxed) == me) {
    ++nWriterDepth;
    return true;
  }
  if (SharedHold* hold = FindHold(this); hold && hold->bUnderlying) return false;
  aMutex.lock();
  aWriter.store(me, std::memory_order_relaxed);
  nWriterDepth = 1;
  return true;
}

void CxContainerLock::UnlockExclusive() {
  if (--nWriterDepth > 0) return;
  aWriter.store(std::thread::id(), std::memory_order_relaxed);
  aMutex.unlock();
}
