/*
 * Describes the types used for exporting a cursor: an enum of owner UID modes, a struct that pairs
 * a calendar URL with a replacement, and the export interface itself.
 */
#include "schedule/xcursorexport.h"

#include "obx/declare.h"

Reflection* ScheduleOwnerUidMode_getReflection() {
  static Reflection* const r = obx::buildEnum<ScheduleOwnerUidMode>(
      "com.zor.brix.schedule.ScheduleOwnerUidMode", {{"ALWAYS", ScheduleOwnerUidMode_ALWAYS},
                                                      {"UNLESS_OWN", ScheduleOwnerUidMode_UNLESS_OWN},
                                                      {"NEVER", ScheduleOwnerUidMode_NEVER}});
  return r;
}

Reflection* ScheduleURLMapping_getReflection() {
  // Fields are bound by member pointer, so a changed member type is picked up on recompiling, but
  // the quoted field name has to be edited by hand when a member is renamed.
  static Reflection* const r = obx::StructBuilder<ScheduleURLMapping>("com.zor.brix.schedule.ScheduleURLMapping")
                                   .field("CalendarURL", &ScheduleURLMapping::CalendarURL)
                                   .field("Replacement", &ScheduleURLMapping::Replacement)
                                   .build();
  return r;
}

OBX_IMPLEMENT_INTERFACE(XCursorExport, "com.zor.brix.schedule.XCursorExport",
                        (0xD76FD047, 0x48B2, 0x4B94, 0xABA44195, 0xC9484508), OBX_METHOD(XCursorExport, exportCursor))
