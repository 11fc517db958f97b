// Occurrence queries beside concurrent writers: threads create, move,
// retitle and remove single and recurring events while recurring-events,
// busy-days and busy-range queries are opened; afterwards each query's
// result as its listener built it must equal a fresh query's.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "../objectmodel/support/store.h"
#include "access/busydaysquery.h"
#include "access/busyrangequery.h"
#include "access/recurrenteventsquery.h"
#include "support/calendar.h"

using namespace cxtest;

namespace {

using ChangeList = CxMappedPropertyList<CxPropertySetUpdate>;

// Shared base of these tests: threads write to the one calendar while queries watch it, and what a
// query's listener has built up is compared with a query started after the writers have stopped.
class OccurrenceQueryOracle : public ::testing::Test {
 protected:
  TempStore aStore;
  Calendar aCal{aStore.Open()};
  // Events count if they end after 5 May and start before 20 May 2000. Write() puts starts on 1 to
  // 25 May, so its moves also carry events into and out of the window.
  const CxPropertySetQuery aWindow =
      EvQuery(2, {EvCond("EndDate", kAfter, DT(20000505)), EvCond("StartDate", kBefore, DT(20000520))});

  // Each call changes or removes only events it created itself, kept in `mine`, so threads running
  // it side by side never touch an event another one has removed. The seed fixes the sequence of
  // random draws per thread, not how the threads interleave.
  void Write(unsigned seed, int operations) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % n); };
    std::vector<CxEvent*> mine;
    for (int i = 0; i < operations; ++i) {
      // 0 and 1 create, 2 removes, 3 retitles, 4 and 5 move. An empty `mine` forces a creation,
      // which also keeps pick(0), a modulo by zero, out of the branches below.
      const int action = mine.empty() ? 0 : pick(6);
      // Plain addition on the yyyymmdd number works because 20000501 + 24 is still 25 May. Hours
      // run from 8 to 17: a draw of 3 gives 11000000, 11:00.
      const DateTime s = At(20000501 + pick(25), (8 + pick(10)) * 1000000);
      if (action <= 1) {
        // Both lists are named because an initializer_list only points to its elements: the
        // conditional below copies the pointer, and the elements live as long as these variables.
        std::initializer_list<std::pair<const char*, CxAny>> rec = {{"Recurrences", Rules({Daily(1 + pick(3))})},
                                                                   {"BusyType", U16(uint16_t(2 + pick(2)))}};
        std::initializer_list<std::pair<const char*, CxAny>> single = {{"BusyType", U16(uint16_t(2 + pick(2)))}};
        mine.push_back(aCal.Add("e", s, s + Time(1 + pick(3), 0), pick(3) == 0 ? rec : single));
      } else if (action == 2) {
        aCal.RemoveAt(mine, pick(int(mine.size())));
      } else if (action == 3) {
        aCal.Update(mine[pick(int(mine.size()))], {{"Title", US(pick(2) ? "x" : "y")}});
      } else {
        // The end is fixed at 20:00 on the day of the new start. The latest start is 17:00, so a
        // move never puts the end before the start.
        aCal.Update(mine[pick(int(mine.size()))],
                    {{"StartDate", CxAny(&s, DateTime_GetPropertyType())}, {"EndDate", DT(s.GetDate(), 20000000)}});
      }
    }
  }

  template <class Q>
  LiveQuery<Q> Open(std::initializer_list<const char*> names) {
    return StartLive<Q>(aCal.Utc(), &aCal.Zones(), &aCal.Events(), EvNames(names), aWindow);
  }
  template <class Q>
  Result Fresh(std::initializer_list<const char*> names) {
    Q q(aCal.Utc(), &aCal.Zones(), &aCal.Events(), EvNames(names), aWindow);
    ChangeList list;
    q.StartQuery(list);
    return Collect(list);
  }
};

