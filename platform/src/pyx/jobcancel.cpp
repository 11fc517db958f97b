/*
 * Points the current thread at a cancel flag for the lifetime of a scope; scopes nest, and
 * CxJobCanceled answers false outside them.
 */
#include "pyx/jobcancel.h"

namespace pyx {

namespace {
thread_local const std::atomic<bool>* tCanceled = nullptr;
}  // namespace

OJobCancelScope::OJobCancelScope(const std::atomic<bool>& canceled) : previous_(tCanceled) {
  tCanceled = &canceled;
}

OJobCancelScope::~OJobCancelScope() { tCanceled = previous_; }

}  // namespace pyx

bool CxJobCanceled() {
  const std::atomic<bool>* canceled = pyx::tCanceled;
  return canceled && canceled->load(std::memory_order_acquire);
}
