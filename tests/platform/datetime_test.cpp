/*
 * Checks the calendar and clock arithmetic of dates, times and their combination, which are packed
 * decimal numbers such as 20000229 for a day and 13301542 for 13:30:15.42. A simple day-by-day
 * calendar first confirms day numbers, weekdays and stepping over the full range of years 0 to
 * 9999. Fixed examples then cover the borders: invalid fields, leap years, signed times, midnight
 * and the ends of the range. Setters keep impossible dates as given, day arithmetic normalises
 * them, and results outside the range stop at its ends.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "tools/date.h"
#include "tools/datetime.h"
#include "tools/time.h"

namespace {

// The obvious calendar, one day at a time: the oracle for the arithmetic.
struct Civil {
  // Starts on 1 January of year 0, the day whose day number is 0.
  int y = 0, m = 1, d = 1;
  // Century years are leap years only when divisible by 400: 2000 is one, 1900 is not, and year 0
  // is.
  static bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
  static int Len(int y, int m) {
    static const int kLen[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && Leap(y) ? 29 : kLen[m - 1];
  }
  void Next() {
    if (++d > Len(y, m)) {
      d = 1;
      if (++m > 12) m = 1, ++y;
    }
  }
  uint32_t Number() const { return static_cast<uint32_t>(y * 10000 + m * 100 + d); }
};

}  // namespace

TEST(Date, EveryDayFromYear0To9999MatchesABruteForceCount) {
  Civil c;
  int weekday = 5;  // 0000-01-01 was a Saturday (proleptic Gregorian)
  Date prev;
  // Day number, calendar and weekday advance together, one day per pass. The loop ends when the
  // calendar reaches year 10000, which leaves `prev` at the last day of 9999. Weekdays count from
  // Monday as 0, so 5 is Saturday.
  for (int64_t n = 0; c.y <= 9999; ++n, c.Next(), weekday = (weekday + 1) % 7) {
    const Date d(c.Number());
    ASSERT_TRUE(d.IsValid()) << c.Number();
    ASSERT_EQ(d.GetDayNumber(), n) << c.Number();
    ASSERT_EQ(Date::FromDayNumber(n).GetDate(), c.Number());
    ASSERT_EQ(d.GetDayOfWeek(), weekday) << c.Number();
    // The first day has no predecessor to compare with; `prev` is still the invalid default date.
    if (n > 0) {
      ASSERT_EQ((prev + 1).GetDate(), c.Number());
      ASSERT_EQ(d - prev, 1);
      ASSERT_LT(prev, d);
    }
    prev = d;
  }
  EXPECT_EQ(prev.GetDate(), 99991231u);
}

TEST(Date, KnownWeekdaysAndDifferences) {
  EXPECT_EQ(Date(1, 1, 1970).GetDayOfWeek(), 3);  // Thursday
  EXPECT_EQ(Date(1, 1, 1).GetDayOfWeek(), 0);     // Monday
  EXPECT_EQ(Date(29, 2, 2000).GetDayOfWeek(), 1);
  // Thirty years of 365 days are 10950, plus seven leap days from 1972 to 1996.
  EXPECT_EQ(Date(1, 1, 2000) - Date(1, 1, 1970), 10957);
  EXPECT_EQ(Date(1, 1, 1970) - Date(1, 1, 2000), -10957);
  EXPECT_EQ(Date(101).GetDayNumber(), 0);  // the "earliest" sentinel date number 101
  EXPECT_EQ((Date(1, 3, 2000) - 1).GetDate(), 20000229u);
  EXPECT_EQ((Date(1, 3, 1900) - 1).GetDate(), 19000228u);
  EXPECT_EQ((Date(31, 12, 1999) + 1).GetDate(), 20000101u);
  // 2000 has 366 days, so the sum lands exactly on the next New Year.
  EXPECT_EQ((Date(1, 1, 2000) + 366).GetDate(), 20010101u);
  EXPECT_EQ(Date(15, 8, 2024).GetDayOfYear(), 228);
}

TEST(Date, DefaultIsZeroAndInvalid) {
  Date d;
  EXPECT_EQ(d.GetDate(), 0u);
  EXPECT_FALSE(d.IsValid());
  // The default number 0 is no real day and sorts before the earliest valid one, 101.
  EXPECT_LT(d, Date(101));
  Time t;
  EXPECT_EQ(t.GetTime(), 0);
  DateTime dt;
  EXPECT_EQ(dt.GetDate(), 0u);
  EXPECT_EQ(dt.GetTime(), 0);
}

TEST(Date, InvalidDatesAreRepresentableAndDetected) {
  struct Case {
    uint16_t d, m, y;
    bool valid;
  } cases[] = {
      {31, 4, 2001, false},  {30, 4, 2001, true},  {29, 2, 2001, false}, {29, 2, 2004, true},
      {29, 2, 1900, false},  {29, 2, 2000, true},  {1, 13, 2001, false}, {1, 0, 2001, false},
      {0, 1, 2001, false},   {32, 1, 2001, false}, {1, 1, 0, true},      {31, 12, 9999, true},
      {1, 1, 10000, false},
  };
  for (const Case& c : cases) {
    Date d;
    // Built with the setters from an empty date, so each field must be stored without regard to
    // the others; validity is judged only when IsValid is asked.
    d.SetYear(c.y);
    d.SetMonth(c.m);
    d.SetDay(c.d);
    EXPECT_EQ(d.GetDay(), c.d);
    EXPECT_EQ(d.GetMonth(), c.m);
    EXPECT_EQ(d.GetYear(), c.y);
    EXPECT_EQ(d.IsValid(), c.valid) << c.y << "-" << c.m << "-" << c.d;
  }
  EXPECT_EQ(Date(31, 4, 2001).GetDate(), 20010431u);
  // Arithmetic normalises: 31 April is 1 May, month 13 is January of the next year.
  EXPECT_EQ((Date(31, 4, 2001) + 0).GetDate(), 20010501u);
  EXPECT_EQ((Date(5, 13, 2001) + 1).GetDate(), 20020106u);
  // Month 0 counts as December of the year before.
  EXPECT_EQ((Date(5, 0, 2001) + 0).GetDate(), 20001205u);
  EXPECT_EQ(Date(31, 4, 2001).GetDayOfWeek(), Date(1, 5, 2001).GetDayOfWeek());
  EXPECT_EQ(Date(31, 4, 2001) - Date(30, 4, 2001), 1);
  // Oversized fields are held at 99 instead of spilling into the next field.
  Date big(20010101);
  // Without the limit, 20010100 + 150 would give 20010250, a day in February.
  big.SetDay(150);
  EXPECT_EQ(big.GetDate(), 20010199u);
}

TEST(Date, DaysInMonthAndLeapYears) {
  EXPECT_EQ(Date::GetDaysInMonth(2, 2000), 29);
  EXPECT_EQ(Date::GetDaysInMonth(2, 2100), 28);
  EXPECT_EQ(Date::GetDaysInMonth(2, 0), 29);
  EXPECT_EQ(Date::GetDaysInMonth(4, 2023), 30);
  // A month outside 1 to 12 has 0 days, so no day can be valid in it.
  EXPECT_EQ(Date::GetDaysInMonth(13, 2023), 0);
  EXPECT_TRUE(Date::IsLeapYear(2400));
  EXPECT_FALSE(Date::IsLeapYear(1800));
  EXPECT_EQ(Date(1, 1, 2024).GetDaysInYear(), 366);
}

TEST(Date, FieldArithmeticKeepsTheDay) {
  Date d(31, 1, 2001);
  d.AddMonths(1);
  // Only month and year move, so 31 January becomes the invalid 31 February. The day is not lost:
  // eleven months later it is a proper 31 January again.
  EXPECT_EQ(d.GetDate(), 20010231u);
  EXPECT_FALSE(d.IsValid());
  d.AddMonths(11);
  EXPECT_EQ(d.GetDate(), 20020131u);
  d.AddMonths(-14);
  EXPECT_EQ(d.GetDate(), 20001131u);
  Date leap(29, 2, 2004);
  leap.AddYears(1);
  EXPECT_EQ(leap.GetDate(), 20050229u);
  EXPECT_FALSE(leap.IsValid());
  leap.AddYears(-1);
  EXPECT_TRUE(leap.IsValid());
  Date low(15, 3, 1);
  // Year 1 less 5 stops at 0 instead of wrapping round.
  low.AddYears(-5);
  EXPECT_EQ(low.GetYear(), 0);
}

TEST(Date, ArithmeticSaturatesAtTheEndsOfTheRange) {
  EXPECT_EQ((Date(101) - 1).GetDate(), 101u);
  EXPECT_EQ((Date(99991231) + 1).GetDate(), 99991231u);
  EXPECT_EQ((Date(1, 1, 2000) + INT32_MAX).GetDate(), 99991231u);
}

TEST(Time, FieldsNumbersAndNormalisation) {
  Time t(13, 30, 15, 42);
  EXPECT_EQ(t.GetTime(), 13301542);
  EXPECT_EQ(t.GetHour(), 13);
  EXPECT_EQ(t.GetMin(), 30);
  EXPECT_EQ(t.GetSec(), 15);
  EXPECT_EQ(t.Get100Sec(), 42);
  // Minutes above 59 carry into the hours: 90 minutes are 1:30. Hours have nothing to carry into,
  // so 30 stays 30.
  EXPECT_EQ(Time(0, 90).GetTime(), 1300000);
  EXPECT_EQ(Time(30, 0).GetTime(), 30000000);  // a duration beyond one day
  // 13:30:15 is 48615 seconds, and 42 hundredths add 420 ms, giving 48615420. The way back is
  // exact because the value is a multiple of 10 ms.
  EXPECT_EQ(t.GetMSFromTime(), ((13 * 60 + 30) * 60 + 15) * 1000 + 420);
  Time back;
  back.MakeTimeFromMS(t.GetMSFromTime());
  EXPECT_EQ(back, t);
  t.SetMin(5);
  EXPECT_EQ(t.GetTime(), 13051542);
}

TEST(Time, MidnightAtTheEndOfTheDayIsLaterThanEveryTimeOfDay) {
  const Time end(24, 0);
  EXPECT_EQ(end.GetTime(), 24000000);
  EXPECT_GT(end, Time(23, 59, 59, 99));
  EXPECT_GT(DateTime(Date(1, 1, 2000), end), DateTime(Date(1, 1, 2000), Time(23, 59, 59, 99)));
  // Dates are compared first, so 24:00 remains earlier than 0:00 of the next day, although both
  // name the same moment.
  EXPECT_LT(DateTime(Date(1, 1, 2000), end), DateTime(Date(2, 1, 2000), Time(0, 0)));
}

TEST(Time, SignedDurations) {
  const Time minus = Time(0, 0) - Time(1, 30);
  // The sign applies to the whole packed number, so minus 1:30 is -1300000, while the getters
  // return 1 and 30.
  EXPECT_EQ(minus.GetTime(), -1300000);
  EXPECT_EQ(minus.GetHour(), 1);  // fields of the absolute value
  EXPECT_EQ(minus.GetMin(), 30);
  EXPECT_LT(minus, Time());
  EXPECT_EQ((-minus).GetTime(), 1300000);
  EXPECT_EQ((Time(23, 0) + Time(2, 0)).GetTime(), 25000000);  // no wrap at midnight
  Time neg(-5000000);
  neg.SetMin(30);
  // Setting a field keeps the sign: -5:00 with 30 minutes becomes -5:30, not -4:30.
  EXPECT_EQ(neg.GetTime(), -5300000);
  EXPECT_EQ(Time::FromHundredths(INT64_MAX).GetTime(), INT32_MAX);
}

TEST(DateTime, AddingDurationsCarriesOverMidnightMonthsAndYears) {
  const DateTime dt(Date(31, 12, 1999), Time(23, 0));
  EXPECT_EQ(dt + Time(2, 0), DateTime(Date(1, 1, 2000), Time(1, 0)));
  EXPECT_EQ(DateTime(Date(1, 3, 2000), Time(0, 30)) - Time(1, 0), DateTime(Date(29, 2, 2000), Time(23, 30)));
  // A plain integer adds days and leaves the time alone, unlike a Time operand.
  EXPECT_EQ(dt + 1, DateTime(Date(1, 1, 2000), Time(23, 0)));
  // Before the start of the range the value saturates.
  EXPECT_EQ(DateTime(Date(101), Time(0, 30)) - Time(1, 0), DateTime(Date(101), Time()));
}

TEST(DateTime, SecondsFromABaseDateAndBack) {
  const Date base(1, 1, 1970);
  const DateTime dt(Date(5, 5, 2000), Time(13, 30, 0, 99));
  const int64_t s = dt.GetSecFromDateTime(base);
  // 11082 days of 86400 seconds plus 48600 for 13:30.
  EXPECT_EQ(s, 957533400);  // hundredths dropped
  EXPECT_EQ(DateTime::MakeDateTimeFromSec(base, s), DateTime(Date(5, 5, 2000), Time(13, 30)));
  EXPECT_EQ(DateTime(Date(31, 12, 1969), Time(23, 0)).GetSecFromDateTime(base), -3600);
  EXPECT_EQ(DateTime::MakeDateTimeFromSec(base, -3600), DateTime(Date(31, 12, 1969), Time(23, 0)));
  // Round trips over the whole range, with the base far back as durations use it.
  for (uint32_t n : {1010101u, 19700101u, 20000229u, 99991231u}) {
    const DateTime v(Date(n), Time(12, 34, 56));
    // Counted from year 0, the last of these values is over 300 billion seconds, so the count must
    // stay in 64 bits all the way.
    EXPECT_EQ(DateTime::MakeDateTimeFromSec(Date(101), v.GetSecFromDateTime(Date(101))), v);
  }
}

TEST(DateTime, NowIsConsistentWithTheParts) {
  const DateTime now = DateTime::Now();
  EXPECT_TRUE(now.IsValid());
  EXPECT_GE(now.GetTime(), 0);
  EXPECT_LT(now.GetTime(), 24000000);
  const Time offset = Time::GetUTCOffset();
  // GetHour ignores the sign, so this one check bounds offsets on both sides of UTC.
  EXPECT_LE(offset.GetHour(), 14);
  const uint32_t a = Time::GetSystemTicks();
  const uint32_t b = Time::GetSystemTicks();
  // Unsigned subtraction gives the right distance even if the tick counter wraps between the
  // calls: from 0xFFFFFFFF to 4 is 5.
  EXPECT_LE(static_cast<uint32_t>(b - a), 1000u);
}
