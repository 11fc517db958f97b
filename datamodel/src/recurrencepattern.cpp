/*
 * Calculates the occurrences of a recurrence rule. A pattern is filled with weekdays and
 * exceptions and closed by Finish, which marks rules that can produce nothing. A search then turns
 * the series start into a Series and its bounds into a Window, jumps to a period near the bound,
 * and walks from period to period. Candidates gives the days of one period; its callers drop those
 * outside the window or among the exceptions. Forward searches go through Expand, while
 * GetFirstSmallerReplica walks backwards itself.
 */
#include "datamodel/recurrencepattern.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <numeric>

#include "datetimekey.h"

namespace {

using cxdt::Key;

constexpr int64_t kMaxYear = 9999;
// December 9999 in the month count year * 12 + month - 1, which is 119999.
constexpr int64_t kMaxMonthIndex = kMaxYear * 12 + 11;

// 0 Monday .. 6 Sunday of a day number (day 0, 0000-01-01, was a Saturday).
int WeekdayOf(int64_t day) { return static_cast<int>(((day + 5) % 7 + 7) % 7); }

// The arguments are narrowed to 16 bits, so callers must pass a year, month and day that are in
// range.
int64_t DayOf(int64_t year, int64_t month, int64_t day) {
  return Date(static_cast<uint16_t>(day), static_cast<uint16_t>(month), static_cast<uint16_t>(year))
      .GetDayNumber();
}

// Rounds down for negative values too: -3 by 7 gives -1, where plain division gives 0. A bound
// before the series thus gets a negative period number.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

bool InRange(uint16_t v, uint16_t lo, uint16_t hi) { return v >= lo && v <= hi; }

// The end of the search forwards: 3000-01-01 00:00:00.00.
const DateTime kSearchEnd(Date(1, 1, 3000), Time(0));

// A sink that keeps the few entries a nearest search asks for.
class SmallSink : public CxOccurrenceSink {
 public:
  size_t Count() const override { return nCount; }
  void Append(const DateTime& d) override {
    // Entries beyond the capacity are counted but not kept.
    if (nCount < kCapacity) aEntries[nCount] = d;
    ++nCount;
  }
  // Valid only for an index below both Count() and the capacity.
  const DateTime& operator[](size_t i) const { return aEntries[i]; }

 private:
  // A search asks for at most two entries; a weekly period may add six more.
  static constexpr size_t kCapacity = 8;
  DateTime aEntries[kCapacity];
  size_t nCount = 0;
};

class VectorSink : public CxOccurrenceSink {
 public:
  explicit VectorSink(std::vector<DateTime>& v) : rList(v) {}
  size_t Count() const override { return rList.size(); }
  void Append(const DateTime& d) override { rList.push_back(d); }

 private:
  std::vector<DateTime>& rList;
};

}  // namespace

// The series as the expansion needs it: period k starts at unit
// anchor + k * step (a day number for daily and weekly rules, a month index
// year * 12 + month - 1 for monthly ones, a year for the yearly kinds).
struct CxRecurrencePattern::Series {
  // The earliest moment an occurrence may have. The anchor can lie before it, as a period may
  // begin before the series does.
  Key start;
  Time time;
  uint16_t year = 0, month = 0;
  int64_t anchor = 0;
  int64_t step = 1;
  int64_t maxUnit = 0;
};

// A closed window over valid dates.
struct CxRecurrencePattern::Window {
  Key from, to;
  Date fromDate;
};

// Leaves the pattern unfinished: add the weekdays and exceptions, then call Finish before any
// search.
CxRecurrencePattern::CxRecurrencePattern(const CxRecurrenceFields& fields) : aFields(fields) {}

CxRecurrencePattern::CxRecurrencePattern(const CxRecurrenceRule& rule) : aFields(rule) {
  for (uint16_t w : rule.aWeekDays) AddWeekDay(w);
  aExceptionDays.reserve(rule.aExceptions.size());
  for (const Date& d : rule.aExceptions) AddException(d);
  Finish();
}

