// The busy-range query: the range comparisons, merging of touching and
// overlapping ranges per busy type, the rows reported for changes and their
// order, free time, and the live rows against a merge from scratch after
// every random change.

#include "access/busyrangequery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "../objectmodel/support/store.h"
#include "support/calendar.h"

using namespace cxtest;

namespace {

using ChangeList = CxMappedPropertyList<CxPropertySetUpdate>;

CxBusyRange R(uint32_t date, int32_t from, int32_t to) {
  CxBusyRange r;
  r.aStartDate = At(date, from);
  r.aEndDate = At(date, to);
  return r;
}

TEST(DateTimeRangeTest, Comparisons) {
  const CxBusyRange a = R(20000501, 9000000, 10000000), b = R(20000501, 10000000, 11000000),
                    inner = R(20000501, 9100000, 9200000), longer = R(20000501, 9000000, 11000000);
  EXPECT_TRUE(a.IsROverlap(b));  // touching overlaps
  EXPECT_FALSE(a.IsRRealOverlap(b));
  EXPECT_TRUE(a.IsRInBetween(inner));
  EXPECT_TRUE(a.IsRRealInBetween(inner));
  EXPECT_TRUE(a.IsRInBetween(a));
  EXPECT_FALSE(a.IsRRealInBetween(a));
  EXPECT_TRUE(longer.IsRLower(a));  // one start: the longer first
  EXPECT_TRUE(a.IsRGreater(longer));
  EXPECT_TRUE(a.IsRLower(b));
  EXPECT_EQ(CxDateTimeRange::CompareR(a, b), -1);
  EXPECT_EQ(CxDateTimeRange::CompareR(longer, a), -1);
  EXPECT_EQ(CxDateTimeRange::CompareR(a, longer), 1);
  EXPECT_EQ(CxDateTimeRange::CompareR(a, a), 0);
  EXPECT_TRUE(a.IsREqual(R(20000501, 9000000, 10000000)));
}

class BusyRangeTest : public ::testing::Test {
 protected:
  TempStore aStore;
  Calendar aCal{aStore.Open()};
  const CxPropertySetQuery aWindow =
      EvQuery(2, {EvCond("EndDate", kAfter, DT(20000501)), EvCond("StartDate", kBefore, DT(20000601))});

  CxEvent* Busy(const char* title, uint32_t date, int32_t from, int32_t to, unsigned short type = 3) {
    return aCal.Add(title, At(date, from), At(date, to), {{"BusyType", U16(type)}});
  }
  LiveQuery<CxBusyRangeQuery> Start() {
    return StartLive<CxBusyRangeQuery>(aCal.Utc(), &aCal.Zones(), &aCal.Events(), CxPropertyNameList(), aWindow);
  }
  // (type, uid) of each row of a list, and a row's span.
  static std::vector<std::pair<int, std::string>> Kinds(const Rows& rows) {
    std::vector<std::pair<int, std::string>> out;
    for (const Row& r : rows) out.emplace_back(r.type, r.uid);
    return out;
  }
  static std::pair<DateTime, DateTime> Span(const std::map<std::string, CxAny>& values) {
    return {As<DateTime>(values.at("StartDate")), As<DateTime>(values.at("EndDate"))};
  }
  // Rows merged by the test from a fresh recurring-events query: per busy
  // type, ranges by start (the longer first, then by uid), merged while they
  // overlap or touch; uid -> (start, end, type).
  using Merged = std::map<std::string, std::tuple<DateTime, DateTime, int>>;
  Merged Oracle() {
    CxRecurrentEventsQuery q(aCal.Utc(), &aCal.Zones(), &aCal.Events(), EvNames({"StartDate", "EndDate", "BusyType"}),
                             aWindow);
    ChangeList list;
    q.StartQuery(list);
    std::vector<std::tuple<int, DateTime, DateTime, std::string>> ranges;
    for (const auto& [uid, v] : Collect(list)) {
      const int type = As<unsigned short>(v.at("BusyType"));
      DateTime s = As<DateTime>(v.at("StartDate")), e = As<DateTime>(v.at("EndDate"));
      if (type != 1) ranges.emplace_back(type, s, std::max(s, e), uid);
    }
    std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) {
      if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
      if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) < std::get<1>(b);
      if (std::get<2>(a) != std::get<2>(b)) return std::get<2>(a) > std::get<2>(b);
      return std::get<3>(a) < std::get<3>(b);
    });
    Merged merged;
    std::string uid;
    for (size_t i = 0; i < ranges.size(); ++i) {
      const auto& [type, s, e, u] = ranges[i];
      if (i && type == std::get<0>(ranges[i - 1]) && s <= std::get<1>(merged[uid])) {
        std::get<1>(merged[uid]) = std::max(std::get<1>(merged[uid]), e);
        continue;
      }
      uid = u;
      merged[uid] = {s, e, type};
    }
    return merged;
  }
  static Merged FromModel(const Result& model) {
    Merged out;
    for (const auto& [uid, v] : model)
      out[uid] = {As<DateTime>(v.at("StartDate")), As<DateTime>(v.at("EndDate")), As<unsigned short>(v.at("BusyType"))};
    return out;
  }
};

