#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "datamodel/recurrencerule.h"
#include "datamodel/zoneperiods.h"

namespace {

DateTime At(uint32_t date, int32_t time = 0) { return DateTime(Date(date), Time(time)); }

std::string Text(const DateTime& d) { return std::to_string(d.GetDate()) + " " + std::to_string(d.GetTime()); }

DateTime ToUTC(const CxZoneRules& z, DateTime t) {
  z.ConvertToUTC(t);
  return t;
}
DateTime FromUTC(const CxZoneRules& z, DateTime t) {
  z.ConvertFromUTC(t);
  return t;
}

// The last `weekDay` of `month`, yearly: a transition rule.
CxRecurrenceRule LastWeekDay(uint16_t month, uint16_t weekDay = 7) {
  CxRecurrenceRule r;
  r.nType = CxRecurYearly;
  r.bByWeekDay = true;
  r.nMonth = month;
  r.nWeekDay = weekDay;
  r.nWeekNumber = 5;
  return r;
}

// Central European time as the time-zone conversion writes it: standard time
// (+1 h) from the last Sunday of October at 02:00 standard time, daylight time
// (+2 h) from the last Sunday of March at 03:00 daylight time (both 01:00
// UTC), each a series from year 1.
CxZoneRules CentralEurope() {
  return CxZoneRules({{At(10101, 2000000), 3600, LastWeekDay(10)}, {At(10101, 3000000), 7200, LastWeekDay(3)}});
}

TEST(ZonePeriods, OnePeriod) {
  const CxZoneRules z({{At(19700101), 3600, std::nullopt}});
  EXPECT_EQ(Text(ToUTC(z, At(20260515, 12000000))), Text(At(20260515, 11000000)));
  EXPECT_EQ(Text(FromUTC(z, At(20260515, 11000000))), Text(At(20260515, 12000000)));
  // Across midnight, both ways.
  EXPECT_EQ(Text(ToUTC(z, At(20260101, 30000))), Text(At(20251231, 23030000)));
  EXPECT_EQ(Text(FromUTC(z, At(20251231, 23300000))), Text(At(20260101, 300000)));
  // Before the period begins the value is left as it is, hundredths too.
  EXPECT_EQ(Text(ToUTC(z, At(19691231, 23595999))), Text(At(19691231, 23595999)));
  // From UTC the comparison is in the period's local time: 23:30 UTC on the
  // last day of 1969 is 00:30 local on its first day.
  EXPECT_EQ(Text(FromUTC(z, At(19691231, 23300000))), Text(At(19700101, 300000)));
  EXPECT_EQ(Text(FromUTC(z, At(19691231, 22300000))), Text(At(19691231, 22300000)));
}

TEST(ZonePeriods, StandardAndDaylightAroundEachTransition) {
  const CxZoneRules z = CentralEurope();
  struct Case {
    uint32_t date;
    int32_t utc, local;  // the same instant (conversions drop hundredths)
  };
  // 2026: daylight time from 29 March 01:00 UTC, standard from 25 October
  // 01:00 UTC.
  const Case both[] = {
      {20260115, 12000000, 13000000},  // winter
      {20260715, 12000000, 14000000},  // summer
      {20260329, 595900, 1595900},     // the last second of standard time
      {20260329, 1000000, 3000000},    // daylight time begins
      {20260329, 1000100, 3000100},    // just after the spring transition
      {20261025, 2595900, 3595900},
      {20261025, 2000000, 3000000},  // an hour after the autumn transition
  };
  for (const Case& c : both) {
    EXPECT_EQ(Text(ToUTC(z, At(c.date, c.local))), Text(At(c.date, c.utc))) << c.date << " " << c.local;
    EXPECT_EQ(Text(FromUTC(z, At(c.date, c.utc))), Text(At(c.date, c.local))) << c.date << " " << c.utc;
  }
  // The autumn hour is lived twice: from UTC the daylight pass, then the
  // standard one; back to UTC a local time of that hour is standard time.
  EXPECT_EQ(Text(FromUTC(z, At(20261025, 595900))), Text(At(20261025, 2595900)));
  EXPECT_EQ(Text(FromUTC(z, At(20261025, 1000000))), Text(At(20261025, 2000000)));
  EXPECT_EQ(Text(ToUTC(z, At(20261025, 2300000))), Text(At(20261025, 1300000)));
  // The spring hour that is not lived converts as standard time.
  EXPECT_EQ(Text(ToUTC(z, At(20260329, 2300000))), Text(At(20260329, 1300000)));
  // Far from the series start and far ahead.
  EXPECT_EQ(Text(ToUTC(z, At(16000701, 12000000))), Text(At(16000701, 10000000)));
  EXPECT_EQ(Text(FromUTC(z, At(29991231, 12000000))), Text(At(29991231, 13000000)));
}

TEST(ZonePeriods, ChoiceAmongPeriods) {
  // Equal beginnings: the period later in the list wins.
  const CxZoneRules tie({{At(20000101), 3600, std::nullopt}, {At(20000101), 7200, std::nullopt}});
  EXPECT_EQ(Text(ToUTC(tie, At(20260101, 12000000))), Text(At(20260101, 10000000)));
  // A beginning on 1 January of year 0 never counts.
  const CxZoneRules year0({{At(101), 3600, std::nullopt}});
  EXPECT_EQ(Text(ToUTC(year0, At(20260101, 12000000))), Text(At(20260101, 12000000)));
  // No periods: unchanged.
  const CxZoneRules none({});
  EXPECT_EQ(Text(FromUTC(none, At(20260101, 12000050))), Text(At(20260101, 12000050)));
  // A period whose rule can never produce has never begun, however it was
  // written; the other period still counts.
  CxRecurrenceRule broken = LastWeekDay(3, 9);
  const CxZoneRules z({{At(10101, 2000000), 3600, LastWeekDay(10)}, {At(10101, 3000000), 7200, broken}});
  EXPECT_EQ(Text(ToUTC(z, At(20260715, 12000000))), Text(At(20260715, 11000000)));
  broken.nFrequency = 0;
  broken.nWeekDay = 7;
  const CxZoneRules z2({{At(10101, 3000000), 7200, broken}});
  EXPECT_EQ(Text(ToUTC(z2, At(20260715, 12000000))), Text(At(20260715, 12000000)));
}

// Against the C library's reading of the compiled time-zone database for
// Europe/Berlin, every hour of 1996 .. 2037 (its current EU
// rules): from UTC exactly; back to UTC exactly but in the autumn hour lived
// twice, where a local time is read as standard time.
TEST(ZonePeriods, AgreesWithTheSystemZoneDatabase) {
  struct stat st {};
  if (stat("/usr/share/zoneinfo/Europe/Berlin", &st) != 0) GTEST_SKIP() << "no tzdata";
  // Sets TZ for the test and restores it however the test ends.
  struct TzGuard {
    std::string saved;
    bool had;
    TzGuard() : had(std::getenv("TZ") != nullptr) {
      if (had) saved = std::getenv("TZ");
      setenv("TZ", "Europe/Berlin", 1);
      tzset();
    }
    ~TzGuard() {
      had ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
      tzset();
    }
  } guard;
  const CxZoneRules z = CentralEurope();
  struct tm t0 {};
  t0.tm_year = 96, t0.tm_mon = 0, t0.tm_mday = 1;
  const time_t start = timegm(&t0);
  t0.tm_year = 138;
  const time_t end = timegm(&t0);
  auto dt = [](const struct tm& t) {
    return DateTime(Date(static_cast<uint16_t>(t.tm_mday), static_cast<uint16_t>(t.tm_mon + 1),
                         static_cast<uint16_t>(t.tm_year + 1900)),
                    Time(static_cast<uint32_t>(t.tm_hour), static_cast<uint32_t>(t.tm_min),
                         static_cast<uint32_t>(t.tm_sec)));
  };
  int checked = 0;
  for (time_t s = start; s < end; s += 3600) {
    struct tm u {}, l {};
    gmtime_r(&s, &u);
    localtime_r(&s, &l);
    const DateTime utc = dt(u), local = dt(l);
    ASSERT_EQ(Text(FromUTC(z, utc)), Text(local)) << "UTC " << Text(utc);
    // The repeated hour: daylight time an hour before standard time begins.
    const time_t later = s + 3600;
    struct tm l2 {};
    localtime_r(&later, &l2);
    const bool repeated = l.tm_isdst && !l2.tm_isdst;
    if (!repeated) {
      ASSERT_EQ(Text(ToUTC(z, local)), Text(utc)) << "local " << Text(local);
    }
    ++checked;
  }
  EXPECT_GT(checked, 360000);
}

}  // namespace
