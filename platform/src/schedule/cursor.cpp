/*
 * Builds the run-time descriptions of the schedule cursor enum and of the interfaces for supplying
 * records, moving through them, editing them and creating cursors. The enum has a hand-written
 * getter, while the interfaces go through a macro that takes the type, its registered name, a key
 * and a method list. No cursor behaviour lives here; ScheduleRegisterTypes calls the getters so
 * that the names and keys become registered.
 */
#include "schedule/xschedulecursor.h"

#include "obx/declare.h"

// The interface is repeated in each entry because OBX_METHOD needs the class as well as the member
// name.
#define M(Self, name) OBX_METHOD(Self, name)

Reflection* ScheduleCursorType_getReflection() {
  // The first caller builds the description and concurrent first callers wait for it, as C++
  // guarantees for a local static; later calls return the same pointer. The quoted names are
  // separate from the enumerators, so renaming one does not rename the other.
  static Reflection* const r = obx::buildEnum<ScheduleCursorType>(
      "com.zor.brix.schedule.ScheduleCursorType", {{"EMPTY", ScheduleCursorType_EMPTY},
                                                    {"SNAPSHOT", ScheduleCursorType_SNAPSHOT},
                                                    {"LIVE", ScheduleCursorType_LIVE}});
  return r;
}

// The five numbers make up a 128-bit key (32 + 16 + 16 + 32 + 32 bits) that has to differ from
// those of the other interfaces.
OBX_IMPLEMENT_INTERFACE(XScheduleRecordSupplier, "com.zor.brix.schedule.XScheduleRecordSupplier",
                        (0xEF921731, 0x9FEA, 0x424F, 0xB4AE40BE, 0xD026867B), M(XScheduleRecordSupplier, getRecord))

OBX_IMPLEMENT_INTERFACE(XScheduleCursor, "com.zor.brix.schedule.XScheduleCursor",
                        (0x623A0646, 0x3B58, 0x43BB, 0xAA126796, 0x96CF114A), M(XScheduleCursor, isValid),
                        M(XScheduleCursor, isBeforeFirst), M(XScheduleCursor, isBehindLast),
                        M(XScheduleCursor, isAtFirst), M(XScheduleCursor, isAtLast), M(XScheduleCursor, moveToFirst),
                        M(XScheduleCursor, moveRelative), M(XScheduleCursor, moveToLast))

OBX_IMPLEMENT_INTERFACE(XScheduleUpdateCursor, "com.zor.brix.schedule.XScheduleUpdateCursor",
                        (0x60D80A15, 0xBE78, 0x4635, 0xA61576BA, 0x1DD2284F), M(XScheduleUpdateCursor, addRecord),
                        M(XScheduleUpdateCursor, editRecord), M(XScheduleUpdateCursor, updateRecord),
                        M(XScheduleUpdateCursor, deleteRecord), M(XScheduleUpdateCursor, restoreRecord))

OBX_IMPLEMENT_INTERFACE(XScheduleDirectCursor, "com.zor.brix.schedule.XScheduleDirectCursor",
                        (0xF84A453D, 0x014C, 0x48ED, 0xA9B70D08, 0x25E8017B), M(XScheduleDirectCursor, getPosition),
                        M(XScheduleDirectCursor, moveToPosition))

OBX_IMPLEMENT_INTERFACE(XScheduleBookmarkCursor, "com.zor.brix.schedule.XScheduleBookmarkCursor",
                        (0xAF35C4B8, 0x1BEB, 0x42EC, 0x9293A4F9, 0xC5ECDD03), M(XScheduleBookmarkCursor, getBookmark),
                        M(XScheduleBookmarkCursor, moveToBookmark))

OBX_IMPLEMENT_INTERFACE(XScheduleCursorDescriptorFactory, "com.zor.brix.schedule.XScheduleCursorDescriptorFactory",
                        (0xFDEEFECB, 0xD349, 0x44DC, 0xA0A97B3C, 0xDB942403),
                        M(XScheduleCursorDescriptorFactory, createCursorDescriptor))

OBX_IMPLEMENT_INTERFACE(XScheduleCursorFactory, "com.zor.brix.schedule.XScheduleCursorFactory",
                        (0x9457D273, 0xEF49, 0x4E99, 0x876C7622, 0x81192003), M(XScheduleCursorFactory, createCursor))
