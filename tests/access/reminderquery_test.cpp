// The reminder query: the alarm window and its edges, the 15-day look-ahead,
// row uids, reminders the access hides, and the rows following changes of
// reminders, starts and events.

#include "access/reminderquery.h"

#include <gtest/gtest.h>

#include "../objectmodel/support/store.h"
#include "support/calendar.h"

using namespace cxtest;

namespace {

using ChangeList = CxMappedPropertyList<CxPropertySetUpdate>;

// The offset is signed: 10:15 plus -900 seconds gives 10:00.
DateTime AddSecondsForTest(const DateTime& t, int32_t seconds) { return t + CxDuration(seconds); }

class ReminderQueryTest : public ::testing::Test {
 protected:
  TempStore aStore;
  Calendar aCal{aStore.Open()};

  // Alarms after `from` up to and including `to`.
  static CxPropertySetQuery Alarms(const DateTime& from, const DateTime& to) {
    // The window is open at its start and closed at its end, so adjoining windows share no alarm:
    // one at 12:00 belongs to the window ending at 12:00, not to the one beginning there.
    CxPropertySetQuery q;
    q.nType = 2;
    for (auto [op, at] : {std::pair{kAfter, from}, std::pair{kAtOrBefore, to}}) {
      CxPropertyQuery* c = q.aQuery.Append();
      c->aPropertyName = U("AlarmDate");
      c->nOperator = op;
      c->aValue = CxAny(&at, DateTime_GetPropertyType());
    }
    return q;
  }
  LiveQuery<CxReminderQuery> Start(const CxPropertySetQuery& query, ICxObjectAccess* access = nullptr) {
    // A null access means the calendar's own events; a test passes another one to alter what the
    // query can read.
    return StartLive<CxReminderQuery>(aCal.Utc(), &aCal.Zones(), access ? access : &aCal.Events(),
                                      CxPropertyNameList(), query);
  }
  // uid -> alarm time of a one-shot query.
  std::map<std::string, DateTime> OneShot(const CxPropertySetQuery& query) {
    // The list of property names is empty, yet each row is expected to carry AlarmDate, which is
    // read from it below.
    CxReminderQuery q(aCal.Utc(), &aCal.Zones(), &aCal.Events(), CxPropertyNameList(), query);
    ChangeList list;
    q.StartQuery(list);
    std::map<std::string, DateTime> out;
    for (const auto& [uid, values] : Collect(list)) out[uid] = As<DateTime>(values.at("AlarmDate"));
    return out;
  }
  static std::string Alarm(const std::string& row, char16_t position) {
    // The position is appended as one character whose code is the position, not as a digit.
    // Position 0 is therefore a NUL character, which is why the length 1 is given explicitly and
    // the uids are compared as std::string.
    return row + "|" + Utf8(kbu::OUString(&position, 1));
  }
  static std::string Occ(const CxEvent* e, uint32_t date, int32_t time) {
    return Utf8(CxRecurrentEventsQuery::CreateRecurrenceUid(e->aUid, At(date, time)));
  }
};

// An alarm inside the window is not enough: the start must also lie within the look-ahead. 17 May
// 11:00 less 16 days is 1 May 11:00, well inside, yet no row comes; 15 May less 14 days gives the
// same alarm and is found.
TEST_F(ReminderQueryTest, AlarmWindowEdgesAndLookAhead) {
  struct Case {
    const char* what;
    DateTime start;
    // Seconds added to the start, negative for an alarm before it. A start of 12:15:00 with -900
    // rings at 12:00:00, the inclusive end; 9:30 with 5400 rings at 11:00.
    int32_t offset;
    bool expected;
  };
  // Window: after 1 May 10:00, up to 1 May 12:00 inclusive.
  const Case cases[] = {
      {"at the window start", At(20000501, 10150000), -900, false},
      {"just after the start", At(20000501, 10150100), -900, true},
      {"at the window end", At(20000501, 12150000), -900, true},
      {"after the end", At(20000501, 12150100), -900, false},
      {"offset -900 at 10:00 gives 09:45", At(20000501, 10000000), -900, false},
      {"14 days ahead, 14 days before", At(20000515, 11000000), -14 * 86400, true},
      {"16 days ahead does not reach the query", At(20000517, 11000000), -16 * 86400, false},
      {"an alarm after the start", At(20000501, 9300000), 5400, true},
  };
  for (const Case& c : cases) {
    // Each case has the calendar to itself, since its event is removed at the end of the pass. The
    // row count can thus be only this event's.
    CxEvent* e = aCal.Add(c.what, c.start, c.start + Time(1, 0), {{"Reminders", Reminders({c.offset})}});
    const auto alarms = OneShot(Alarms(At(20000501, 10000000), At(20000501, 12000000)));
    EXPECT_EQ(alarms.size(), c.expected ? 1u : 0u) << c.what;
    // EXPECT_EQ does not stop the test, so begin() needs the check for an empty map.
    if (c.expected && !alarms.empty()) {
      EXPECT_EQ(alarms.begin()->first, Alarm(Utf8(e->aUid), 0)) << c.what;
      EXPECT_EQ(alarms.begin()->second, AddSecondsForTest(c.start, c.offset)) << c.what;
    }
    aCal.Remove(e);
  }
  CxEvent* e = aCal.Add("quarter", At(20000501, 10000000), At(20000501, 11000000), {{"Reminders", Reminders({-900})}});
  EXPECT_EQ(OneShot(Alarms(At(20000501, 9000000), At(20000501, 10000000))).at(Alarm(Utf8(e->aUid), 0)),
            At(20000501, 9450000));
}

TEST_F(ReminderQueryTest, RowUidsNameTheOccurrenceAndThePosition) {
  CxEvent* e = aCal.Add("daily", At(20000501, 10000000), At(20000501, 11000000),
                        {{"Recurrences", Rules({Daily()})}, {"Reminders", Reminders({-600, -300})}});
  // Only the occurrence of 3 May rings in this window, 600 and 300 seconds before 10:00. The last
  // part of the uid follows the order of the reminders in the list, not the alarm time.
  const auto alarms = OneShot(Alarms(At(20000503), At(20000504)));
  const std::string occ = Occ(e, 20000503, 10000000);
  EXPECT_EQ(alarms, (std::map<std::string, DateTime>{{Alarm(occ, 0), At(20000503, 9500000)},
                                                     {Alarm(occ, 1), At(20000503, 9550000)}}));
}

TEST_F(ReminderQueryTest, RemindersTheAccessHidesGiveNoAlarm) {
  struct HidingAccess : ForwardingAccess {
    using ForwardingAccess::ForwardingAccess;
    void GetProperties(const CxContainerObject* r, CxPropertyNameList& n, CxPropertyValueList& v) const override {
      rInner.GetProperties(r, n, v);
      // The value is emptied after the real read, and only if it was asked for; GetValue gives
      // null otherwise. The event's 09:45 alarm would lie in the window, so an empty model comes
      // from the hiding alone.
      if (CxAny* reminders = v.GetValue(U("Reminders"))) *reminders = CxAny();
    }
  };
  HidingAccess access(aCal.Events());
  aCal.Add("e", At(20000501, 10000000), At(20000501, 11000000), {{"Reminders", Reminders({-900})}});
  auto live = Start(Alarms(At(20000501), At(20000502)), &access);
  EXPECT_TRUE(live.listener->Model().empty());
}

TEST_F(ReminderQueryTest, AlarmsFollowChanges) {
  CxEvent* e = aCal.Add("daily", At(20000501, 10000000), At(20000501, 11000000),
                        {{"Recurrences", Rules({Daily()})}, {"Reminders", Reminders({-900})}});
  CxEvent* single = aCal.Add("single", At(20000502, 15000000), At(20000502, 16000000), {{"Reminders", Reminders({0})}});
  // The window opens at noon on 1 May, after that day's 09:45 alarm, so the series contributes
  // only 2 and 3 May.
  const CxPropertySetQuery window = Alarms(At(20000501, 12000000), At(20000503, 12000000));
  auto live = Start(window);
  const std::string occ2 = Occ(e, 20000502, 10000000), occ3 = Occ(e, 20000503, 10000000);
  // Brings the listener's rows into the same form as OneShot, so that the two can be compared
  // directly.
  auto model = [&] {
    std::map<std::string, DateTime> out;
    for (const auto& [uid, values] : live.listener->Model()) out[uid] = As<DateTime>(values.at("AlarmDate"));
    return out;
  };
  EXPECT_EQ(model(), (std::map<std::string, DateTime>{{Alarm(occ2, 0), At(20000502, 9450000)},
                                                      {Alarm(occ3, 0), At(20000503, 9450000)},
                                                      {Alarm(Utf8(single->aUid), 0), At(20000502, 15000000)}}));
  // New reminders of the series: each occurrence's alarms from its own start.
  aCal.Update(e, {{"Reminders", Reminders({-1800, 60})}});
  EXPECT_EQ(model(), OneShot(window));
  EXPECT_EQ(model().count(Alarm(occ3, 1)), 1u);
  // A moved single event carries its alarm along; out of the window, it goes.
  aCal.Update(single, {{"StartDate", DT(20000503, 11000000)}, {"EndDate", DT(20000503, 11300000)}});
  EXPECT_EQ(model().at(Alarm(Utf8(single->aUid), 0)), At(20000503, 11000000));
  aCal.Update(single, {{"StartDate", DT(20000601)}, {"EndDate", DT(20000601, 1000000)}});
  EXPECT_EQ(model().count(Alarm(Utf8(single->aUid), 0)), 0u);
  // Removing the series: one list holding one type-1 row per alarm.
  const size_t lists = live.listener->Lists().size();
  aCal.Remove(e);
  const auto all = live.listener->Lists();
  ASSERT_EQ(all.size(), lists + 4);  // two occurrences, two alarms each
  for (size_t i = lists; i < all.size(); ++i) {
    ASSERT_EQ(all[i].size(), 1u);
    EXPECT_EQ(all[i][0].type, 1);
  }
  // The single event left the window earlier, so nothing may remain once the series is gone.
  EXPECT_TRUE(model().empty());
  EXPECT_EQ(live.listener->Errors(), std::vector<std::string>{});
}

}  // namespace
