/*
 * Moves dates with impossible days or months to a valid neighbour and does second arithmetic on
 * date-times. BoundKey uses CeilValid for the start of a window and FloorValid for its end, so a
 * window never grows beyond what its bounds named. For 31 February 2023 the start becomes 1 March
 * and the end 28 February.
 */
#include "datetimekey.h"

namespace cxdt {

bool CeilValid(const Date& d, Date& out) {
  const uint32_t year = d.GetDate() / 10000;
  const uint16_t month = d.GetMonth(), day = d.GetDay();
  if (year > 9999) return false;
  const auto y = static_cast<uint16_t>(year);
  if (month == 0) {
    out = Date(1, 1, y);
  } else if (month > 12 || (month == 12 && day > 31)) {
    if (year == 9999) return false;
    out = Date(1, 1, static_cast<uint16_t>(y + 1));
  } else if (day == 0) {
    out = Date(1, month, y);
  } else if (day > Date::GetDaysInMonth(month, y)) {
    // Month 12 cannot come here, because a day above 31 in December was already moved to the next
    // year; month + 1 is therefore at most 12.
    out = Date(1, static_cast<uint16_t>(month + 1), y);
  } else {
    out = d;
  }
  return true;
}

bool FloorValid(const Date& d, Date& out) {
  const uint32_t year = d.GetDate() / 10000;
  const uint16_t month = d.GetMonth(), day = d.GetDay();
  if (year > 9999) {
    out = Date(31, 12, 9999);
    return true;
  }
  const auto y = static_cast<uint16_t>(year);
  if (month == 0 || (month == 1 && day == 0)) {
    if (year == 0) return false;
    out = Date(31, 12, static_cast<uint16_t>(y - 1));
  } else if (month > 12) {
    out = Date(31, 12, y);
  } else if (day == 0) {
    const auto m = static_cast<uint16_t>(month - 1);
    out = Date(Date::GetDaysInMonth(m, y), m, y);
  } else if (day > Date::GetDaysInMonth(month, y)) {
    out = Date(Date::GetDaysInMonth(month, y), month, y);
  } else {
    out = d;
  }
  return true;
}

bool BoundKey(const DateTime& dt, bool upper, Key& out) {
  if (dt.IsValid()) {
    out = Key{dt.GetDayNumber(), dt.GetTime()};
    return true;
  }
  Date d;
  if (!(upper ? FloorValid(dt, d) : CeilValid(dt, d))) return false;
  // The extreme time numbers make the whole replacement day count: no time on it sorts before the
  // lower key or after the upper one.
  out = Key{d.GetDayNumber(), upper ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min()};
  return true;
}

DateTime AddSeconds(const DateTime& dt, int64_t seconds) {
  const Time& t = dt.GetTimePart();
  if (dt.IsValid() && t.GetTime() >= 0) {
    // Within the day no date arithmetic is needed, and that is the common case.
    int64_t s = int64_t{t.GetHour()} * 3600 + t.GetMin() * 60 + t.GetSec() + seconds;
    int64_t carry = 0;
    if (s < 0 || s >= 86400) {
      // Division truncates towards zero, so a negative remainder takes one more day off. For s =
      // -1 the quotient is 0, carry becomes -1 and s becomes 86399, which is 23:59:59 of the day
      // before.
      carry = s / 86400 - (s % 86400 < 0);
      s -= carry * 86400;
    }
    const int64_t day = carry ? dt.GetDayNumber() + carry : 0;
    if (carry == 0 || (day >= 0 && day <= kMaxDay)) {
      const Date d = carry ? Date::FromDayNumber(day) : dt.GetDatePart();
      return DateTime(d, Time(static_cast<int32_t>(s / 3600 * 1000000 + s / 60 % 60 * 10000 + s % 60 * 100)));
    }
  }
  // Invalid dates and the ends of the calendar as the platform handles them.
  return DateTime::MakeDateTimeFromSec(dt, dt.GetSecFromDateTime(dt) + seconds);
}

}  // namespace cxdt
