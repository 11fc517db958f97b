// CxRecurrenceRule: the fields of a recurrence rule as plain values (what the
// properties of a CxRecurrence hold), and the adaptation of a rule when the
// first occurrence of its series moves.
//
// Kinds (nType): 1 daily, 2 weekly, 3 monthly, 4 yearly, 20 yearly on the
// last WeekDay on or before day DayOfMonth of Month, 21 yearly on the first
// WeekDay on or after it. Weekdays count from 1 (Monday) to 7 (Sunday);
// months from 1 to 12. Which fields a kind reads, and which values make a
// rule produce nothing, is described with CxRecurrencePattern.
//
// A rule is a plain value; distinct rules may be used from different threads.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/date.h"

enum CxRecurrenceType : uint16_t {
  CxRecurDaily = 1,
  CxRecurWeekly = 2,
  CxRecurMonthly = 3,
  CxRecurYearly = 4,
  CxRecurYearlyOnOrBefore = 20,
  CxRecurYearlyOnOrAfter = 21,
};

// The single-valued fields, with the defaults of a new rule.
struct CxRecurrenceFields {
  uint16_t nType = CxRecurDaily;
  uint16_t nFrequency = 1;      // every F days, weeks, months or years
  bool bOnlyWeekDays = false;   // daily: skip Saturdays and Sundays
  bool bByWeekDay = false;      // monthly, yearly: WeekDay/WeekNumber instead of DayOfMonth
  std::optional<Date> aEndDate; // last date an occurrence may fall on
  uint16_t nDayOfMonth = 1;     // 1-31; the anchor day of kinds 20 and 21
  uint16_t nMonth = 1;          // 1-12, yearly kinds
  uint16_t nWeekDay = 1;        // 1-7, by-weekday rules
  uint16_t nWeekNumber = 1;     // 1-4 the n-th such weekday of the month, 5 the last
};

struct CxRecurrenceRule : CxRecurrenceFields {
  std::vector<uint16_t> aWeekDays;  // weekly: weekdays 1-7 of the series, any order
  std::vector<Date> aExceptions;    // dates on which no occurrence is produced
};

// Adapts `rule` so that its series' first occurrence can move from
// `oldDate` to `newDate`:
// - daily: a new date on a Saturday or Sunday clears bOnlyWeekDays;
// - weekly: when the weekdays differ, every entry of the old weekday goes and
//   the new weekday is inserted before the first greater entry (kept once:
//   a weekday already listed is not added again);
// - monthly and yearly by day: DayOfMonth and Month follow the new date;
// - monthly and yearly by weekday: WeekDay and WeekNumber (5 when the new
//   date is the last such weekday of its month) follow it, and a yearly
//   rule's Month too, since its expansion takes the month from Month;
// - every kind: exceptions equal to the new date are removed.
// An invalid new date changes no field but the exceptions.
void CxAdjustRuleToMove(CxRecurrenceRule& rule, const Date& oldDate, const Date& newDate);
