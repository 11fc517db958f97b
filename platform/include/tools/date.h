// Date: a civil date held as the number year * 10000 + month * 100 + day
// (YYYYMMDD), proleptic Gregorian calendar.
//
// Contract:
// - Fields are set without validation, so invalid dates (day 31 in a 30-day
//   month, 29 February in a common year, month 0 or 13) are representable;
//   IsValid() detects them. Day and month fields hold 0 to 99.
// - A default-constructed Date is the number 0 (year 0, month 0, day 0): not a
//   valid date, and earlier than every other date. It never means "today";
//   Date::Today() gives the local date.
// - Day arithmetic is exact over 0000-01-01 (the number 101) to 9999-12-31.
//   Results outside that range saturate at its ends. An invalid date is first
//   normalised: month 13 counts as January of the next year, month 0 as
//   December of the year before, and days beyond the month's end run on into
//   the next month (31 April is 1 May).
// - Comparison is by the date number (unsigned), so it orders valid dates
//   chronologically; invalid dates take their place by number.
// - Weekdays count from 0 (Monday) to 6 (Sunday).
//
// A Date is a plain value; distinct objects may be used from different threads.
#pragma once

#include <compare>
#include <cstdint>

class Date {
 public:
  Date() = default;
  explicit Date(uint32_t yyyymmdd) : n_(yyyymmdd) {}
  Date(uint16_t day, uint16_t month, uint16_t year) { SetFields(day, month, year); }

  // The local date of the machine now.
  static Date Today();

  uint32_t GetDate() const { return n_; }
  void SetDate(uint32_t yyyymmdd) { n_ = yyyymmdd; }

  uint16_t GetDay() const { return static_cast<uint16_t>(n_ % 100); }
  uint16_t GetMonth() const { return static_cast<uint16_t>(n_ / 100 % 100); }
  // Years above 65535 (only reachable through SetDate) come back cut to 16 bits.
  uint16_t GetYear() const { return static_cast<uint16_t>(n_ / 10000); }
  // Field setters keep the other fields; day and month above 99 become 99.
  void SetDay(uint16_t day) { SetFields(day, GetMonth(), GetYear()); }
  void SetMonth(uint16_t month) { SetFields(GetDay(), month, GetYear()); }
  void SetYear(uint16_t year) { SetFields(GetDay(), GetMonth(), year); }

  // Month 1-12, day 1 to the month's length, year at most 9999.
  bool IsValid() const;
  bool IsLeapYear() const { return IsLeapYear(GetYear()); }
  static bool IsLeapYear(uint16_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  }
  // Days of the date's month; 0 when the month is not 1 to 12.
  uint16_t GetDaysInMonth() const { return GetDaysInMonth(GetMonth(), GetYear()); }
  static uint16_t GetDaysInMonth(uint16_t month, uint16_t year);
  uint16_t GetDaysInYear() const { return IsLeapYear() ? 366 : 365; }
  // 1 for 1 January; of the normalised date when invalid.
  uint16_t GetDayOfYear() const;
  // 0 (Monday) to 6 (Sunday); of the normalised date when invalid.
  uint16_t GetDayOfWeek() const;

  // Moves the date by whole days (the result is always a valid date).
  Date& operator+=(int32_t days);
  Date& operator-=(int32_t days) { return *this += -days; }
  Date& operator++() { return *this += 1; }
  Date& operator--() { return *this += -1; }
  friend Date operator+(Date d, int32_t days) { return d += days; }
  friend Date operator-(Date d, int32_t days) { return d -= days; }
  // Days from b to a (negative when a is before b), on normalised dates.
  friend int32_t operator-(const Date& a, const Date& b);

  // Field arithmetic: the month (or year) moves, the year takes the carry and
  // the day stays as it is, so 31 January plus one month is 31 February, an
  // invalid date. The year saturates at 0 and 9999.
  void AddMonths(int32_t months);
  void AddYears(int32_t years);

  friend bool operator==(const Date& a, const Date& b) { return a.n_ == b.n_; }
  friend std::strong_ordering operator<=>(const Date& a, const Date& b) { return a.n_ <=> b.n_; }

  // Days since 0000-01-01 (day 0) of the normalised date; used by the
  // arithmetic above and by DateTime.
  int64_t GetDayNumber() const;
  // The date of a day number, saturated to 0000-01-01 .. 9999-12-31.
  static Date FromDayNumber(int64_t days);

 private:
  void SetFields(uint32_t day, uint32_t month, uint32_t year);
  uint32_t n_ = 0;
};
