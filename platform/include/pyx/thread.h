// OThread: a platform thread. A derived class overrides run(); create() starts
// the thread. A run loop goes on while schedule() answers true; terminate()
// makes it answer false from then on, and join() waits until the thread ended.
//
// Ending a thread, one of:
//  - Its owner calls terminate(), wakes the thread from whatever it waits on
//    (its condition or queue: terminate() wakes nothing by itself), calls
//    join() and only then destroys the object.
//  - The thread deletes its own object in onTerminated(), which runs in the
//    thread after run() returned and is the last use of the object by the
//    platform. The destructor then detaches the thread. Nobody may join such a
//    thread or touch its object once onTerminated() may have run.
// join() called in the thread itself returns at once: a thread never joins
// itself. The destructor joins a thread that is still running, but by then the
// derived part of the object is gone, so owners join before destroying.
//
// Thread safety: create, terminate, schedule, join and isRunning may be called
// from any thread; one thread at a time may join a given thread object.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "pyx/object.h"

namespace pyx {

class OThread : public OObject {
 public:
  // Identifies a thread for the life of the process; never 0, never reused.
  using TThreadIdentifier = uint32_t;

  OThread() = default;
  OThread(const OThread&) = delete;
  OThread& operator=(const OThread&) = delete;
  ~OThread() override;

  static const OClassInfo& classInfo();
  const OClassInfo& getClassInfo() const override { return classInfo(); }

  // Starts the thread. Answers false when it was already started and not yet
  // joined, or when the system refuses a new thread. After join() a thread
  // object may be created again.
  bool create();
  // Asks the run loop to end: schedule() answers false from now on.
  virtual void terminate();
  // Answers true until terminate() was called. Long loops call it each turn.
  virtual bool schedule();
  // Waits until the thread has ended. Returns at once when the thread was not
  // started, was already joined, or when called from the thread itself.
  void join();
  // True from create() until run() has returned.
  bool isRunning() const { return running_.load(std::memory_order_acquire); }
  // The identifier of this thread; 0 before the first create().
  TThreadIdentifier getIdentifier() const { return id_.load(std::memory_order_acquire); }

  // The identifier of the calling thread (also for threads the platform did not
  // start, such as the process's initial thread).
  static TThreadIdentifier getCurrentIdentifier();

 protected:
  virtual void run() = 0;
  // Runs in the thread after run() returned. May delete this object.
  virtual void onTerminated() {}

 private:
  void body(TThreadIdentifier id);

  std::mutex mutex_;  // guards thread_
  std::thread thread_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> running_{false};
  std::atomic<TThreadIdentifier> id_{0};
};

}  // namespace pyx
