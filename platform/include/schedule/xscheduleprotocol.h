// Send protocols: the components that deliver calendar items to participants
// outside this calendar. Each is a service named
// "com.zor.brix.schedule.ScheduleSendProtocol." followed by the URL scheme it
// serves without its leading "." ("schedule", "mailto"), offering
// XScheduleProtocolProvider. The provider hands out one write container per
// receiver; writing to it queues a delivery.
//
// Delivery is fire-and-forget: callers (the update jobs of the calendar)
// never wait for it and learn nothing of its outcome.
//
// Thread safety: providers and write containers may be called from any
// thread.
#pragma once

#include <cstdint>

#include "obx/beans.h"
#include "obx/datetime.h"
#include "obx/typetraits.h"

class XScheduleProtocolProvider : public XInterface {
  OBX_INTERFACE(XScheduleProtocolProvider, XInterface)
  // A write container (an object offering XScheduleWriteContainer) that
  // delivers to the receiver `url` for the container type `containerType`
  // ("Events" or "Tasks"); an empty reference when this protocol does not
  // deliver to that receiver (a URL of another scheme, sending switched off).
  virtual XInterfaceRef getScheduleProtocol(const kbu::OUString& url, const kbu::OUString& containerType) = 0;
};
OBX_INTERFACE_REF(XScheduleProtocolProvider)

// The modes of XScheduleWriteContainer::updateRecord.
namespace ScheduleUpdateMode {
// The item for a participant: an invitation or an update.
inline constexpr int16_t REQUEST = 1;
// A participant's answer for the item's organizer.
inline constexpr int16_t REPLY = 2;
// The participant was removed from the item.
inline constexpr int16_t CANCEL = 3;
}  // namespace ScheduleUpdateMode

class XScheduleWriteContainer : public XInterface {
  OBX_INTERFACE(XScheduleWriteContainer, XInterface)
  // Queues the delivery of the item `recordId` with the properties `values`
  // in `mode` (ScheduleUpdateMode) and returns at once; reports nothing.
  virtual void updateRecord(int16_t mode, const kbu::OUString& recordId, const Sequence<PropertyValue>& values) = 0;
};
OBX_INTERFACE_REF(XScheduleWriteContainer)

// One busy time range of a receiver's calendar.
struct ScheduleBusyRange {
  DateTime StartDate;
  DateTime EndDate;
  uint16_t BusyType = 0;
};
OBX_DECLARE_TYPE(ScheduleBusyRange)

class XScheduleBusyTime : public XInterface {
  OBX_INTERFACE(XScheduleBusyTime, XInterface)
  // The receiver's busy ranges between `start` and `end`; empty when the
  // protocol does not know them.
  virtual Sequence<ScheduleBusyRange> getBusyTime(const DateTime& start, const DateTime& end) = 0;
};
OBX_INTERFACE_REF(XScheduleBusyTime)
