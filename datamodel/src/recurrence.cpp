/*
 * Connects the stored recurrence record with the calculation in CxRecurrencePattern. GetRule and
 * SetRule copy the record to and from a plain rule, and GetPattern builds a finished pattern from
 * it. The query and expansion methods build a new pattern per call and forward to it, so later
 * changes to the record take effect at once. Results go into property lists through ListSink.
 */
#include "datamodel/recurrence.h"

#include "objectmodel/basictypes.h"

namespace {

// Appends to a record's list of date-times; a full list takes no more.
class ListSink : public CxOccurrenceSink {
 public:
  // Holds only a reference, so the list must outlive the sink.
  explicit ListSink(CxPropertyList<DateTime>& list) : rList(list) {}
  // Entries that were in the list beforehand count too, which makes a limit given to
  // ProduceInstances a limit on the whole list.
  size_t Count() const override { return rList.Count(); }
  void Append(const DateTime& d) override { rList.Append(d); }

 private:
  CxPropertyList<DateTime>& rList;
};

}  // namespace

void CxRecurrence::InitClass(CxObjectClassBase* c) {
  CxPropertyType* u16 = UINT16_GetPropertyType();
  CX_ADD_PROPERTY(c, CxRecurrence, u"Type", nType, u16);
  CX_ADD_PROPERTY(c, CxRecurrence, u"Frequency", nFrequency, u16);
  CX_ADD_PROPERTY(c, CxRecurrence, u"OnlyWeekDays", bOnlyWeekDays, BOOL_GetPropertyType());
  CX_ADD_PROPERTY(c, CxRecurrence, u"WeekDays", aWeekDays, u16->GetListPropertyType());
  CX_ADD_PROPERTY(c, CxRecurrence, u"ByWeekDay", bByWeekDay, BOOL_GetPropertyType());
  // A void end date means that the series has no end of its own.
  CX_ADD_PROPERTY(c, CxRecurrence, u"EndDate", aEndDate, Date_GetPropertyType()->GetMaybeVoidPropertyType());
  CX_ADD_PROPERTY(c, CxRecurrence, u"Exceptions", aExceptions, Date_GetPropertyType()->GetListPropertyType());
  CX_ADD_PROPERTY(c, CxRecurrence, u"DayOfMonth", nDayOfMonth, u16);
  CX_ADD_PROPERTY(c, CxRecurrence, u"Month", nMonth, u16);
  CX_ADD_PROPERTY(c, CxRecurrence, u"WeekDay", nWeekDay, u16);
  CX_ADD_PROPERTY(c, CxRecurrence, u"WeekNumber", nWeekNumber, u16);
}

// Copies the single-valued fields only. The weekdays and exceptions are left to the callers,
// because a rule keeps them as lists and a pattern takes them one by one.
static CxRecurrenceFields FieldsOf(const CxRecurrence& r) {
  CxRecurrenceFields f;
  f.nType = r.nType;
  f.nFrequency = r.nFrequency;
  f.bOnlyWeekDays = r.bOnlyWeekDays != 0;
  f.bByWeekDay = r.bByWeekDay != 0;
  if (r.aEndDate.HasValue()) f.aEndDate = *r.aEndDate.Get();
  f.nDayOfMonth = r.nDayOfMonth;
  f.nMonth = r.nMonth;
  f.nWeekDay = r.nWeekDay;
  f.nWeekNumber = r.nWeekNumber;
  return f;
}

CxRecurrenceRule CxRecurrence::GetRule() const {
  CxRecurrenceRule rule;
  // Assigns just the base part of the rule; its two lists are filled below.
  static_cast<CxRecurrenceFields&>(rule) = FieldsOf(*this);
  for (unsigned short i = 0; i < aWeekDays.Count(); ++i) rule.aWeekDays.push_back(*aWeekDays.GetObject(i));
  for (unsigned short i = 0; i < aExceptions.Count(); ++i) rule.aExceptions.push_back(*aExceptions.GetObject(i));
  return rule;
}

