// CxRecurrencePattern: a recurrence rule prepared for expansion into
// occurrence date-times, and the searches for the nearest occurrence.
//
// The series start S is the date-time of the series' first occurrence; every
// occurrence carries S's time of day and lies at or after S. Periods (days,
// weeks from the Monday of S's week, months, years) are counted from S's own
// period in steps of Frequency; one period yields:
// - daily: its day, Saturdays and Sundays skipped with bOnlyWeekDays;
// - weekly: one date per listed weekday, ascending whatever the stored order,
//   each weekday once;
// - monthly (the period's month) and yearly (month Month of the period's
//   year): day DayOfMonth, or with bByWeekDay the WeekNumber-th (5: last)
//   WeekDay of the month;
// - kinds 20 and 21 with bByWeekDay: the last WeekDay on or before (20), or
//   the first on or after (21), day DayOfMonth of Month, which may lie in a
//   neighbouring month or year; without bByWeekDay, as yearly by day.
// A date that does not exist (31 April, 29 February of a common year, also
// as the anchor of kinds 20 and 21) or that equals an exception produces
// nothing; the time of day does not matter for exceptions.
//
// A rule produces nothing at all, and both nearest searches answer false,
// when S's date is not a valid date, or when it has an unknown Type, a
// Frequency of 0, or a field it reads out of range: a WeekDays entry outside
// 1-7 or no entry (weekly), WeekDay outside 1-7, WeekNumber outside 1-5,
// Month outside 1-12, DayOfMonth outside 1-31.
//
// Windows are closed at both ends. An EndDate moves a window's end to 24:00
// of that date when it lies before the window's end. No occurrence falls
// after 9999-12-31.
//
// Cost: an expansion jumps arithmetically to at most one period before the
// window and then works period by period, so it costs in proportion to the
// periods inside the window, not to the age of the series; the search
// backwards walks periods from the one that holds its bound. Neither
// allocates, except for the copy of the exceptions made when preparing.
//
// Thread safety: a finished pattern is immutable and may be used from several
// threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "datamodel/recurrencerule.h"
#include "tools/datetime.h"

// Where an expansion appends its occurrences.
class CxOccurrenceSink {
 public:
  virtual ~CxOccurrenceSink() = default;
  // Entries the list holds (those held before the expansion count too).
  virtual size_t Count() const = 0;
  virtual void Append(const DateTime& occurrence) = 0;
};

class CxRecurrencePattern {
 public:
  // Prepared from a complete rule; finished.
  explicit CxRecurrencePattern(const CxRecurrenceRule& rule);
  // Prepared from the single-valued fields; add the weekdays and exceptions,
  // then call Finish before the first use.
  explicit CxRecurrencePattern(const CxRecurrenceFields& fields);

  void AddWeekDay(uint16_t weekDay);
  void AddException(const Date& date);
  void Finish();

  // Appends the occurrences o with max(S, from) <= o <= to in ascending
  // order. Before each period the list's count is tested against `max`, and
  // a period's occurrences are appended together, so a weekly rule may leave
  // up to six entries more than `max`.
  void ProduceInstances(const DateTime& seriesStart, const DateTime& from, const DateTime& to,
                        CxOccurrenceSink& list, uint16_t max) const;
  void ProduceInstances(const DateTime& seriesStart, const DateTime& from, const DateTime& to,
                        std::vector<DateTime>& list, uint16_t max) const;

  // The first occurrence at or after `date` (flag nonzero) or strictly after
  // it (flag 0), looking no further than 3000-01-01 00:00:00.00; false when
  // there is none.
  bool GetFirstGreaterReplica(const DateTime& seriesStart, const DateTime& date, DateTime& out,
                              unsigned char flag) const;
  // The last occurrence at or before `date` (flag nonzero) or strictly
  // before it (flag 0); false when there is none.
  bool GetFirstSmallerReplica(const DateTime& seriesStart, const DateTime& date, DateTime& out,
                              unsigned char flag) const;
  // True when some occurrence o, lasting as long as from S to `seriesEnd`
  // (in whole seconds), has o <= date <= o + that duration. A series that
  // ends before it starts covers nothing.
  bool IsDateInReplicatedTimeSpan(const DateTime& date, const DateTime& seriesStart,
                                  const DateTime& seriesEnd) const;
  // True without an EndDate (out untouched); otherwise out := the first
  // occurrence, and true when there is one (it then lies on or before the
  // EndDate).
  bool IsEndOk(const DateTime& seriesStart, DateTime& out) const;

  // The steps of the expansion, for callers that walk periods themselves.
  // The first period start to examine for a window starting at `windowStart`
  // (with S's time of day): S's period, or one that lies at most one period
  // before the period that holds the window start. For a rule that produces
  // nothing, S itself.
  DateTime FindGoodStartDate(const DateTime& seriesStart, const DateTime& windowStart) const;
  // Steps a period start to the next period start; unknown kinds and values
  // beyond 9999 stay unchanged.
  void IncrementDate(DateTime& periodStart) const;
  // Appends the occurrences of the period starting at `periodStart` (a
  // period start as FindGoodStartDate and IncrementDate give them) that lie
  // inside [windowStart, windowEnd].
  void Replicate(const DateTime& periodStart, const DateTime& windowStart, const DateTime& windowEnd,
                 CxOccurrenceSink& list) const;
  // Appends `occurrence` unless its date is not valid or is an exception.
  void InsertReplica(const DateTime& occurrence, CxOccurrenceSink& list) const;

 private:
  struct Series;
  struct Window;

  bool MakeSeries(const DateTime& seriesStart, Series& s) const;
  bool MakeWindow(const Series& s, const DateTime& from, const DateTime& to, Window& w) const;
  // The unit (day number, month index or year) of the period holding `d`,
  // the day number a unit's period starts on, and the first period to
  // examine for a window starting on `windowStart`.
  int64_t UnitOf(const Date& d) const;
  int64_t PeriodStartDay(int64_t unit) const;
  int64_t FirstPeriod(const Series& s, const Date& windowStart) const;
  int64_t LookBackDays() const;
  // Day numbers of the dates the period of `unit` yields, ascending; answers
  // their count.
  unsigned Candidates(int64_t unit, int64_t out[7]) const;
  bool IsException(int64_t dayNumber) const;
  void ReplicateUnit(int64_t unit, const Time& time, const Window& w, CxOccurrenceSink& list) const;
  void Expand(const Series& s, const Window& w, CxOccurrenceSink& list, size_t max) const;

  CxRecurrenceFields aFields;
  uint8_t nWeekMask = 0;          // bit w-1 for weekday w
  bool bWeekDayOutOfRange = false;
  bool bBarren = true;  // the fields never produce a date; also until Finish
  bool bFinished = false;
  std::vector<int64_t> aExceptionDays;  // sorted day numbers of the valid exception dates
};
