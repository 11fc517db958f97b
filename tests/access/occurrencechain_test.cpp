// The occurrence update access and the recurring-events query over the real
// events chain: a split made in a session zone other than the event's keeps
// the earlier occurrences where they were, a session that may not create
// records cannot split (the series stays whole), and occurrences are shown
// in the session zone.
#include <gtest/gtest.h>

#include "access/accessmode.h"
#include "access/busyrangequery.h"
#include "access/recurrenteventsquery.h"
#include "access/smartrecurrenceupdateaccess.h"
#include "calendar.h"
#include "chainfixture.h"

namespace chaintest {
namespace {

using namespace cxtest;

class OccurrenceChainTest : public ChainTest {
 protected:
  // A daily series at 10:00-11:00 UTC from 1 March 2026, in the UTC zone,
  // organised by the owner.
  CxEvent* Series() {
    return static_cast<CxEvent*>(StoreEvent({{"TimeZoneUid", US("UTC")},
                                             {"Title", US("daily")},
                                             {"StartDate", DtTm(20260301, 10000000)},
                                             {"EndDate", DtTm(20260301, 11000000)},
                                             {"Recurrences", Rules({Daily()})},
                                             {"Owner", Organizer(LocalURL("owner"))}}));
  }
  static OUString Occ(const CxEvent* e, uint32_t date, int32_t utcTime) {
    return CxRecurrentEventsQuery::CreateRecurrenceUid(e->aUid, DateTime(Date(date), Time(utcTime)));
  }
  // The sorted starts of the occurrences a session two hours ahead of UTC
  // sees through `client` after `from` and before `to`.
  std::vector<DateTime> SessionStarts(ICxObjectAccess& client, uint32_t from, uint32_t to) {
    CxRecurrentEventsQuery q(pPlus2, pTimeZones.get(), &client, Names(client, {"StartDate"}),
                             EvQuery(2, {EvCond("EndDate", kAfter, DT(from)), EvCond("StartDate", kBefore, DT(to))}));
    CxMappedPropertyList<CxPropertySetUpdate> list;
    q.StartQuery(list);
    std::vector<DateTime> starts;
    for (const auto& [uid, v] : Collect(list)) starts.push_back(As<DateTime>(v.at("StartDate")));
    std::sort(starts.begin(), starts.end());
    return starts;
  }
  // The other records of the container (the split's copy).
  std::vector<CxEvent*> Others(const CxEvent* series) {
    std::vector<CxEvent*> out;
    std::unique_ptr<CxObjectIterator> it(pEvents->CreateObjectIterator(CxPropertySetQuery()));
    while (it->HasMoreElements()) {
      auto* e = static_cast<CxEvent*>(it->Next());
      if (e != series && !e->bRemoved) out.push_back(e);
    }
    return out;
  }
};

TEST_F(OccurrenceChainTest, ASplitInAnotherSessionZoneKeepsTheEarlierOccurrencesInPlace) {
  auto chain = EventsChain("owner");
  chain->layer3->GetFilter().SetTimeZone(pPlus2);
  CxSmartRecurrenceUpdateAccess access(&chain->Client(), pTimeZones.get(), pPlus2);
  CxEvent* series = Series();
  // The third occurrence, 12:00-13:00 in the session zone, moves to
  // 14:00-15:00 there (12:00-13:00 UTC).
  CxPropertyValueList values =
      Values(access, {{"StartDate", DtTm(20260303, 14000000)}, {"EndDate", DtTm(20260303, 15000000)}});
  ASSERT_EQ(access.UpdateProperties(Occ(series, 20260303, 10000000), series, values, 1), ktlb::kOk);

  EXPECT_EQ(series->aStartDate, DateTime(Date(20260303), Time(12000000)));
  EXPECT_EQ(series->aEndDate, DateTime(Date(20260303), Time(13000000)));
  const auto others = Others(series);
  ASSERT_EQ(others.size(), 1u);
  const CxEvent* copy = others[0];
  EXPECT_EQ(Utf8(copy->aTimeZoneUid), "UTC");
  EXPECT_EQ(copy->aStartDate, DateTime(Date(20260301), Time(10000000)));
  EXPECT_EQ(copy->aEndDate, DateTime(Date(20260301), Time(11000000)));
  EXPECT_EQ(copy->aRecurrences.GetObject(0)->GetRule().aEndDate, std::optional<Date>(Date(20260302)));
  EXPECT_EQ(Utf8(copy->aTitle), "daily");

  // Through the chain, the occurrences show in the session zone: 1 and
  // 2 March from the copy at 12:00, 3 and 4 March from the series at 14:00.
  EXPECT_EQ(SessionStarts(chain->Client(), 20260301, 20260305), (std::vector<DateTime>{DateTime(Date(20260301), Time(12000000)), DateTime(Date(20260302), Time(12000000)),
                                           DateTime(Date(20260303), Time(14000000)),
                                           DateTime(Date(20260304), Time(14000000))}));
}

TEST_F(OccurrenceChainTest, ASplitAcrossTheSessionsDateLineEndsTheCopyOnTheEventsOwnDay) {
  auto chain = EventsChain("owner");
  chain->layer3->GetFilter().SetTimeZone(pPlus2);
  CxSmartRecurrenceUpdateAccess access(&chain->Client(), pTimeZones.get(), pPlus2);
  // Daily at 23:00-23:30 UTC, which the session sees at 01:00 the next day.
  auto* series = static_cast<CxEvent*>(StoreEvent({{"TimeZoneUid", US("UTC")},
                                                   {"StartDate", DtTm(20260301, 23000000)},
                                                   {"EndDate", DtTm(20260301, 23300000)},
                                                   {"Recurrences", Rules({Daily()})},
                                                   {"Owner", Organizer(LocalURL("owner"))}}));
  // The occurrence of 3 March (UTC), 4 March 01:00 for the session, moves to
  // 03:00 there.
  CxPropertyValueList values =
      Values(access, {{"StartDate", DtTm(20260304, 3000000)}, {"EndDate", DtTm(20260304, 3300000)}});
  ASSERT_EQ(access.UpdateProperties(Occ(series, 20260303, 23000000), series, values, 1), ktlb::kOk);
  EXPECT_EQ(series->aStartDate, DateTime(Date(20260304), Time(1000000)));
  const auto others = Others(series);
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0]->aRecurrences.GetObject(0)->GetRule().aEndDate, std::optional<Date>(Date(20260302)));

