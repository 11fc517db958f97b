// Differential test of the recurrence expansion against python-dateutil.
//
// Random rules of every kind (daily, weekly with weekday lists, monthly and
// yearly by day and by weekday, kinds 20 and 21) with frequencies, end dates,
// maximum counts and exceptions are expanded over random windows and
// searched from random dates, here and by dateutil (dateutil_oracle.py
// translates each rule; its header says where the rules differ from RRULE
// on purpose and how the translation encodes that). Series start near their
// windows for the fast kinds and centuries before them for the yearly ones,
// so that the jump to the window is checked too, while dateutil, which walks
// from the series start, stays within a few seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/recurrencepattern.h"
#include "datamodel/recurrencerule.h"
#include "support/dateutil_oracle.h"

namespace {

using cxtest::DateTimeText;

struct Case {
  CxRecurrenceRule rule;
  DateTime start;
  struct Window {
    DateTime from, to;
    uint16_t max;
  };
  std::vector<Window> windows;
  std::vector<std::pair<DateTime, unsigned char>> greater, smaller;
};

class Generator {
 public:
  explicit Generator(uint32_t seed) : aRng(seed) {}

  Case Make() {
    Case c;
    CxRecurrenceRule& r = c.rule;
    static const uint16_t kTypes[] = {1, 1, 2, 2, 2, 3, 3, 4, 4, 20, 21};
    r.nType = kTypes[Int(0, std::size(kTypes) - 1)];
    r.nFrequency = static_cast<uint16_t>(Chance(50) ? 1 : Int(2, Chance(80) ? 4 : 12));
    // How far before the windows the series may start, and how long a
    // window may be, in days.
    int64_t before = 0, length = 0;
    switch (r.nType) {
      case 1:
        r.bOnlyWeekDays = Chance(40);
        before = 400, length = 60;
        break;
      case 2: {
        const int n = Int(1, 7);
        for (int i = 0; i < n; ++i) r.aWeekDays.push_back(static_cast<uint16_t>(Int(1, 7)));
        before = 1500, length = 400;
        break;
      }
      case 3:
        ByDayOrWeekDay(r, 31);
        before = 6000, length = 2000;
        break;
      default:
        r.nMonth = static_cast<uint16_t>(Int(1, 12));
        if (r.nType == 4) {
          ByDayOrWeekDay(r, MinDays(r.nMonth));
          // 29 February: only every year, so that dateutil's search for an
          // occurrence in years that are never leap years stays short.
          if (!r.bByWeekDay && r.nMonth == 2 && Chance(20) && r.nFrequency == 1) r.nDayOfMonth = 29;
        } else {
          r.bByWeekDay = Chance(75);
          r.nWeekDay = static_cast<uint16_t>(Int(1, 7));
          const int shortest = MinDays(r.nMonth);
          // The seven days searched stay inside the month (RRULE cannot
          // leave it); crossing into the next month is tested apart.
          r.nDayOfMonth = static_cast<uint16_t>(!r.bByWeekDay ? Int(1, shortest)
                                                 : r.nType == 20 ? Int(7, shortest)
                                                                 : Int(1, shortest - 6));
        }
        before = Chance(3) ? 700000 : 8000, length = 12000;
    }
    // Windows somewhere in 1900..2400; the series start at most `before`
    // days earlier, never before year 1 (Python's first year).
    const int64_t centre = Date(1, 1, 1900).GetDayNumber() + Int(0, 500 * 365);
    const int64_t startDay = std::max<int64_t>(Date(1, 1, 1).GetDayNumber(), centre - Int(0, before));
    c.start = DateTime(Date::FromDayNumber(startDay), RandomTime());
    if (Chance(30)) r.aEndDate = Date::FromDayNumber(startDay + Int(0, centre - startDay + length));
    for (int i = 0; i < 3; ++i) {
      const int64_t from = centre - Int(0, length) + (i == 0 ? startDay - centre : 0);
      Case::Window w{DayTime(from), DayTime(from + Int(0, length)), 65535};
      if (Chance(25)) w.max = static_cast<uint16_t>(Int(1, 6));
      c.windows.push_back(w);
    }
    // Exceptions: some on dates the rule produces, some anywhere nearby.
    if (Chance(40)) {
      std::vector<DateTime> some;
      CxRecurrencePattern(r).ProduceInstances(c.start, c.windows[1].from, c.windows[1].to, some, 65535);
      for (int i = Int(1, 5); i > 0; --i) {
        if (!some.empty() && Chance(70))
          r.aExceptions.push_back(some[Int(0, some.size() - 1)]);
        else
          r.aExceptions.push_back(Date::FromDayNumber(centre + Int(-length, length)));
      }
    }
    for (int i = 0; i < 2; ++i) {
      const int64_t day = centre + Int(-length, length);
      c.greater.emplace_back(DayTime(day), static_cast<unsigned char>(Int(0, 1)));
      c.smaller.emplace_back(DayTime(day), static_cast<unsigned char>(Int(0, 1)));
    }
    // Searches from an occurrence itself, where the flag matters.
    std::vector<DateTime> one;
    CxRecurrencePattern(r).ProduceInstances(c.start, c.windows[0].from, c.windows[0].to, one, 1);
    if (!one.empty()) {
      c.greater.emplace_back(one[0], static_cast<unsigned char>(Int(0, 1)));
      c.smaller.emplace_back(one[0], static_cast<unsigned char>(Int(0, 1)));
    }
    return c;
  }

