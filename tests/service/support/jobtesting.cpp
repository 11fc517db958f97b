/*
 * Bounds a wait on another thread: polling every 200 microseconds against a monotonic clock, it
 * reports a failure instead of hanging.
 */
#include "jobtesting.h"

#include <gtest/gtest.h>

bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "condition not reached in time";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}
