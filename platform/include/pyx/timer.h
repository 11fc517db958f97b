// OTimer: a one-shot timer. A derived class overrides onShot(), which runs on
// the platform's one timer thread when the remaining time has passed since
// start(). All timers of the process share that thread, so onShot() must be
// short and must never block (it wakes, queues or sets a condition).
//
//  - setRemainingTime(seconds, nanoseconds) sets the delay used by the next
//    start(); a new timer has a delay of 0.
//  - start() arms the timer; starting an armed timer moves its deadline to
//    "now plus the delay", so every start pushes the shot back.
//  - stop() disarms it. When the timer's onShot() is running on the timer
//    thread at that moment, stop() waits until it has returned (unless stop()
//    is called from that onShot() itself). After stop() returns, onShot() is
//    neither running nor going to run until the next start().
//  - The destructor stops the timer. Because it runs after the derived class's
//    destructor, a derived class whose onShot() uses its own members calls
//    stop() in its own destructor.
// onShot() may delete its own timer (for example by releasing the last
// reference); the timer thread does not touch the object afterwards.
//
// Lock order: a thread that stops or destroys a timer must not hold a mutex
// that the timer's onShot() takes, or stop() may wait for it for ever.
//
// Thread safety: start, stop, setRemainingTime and isTicking may be called from
// any thread, onShot() included.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>

#include "pyx/object.h"

namespace pyx {

class OTimerService;

class OTimer : public OObject {
 public:
  OTimer() = default;
  OTimer(const OTimer&) = delete;
  OTimer& operator=(const OTimer&) = delete;
  ~OTimer() override;

  static const OClassInfo& classInfo();
  const OClassInfo& getClassInfo() const override { return classInfo(); }

  void setRemainingTime(uint32_t seconds, uint32_t nanoseconds);
  void start();
  void stop();
  // True while armed: started and neither fired nor stopped since.
  bool isTicking() const;

 protected:
  virtual void onShot() = 0;

 private:
  friend class OTimerService;
  using Clock = std::chrono::steady_clock;

  // Guarded by the timer service's mutex.
  Clock::duration delay_{};
  bool armed_ = false;
  std::multimap<Clock::time_point, OTimer*>::iterator entry_;
};

}  // namespace pyx