void CxRecurrencePattern::AddWeekDay(uint16_t weekDay) {
  // Bit 0 is Monday (1) and bit 6 is Sunday (7). A value outside 1 to 7 is remembered, and Finish
  // then rejects a weekly rule as a whole.
  if (InRange(weekDay, 1, 7))
    nWeekMask = static_cast<uint8_t>(nWeekMask | (1u << (weekDay - 1)));
  else
    bWeekDayOutOfRange = true;
}

void CxRecurrencePattern::AddException(const Date& date) {
  // An invalid date never equals an occurrence's date.
  if (date.IsValid()) aExceptionDays.push_back(date.GetDayNumber());
}

void CxRecurrencePattern::Finish() {
  // IsException searches by halves and needs the days in ascending order.
  std::sort(aExceptionDays.begin(), aExceptionDays.end());
  aExceptionDays.erase(std::unique(aExceptionDays.begin(), aExceptionDays.end()), aExceptionDays.end());

  const CxRecurrenceFields& f = aFields;
  // A frequency of 0 would give a step of 0, and the walk over the periods would not advance.
  bool ok = f.nFrequency != 0;
  const bool yearly = f.nType == CxRecurYearly || f.nType == CxRecurYearlyOnOrBefore ||
                      f.nType == CxRecurYearlyOnOrAfter;
  // Whether the rule takes its date from DayOfMonth (types 20 and 21 always
  // do, as the anchor of the weekday search).
  const bool byDay = !f.bByWeekDay || f.nType == CxRecurYearlyOnOrBefore || f.nType == CxRecurYearlyOnOrAfter;
  switch (f.nType) {
    case CxRecurDaily:
      break;
    case CxRecurWeekly:
      ok = ok && nWeekMask != 0 && !bWeekDayOutOfRange;
      break;
    case CxRecurMonthly:
    case CxRecurYearly:
    case CxRecurYearlyOnOrBefore:
    case CxRecurYearlyOnOrAfter:
      if (yearly) ok = ok && InRange(f.nMonth, 1, 12);
      if (byDay) ok = ok && InRange(f.nDayOfMonth, 1, 31);
      if (f.bByWeekDay) ok = ok && InRange(f.nWeekDay, 1, 7);
      // The week number matters only where it picks the date; types 20 and 21 search from
      // DayOfMonth instead. The value 5 stands for the last such weekday of the month.
      if (f.bByWeekDay && !byDay) ok = ok && InRange(f.nWeekNumber, 1, 5);
      // A day the month never has (30 February) never produces.
      if (ok && yearly && byDay) ok = f.nDayOfMonth <= (f.nMonth == 2 ? 29 : Date::GetDaysInMonth(f.nMonth, 1));
      break;
    default:
      ok = false;
  }
  bBarren = !ok;
  bFinished = true;
}

