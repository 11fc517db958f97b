/*
 * Runs posted calls and due timers in turns, on whichever thread is inside Execute or Yield. Other
 * threads post calls and arm timers under one shared mutex and signal `changed`, which wakes a
 * sleeping loop to look again. Handlers run with that mutex released, so they may themselves post,
 * start timers or quit. Destroying the application first ends the loop, then runs the calls still
 * queued on the destroying thread.
 */
#include "app/application.h"

#include <cassert>

#include "applayer.h"

namespace app_detail {

AppLayer& layer() {
  static AppLayer* const state = new AppLayer;
  return *state;
}

namespace {

// One turn: the events queued before it began, then the timers due when it
// began. REQUIRES: lock holds the layer mutex; it is released around each call.
void runTurn(AppLayer& l, std::unique_lock<std::mutex>& lock) {
  const uint64_t turn = ++l.turn;
  const Clock::time_point now = Clock::now();
  // An event posted during turn 5 carries postTurn 5 and fails the test 5 < 5, so it waits for
  // turn 6. A handler that posts itself again therefore cannot keep this turn from reaching the
  // timers.
  while (!l.events.empty() && l.events.front().postTurn < turn) {
    UserEvent event = l.events.front();
    l.events.pop_front();
    lock.unlock();
    event.link.Call(event.data);
    lock.lock();
  }
  for (auto it = l.timers.begin(); it != l.timers.end() && it->first <= now;) {
    Timer* t = it->second;
    if (TimerAccess::startTurn(*t) >= turn) {  // started during this turn
      ++it;
      continue;
    }
    // Taken out before its handler runs, so that the handler can start it again; `firingTimer` is
    // what Stop on another thread waits on.
    l.timers.erase(it);
    TimerAccess::disarmed(*t);
    l.firingTimer = t;
    l.firingThread = pyx::OThread::getCurrentIdentifier();
    lock.unlock();
    TimerAccess::fire(*t);  // may delete t
    lock.lock();
    l.firingTimer = nullptr;
    l.firingThread = 0;
    l.handlerDone.notify_all();
    // The map may have changed while the mutex was released, so the search starts over from the
    // earliest deadline.
    it = l.timers.begin();
  }
}

bool hasWork(const AppLayer& l) {
  return !l.events.empty() || (!l.timers.empty() && l.timers.begin()->first <= Clock::now());
}

}  // namespace
}  // namespace app_detail

using app_detail::layer;

Application::Application() {
  auto& l = layer();
  std::lock_guard<std::mutex> lock(l.mutex);
  assert(l.app == nullptr && "only one application at a time");
  l.app = this;
  l.mainThread = pyx::OThread::getCurrentIdentifier();
  l.quit = false;
}

Application::~Application() {
  auto& l = layer();
  std::unique_lock<std::mutex> lock(l.mutex);
  l.quit = true;
  l.changed.notify_all();
  l.loopEnded.wait(lock, [&] { return !l.looping; });
  // While no application is set, PostUserEvent answers 0, so calls run by the drain below cannot
  // refill the queue.
  l.app = nullptr;
  l.mainThread = 0;
  for (auto& [deadline, t] : l.timers) t->app_ = nullptr;
  l.timers.clear();
  // Release whoever waits for a queued call: run it here rather than never.
  while (!l.events.empty()) {
    app_detail::UserEvent event = l.events.front();
    l.events.pop_front();
    lock.unlock();
    event.link.Call(event.data);
    lock.lock();
  }
  l.quit = false;
}

void Application::Execute() {
  auto& l = layer();
  std::unique_lock<std::mutex> lock(l.mutex);
  l.mainThread = pyx::OThread::getCurrentIdentifier();
  l.looping = true;
  while (!l.quit) {
    if (app_detail::hasWork(l)) {
      app_detail::runTurn(l, lock);
    } else if (l.timers.empty()) {
      l.changed.wait(lock);
    } else {
      const app_detail::Clock::time_point deadline = l.timers.begin()->first;  // may go meanwhile
      l.changed.wait_until(lock, deadline);
    }
  }
  // The request is used up here, so Execute can run again; a Quit made before Execute makes it
  // return without a turn.
  l.quit = false;
  l.looping = false;
  l.loopEnded.notify_all();
}

void Application::Quit() {
  auto& l = layer();
  std::lock_guard<std::mutex> lock(l.mutex);
  l.quit = true;
  l.changed.notify_all();
}

void Application::Yield() {
  auto& l = layer();
  std::unique_lock<std::mutex> lock(l.mutex);
  app_detail::runTurn(l, lock);
}

pyx::IMutex& Application::GetVintuMutex() {
  static pyx::OMutex* const vintu = new pyx::OMutex;
  return *vintu;
}

pyx::OThread::TThreadIdentifier Application::GetMainThreadIdentifier() {
  auto& l = layer();
  std::lock_guard<std::mutex> lock(l.mutex);
  return l.mainThread;
}

Application::EventId Application::PostUserEvent(const Link& link, void* data) {
  auto& l = layer();
  std::lock_guard<std::mutex> lock(l.mutex);
  if (!l.app) return 0;
  if (++l.lastId == 0) ++l.lastId;  // 0 means "none"
  l.events.push_back({l.lastId, link, data, l.turn});
  l.changed.notify_all();
  return l.lastId;
}

// Also false once a turn has taken the event out, which happens before its call starts.
bool Application::RemoveUserEvent(EventId id) {
  if (id == 0) return false;
  auto& l = layer();
  std::lock_guard<std::mutex> lock(l.mutex);
  for (auto it = l.events.begin(); it != l.events.end(); ++it) {
    if (it->id == id) {
      l.events.erase(it);
      return true;
    }
  }
  return false;
}

size_t Application::GetUserEventCount() {
  auto& l = layer();
  std::lock_guard<std::mutex> lock(l.mutex);
  return l.events.size();
}

Application* GetpApp() {
  auto& l = layer();
  std::lock_guard<std::mutex> lock(l.mutex);
  return l.app;
}