TEST_F(BusyRangeTest, TouchingRangesOfOneTypeMerge) {
  CxEvent* a = Busy("a", 20000502, 9000000, 10000000);
  Busy("b", 20000502, 10000000, 11000000);
  Busy("c", 20000502, 10000000, 11000000, 2);  // another busy type: a row of its own
  Busy("free", 20000502, 8000000, 12000000, 1);  // free time never gives a row
  auto live = Start();
  const Result model = live.listener->Model();
  ASSERT_EQ(model.size(), 2u);
  EXPECT_EQ(Span(model.at(Utf8(a->aUid))), std::make_pair(At(20000502, 9000000), At(20000502, 11000000)));
  EXPECT_EQ(FromModel(model), Oracle());
}

TEST_F(BusyRangeTest, RowsReportedForChanges) {
  CxEvent* a = Busy("a", 20000502, 9000000, 10000000);
  CxEvent* b = Busy("b", 20000502, 10000000, 11000000);
  CxEvent* c = Busy("c", 20000502, 11000000, 12000000);
  auto live = Start();
  const std::string ua = Utf8(a->aUid), uc = Utf8(c->aUid);
  ASSERT_EQ(live.listener->Model().size(), 1u);
  EXPECT_EQ(Span(live.listener->Model().at(ua)), std::make_pair(At(20000502, 9000000), At(20000502, 12000000)));

  // Removing the middle one: a removed, then c (11-12) and a (9-10) inserted.
  aCal.Remove(b);
  EXPECT_EQ(Kinds(live.listener->Lists().back()),
            (std::vector<std::pair<int, std::string>>{{1, ua}, {2, uc}, {2, ua}}));
  // A range inside another changes nothing for the client.
  size_t lists = live.listener->Lists().size();
  CxEvent* inner = Busy("inner", 20000502, 9100000, 9200000);
  EXPECT_EQ(live.listener->Lists().size(), lists);
  // A range holding another replaces it: removed, then inserted.
  CxEvent* wide = Busy("wide", 20000502, 10300000, 12300000);
  EXPECT_EQ(Kinds(live.listener->Lists().back()),
            (std::vector<std::pair<int, std::string>>{{1, uc}, {2, Utf8(wide->aUid)}}));
  // A new title changes no range: nothing is reported.
  lists = live.listener->Lists().size();
  aCal.Update(inner, {{"Title", US("renamed")}});
  EXPECT_EQ(live.listener->Lists().size(), lists);
  // A longer range under the same uid is a modification.
  aCal.Update(wide, {{"EndDate", DT(20000502, 13000000)}});
  EXPECT_EQ(Kinds(live.listener->Lists().back()), (std::vector<std::pair<int, std::string>>{{3, Utf8(wide->aUid)}}));
  // A change of busy type to free removes the row.
  aCal.Update(wide, {{"BusyType", U16(1)}});
  // and shows the range it had held.
  EXPECT_EQ(Kinds(live.listener->Lists().back()),
            (std::vector<std::pair<int, std::string>>{{1, Utf8(wide->aUid)}, {2, uc}}));
  EXPECT_EQ(FromModel(live.listener->Model()), Oracle());
  EXPECT_EQ(live.listener->Errors(), std::vector<std::string>{});
}

