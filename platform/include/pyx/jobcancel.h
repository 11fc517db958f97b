// The cancel flag of the job the calling thread runs.
//
// Job managers live above the lower layers, yet long scans in those layers end
// early when their job is cancelled. A job manager marks each worker thread
// with the cancel flag of the job it runs (OJobCancelScope); CxJobCanceled()
// reads it, so the lower layers poll without knowing the manager.
//
// Thread safety: each thread sees only its own mark. The flag is read with an
// atomic load and may be set from any thread.
#pragma once

#include <atomic>

namespace pyx {

// Marks the calling thread, for the lifetime of the scope, as running a job
// whose cancel flag is `canceled`. Scopes nest; the flag must outlive the scope.
class OJobCancelScope {
 public:
  explicit OJobCancelScope(const std::atomic<bool>& canceled);
  OJobCancelScope(const OJobCancelScope&) = delete;
  OJobCancelScope& operator=(const OJobCancelScope&) = delete;
  ~OJobCancelScope();

 private:
  const std::atomic<bool>* previous_;
};

}  // namespace pyx

// True when the calling thread runs a job inside an OJobCancelScope and that
// job's cancel flag is set; false in any other thread. Cheap enough to poll
// for every record of a scan.
bool CxJobCanceled();
