/*
 * Checks how recurrence rules are expanded into dates, searched for the nearest occurrence,
 * stepped period by period and adjusted when an occurrence is moved. Small builders make the
 * rules, and expansions are turned into one line of text, so an expected series can be written as
 * a literal. Fixed tables cover the edges; two further tests compare with a second calculation,
 * one using a later series start and one a plain day-by-day walk over random rules. Dates are
 * written as yyyymmdd and times as hhmmss plus hundredths, so 9000000 is 09:00. Rules number
 * weekdays from 1, Monday, to 7, Sunday, whereas GetDayOfWeek starts at 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "datamodel/recurrencepattern.h"
#include "datamodel/recurrencerule.h"

namespace {

// Builds the value from plain numbers without checking them, which the tests use on purpose for
// dates such as 20260231.
DateTime At(uint32_t date, int32_t time = 0) { return DateTime(Date(date), Time(time)); }

// Joins the dates with spaces and adds "@time" when the time is not midnight. Leading zeros are
// lost, so 1 January of year 0 reads "101" and 09:00 reads "@9000000".
std::string Text(const std::vector<DateTime>& v) {
  std::string s;
  for (const DateTime& d : v) {
    if (!s.empty()) s += ' ';
    s += std::to_string(d.GetDate());
    if (d.GetTime() != 0) s += "@" + std::to_string(d.GetTime());
  }
  return s;
}

// Expands into an empty vector. That matters because entries already in the vector count towards
// `max`; the default is the largest value the parameter can hold.
std::vector<DateTime> Produce(const CxRecurrenceRule& r, const DateTime& start, const DateTime& from,
                              const DateTime& to, uint16_t max = 65535) {
  std::vector<DateTime> v;
  CxRecurrencePattern(r).ProduceInstances(start, from, to, v, max);
  return v;
}

CxRecurrenceRule Rule(uint16_t type, uint16_t frequency = 1) {
  CxRecurrenceRule r;
  r.nType = type;
  r.nFrequency = frequency;
  return r;
}
// The weekdays are stored exactly as given, so tests can pass them unsorted, repeated or out of
// range.
CxRecurrenceRule Weekly(std::vector<uint16_t> days, uint16_t frequency = 1) {
  CxRecurrenceRule r = Rule(CxRecurWeekly, frequency);
  r.aWeekDays = std::move(days);
  return r;
}
// The month is set for monthly rules too, although they take their months from the series start.
// Note the argument order: day, month, then frequency.
CxRecurrenceRule ByDay(uint16_t type, uint16_t day, uint16_t month = 1, uint16_t frequency = 1) {
  CxRecurrenceRule r = Rule(type, frequency);
  r.nDayOfMonth = day;
  r.nMonth = month;
  return r;
}
// Numbers 1 to 4 count from the start of the month, and 5 stands for the last such weekday, even
// in a month that has just four.
CxRecurrenceRule ByWeekDay(uint16_t type, uint16_t weekDay, uint16_t number, uint16_t month = 1) {
  CxRecurrenceRule r = Rule(type);
  r.bByWeekDay = true;
  r.nWeekDay = weekDay;
  r.nWeekNumber = number;
  r.nMonth = month;
  return r;
}
// For kinds 20 and 21 the day of the month is the anchor from which the weekday is searched,
// backwards or forwards. The week number 1 passed on here plays no part in those kinds.
CxRecurrenceRule WeekDayNear(uint16_t type, uint16_t weekDay, uint16_t day, uint16_t month) {
  CxRecurrenceRule r = ByWeekDay(type, weekDay, 1, month);
  r.nDayOfMonth = day;
  return r;
}
// Takes the rule by value and returns the changed copy, so a table entry can set one more field
// inside its initializer.
template <class F>
CxRecurrenceRule With(CxRecurrenceRule r, F f) {
  f(r);
  return r;
}

// One expansion: the rule, the series start, the two ends of the window, both inclusive, and the
// result in the format of Text.
struct ExpandCase {
  const char* name;
  CxRecurrenceRule rule;
  DateTime start, from, to;
  const char* expected;
};

// Some rows need a period outside the window. With kind 20 and the anchor 3 January 2026, a
// Saturday, the last Sunday is 28 December 2025, so a window ending in 2025 still needs the period
// of 2026. In the same way, kind 21 from 30 December 2026 reaches Monday 4 January 2027, which
// belongs to the period of 2026.
TEST(Recurrence, ExpansionEdgeCases) {
  // Periods are counted from the series start: every second year from 1999 gives 2001 and 2003, so
  // 2004 is skipped. 1 January of year 0 is a Saturday, so the first week of that series begins
  // before the calendar does and its Monday is dropped. A window end of 20240299 is cut back to 29
  // February, which leaves 30 January as the one occurrence.
  const ExpandCase cases[] = {
      {"daily weekdays only, Friday to Monday",
       With(Rule(CxRecurDaily), [](auto& r) { r.bOnlyWeekDays = true; }), At(20260501, 9000000),
       At(20260515), At(20260518, 23595999), "20260515@9000000 20260518@9000000"},
      {"weekly Monday and Wednesday from a Wednesday: that week's Monday precedes the start",
       Weekly({1, 3}), At(20260506, 10000000), At(20260501), At(20260520, 23000000),
       "20260506@10000000 20260511@10000000 20260513@10000000 20260518@10000000 20260520@10000000"},
      {"weekdays stored out of order and twice come ascending, once each", Weekly({5, 1, 3, 1}), At(20260504),
       At(20260504), At(20260510), "20260504 20260506 20260508"},
      {"every second week", Weekly({2}, 2), At(20260505), At(20260501), At(20260605),
       "20260505 20260519 20260602"},
      {"monthly on day 31: shorter months produce nothing", ByDay(CxRecurMonthly, 31), At(20260131),
       At(20260101), At(20261231), "20260131 20260331 20260531 20260731 20260831 20261031 20261231"},
      {"yearly on 29 February: leap years only", ByDay(CxRecurYearly, 29, 2), At(20240229), At(20240101),
       At(20330101), "20240229 20280229 20320229"},
      {"monthly on the last Friday, of months with five and with four", ByWeekDay(CxRecurMonthly, 5, 5),
       At(20260501), At(20260501), At(20260630), "20260529 20260626"},
      {"monthly on the second Tuesday", ByWeekDay(CxRecurMonthly, 2, 2), At(20260101), At(20260101),
       At(20260331), "20260113 20260210 20260310"},
      {"yearly on the fourth Thursday of November", ByWeekDay(CxRecurYearly, 4, 4, 11), At(20200101),
       At(20250101), At(20261231), "20251127 20261126"},
      {"kind 21: first Sunday on or after 1 April", WeekDayNear(CxRecurYearlyOnOrAfter, 7, 1, 4),
       At(20000101), At(20260101), At(20261231), "20260405"},
      {"kind 20: last Sunday on or before 31 October", WeekDayNear(CxRecurYearlyOnOrBefore, 7, 31, 10),
       At(20000101), At(20250101), At(20271231), "20251026 20261025 20271031"},
      {"kind 20 without weekday: as yearly by day", ByDay(CxRecurYearlyOnOrBefore, 15, 6), At(20000101),
       At(20260101), At(20271231), "20260615 20270615"},
      {"kind 20 reaching into the year before, at the window's end",
       WeekDayNear(CxRecurYearlyOnOrBefore, 7, 3, 1), At(20200101), At(20251201), At(20251231), "20251228"},
      {"kind 21 reaching into the next year, at the window's start",
       WeekDayNear(CxRecurYearlyOnOrAfter, 1, 30, 12), At(20200101), At(20270101), At(20270110), "20270104"},
      {"yearly every second year from 1999: 2003, not 2004", ByDay(CxRecurYearly, 10, 3, 2), At(19990310),
       At(20030101), At(20041231), "20030310"},
      {"end date on an occurrence with a late time: produced",
       With(Rule(CxRecurDaily), [](auto& r) { r.aEndDate = Date(20260503); }), At(20260501, 23300000),
       At(20260501), At(20260601), "20260501@23300000 20260502@23300000 20260503@23300000"},
      {"occurrences exactly at both window ends", Rule(CxRecurDaily), At(20260501, 8000000),
       At(20260503, 8000000), At(20260505, 8000000), "20260503@8000000 20260504@8000000 20260505@8000000"},
      {"an exception removes its date at any time of day",
       With(Rule(CxRecurDaily), [](auto& r) { r.aExceptions = {Date(20260503)}; }), At(20260501, 8000000),
       At(20260501), At(20260504, 23000000), "20260501@8000000 20260502@8000000 20260504@8000000"},
      {"every third day, window far from the start", Rule(CxRecurDaily, 3), At(20260101), At(20260110),
       At(20260120), "20260110 20260113 20260116 20260119"},
      {"a window start with an invalid date starts at the next valid one", Rule(CxRecurDaily), At(20231201),
       At(20231399), At(20240102), "20240101 20240102"},
      {"a window end with an invalid date ends at the last valid one before it",
       ByDay(CxRecurMonthly, 30), At(20240130), At(20240101), At(20240299, 0), "20240130"},
      {"weekly from the first days of year 0", Weekly({1, 6, 7}), At(101), At(101), At(110),
       "101 102 103 108 109 110"},
      {"yearly up to the last year", ByDay(CxRecurYearly, 31, 12), At(99901231), At(99990101),
       At(99991231, 24000000), "99991231"},
      {"kind 21 past the last day of year 9999 is dropped, the one reaching into it is not",
       WeekDayNear(CxRecurYearlyOnOrAfter, 1, 30, 12), At(99980101), At(99990101), At(99991231, 24000000),
       "99990104"},
      {"daily up to the end of the calendar stops there", Rule(CxRecurDaily), At(99991229), At(99991229),
       DateTime(Date(99991231), Time(24, 0)), "99991229 99991230 99991231"},
  };
  // The expectation does not stop the loop, so one run reports every row that differs, by name.
  for (const ExpandCase& c : cases)
    EXPECT_EQ(Text(Produce(c.rule, c.start, c.from, c.to)), c.expected) << c.name;
}

// Rules that can never produce, whatever a client or a file wrote: nothing
// comes out, no search finds anything, and nothing hangs.
TEST(Recurrence, RulesOutOfRangeProduceNothing) {
  struct Case {
    const char* name;
    CxRecurrenceRule rule;
    DateTime start;
  };
  // One bad weekday voids the whole list: {8, 3} yields nothing although 3 alone would. Other rows
  // have valid fields that can never meet: twelve-month steps from April always land on a month of
  // 30 days, and seven-day steps from Saturday 3 January 2026 always land on a Saturday, which the
  // weekdays-only flag skips.
  const Case cases[] = {
      {"unknown type 5", Rule(5), At(20260101)},
      {"unknown type 0", Rule(0), At(20260101)},
      {"unknown type 65535", Rule(65535), At(20260101)},
      {"frequency 0, daily", Rule(CxRecurDaily, 0), At(20260101)},
      {"frequency 0, weekly", Weekly({1}, 0), At(20260101)},
      {"frequency 0, yearly", ByDay(CxRecurYearly, 1, 1, 0), At(20260101)},
      {"empty weekday list", Weekly({}), At(20260101)},
      {"weekday 0 in the list", Weekly({1, 0}), At(20260101)},
      {"weekday 8 in the list", Weekly({8, 3}), At(20260101)},
      {"weekday 0, monthly", ByWeekDay(CxRecurMonthly, 0, 1), At(20260101)},
      {"weekday 8, yearly", ByWeekDay(CxRecurYearly, 8, 5), At(20260101)},
      {"weekday 9, kind 20", WeekDayNear(CxRecurYearlyOnOrBefore, 9, 31, 10), At(20260101)},
      {"weekday 65535, kind 21", WeekDayNear(CxRecurYearlyOnOrAfter, 65535, 1, 4), At(20260101)},
      {"week number 0", ByWeekDay(CxRecurMonthly, 1, 0), At(20260101)},
      {"week number 6", ByWeekDay(CxRecurYearly, 1, 6), At(20260101)},
      {"month 0", ByDay(CxRecurYearly, 1, 0), At(20260101)},
      {"month 13", ByDay(CxRecurYearlyOnOrBefore, 1, 13), At(20260101)},
      {"month 13 by weekday", ByWeekDay(CxRecurYearly, 1, 1, 13), At(20260101)},
      {"day of month 0", ByDay(CxRecurMonthly, 0), At(20260101)},
      {"day of month 32", ByDay(CxRecurMonthly, 32), At(20260101)},
      {"day of month 40 as the anchor of kind 21", WeekDayNear(CxRecurYearlyOnOrAfter, 7, 40, 3), At(20260101)},
      {"30 February", ByDay(CxRecurYearly, 30, 2), At(20260101)},
      {"monthly on day 31 in every twelfth month, from April", ByDay(CxRecurMonthly, 31, 1, 12), At(20260401)},
      {"every seventh day, weekdays only, from a Saturday",
       With(Rule(CxRecurDaily, 7), [](auto& r) { r.bOnlyWeekDays = true; }), At(20260103)},
      {"series start 31 February", Rule(CxRecurDaily), At(20260231)},
      {"series start date 0", Rule(CxRecurDaily), DateTime()},
      {"series start in month 13", ByDay(CxRecurMonthly, 1), At(20261301)},
  };
  for (const Case& c : cases) {
    const CxRecurrencePattern p(c.rule);
    std::vector<DateTime> v;
    // The window spans the whole calendar, from 1 January of year 0 to 24:00 on 31 December 9999,
    // so an empty result comes from the rule or the start and not from the window.
    p.ProduceInstances(c.start, At(101), At(99991231, 24000000), v, 65535);
    EXPECT_TRUE(v.empty()) << c.name << ": " << Text(v);
    DateTime out;
    EXPECT_FALSE(p.GetFirstGreaterReplica(c.start, At(20260101), out, 1)) << c.name;
    EXPECT_FALSE(p.GetFirstGreaterReplica(c.start, At(20260101), out, 0)) << c.name;
    EXPECT_FALSE(p.GetFirstSmallerReplica(c.start, At(29991231), out, 1)) << c.name;
    EXPECT_FALSE(p.GetFirstSmallerReplica(c.start, At(29991231), out, 0)) << c.name;
    // For a series starting on 1 January, the span up to 10 January would contain the 5th. The
    // answer is still no, because without an occurrence there is nothing to cover the date.
    EXPECT_FALSE(p.IsDateInReplicatedTimeSpan(At(20260105), c.start, At(20260110))) << c.name;
    // Walking the steps by hand stops too: the period does not move forever.
    DateTime c0 = p.FindGoodStartDate(c.start, At(20270101));
    // The start comes back unchanged, so a loop that steps towards 2027 has no moving date to
    // follow.
    EXPECT_EQ(c0, c.start) << c.name;
  }
}

// The four expansions append to the same vector, so the single check at the end covers them
// together: a date from any of them would show up there.
TEST(Recurrence, EmptyWindows) {
  const CxRecurrencePattern daily(Rule(CxRecurDaily));
  std::vector<DateTime> v;
  // Ending before it starts.
  daily.ProduceInstances(At(20260101), At(20260110), At(20260105), v, 65535);
  // Ending before the series starts.
  daily.ProduceInstances(At(20260101), At(20250101), At(20251231, 23595999), v, 65535);
  // An end date before the window.
  CxRecurrenceRule ended = Rule(CxRecurDaily);
  // The end date is one day before the window opens, so the series is over although its start lies
  // before the window.
  ended.aEndDate = Date(20260105);
  CxRecurrencePattern(ended).ProduceInstances(At(20260101), At(20260106), At(20260201), v, 65535);
  // An end date that is no valid date at all.
  ended.aEndDate = Date();
  // The end date is present but holds date 0, which is not the same as having no end date: it cuts
  // off the whole series instead of leaving it open.
  CxRecurrencePattern(ended).ProduceInstances(At(20260101), At(20260101), At(20260201), v, 65535);
  EXPECT_EQ(Text(v), "");
}

TEST(Recurrence, MaximumCountIsTestedBeforeEachPeriod) {
  std::vector<DateTime> v;
  CxRecurrencePattern(Rule(CxRecurDaily)).ProduceInstances(At(20260101), At(20260101), At(20261231), v, 3);
  EXPECT_EQ(Text(v), "20260101 20260102 20260103");
  // A week's dates come together, so a weekly rule may overshoot.
  v.clear();
  // With a maximum of 2, the vector is still empty when the first week is tested, so Monday,
  // Wednesday and Friday are appended together. The next week then finds 3 entries and is refused.
  CxRecurrencePattern(Weekly({1, 3, 5})).ProduceInstances(At(20260504), At(20260504), At(20261231), v, 2);
  EXPECT_EQ(Text(v), "20260504 20260506 20260508");
  // Entries held before the call count.
  v.assign(4, At(19990101));
  // Four old entries and a maximum of 5 leave room for one date. Repeating the call adds nothing,
  // since the vector already holds 5.
  CxRecurrencePattern(Rule(CxRecurDaily)).ProduceInstances(At(20260101), At(20260101), At(20261231), v, 5);
  EXPECT_EQ(v.size(), 5u);
  EXPECT_EQ(v.back(), At(20260101));
  CxRecurrencePattern(Rule(CxRecurDaily)).ProduceInstances(At(20260101), At(20260101), At(20261231), v, 5);
  EXPECT_EQ(v.size(), 5u);
}

// The last argument decides whether the given moment itself may be the answer: 1 includes it, 0
// does not. The series runs on 6, 11, 13 and 18 May 2026 and so on, at 10:00.
TEST(Recurrence, NearestOccurrences) {
  const CxRecurrencePattern weekly(Weekly({1, 3}));
  const DateTime s = At(20260506, 10000000);  // a Wednesday
  DateTime out;
  // Forwards from an occurrence: the next one with flag 0, itself with 1.
  ASSERT_TRUE(weekly.GetFirstGreaterReplica(s, At(20260511, 10000000), out, 0));
  EXPECT_EQ(out, At(20260513, 10000000));
  ASSERT_TRUE(weekly.GetFirstGreaterReplica(s, At(20260511, 10000000), out, 1));
  EXPECT_EQ(out, At(20260511, 10000000));
  // Forwards from a moment between occurrences, and from before the start.
  ASSERT_TRUE(weekly.GetFirstGreaterReplica(s, At(20260511, 10000001), out, 0));
  // The search starts one hundredth of a second after the occurrence of 11 May, which is enough to
  // rule it out.
  EXPECT_EQ(out, At(20260513, 10000000));
  ASSERT_TRUE(weekly.GetFirstGreaterReplica(s, At(20200101), out, 0));
  EXPECT_EQ(out, s);
  // Backwards from the series start, itself an occurrence.
  ASSERT_TRUE(weekly.GetFirstSmallerReplica(s, s, out, 1));
  EXPECT_EQ(out, s);
  // Monday 4 May is in the same week and on a listed weekday, but it precedes the series start and
  // so must not be found.
  EXPECT_FALSE(weekly.GetFirstSmallerReplica(s, s, out, 0));
  EXPECT_FALSE(weekly.GetFirstSmallerReplica(s, At(20260506, 9595999), out, 1));
  // Backwards from an occurrence and from between occurrences.
  ASSERT_TRUE(weekly.GetFirstSmallerReplica(s, At(20260513, 10000000), out, 0));
  EXPECT_EQ(out, At(20260511, 10000000));
  ASSERT_TRUE(weekly.GetFirstSmallerReplica(s, At(20260513, 10000000), out, 1));
  EXPECT_EQ(out, At(20260513, 10000000));
  ASSERT_TRUE(weekly.GetFirstSmallerReplica(s, At(20260517), out, 0));
  EXPECT_EQ(out, At(20260513, 10000000));

  // Backwards over an end date, exceptions and empty months.
  CxRecurrenceRule r = ByDay(CxRecurMonthly, 31);
  // Going back, the end date removes 31 August and later, the exceptions remove 31 July and 31
  // May, and June and April have no day 31. The search has to cross all of these to reach 31
  // March.
  r.aEndDate = Date(20260801);
  r.aExceptions = {Date(20260731), Date(20260531)};
  const CxRecurrencePattern monthly(r);
  ASSERT_TRUE(monthly.GetFirstSmallerReplica(At(20260131), At(29990101), out, 1));
  EXPECT_EQ(out, At(20260331));
  // The search forwards ends at the first instant of the year 3000.
  const CxRecurrencePattern yearly(ByDay(CxRecurYearly, 1, 1));
  // Midnight on 1 January 3000 is still accepted. The series in the last check starts one
  // hundredth of a second after midnight, so its next occurrence lies just past the limit and the
  // search fails.
  ASSERT_TRUE(yearly.GetFirstGreaterReplica(At(20000101), At(29990102), out, 1));
  EXPECT_EQ(out, At(30000101));
  EXPECT_FALSE(yearly.GetFirstGreaterReplica(At(20000101, 1), At(29990102), out, 1));
  // Kind 20 backwards into the year before its period.
  const CxRecurrencePattern near(WeekDayNear(CxRecurYearlyOnOrBefore, 7, 3, 1));
  // The period of 2025 would give 29 December 2024. The right answer, 28 December 2025, belongs to
  // the period of 2026, so a backward search must begin one period after the year of its date.
  ASSERT_TRUE(near.GetFirstSmallerReplica(At(20200101), At(20251231), out, 1));
  EXPECT_EQ(out, At(20251228));
}

TEST(Recurrence, EndAndSpan) {
  CxRecurrenceRule r = ByDay(CxRecurMonthly, 31);
  // Starts from a value that no case here would produce, so it is visible whether IsEndOk wrote to
  // it.
  DateTime out(Date(1), Time(1));
  EXPECT_TRUE(CxRecurrencePattern(r).IsEndOk(At(20260401), out));
  EXPECT_EQ(out, DateTime(Date(1), Time(1)));  // untouched without an end date
  // Counting from 1 April, the first month with a day 31 is May. An end date of 31 May just admits
  // that occurrence, while 30 May leaves the series without one and the check fails.
  r.aEndDate = Date(20260531);
  EXPECT_TRUE(CxRecurrencePattern(r).IsEndOk(At(20260401), out));
  EXPECT_EQ(out, At(20260531));
  r.aEndDate = Date(20260530);
  EXPECT_FALSE(CxRecurrencePattern(r).IsEndOk(At(20260401), out));

  // Two-hour occurrences every day from 10:00.
  const CxRecurrencePattern daily(Rule(CxRecurDaily));
  // The difference between `s` and `e` is the length of each occurrence. Both ends belong to it:
  // 12:00 is covered, 12:00:01 is not.
  const DateTime s = At(20260101, 10000000), e = At(20260101, 12000000);
  EXPECT_TRUE(daily.IsDateInReplicatedTimeSpan(At(20260301, 11000000), s, e));
  EXPECT_TRUE(daily.IsDateInReplicatedTimeSpan(At(20260301, 12000000), s, e));
  EXPECT_FALSE(daily.IsDateInReplicatedTimeSpan(At(20260301, 12000100), s, e));
  EXPECT_FALSE(daily.IsDateInReplicatedTimeSpan(At(20260301, 9595999), s, e));
  // The time of day would fit, but the day before the series start has no occurrence.
  EXPECT_FALSE(daily.IsDateInReplicatedTimeSpan(At(20251231, 11000000), s, e));
  // A series that ends before it starts covers nothing; one of length 0
  // covers its occurrences' instants.
  EXPECT_FALSE(daily.IsDateInReplicatedTimeSpan(At(20260301, 10000000), e, s));
  // With equal start and end, the length is zero and a date is covered when it falls exactly on an
  // occurrence.
  EXPECT_TRUE(daily.IsDateInReplicatedTimeSpan(At(20260301, 10000000), s, s));
  // An occurrence that lasts over midnight.
  EXPECT_TRUE(daily.IsDateInReplicatedTimeSpan(At(20260302, 1000000), At(20260101, 23000000),
                                               At(20260102, 2000000)));
}

TEST(Recurrence, PeriodSteps) {
  const DateTime s = At(20240315, 8000000);
  // The periods are March, May, July and September 2024. For a window from 1 September the result
  // is 1 July, one period early, with the time of the series start kept.
  const CxRecurrencePattern monthly(ByDay(CxRecurMonthly, 15, 1, 2));
  // At most one period before the period of the window start, on day 1.
  EXPECT_EQ(monthly.FindGoodStartDate(s, At(20240901)), At(20240701, 8000000));
  // A window before the series gives the first day of the start's own period, 1 March. This is
  // earlier than the start of 15 March, so callers must still drop dates before the series start.
  EXPECT_EQ(monthly.FindGoodStartDate(s, At(20240201)), At(20240301, 8000000));
  const CxRecurrencePattern weekly(Weekly({2}, 3));
  EXPECT_EQ(weekly.FindGoodStartDate(s, At(20240301)), At(20240311, 8000000));  // S's Monday
  const CxRecurrencePattern yearly(ByDay(CxRecurYearly, 15, 3, 4));
  // From 2024 in steps of four years, 2032 is the last period that begins before 2033. Yearly
  // periods start on 1 January, whatever month the rule names.
  EXPECT_EQ(yearly.FindGoodStartDate(s, At(20330101)), At(20320101, 8000000));
  DateTime c = At(20240101, 8000000);
  yearly.IncrementDate(c);
  EXPECT_EQ(c, At(20280101, 8000000));
  monthly.IncrementDate(c);
  EXPECT_EQ(c, At(20280301, 8000000));
  // An unknown type has no period length, so the date stays where it is; a loop around
  // IncrementDate cannot rely on progress in that case.
  CxRecurrencePattern(Rule(7)).IncrementDate(c);
  EXPECT_EQ(c, At(20280301, 8000000));

  // A minimal receiver for occurrences. The calls below share its vector, so the final text shows
  // in order what each of them let through.
  struct Sink : CxOccurrenceSink {
    std::vector<DateTime> v;
    size_t Count() const override { return v.size(); }
    void Append(const DateTime& d) override { v.push_back(d); }
  } sink;
  // Expands the period that begins on Monday 11 March. Its Tuesday, 12 March at 08:00, lies
  // exactly on the lower bound and is kept.
  weekly.Replicate(At(20240311, 8000000), At(20240312, 8000000), At(20240401), sink);
  monthly.Replicate(At(20240701, 8000000), At(20240101), At(20240714), sink);  // 15 July: outside
  CxRecurrenceRule withException = Rule(CxRecurDaily);
  withException.aExceptions = {Date(20240316)};
  const CxRecurrencePattern daily(withException);
  // Of these three dates the first is an exception and the second, 30 February, does not exist, so
  // 17 March alone reaches the sink. InsertReplica does this filtering itself.
  daily.InsertReplica(At(20240316, 9000000), sink);
  daily.InsertReplica(At(20240230), sink);
  daily.InsertReplica(At(20240317), sink);
  EXPECT_EQ(Text(sink.v), "20240312@8000000 20240317");
}

// A series started in year 1 expands a window of 2026 exactly as one
// started shortly before it: the jump to the window lands on the same
// periods.
TEST(Recurrence, OldSeriesJumpToTheWindow) {
  // The two starts must lie a whole number of periods apart, or the series would be out of step
  // and differ for good reason. For example, years 1 and 2026 are 24,300 months apart, which five
  // divides evenly.
  struct Case {
    CxRecurrenceRule rule;
    DateTime oldStart, newStart;
  };
  const Case cases[] = {
      {Rule(CxRecurDaily, 3), At(10101, 7000000), At(20251230, 7000000)},  // 246,538 periods apart
      {Weekly({2, 6}, 2), At(10101, 7000000), At(20251222, 7000000)},        // 52,851 fortnights
      {ByWeekDay(CxRecurMonthly, 3, 5), At(10101), At(20260101)},
      {ByDay(CxRecurMonthly, 31, 1, 5), At(10131), At(20260131)},            // 24,300 months
      {ByDay(CxRecurYearly, 29, 2, 1), At(40229), At(20240229)},
      {WeekDayNear(CxRecurYearlyOnOrBefore, 7, 31, 3), At(10101, 1000000), At(20250101, 1000000)},
  };
  for (const Case& c : cases) {
    for (const auto& [from, to] : {std::pair{At(20260601), At(20260607, 24000000)},
                                   std::pair{At(20260101), At(20361231, 24000000)}}) {
      const auto old = Produce(c.rule, c.oldStart, from, to), recent = Produce(c.rule, c.newStart, from, to);
      // The one-week window may well be empty, for instance for a rule on 29 February. The window
      // up to 2036 must not be, or two empty results would pass as equal.
      EXPECT_FALSE(recent.empty() && to.GetYear() > 2030);
      EXPECT_EQ(Text(old), Text(recent)) << c.rule.nType;
    }
    DateTime a, b;
    // First both searches must agree on whether there is an occurrence before 2030, then on which
    // one it is.
    ASSERT_EQ(CxRecurrencePattern(c.rule).GetFirstSmallerReplica(c.oldStart, At(20300101), a, 0),
              CxRecurrencePattern(c.rule).GetFirstSmallerReplica(c.newStart, At(20300101), b, 0));
    EXPECT_EQ(a, b);
  }
}

// The nearest searches agree with the whole expansion, and the expansion
// with the rule applied period by period and day by day from the series
// start, for random rules over the whole calendar (kinds 20 and 21 crossing
// into neighbouring months and years included).
TEST(Recurrence, SearchesAndExpansionAgreeWithAPlainWalk) {
  // The fixed seed repeats the same sequence on each run, so a reported rule number can be found
  // again. Adding or removing a draw changes the rules that follow it.
  std::mt19937 rng(7);
  auto I = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // The plain walk: every period from the series start's to the one after
  // the window's end, each date found by stepping one day at a time.
  auto walk = [](const CxRecurrenceRule& r, const DateTime& s, const DateTime& from, const DateTime& to) {
    std::vector<DateTime> v;
    const int64_t maxDay = Date(31, 12, 9999).GetDayNumber();
    // Adds 1 because GetDayOfWeek starts at 0 for Monday, while rules number the weekdays from 1.
    auto weekday = [](int64_t z) { return Date::FromDayNumber(z).GetDayOfWeek() + 1; };
    // Does not check the date, so 31 April can come out; code that uses a day of the month from
    // the rule has to ask IsValid first.
    auto dayOf = [](int64_t y, int64_t m, int64_t d) {
      return Date(static_cast<uint16_t>(d), static_cast<uint16_t>(m), static_cast<uint16_t>(y));
    };
    // The loop has no condition of its own. It ends through the two breaks below, which are
    // reached because the frequencies drawn are at least 1.
    for (int64_t k = 0;; ++k) {
      const int64_t step = k * r.nFrequency;
      int64_t year, month = r.nMonth, z0 = 0;  // the period's year (and month), its first day
      if (r.nType == CxRecurDaily || r.nType == CxRecurWeekly) {
        // A weekly period starts on Monday, so the weekday of the series start is subtracted. A
        // start on Friday 15 March 2024 goes back 4 days to 11 March.
        z0 = s.GetDayNumber() + (r.nType == CxRecurDaily ? step : 7 * step - s.GetDayOfWeek());
        if (z0 > maxDay) break;
        // A series in the first days of year 0 can have a Monday before the calendar begins. That
        // negative day number is not turned into a date; the year is simply taken as 0.
        year = z0 < 0 ? 0 : Date::FromDayNumber(z0).GetYear();
      } else if (r.nType == CxRecurMonthly) {
        // Months are counted through from year 0, with January as 0. November 2025 plus 3 is 24300
        // + 10 + 3 = 24313, which splits into year 2026 and remainder 1, that is February.
        const int64_t mi = s.GetYear() * 12 + s.GetMonth() - 1 + step;
        year = mi / 12, month = mi % 12 + 1;
      } else {
        year = s.GetYear() + step;
      }
      // Goes one year past the window's end, because a kind 20 date may fall in the year before
      // its period. Stopping at the window's own year would lose it.
      if (year > 9999 || year > to.GetYear() + 1) break;
      std::vector<int64_t> days;
      switch (r.nType) {
        case CxRecurDaily:
          if (!r.bOnlyWeekDays || weekday(z0) <= 5) days.push_back(z0);
          break;
        case CxRecurWeekly:
          // Runs through the weekdays and looks each one up in the list, so the dates come out
          // ascending and once each, however the list is ordered.
          for (int w = 1; w <= 7; ++w)
            if (std::find(r.aWeekDays.begin(), r.aWeekDays.end(), w) != r.aWeekDays.end()) days.push_back(z0 + w - 1);
          break;
        default: {
          const Date first = dayOf(year, month, 1);
          if (!r.bByWeekDay) {
            const Date d = dayOf(year, month, r.nDayOfMonth);
            // A day the month does not have is skipped, not moved to the month's last day.
            if (d.IsValid()) days.push_back(d.GetDayNumber());
          } else if (r.nType == CxRecurYearlyOnOrBefore || r.nType == CxRecurYearlyOnOrAfter) {
            const Date d = dayOf(year, month, r.nDayOfMonth);
            // Leaves the switch and not the loop: an anchor such as 29 February gives nothing in a
            // common year, and the walk goes on with the next period.
            if (!d.IsValid()) break;
            // Steps at most six days from the anchor. It may leave the month, the year or even the
            // calendar; the range check further down drops the last case.
            int64_t z = d.GetDayNumber();
            while (weekday(z) != r.nWeekDay) z += r.nType == CxRecurYearlyOnOrBefore ? -1 : 1;
            days.push_back(z);
          } else if (r.nWeekNumber == 5) {
            // Starts on the last day of the month and goes back, which finds the last such weekday
            // whether the month has four or five of them.
            int64_t z = first.GetDayNumber() + first.GetDaysInMonth() - 1;
            while (weekday(z) != r.nWeekDay) --z;
            days.push_back(z);
          } else {
            int64_t z = first.GetDayNumber();
            while (weekday(z) != r.nWeekDay) ++z;
            // From the first such weekday, whole weeks are added. For the second Tuesday of
            // January 2026 that is 6 + 7 * (2 - 1) = 13.
            days.push_back(z + 7 * (r.nWeekNumber - 1));
          }
        }
      }
      for (int64_t z : days) {
        if (z < 0 || z > maxDay) continue;
        const Date x = Date::FromDayNumber(z);
        // Every occurrence takes its time of day from the series start.
        const DateTime o(x, s.GetTimePart());
        // End date and exceptions compare the date alone, so an occurrence late on the end date
        // still counts, and an exception removes its day at whatever time.
        bool excluded = r.aEndDate && x > *r.aEndDate;
        for (const Date& e : r.aExceptions) excluded = excluded || e == x;
        // The comparison with the series start is needed because the first period may begin before
        // it, as with the earlier weekdays of the first week.
        if (!excluded && o >= s && o >= from && o <= to) v.push_back(o);
      }
    }
    return v;
  };

  for (int i = 0; i < 3000; ++i) {
    static const uint16_t kTypes[] = {1, 2, 3, 4, 20, 21};
    // All fields are drawn for every kind, including those the kind does not use, so a field
    // wrongly taken into account would show up as a difference.
    CxRecurrenceRule r = Rule(kTypes[I(0, 5)], static_cast<uint16_t>(I(1, 4)));
    r.bOnlyWeekDays = I(0, 1);
    for (int n = I(1, 4); n > 0; --n) r.aWeekDays.push_back(static_cast<uint16_t>(I(1, 7)));
    r.bByWeekDay = I(0, 1);
    r.nDayOfMonth = static_cast<uint16_t>(I(1, 31));
    r.nMonth = static_cast<uint16_t>(I(1, 12));
    r.nWeekDay = static_cast<uint16_t>(I(1, 7));
    r.nWeekNumber = static_cast<uint16_t>(I(1, 5));
    // Years near both ends of the calendar and in between.
    const int year = I(0, 2) == 0 ? I(0, 3) : I(0, 1) ? I(9990, 9999) : I(1990, 2030);
    // The longest window grows with the length of the period, so that slow kinds still get several
    // occurrences while daily rules stay short.
    const int span = r.nType == CxRecurDaily ? 40 : r.nType == CxRecurWeekly ? 120 : 2500;
    const DateTime s(Date::FromDayNumber(Date(1, 1, static_cast<uint16_t>(year)).GetDayNumber() + I(0, 400)),
                     Time(static_cast<int32_t>(I(0, 1) * 12000000)));
    // The window may open up to 30 days before the series start, which also tests that nothing is
    // produced ahead of the start.
    const int64_t base = s.GetDayNumber() + I(-30, span / 2);
    const DateTime from(Date::FromDayNumber(base), Time(0));
    const DateTime to(Date::FromDayNumber(base + I(0, span)), Time(24, 0));
    if (I(0, 3) == 0) r.aEndDate = Date::FromDayNumber(base + I(0, span));
    for (int n = I(0, 2); n > 0; --n) r.aExceptions.push_back(Date::FromDayNumber(base + I(0, span / 4)));

    const CxRecurrencePattern p(r);
    const auto all = Produce(r, s, from, to);
    // A difference ends the test at once, because the searches below use this list as their
    // reference.
    ASSERT_EQ(Text(all), Text(walk(r, s, from, to))) << "rule " << i << " type " << r.nType;
    // Every occurrence is found from its neighbours in both directions.
    for (size_t k = 0; k < all.size(); k += 1 + all.size() / 8) {
      // The step of 1 + size / 8 takes at most eight occurrences: with 40 of them it is 6 and
      // visits 0, 6, up to 36. The trace names rule and occurrence, which the checks below do not.
      SCOPED_TRACE("rule " + std::to_string(i) + " occurrence " + std::to_string(k));
      DateTime out;
      ASSERT_TRUE(p.GetFirstSmallerReplica(s, all[k], out, 1));
      EXPECT_EQ(out, all[k]);
      // The first occurrence in the window is left out because its predecessor, if there is one,
      // lies outside the window and is not in the list.
      if (k > 0) {
        ASSERT_TRUE(p.GetFirstSmallerReplica(s, all[k], out, 0));
        EXPECT_EQ(out, all[k - 1]);
        // (The search forwards ends with the year 2999.)
        if (all[k].GetYear() < 3000) {
          ASSERT_TRUE(p.GetFirstGreaterReplica(s, all[k - 1], out, 0));
          EXPECT_EQ(out, all[k]);
        }
      }
    }
  }
}

TEST(Recurrence, AdjustToMove) {
  // A rule, the old and new date of the moved occurrence, and the rule expected afterwards.
  struct Case {
    const char* name;
    CxRecurrenceRule rule;
    uint32_t oldDate, newDate;
    CxRecurrenceRule expected;
  };
  // Sets the flag explicitly both ways, so an expected rule does not depend on its default.
  auto daily = [](bool only) { return With(Rule(CxRecurDaily), [&](auto& r) { r.bOnlyWeekDays = only; }); };
  auto withExceptions = [](CxRecurrenceRule r, std::vector<Date> x) {
    r.aExceptions = std::move(x);
    return r;
  };
  // 4 May 2026 is a Monday and 7 May a Thursday, so in {1, 3} the 1 goes and the 4 comes in,
  // giving {3, 4}. In {2, 5, 7} the 4 takes its sorted place ahead of the 5. By weekday, 23 April
  // is the fourth of five Thursdays and gives 4, while 23 February is the fourth Monday and also
  // the last, so it gives 5.
  const Case cases[] = {
      {"weekly Monday to Thursday replaces 1 by 4, and the new date is no longer an exception",
       withExceptions(Weekly({1, 3}), {Date(20260507), Date(20260508)}), 20260504, 20260507,
       withExceptions(Weekly({3, 4}), {Date(20260508)})},
      {"weekly onto a weekday already listed keeps it once", Weekly({1, 3}), 20260504, 20260506, Weekly({3})},
      {"weekly keeps an ascending list ascending", Weekly({2, 5, 7}), 20260505, 20260507, Weekly({4, 5, 7})},
      {"weekly on the same weekday changes nothing", Weekly({1}), 20260504, 20260511, Weekly({1})},
      {"weekly from an invalid old date only removes", Weekly({1, 3}), 20260532, 20260507, Weekly({3})},
      {"daily onto a Saturday stops skipping weekends", daily(true), 20260501, 20260502, daily(false)},
      {"daily onto a Monday keeps skipping them", daily(true), 20260501, 20260504, daily(true)},
      {"monthly by day follows the day and month", ByDay(CxRecurMonthly, 5, 1), 20260105, 20260217,
       ByDay(CxRecurMonthly, 17, 2)},
      {"yearly by weekday: the third Thursday", ByWeekDay(CxRecurYearly, 1, 1, 1), 20260105, 20260115,
       ByWeekDay(CxRecurYearly, 4, 3, 1)},
      {"yearly by weekday into another month takes the month", ByWeekDay(CxRecurYearly, 1, 1, 1), 20260105,
       20260423, ByWeekDay(CxRecurYearly, 4, 4, 4)},
      {"monthly by weekday onto the last Friday of a month with five", ByWeekDay(CxRecurMonthly, 1, 1),
       20260504, 20260529, ByWeekDay(CxRecurMonthly, 5, 5)},
      {"a fourth weekday that is also the last counts as the last", ByWeekDay(CxRecurMonthly, 1, 1), 20260202,
       20260223, ByWeekDay(CxRecurMonthly, 1, 5)},
      {"kind 21 keeps its fields", WeekDayNear(CxRecurYearlyOnOrAfter, 7, 1, 4), 20260405, 20260410,
       WeekDayNear(CxRecurYearlyOnOrAfter, 7, 1, 4)},
      {"an invalid new date changes no field", ByDay(CxRecurMonthly, 5), 20260105, 20260231,
       ByDay(CxRecurMonthly, 5)},
  };
  for (const Case& c : cases) {
    // The adjustment changes the rule in place, so it works on a copy and leaves the table entry
    // as it is.
    CxRecurrenceRule r = c.rule;
    CxAdjustRuleToMove(r, Date(c.oldDate), Date(c.newDate));
    // The seven fields are compared in every case, so a change to one that the move should have
    // left alone is noticed as well. Type, frequency and end date are not compared.
    EXPECT_EQ(r.aWeekDays, c.expected.aWeekDays) << c.name;
    EXPECT_EQ(r.aExceptions, c.expected.aExceptions) << c.name;
    EXPECT_EQ(r.bOnlyWeekDays, c.expected.bOnlyWeekDays) << c.name;
    EXPECT_EQ(r.nDayOfMonth, c.expected.nDayOfMonth) << c.name;
    EXPECT_EQ(r.nMonth, c.expected.nMonth) << c.name;
    EXPECT_EQ(r.nWeekDay, c.expected.nWeekDay) << c.name;
    EXPECT_EQ(r.nWeekNumber, c.expected.nWeekNumber) << c.name;
  }
  // The moved series: the new first date is an occurrence, no weekday twice.
  CxRecurrenceRule r = Weekly({3, 1});
  // Monday is removed and Wednesday is already listed, so {3, 1} shrinks to {3}. The expansion
  // from the new date then gives Wednesdays alone, beginning with that date.
  CxAdjustRuleToMove(r, Date(20260504), Date(20260506));
  EXPECT_EQ(Text(Produce(r, At(20260506), At(20260501), At(20260520))), "20260506 20260513 20260520");
}

}  // namespace
