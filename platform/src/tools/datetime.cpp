#include "tools/datetime.h"

#include <ctime>

namespace {

constexpr int64_t kHundredthsPerDay = 24LL * 3600 * 100;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// The value at `dayNumber` days plus `hundredths` into that day, saturated
// at 0000-01-01 00:00:00.00 and 9999-12-31 23:59:59.99.
DateTime FromTotal(int64_t dayNumber, int64_t hundredths) {
  int64_t days = dayNumber + FloorDiv(hundredths, kHundredthsPerDay);
  int64_t rest = hundredths - FloorDiv(hundredths, kHundredthsPerDay) * kHundredthsPerDay;
  const Date date = Date::FromDayNumber(days);
  if (date.GetDayNumber() > days) rest = 0;                      // below the range
  if (date.GetDayNumber() < days) rest = kHundredthsPerDay - 1;  // above the range
  return DateTime(date, Time::FromHundredths(rest));
}

}  // namespace

DateTime DateTime::Now() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm {};
  localtime_r(&ts.tv_sec, &tm);
  const Date date(static_cast<uint16_t>(tm.tm_mday), static_cast<uint16_t>(tm.tm_mon + 1),
                  static_cast<uint16_t>(tm.tm_year + 1900));
  const int second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second stays in its minute
  const Time time(static_cast<uint32_t>(tm.tm_hour), static_cast<uint32_t>(tm.tm_min),
                  static_cast<uint32_t>(second), static_cast<uint32_t>(ts.tv_nsec / 10000000));
  return DateTime(date, time);
}

DateTime& DateTime::operator+=(const Time& duration) {
  *this = FromTotal(GetDayNumber(), GetTimePart().GetHundredths() + duration.GetHundredths());
  return *this;
}

int64_t DateTime::GetSecFromDateTime(const Date& base) const {
  return (GetDayNumber() - base.GetDayNumber()) * 86400 + GetTimePart().GetHundredths() / 100;
}

DateTime DateTime::MakeDateTimeFromSec(const Date& base, int64_t seconds) {
  // Far beyond the ten thousand years of the range, and free of overflow.
  constexpr int64_t kLimit = 1000000000000LL;
  if (seconds > kLimit) seconds = kLimit;
  if (seconds < -kLimit) seconds = -kLimit;
  return FromTotal(base.GetDayNumber(), seconds * 100);
}
