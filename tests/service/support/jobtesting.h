// Helpers for job manager tests: jobs that block until released, and bounded
// waiting for a condition that another thread brings about.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "kbu/oustring.h"
#include "pyx/condition.h"
#include "service/corejob.h"
#include "service/corejobmanager.h"

// Polls `done` until it holds; fails the test after ten seconds.
bool WaitUntil(const std::function<bool()>& done);

// Signals `started`, then blocks until `release` is set. Records whether
// JobCanceled() was seen true while running.
class GateJob : public CxCoreJob {
 public:
  GateJob(CxCoreJobManager& m, uint32_t flags, const void* view = nullptr, const char* k1 = "",
          const char* k2 = "")
      : CxCoreJob(kbu::OUString::createFromAscii("Gate"), view, m, flags) {
    SetKeys(kbu::OUString::createFromAscii(k1), kbu::OUString::createFromAscii(k2));
  }
  void Run() override {
    ++runs;
    started.set();
    release.wait();
    sawCanceled = CxCoreJobManagerThread::JobCanceled();
  }
  pyx::OCondition started, release;
  std::atomic<int> runs{0};
  std::atomic<bool> sawCanceled{false};
};
