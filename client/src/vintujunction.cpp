#include "client/vintujunction.h"

#include <utility>

#include "pyx/thread.h"

void CxVintuJunction::Exec() {
  if (pyx::OThread::getCurrentIdentifier() == Application::GetMainThreadIdentifier()) {
    DoCall();
    return;
  }
  done_.reset();
  platformError_.reset();
  error_ = nullptr;
  if (Application::PostUserEvent(Link::Create<&CxVintuJunction::HandleCall>(this), nullptr) == 0) {
    DoCall();  // no application, so no main thread to hand it to
    return;
  }
  done_.wait();
  if (platformError_) pyxThrow(platformError_.release());
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

long CxVintuJunction::HandleCall(CxVintuJunction* junction, void*) {
  try {
    junction->DoCall();
  } catch (pyx::OBaseException* e) {
    junction->platformError_ = pyxSalvageException(e);  // re-engulfed by the waiting thread
    // Not this thread's to hand over: rethrown as it is, still a failure.
    if (!junction->platformError_) junction->error_ = std::current_exception();
  } catch (...) {
    junction->error_ = std::current_exception();
  }
  junction->done_.set();
  return 0;
}

CxAsynchronLink::~CxAsynchronLink() {
  {
    pyx::OGuard guard(mutex_);
    ClearPendingCall();
    if (deletionMark_) *deletionMark_ = true;
  }
  // Outside the mutex: stopping waits for a timer handler running on the main
  // thread, which may itself be waiting for the mutex.
  timer_.reset();
}

void CxAsynchronLink::Call(void* argument, unsigned char, unsigned char useTimer) {
  pyx::OGuard guard(mutex_);
  if (!link_.IsSet()) return;
  argument_ = argument;
  TakePending();
  if (useTimer) {
    if (!timer_) {
      timer_ = std::make_unique<Timer>();
      timer_->SetTimeout(0);
      timer_->SetTimeoutHdl(Link::Create<&CxAsynchronLink::HandleCall>(this));
    }
    timer_->Start();
    timerPending_ = timer_->IsActive();
  } else {
    postedEvent_ = Application::PostUserEvent(Link::Create<&CxAsynchronLink::HandleCall>(this), nullptr);
  }
}

void CxAsynchronLink::ForcePendingCall() {
  mutex_.acquire();
  if (!TakePending()) {
    mutex_.release();
    return;
  }
  Call_Impl(argument_);
}

void CxAsynchronLink::ClearPendingCall() {
  pyx::OGuard guard(mutex_);
  TakePending();
}

long CxAsynchronLink::HandleCall(CxAsynchronLink* link, void*) {
  link->mutex_.acquire();
  if (!link->TakePending()) {  // cleared, replaced or already forced
    link->mutex_.release();
    return 0;
  }
  link->Call_Impl(link->argument_);
  return 0;
}

bool CxAsynchronLink::IsPending() const {
  pyx::OGuard guard(mutex_);
  return postedEvent_ != 0 || timerPending_;
}

bool CxAsynchronLink::IsInCall() const {
  pyx::OGuard guard(mutex_);
  return inCall_;
}

bool CxAsynchronLink::TakePending() {
  const bool pending = postedEvent_ != 0 || timerPending_;
  if (postedEvent_) Application::RemoveUserEvent(postedEvent_);
  postedEvent_ = 0;
  // A started timer is left to fire: its handler finds nothing pending. Stopping
  // it here could wait for that handler while it waits for this mutex.
  timerPending_ = false;
  return pending;
}

void CxAsynchronLink::Call_Impl(void* argument) {
  bool deleted = false;  // set by the destructor when the function deletes the link
  inCall_ = true;
  deletionMark_ = &deleted;
  const Link link = link_;
  pyx::IMutex& mutex = mutex_;
  mutex.release();
  link.Call(argument);
  if (deleted) return;
  pyx::OGuard guard(mutex);
  if (deletionMark_ == &deleted) {
    inCall_ = false;
    deletionMark_ = nullptr;
  }
}