 private:
  int64_t Int(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(aRng); }
  bool Chance(int percent) { return Int(0, 99) < percent; }
  static int MinDays(uint16_t month) { return month == 2 ? 28 : Date::GetDaysInMonth(month, 2001); }
  void ByDayOrWeekDay(CxRecurrenceRule& r, int maxDay) {
    r.bByWeekDay = Chance(50);
    r.nDayOfMonth = static_cast<uint16_t>(Int(1, maxDay));
    r.nWeekDay = static_cast<uint16_t>(Int(1, 7));
    r.nWeekNumber = static_cast<uint16_t>(Int(1, 5));
  }
  Time RandomTime() {
    return Chance(20) ? Time(0)
                      : Time(static_cast<uint32_t>(Int(0, 23)), static_cast<uint32_t>(Int(0, 59)),
                             static_cast<uint32_t>(Int(0, 59)), static_cast<uint32_t>(Chance(20) ? Int(0, 99) : 0));
  }
  DateTime DayTime(int64_t day) {
    day = std::clamp<int64_t>(day, Date(1, 1, 1).GetDayNumber(), Date(31, 12, 2999).GetDayNumber());
    return DateTime(Date::FromDayNumber(day), RandomTime());
  }

  std::mt19937 aRng;
};

// What an expansion with a maximum count keeps of all the occurrences of the
// window: whole periods until the count is reached (a weekly period is
// appended whole).
std::vector<DateTime> Capped(const std::vector<DateTime>& all, const Case& c, uint16_t max) {
  if (all.size() <= max) return all;
  if (c.rule.nType != CxRecurWeekly) return {all.begin(), all.begin() + max};
  const int64_t monday = c.start.GetDayNumber() - c.start.GetDayOfWeek();
  auto period = [&](const DateTime& d) { return (d.GetDayNumber() - monday) / (7 * c.rule.nFrequency); };
  size_t n = max;
  while (n < all.size() && period(all[n]) == period(all[max - 1])) ++n;
  return {all.begin(), all.begin() + n};
}

std::string Text(const std::vector<DateTime>& v) {
  std::string s;
  for (const DateTime& d : v) s += (s.empty() ? "" : " ") + DateTimeText(d);
  return s;
}

TEST(RecurrenceDateutil, RandomRulesAgreeWithDateutil) {
  Generator gen(20260511);
  std::vector<Case> cases;
  std::string input;
  for (int i = 0; i < 400; ++i) {
    cases.push_back(gen.Make());
    const Case& c = cases.back();
    input += cxtest::RuleLine(i, c.rule, c.start);
    for (const auto& w : c.windows)
      input += "W " + std::to_string(i) + " " + DateTimeText(w.from) + " " + DateTimeText(w.to) + "\n";
    for (const auto& [d, flag] : c.greater)
      input += "G " + std::to_string(i) + " " + DateTimeText(d) + " " + std::to_string(flag) + "\n";
    for (const auto& [d, flag] : c.smaller)
      input += "S " + std::to_string(i) + " " + DateTimeText(d) + " " + std::to_string(flag) + "\n";
  }
  std::string output;
  ASSERT_TRUE(cxtest::RunDateutil("expand", input, output)) << output;

  std::istringstream lines(output);
  std::vector<size_t> windowAt(cases.size()), greaterAt(cases.size()), smallerAt(cases.size());
  std::string line;
  int checked = 0, occurrences = 0;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string kind, word;
    int id = -1;
    in >> kind >> id;
    ASSERT_TRUE(id >= 0 && id < static_cast<int>(cases.size())) << line;
    const Case& c = cases[id];
    const CxRecurrencePattern p(c.rule);
    const std::string rule = cxtest::RuleLine(id, c.rule, c.start);
    std::vector<DateTime> theirs;
    while (in >> word)
      if (word != "-") theirs.push_back(cxtest::ParseDateTimeText(word));
    if (kind == "W") {
      const auto& w = c.windows.at(windowAt[id]++);
      std::vector<DateTime> ours;
      p.ProduceInstances(c.start, w.from, w.to, ours, w.max);
      occurrences += static_cast<int>(ours.size());
      EXPECT_EQ(Text(ours), Text(Capped(theirs, c, w.max)))
          << rule << "window " << DateTimeText(w.from) << " .. " << DateTimeText(w.to) << " max " << w.max;
    } else {
      const bool greater = kind == "G";
      const auto& [date, flag] = greater ? c.greater.at(greaterAt[id]++) : c.smaller.at(smallerAt[id]++);
      DateTime out;
      const bool found = greater ? p.GetFirstGreaterReplica(c.start, date, out, flag)
                                 : p.GetFirstSmallerReplica(c.start, date, out, flag);
      EXPECT_EQ(found ? DateTimeText(out) : "", Text(theirs))
          << rule << kind << " from " << DateTimeText(date) << " flag " << int(flag);
    }
    ++checked;
  }
  // Every query was answered, and the rules were not all empty.
  size_t queries = 0;
  for (const Case& c : cases) queries += c.windows.size() + c.greater.size() + c.smaller.size();
  EXPECT_EQ(checked, static_cast<int>(queries));
  EXPECT_GT(occurrences, 5000);
}

}  // namespace
