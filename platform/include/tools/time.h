// Time: a time of day or a signed duration held as the number
// hours * 1000000 + minutes * 10000 + seconds * 100 + hundredths (HHMMSSCC),
// negative for negative durations.
//
// Contract:
// - A default-constructed Time is 0 (00:00:00.00). It never means "now";
//   Time::Now() gives the local time of day.
// - 24:00:00.00 (the number 24000000) is allowed and, as every value is
//   compared by its signed number, later than every time of day. Hours are
//   not limited to 23: as a duration a Time may hold up to 2147 hours.
// - The field getters answer the fields of the absolute value; the sign is
//   the sign of GetTime(). The field setters keep the sign and the other
//   fields; minutes, seconds and hundredths above 99 become 99.
// - The arithmetic works on hundredths and normalises the fields (90 minutes
//   become 1:30), without wrapping at midnight; results beyond the range of
//   the number saturate.
//
// A Time is a plain value; the static functions are thread-safe.
#pragma once

#include <compare>
#include <cstdint>

class Time {
 public:
  Time() = default;
  explicit Time(int32_t hhmmsscc) : n_(hhmmsscc) {}
  // Fields are normalised: Time(0, 90) is 01:30:00.00.
  Time(uint32_t hours, uint32_t minutes, uint32_t seconds = 0, uint32_t hundredths = 0);

  // The local time of day now.
  static Time Now();
  // The machine's current offset of local time from UTC (local minus UTC),
  // negative west of Greenwich; includes daylight saving time in force now.
  static Time GetUTCOffset();
  // Milliseconds of a monotonic clock; wraps around after about 49 days.
  static uint32_t GetSystemTicks();

  int32_t GetTime() const { return n_; }
  void SetTime(int32_t hhmmsscc) { n_ = hhmmsscc; }

  uint16_t GetHour() const { return static_cast<uint16_t>(Abs() / 1000000); }
  uint16_t GetMin() const { return static_cast<uint16_t>(Abs() / 10000 % 100); }
  uint16_t GetSec() const { return static_cast<uint16_t>(Abs() / 100 % 100); }
  uint16_t Get100Sec() const { return static_cast<uint16_t>(Abs() % 100); }
  void SetHour(uint16_t hours) { SetFields(hours, GetMin(), GetSec(), Get100Sec()); }
  void SetMin(uint16_t minutes) { SetFields(GetHour(), minutes, GetSec(), Get100Sec()); }
  void SetSec(uint16_t seconds) { SetFields(GetHour(), GetMin(), seconds, Get100Sec()); }
  void Set100Sec(uint16_t hundredths) { SetFields(GetHour(), GetMin(), GetSec(), hundredths); }

  // The signed length of the value in milliseconds, and back.
  int64_t GetMSFromTime() const;
  void MakeTimeFromMS(int64_t ms);
  // The signed length in hundredths of a second, and back.
  int64_t GetHundredths() const;
  static Time FromHundredths(int64_t hundredths);

  Time& operator+=(const Time& t) { return *this = FromHundredths(GetHundredths() + t.GetHundredths()); }
  Time& operator-=(const Time& t) { return *this = FromHundredths(GetHundredths() - t.GetHundredths()); }
  friend Time operator+(Time a, const Time& b) { return a += b; }
  friend Time operator-(Time a, const Time& b) { return a -= b; }
  Time operator-() const { return FromHundredths(-GetHundredths()); }

  friend bool operator==(const Time& a, const Time& b) { return a.n_ == b.n_; }
  friend std::strong_ordering operator<=>(const Time& a, const Time& b) { return a.n_ <=> b.n_; }

 private:
  int64_t Abs() const { return n_ < 0 ? -static_cast<int64_t>(n_) : n_; }
  void SetFields(uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t hundredths);
  int32_t n_ = 0;
};