// Returns false when the series cannot produce anything, so callers can stop before any walk.
bool CxRecurrencePattern::MakeSeries(const DateTime& seriesStart, Series& s) const {
  assert(bFinished);
  if (bBarren || !seriesStart.IsValid()) return false;
  const CxRecurrenceFields& f = aFields;
  const int64_t day = seriesStart.GetDayNumber();
  s.start = Key{day, seriesStart.GetTime()};
  s.time = seriesStart.GetTimePart();
  s.year = seriesStart.GetYear();
  s.month = seriesStart.GetMonth();
  switch (f.nType) {
    case CxRecurDaily:
      // Every period on the same weekend day: nothing is ever produced.
      if (f.bOnlyWeekDays && f.nFrequency % 7 == 0 && WeekdayOf(day) >= 5) return false;
      s.anchor = day;
      s.step = f.nFrequency;
      s.maxUnit = cxdt::kMaxDay;
      break;
    case CxRecurWeekly:
      // The Monday of the starting week. For a start on Wednesday this is two days before the
      // series; the window later removes the days before the start.
      s.anchor = day - WeekdayOf(day);
      s.step = 7 * static_cast<int64_t>(f.nFrequency);
      s.maxUnit = cxdt::kMaxDay;
      break;
    case CxRecurMonthly: {
      // March 2024, for example, is 2024 * 12 + 2 = 24290.
      s.anchor = s.year * 12 + s.month - 1;
      s.step = f.nFrequency;
      s.maxUnit = kMaxMonthIndex;
      // Days up to 28 exist in all months and need no check. With frequency 12 from February only
      // February is visited, so day 30 ends here; with frequency 6 August is visited as well and
      // day 31 remains possible.
      if (!f.bByWeekDay && f.nDayOfMonth >= 29) {
        // The months visited are those congruent to S's month modulo
        // gcd(F, 12); when none of them has the day, none ever will.
        const int g = std::gcd(static_cast<int>(f.nFrequency), 12);
        int longest = 0;
        for (int m = 1; m <= 12; ++m)
          if ((m - s.month) % g == 0) longest = std::max(longest, m == 2 ? 29 : int{Date::GetDaysInMonth(m, 1)});
        if (f.nDayOfMonth > longest) return false;
      }
      break;
    }
    default:
      s.anchor = s.year;
      s.step = f.nFrequency;
      s.maxUnit = kMaxYear;
  }
  return true;
}

bool CxRecurrencePattern::IsException(int64_t dayNumber) const {
  return !aExceptionDays.empty() &&
         std::binary_search(aExceptionDays.begin(), aExceptionDays.end(), dayNumber);
}

// Writes the days of one period in ascending order and returns their number; only weekly rules
// give more than one. Window and exceptions are not considered, and a day may fall outside the
// valid calendar near its ends, so callers have to check.
unsigned CxRecurrencePattern::Candidates(int64_t unit, int64_t out[7]) const {
  const CxRecurrenceFields& f = aFields;
  const int target = f.nWeekDay - 1;  // 0 Monday
  auto inMonth = [&](int64_t year, uint16_t month, bool byWeekDay) -> unsigned {
    const uint16_t days = Date::GetDaysInMonth(month, static_cast<uint16_t>(year));
    // A month without the day is skipped; the date does not move to the month's last day.
    if (!byWeekDay && f.nDayOfMonth > days) return 0;
    const int64_t first = DayOf(year, month, 1);
    if (!byWeekDay) {
      out[0] = first + f.nDayOfMonth - 1;
    } else if (f.nWeekNumber <= 4) {
      // If the 1st is a Friday (4) and Monday (0) is wanted, (0 - 4 + 7) % 7 = 3 leads to the 4th,
      // and week number 2 to the 11th. Week 4 ends on the 28th at the latest and so fits any
      // month.
      out[0] = first + (target - WeekdayOf(first) + 7) % 7 + (f.nWeekNumber - 1) * 7;
    } else {
      // Counts back from the month's end: if the 31st is a Wednesday (2) and Friday (4) is wanted,
      // (2 - 4 + 7) % 7 = 5 leads to the 26th.
      const int64_t last = first + days - 1;
      out[0] = last - (WeekdayOf(last) - target + 7) % 7;
    }
    return 1;
  };
  switch (f.nType) {
    case CxRecurDaily:
      if (f.bOnlyWeekDays && WeekdayOf(unit) >= 5) return 0;
      out[0] = unit;
      return 1;
    case CxRecurWeekly: {
      unsigned n = 0;
      for (int w = 0; w < 7; ++w)
        if (nWeekMask & (1u << w)) out[n++] = unit + w;
      return n;
    }
    case CxRecurMonthly:
      return inMonth(unit / 12, static_cast<uint16_t>(unit % 12 + 1), f.bByWeekDay);
    case CxRecurYearly:
      return inMonth(unit, f.nMonth, f.bByWeekDay);
    default: {  // kinds 20 and 21
      if (!f.bByWeekDay) return inMonth(unit, f.nMonth, false);
      // The anchor day must exist in that year's month.
      if (f.nDayOfMonth > Date::GetDaysInMonth(f.nMonth, static_cast<uint16_t>(unit))) return 0;
      const int64_t anchor = DayOf(unit, f.nMonth, f.nDayOfMonth);
      // An anchor already on the wanted weekday is taken itself. With the anchor on Wednesday 25
      // December and Friday wanted, type 20 goes back 5 days to the 20th and type 21 goes on 2
      // days to the 27th.
      if (f.nType == CxRecurYearlyOnOrBefore)
        out[0] = anchor - (WeekdayOf(anchor) - target + 7) % 7;
      else
        out[0] = anchor + (target - WeekdayOf(anchor) + 7) % 7;
      return 1;
    }
  }
}

