/*
 * Runs the application's loop on a thread of its own; construction returns only after that loop
 * has run a posted call.
 */
#include "app/mainloopthread.h"

#include "pyx/condition.h"

namespace {
long setStarted(pyx::OCondition* started, void*) {
  started->set();
  return 0;
}
}  // namespace

MainLoopThread::MainLoopThread(Application& app) : app_(app) {
  pyx::OCondition started;
  Application::PostUserEvent(Link::Create<&setStarted>(&started), nullptr);
  thread_ = std::thread([this] {
    id_ = pyx::OThread::getCurrentIdentifier();
    app_.Execute();
  });
  // `started` lives on this stack, so it must outlast the posted call.
  started.wait();
}

void MainLoopThread::Stop() {
  if (!thread_.joinable()) return;
  app_.Quit();
  thread_.join();
}