TEST_F(OccurrenceQueryOracle, LiveResultsEqualFreshQueriesAfterConcurrentWrites) {
  // Gives the first queries a filled calendar to read before any thread runs.
  Write(1, 60);
  std::vector<LiveQuery<CxRecurrentEventsQuery>> recurring;
  std::vector<LiveQuery<CxBusyDaysQuery>> days;
  std::vector<LiveQuery<CxBusyRangeQuery>> ranges;
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < 3; ++w)
    threads.emplace_back([&, w] {
      Write(10 + w, 150);
      ++done;
    });
  // Only this thread fills the three vectors and the main thread reads them after the join, so
  // they need no lock. It stops when all three writers are done or after 30 rounds.
  threads.emplace_back([&] {
    for (int i = 0; done < 3 && i < 30; ++i) {
      recurring.push_back(Open<CxRecurrentEventsQuery>({"Title", "StartDate", "EndDate"}));
      days.push_back(Open<CxBusyDaysQuery>({}));
      ranges.push_back(Open<CxBusyRangeQuery>({}));
    }
  });
  for (std::thread& t : threads) t.join();

  const Result freshRecurring = Fresh<CxRecurrentEventsQuery>({"Title", "StartDate", "EndDate"});
  const Result freshRanges = Fresh<CxBusyRangeQuery>({});
  const Result freshDays = Fresh<CxBusyDaysQuery>({"Uid"});
  // Without this check the loops below would pass without comparing anything.
  ASSERT_FALSE(recurring.empty());
  for (const auto& [q, listener] : recurring) {
    EXPECT_TRUE(listener->Errors().empty());
    EXPECT_EQ(Diff(freshRecurring, listener->Model()), "");
  }
  for (const auto& [q, listener] : ranges) {
    EXPECT_TRUE(listener->Errors().empty());
    EXPECT_EQ(Diff(freshRanges, listener->Model()), "");
  }
  for (const auto& [q, listener] : days) {
    EXPECT_TRUE(listener->Errors().empty());
    std::vector<std::string> a, b;
    for (const auto& [uid, v] : freshDays) a.push_back(uid);
    for (const auto& [uid, v] : listener->Model()) b.push_back(uid);
    EXPECT_EQ(a, b);  // the same busy days (titles may come in another order)
  }
}

// Holds the first read after Arm() for a while, and tells that it began.
class HoldingAccess : public ForwardingAccess {
 public:
  using ForwardingAccess::ForwardingAccess;
  void Arm() { bArmed = true; }
  bool Held() const { return bHeld; }
  void GetProperties(const CxContainerObject* r, CxPropertyNameList& n, CxPropertyValueList& v) const override {
    // The exchange clears the flag in the same step that reads it, so exactly one read is held
    // even if several arrive together.
    if (bArmed.exchange(false)) {
      // Set before the sleep, so a thread polling Held() learns of the read while it is still
      // under way.
      bHeld = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    rInner.GetProperties(r, n, v);
  }

 private:
  mutable std::atomic<bool> bArmed{false}, bHeld{false};
};

// A folding query destroyed while a change is on its way through its
// recurring-events query waits for that change: its own tables are gone only
// once no change can reach them.
TEST_F(OccurrenceQueryOracle, AFoldingQueryDestroyedWhileAChangeReachesIt) {
  CxEvent* event = aCal.Add("e", At(20000510, 10000000), At(20000510, 11000000));
  auto destroyDuringChange = [&](auto live, HoldingAccess& access, int hour) {
    // Armed only now, after the query has started, so that its initial reads do not use up the one
    // hold.
    access.Arm();
    const DateTime s = At(20000510, hour * 1000000);
    std::thread writer([&] {
      aCal.Update(event, {{"StartDate", CxAny(&s, DateTime_GetPropertyType())}, {"EndDate", DT(20000510, 20000000)}});
    });
    // Waits up to about five seconds (5000 times 1 ms) for the writer to get into the held read.
    // Destroying the query earlier would miss the overlap under test.
    for (int i = 0; i < 5000 && !access.Held(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(access.Held());
    live.query.reset();
    writer.join();
  };
  // One access per query, since bHeld is never set back and would end the second wait at once.
  HoldingAccess forDays(aCal.Events()), forRanges(aCal.Events());
  destroyDuringChange(StartLive<CxBusyDaysQuery>(aCal.Utc(), &aCal.Zones(), &forDays, EvNames({}), aWindow), forDays, 9);
  destroyDuringChange(StartLive<CxBusyRangeQuery>(aCal.Utc(), &aCal.Zones(), &forRanges, EvNames({}), aWindow),
                      forRanges, 8);
}

TEST_F(OccurrenceQueryOracle, ZoneChangesBesideWritersLeaveTheResultOfAFreshQuery) {
  Write(2, 40);
  auto live = Open<CxRecurrentEventsQuery>({"Title", "StartDate", "EndDate"});
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < 2; ++w)
    threads.emplace_back([&, w] {
      Write(20 + w, 100);
      ++done;
    });
  // Switches between UTC (even rounds) and East (odd rounds) while the writers run, so changes and
  // zone switches meet in varying order.
  for (int i = 0; done < 2 && i < 200; ++i) live.query->SetTimeZone(i % 2 ? aCal.East() : aCal.Utc());
  for (std::thread& t : threads) t.join();
  // The loop may stop on either zone. This last switch, made with no writer left, settles on the
  // zone the fresh query uses.
  live.query->SetTimeZone(aCal.East());

  CxRecurrentEventsQuery fresh(aCal.East(), &aCal.Zones(), &aCal.Events(), EvNames({"Title", "StartDate", "EndDate"}),
                               aWindow);
  ChangeList list;
  fresh.StartQuery(list);
  EXPECT_TRUE(live.listener->Errors().empty());
  EXPECT_EQ(Diff(Collect(list), live.listener->Model()), "");
}

}  // namespace
