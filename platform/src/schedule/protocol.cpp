/*
 * Describes the protocol-side types: the busy range struct with its two dates and busy type, and
 * the interfaces for obtaining a protocol, writing records back and querying busy time.
 */
#include "schedule/xscheduleprotocol.h"

#include "obx/declare.h"

#define M(Self, name) OBX_METHOD(Self, name)

Reflection* ScheduleBusyRange_getReflection() {
  // Built once, on the first call, and shared by later callers. The field list is written out by
  // hand, so a member added to the struct stays out of the description until it gets a line here.
  static Reflection* const r = obx::StructBuilder<ScheduleBusyRange>("com.zor.brix.schedule.ScheduleBusyRange")
                                   .field("StartDate", &ScheduleBusyRange::StartDate)
                                   .field("EndDate", &ScheduleBusyRange::EndDate)
                                   .field("BusyType", &ScheduleBusyRange::BusyType)
                                   .build();
  return r;
}

OBX_IMPLEMENT_INTERFACE(XScheduleProtocolProvider, "com.zor.brix.schedule.XScheduleProtocolProvider",
                        (0x05A1EFAF, 0x059B, 0x45E5, 0x8ECD254B, 0x6505DA52),
                        M(XScheduleProtocolProvider, getScheduleProtocol))

OBX_IMPLEMENT_INTERFACE(XScheduleWriteContainer, "com.zor.brix.schedule.XScheduleWriteContainer",
                        (0x063CF547, 0x22EB, 0x4D26, 0x891B0FBF, 0x2DFC8AD8), M(XScheduleWriteContainer, updateRecord))

OBX_IMPLEMENT_INTERFACE(XScheduleBusyTime, "com.zor.brix.schedule.XScheduleBusyTime",
                        (0xD86BCFE8, 0xB780, 0x400D, 0xB3DCE488, 0x36FA8586), M(XScheduleBusyTime, getBusyTime))