int64_t CxRecurrencePattern::PeriodStartDay(int64_t unit) const {
  switch (aFields.nType) {
    case CxRecurDaily:
    case CxRecurWeekly:
      return unit;
    case CxRecurMonthly:
      return DayOf(unit / 12, unit % 12 + 1, 1);
    default:
      return DayOf(unit, 1, 1);
  }
}

// For weekly rules this is the day itself and not the Monday of its week, so the caller must round
// it or pass a Monday.
int64_t CxRecurrencePattern::UnitOf(const Date& d) const {
  switch (aFields.nType) {
    case CxRecurDaily:
    case CxRecurWeekly:
      return d.GetDayNumber();
    case CxRecurMonthly:
      return int64_t{d.GetYear()} * 12 + d.GetMonth() - 1;
    default:
      return d.GetYear();
  }
}

// Kind 20 by weekday may produce up to six days before its period starts
// (in the year before); such a period must still be examined for a window
// that ends shortly before it.
int64_t CxRecurrencePattern::LookBackDays() const {
  return aFields.nType == CxRecurYearlyOnOrBefore && aFields.bByWeekDay ? 6 : 0;
}

bool CxRecurrencePattern::MakeWindow(const Series& s, const DateTime& from, const DateTime& to,
                                     Window& w) const {
  // The window starts no earlier than the series.
  Key lower{};
  if (!cxdt::LowerKey(from, lower)) return false;
  w.from = std::max(lower, s.start);
  DateTime end = to;
  // The end date can only shorten the window. Time 24:00 keeps occurrences on the whole of the
  // last day.
  if (aFields.aEndDate && *aFields.aEndDate < end.GetDatePart()) end = DateTime(*aFields.aEndDate, Time(24, 0));
  if (!cxdt::UpperKey(end, w.to)) return false;
  w.fromDate = Date::FromDayNumber(w.from.day);
  return w.from <= w.to;
}

// The number of periods that can be skipped before the window. Using n - 1 starts a little early
// on purpose: with a yearly frequency of 2 and n = 3, (3 - 1) / 2 = 1 is the year before the
// window, whose type 21 date may fall into the following January. Periods that turn out too early
// are removed by the window.
int64_t CxRecurrencePattern::FirstPeriod(const Series& s, const Date& windowStart) const {
  const int64_t f = aFields.nFrequency;
  int64_t n = 0;
  switch (aFields.nType) {
    case CxRecurDaily:
      n = windowStart.GetDayNumber() - s.start.day;
      return n > 0 ? (n - 1) / f : 0;
    case CxRecurWeekly:
      n = windowStart.GetDayNumber() - s.start.day;
      return n > 0 ? (n - 1) / (7 * f) : 0;
    case CxRecurMonthly:
      n = (int64_t{windowStart.GetYear()} - s.year) * 12 + (int64_t{windowStart.GetMonth()} - s.month);
      return n > 0 ? (n - 1) / f : 0;
    default:
      n = int64_t{windowStart.GetYear()} - s.year;
      return n > 0 ? (n - 1) / f : 0;
  }
}