  // Session time: the copy on 2 and 3 March at 01:00, the series from
  // 4 March at 03:00; the moved occurrence is not kept twice.
  EXPECT_EQ(SessionStarts(chain->Client(), 20260302, 20260306), (std::vector<DateTime>{DateTime(Date(20260302), Time(1000000)), DateTime(Date(20260303), Time(1000000)),
                                           DateTime(Date(20260304), Time(3000000)),
                                           DateTime(Date(20260305), Time(3000000))}));
}

TEST_F(OccurrenceChainTest, AMoveAdaptsTheRulesToTheEventsOwnWeekday) {
  auto chain = EventsChain("owner");
  chain->layer3->GetFilter().SetTimeZone(pPlus2);
  CxSmartRecurrenceUpdateAccess access(&chain->Client(), pTimeZones.get(), pPlus2);
  // Tuesdays at 23:00 UTC (Wednesdays 01:00 for the session) from 3 March.
  auto* series = static_cast<CxEvent*>(StoreEvent({{"TimeZoneUid", US("UTC")},
                                                   {"StartDate", DtTm(20260303, 23000000)},
                                                   {"EndDate", DtTm(20260303, 23300000)},
                                                   {"Recurrences", Rules({Weekly({2})})},
                                                   {"Owner", Organizer(LocalURL("owner"))}}));
  // The second one moves from Wednesday 01:00 to 03:00 session time, which
  // is Wednesday in UTC as well.
  CxPropertyValueList values =
      Values(access, {{"StartDate", DtTm(20260311, 3000000)}, {"EndDate", DtTm(20260311, 3300000)}});
  ASSERT_EQ(access.UpdateProperties(Occ(series, 20260310, 23000000), series, values, 1), ktlb::kOk);
  EXPECT_EQ(series->aStartDate, DateTime(Date(20260311), Time(1000000)));
  EXPECT_EQ(series->aRecurrences.GetObject(0)->GetRule().aWeekDays, std::vector<uint16_t>{3});
  const auto others = Others(series);
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0]->aRecurrences.GetObject(0)->GetRule().aEndDate, std::optional<Date>(Date(20260309)));
  EXPECT_EQ(others[0]->aRecurrences.GetObject(0)->GetRule().aWeekDays, std::vector<uint16_t>{2});
}

TEST_F(OccurrenceChainTest, ASessionThatMayNotCreateCannotSplit) {
  Grant("viewer", 1, 1, 1);
  auto chain = EventsChain("viewer");
  CxSmartRecurrenceUpdateAccess access(&chain->Client(), pTimeZones.get(), pUTC);
  CxEvent* series = Series();
  const DateTime start = series->aStartDate;
  CxPropertyValueList values = Values(access, {{"StartDate", DtTm(20260303, 15000000)}});
  EXPECT_NE(access.UpdateProperties(Occ(series, 20260303, 10000000), series, values, 1), ktlb::kOk);
  EXPECT_EQ(series->aStartDate, start);
  EXPECT_EQ(series->aRecurrences.GetObject(0)->GetRule().aEndDate, std::nullopt);
  EXPECT_TRUE(Others(series).empty());
}

