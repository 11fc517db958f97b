// CxTimeZoneInfo: one period of a time zone, one offset from UTC with the
// moments at which it begins.
//
// Properties, in stored order: "StartDate" (the first beginning, in the
// zone's local time; default date 0, time 0), "Offset" (local time minus
// UTC, in seconds; default 0), "StartRecurrences" (the rule by which the
// period begins again, a series starting at "StartDate"; only the first
// entry counts; empty: the period begins once). A period owns its rules.
//
// Thread safety: none of its own; the owner of the record serialises access.
#pragma once

#include "datamodel/recurrence.h"
#include "objectmodel/basictypes.h"
#include "objectmodel/cxlist.h"
#include "objectmodel/duration.h"
#include "objectmodel/objectclass.h"
#include "tools/datetime.h"

class CxTimeZoneInfo : public CxObject {
  CX_OBJECT_CLASS(CxTimeZoneInfo, CxObject)

  DateTime aStartDate;                         // "StartDate"
  CxDuration aOffset;                          // "Offset"
  CxPropertyList<CxRecurrence> aStartRecurrences;  // "StartRecurrences"

  // True when the period has begun at or before `t`, with `out` its latest
  // beginning: the last occurrence of the first rule at or before `t`, or
  // "StartDate" itself without a rule.
  bool GetFirstSmallerReplica(const DateTime& t, DateTime& out) const;

  // The generic conversion; from a period stored before class version 2 the
  // rules of "StartRecurrencies" become "StartRecurrences".
  void ConvertFromOlderVersion(const CxObject& older) override;
};
