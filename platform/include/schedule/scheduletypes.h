// The calendar interface library: the interfaces and types through which
// calendar clients, send protocols and export filters meet a calendar
// server, all with keys and full reflections so that the remote bridge
// carries them.
//
//   schedule/xschedulesession.h    sessions, their factory, supplier, manager
//   schedule/xschedulecursor.h     cursors and their factories
//   schedule/xscheduledisplay.h    grouping, display texts and names
//   schedule/xscheduleresultset.h  result-set events of live cursors
//   schedule/xscheduleprotocol.h   send protocols and write containers
//   schedule/xcursorexport.h       export filters
#pragma once

#include "schedule/xcursorexport.h"
#include "schedule/xscheduledisplay.h"
#include "schedule/xscheduleprotocol.h"
#include "schedule/xscheduleresultset.h"
#include "schedule/xschedulecursor.h"
#include "schedule/xschedulesession.h"

// Builds and registers the reflection (and key) of every type above, so that
// Reflection::forName and Reflection::forKey find them before first use, as
// a bridge receiving them by name needs. Each reflection is also built on its
// first use; calling this at start-up makes the later calls read-only. May be
// called from any thread, any number of times.
void ScheduleRegisterTypes();
