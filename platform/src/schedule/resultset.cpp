/*
 * Describes how result set changes are announced: an event struct, the listener that receives it
 * and the broadcaster where listeners are added and removed.
 */
#include "schedule/xscheduleresultset.h"

#include "obx/declare.h"

#define M(Self, name) OBX_METHOD(Self, name)

Reflection* ScheduleResultSetChangedEvent_getReflection() {
  // EventObject is named as the base, so only the members that the event adds are listed here. The
  // inherited part comes from the base description, and leaving the base out would cut the event's
  // described link to EventObject.
  static Reflection* const r =
      obx::StructBuilder<ScheduleResultSetChangedEvent>("com.zor.brix.schedule.ScheduleResultSetChangedEvent")
          .base<EventObject>()
          .field("Kind", &ScheduleResultSetChangedEvent::Kind)
          .field("Bookmark", &ScheduleResultSetChangedEvent::Bookmark)
          .field("Record", &ScheduleResultSetChangedEvent::Record)
          .build();
  return r;
}

OBX_IMPLEMENT_INTERFACE(XScheduleResultSetChangedListener, "com.zor.brix.schedule.XScheduleResultSetChangedListener",
                        (0x8507F864, 0x5AF4, 0x48F5, 0xA8AFAF2F, 0x0D56C6BA),
                        M(XScheduleResultSetChangedListener, resultSetChanged))

OBX_IMPLEMENT_INTERFACE(XScheduleResultSetChangedBroadcaster,
                        "com.zor.brix.schedule.XScheduleResultSetChangedBroadcaster",
                        (0x14DD052A, 0x5F3D, 0x4A1A, 0x96C0EB3D, 0xB54B609C),
                        M(XScheduleResultSetChangedBroadcaster, addResultSetChangedListener),
                        M(XScheduleResultSetChangedBroadcaster, removeResultSetChangedListener))
