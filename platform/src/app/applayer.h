// Private state of the application layer: the one application's event queue,
// its armed main-loop timers and the loop's bookkeeping, all guarded by one
// mutex. Shared by the application, its timers and the loop thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

#include "app/application.h"
#include "app/timer.h"

namespace app_detail {

using Clock = std::chrono::steady_clock;

struct UserEvent {
  Application::EventId id;
  Link link;
  void* data;
  uint64_t postTurn;  // the turn counter when it was posted
};

struct AppLayer {
  std::mutex mutex;
  std::condition_variable changed;      // an event or timer arrived, or Quit()
  std::condition_variable handlerDone;  // firingTimer went back to null
  std::condition_variable loopEnded;    // looping went false

  // Everything below is guarded by mutex.
  Application* app = nullptr;
  pyx::OThread::TThreadIdentifier mainThread = 0;
  std::deque<UserEvent> events;
  std::multimap<Clock::time_point, Timer*> timers;
  Application::EventId lastId = 0;
  uint64_t turn = 0;  // number of turns begun
  bool quit = false;
  bool looping = false;
  Timer* firingTimer = nullptr;
  pyx::OThread::TThreadIdentifier firingThread = 0;
};

// The loop's access to a timer's private state. REQUIRES: the layer mutex held.
struct TimerAccess {
  static uint64_t startTurn(const Timer& t) { return t.startTurn_; }
  static void disarmed(Timer& t) { t.app_ = nullptr; }
  static void fire(Timer& t) { t.Timeout(); }  // called without the mutex
};

// Never destroyed: timers and posts may come from static destructors.
AppLayer& layer();

}  // namespace app_detail