TEST_F(BusyRangeTest, RemovalsComeBeforeInsertionsAndThoseBeforeModifications) {
  CxEvent* a = Busy("a", 20000502, 9000000, 10000000);
  CxEvent* b = Busy("b", 20000502, 12000000, 13000000);
  Busy("c", 20000502, 14000000, 15000000);
  auto live = Start();
  // b grows to cover a's end and c's start: a and c merge into b's row? No:
  // a starts first, so the merged row is a's; b and c go.
  aCal.Update(b, {{"StartDate", DT(20000502, 9300000)}, {"EndDate", DT(20000502, 14300000)}});
  const Rows last = live.listener->Lists().back();
  int phase = 0;  // 1 removals, 2 insertions, 3 modifications
  for (const Row& r : last) {
    const int p = r.type == 1 ? 1 : r.type == 2 ? 2 : 3;
    EXPECT_GE(p, phase) << r.uid;
    phase = p;
  }
  EXPECT_EQ(FromModel(live.listener->Model()), Oracle());
  EXPECT_EQ(live.listener->Model().count(Utf8(a->aUid)), 1u);
}

TEST_F(BusyRangeTest, WithoutAListenerTheResultHasNoEndRow) {
  Busy("a", 20000502, 9000000, 10000000);
  CxBusyRangeQuery q(aCal.Utc(), &aCal.Zones(), &aCal.Events(), CxPropertyNameList(), aWindow);
  ChangeList list;
  q.StartQuery(list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetObject(0)->nType, 2);
}

TEST_F(BusyRangeTest, TheLiveRowsEqualAMergeFromScratchAfterEveryChange) {
  std::mt19937 rng(3);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  auto live = Start();
  std::vector<CxEvent*> events;
  auto at = [&] { return At(20000501 + pick(6), (8 + pick(10)) * 1000000 + pick(2) * 300000); };
  for (int step = 0; step < 400; ++step) {
    const int action = events.empty() ? 0 : pick(8);
    if (action <= 2) {
      const DateTime s = at();
      const DateTime e = s + Time(static_cast<uint32_t>(pick(4)), static_cast<uint32_t>(pick(2) * 30));
      std::initializer_list<std::pair<const char*, CxAny>> rec = {{"BusyType", U16(uint16_t(1 + pick(3)))},
                                                                 {"Recurrences", Rules({Daily(1 + pick(3))})}};
      std::initializer_list<std::pair<const char*, CxAny>> single = {{"BusyType", U16(uint16_t(1 + pick(3)))}};
      events.push_back(aCal.Add("e", s, e, pick(4) == 0 ? rec : single));
    } else if (action == 3) {
      aCal.RemoveAt(events, pick(int(events.size())));
    } else {
      CxEvent* e = events[pick(int(events.size()))];
      const DateTime s = at();
      switch (pick(4)) {
        case 0: aCal.Update(e, {{"BusyType", U16(uint16_t(1 + pick(3)))}}); break;
        case 1: aCal.Update(e, {{"StartDate", CxAny(&s, DateTime_GetPropertyType())}}); break;
        case 2: aCal.Update(e, {{"EndDate", CxAny(&s, DateTime_GetPropertyType())}}); break;
        default: aCal.Update(e, {{"Title", US("t")}}); break;
      }
    }
    ASSERT_EQ(FromModel(live.listener->Model()), Oracle()) << "step " << step;
  }
  EXPECT_EQ(live.listener->Errors(), std::vector<std::string>{});
}

}  // namespace
