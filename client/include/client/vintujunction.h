// Moving calls onto the application's main thread (app/application.h).
//
// CxVintuJunction runs one call on the main thread and blocks the calling
// thread, without time-out, until it has run. A subclass holds the call's data
// and overrides DoCall(). On the main thread itself Exec() makes the call at
// once. The main loop must be running and must never wait for a thread that
// is blocked in Exec(), or both stop. Whatever DoCall() throws on the main
// thread is carried back and rethrown by Exec() in the calling thread (a
// platform exception re-engulfed there), so the caller is always released.
// In a process without an application object there is no main thread to hand
// the call to, and Exec() makes it in the calling thread; destroying the
// application runs calls still queued, so a waiting caller is released too.
//
// CxAsynchronLink does the opposite: Call() posts the link's call to the main
// loop (as a user event, or through a main-loop timer with time-out 0) and
// returns at once. At most one call is pending: a later Call() replaces an
// earlier one not yet made, so only the latest argument is delivered. The
// link's function runs outside the link's mutex and may delete the link.
//
// Thread safety: one junction carries one call at a time. A link's operations
// may be called from any thread and are guarded by the mutex its creator hands
// it, which must be recursive (pyx::OMutex is) and outlive the link. The link
// itself is destroyed on the main thread (or from inside its own function), so
// that no posted call can run into a destroyed link.
#pragma once

#include <exception>
#include <memory>

#include "app/application.h"
#include "app/link.h"
#include "app/timer.h"
#include "pyx/condition.h"
#include "pyx/exception.h"
#include "pyx/mutex.h"

class CxVintuJunction {
 public:
  CxVintuJunction() = default;
  CxVintuJunction(const CxVintuJunction&) = delete;
  CxVintuJunction& operator=(const CxVintuJunction&) = delete;
  virtual ~CxVintuJunction() = default;

  // Runs DoCall() on the main thread and returns when it has run.
  void Exec();
  // The main-loop entry of a posted call. Always answers 0.
  static long HandleCall(CxVintuJunction* junction, void* data);

 protected:
  // The call itself.
  virtual void DoCall() = 0;

 private:
  pyx::OCondition done_;  // set by the main thread when the call has run
  std::unique_ptr<pyx::OBaseException> platformError_;
  std::exception_ptr error_;
};

class CxAsynchronLink {
 public:
  // A link without function ignores every Call().
  CxAsynchronLink(const Link& link, pyx::IMutex& mutex) : link_(link), mutex_(mutex) {}
  CxAsynchronLink(const CxAsynchronLink&) = delete;
  CxAsynchronLink& operator=(const CxAsynchronLink&) = delete;
  ~CxAsynchronLink();

  // Makes the link's call with `argument` pending on the main loop: a user
  // event, or with useTimer the link's main-loop timer. `flag` has no effect.
  // Without an application nothing is posted and no call is made.
  void Call(void* argument, unsigned char flag = 0, unsigned char useTimer = 0);
  // Makes a pending call at once, in the calling thread.
  void ForcePendingCall();
  // Drops a pending call.
  void ClearPendingCall();
  // The main-loop entry of the posted event and of the timer. Always 0.
  static long HandleCall(CxAsynchronLink* link, void* data);

  bool IsPending() const;
  bool IsInCall() const;

 private:
  // REQUIRES: the mutex held once by the caller; releases it around the call
  // and returns without it.
  void Call_Impl(void* argument);
  // REQUIRES: the mutex held. Answers whether a call was pending.
  bool TakePending();

  const Link link_;
  Application::EventId postedEvent_ = 0;  // queued user event; 0 when none
  std::unique_ptr<Timer> timer_;          // made on the first Call with useTimer
  bool timerPending_ = false;             // the timer is started for a call
  bool inCall_ = false;
  bool* deletionMark_ = nullptr;  // the running call's "link destroyed" flag
  void* argument_ = nullptr;
  pyx::IMutex& mutex_;
};
