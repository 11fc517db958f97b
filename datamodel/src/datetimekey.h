// Date-time helpers of the recurrence and time-zone arithmetic.
//
// A Key orders date-times of valid dates as DateTime does (date first, then
// the signed time number), with the date as a day number so that days can be
// counted. Date numbers of invalid dates order differently from the days they
// normalise to, so a bound of a window is first moved to a valid date:
// CeilValid gives the earliest valid date whose number is not smaller, and
// FloorValid the latest whose number is not larger; both answer false when
// there is none inside 0000-01-01 .. 9999-12-31.
#pragma once

#include <compare>
#include <cstdint>
#include <limits>

#include "tools/datetime.h"

namespace cxdt {

struct Key {
  int64_t day = 0;
  int32_t time = 0;
  friend auto operator<=>(const Key&, const Key&) = default;
};

// Day number of 9999-12-31.
inline const int64_t kMaxDay = Date(31, 12, 9999).GetDayNumber();

bool CeilValid(const Date& d, Date& out);
bool FloorValid(const Date& d, Date& out);

// The key of a window bound. A value with an invalid date becomes, as a
// start (upper false), the first instant of the next valid date, and as an
// end the last instant of the preceding one; false when there is none.
bool BoundKey(const DateTime& dt, bool upper, Key& out);
inline bool LowerKey(const DateTime& dt, Key& out) { return BoundKey(dt, false, out); }
inline bool UpperKey(const DateTime& dt, Key& out) { return BoundKey(dt, true, out); }

// `dt` moved by `seconds`, carrying into the date; hundredths are dropped.
DateTime AddSeconds(const DateTime& dt, int64_t seconds);

// Whole seconds from `a` to `b`, cut to the signed 32-bit range.
inline int32_t SecondsBetween(const DateTime& a, const DateTime& b) {
  const int64_t s = b.GetSecFromDateTime(a) - a.GetSecFromDateTime(a);
  if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (s < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(s);
}

}  // namespace cxdt
