// CxEvent: a record of an "Events" container, and CxProtocolEvent, an event
// with the "Method" of a delivered update (made and read by the send
// protocols).
//
// CxEvent: own version 199809303, effective 199809309; accessors 0-16 of
// CxScheduleItem, then 17 "BusyType" UINT16 (3), 18 "Recurrences" (list of
// CxRecurrence), 19 "StartDate", 20 "EndDate" (DateTime, date 0 and time 0),
// 21 "DayEvent" BOOL (false), 22 "Reminders" (list of CxReminder; flag 4,
// restricted), 23 "Location" UString. CxProtocolEvent: own version 1,
// effective 199809310; 24 "Method" UINT16 (1).
//
// Upgrade: the scheduled-item conversion (datamodel/scheduleitem.h), then,
// for an event stored below 199809309, the former "Recurrencies" become the
// "Recurrences" (a layout that has none keeps the recurrences copied).
//
// Thread safety: none; the container that holds a record serialises access.
#pragma once

#include "datamodel/recurrence.h"
#include "datamodel/reminder.h"
#include "datamodel/scheduleitem.h"
#include "tools/datetime.h"

class CxEvent : public CxScheduleItem {
  CX_OBJECT_CLASS(CxEvent, CxScheduleItem)
  void ConvertFromOlderVersion(const CxObject& older) override;

  unsigned char bDayEvent = 0;                 // "DayEvent"
  DateTime aStartDate;                         // "StartDate"
  DateTime aEndDate;                           // "EndDate"
  unsigned short nBusyType = 3;                // "BusyType"
  kbu::OUString aLocation;                     // "Location"
  CxReminderList aReminders;                   // "Reminders"
  CxPropertyList<CxRecurrence> aRecurrences;   // "Recurrences"
};

class CxProtocolEvent : public CxEvent {
  CX_OBJECT_CLASS(CxProtocolEvent, CxEvent)
  unsigned short nMethod = 1;  // "Method"
};
