/*
 * Adjusts a recurrence rule in place after an occurrence has moved from one date to another, so
 * that the pattern fits the new date. The rule's type decides which fields change, and the new
 * date is then taken out of the exceptions, even when it is invalid.
 */
#include "datamodel/recurrencerule.h"

#include <algorithm>

void CxAdjustRuleToMove(CxRecurrenceRule& rule, const Date& oldDate, const Date& newDate) {
  if (newDate.IsValid()) {
    const auto newWeekDay = static_cast<uint16_t>(newDate.GetDayOfWeek() + 1);
    switch (rule.nType) {
      case CxRecurDaily:
        if (newWeekDay >= 6) rule.bOnlyWeekDays = false;
        break;
      case CxRecurWeekly: {
        const auto oldWeekDay = static_cast<uint16_t>(oldDate.GetDayOfWeek() + 1);
        if (oldWeekDay == newWeekDay) break;
        auto& w = rule.aWeekDays;
        w.erase(std::remove(w.begin(), w.end(), oldWeekDay), w.end());
        // The list is kept ascending and free of duplicates: moving day 1 to day 3 in {1, 5} gives
        // {3, 5}. An invalid old date adds nothing.
        if (oldDate.IsValid() && std::find(w.begin(), w.end(), newWeekDay) == w.end())
          w.insert(std::find_if(w.begin(), w.end(), [&](uint16_t e) { return e > newWeekDay; }), newWeekDay);
        break;
      }
      case CxRecurMonthly:
      case CxRecurYearly:
        if (!rule.bByWeekDay) {
          rule.nDayOfMonth = newDate.GetDay();
          rule.nMonth = newDate.GetMonth();
        } else {
          rule.nWeekDay = newWeekDay;
          // If a week later is another month, this is the weekday's last occurrence, stored as 5;
          // otherwise day 15 gives 14 / 7 + 1 = 3.
          rule.nWeekNumber = (newDate + 7).GetMonth() != newDate.GetMonth()
                                 ? 5
                                 : static_cast<uint16_t>((newDate.GetDay() - 1) / 7 + 1);
          if (rule.nType == CxRecurYearly) rule.nMonth = newDate.GetMonth();
        }
        break;
      default:
        break;
    }
  }
  auto& x = rule.aExceptions;
  x.erase(std::remove(x.begin(), x.end(), newDate), x.end());
}
