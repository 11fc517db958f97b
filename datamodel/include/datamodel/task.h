// CxTask: a record of a "Tasks" container, and CxProtocolTask, a task with the
// "Method" of a delivered update (made and read by the send protocols).
//
// CxTask: own version 199805041, effective 199805047; accessors 0-16 of
// CxScheduleItem, then 17 "TaskState" UINT16 (1), 18 "CompletionPercentage"
// UINT16 (0), 19 "StartDate", 20 "DueDate", 21 "CompletionDate", 22
// "CloseDate" (optional Date, absent). CxProtocolTask: own version 0, so
// effective 199805047 as the task's; 23 "Method" UINT16 (1). Both convert
// older versions as CxScheduleItem does.
//
// Thread safety: none; the container that holds a record serialises access.
#pragma once

#include "datamodel/scheduleitem.h"
#include "objectmodel/listtypes.h"
#include "tools/date.h"

class CxTask : public CxScheduleItem {
  CX_OBJECT_CLASS(CxTask, CxScheduleItem)
  unsigned short nTaskState = 1;             // "TaskState"
  unsigned short nCompletionPercentage = 0;  // "CompletionPercentage"
  CxMaybeVoid<Date> aStartDate;              // "StartDate"
  CxMaybeVoid<Date> aDueDate;                // "DueDate"
  CxMaybeVoid<Date> aCompletionDate;         // "CompletionDate"
  CxMaybeVoid<Date> aCloseDate;              // "CloseDate"
};

class CxProtocolTask : public CxTask {
  CX_OBJECT_CLASS(CxProtocolTask, CxTask)
  unsigned short nMethod = 1;  // "Method"
};
