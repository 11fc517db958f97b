// Result-set events of live cursors: a cursor tells its listeners about every
// change of its rows.
//
// Listeners are called in the thread that delivers the cursor's changes (not
// the thread that registered them), in registration order, once per change.
// A listener may add or remove listeners from inside the call; that applies
// from the next event on.
#pragma once

#include <cstdint>

#include "obx/beans.h"
#include "obx/lang.h"

// The kinds of ScheduleResultSetChangedEvent::Kind.
namespace ScheduleResultSetChange {
// The rows were cleared.
inline constexpr int16_t CLEARED = 0;
// The first complete result has arrived.
inline constexpr int16_t COMPLETE = 1;
inline constexpr int16_t INSERTED = 2;
// Sent while the removed row is still among the cursor's rows.
inline constexpr int16_t REMOVED = 3;
inline constexpr int16_t MODIFIED = 4;
}  // namespace ScheduleResultSetChange

// Source is the cursor. Bookmark names the row concerned (as
// XScheduleBookmarkCursor::getBookmark would); for CLEARED and COMPLETE it is
// the first row, and void (with an empty Record) when there is none. Record is
// a property set over a snapshot of that row: it does not follow the cursor.
struct ScheduleResultSetChangedEvent : EventObject {
  int16_t Kind = ScheduleResultSetChange::CLEARED;
  ObxAny Bookmark;
  XPropertySetRef Record;
};
OBX_DECLARE_TYPE(ScheduleResultSetChangedEvent)

class XScheduleResultSetChangedListener : public XEventListener {
  OBX_INTERFACE(XScheduleResultSetChangedListener, XEventListener)
  virtual void resultSetChanged(const ScheduleResultSetChangedEvent& event) = 0;
};
OBX_INTERFACE_REF(XScheduleResultSetChangedListener)

class XScheduleResultSetChangedBroadcaster : public XInterface {
  OBX_INTERFACE(XScheduleResultSetChangedBroadcaster, XInterface)
  // An empty reference is ignored. A listener added twice is called twice;
  // remove takes away one entry.
  virtual void addResultSetChangedListener(const XScheduleResultSetChangedListenerRef& listener) = 0;
  virtual void removeResultSetChangedListener(const XScheduleResultSetChangedListenerRef& listener) = 0;
};
OBX_INTERFACE_REF(XScheduleResultSetChangedBroadcaster)