// Appends the days of one period that pass the checks, in ascending order, and knows no limit on
// their number.
void CxRecurrencePattern::ReplicateUnit(int64_t unit, const Time& time, const Window& w,
                                        CxOccurrenceSink& list) const {
  int64_t days[7];
  const unsigned n = Candidates(unit, days);
  for (unsigned i = 0; i < n; ++i) {
    const int64_t day = days[i];
    // Has to come before FromDayNumber, which is given valid day numbers only.
    if (day < 0 || day > cxdt::kMaxDay) continue;
    const Key k{day, time.GetTime()};
    if (k < w.from || k > w.to || IsException(day)) continue;
    list.Append(DateTime(Date::FromDayNumber(day), time));
  }
}

void CxRecurrencePattern::Expand(const Series& s, const Window& w, CxOccurrenceSink& list,
                                 size_t max) const {
  const int64_t lookBack = LookBackDays();
  for (int64_t unit = s.anchor + FirstPeriod(s, w.fromDate) * s.step; unit <= s.maxUnit; unit += s.step) {
    // Checked between periods only, so a weekly period can take the list up to six entries beyond
    // the limit.
    if (list.Count() >= max) break;
    // Periods start in ascending order, so once one begins after the window's end no later one can
    // contribute.
    if (Key{PeriodStartDay(unit) - lookBack, s.time.GetTime()} > w.to) break;
    ReplicateUnit(unit, s.time, w, list);
  }
}

void CxRecurrencePattern::ProduceInstances(const DateTime& seriesStart, const DateTime& from,
                                           const DateTime& to, CxOccurrenceSink& list,
                                           uint16_t max) const {
  Series s;
  Window w;
  // An unusable series or an empty window leaves the list as it was.
  if (!MakeSeries(seriesStart, s) || !MakeWindow(s, from, to, w)) return;
  Expand(s, w, list, max);
}

void CxRecurrencePattern::ProduceInstances(const DateTime& seriesStart, const DateTime& from,
                                           const DateTime& to, std::vector<DateTime>& list,
                                           uint16_t max) const {
  VectorSink sink(list);
  ProduceInstances(seriesStart, from, to, sink, max);
}

bool CxRecurrencePattern::GetFirstGreaterReplica(const DateTime& seriesStart, const DateTime& date,
                                                 DateTime& out, unsigned char flag) const {
  SmallSink found;
  // With flag 0 two occurrences are requested, because the first may be `date` itself and then the
  // second is the answer.
  ProduceInstances(seriesStart, date, kSearchEnd, found, flag ? 1 : 2);
  if (found.Count() == 0) return false;
  if (flag || found[0] != date) {
    out = found[0];
    return true;
  }
  if (found.Count() < 2) return false;
  out = found[1];
  return true;
}

bool CxRecurrencePattern::GetFirstSmallerReplica(const DateTime& seriesStart, const DateTime& date,
                                                 DateTime& out, unsigned char flag) const {
  Series s;
  if (!MakeSeries(seriesStart, s)) return false;
  Window w;
  // The search does not go back beyond the start of the series.
  w.from = s.start;
  DateTime end = date;
  if (aFields.aEndDate && *aFields.aEndDate < end.GetDatePart()) end = DateTime(*aFields.aEndDate, Time(24, 0));
  if (!cxdt::UpperKey(end, w.to) || w.to < w.from) return false;
  // With flag 0 the bound itself is no answer.
  Key excluded{};
  const bool exclude = !flag && date.IsValid();
  if (exclude) excluded = Key{date.GetDayNumber(), date.GetTime()};

  // Periods after the one that holds the bound produce later dates only
  // (kind 20 by weekday: one period more).
  Date last = end;
  if (!end.IsValid()) cxdt::FloorValid(end, last);
  // With a two-week step and the anchor on day 100, a bound on day 113 belongs to period 0 and one
  // on day 114 to period 1. A bound before the anchor gives a negative number, and the loop finds
  // nothing.
  int64_t k = FloorDiv(UnitOf(last) - s.anchor, s.step);
  if (LookBackDays()) ++k;
  for (; k >= 0; --k) {
    const int64_t unit = s.anchor + k * s.step;
    // The starting period can lie beyond the last valid unit, for instance after the extra period
    // added above.
    if (unit > s.maxUnit) continue;
    int64_t days[7];
    const unsigned n = Candidates(unit, days);
    // Goes through the period from its latest day backwards, so the first day that passes is the
    // answer.
    for (unsigned i = n; i-- > 0;) {
      const int64_t day = days[i];
      if (day < 0 || day > cxdt::kMaxDay) continue;
      const Key key{day, s.time.GetTime()};
      if (key < w.from || key > w.to || (exclude && key == excluded) || IsException(day)) continue;
      out = DateTime(Date::FromDayNumber(day), s.time);
      return true;
    }
  }
  return false;
}

