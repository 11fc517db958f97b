// Timer: a one-shot timer of the main loop. When its time-out (milliseconds)
// has passed since Start(), the main loop calls its handler Link with the
// timer itself as the argument, on the main thread (see app/application.h for
// what a turn runs). Time-out 0 runs at the next turn of the loop.
//
//  - Start() (re)arms the timer from now; it may be called from any thread.
//    Without an application object Start() does nothing and the timer stays
//    inactive. A timer that fired is inactive until started again, also from
//    within its own handler.
//  - Stop() disarms it. When the handler is running on the main thread and
//    Stop() is called from another thread, Stop() waits until it returned;
//    after Stop() the handler neither runs nor will run until the next Start().
//  - The destructor stops the timer. The handler may delete the timer.
//  - Destroying the application stops every timer without firing it.
//
// Thread safety: every operation may be called from any thread. A thread that
// stops a timer must not hold a lock that its handler takes.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>

#include "app/link.h"

class Application;
namespace app_detail {
struct TimerAccess;
}

class Timer {
 public:
  Timer() = default;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  virtual ~Timer();

  void SetTimeout(uint32_t milliseconds);
  uint32_t GetTimeout() const;
  void SetTimeoutHdl(const Link& handler);
  Link GetTimeoutHdl() const;

  void Start();
  void Stop();
  // True from Start() until the timer fired or was stopped.
  bool IsActive() const;

 protected:
  // Calls the handler with this timer. Runs on the main thread.
  virtual void Timeout();

 private:
  friend class Application;
  friend struct app_detail::TimerAccess;
  using Clock = std::chrono::steady_clock;

  // Guarded by the application layer's mutex.
  uint32_t timeout_ = 0;
  Link handler_;
  Application* app_ = nullptr;  // the application the timer is armed with
  uint64_t startTurn_ = 0;      // turn during which it was started
  std::multimap<Clock::time_point, Timer*>::iterator entry_;
};
