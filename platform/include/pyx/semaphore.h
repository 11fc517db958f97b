// OSemaphore: a counting semaphore. acquire() blocks, without time-out, until
// the count is above zero and then lowers it by one; release() raises it by one
// and wakes one waiter.
//
// Thread safety: all operations may be called from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace pyx {

class OSemaphore {
 public:
  explicit OSemaphore(uint32_t initialCount = 0) : count_(initialCount) {}
  OSemaphore(const OSemaphore&) = delete;
  OSemaphore& operator=(const OSemaphore&) = delete;

  void acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    available_.wait(lock, [this] { return count_ > 0; });
    --count_;
  }
  // Lowers the count when it is above zero; answers whether it did.
  bool tryToAcquire() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == 0) return false;
    --count_;
    return true;
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++count_;
    available_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable available_;
  uint64_t count_;
};

}  // namespace pyx
