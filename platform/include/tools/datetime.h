// DateTime: a Date and a Time of day together.
//
// Contract:
// - A default-constructed DateTime is date 0 and time 0 (see Date and Time);
//   DateTime::Now() gives the local date and time, read from one clock sample.
// - Comparison is by date number first, then by the signed time number, so
//   (d, 24:00:00.00) is later than every time on d and earlier than the next
//   day at 00:00.
// - Adding a Time moves the value by that duration, carrying over midnight in
//   either direction; the time of the result is normalised to
//   00:00:00.00 .. 23:59:59.99. Adding days keeps the time as it is.
// - Seconds from a base date count from 00:00 of that date, hundredths
//   dropped (towards zero); they are negative for values before the base date.
//   The arithmetic is exact over the Date range and saturates at its ends.
//
// A DateTime is a plain value.
#pragma once

#include <compare>
#include <cstdint>

#include "tools/date.h"
#include "tools/time.h"

class DateTime : public Date, public Time {
 public:
  DateTime() = default;
  explicit DateTime(const Date& date) : Date(date) {}
  DateTime(const Date& date, const Time& time) : Date(date), Time(time) {}

  // The local date and time of the machine now.
  static DateTime Now();

  const Date& GetDatePart() const { return *this; }
  const Time& GetTimePart() const { return *this; }

  DateTime& operator+=(int32_t days) {
    Date::operator+=(days);
    return *this;
  }
  DateTime& operator-=(int32_t days) {
    Date::operator-=(days);
    return *this;
  }
  DateTime& operator+=(const Time& duration);
  DateTime& operator-=(const Time& duration) { return *this += -duration; }
  friend DateTime operator+(DateTime dt, int32_t days) { return dt += days; }
  friend DateTime operator-(DateTime dt, int32_t days) { return dt -= days; }
  friend DateTime operator+(DateTime dt, const Time& duration) { return dt += duration; }
  friend DateTime operator-(DateTime dt, const Time& duration) { return dt -= duration; }

  // Whole seconds from `base` at 00:00 to this value.
  int64_t GetSecFromDateTime(const Date& base) const;
  // `base` at 00:00 moved by `seconds`.
  static DateTime MakeDateTimeFromSec(const Date& base, int64_t seconds);

  friend bool operator==(const DateTime& a, const DateTime& b) {
    return a.GetDate() == b.GetDate() && a.GetTime() == b.GetTime();
  }
  friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) {
    if (auto c = a.GetDate() <=> b.GetDate(); c != 0) return c;
    return a.GetTime() <=> b.GetTime();
  }
};