TEST_F(OccurrenceChainTest, AnOccurrenceOfADeliveredCopyIsNotSplitIntoADoubleSeries) {
  auto chain = EventsChain("owner");
  CxSmartRecurrenceUpdateAccess access(&chain->Client(), pTimeZones.get(), pUTC);
  // Organised elsewhere; the owner takes part (write level 1).
  auto* series = static_cast<CxEvent*>(StoreEvent({{"TimeZoneUid", US("UTC")},
                                                   {"StartDate", DtTm(20260301, 10000000)},
                                                   {"EndDate", DtTm(20260301, 11000000)},
                                                   {"Recurrences", Rules({Daily()})},
                                                   {"Owner", Organizer(URL("org", "other.example.org"))},
                                                   {"Participants", Participants({Participant(LocalURL("owner"))})}}));
  ASSERT_EQ(AccessModeOf(chain->Client(), series) & 3, 1);
  CxPropertyValueList values = Values(access, {{"StartDate", DtTm(20260303, 15000000)}});
  EXPECT_NE(access.UpdateProperties(Occ(series, 20260303, 10000000), series, values, 1), ktlb::kOk);
  EXPECT_EQ(series->aStartDate, DateTime(Date(20260301), Time(10000000)));
  EXPECT_EQ(series->aRecurrences.GetObject(0)->GetRule().aEndDate, std::nullopt);
  EXPECT_TRUE(Others(series).empty());
}

TEST_F(OccurrenceChainTest, AnEventWhoseDatesAreHiddenGivesNoRowWhateverTheWindow) {
  Grant("viewer", 1, 1, 3);
  auto chain = EventsChain("viewer");
  const auto single = [&](unsigned short level) {
    return Utf8(StoreEvent({{"TimeZoneUid", US("UTC")},
                            {"StartDate", DtTm(20260305, 10000000)},
                            {"EndDate", DtTm(20260305, 11000000)},
                            {"AccessLevel", U16(level)},
                            {"Owner", Organizer(LocalURL("owner"))}})
                    ->aUid);
  };
  const std::string hidden = single(CxLevelPrivate);
  const std::string shown = single(CxLevelPublic);
  auto uids = [&](CxPropertySetQuery q) {
    chain->Client().TranslatePropertyQueries(q.aQuery);
    CxRecurrentEventsQuery query(pUTC, pTimeZones.get(), &chain->Client(), Names(chain->Client(), {"Uid"}), q);
    CxMappedPropertyList<CxPropertySetUpdate> list;
    query.StartQuery(list);
    std::set<std::string> out;
    for (const auto& [uid, v] : Collect(list)) out.insert(uid);
    return out;
  };
  CxPropertyQuery anyMode;  // holds for every record: its access mode is never 999
  anyMode.aPropertyName = U("AccessMode");
  anyMode.nOperator = CxOpNegate | CxOpEqual;
  anyMode.aValue = U16(999);
  // A window around the hidden event's real time answers as one around any
  // other time.
  const auto window = [&](uint32_t from, uint32_t to) {
    CxPropertySetQuery q = EvQuery(0, {EvCond("EndDate", kAfter, DT(from)), EvCond("StartDate", kBefore, DT(to))});
    q.aQuery.Append(anyMode);
    return uids(q);
  };
  EXPECT_EQ(window(20260305, 20260306), std::set<std::string>{shown});
  EXPECT_EQ(window(20260307, 20260308), std::set<std::string>{});
  EXPECT_EQ(uids(EvQuery(CxQueryFirstOccurrence, {})), std::set<std::string>{shown}) << "first only";
  EXPECT_EQ(uids(EvQuery(CxQueryLastOccurrence, {})), std::set<std::string>{shown}) << "last only";
}

TEST_F(OccurrenceChainTest, BusyRangesTellNothingOfTheEventsOtherProperties) {
  Series();
  auto chain = BusyRangesChain();
  auto rows = [&](const char* title) {
    CxPropertySetQuery q = EvQuery(2, {EvCond("EndDate", kAfter, DT(20260301)), EvCond("StartDate", kBefore, DT(20260303))});
    q.aQuery.Append(EvCond("Title", CxOpEqual, US(title)));
    CxBusyRangeQuery query(pUTC, pTimeZones.get(), &chain->Client(), CxPropertyNameList(), q);
    CxMappedPropertyList<CxPropertySetUpdate> list;
    query.StartQuery(list);
    return list.Count();
  };
  EXPECT_EQ(rows("daily"), rows("something else"));
}

}  // namespace
}  // namespace chaintest
