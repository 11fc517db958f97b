// The application object and its main loop.
//
// A process has at most one Application at a time; GetpApp() answers it, or
// null when there is none (libraries and tests must work both ways). Its main
// loop runs user events and main-loop timers (app/timer.h) on the main thread:
//  - The main thread is the thread that created the application, and from the
//    first Execute() on the thread that runs Execute(). Code compares
//    pyx::OThread::getCurrentIdentifier() with GetMainThreadIdentifier().
//  - One turn of the loop runs the user events that were queued when the turn
//    began, in the order posted, then the timers that were due when the turn
//    began. An event posted or a timer started during a turn waits for the next
//    turn, so a timer with time-out 0 runs at the next turn.
//  - Execute() runs turns, waiting without time-out while there is nothing to
//    do, until Quit() is called from any thread.
//  - Destroying the application (from the main thread, never from inside the
//    loop) ends a running loop, makes GetpApp() answer null and refuses new
//    events, then runs in the destroying thread the user events still queued,
//    so that no thread is left waiting for a call that will never run. Timers
//    are stopped without firing.
//
// The main-thread lock GetVintuMutex() is a recursive mutex that exists with
// or without an application. Every thread, the main thread included, holds it
// while it loads resource texts. The main loop itself does not hold it.
//
// Thread safety: every static operation, Quit() and the timers may be used
// from any thread. Execute() and Yield() run on the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/link.h"
#include "pyx/mutex.h"
#include "pyx/thread.h"

// Defined by the text layer: the application's locale data and settings.
class International;
class AllSettings;

class Application {
 public:
  using EventId = uint32_t;

  // Becomes the process's application. REQUIRES: no other application exists.
  Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  virtual ~Application();

  // Runs the main loop in the calling thread until Quit(). A Quit() that came
  // while no loop ran ends the next Execute() after at most one turn.
  void Execute();
  // Ends Execute() after the turn it is in. Any thread.
  void Quit();
  // Runs one turn without waiting, in the calling thread. For hosts and tests
  // that drive the loop themselves.
  void Yield();

  // The recursive main-thread lock (see above). Never destroyed.
  static pyx::IMutex& GetVintuMutex();
  // The main thread's identifier; 0 when there is no application.
  static pyx::OThread::TThreadIdentifier GetMainThreadIdentifier();
  // Queues `link` to be called with `data` on the main thread. Answers the
  // event's id (never 0), or 0 when there is no application: then nothing is
  // queued and the link is never called.
  static EventId PostUserEvent(const Link& link, void* data);
  // Cancels a queued event. Answers true when it was still queued: its link
  // will not be called. False for an event that already ran, is running or
  // was never posted (0 included).
  static bool RemoveUserEvent(EventId id);

  // The number of user events queued and not yet run (diagnostics).
  static size_t GetUserEventCount();

  // The application's locale data and settings (text layer).
  static const International& GetAppInternational();
  static const AllSettings& GetSettings();
};

// The process's application object; null when there is none.
Application* GetpApp();
