// CxTimeModifier: one working-time entry of a resource ("TimeModifiers").
//
// Properties, in stored order: "Type" (1: "WeekDay" is a working day;
// default 0), "WeekDay" (1 Monday .. 7 Sunday; default 1), "StartTime" and
// "EndTime" (default 00:00:00.00).
//
// Thread safety: none of its own; the owner of the record serialises access.
#pragma once

#include "objectmodel/objectclass.h"
#include "tools/time.h"

class CxTimeModifier : public CxObject {
  CX_OBJECT_CLASS(CxTimeModifier, CxObject)

  unsigned short nType = 0;     // "Type"
  unsigned short nWeekDay = 1;  // "WeekDay"
  Time aStartTime;              // "StartTime"
  Time aEndTime;                // "EndTime"
};
