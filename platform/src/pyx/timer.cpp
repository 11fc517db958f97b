// The timer service: one thread that fires every OTimer of the process.
//
// Armed timers sit in a multimap ordered by deadline; each armed timer keeps
// its own entry so that stop and restart cost O(log n). The service object and
// its thread are created on first use and live until the process ends (never
// destroyed, so that timers destroyed by static destructors stay safe).
#include "pyx/timer.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace pyx {

class OTimerService {
 public:
  using Clock = OTimer::Clock;

  static OTimerService& get() {
    static OTimerService* const service = new OTimerService;
    return *service;
  }

  void setDelay(OTimer& t, Clock::duration delay) {
    std::lock_guard<std::mutex> lock(mutex_);
    t.delay_ = delay;
  }

  void start(OTimer& t) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread(&OTimerService::loop, this);
    disarm(t);
    t.entry_ = armed_.emplace(Clock::now() + t.delay_, &t);
    t.armed_ = true;
    if (t.entry_ == armed_.begin()) changed_.notify_one();
  }

  void stop(OTimer& t) {
    std::unique_lock<std::mutex> lock(mutex_);
    disarm(t);
    if (std::this_thread::get_id() == threadId_) return;  // from an onShot()
    shotDone_.wait(lock, [&] { return firing_ != &t; });
  }

  bool isTicking(const OTimer& t) {
    std::lock_guard<std::mutex> lock(mutex_);
    return t.armed_;
  }

 private:
  OTimerService() = default;

  // REQUIRES: mutex_ held.
  void disarm(OTimer& t) {
    if (!t.armed_) return;
    armed_.erase(t.entry_);
    t.armed_ = false;
  }

  void loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    threadId_ = std::this_thread::get_id();
    for (;;) {
      if (armed_.empty()) {
        changed_.wait(lock);
        continue;
      }
      auto first = armed_.begin();
      const Clock::time_point deadline = first->first;  // the entry may go while we wait
      if (deadline > Clock::now()) {
        changed_.wait_until(lock, deadline);
        continue;
      }
      OTimer* t = first->second;
      armed_.erase(first);
      t->armed_ = false;
      firing_ = t;
      lock.unlock();
      t->onShot();  // may delete t
      lock.lock();
      firing_ = nullptr;
      shotDone_.notify_all();
    }
  }

  std::mutex mutex_;  // guards everything below and the timers' own fields
  std::condition_variable changed_;   // a new earliest deadline
  std::condition_variable shotDone_;  // firing_ went back to null
  std::multimap<Clock::time_point, OTimer*> armed_;
  OTimer* firing_ = nullptr;  // the timer whose onShot() runs now
  std::thread thread_;
  std::thread::id threadId_;
};

const OClassInfo& OTimer::classInfo() {
  static const OClassInfo info("OTimer", &OObject::classInfo());
  return info;
}

OTimer::~OTimer() { stop(); }

void OTimer::setRemainingTime(uint32_t seconds, uint32_t nanoseconds) {
  OTimerService::get().setDelay(
      *this, std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(seconds) +
                                                         std::chrono::nanoseconds(nanoseconds)));
}

void OTimer::start() { OTimerService::get().start(*this); }

void OTimer::stop() { OTimerService::get().stop(*this); }

bool OTimer::isTicking() const { return OTimerService::get().isTicking(*this); }

}  // namespace pyx
