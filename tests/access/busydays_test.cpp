// The busy-days query: which days an occurrence marks, the rows of the
// initial result and of later changes, hidden titles, the 16-bit day count,
// and the live result against days folded from scratch after random changes.

#include "access/busydaysquery.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "../objectmodel/support/store.h"
#include "support/calendar.h"

using namespace cxtest;

namespace {

using ChangeList = CxMappedPropertyList<CxPropertySetUpdate>;
// Per day number: the (title, uid) pairs of its occurrences, in any order.
using Days = std::map<std::string, std::multiset<std::pair<std::string, std::string>>>;

// The casts are unchecked, so the value must hold a CxList whose objects are kbu::OUString; an
// empty list gives an empty vector.
std::vector<std::string> Texts(const CxAny& list) {
  std::vector<std::string> out;
  const auto& l = *static_cast<const CxList*>(list.GetValue());
  for (uint16_t i = 0; i < l.Count(); ++i) out.push_back(Utf8(*static_cast<const kbu::OUString*>(l.GetObject_void(i))));
  return out;
}

// Titles and Uids are parallel lists: entry i of both describes one occurrence. Pairing them in a
// multiset drops their order but keeps duplicates, so a result compares equal to Oracle's however
// the query sorted a day. A row with empty lists leaves no key.
Days DaysOf(const Result& rows) {
  Days days;
  for (const auto& [uid, values] : rows) {
    const auto titles = Texts(values.at("Titles")), uids = Texts(values.at("Uids"));
    EXPECT_EQ(titles.size(), uids.size());
    for (size_t i = 0; i < titles.size() && i < uids.size(); ++i) days[uid].emplace(titles[i], uids[i]);
  }
  return days;
}

class BusyDaysTest : public ::testing::Test {
 protected:
  // Must stay declared before aCal, whose initialiser opens this store and which is destroyed
  // first.
  TempStore aStore;
  Calendar aCal{aStore.Open()};

