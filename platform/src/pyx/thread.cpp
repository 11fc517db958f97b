/*
 * Runs a worker on a std::thread: create starts body, which calls run and then onTerminated.
 * Stopping is cooperative, since terminate only sets a flag that run must poll through schedule. A
 * finished thread still has to be joined before create can start another.
 */
#include "pyx/thread.h"

#include <system_error>

namespace pyx {

namespace {
std::atomic<OThread::TThreadIdentifier> gLastIdentifier{0};
thread_local OThread::TThreadIdentifier tIdentifier = 0;

OThread::TThreadIdentifier newIdentifier() {
  return gLastIdentifier.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace

const OClassInfo& OThread::classInfo() {
  static const OClassInfo info("OThread", &OObject::classInfo());
  return info;
}

OThread::TThreadIdentifier OThread::getCurrentIdentifier() {
  // Zero means not yet numbered; threads not started by OThread get their number on first request.
  if (tIdentifier == 0) tIdentifier = newIdentifier();
  return tIdentifier;
}

OThread::~OThread() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id())
    thread_.detach();  // deleted from its own onTerminated()
  else
    thread_.join();
}

bool OThread::create() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (thread_.joinable()) return false;
  TThreadIdentifier id = newIdentifier();
  id_.store(id, std::memory_order_release);
  terminated_.store(false, std::memory_order_release);
  // Set before the thread starts, since a short run could otherwise clear the flag first and have
  // it set again afterwards.
  running_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread(&OThread::body, this, id);
  } catch (const std::system_error&) {
    running_.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void OThread::body(TThreadIdentifier id) {
  tIdentifier = id;
  run();
  running_.store(false, std::memory_order_release);
  onTerminated();  // may delete this: nothing may follow
}

void OThread::terminate() { terminated_.store(true, std::memory_order_release); }

bool OThread::schedule() { return !terminated_.load(std::memory_order_acquire); }

void OThread::join() {
  std::thread running;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
    // Taking the handle out lets the wait happen without the mutex; a second joiner finds nothing
    // to join and returns at once.
    running = std::move(thread_);
  }
  running.join();
}

}  // namespace pyx
