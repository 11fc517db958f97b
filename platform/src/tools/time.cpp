/*
 * Keeps a signed time in one int32_t whose decimal digits are the hours followed by two digits
 * each for minutes, seconds and hundredths, so 1:02:03.04 is 1020304. That form cannot be added or
 * scaled directly, so conversions go through a plain count of hundredths, unpacked by
 * GetHundredths() and packed again by FromHundredths(). Values out of range saturate.
 */
#include "tools/time.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

// The lower bound is -INT32_MAX rather than INT32_MIN, so a result can be negated without
// overflow.
int32_t ClampNumber(int64_t n) {
  // INT32_MAX is 2147:48:36.47, itself a well-formed number.
  return static_cast<int32_t>(std::clamp<int64_t>(n, -INT32_MAX, INT32_MAX));
}

}  // namespace

// Excess carries over: 90 minutes become 1:30:00.00.
Time::Time(uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t hundredths) {
  const int64_t total = ((static_cast<int64_t>(hours) * 60 + minutes) * 60 + seconds) * 100 + hundredths;
  *this = FromHundredths(total);
}

// Nothing carries here: each field below the hours is capped at 99 and put into its own digits, so
// 75 minutes stay 75. The sign of the old value is kept.
void Time::SetFields(uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t hundredths) {
  const int64_t magnitude = static_cast<int64_t>(hours) * 1000000 + std::min<uint32_t>(minutes, 99) * 10000 +
                            std::min<uint32_t>(seconds, 99) * 100 + std::min<uint32_t>(hundredths, 99);
  n_ = ClampNumber(n_ < 0 ? -magnitude : magnitude);
}

// Digit pairs above 59 count at face value: 750000, which is 75 minutes, gives 450000 hundredths.
int64_t Time::GetHundredths() const {
  const int64_t a = Abs();
  const int64_t h = ((a / 1000000) * 60 + a / 10000 % 100) * 60 + a / 100 % 100;
  const int64_t total = h * 100 + a % 100;
  return n_ < 0 ? -total : total;
}

Time Time::FromHundredths(int64_t hundredths) {
  const bool negative = hundredths < 0;
  // Anything beyond 2147:48:36.47 saturates; keep the arithmetic in range.
  const int64_t limit = ((2147LL * 60 + 48) * 60 + 36) * 100 + 47;
  const int64_t a = std::min(negative ? -hundredths : hundredths, limit);
  // An hour has 360000 hundredths and a minute 6000, so 12345 packs to 20345, that is 0:02:03.45.
  const int64_t magnitude = a / 360000 * 1000000 + a / 6000 % 60 * 10000 + a / 100 % 60 * 100 + a % 100;
  return Time(static_cast<int32_t>(negative ? -magnitude : magnitude));
}

int64_t Time::GetMSFromTime() const { return GetHundredths() * 10; }

// The division truncates toward zero, so 19 ms become 1 hundredth and -19 ms become -1.
void Time::MakeTimeFromMS(int64_t ms) { *this = FromHundredths(ms / 10); }

Time Time::Now() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm {};
  localtime_r(&ts.tv_sec, &tm);
  // A leap second, reported as 60, is held at 59 so that it does not carry into the next minute.
  return Time(static_cast<uint32_t>(tm.tm_hour), static_cast<uint32_t>(tm.tm_min),
              static_cast<uint32_t>(std::min(tm.tm_sec, 59)), static_cast<uint32_t>(ts.tv_nsec / 10000000));
}

Time Time::GetUTCOffset() {
  time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  const int64_t seconds = tm.tm_gmtoff;
  return FromHundredths(seconds * 100);
}

// Counts on the steady clock, so setting the system time has no effect. The value wraps after
// about 49.7 days, but unsigned differences across one wrap stay right.
uint32_t Time::GetSystemTicks() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<uint32_t>(static_cast<uint64_t>(ms.count()));
}
