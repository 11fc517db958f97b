// MainLoopThread: runs the application's main loop in a thread of its own,
// which is then the application's main thread. For tests and tools that have
// no main loop of their own.
//
// The constructor returns once the loop runs; Stop() (or the destructor) quits
// it and joins the thread. The application must outlive the loop thread.
#pragma once

#include <thread>

#include "app/application.h"

class MainLoopThread {
 public:
  explicit MainLoopThread(Application& app);
  MainLoopThread(const MainLoopThread&) = delete;
  MainLoopThread& operator=(const MainLoopThread&) = delete;
  ~MainLoopThread() { Stop(); }

  void Stop();
  pyx::OThread::TThreadIdentifier GetIdentifier() const { return id_; }

 private:
  Application& app_;
  std::thread thread_;
  pyx::OThread::TThreadIdentifier id_ = 0;
};