  // Tests for overlap, not containment: an event that begins before the window still matches if it
  // ends after the window's start.
  static CxPropertySetQuery Window(uint32_t from, uint32_t to) {
    return EvQuery(2, {EvCond("EndDate", kAfter, DT(from)), EvCond("StartDate", kBefore, DT(to))});
  }
  // A null access means the calendar's own events; another one passed here has to outlive the
  // returned live query.
  LiveQuery<CxBusyDaysQuery> Start(const CxPropertySetQuery& query, ICxObjectAccess* access = nullptr) {
    return StartLive<CxBusyDaysQuery>(aCal.Utc(), &aCal.Zones(), access ? access : &aCal.Events(),
                                      CxPropertyNameList(), query);
  }
  // Busy days folded by the test from a fresh recurring-events query.
  Days Oracle(const CxPropertySetQuery& query) {
    CxRecurrentEventsQuery q(aCal.Utc(), &aCal.Zones(), &aCal.Events(), EvNames({"Title", "StartDate", "EndDate"}),
                             query);
    ChangeList list;
    q.StartQuery(list);
    Days days;
    // Both dates come from the query's own window and both count as days, so a window up to
    // 20000525 can still mark the 25th.
    const Date first = q.GetWindowStart().GetDatePart(), last = q.GetWindowEnd().GetDatePart();
    for (const auto& [uid, values] : Collect(list)) {
      const DateTime s = As<DateTime>(values.at("StartDate")), e = As<DateTime>(values.at("EndDate"));
      Date end = e.GetDatePart();
      // An end at midnight does not touch the day it falls on: 3 May 10:00 to 5 May 0:00 marks the
      // 3rd and 4th. Without the second test an event of no length at midnight would mark no day.
      if (e.GetTime() == 0 && e != s) end -= 1;
      // Clips to the window at both ends. If the end lies before the start, as after some random
      // updates below, the loop body never runs and no day is marked.
      for (Date d = std::max(first, s.GetDatePart()); d <= end && d <= last; d += 1)
        days[std::to_string(d.GetDate())].emplace(Utf8(As<kbu::OUString>(values.at("Title"))), uid);
    }
    return days;
  }
};

TEST_F(BusyDaysTest, DaysAnOccurrenceMarks) {
  struct Case {
    const char* what;
    DateTime start, end;
    std::vector<std::string> days;
  };
  const Case cases[] = {
      {"ends at midnight", At(20000503, 10000000), At(20000505), {"20000503", "20000504"}},
      {"no length at midnight", At(20000503), At(20000503), {"20000503"}},
      {"starts before the window", At(20000420, 10000000), At(20000502, 10000000), {"20000501", "20000502"}},
      {"ends after the window", At(20000530, 10000000), At(20000610, 10000000), {"20000530", "20000531", "20000601"}},  // the window's last day is that of its end
  };
  for (const Case& c : cases) {
    CxEvent* e = aCal.Add(c.what, c.start, c.end);
    CxBusyDaysQuery q(aCal.Utc(), &aCal.Zones(), &aCal.Events(), CxPropertyNameList(), Window(20000501, 20000601));
    ChangeList list;
    q.StartQuery(list);
    std::vector<std::string> days;
    // Inserting at the front turns the rows back into ascending order, to match the table of
    // cases.
    for (const Row& row : ToRows(list)) days.insert(days.begin(), row.uid);  // rows come latest first
    EXPECT_EQ(days, c.days) << c.what;
    // Each case needs the calendar to itself, or the next query would also return this event's
    // days.
    aCal.Remove(e);
  }
}

TEST_F(BusyDaysTest, RowsOfTheInitialResultAndOfChanges) {
  CxEvent* a = aCal.Add("a", At(20000503, 9000000), At(20000503, 10000000));
  // Repeats daily without an end, so the window cuts it off: the 4th and 5th are marked, but the
  // occurrence on the 6th starts at 9:00, after the window's upper bound.
  aCal.Add("b", At(20000504, 9000000), At(20000504, 10000000), {{"Recurrences", Rules({Daily()})}});
  auto live = Start(Window(20000503, 20000506));
  auto lists = live.listener->Lists();
  ASSERT_EQ(lists.size(), 1u);
  std::vector<std::string> order;
  for (const Row& row : lists[0]) order.push_back(row.uid);
  EXPECT_EQ(order, (std::vector<std::string>{"20000505", "20000504", "20000503", ""}));  // latest first, then end

  // A second occurrence on a day that has one is a type-3 row with both.
  CxEvent* c = aCal.Add("c", At(20000503, 14000000), At(20000503, 15000000));
  // Fetched again because the earlier copy does not contain the list sent for this change.
  lists = live.listener->Lists();
  ASSERT_EQ(lists.back().size(), 1u);
  EXPECT_EQ(lists.back()[0].type, 3);
  EXPECT_EQ(Texts(lists.back()[0].values.at("Titles")).size(), 2u);
  // Removing one of two is a type-3 row; removing the day's last a type-1 row;
  // a new one later a type-2 row.
  aCal.Remove(a);
  EXPECT_EQ(live.listener->Lists().back()[0].type, 3);
  aCal.Remove(c);
  EXPECT_EQ(live.listener->Lists().back()[0].type, 1);
  // The day must vanish from the folded model too, not remain with empty lists.
  EXPECT_EQ(live.listener->Model().count("20000503"), 0u);
  aCal.Add("d", At(20000503, 14000000), At(20000503, 15000000));
  EXPECT_EQ(live.listener->Lists().back()[0].type, 2);
  EXPECT_EQ(live.listener->Errors(), std::vector<std::string>{});
}

TEST_F(BusyDaysTest, AHiddenTitleMarksNoDayAndARenameRetitles) {
  struct HidingAccess : ForwardingAccess {
    using ForwardingAccess::ForwardingAccess;
    void GetProperties(const CxContainerObject* r, CxPropertyNameList& n, CxPropertyValueList& v) const override {
      // The inner access has to fill the values first; blanking before that would have nothing to
      // act on.
      rInner.GetProperties(r, n, v);
      // Looks at the stored title, not the returned one, so hiding stops as soon as the event is
      // renamed.
      if (static_cast<const CxEvent*>(r)->aTitle.equalsAscii("secret"))
        if (CxAny* title = v.GetValue(U("Title"))) *title = CxAny();  // blanked as a restrictor does
    }
  };
  HidingAccess access(aCal.Events());
  CxEvent* e = aCal.Add("secret", At(20000503, 9000000), At(20000503, 10000000));
  auto live = Start(Window(20000501, 20000510), &access);
  EXPECT_TRUE(live.listener->Model().empty());
  // The dates stay the same; the title becoming readable is alone enough to make the day appear.
  aCal.Update(e, {{"Title", US("open")}});
  ASSERT_EQ(live.listener->Model().count("20000503"), 1u);
  EXPECT_EQ(Texts(live.listener->Model().at("20000503").at("Titles")), std::vector<std::string>{"open"});
  // The old title has to be replaced, not joined by the new one, so the list still has one entry.
  aCal.Update(e, {{"Title", US("renamed")}});
  EXPECT_EQ(Texts(live.listener->Model().at("20000503").at("Titles")), std::vector<std::string>{"renamed"});
  EXPECT_EQ(live.listener->Errors(), std::vector<std::string>{});
}

TEST_F(BusyDaysTest, TheDayCountSaturates) {
  aCal.Add("far", At(20000503, 9000000), At(20000503, 10000000));
  // Only an upper bound: the window starts in year 0, more than 65535 days
  // before 2000; the count stops at 65535 and 2000 lies beyond the table.
  CxBusyDaysQuery q(aCal.Utc(), &aCal.Zones(), &aCal.Events(), CxPropertyNameList(),
                    EvQuery(2, {EvCond("EndDate", kBefore, DT(20000601))}));
  // 65535 days are about 179 years, while 2000 is some 730000 days from the window's start. A
  // count cut to 16 bits would wrap to an arbitrary smaller number instead.
  EXPECT_EQ(q.GetDayCount(), 65535);
  ChangeList list;
  q.StartQuery(list);
  // The event meets the query's condition, yet its day has no place in the table and must be
  // dropped without a row.
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(BusyDaysTest, TheLiveDaysEqualDaysFoldedFromScratchAfterEveryChange) {
  // The fixed seed lets a failing step be reproduced by running the test again.
  std::mt19937 rng(7);
  // Yields 0 to n - 1; n must not be 0, which is why an empty event list forces an add below.
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  const CxPropertySetQuery query = Window(20000505, 20000525);
  // Started on an empty calendar, so all later days reach the model through change lists alone.
  auto live = Start(query);
  std::vector<CxEvent*> events;
  const char* titles[] = {"a", "b", "c"};
  for (int step = 0; step < 200; ++step) {
    // Out of six values, 0 and 1 add, 2 removes and 3 to 5 update, so the calendar tends to grow.
    const int action = events.empty() ? 0 : pick(6);
    if (action <= 1) {
      // Days 1 to 28 May fall on both sides of the window, which runs from the 5th to the 25th.
      const DateTime s = At(20000501 + pick(28), pick(3) == 0 ? 0 : pick(24) * 1000000);
      // A third of the lengths are 0, 24 or 48 hours; from a midnight start these reach the
      // no-length and midnight-end cases.
      const DateTime e = s + Time(static_cast<uint32_t>(pick(3) == 0 ? 24 * pick(3) : pick(60)), 0);
      events.push_back(pick(2) ? aCal.Add(titles[pick(3)], s, e, {{"Recurrences", Rules({Daily(1 + pick(4))})}})
                               : aCal.Add(titles[pick(3)], s, e));
    } else if (action == 2) {
      aCal.RemoveAt(events, pick(int(events.size())));
    } else {
      CxEvent* e = events[pick(int(events.size()))];
      switch (pick(4)) {
        case 0: aCal.Update(e, {{"Title", US(titles[pick(3)])}}); break;
        // Moves one end only, so the event can grow, shrink or end before it starts; the next case
        // does the same with a midnight end.
        case 1: aCal.Update(e, {{"StartDate", DT(20000501 + pick(28), 9000000)}}); break;
        case 2: aCal.Update(e, {{"EndDate", DT(20000501 + pick(28), 0)}}); break;
        // The empty rule list turns a recurring event back into a single one, which must withdraw
        // its other days.
        default: aCal.Update(e, {{"Recurrences", pick(2) ? Rules({Daily(1 + pick(3))}) : Rules({})}}); break;
      }
    }
    // Compared after each step, and fatal, so the reported step is the first change that made the
    // two differ.
    ASSERT_EQ(DaysOf(live.listener->Model()), Oracle(query)) << "step " << step;
  }
  EXPECT_EQ(live.listener->Errors(), std::vector<std::string>{});
}

}  // namespace
