// Recurrence expansion and time-zone conversion, side by side with
// python-dateutil on the same rules and windows.
//
// Before the benchmarks run, tests/datamodel/dateutil_oracle.py times
// rruleset.between over every case and dateutil.tz conversions once (python3
// with python-dateutil; about half a minute, most of it dateutil walking
// daily and weekly series from year 1 day by day). Each benchmark reports its
// own rate (items_per_second: occurrences or conversions), dateutil's rate
// ("dateutil_per_s") and the ratio of the two ("vs_dateutil": how many times
// faster, over wall-clock time of the loop). Without python the ratio
// counters are left out.
//
// Cases: daily, weekly (Monday, Wednesday, Friday), monthly (day 3) and
// yearly (3 June) rules over windows of one week, one year and ten years
// from 2026, for series that started in December 2025 and in year 1; the
// cost must not depend on the series' age. BM_Expand runs the prepared rule
// into a vector; BM_ExpandRecord runs a stored CxRecurrence into a record's
// list, as the queries do. BM_Zone converts through a zone of plain periods,
// BM_ZoneRecord through a CxTimeZone record (Central European Time: two
// periods with yearly rules from year 1) at instants spread over 1970-2037.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../../tests/datamodel/support/dateutil_oracle.h"
#include "datamodel/recurrence.h"
#include "datamodel/recurrencepattern.h"
#include "datamodel/timezone.h"
#include "datamodel/zoneperiods.h"

namespace {

DateTime At(uint32_t date, int32_t time = 0) { return DateTime(Date(date), Time(time)); }

struct Case {
  std::string name;
  CxRecurrenceRule rule;
  DateTime start, from, to;
};

std::vector<Case> Cases() {
  CxRecurrenceRule daily, weekly, monthly, yearly;
  weekly.nType = CxRecurWeekly;
  weekly.aWeekDays = {1, 3, 5};
  monthly.nType = CxRecurMonthly;
  monthly.nDayOfMonth = 3;
  yearly.nType = CxRecurYearly;
  yearly.nDayOfMonth = 3;
  yearly.nMonth = 6;
  const std::pair<const char*, CxRecurrenceRule> rules[] = {
      {"daily", daily}, {"weekly", weekly}, {"monthly", monthly}, {"yearly", yearly}};
  const std::pair<const char*, std::pair<DateTime, DateTime>> windows[] = {
      {"week", {At(20260601), At(20260607, 24000000)}},
      {"year", {At(20260101), At(20261231, 24000000)}},
      {"10years", {At(20260101), At(20351231, 24000000)}}};
  const std::pair<const char*, DateTime> starts[] = {{"recent", At(20251201, 9000000)},
                                                     {"year1", At(10101, 9000000)}};
  std::vector<Case> cases;
  for (const auto& [rn, rule] : rules)
    for (const auto& [wn, window] : windows)
      for (const auto& [sn, start] : starts)
        cases.push_back({std::string(rn) + "/" + wn + "/" + sn, rule, start, window.first, window.second});
  return cases;
}

// Central European time: standard and daylight periods with their EU rules.
CxZoneRules CentralEurope() {
  auto last = [](uint16_t month) {
    CxRecurrenceRule r;
    r.nType = CxRecurYearly;
    r.bByWeekDay = true;
    r.nMonth = month;
    r.nWeekDay = 7;
    r.nWeekNumber = 5;
    return r;
  };
  return CxZoneRules({{At(10101, 2000000), 3600, last(10)}, {At(10101, 3000000), 7200, last(3)}});
}
const char kPosixZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr int kInstants = 4096;

// dateutil's rates by case name ("zone/from_utc", "zone/to_utc" for the zone).
std::map<std::string, double> DateutilRates(const std::vector<Case>& cases) {
  std::string input;
  for (size_t i = 0; i < cases.size(); ++i) {
    input += cxtest::RuleLine(static_cast<int>(i), cases[i].rule, cases[i].start);
    input += "W " + std::to_string(i) + " " + cxtest::DateTimeText(cases[i].from) + " " +
             cxtest::DateTimeText(cases[i].to) + "\n";
  }
  input += std::string("Z zone ") + kPosixZone + " " + std::to_string(kInstants * 16) + "\n";
  std::map<std::string, double> rates;
  std::string output;
  if (!cxtest::RunDateutil("bench", input, output)) {
    std::fprintf(stderr, "no comparison with dateutil: %s\n", output.c_str());
    return rates;
  }
  std::istringstream lines(output);
  std::string kind, id;
  double a = 0, b = 0;
  while (lines >> kind >> id >> a >> b) {
    if (kind == "B") rates[cases.at(std::stoul(id)).name] = a;
    if (kind == "Z") rates["zone/from_utc"] = a, rates["zone/to_utc"] = b;
  }
  return rates;
}

// Times the benchmark loop itself, for the ratio.
class Stopwatch {
 public:
  double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - aStart).count(); }

 private:
  std::chrono::steady_clock::time_point aStart = std::chrono::steady_clock::now();
};

