// The object classes of rules, working times and time zones: their stored
// layout (names, order, types, defaults, versions), value semantics, stored
// form, upgrade, and the operations that run on their properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/recurrence.h"
#include "datamodel/timemodifier.h"
#include "datamodel/timezone.h"
#include "datamodel/timezoneinfo.h"
#include "objectmodel/cxany.h"
#include "objectmodel/genericclass.h"
#include "tools/memstream.h"

namespace {

kbu::OUString U(const char* s) { return kbu::OUString::fromUtf8(s); }
// Dates are written as decimal yyyymmdd and times as hhmmss followed by two digits of hundredths,
// so 12000050 is noon plus half a second and 10101 is 1 January of year 1.
DateTime At(uint32_t date, int32_t time = 0) { return DateTime(Date(date), Time(time)); }

// Joins the accessors in index order as "Name:Type", so comparing one string checks names, order
// and types together.
std::string Names(CxObjectClassBase& c) {
  std::string s;
  for (unsigned short i = 0; i < c.GetAccessorCount(); ++i) {
    const CxObjectPropertyAccessor* a = c.GetAccessor(i);
    s += (i ? " " : "") + a->GetName().toUtf8() + ":" + a->GetType()->GetName().toUtf8();
    // A property with any flag set gets a "!". The expected strings contain none, so they also
    // assert that all flags are zero.
    if (a->GetFlags()) s += "!";
  }
  return s;
}

TEST(RecurrenceClasses, LayoutsAndVersions) {
  struct Case {
    CxObjectClassBase& cls;
    const char* name;
    uint32_t version;
    const char* accessors;
  };
  const Case cases[] = {
      {CxRecurrence::StaticGetClass(), "CxRecurrence", 199805051,
       "Type:UINT16 Frequency:UINT16 OnlyWeekDays:BOOL WeekDays:[]UINT16 ByWeekDay:BOOL EndDate:?Date "
       "Exceptions:[]Date DayOfMonth:UINT16 Month:UINT16 WeekDay:UINT16 WeekNumber:UINT16"},
      {CxTimeModifier::StaticGetClass(), "CxTimeModifier", 0,
       "Type:UINT16 WeekDay:UINT16 StartTime:Time EndTime:Time"},
      {CxTimeZoneInfo::StaticGetClass(), "CxTimeZoneInfo", 2,
       "StartDate:DateTime Offset:CxDuration StartRecurrences:[]CxRecurrence"},
      {CxTimeZone::StaticGetClass(), "CxTimeZone", 0,
       "Uid:UString LastModified:DateTime Description:UString TimeZoneInfos:[]CxTimeZoneInfo"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.cls.GetName(), U(c.name));
    EXPECT_EQ(c.cls.GetVersion(), c.version) << c.name;
    EXPECT_EQ(Names(c.cls), c.accessors) << c.name;
    // Equal counts mean that no accessor is left out of the stored form.
    EXPECT_EQ(c.cls.GetStoredCount(), c.cls.GetAccessorCount()) << c.name;
    // Compares addresses: the lookup by name must return the one static class object, not an equal
    // copy.
    EXPECT_EQ(CxPropertyType::FindPropertyType(U(c.name)), &c.cls) << c.name;
  }
  EXPECT_EQ(CxTimeZone::StaticGetClass().GetBaseClass(), &CxContainerObject::StaticGetClass());
  EXPECT_EQ(CxRecurrence::StaticGetClass().GetBaseClass(), nullptr);
  // The class's former name still finds it.
  EXPECT_EQ(CxPropertyType::FindPropertyType(U("CxRecurrency")), &CxRecurrence::StaticGetClass());
}

TEST(RecurrenceClasses, Defaults) {
  const CxRecurrence r;
  EXPECT_EQ(r.nType, 1);
  EXPECT_EQ(r.nFrequency, 1);
  EXPECT_FALSE(r.bOnlyWeekDays);
  EXPECT_EQ(r.aWeekDays.Count(), 0);
  EXPECT_FALSE(r.bByWeekDay);
  EXPECT_FALSE(r.aEndDate.HasValue());
  EXPECT_EQ(r.aExceptions.Count(), 0);
  EXPECT_EQ(r.nDayOfMonth + r.nMonth + r.nWeekDay + r.nWeekNumber, 4);
  const CxTimeModifier m;
  EXPECT_EQ(m.nType, 0);
  EXPECT_EQ(m.nWeekDay, 1);
  EXPECT_EQ(m.aStartTime, Time(0));
  EXPECT_EQ(m.aEndTime, Time(0));
  const CxTimeZoneInfo i;
  EXPECT_EQ(i.aStartDate, DateTime());
  EXPECT_EQ(i.aOffset.GetSeconds(), 0);
  EXPECT_EQ(i.aStartRecurrences.Count(), 0);
  const CxTimeZone z;
  EXPECT_TRUE(z.aDescription.isEmpty());
  EXPECT_EQ(z.aTimeZoneInfos.Count(), 0);
}

// Week number 5 means the last such weekday, even in a month with only four. October 2026 has
// Sundays on 4, 11, 18 and 25, and the rule gives the 25th; in March 2026 it gives the 29th, a
// real fifth Sunday.
CxRecurrence LastSunday(uint16_t month) {
  CxRecurrence r;
  r.nType = CxRecurYearly;
  r.bByWeekDay = 1;
  r.nMonth = month;
  r.nWeekDay = 7;
  r.nWeekNumber = 5;
  return r;
}

// The October period with offset 3600 is at index 0 and the March period with 7200 at index 1;
// tests below rely on this order.
CxTimeZone CentralEurope() {
  CxTimeZone z;
  z.aUid = U("CET");
  z.aDescription = U("Central European Time");
  const std::pair<int32_t, uint16_t> periods[] = {{3600, 10}, {7200, 3}};
  for (const auto& [offset, month] : periods) {
    CxTimeZoneInfo* info = z.aTimeZoneInfos.Append();
    // The time of day is the wall clock once the new offset applies. Both changes happen at 01:00
    // UTC, which reads 02:00 at one hour and 03:00 at two.
    info->aStartDate = At(10101, month == 10 ? 2000000 : 3000000);
    info->aOffset = CxDuration(offset);
    info->aStartRecurrences.Append(LastSunday(month));
  }
  return z;
}

TEST(RecurrenceClasses, RuleOperationsWorkOnTheProperties) {
  CxRecurrence r;
  r.nType = CxRecurWeekly;
  r.aWeekDays.Append(3);
  r.aWeekDays.Append(1);  // stored out of order
  // An exception is a bare date, so it removes that day's occurrence whatever its time; here the
  // one on Monday 11 May at 10:00.
  r.aExceptions.Append(Date(20260511));
  CxPropertyList<DateTime> list;
  // The first argument is the first occurrence, the next two bound the range. Monday 4 May lies in
  // the range but before the first occurrence, so the result starts with Wednesday the 6th.
  r.ProduceInstances(At(20260506, 10000000), At(20260501), At(20260520, 23000000), list, 65535);
  std::string got;
  for (unsigned short i = 0; i < list.Count(); ++i) got += std::to_string(list.GetObject(i)->GetDate()) + " ";
  EXPECT_EQ(got, "20260506 20260513 20260518 20260520 ");
  DateTime out;
  ASSERT_TRUE(r.GetFirstSmallerReplica(At(20260506, 10000000), At(20260517), out, 0));
  EXPECT_EQ(out, At(20260513, 10000000));
  // The limit itself is an occurrence and is not returned: the search is strict and goes on to
  // Monday the 18th.
  ASSERT_TRUE(r.GetFirstGreaterReplica(At(20260506, 10000000), At(20260513, 10000000), out, 0));
  EXPECT_EQ(out, At(20260518, 10000000));

  // Moving the first occurrence from a Monday to a Thursday.
  r.aExceptions.Append(Date(20260507));
  // Monday's entry 1 becomes 4 in its place, while Wednesday's 3 stays. The exception on 7 May
  // goes, since the first occurrence now falls on that day; the one on 11 May remains.
  r.AdjustToMove(Date(20260504), Date(20260507));
  ASSERT_EQ(r.aWeekDays.Count(), 2);
  EXPECT_EQ(*r.aWeekDays.GetObject(0), 3);
  EXPECT_EQ(*r.aWeekDays.GetObject(1), 4);
  ASSERT_EQ(r.aExceptions.Count(), 1);
  EXPECT_EQ(*r.aExceptions.GetObject(0), Date(20260511));

  // Written through the property interface, as clients and imports do.
  CxRecurrence bad;
  const unsigned short zero = 0;
  bad.SetPropertyValue(U("Frequency"), CxAny(&zero, UINT16_GetPropertyType()));
  // The list still holds the four instances produced above, which would spoil the count of 0.
  list.Clear();
  // With a frequency of 0 the rule never advances, so both calls must return with nothing found
  // instead of looping.
  bad.ProduceInstances(At(20260101), At(20260101), At(20261231), list, 65535);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(bad.GetFirstSmallerReplica(At(20260101), At(20261231), out, 1));
}

TEST(RecurrenceClasses, CopiesOwnTheirListsAndEndDate) {
  CxRecurrence r;
  r.aWeekDays.Append(2);
  r.aEndDate.Set(Date(20261231));
  r.aExceptions.Append(Date(20260601));
  // The caller owns the clone and deletes it at the end of its use.
  CxObject* clone = r.Clone();
  auto* c = static_cast<CxRecurrence*>(clone);
  EXPECT_TRUE(r.Equals(*c));
  *c->aWeekDays.GetObject(0) = 5;
  *c->aEndDate.Get() = Date(20270101);
  c->aExceptions.Clear();
  EXPECT_EQ(*r.aWeekDays.GetObject(0), 2);
  EXPECT_EQ(*r.aEndDate.Get(), Date(20261231));
  EXPECT_EQ(r.aExceptions.Count(), 1);
  EXPECT_FALSE(r.Equals(*c));
  delete clone;
  // The plain form carries every property.
  CxRecurrence back;
  // The rule still has a weekday, an end date and an exception, so losing any of them on the way
  // would break the equality.
  back.SetRule(r.GetRule());
  EXPECT_TRUE(back.Equals(r));
}

TEST(RecurrenceClasses, ZoneConvertsThroughItsPeriods) {
  const CxTimeZone z = CentralEurope();
  // The conversions change their argument in place; taking it by value lets the checks pass
  // temporaries.
  auto toUtc = [&](DateTime t) {
    z.ConvertToUTC(t);
    return t;
  };
  auto fromUtc = [&](DateTime t) {
    z.ConvertFromUTC(t);
    return t;
  };
  // The period with the latest start before the given time decides. In July that is March's, so
  // 12:00 less 7200 seconds is 10:00; in January it is the previous October's, giving 11:00.
  EXPECT_EQ(toUtc(At(20260715, 12000000)), At(20260715, 10000000));
  EXPECT_EQ(fromUtc(At(20260715, 10000000)), At(20260715, 12000000));
  EXPECT_EQ(toUtc(At(20260115, 12000000)), At(20260115, 11000000));
  EXPECT_EQ(fromUtc(At(20260115, 11000000)), At(20260115, 12000000));
  EXPECT_EQ(toUtc(At(20260329, 3000100)), At(20260329, 1000100));  // just after the spring transition
  // Only the first rule of a period counts.
  CxTimeZone two = CentralEurope();
  two.aTimeZoneInfos.GetObject(1)->aStartRecurrences.Append(LastSunday(7));
  EXPECT_EQ(two.aTimeZoneInfos.GetObject(1)->aStartRecurrences.Count(), 2);
  DateTime t = At(20260801, 12000000);
  two.ConvertToUTC(t);
  EXPECT_EQ(t, At(20260801, 10000000));
  // A zone without periods, and a date before every start, stay unchanged.
  const CxTimeZone empty;
  // The 50 hundredths show that the value comes back exactly, without rounding to seconds.
  t = At(20260801, 12000050);
  empty.ConvertFromUTC(t);
  EXPECT_EQ(t, At(20260801, 12000050));
  CxTimeZone late;
  // This period has no rule, so only its start date in 2030 counts. Were it applied in 2026, the
  // result would be 11:00.
  late.aTimeZoneInfos.Append()->aStartDate = At(20300101);
  late.aTimeZoneInfos.GetObject(0)->aOffset = CxDuration(3600);
  late.ConvertToUTC(t);
  EXPECT_EQ(t, At(20260801, 12000050));
}

TEST(RecurrenceClasses, StoredFormRoundTrip) {
  CxTimeZone z = CentralEurope();
  // Points into the zone's own list, so the changes below are part of what gets saved.
  CxRecurrence* rule = z.aTimeZoneInfos.GetObject(0)->aStartRecurrences.GetObject(0);
  // Lies far beyond the dates tested, so the rule stays in force while the optional field has a
  // value to store.
  rule->aEndDate.Set(Date(29991231));
  rule->aExceptions.Append(Date(20261025));
  rule->aWeekDays.Append(6);
  KtMemoryStream out;
  CxTimeZone::StaticGetClass().Save(&z, out);
  ASSERT_EQ(out.GetError(), 0u);
  ASSERT_GT(out.GetSize(), 100u);
  KtMemoryStream in(out.GetData(), out.GetSize(), ktstream::kRead);
  CxTimeZone back;
  CxTimeZone::StaticGetClass().Load(&back, in);
  ASSERT_EQ(in.GetError(), 0u);
  EXPECT_TRUE(back.Equals(z));
  EXPECT_EQ(back.aDescription, U("Central European Time"));
  const CxRecurrence* r = back.aTimeZoneInfos.GetObject(0)->aStartRecurrences.GetObject(0);
  ASSERT_TRUE(r->aEndDate.HasValue());
  EXPECT_EQ(*r->aEndDate.Get(), Date(29991231));
  // The exception moves 2026's autumn transition away (a week later no
  // rule fires, so the daylight period holds on).
  DateTime t = At(20261101, 12000000);
  back.ConvertToUTC(t);
  // With the October start on the 25th the offset would be 3600 and the result 11:00; the March
  // period's 7200 gives 10:00, so the exception was loaded and is applied.
  EXPECT_EQ(t, At(20261101, 10000000));
}

TEST(RecurrenceClasses, PeriodOfClassVersion1GetsItsRulesFromTheOldName) {
  // Builds the old layout at run time, with the rules under "StartRecurrencies" where the current
  // class has "StartRecurrences".
  CxGenericObjectClass v1;
  v1.SetClassVersion(1);
  v1.AddProperty(U("StartDate"), DateTime_GetPropertyType());
  v1.AddProperty(U("Offset"), CxDuration_GetPropertyType());
  v1.AddProperty(U("StartRecurrencies"), CxRecurrence::StaticGetClass().GetListPropertyType());
  void* value = nullptr;
  v1.Create(nullptr, value);
  // The object belongs to the value created by the class, so it is released through the class at
  // the end and not deleted directly.
  CxObject* old = v1.ObjectFromValue(value);
  const DateTime start = At(10101, 2000000);
  old->SetPropertyValue(U("StartDate"), CxAny(&start, DateTime_GetPropertyType()));
  CxPropertyList<CxRecurrence> rules;
  rules.Append(LastSunday(10));
  old->SetPropertyValue(U("StartRecurrencies"), CxAny(&rules, CxRecurrence::StaticGetClass().GetListPropertyType()));

  CxTimeZoneInfo info;
  info.ConvertFromOlderVersion(*old);
  EXPECT_EQ(info.aStartDate, start);
  ASSERT_EQ(info.aStartRecurrences.Count(), 1);
  EXPECT_EQ(info.aStartRecurrences.GetObject(0)->nMonth, 10);
  DateTime begun;
  // The start date supplies the 02:00 and the converted rule the day, so a hit on 25 October shows
  // that both work together.
  ASSERT_TRUE(info.GetFirstSmallerReplica(At(20261231), begun));
  EXPECT_EQ(begun, At(20261025, 2000000));

  // From version 2 on the old name means nothing.
  v1.SetClassVersion(2);
  CxTimeZoneInfo current;
  // The object is the same one, still holding its rule under the old name; only the version its
  // class reports has changed.
  current.ConvertFromOlderVersion(*old);
  EXPECT_EQ(current.aStartRecurrences.Count(), 0);
  // Comes last because both conversions read the object inside this value.
  v1.Delete(value);
}

}  // namespace
