/*
 * Keeps a timer in the shared deadline map while it is armed; `app_` is non-null just then, and
 * only then is `entry_` valid. Each Start fires at most once.
 */
#include "app/timer.h"

#include "applayer.h"

using app_detail::layer;

Timer::~Timer() { Stop(); }

void Timer::SetTimeout(uint32_t milliseconds) {
  std::lock_guard<std::mutex> lock(layer().mutex);
  timeout_ = milliseconds;
}

uint32_t Timer::GetTimeout() const {
  std::lock_guard<std::mutex> lock(layer().mutex);
  return timeout_;
}

void Timer::SetTimeoutHdl(const Link& handler) {
  std::lock_guard<std::mutex> lock(layer().mutex);
  handler_ = handler;
}

Link Timer::GetTimeoutHdl() const {
  std::lock_guard<std::mutex> lock(layer().mutex);
  return handler_;
}

void Timer::Start() {
  auto& l = layer();
  std::lock_guard<std::mutex> lock(l.mutex);
  if (app_) l.timers.erase(entry_);
  app_ = l.app;
  if (!app_) return;
  entry_ = l.timers.emplace(app_detail::Clock::now() + std::chrono::milliseconds(timeout_), this);
  startTurn_ = l.turn;
  l.changed.notify_all();
}

// On return no other thread is still in this timer's handler, which the destructor relies on. On
// the firing thread it returns at once, since waiting there would never end.
void Timer::Stop() {
  auto& l = layer();
  std::unique_lock<std::mutex> lock(l.mutex);
  if (app_) l.timers.erase(entry_);
  app_ = nullptr;
  if (l.firingThread == pyx::OThread::getCurrentIdentifier()) return;  // from a handler
  l.handlerDone.wait(lock, [&] { return l.firingTimer != this; });
}

bool Timer::IsActive() const {
  std::lock_guard<std::mutex> lock(layer().mutex);
  return app_ != nullptr;
}

// Copies the handler under the mutex and calls it after release.
void Timer::Timeout() { GetTimeoutHdl().Call(this); }
