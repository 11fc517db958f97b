/*
 * Computes where a yearly day rule falls in a given year and moves such a rule by one day. A move
 * has to hold in every year at once, so weekday rules are first rewritten as "on or before" or "on
 * or after" a day, and moves that depend on February's length are refused.
 */
#include "tz/tzdayrule.h"

namespace cxtz {

namespace {

constexpr uint16_t kTypeYearly = 4;
constexpr uint16_t kTypeOnOrBefore = 20;
constexpr uint16_t kTypeOnOrAfter = 21;
constexpr uint16_t kFebruary = 2;

// 1 (Monday) to 7 (Sunday).
uint16_t WeekDayOf(const Date& d) { return static_cast<uint16_t>(d.GetDayOfWeek() + 1); }

// The length of `month` in every year: February counts 28 days.
uint16_t SureDaysInMonth(uint16_t month) { return Date::GetDaysInMonth(month, 1); }

uint16_t PreviousMonth(uint16_t month) { return month == 1 ? 12 : month - 1; }
uint16_t NextMonth(uint16_t month) { return month == 12 ? 1 : month + 1; }

}  // namespace

Date DateOfRuleInYear(const CxTZDayRule& rule, uint16_t year) {
  if (!rule.bByWeekDay) return Date(rule.nDayOfMonth, rule.nMonth, year);
  Date d;
  if (rule.nType == kTypeOnOrBefore || rule.nType == kTypeOnOrAfter) {
    d = Date(rule.nDayOfMonth, rule.nMonth, year);
    const int step = rule.nType == kTypeOnOrBefore ? -1 : 1;
    // If the 8th is a Thursday (4) and the rule wants Sunday (7) on or after it, three steps lead
    // to the 11th. The limit ends the loop for a weekday outside 1 to 7.
    for (int i = 0; i < 7 && WeekDayOf(d) != rule.nWeekDay; ++i) d += step;
    return d;
  }
  // Week 5 means the last such weekday, searched backwards from the month's real end in that year.
  if (rule.nWeekNumber >= 5) {
    d = Date(Date::GetDaysInMonth(rule.nMonth, year), rule.nMonth, year);
    for (int i = 0; i < 7 && WeekDayOf(d) != rule.nWeekDay; ++i) --d;
    return d;
  }
  d = Date(1, rule.nMonth, year);
  for (int i = 0; i < 7 && WeekDayOf(d) != rule.nWeekDay; ++i) ++d;
  return d + 7 * (rule.nWeekNumber - 1);
}

bool ShiftDayRule(CxTZDayRule& rule, int days) {
  if ((days != -1 && days != 1) || rule.nMonth < 1 || rule.nMonth > 12) return false;
  // Work goes on in a copy, so each refusal leaves the caller's rule unchanged.
  CxTZDayRule r = rule;
  const uint16_t month = r.nMonth;
  int day = r.nDayOfMonth + days;

  if (!r.bByWeekDay) {
    if (r.nType != kTypeYearly && r.nType != kTypeOnOrBefore && r.nType != kTypeOnOrAfter) return false;
    if (day < 1) {
      // The day before 1 March is the 28th or the 29th depending on the year, which no fixed day
      // can express.
      if (PreviousMonth(month) == kFebruary) return false;
      r.nMonth = PreviousMonth(month);
      day = SureDaysInMonth(r.nMonth);
    } else if (day > SureDaysInMonth(month)) {
      if (month == kFebruary) return false;
      r.nMonth = NextMonth(month);
      day = 1;
    }
    r.nDayOfMonth = static_cast<uint16_t>(day);
    rule = r;
    return true;
  }

  // Every weekday rule as "on or before" / "on or after" a day.
  if (r.nType == kTypeYearly) {
    if (r.nWeekNumber >= 5) {
      if (month == kFebruary) return false;
      r.nType = kTypeOnOrBefore;
      day = SureDaysInMonth(month) + days;
    } else {
      r.nType = kTypeOnOrAfter;
      // Week n starts at day 7n - 6, so the second Sunday is the Sunday on or after the 8th.
      day = 7 * r.nWeekNumber - 6 + days;
    }
  } else if (r.nType != kTypeOnOrBefore && r.nType != kTypeOnOrAfter) {
    return false;
  }
  if (r.nWeekDay < 1 || r.nWeekDay > 7) return false;
  // Weekdays wrap around: Monday (1) moved back gives (0 - 1 + 7) % 7 + 1 = 7, Sunday.
  r.nWeekDay = static_cast<uint16_t>((r.nWeekDay - 1 + days + 7) % 7 + 1);

  // The first weekday on or after day d is the last one on or before d + 6.
  if (day < 1) {
    // Saturday on or after day 0 is the same as Saturday on or before day 6, so the rule can keep
    // its month.
    if (r.nType == kTypeOnOrAfter) {
      r.nType = kTypeOnOrBefore;
      day += 6;
    } else {
      if (PreviousMonth(month) == kFebruary) return false;
      r.nMonth = PreviousMonth(month);
      day += SureDaysInMonth(r.nMonth);
    }
  } else if (day > SureDaysInMonth(month)) {
    // The reverse case: in March, on or before day 32 becomes on or after day 26.
    if (r.nType == kTypeOnOrBefore) {
      r.nType = kTypeOnOrAfter;
      day -= 6;
    } else {
      // On or after day 32 of March becomes on or after 1 April; after February that day would
      // vary.
      if (month == kFebruary) return false;
      r.nMonth = NextMonth(month);
      day -= SureDaysInMonth(month);
    }
  }
  r.nDayOfMonth = static_cast<uint16_t>(day);
  rule = r;
  return true;
}

}  // namespace cxtz
