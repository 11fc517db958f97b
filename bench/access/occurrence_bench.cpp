// Occurrence queries over one owner's calendar of 1,000 recurring events (20
// kinds of rule, 50 events each, one hour long, from December 2025), side by
// side with python-dateutil expanding the same rules over the same windows.
//
// BM_RecurringYear: a recurring-events query over 2026 (rows with title and
// dates, handed on as an owning query receives them: one change list holds
// at most 65535 rows). BM_BusyRangesMonth: the busy ranges of June 2026. Both
// report occurrences per second (items_per_second), dateutil's rate
// ("dateutil_per_s": rruleset.between over the same rules and window, summed
// over the 1,000 events) and the ratio ("vs_dateutil": how many times faster,
// over wall-clock time). Without python3-dateutil the ratio is left out.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../tests/datamodel/support/dateutil_oracle.h"
#include "access/busyrangequery.h"
#include "access/eventlistener.h"
#include "access/recurrenteventsquery.h"
#include "datamodel/event.h"
#include "datamodel/recurrence.h"
#include "datamodel/timezone.h"
#include "datamodel/timezoneinfo.h"
#include "hpf/storefile.h"
#include "objectmodel/conditions.h"
#include "objectmodel/objectcontainer.h"

namespace {

// Kinds() aborts unless it yields exactly this many rules, so adding a rule there means raising
// this too, and the event count (20 × 50 = 1,000) moves with it.
constexpr int kKinds = 20;
constexpr int kPerKind = 50;
using ChangeList = CxMappedPropertyList<CxPropertySetUpdate>;

// Dates are packed as yyyymmdd and times as the hour times 1,000,000, so At(20251201, 7000000) is
// 07:00 on 1 December 2025 and At(10101) is the first day of year 1.
DateTime At(uint32_t date, int32_t time = 0) { return DateTime(Date(date), Time(time)); }
kbu::OUString U(const char* s) { return kbu::OUString::fromUtf8(s); }
CxAny Any(const DateTime& d) { return CxAny(&d, DateTime_GetPropertyType()); }

// Both the stored events and dateutil's input are built from this list, so the two sides expand
// the same rules. A rule's index also picks its start day through SeriesStart.
std::vector<CxRecurrenceRule> Kinds() {
  std::vector<CxRecurrenceRule> kinds;
  // Each rule starts from a default CxRecurrenceRule, so the edits set only what differs; a rule
  // without nType stays daily.
  auto add = [&](auto&& edit) {
    CxRecurrenceRule r;
    edit(r);
    kinds.push_back(r);
  };
  for (uint16_t f : {1, 2, 3}) add([f](CxRecurrenceRule& r) { r.nFrequency = f; });
  add([](CxRecurrenceRule& r) { r.bOnlyWeekDays = true; });
  // Weekdays count from 1 for Monday to 7 for Sunday, so {6, 7} is the weekend and {1, 3, 5} is
  // Monday, Wednesday and Friday.
  const std::vector<std::vector<uint16_t>> weekly = {{1}, {2, 4}, {1, 3, 5}, {1, 2, 3, 4, 5}, {6, 7}, {3}};
  for (const auto& days : weekly)
    add([&](CxRecurrenceRule& r) {
      r.nType = CxRecurWeekly;
      r.aWeekDays = days;
    });
  add([](CxRecurrenceRule& r) {
    r.nType = CxRecurWeekly;
    r.nFrequency = 2;
    r.aWeekDays = {1, 4};
  });
  // Day 28 exists in every month, so none of these three rules meets a month that lacks its day.
  for (uint16_t d : {1, 15, 28})
    add([d](CxRecurrenceRule& r) {
      r.nType = CxRecurMonthly;
      r.nDayOfMonth = d;
    });
  // Second Tuesday of the month: in June 2026, which begins on a Monday, that is the 9th.
  add([](CxRecurrenceRule& r) {
    r.nType = CxRecurMonthly;
    r.bByWeekDay = true;
    r.nWeekDay = 2;
    r.nWeekNumber = 2;
  });
  // Week number 5 stands for the last such weekday, even in a month with only four: June 2026 has
  // Fridays on the 5th, 12th, 19th and 26th, and the 26th is meant.
  add([](CxRecurrenceRule& r) {
    r.nType = CxRecurMonthly;
    r.bByWeekDay = true;
    r.nWeekDay = 5;
    r.nWeekNumber = 5;
  });
  add([](CxRecurrenceRule& r) {
    r.nType = CxRecurYearly;
    r.nMonth = 6;
    r.nDayOfMonth = 3;
  });
  // Last Sunday of October, 25 October in 2026. It falls outside the June window, so the month
  // query also meets events that contribute nothing.
  add([](CxRecurrenceRule& r) {
    r.nType = CxRecurYearly;
    r.bByWeekDay = true;
    r.nMonth = 10;
    r.nWeekDay = 7;
    r.nWeekNumber = 5;
  });
  // Both exceptions lie in the year window, leaving 365 - 2 = 363 occurrences per event there; the
  // June window is untouched by them.
  add([](CxRecurrenceRule& r) {
    r.nFrequency = 1;
    r.aExceptions = {Date(20260101), Date(20261225)};
  });
  // The end date is the last day of the month window, so this series runs through June but stops
  // halfway through the year window.
  add([](CxRecurrenceRule& r) {
    r.nType = CxRecurWeekly;
    r.aWeekDays = {2};
    r.aEndDate = Date(20260630);
  });
  // The loops index the list up to kKinds: a shorter list would be read past its end, and surplus
  // rules would be silently left out.
  if (kinds.size() != static_cast<size_t>(kKinds)) std::abort();
  return kinds;
}

// The remainders keep the day within 1 to 28 and the hour within 7 to 18, so a one-hour event ends
// by 19:00 and never crosses midnight. Kind 19, n 13 starts on 20 December at 08:00.
DateTime SeriesStart(int kind, int n) { return At(20251201 + kind % 28, (7 + n % 12) * 1000000); }

// One owner's events in a scratch store, removed at exit.
class Calendar {
 public:
  Calendar() {
    // The process id keeps two runs at the same time out of each other's directory.
    aDir = std::filesystem::temp_directory_path() / ("cx_occurrence_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(aDir);
    xFile = new HpfStoreFile;
    xFile->initialize((aDir / "bench.store").string(), hpf::kModeReadWrite, 1024);
    HpfStoreDirectoryRef zones, events;
    xFile->getRootDirectory()->createDirectory(zones, kbu::OUString(), U("zones"), hpf::kModeReadWrite);
    xFile->getRootDirectory()->createDirectory(events, kbu::OUString(), U("events"), hpf::kModeReadWrite);
    pZones = std::make_unique<CxObjectContainer>(U("TimeZones"), zones, CxTimeZone::StaticGetClass());
    pEvents = std::make_unique<CxObjectContainer>(U("Events"), events, CxEvent::StaticGetClass());
    CxPropertyList<CxTimeZoneInfo> infos;
    // A single period from year 1 covers every date used here, and it has no recurrences of its
    // own.
    infos.Append()->aStartDate = At(10101);
    CxPropertyValueList zone;
    const kbu::OUString uid = U("UTC");
    zone.AddValue(U("Uid"), CxAny(&uid, UString_GetPropertyType()));
    zone.AddValue(U("TimeZoneInfos"), CxAny(&infos, CxTimeZoneInfo::StaticGetClass().GetListPropertyType()));
    pZones->TranslatePropertyValues(zone);
    // The cast holds because pZones was created with CxTimeZone's class. The zone is stored before
    // the events because they refer to it by its uid.
    pUtc = static_cast<CxTimeZone*>(pZones->CreateRecord(zone));
    const std::vector<CxRecurrenceRule> kinds = Kinds();
    for (int k = 0; k < kKinds; ++k)
      for (int n = 0; n < kPerKind; ++n) {
        CxPropertyList<CxRecurrence> rules;
        rules.Append()->SetRule(kinds[k]);
        const DateTime start = SeriesStart(k, n), end = start + Time(1, 0);
        const kbu::OUString title = U("event"), utc = U("UTC");
        CxPropertyValueList v;
        v.AddValue(U("Title"), CxAny(&title, UString_GetPropertyType()));
        v.AddValue(U("TimeZoneUid"), CxAny(&utc, UString_GetPropertyType()));
        v.AddValue(U("StartDate"), Any(start));
        v.AddValue(U("EndDate"), Any(end));
        v.AddValue(U("Recurrences"), CxAny(&rules, CxRecurrence::StaticGetClass().GetListPropertyType()));
        pEvents->TranslatePropertyValues(v);
        pEvents->CreateRecord(v);
      }
  }
  // The containers go before the store file they were opened on, and the directory goes last. The
  // error_code overload keeps a failed removal from throwing out of the destructor.
  ~Calendar() {
    pEvents.reset();
    pZones.reset();
    xFile.clear();
    std::error_code ec;
    std::filesystem::remove_all(aDir, ec);
  }
  CxObjectContainer& Events() { return *pEvents; }
  CxObjectContainer& Zones() { return *pZones; }
  CxTimeZone* Utc() const { return pUtc; }

 private:
  std::filesystem::path aDir;
  HpfStoreFileRef xFile;
  std::unique_ptr<CxObjectContainer> pZones, pEvents;
  CxTimeZone* pUtc = nullptr;
};

// Built on the first call and shared by both benchmarks. They call it before starting their
// clocks, so creating the events is not timed.
Calendar& Cal() {
  static Calendar calendar;
  return calendar;
}

// Selects events that overlap the half-open window: end > from and not (start >= to). One ending
// exactly at from, or starting exactly at to, is left out.
CxPropertySetQuery Window(const DateTime& from, const DateTime& to) {
  CxPropertySetQuery q;
  q.nType = CxQueryAllMode;
  // The braced list needs both tuples to have the same type, hence the cast on the combined
  // operator.
  for (auto [name, op, at] : {std::tuple{"EndDate", CxOpGreater, from},
                              std::tuple{"StartDate", static_cast<unsigned short>(CxOpNegate | CxOpGreaterEqual), to}}) {
    CxPropertyQuery* c = q.aQuery.Append();
    c->aPropertyName = U(name);
    c->nOperator = op;
    c->aValue = Any(at);
  }
  Cal().Events().TranslatePropertyQueries(q.aQuery);
  return q;
}

CxPropertyNameList Names(std::initializer_list<const char*> names) {
  CxPropertyNameList list;
  for (const char* n : names) list.Append()->aPropertyName = U(n);
  Cal().Events().TranslatePropertyNames(list);
  return list;
}

const DateTime kYearFrom = At(20260101), kYearTo = At(20270101);
const DateTime kMonthFrom = At(20260601), kMonthTo = At(20260701);

// dateutil's occurrences per second over the 1,000 events for each window:
// the time per call of every kind summed, as the query expands every event.
std::map<std::string, double> DateutilRates() {
  const std::vector<CxRecurrenceRule> kinds = Kinds();
  std::map<std::string, double> rates;
  for (const auto& [name, from, to] : {std::tuple{"year", kYearFrom, kYearTo}, std::tuple{"month", kMonthFrom, kMonthTo}}) {
    std::string in;
    // One series per kind is enough, since the 50 events of a kind differ only in their starting
    // hour. The end passed on is one step before to, which keeps out an occurrence starting
    // exactly at to, as Window does.
    for (int k = 0; k < kKinds; ++k)
      in += cxtest::RuleLine(k, kinds[k], SeriesStart(k, 0)) + "W " + std::to_string(k) + " " +
            cxtest::DateTimeText(from) + " " + cxtest::DateTimeText(to - Time(0, 0, 0, 1)) + "\n";
    std::string output;
    // A failure in either window drops the rates of both, so neither benchmark shows a ratio.
    if (!cxtest::RunDateutil("bench", in, output)) {
      std::fprintf(stderr, "no comparison with dateutil: %s\n", output.c_str());
      return {};
    }
    std::istringstream lines(output);
    std::string kind, id;
    double perSecond = 0, calls = 0, occurrences = 0, seconds = 0;
    while (lines >> kind >> id >> perSecond >> calls)
      if (kind == "B" && calls > 0) {
        // Dividing occurrences per second by calls per second gives occurrences per call, and 1 /
        // calls is the time of one call. Summing both before dividing weights slow kinds properly:
        // 10 occurrences in 1 ms and 365 in 10 ms give 375 / 0.011, about 34,000 per second, not
        // the mean of the two rates.
        occurrences += perSecond / calls;
        seconds += 1 / calls;
      }
    if (seconds > 0) rates[name] = occurrences / seconds;
  }
  return rates;
}

// Python runs once, on the first call, and the result is kept. The benchmarks call this before
// reading the clock, or the script's run would count as query time.
const std::map<std::string, double>& Theirs() {
  static const std::map<std::string, double> rates = DateutilRates();
  return rates;
}

// Takes the totals over all iterations, not the figures of one. The ratio uses the caller's
// wall-clock seconds because the library bases items_per_second on CPU time by default.
void Compare(benchmark::State& state, double produced, double seconds, const char* window) {
  state.SetItemsProcessed(static_cast<int64_t>(produced));
  const auto it = Theirs().find(window);
  if (it == Theirs().end() || seconds <= 0) return;
  state.counters["dateutil_per_s"] = it->second;
  state.counters["vs_dateutil"] = produced / seconds / it->second;
}

// Counts the rows the query hands to an owning query (a change list holds
// at most 65535 rows, fewer than a year of these events gives).
class Counter : public ICxEventListener {
 public:
  void EventInserted(CxEvent*, const kbu::OUString&, const CxPropertyValueList& values) override {
    nRows += values.Count() > 0;
  }
  void EventRemoved(CxEvent*, const kbu::OUString&) override {}
  void EventModified(CxEvent*, const kbu::OUString&, const CxPropertyValueList&) override {}
  uint64_t nRows = 0;
};

void BM_RecurringYear(benchmark::State& state) {
  Calendar& cal = Cal();
  Theirs();
  const CxPropertySetQuery query = Window(kYearFrom, kYearTo);
  double produced = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // The query object and its translated names are made anew in each iteration and are part of
    // the measured time; the window is translated once, outside the loop.
    CxRecurrentEventsQuery q(cal.Utc(), &cal.Zones(), &cal.Events(), Names({"Title", "StartDate", "EndDate"}), query);
    Counter counter;
    // Must be set before StartQuery, as the count is read right after that call returns.
    q.SetEventListener(&counter);
    ChangeList list;
    q.StartQuery(list);
    state.counters["occurrences"] = static_cast<double>(counter.nRows);
    produced += static_cast<double>(counter.nRows);
  }
  Compare(state, produced, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), "year");
}
BENCHMARK(BM_RecurringYear)->Unit(benchmark::kMillisecond);