void CxRecurrence::SetRule(const CxRecurrenceRule& rule) {
  nType = rule.nType;
  nFrequency = rule.nFrequency;
  bOnlyWeekDays = rule.bOnlyWeekDays;
  bByWeekDay = rule.bByWeekDay;
  if (rule.aEndDate)
    aEndDate.Set(*rule.aEndDate);
  else
    aEndDate.Reset();
  nDayOfMonth = rule.nDayOfMonth;
  nMonth = rule.nMonth;
  nWeekDay = rule.nWeekDay;
  nWeekNumber = rule.nWeekNumber;
  // Both lists are emptied first, so the rule replaces the old entries instead of adding to them.
  aWeekDays.Clear();
  for (unsigned short w : rule.aWeekDays) aWeekDays.Append(w);
  aExceptions.Clear();
  for (const Date& d : rule.aExceptions) aExceptions.Append(d);
}

// Feeds the pattern directly from the record, without the detour through a rule's vectors. Finish
// has to come last: it sorts the exceptions and decides whether the rule can produce anything. A
// caller with many queries on an unchanged record can keep the result.
CxRecurrencePattern CxRecurrence::GetPattern() const {
  CxRecurrencePattern p(FieldsOf(*this));
  for (unsigned short i = 0; i < aWeekDays.Count(); ++i) p.AddWeekDay(*aWeekDays.GetObject(i));
  for (unsigned short i = 0; i < aExceptions.Count(); ++i) p.AddException(*aExceptions.GetObject(i));
  p.Finish();
  return p;
}

void CxRecurrence::ProduceInstances(const DateTime& seriesStart, const DateTime& from, const DateTime& to,
                                    CxPropertyList<DateTime>& list, unsigned short max) const {
  ListSink sink(list);
  GetPattern().ProduceInstances(seriesStart, from, to, sink, max);
}

// A nonzero flag lets an occurrence exactly at `date` count; with 0 the answer lies strictly after
// it. `out` is written only when the result is true.
bool CxRecurrence::GetFirstGreaterReplica(const DateTime& seriesStart, const DateTime& date, DateTime& out,
                                          unsigned char flag) const {
  return GetPattern().GetFirstGreaterReplica(seriesStart, date, out, flag);
}

bool CxRecurrence::GetFirstSmallerReplica(const DateTime& seriesStart, const DateTime& date, DateTime& out,
                                          unsigned char flag) const {
  return GetPattern().GetFirstSmallerReplica(seriesStart, date, out, flag);
}

bool CxRecurrence::IsDateInReplicatedTimeSpan(const DateTime& date, const DateTime& seriesStart,
                                              const DateTime& seriesEnd) const {
  return GetPattern().IsDateInReplicatedTimeSpan(date, seriesStart, seriesEnd);
}

bool CxRecurrence::IsEndOk(const DateTime& seriesStart, DateTime& out) const {
  return GetPattern().IsEndOk(seriesStart, out);
}

// Works on a copy of the rule and writes all of it back, including both lists.
void CxRecurrence::AdjustToMove(const Date& oldDate, const Date& newDate) {
  CxRecurrenceRule rule = GetRule();
  CxAdjustRuleToMove(rule, oldDate, newDate);
  SetRule(rule);
}

// Together with IncrementDate and Replicate this expands a series period by period: start at the
// date returned here, replicate, increment, and repeat until the window is passed.
DateTime CxRecurrence::FindGoodStartDate(const DateTime& seriesStart, const DateTime& windowStart) const {
  return GetPattern().FindGoodStartDate(seriesStart, windowStart);
}

void CxRecurrence::IncrementDate(DateTime& periodStart) const { GetPattern().IncrementDate(periodStart); }

// Looks at the one period given by `periodStart`. The rule's end date is not applied here, so the
// window has to respect it.
void CxRecurrence::Replicate(const DateTime& periodStart, const DateTime& windowStart, const DateTime& windowEnd,
                             CxPropertyList<DateTime>& list) const {
  ListSink sink(list);
  GetPattern().Replicate(periodStart, windowStart, windowEnd, sink);
}

void CxRecurrence::InsertReplica(const DateTime& occurrence, CxPropertyList<DateTime>& list) const {
  ListSink sink(list);
  GetPattern().InsertReplica(occurrence, sink);
}
