// CxContainerLock: the reader-writer lock of a record container (private to
// the object model).
//
// Many threads may hold it shared; one thread exclusively. The exclusive
// holder may take it again, shared or exclusively. A thread that holds it
// shared only is refused an exclusive lock (it would wait for itself); it may
// take it shared again.
//
// Thread safety: every operation may be called from any thread; a thread
// releases what it took, in reverse order.
#pragma once

#include <atomic>
#include <shared_mutex>
#include <thread>

class CxContainerLock {
 public:
  CxContainerLock() = default;
  CxContainerLock(const CxContainerLock&) = delete;
  CxContainerLock& operator=(const CxContainerLock&) = delete;

  void LockShared();
  void UnlockShared();
  // False (and nothing taken) when the calling thread holds the lock shared
  // only.
  bool LockExclusive();
  void UnlockExclusive();

 private:
  std::shared_mutex aMutex;
  std::atomic<std::thread::id> aWriter{};
  int nWriterDepth = 0;  // written by the exclusive holder only
};

// Holds a container lock shared for a scope.
class CxSharedGuard {
 public:
  explicit CxSharedGuard(CxContainerLock& lock) : rLock(lock) { rLock.LockShared(); }
  CxSharedGuard(const CxSharedGuard&) = delete;
  CxSharedGuard& operator=(const CxSharedGuard&) = delete;
  ~CxSharedGuard() { rLock.UnlockShared(); }

 private:
  CxContainerLock& rLock;
};

// Holds a container lock exclusively for a scope; owns() tells whether it
// was granted.
class CxExclusiveGuard {
 public:
  explicit CxExclusiveGuard(CxContainerLock& lock) : rLock(lock), bOwns(lock.LockExclusive()) {}
  CxExclusiveGuard(const CxExclusiveGuard&) = delete;
  CxExclusiveGuard& operator=(const CxExclusiveGuard&) = delete;
  ~CxExclusiveGuard() {
    if (bOwns) rLock.UnlockExclusive();
  }
  bool owns() const { return bOwns; }

 private:
  CxContainerLock& rLock;
  bool bOwns;
};
