// The recurring-events query: occurrence uids, the window and its edges, uid
// filters, first-only and last-only modes, time zones, cancelled scans, and
// the live result following changes of its events (against a fresh query
// after every random change).

#include "access/recurrenteventsquery.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include "obx/exceptions.h"
#include "pyx/jobcancel.h"
#include "../objectmodel/support/store.h"
#include "support/calendar.h"
#include "support/terms.h"

using namespace cxtest;

namespace {

using ChangeList = CxMappedPropertyList<CxPropertySetUpdate>;

// A uid names an occurrence only when backslashes split it into exactly three parts: series uid,
// date and time. When parsing fails, the whole input comes back as the series uid, so the
// out-parameter is filled either way, for an empty uid too.
TEST(RecurrenceUidTest, CreateAndParse) {
  struct Case {
    const char* uid;
    bool occurrence;
    const char* series;
    uint32_t date;
    // Read as hhmmss followed by two digits of hundredths: 13300000 is 13:30, and 8000000 is 08:00
    // because a number keeps no leading zero.
    int32_t time;
  };
  const Case cases[] = {
      {"12/345/6\\20000505\\13300000", true, "12/345/6", 20000505, 13300000},
      {"12/345/6\\20000201\\8000000", true, "12/345/6", 20000201, 8000000},  // no leading zero
      {"a\\19991231\\0", true, "a", 19991231, 0},                             // midnight is "0"
      {"12/345/6", false, "12/345/6", 0, 0},
      {"a\\20000101", false, "a\\20000101", 0, 0},  // two parts
      {"a\\1\\2\\3", false, "a\\1\\2\\3", 0, 0},    // four parts
      {"", false, "", 0, 0},
  };
  for (const Case& c : cases) {
    kbu::OUString series;
    DateTime start;
    EXPECT_EQ(CxRecurrentEventsQuery::ParseRecurrenceUid(U(c.uid), series, &start), c.occurrence) << c.uid;
    EXPECT_EQ(Utf8(series), c.series) << c.uid;
    // The zero dates and times of the remaining rows are only fillers; after a failed parse
    // neither the start nor the round trip is checked.
    if (!c.occurrence) continue;
    EXPECT_EQ(start, At(c.date, c.time)) << c.uid;
    // The round trip must give back the same text. Uids are compared as strings, so writing
    // 08000000 for 8000000 would name a different row.
    EXPECT_EQ(Utf8(CxRecurrentEventsQuery::CreateRecurrenceUid(U(c.series), start)), c.uid);
    EXPECT_TRUE(CxRecurrentEventsQuery::ParseRecurrenceUid(U(c.uid), series));  // without the date-time
  }
}

class RecurrentQueryTest : public ::testing::Test {
 protected:
  // The store has to be declared before the calendar: members are initialised in this order and
  // aCal's initialiser already calls aStore.Open(). Destruction runs the other way, so the
  // calendar goes while the store still exists.
  TempStore aStore;
  Calendar aCal{aStore.Open()};