bool CxRecurrencePattern::IsDateInReplicatedTimeSpan(const DateTime& date, const DateTime& seriesStart,
                                                     const DateTime& seriesEnd) const {
  const int32_t span = cxdt::SecondsBetween(seriesStart, seriesEnd);
  if (span < 0) return false;
  // The latest occurrence at or before the date covers it when any does.
  DateTime o;
  if (!GetFirstSmallerReplica(seriesStart, date, o, 1)) return false;
  // The end belongs to the span: an occurrence at 10:00 lasting one hour still covers 11:00.
  return date <= cxdt::AddSeconds(o, span);
}

bool CxRecurrencePattern::IsEndOk(const DateTime& seriesStart, DateTime& out) const {
  // A series without an end date is accepted at once, and `out` is not written.
  if (!aFields.aEndDate) return true;
  if (!GetFirstGreaterReplica(seriesStart, seriesStart, out, 1)) return false;
  return out.GetDatePart() <= *aFields.aEndDate;
}

// Returns the start of a period, which need not be an occurrence and may lie before the series.
// For a monthly rule from 15 March 2024 with frequency 1 and a window from 20 June, two periods
// are skipped and the result is 1 May at the series' time. The series start is returned when no
// period can be calculated.
DateTime CxRecurrencePattern::FindGoodStartDate(const DateTime& seriesStart, const DateTime& windowStart) const {
  Series s;
  Key from{};
  if (!MakeSeries(seriesStart, s) || !cxdt::LowerKey(windowStart, from)) return seriesStart;
  const int64_t unit = s.anchor + FirstPeriod(s, Date::FromDayNumber(from.day)) * s.step;
  return DateTime(Date::FromDayNumber(PeriodStartDay(unit)), s.time);
}

// Advances by the same step that MakeSeries uses, so a date from FindGoodStartDate stays at the
// start of a period. An unknown type leaves the date unchanged.
void CxRecurrencePattern::IncrementDate(DateTime& periodStart) const {
  const int32_t f = aFields.nFrequency;
  switch (aFields.nType) {
    case CxRecurDaily:
      periodStart += f;
      break;
    case CxRecurWeekly:
      periodStart += 7 * f;
      break;
    case CxRecurMonthly:
      periodStart.AddMonths(f);
      break;
    case CxRecurYearly:
    case CxRecurYearlyOnOrBefore:
    case CxRecurYearlyOnOrAfter:
      periodStart.AddYears(f);
      break;
    default:
      break;
  }
}

// Uses the caller's window as it is, without the series start or the rule's end date; exceptions
// still apply. For weekly rules `periodStart` has to be a Monday, as the weekdays are counted from
// it.
void CxRecurrencePattern::Replicate(const DateTime& periodStart, const DateTime& windowStart,
                                    const DateTime& windowEnd, CxOccurrenceSink& list) const {
  Window w;
  if (bBarren || !periodStart.IsValid() || !cxdt::LowerKey(windowStart, w.from) ||
      !cxdt::UpperKey(windowEnd, w.to))
    return;
  ReplicateUnit(UnitOf(periodStart), periodStart.GetTimePart(), w, list);
}

// Drops only invalid dates and exceptions. Whether the date fits the rule, is already in the list
// or keeps its order is up to the caller.
void CxRecurrencePattern::InsertReplica(const DateTime& occurrence, CxOccurrenceSink& list) const {
  if (!occurrence.IsValid() || IsException(occurrence.GetDayNumber())) return;
  list.Append(occurrence);
}
