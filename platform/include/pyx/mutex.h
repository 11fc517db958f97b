// Mutexes of the platform.
//
// IMutex is the interface that code taking "a mutex" accepts, so that a caller
// can hand in its own kind of lock (for example a lock that stops a scheduler).
// OMutex is the platform's mutex. Every OMutex is recursive: the thread that
// holds it may acquire it again and must release it as often. Several owners of
// the platform rely on that (the calendar service, the core job manager, the
// mail protocol and notifier, the cursor and the deferred link lock their own
// mutex again from inside their operations), so no non-recursive variant exists.
//
// OGuard holds a mutex for the lifetime of a scope.
//
// Thread safety: all operations may be called from any thread. A mutex must be
// released by the thread that acquired it and must not be destroyed while held.
#pragma once

#include <mutex>

namespace pyx {

class IMutex {
 public:
  // Blocks until the calling thread holds the mutex.
  virtual void acquire() = 0;
  // Takes the mutex when that is possible without waiting; answers whether it did.
  virtual bool tryToAcquire() = 0;
  // Releases one acquisition by the calling thread.
  virtual void release() = 0;
  virtual ~IMutex() = default;
};

class OMutex : public IMutex {
 public:
  OMutex() = default;
  OMutex(const OMutex&) = delete;
  OMutex& operator=(const OMutex&) = delete;
  ~OMutex() override = default;

  void acquire() override { mutex_.lock(); }
  bool tryToAcquire() override { return mutex_.try_lock(); }
  void release() override { mutex_.unlock(); }

  // The process-wide mutex for lazy creation of process-wide objects. It exists
  // from first use until the process ends (it is never destroyed, so it may be
  // used from static destructors too). Never null.
  static OMutex* getGlobalMutex();

 private:
  std::recursive_mutex mutex_;
};

// Holds `mutex` from construction to destruction.
class OGuard {
 public:
  explicit OGuard(IMutex& mutex) : mutex_(mutex) { mutex_.acquire(); }
  explicit OGuard(IMutex* mutex) : OGuard(*mutex) {}
  OGuard(const OGuard&) = delete;
  OGuard& operator=(const OGuard&) = delete;
  ~OGuard() { mutex_.release(); }

 private:
  IMutex& mutex_;
};

}  // namespace pyx
