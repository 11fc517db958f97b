// OCondition: a manual-reset event. set() opens it and it stays open until
// reset(); wait() returns at once while it is open and otherwise blocks, without
// time-out, until some thread sets it. Every waiter is released by one set().
//
// Thread safety: all operations may be called from any thread. The condition
// must outlive every thread that waits on it.
#pragma once

#include <condition_variable>
#include <mutex>

namespace pyx {

class OCondition {
 public:
  OCondition() = default;
  OCondition(const OCondition&) = delete;
  OCondition& operator=(const OCondition&) = delete;

  void set() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
    changed_.notify_all();
  }
  void reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return set_; });
  }
  // Answers whether the condition is set, without waiting.
  bool check() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return set_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

}  // namespace pyx
