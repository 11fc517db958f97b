// obx::OLockRef: a reference to a caller's mutex of any kind that has
// lock()/unlock() or acquire()/release() (std::mutex, std::recursive_mutex,
// pyx mutexes). Components lock it while they change their own state. The
// mutex must outlive the OLockRef, and must be recursive when the component
// is called while its owner holds it.
#pragma once

#include <concepts>
#include <type_traits>

namespace obx {

class OLockRef {
 public:
  template <class M>
    requires(!std::same_as<std::remove_cvref_t<M>, OLockRef>)
  OLockRef(M& m)  // NOLINT: implicit, so a component can be built on any mutex
      : mutex_(&m), lock_(&lockOf<M>), unlock_(&unlockOf<M>) {}

  void lock() { lock_(mutex_); }
  void unlock() { unlock_(mutex_); }

 private:
  template <class M>
  static void lockOf(void* m) {
    if constexpr (requires(M& x) { x.lock(); })
      static_cast<M*>(m)->lock();
    else
      static_cast<M*>(m)->acquire();
  }
  template <class M>
  static void unlockOf(void* m) {
    if constexpr (requires(M& x) { x.unlock(); })
      static_cast<M*>(m)->unlock();
    else
      static_cast<M*>(m)->release();
  }

  void* mutex_;
  void (*lock_)(void*);
  void (*unlock_)(void*);
};

}  // namespace obx
