// CxRecurrence: a recurrence rule as an object class, the element of an
// event's "Recurrences" and a time-zone period's "StartRecurrences".
//
// Properties, in stored order: "Type", "Frequency", "OnlyWeekDays",
// "WeekDays", "ByWeekDay", "EndDate", "Exceptions", "DayOfMonth", "Month",
// "WeekDay", "WeekNumber" (see CxRecurrenceRule for their meaning; defaults
// are those of a new rule). A copy copies the lists and the end date by
// value; a rule owns them.
//
// The operations expand the rule as CxRecurrencePattern describes; each
// prepares the rule's fields afresh, so they always see the current values.
// Results are appended to the caller's list. Nothing is reported: a rule that
// cannot produce gives no occurrences and false from the searches.
//
// Thread safety: none of its own; the owner of the record serialises access.
// The const operations only read the rule.
#pragma once

#include "datamodel/recurrencepattern.h"
#include "datamodel/recurrencerule.h"
#include "objectmodel/basictypes.h"
#include "objectmodel/cxlist.h"
#include "objectmodel/listtypes.h"
#include "objectmodel/objectclass.h"
#include "tools/datetime.h"

class CxRecurrence : public CxObject {
  CX_OBJECT_CLASS(CxRecurrence, CxObject)

  unsigned short nType = CxRecurDaily;      // "Type"
  unsigned short nFrequency = 1;            // "Frequency"
  unsigned char bOnlyWeekDays = 0;          // "OnlyWeekDays"
  CxPropertyList<unsigned short> aWeekDays; // "WeekDays"
  unsigned char bByWeekDay = 0;             // "ByWeekDay"
  CxMaybeVoid<Date> aEndDate;               // "EndDate"
  CxPropertyList<Date> aExceptions;         // "Exceptions"
  unsigned short nDayOfMonth = 1;           // "DayOfMonth"
  unsigned short nMonth = 1;                // "Month"
  unsigned short nWeekDay = 1;              // "WeekDay"
  unsigned short nWeekNumber = 1;           // "WeekNumber"

  // The rule as plain values, and back (every property).
  CxRecurrenceRule GetRule() const;
  void SetRule(const CxRecurrenceRule& rule);
  // The rule prepared for expansion.
  CxRecurrencePattern GetPattern() const;

  void ProduceInstances(const DateTime& seriesStart, const DateTime& from, const DateTime& to,
                        CxPropertyList<DateTime>& list, unsigned short max) const;
  bool GetFirstGreaterReplica(const DateTime& seriesStart, const DateTime& date, DateTime& out,
                              unsigned char flag) const;
  bool GetFirstSmallerReplica(const DateTime& seriesStart, const DateTime& date, DateTime& out,
                              unsigned char flag) const;
  bool IsDateInReplicatedTimeSpan(const DateTime& date, const DateTime& seriesStart,
                                  const DateTime& seriesEnd) const;
  bool IsEndOk(const DateTime& seriesStart, DateTime& out) const;
  // Adapts the rule so that the series' first occurrence can move from
  // `oldDate` to `newDate` (CxAdjustRuleToMove).
  void AdjustToMove(const Date& oldDate, const Date& newDate);

  DateTime FindGoodStartDate(const DateTime& seriesStart, const DateTime& windowStart) const;
  void IncrementDate(DateTime& periodStart) const;
  void Replicate(const DateTime& periodStart, const DateTime& windowStart, const DateTime& windowEnd,
                 CxPropertyList<DateTime>& list) const;
  void InsertReplica(const DateTime& occurrence, CxPropertyList<DateTime>& list) const;
};