void Compare(benchmark::State& state, double produced, double seconds, double theirs) {
  state.SetItemsProcessed(static_cast<int64_t>(produced));
  if (theirs <= 0 || seconds <= 0) return;
  state.counters["dateutil_per_s"] = theirs;
  state.counters["vs_dateutil"] = produced / seconds / theirs;
}

void Expand(benchmark::State& state, const Case& c, double theirs) {
  std::vector<DateTime> list;
  list.reserve(4096);
  double produced = 0;
  const Stopwatch watch;
  for (auto _ : state) {
    list.clear();
    // Prepared per call, as a stored rule is.
    CxRecurrencePattern(c.rule).ProduceInstances(c.start, c.from, c.to, list, 65535);
    produced += static_cast<double>(list.size());
    benchmark::DoNotOptimize(list.data());
  }
  const double seconds = watch.Seconds();
  state.counters["occurrences"] = static_cast<double>(list.size());
  Compare(state, produced, seconds, theirs);
}

// The same expansion through a stored rule into a record's list (one heap
// entry per occurrence), as the queries run it.
void ExpandRecord(benchmark::State& state, const Case& c, double theirs) {
  CxRecurrence rule;
  rule.SetRule(c.rule);
  CxPropertyList<DateTime> list;
  double produced = 0;
  const Stopwatch watch;
  for (auto _ : state) {
    list.Clear();
    rule.ProduceInstances(c.start, c.from, c.to, list, 65535);
    produced += list.Count();
  }
  Compare(state, produced, watch.Seconds(), theirs);
}

std::vector<DateTime> Instants() {
  std::vector<DateTime> instants;
  const int64_t first = Date(1, 1, 1970).GetDayNumber(), days = Date(1, 1, 2037).GetDayNumber() - first;
  for (int i = 0; i < kInstants; ++i)
    instants.push_back(DateTime::MakeDateTimeFromSec(Date::FromDayNumber(first), days * 86400 / kInstants * i));
  return instants;
}

// The zone as a record: its periods and rules are read on every conversion.
CxTimeZone CentralEuropeRecord() {
  CxTimeZone z;
  for (const auto& [offset, month, hour] : {std::tuple{3600, 10, 2}, std::tuple{7200, 3, 3}}) {
    CxTimeZoneInfo* info = z.aTimeZoneInfos.Append();
    info->aStartDate = At(10101, hour * 1000000);
    info->aOffset = CxDuration(offset);
    CxRecurrence* r = info->aStartRecurrences.Append();
    r->nType = CxRecurYearly;
    r->bByWeekDay = 1;
    r->nMonth = static_cast<unsigned short>(month);
    r->nWeekDay = 7;
    r->nWeekNumber = 5;
  }
  return z;
}

template <class Zone>
void Convert(benchmark::State& state, const Zone& zone, bool fromUtc, double theirs) {
  const std::vector<DateTime> instants = Instants();
  double converted = 0;
  const Stopwatch watch;
  for (auto _ : state) {
    for (DateTime t : instants) {
      fromUtc ? zone.ConvertFromUTC(t) : zone.ConvertToUTC(t);
      benchmark::DoNotOptimize(t);
    }
    converted += kInstants;
  }
  Compare(state, converted, watch.Seconds(), theirs);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  static const std::vector<Case> cases = Cases();
  const std::map<std::string, double> rates = DateutilRates(cases);
  auto rate = [&](const std::string& name) {
    auto it = rates.find(name);
    return it == rates.end() ? 0.0 : it->second;
  };
  for (const Case& c : cases) benchmark::RegisterBenchmark(("BM_Expand/" + c.name).c_str(), Expand, c, rate(c.name));
  for (const Case& c : cases)
    if (c.name.find("/year/") != std::string::npos)
      benchmark::RegisterBenchmark(("BM_ExpandRecord/" + c.name).c_str(), ExpandRecord, c, rate(c.name));
  static const CxZoneRules plain = CentralEurope();
  static const CxTimeZone record = CentralEuropeRecord();
  benchmark::RegisterBenchmark("BM_Zone/from_utc", Convert<CxZoneRules>, plain, true, rate("zone/from_utc"));
  benchmark::RegisterBenchmark("BM_Zone/to_utc", Convert<CxZoneRules>, plain, false, rate("zone/to_utc"));
  benchmark::RegisterBenchmark("BM_ZoneRecord/from_utc", Convert<CxTimeZone>, record, true, rate("zone/from_utc"));
  benchmark::RegisterBenchmark("BM_ZoneRecord/to_utc", Convert<CxTimeZone>, record, false, rate("zone/to_utc"));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