// Counts the occurrences that reach the busy-range query.
uint32_t OccurrencesIn(const DateTime& from, const DateTime& to) {
  // A change list is enough for a month: no kind occurs more than once a day, so there are at most
  // 20 × 50 × 30 = 30,000 rows.
  Calendar& cal = Cal();
  CxRecurrentEventsQuery q(cal.Utc(), &cal.Zones(), &cal.Events(), Names({"StartDate"}), Window(from, to));
  ChangeList list;
  q.StartQuery(list);
  return list.Count();
}

void BM_BusyRangesMonth(benchmark::State& state) {
  Calendar& cal = Cal();
  Theirs();
  const CxPropertySetQuery query = Window(kMonthFrom, kMonthTo);
  // Counted once ahead of the clock, because the list of the timed query holds busy ranges rather
  // than occurrences. Each iteration is then credited with this fixed number.
  const double occurrences = OccurrencesIn(kMonthFrom, kMonthTo);
  double produced = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    CxBusyRangeQuery q(cal.Utc(), &cal.Zones(), &cal.Events(), CxPropertyNameList(), query);
    ChangeList list;
    q.StartQuery(list);
    state.counters["rows"] = static_cast<double>(list.Count());
    produced += occurrences;
  }
  state.counters["occurrences"] = occurrences;
  Compare(state, produced, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), "month");
}
BENCHMARK(BM_BusyRangesMonth)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