  std::unique_ptr<CxRecurrentEventsQuery> Make(const CxPropertySetQuery& query,
                                               std::initializer_list<const char*> names = {"Title", "StartDate",
                                                                                           "EndDate"},
                                               CxTimeZone* zone = nullptr) {
    // A null zone stands for a UTC session. The constructor itself refuses illegal conditions by
    // throwing, so a test of those needs no StartQuery.
    return std::make_unique<CxRecurrentEventsQuery>(zone ? zone : aCal.Utc(), &aCal.Zones(), &aCal.Events(),
                                                    EvNames(names), query);
  }
  Result OneShot(const CxPropertySetQuery& query, std::initializer_list<const char*> names = {"Title", "StartDate",
                                                                                               "EndDate"},
                 CxTimeZone* zone = nullptr) {
    // No listener is set: StartQuery fills the list directly and the query is gone on return. The
    // result therefore owes nothing to earlier changes, which makes it the reference that live
    // results are compared with.
    auto q = Make(query, names, zone);
    ChangeList list;
    q->StartQuery(list);
    return Collect(list);
  }
  LiveQuery<CxRecurrentEventsQuery> Start(const CxPropertySetQuery& query,
                                          std::initializer_list<const char*> names = {"Title", "StartDate", "EndDate"},
                                          CxTimeZone* zone = nullptr) {
    // Unlike OneShot, the query stays open with a recording listener, and the listener's model
    // follows later changes of the calendar for as long as the returned object is kept.
    return StartLive<CxRecurrentEventsQuery>(zone ? zone : aCal.Utc(), &aCal.Zones(), &aCal.Events(), EvNames(names),
                                             query);
  }
  // A window from `from` to `to` (exclusive both).
  static CxPropertySetQuery Window(uint32_t from, uint32_t to, unsigned short flags = CxQueryAllMode) {
    // This is an overlap test, not containment: a row qualifies when it ends after the window
    // opens and starts before it closes. An event from April to June would match a window of three
    // days in May.
    return EvQuery(flags, {EvCond("EndDate", kAfter, DT(from)), EvCond("StartDate", kBefore, DT(to))});
  }
  static std::string Occ(const CxEvent* e, uint32_t date, int32_t time) {
    // The date and time given here are the UTC start, whatever the zone of the event or the
    // session. A 09:00 start in the East zone is passed as 8000000.
    return Utf8(CxRecurrentEventsQuery::CreateRecurrenceUid(e->aUid, At(date, time)));
  }
  static std::vector<std::string> Uids(const Result& r) {
    std::vector<std::string> v;
    // The uids come out in the order of the result's keys, not by start. A test that expects rows
    // of several events sorts its own list before comparing; occurrences of one series can be
    // listed by ascending date.
    for (const auto& [uid, values] : r) v.push_back(uid);
    return v;
  }
};

// A rule may run without end, so listing all occurrences needs something to limit the scan. What
// counts is a lower bound on EndDate or a uid; a lower bound on StartDate alone is refused. No
// upper bound is demanded.
TEST_F(RecurrentQueryTest, AQueryOfAllOccurrencesNeedsAnEndConditionOrAUid) {
  auto attempt = [&](const CxPropertySetQuery& q) {
    try {
      Make(q);
      return true;
    } catch (pyx::OBaseException* e) {
      // Exceptions arrive here as pointers, so the type is asked for first, before the object is
      // handed to pyxSalvageException.
      const bool illegal = pyxMatchException(IllegalArgumentException::classInfo(), e);
      pyxSalvageException(e);
      EXPECT_TRUE(illegal);
      return false;
    }
  };
  EXPECT_FALSE(attempt(EvQuery(2, {EvCond("StartDate", kAfter, DT(20000101))})));
  EXPECT_TRUE(attempt(EvQuery(2, {EvCond("EndDate", kAfter, DT(20000101))})));
  EXPECT_TRUE(attempt(EvQuery(2, {EvCond("Uid", CxOpEqual, US("x"))})));
  // The same lone StartDate condition that was refused above passes in first-only mode, since
  // there the query does not have to list every occurrence.
  EXPECT_TRUE(attempt(EvQuery(2 | CxQueryFirstOccurrence, {EvCond("StartDate", kAfter, DT(20000101))})));
}

TEST_F(RecurrentQueryTest, OccurrencesOfAZoneEastOfUtcCarryTheirUtcStart) {
  CxEvent* e = aCal.Add("daily", At(20000130, 9000000), At(20000130, 10000000),
                        {{"Recurrences", Rules({Daily()})}, {"TimeZoneUid", US("East")}});
  // East is one hour ahead of UTC, so 09:00 there is 08:00 UTC. The occurrence of 31 January has
  // ended before the window and that of 2 February starts after it, which leaves one row.
  const Result r = OneShot(Window(20000201, 20000202));
  ASSERT_EQ(Uids(r), std::vector<std::string>{Occ(e, 20000201, 8000000)});
  // In a UTC session the occurrence is shown at 08:00.
  EXPECT_TRUE(SameValue(r.begin()->second.at("StartDate"), DT(20000201, 8000000)));
  EXPECT_TRUE(SameValue(r.begin()->second.at("EndDate"), DT(20000201, 9000000)));
  // In a session of the event's own zone at 09:00, under the same uid.
  const Result east = OneShot(Window(20000201, 20000202), {"StartDate"}, aCal.East());
  // Equal uids show that the session zone changes only the displayed values. A client can keep a
  // uid across sessions because the time in it stays in UTC.
  ASSERT_EQ(Uids(east), Uids(r));
  EXPECT_TRUE(SameValue(east.begin()->second.at("StartDate"), DT(20000201, 9000000)));
}

TEST_F(RecurrentQueryTest, WindowEdges) {
  // A daily one-hour series at 10:00 and a single event 10:00-11:00 on 3 May.
  CxEvent* series = aCal.Add("s", At(20000501, 10000000), At(20000501, 11000000), {{"Recurrences", Rules({Daily()})}});
  CxEvent* single = aCal.Add("e", At(20000503, 10000000), At(20000503, 11000000));
  const std::string occ = Occ(series, 20000503, 10000000);
  const std::string s = Utf8(single->aUid);
  struct Case {
    const char* what;
    CxPropertySetQuery query;
    std::vector<std::string> expected;
  };
  // Both events lie at 10:00-11:00 on 3 May and the neighbouring occurrences fall outside each
  // window, so a case yields both rows or none. Bounds given as a plain date stand for the whole
  // day: "at or before 3 May" still admits a 10:00 start, while "after 3 May" rejects an end at
  // 11:00 that day.
  const Case cases[] = {
      {"starts at an exclusive end",
       EvQuery(2, {EvCond("EndDate", kAfter, DT(20000503, 9000000)), EvCond("StartDate", kBefore, DT(20000503, 10000000))}),
       {}},
      {"starts at an inclusive end",
       EvQuery(2, {EvCond("EndDate", kAfter, DT(20000503, 9000000)), EvCond("StartDate", kAtOrBefore, DT(20000503, 10000000))}),
       {occ, s}},
      {"ends at an exclusive start",
       EvQuery(2, {EvCond("EndDate", kAfter, DT(20000503, 11000000)), EvCond("StartDate", kBefore, DT(20000503, 12000000))}),
       {}},
      {"ends at an inclusive start",
       EvQuery(2, {EvCond("EndDate", kAtOrAfter, DT(20000503, 11000000)), EvCond("StartDate", kBefore, DT(20000503, 12000000))}),
       {occ, s}},
      {"date bounds cover the day",
       EvQuery(2, {EvCond("EndDate", kAtOrAfter, Dt(20000503)), EvCond("StartDate", kAtOrBefore, Dt(20000503))}),
       {occ, s}},
      {"a date after excludes the day",
       EvQuery(2, {EvCond("EndDate", kAfter, Dt(20000503)), EvCond("StartDate", kBefore, Dt(20000504))}),
       {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected = c.expected;
    // Uids are assigned when the events are added, so the table cannot list them in key order;
    // sorting makes the comparison independent of them.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Uids(OneShot(c.query)), expected) << c.what;
  }
}

TEST_F(RecurrentQueryTest, AUidConditionNamesOneRow) {
  CxEvent* series = aCal.Add("s", At(20000501, 10000000), At(20000501, 11000000), {{"Recurrences", Rules({Daily()})}});
  CxEvent* single = aCal.Add("e", At(20000503, 10000000), At(20000503, 11000000));
  CxEvent* instant = aCal.Add("i", At(20000501, 7000000), At(20000501, 7000000), {{"Recurrences", Rules({Daily()})}});
  // The uid is the only condition. With no date bounds, the occurrence to look for has to come
  // from the date and time inside the uid itself.
  auto byUid = [&](const std::string& uid) { return Uids(OneShot(EvQuery(2, {EvCond("Uid", CxOpEqual, US(uid.c_str()))}))); };
  const std::string occ = Occ(series, 20000504, 10000000);
  EXPECT_EQ(byUid(occ), std::vector<std::string>{occ});
  EXPECT_EQ(byUid(Utf8(series->aUid)), std::vector<std::string>{});  // a plain uid names no occurrence
  EXPECT_EQ(byUid(Utf8(single->aUid)), std::vector<std::string>{Utf8(single->aUid)});
  // An occurrence of no length is found by its own uid.
  const std::string zero = Occ(instant, 20000510, 7000000);
  // Start and end are both 07:00 on 10 May. A window that asks for an end strictly after that
  // start would drop this row, so the uid lookup must not treat the edges as exclusive.
  EXPECT_EQ(byUid(zero), std::vector<std::string>{zero});
}

TEST_F(RecurrentQueryTest, AUidConditionStillNamesItsRowAfterASessionZoneChange) {
  CxEvent* instant = aCal.Add("i", At(20000501, 7000000), At(20000501, 7000000), {{"Recurrences", Rules({Daily()})}});
  const std::string zero = Occ(instant, 20000510, 7000000);
  const CxPropertySetQuery byUid = EvQuery(2, {EvCond("Uid", CxOpEqual, US(zero.c_str()))});
  // The session begins in East although the uid holds a UTC start. Any bounds drawn from the uid
  // must name the same instant in both sessions, or the single row would be lost at the switch.
  auto live = Start(byUid, {"Title", "StartDate", "EndDate"}, aCal.East());
  EXPECT_EQ(Uids(live.listener->Model()), std::vector<std::string>{zero});
  live.query->SetTimeZone(aCal.Utc());
  // Comparing with a fresh UTC query also covers the displayed start and end, which the uid check
  // below does not see.
  EXPECT_EQ(Diff(OneShot(byUid), live.listener->Model()), "");
  EXPECT_EQ(Uids(live.listener->Model()), std::vector<std::string>{zero});
}

TEST_F(RecurrentQueryTest, OnlyTheFirstRuleExpands) {
  CxEvent* e = aCal.Add("two", At(20000501, 10000000), At(20000501, 11000000),
                        {{"Recurrences", Rules({Weekly({1}), Daily()})}});  // Mondays; then daily
  // 1 May 2000 is a Monday, so the weekly rule gives 1 and 8 May; 15 May lies beyond the exclusive
  // end. Had the daily rule taken part, there would be fourteen rows.
  const Result r = OneShot(Window(20000501, 20000515));
  EXPECT_EQ(Uids(r), (std::vector<std::string>{Occ(e, 20000501, 10000000), Occ(e, 20000508, 10000000)}));
}

TEST_F(RecurrentQueryTest, FirstOnlyAndLastOnlyKeepTheEarliestAndLatestAndReportNoChange) {
  CxEvent* a = aCal.Add("a", At(20000501, 10000000), At(20000501, 11000000), {{"Recurrences", Rules({Daily(3)})}});
  CxEvent* b = aCal.Add("b", At(20000502, 10000000), At(20000502, 11000000), {{"Recurrences", Rules({Daily(2)})}});
  CxEvent* c = aCal.Add("c", At(20000504, 10000000), At(20000504, 11000000));
  CxEvent* d = aCal.Add("d", At(20000512, 10000000), At(20000512, 11000000));
  (void)d;
  // From 3 May to 12 May: a on 4, 7, 10; b on 4, 6, 8, 10, 12 (12 May is
  // excluded by the end); c on 4; d on 12.
  const auto window = [](unsigned short mode) {
    // The upper bound is exclusive at exactly 10:00 on 12 May, the start of d and of b's last
    // occurrence. Both just miss the window, so neither can become the latest row.
    return EvQuery(2 | mode, {EvCond("EndDate", kAfter, DT(20000503)), EvCond("StartDate", kBefore, DT(20000512, 10000000))});
  };
  auto first = Start(window(CxQueryFirstOccurrence));
  // First-only does not mean one row: all rows sharing the earliest start are kept, here three at
  // 10:00 on 4 May, whether they come from a series or a single event.
  std::vector<std::string> ties{Occ(a, 20000504, 10000000), Occ(b, 20000504, 10000000), Utf8(c->aUid)};
  std::sort(ties.begin(), ties.end());
  EXPECT_EQ(Uids(first.listener->Model()), ties);
  EXPECT_EQ(first.listener->Errors(), std::vector<std::string>{});
  // Ties hold at the other end as well: a and b both have 10 May 10:00 as their latest start
  // inside the window, while c ends its part on 4 May.
  std::vector<std::string> latest{Occ(a, 20000510, 10000000), Occ(b, 20000510, 10000000)};
  std::sort(latest.begin(), latest.end());
  EXPECT_EQ(Uids(OneShot(window(CxQueryLastOccurrence))), latest);
  // No later change reaches the client of a first-only query.
  const size_t lists = first.listener->Lists().size();
  // Each of these changes would alter a fresh result: the new event starts before the current
  // first rows, c is one of those rows and a supplies another. The unchanged list count therefore
  // shows that the query stays silent.
  aCal.Add("earlier", At(20000503, 12000000), At(20000503, 13000000));
  aCal.Update(c, {{"Title", US("renamed")}});
  aCal.Remove(a);
  EXPECT_EQ(first.listener->Lists().size(), lists);
}

TEST_F(RecurrentQueryTest, ChangesOfAnOpenQuery) {
  CxEvent* series = aCal.Add("s", At(20000501, 10000000), At(20000501, 11000000), {{"Recurrences", Rules({Daily()})}});
  CxEvent* single = aCal.Add("e", At(20000503, 10000000), At(20000503, 11000000));
  auto live = Start(Window(20000501, 20000504));
  ASSERT_EQ(live.listener->Model().size(), 4u);  // three occurrences and the single event

  // Renaming the series: one list, a type-3 row per occurrence.
  size_t lists = live.listener->Lists().size();
  aCal.Update(series, {{"Title", US("renamed")}});
  // This is a copy of the lists so far, so it has to be fetched again after each change before new
  // lists can be looked at.
  auto all = live.listener->Lists();
  ASSERT_EQ(all.size(), lists + 1);
  EXPECT_EQ(all.back().size(), 3u);
  for (const Row& row : all.back()) EXPECT_EQ(row.type, 3);

  // Moving its start: the old occurrences leave in one list, the new ones
  // enter in the next.
  lists = all.size();
  // The start is part of an occurrence's uid, so moving it cannot change rows in place as the
  // renaming did. Three old uids leave with type 1; with the series now starting on 2 May, only 2
  // and 3 May enter with type 2.
  aCal.Update(series, {{"StartDate", DT(20000502, 12000000)}, {"EndDate", DT(20000502, 13000000)}});
  all = live.listener->Lists();
  ASSERT_EQ(all.size(), lists + 2);
  EXPECT_EQ(all[lists].size(), 3u);
  for (const Row& row : all[lists]) EXPECT_EQ(row.type, 1);
  EXPECT_EQ(all[lists + 1].size(), 2u);
  for (const Row& row : all[lists + 1]) EXPECT_EQ(row.type, 2);

  // A single event moved out of the window leaves the result; moved back in,
  // it enters again.
  aCal.Update(single, {{"StartDate", DT(20000601, 10000000)}, {"EndDate", DT(20000601, 11000000)}});
  EXPECT_EQ(live.listener->Model().count(Utf8(single->aUid)), 0u);
  // Only the start moves back; the end stays on 1 June. The event now spans from 2 May to 1 June
  // and enters the window by overlapping it.
  aCal.Update(single, {{"StartDate", DT(20000502, 10000000)}});
  EXPECT_EQ(live.listener->Model().count(Utf8(single->aUid)), 1u);
  // A change of the series' zone moves its occurrences (and their uids).
  aCal.Update(series, {{"TimeZoneUid", US("East")}});
  EXPECT_EQ(Diff(OneShot(Window(20000501, 20000504)), live.listener->Model()), "");
  // Removing the series removes every occurrence.
  aCal.Remove(series);
  EXPECT_EQ(Uids(live.listener->Model()), std::vector<std::string>{Utf8(single->aUid)});
  EXPECT_EQ(live.listener->Errors(), std::vector<std::string>{});
}

TEST_F(RecurrentQueryTest, ASessionZoneChangeVoidsAndResends) {
  aCal.Add("s", At(20000501, 10000000), At(20000501, 11000000), {{"Recurrences", Rules({Daily()})}});
  auto live = Start(Window(20000501, 20000503));
  const size_t lists = live.listener->Lists().size();
  live.query->SetTimeZone(aCal.Utc());  // the same zone: nothing
  EXPECT_EQ(live.listener->Lists().size(), lists);
  live.query->SetTimeZone(aCal.East());
  auto all = live.listener->Lists();
  // The first list holds a lone type-5 row that voids what the client has; the second sends the
  // result anew and closes with a type-4 row. A client that kept its old rows would show times of
  // the former zone.
  ASSERT_EQ(all.size(), lists + 2);
  ASSERT_EQ(all[lists].size(), 1u);
  EXPECT_EQ(all[lists][0].type, 5);
  EXPECT_EQ(all.back().back().type, 4);
  EXPECT_EQ(Diff(OneShot(Window(20000501, 20000503), {"Title", "StartDate", "EndDate"}, aCal.East()),
                 live.listener->Model()),
            "");
  EXPECT_EQ(live.listener->Errors(), std::vector<std::string>{});
}

// Counts the reads of deciding values and sets the cancel flag at one of them.
class CountingAccess : public ForwardingAccess {
 public:
  CountingAccess(CxObjectContainer& inner, std::atomic<bool>& flag, int cancelAt)
      : ForwardingAccess(inner), rFlag(flag), nCancelAt(cancelAt) {}
  void GetProperties(const CxContainerObject* r, CxPropertyNameList& n, CxPropertyValueList& v) const override {
    // Only reads that ask for Priority count, so fetching displayed values does not shift the
    // number. The counter is compared before it is raised: with nCancelAt 150 the flag is set
    // during the 151st such read.
    if (n.HasProperty(U("Priority")) && nReads++ == nCancelAt) rFlag = true;
    rInner.GetProperties(r, n, v);
  }
  // Mutable because GetProperties is const in the interface it overrides.
  mutable int nReads = 0;

 private:
  std::atomic<bool>& rFlag;
  int nCancelAt;
};

TEST_F(RecurrentQueryTest, ACancelledScanStopsAtTheNextHundredthEventAndSendsNothing) {
  for (int i = 0; i < 250; ++i) aCal.Add("e", At(20000501, 10000000), At(20000501, 11000000));
  std::atomic<bool> canceled{false};
  // Read 150 lies between the polls at events 100 and 200, so the scan goes on for another fifty
  // events before it notices the flag.
  CountingAccess access(aCal.Events(), canceled, 150);
  CxRecurrentEventsQuery q(aCal.Utc(), &aCal.Zones(), &access, EvNames({"Title"}),
                           EvQuery(2, {EvCond("EndDate", kAfter, DT(20000101)), EvCond("Priority", kAfter, U16(0))}));
  pyx::ORef<RecordingListener> listener(new RecordingListener);
  q.SetListener(listener.get());
  ChangeList list;
  {
    // The flag is tied to the running job only inside this block; the later Add happens outside
    // it.
    pyx::OJobCancelScope scope(canceled);
    q.StartQuery(list);
  }
  EXPECT_EQ(access.nReads, 201);  // events 0 and 100 polled false, 200 true
  EXPECT_TRUE(listener->Lists().empty());
  aCal.Add("later", At(20000501, 10000000), At(20000501, 11000000));
  EXPECT_TRUE(listener->Lists().empty());
}

// Random changes of single and recurring events, in two zones, with a
// deciding property and a term; after every change the live result equals a
// fresh query.
TEST_F(RecurrentQueryTest, TheLiveResultEqualsAFreshQueryAfterEveryChange) {
  // The fixed seed repeats the same walk on each run, so a failing step number can be reached
  // again.
  std::mt19937 rng(12);
  // Gives 0 to n - 1. A zero n would divide by zero, so callers must not pass the size of an empty
  // vector.
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  // The random values fall on both sides of each condition: priorities run from 0 to 4 against a
  // limit of 3, one title in three is "hidden", and a start at 12:00 on 20 May hits the inclusive
  // bound exactly.
  const CxPropertySetQuery query =
      EvQuery(2, {EvCond("EndDate", kAfter, DT(20000510)), EvCond("StartDate", kAtOrBefore, DT(20000520, 12000000)),
                  EvCond("Priority", kAtOrBefore, U16(3))},
              Call("not", {Call("condition", {Field("Title"), Const(I32(CxOpEqual)), Const(US("hidden"))})}));
  auto live = Start(query, {"Title", "StartDate", "EndDate", "Priority"});
  std::vector<CxEvent*> events;
  const char* titles[] = {"a", "b", "hidden"};
  const char* zones[] = {"UTC", "East"};
  // For hour 13 and a half-hour pick of 1 this gives (1300 + 30) * 10000 = 13300000, that is
  // 13:30. Dates run from 1 to 28 May, so none is invalid.
  auto randomStart = [&] { return At(20000501 + pick(28), (pick(24) * 100 + pick(2) * 30) * 10000); };
  auto randomRule = [&] {
    CxRecurrenceRule r = pick(2) ? Daily(1 + pick(3)) : Weekly({uint16_t(1 + pick(7)), uint16_t(1 + pick(7))});
    // The end date is drawn without regard to the start, so a series may end before it begins. The
    // two weekdays above may also coincide.
    if (pick(3) == 0) r.aEndDate = Date(20000501 + pick(28));
    return r;
  };
  size_t largest = 0;
  for (int step = 0; step < 300; ++step) {
    // With no events left the action is forced to an addition, which keeps the branches below from
    // picking out of an empty vector. Otherwise three picks in ten add and one removes, so the
    // calendar grows as the walk goes on.
    const int action = events.empty() ? 0 : pick(10);
    if (action <= 2) {
      const DateTime s = randomStart();
      const DateTime e = s + Time(static_cast<uint32_t>(pick(50)), 0);
      if (pick(2))
        events.push_back(aCal.Add(titles[pick(3)], s, e, {{"Recurrences", Rules({randomRule()})},
                                                          {"TimeZoneUid", US(zones[pick(2)])},
                                                          {"Priority", U16(uint16_t(pick(5)))}}));
      else
        events.push_back(aCal.Add(titles[pick(3)], s, e, {{"TimeZoneUid", US(zones[pick(2)])},
                                                          {"Priority", U16(uint16_t(pick(5)))}}));
    } else if (action == 3) {
      // The vector is passed along because a removed event must leave it too; a later step would
      // otherwise pick a dangling pointer.
      aCal.RemoveAt(events, pick(int(events.size())));
    } else {
      CxEvent* e = events[pick(int(events.size()))];
      switch (pick(7)) {
        case 0: aCal.Update(e, {{"Title", US(titles[pick(3)])}}); break;
        case 1: aCal.Update(e, {{"Priority", U16(uint16_t(pick(5)))}}); break;
        // Start and end are moved independently, so an end can land before its start. No
        // particular result is expected then, only that the live and the fresh query agree on it.
        case 2: aCal.Update(e, {{"StartDate", DT(20000501 + pick(28), 9000000)}}); break;
        case 3: aCal.Update(e, {{"EndDate", DT(20000501 + pick(28), 11000000)}}); break;
        case 4: aCal.Update(e, {{"TimeZoneUid", US(zones[pick(2)])}}); break;
        // An empty rule list turns a series into a single event, and a rule given to a single
        // event makes it a series. The row uids change form in both cases.
        case 5: aCal.Update(e, {{"Recurrences", pick(3) ? Rules({randomRule()}) : Rules({})}}); break;
        // Location is neither displayed nor part of a condition, so this change must leave the
        // result as it was.
        default: aCal.Update(e, {{"Location", US("x")}}); break;
      }
    }
    const Result fresh = OneShot(query, {"Title", "StartDate", "EndDate", "Priority"});
    // The assertion stops at the first difference: a model that has once gone wrong would make the
    // later steps fail as well and hide the change that caused it.
    ASSERT_EQ(Diff(fresh, live.listener->Model()), "") << "step " << step;
    largest = std::max(largest, fresh.size());
  }
  EXPECT_EQ(live.listener->Errors(), std::vector<std::string>{});
  EXPECT_GT(largest, 20u);  // the walk did reach sizeable results
}

}  // namespace
