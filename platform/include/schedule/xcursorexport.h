// Export filters: services that write the records of a calendar cursor as
// text of some calendar format into an output stream
// ("com.zor.brix.schedule.ScheduleExportEventFilterICalendar" and the like).
// A filter takes its options as properties of its XPropertySet, set before
// the export: "OwnerUidMode" (a ScheduleOwnerUidMode) and "URLMapping" (a
// sequence of ScheduleURLMapping).
#pragma once

#include <cstdint>

#include "obx/outputstream.h"
#include "schedule/xschedulecursor.h"
#include "schedule/xschedulesession.h"

// How the owner of an item is written.
enum ScheduleOwnerUidMode : int32_t {
  // Always, as an attendee.
  ScheduleOwnerUidMode_ALWAYS = 0,
  // Unless the owner is the session's own user.
  ScheduleOwnerUidMode_UNLESS_OWN = 1,
  ScheduleOwnerUidMode_NEVER = 2,
};
OBX_DECLARE_TYPE(ScheduleOwnerUidMode)

// A calendar URL and what is written in its place.
struct ScheduleURLMapping {
  kbu::OUString CalendarURL;
  kbu::OUString Replacement;
};
OBX_DECLARE_TYPE(ScheduleURLMapping)

class XCursorExport : public XInterface {
  OBX_INTERFACE(XCursorExport, XInterface)
  // Writes every record of `cursor`, from its first row on, into `stream`;
  // `session` is the session the cursor belongs to.
  virtual void exportCursor(const XOutputStreamRef& stream, const XScheduleSessionRef& session,
                            const XScheduleCursorRef& cursor) = 0;
};
OBX_INTERFACE_REF(XCursorExport)
