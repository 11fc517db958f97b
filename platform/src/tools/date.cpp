/*
 * Stores a date as one decimal number, year * 10000 + month * 100 + day, and does its arithmetic
 * by converting to a day count and back. The stored fields may name a day that does not exist;
 * GetDayNumber carries the excess over, and FromDayNumber returns a real date limited to the years
 * 0 to 9999. Month and year steps work on the fields directly and leave the day as it is.
 */
#include "tools/date.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr int64_t kMinDayNumber = 0;  // 0000-01-01

// Days from 0000-01-01 to y-m-d for a valid month (1-12), day 1 of the month
// plus (d - 1); the era arithmetic of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count towards the previous year, which puts the leap day at the end of
  // the counted year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;                                   // [0, 399]
  // Months run from March as 0, and (153 * m + 2) / 5 gives the days before each: April is 1, so
  // 155 / 5 = 31.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;  // [0, 365]
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           // [0, 146096]
  // era * 146097 + doe counts from 0000-03-01; 0000-01-01 lies 60 days
  // earlier (year 0 is a leap year).
  return era * 146097 + doe + 60;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z -= 60;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The divisions take out leap days so that a year's 366th day stays in it: doe 1460 gives 1459 /
  // 365 = 3, not 4.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

const int64_t kMaxDayNumber = DaysFromCivil(9999, 12, 31);

}  // namespace

void Date::SetFields(uint32_t day, uint32_t month, uint32_t year) {
  // The limit of 99 stops a large month or day from spilling into the next field.
  n_ = year * 10000u + std::min<uint32_t>(month, 99) * 100u + std::min<uint32_t>(day, 99);
}

Date Date::Today() {
  time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  return Date(static_cast<uint16_t>(tm.tm_mday), static_cast<uint16_t>(tm.tm_mon + 1),
              static_cast<uint16_t>(tm.tm_year + 1900));
}

uint16_t Date::GetDaysInMonth(uint16_t month, uint16_t year) {
  static const uint16_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

bool Date::IsValid() const {
  const uint16_t day = GetDay();
  return n_ / 10000 <= 9999 && day >= 1 && day <= GetDaysInMonth();
}

int64_t Date::GetDayNumber() const {
  int64_t y = n_ / 10000;
  int64_t m = static_cast<int64_t>(GetMonth()) - 1;  // 0-based, may be -1 .. 98
  // Month 13 moves to January of the next year, and month 0 to December of the year before.
  y += (m >= 0 ? m / 12 : -1);
  m = (m % 12 + 12) % 12 + 1;
  return DaysFromCivil(y, m, 1) + static_cast<int64_t>(GetDay()) - 1;
}

Date Date::FromDayNumber(int64_t days) {
  days = std::clamp(days, kMinDayNumber, kMaxDayNumber);
  int64_t y, m, d;
  CivilFromDays(days, y, m, d);
  return Date(static_cast<uint16_t>(d), static_cast<uint16_t>(m), static_cast<uint16_t>(y));
}

uint16_t Date::GetDayOfYear() const {
  // The round trip normalises first, so 31 April counts as 1 May, day 121 of a common year.
  Date n = FromDayNumber(GetDayNumber());
  return static_cast<uint16_t>(n.GetDayNumber() - DaysFromCivil(n.GetYear(), 1, 1) + 1);
}

uint16_t Date::GetDayOfWeek() const {
  // 0000-01-01 was a Saturday (5 when Monday is 0).
  const int64_t z = GetDayNumber();
  // The second modulo keeps the result in 0 to 6 when the day count is negative.
  return static_cast<uint16_t>(((z + 5) % 7 + 7) % 7);
}

Date& Date::operator+=(int32_t days) {
  *this = FromDayNumber(GetDayNumber() + days);
  return *this;
}

int32_t operator-(const Date& a, const Date& b) {
  return static_cast<int32_t>(a.GetDayNumber() - b.GetDayNumber());
}

void Date::AddMonths(int32_t months) {
  const int64_t index = static_cast<int64_t>(GetYear()) * 12 + GetMonth() - 1 + months;
  // Subtracting 11 rounds down for negative values: index -1 gives year -1 and month 12.
  int64_t year = index >= 0 ? index / 12 : (index - 11) / 12;
  const int64_t month = index - year * 12 + 1;
  const uint16_t day = GetDay();
  if (year < 0) year = 0;
  if (year > 9999) year = 9999;
  SetFields(day, static_cast<uint32_t>(month), static_cast<uint32_t>(year));
}

void Date::AddYears(int32_t years) {
  const int64_t year = std::clamp<int64_t>(static_cast<int64_t>(GetYear()) + years, 0, 9999);
  SetFields(GetDay(), GetMonth(), static_cast<uint32_t>(year));
}
