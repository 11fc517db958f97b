/*
 * Exercises ConvertTimeZones, which turns time-zone database source lines into nested record text,
 * by feeding it sources and comparing the result with expected text. Convert carries a source
 * through two memory streams, while ZoneHead, RulePeriod and FixedPeriod assemble the expected
 * blocks, so a case lists little more than the values that matter. Two tests call CxTZImport
 * directly for token splitting, name tables and clock times. The last test converts the full
 * source files and checks block nesting and zone counts instead of exact text.
 */
#include "datamodel/tzimport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tools/memstream.h"

namespace {

std::string Convert(const std::string& source) {
  KtMemoryStream in(source.data(), source.size(), ktstream::kRead);
  KtMemoryStream out;
  ConvertTimeZones(in, out);
  return std::string(static_cast<const char*>(out.GetData()), out.GetSize());
}

// Name and zone are combined in both orders, for example uid "CET(X)" and description "X (CET)".
// The description is expected twice, once plain and once with the index 01.
std::string ZoneHead(const std::string& uid, const std::string& description) {
  return "Begin:TimeZones\nUid:" + uid + "\nDescription:" + description + "\nDescription[01]:" + description +
         "\n";
}

// One period with a yearly rule; `day` is the text from "Month:" to the last
// rule line.
std::string RulePeriod(const std::string& offset, const std::string& start, const std::string& type,
                       const std::string& byWeekDay, const std::string& day) {
  return "Begin:TimeZoneInfos\nOffset:" + offset + "\nStartDate:" + start +
         "\nBegin:StartRecurrences\nFrequency:1\nType:" + type + "\nByWeekDay:" + byWeekDay + "\n" + day +
         "\nEnd:StartRecurrences\nEnd:TimeZoneInfos\n";
}

// The form expected for a zone without a usable rule: no StartRecurrences, only the standard
// offset from the first day of year 1.
std::string FixedPeriod(const std::string& offset) {
  return "Begin:TimeZoneInfos\nOffset:" + offset + "\nStartDate:00010101T000000\nEnd:TimeZoneInfos\n";
}

const char kEuMarch[] = "Rule\tEU\t1981\tmax\t-\tMar\tlastSun\t 1:00u\t1:00\tS\n";
const char kEuOctober[] = "Rule\tEU\t1996\tmax\t-\tOct\tlastSun\t 1:00u\t0\t-\n";

// 01:00 universal time plus the zone's 1:00 and the saving of 1:00 gives 03:00 local time and an
// offset of 3600 + 3600 = 7200 seconds. The %s in the format is dropped, which turns CE%sT into
// CET.
TEST(TzImport, UniversalRuleGivesPeriodInLocalTime) {
  EXPECT_EQ(Convert(std::string(kEuMarch) + "Zone X 1:00 EU CE%sT\n"),
            ZoneHead("CET(X)", "X (CET)") +
                RulePeriod("+7200", "00010101T030000", "4", "true", "Month:3\nWeekNumber:5\nWeekDay:7") +
                "End:TimeZones\n");
}

// October comes second in the source and first in the output. Its saving is 0, so 01:00 universal
// time becomes 02:00.
TEST(TzImport, RulesAreWrittenFromTheLastToTheFirst) {
  EXPECT_EQ(Convert(std::string(kEuMarch) + kEuOctober + "Zone X 1:00 EU CE%sT\n"),
            ZoneHead("CET(X)", "X (CET)") +
                RulePeriod("+3600", "00010101T020000", "4", "true", "Month:10\nWeekNumber:5\nWeekDay:7") +
                RulePeriod("+7200", "00010101T030000", "4", "true", "Month:3\nWeekNumber:5\nWeekDay:7") +
                "End:TimeZones\n");
}

TEST(TzImport, OnlyRulesUpToMaxAreUsed) {
  EXPECT_EQ(Convert("Rule EU 1977 1980 - Apr Sun>=1 1:00u 1:00 S\nZone X 1:00 EU CE%sT\n"),
            ZoneHead("CET(X)", "X (CET)") + FixedPeriod("+3600") + "End:TimeZones\n");
}

// Type 21 is the weekday on or after DayOfMonth, type 20 the one on or before it. Type 4 serves
// both a fixed day and the last weekday of the month; ByWeekDay tells these apart, and the last
// week has number 5.
TEST(TzImport, DayForms) {
  struct Case {
    const char* on;
    const char* type;
    const char* byWeekDay;
    const char* day;
  } cases[] = {
      {"Sun>=8", "21", "true", "Month:4\nDayOfMonth:8\nWeekDay:7"},
      {"Sun<=25", "20", "true", "Month:4\nDayOfMonth:25\nWeekDay:7"},
      {"15", "4", "false", "Month:4\nDayOfMonth:15"},
      {"lastFri", "4", "true", "Month:4\nWeekNumber:5\nWeekDay:5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.on);
    EXPECT_EQ(Convert(std::string("Rule R 2000 max - Apr ") + c.on + " 2:00u 1:00 D\nZone Y 0 R Y%sT\n"),
              ZoneHead("YT(Y)", "Y (YT)") + RulePeriod("+3600", "00010101T030000", c.type, c.byWeekDay, c.day) +
                  "End:TimeZones\n");
  }
}

TEST(TzImport, ZoneWithoutRules) {
  EXPECT_EQ(Convert("Zone America/X -5:00 - EST\n"),
            ZoneHead("EST(America/X)", "America/X (EST)") + FixedPeriod("-18000") + "End:TimeZones\n");
  // A RULES name that names no rule: the standard offset only; a zero
  // offset is written "-0".
  EXPECT_EQ(Convert("Zone Z 0 Nope GMT\n"), ZoneHead("GMT(Z)", "Z (GMT)") + FixedPeriod("-0") + "End:TimeZones\n");
  EXPECT_EQ(Convert("Zone Asia/K 5:45 - +0545\n"),
            ZoneHead("+0545(Asia/K)", "Asia/K (+0545)") + FixedPeriod("+20700") + "End:TimeZones\n");
}

// Newer sources write "%z" where older ones wrote the offset's text: the
// zone gets the name the older text gave it.
TEST(TzImport, NumericFormatGivesTheOffsetsText) {
  // In these cases the name has a sign and two-digit hours, and minutes and seconds follow only
  // when they are needed: 4:00 gives +04, 0:20:15 gives +002015.
  struct Case {
    const char* gmtoff;
    const char* name;
  } cases[] = {{"4:00", "+04"}, {"5:45", "+0545"}, {"-3:30", "-0330"}, {"-10", "-10"}, {"0", "+00"},
               {"0:20:15", "+002015"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gmtoff);
    const std::string converted = Convert(std::string("Zone Asia/K ") + c.gmtoff + " - %z\n");
    EXPECT_EQ(converted.substr(0, converted.find("Begin:TimeZoneInfos")),
              ZoneHead(std::string(c.name) + "(Asia/K)", std::string("Asia/K (") + c.name + ")"));
  }
}

// A zone line with an UNTIL field continues on the next line, and the comment between does not
// break the chain. The EET line has no UNTIL and so ends the zone with 2:00, or 7200 seconds; the
// MSK line after it is ignored.
TEST(TzImport, ContinuationLinesGiveOneZoneFromTheLastLine) {
  EXPECT_EQ(Convert("Zone Europe/Q 0:50 - LMT 1890\n"
                    "\t\t1:00 - CET 1940 Apr  1 2:00s\n"
                    "# a comment between the lines\n"
                    "\t\t2:00 - EET\n"
                    "\t\t3:00 - MSK\n"),
            ZoneHead("EET(Europe/Q)", "Europe/Q (EET)") + FixedPeriod("+7200") + "End:TimeZones\n");
}

TEST(TzImport, QuotedTokensAndComments) {
  EXPECT_EQ(Convert("Zone \"Big Zone\" 1:00 - \"C T\" # 2:00 - ignored\nLink Big Zone Alias\n"),
            ZoneHead("C T(Big Zone)", "Big Zone (C T)") + FixedPeriod("+3600") + "End:TimeZones\n");
}

TEST(TzImport, FeedLineTokens) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
  } cases[] = {
      {"Rule\tEU 1981  max", {"Rule", "EU", "1981", "max"}},
      {"  a#b c", {"a"}},
      {"a \"b c\" d", {"a", "b c", "d"}},
      {"a\"\"b \"\"", {"ab"}},
      {"x\"y#z\"w", {"xy#zw"}},
      {"a \"unterminated b", {"a"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"", {}},
  };
  // One object takes all the lines, so each FeedLine must replace the former tokens, and the last,
  // empty line must leave none.
  CxTZImport import(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    import.FeedLine(String(c.line));
    std::vector<std::string> got;
    for (uint16_t i = 0; i < import.GetTokenCount(); ++i) got.emplace_back(import.GetToken(i).GetView());
    EXPECT_EQ(got, c.tokens);
  }
}

TEST(TzImport, TablesAndTimes) {
  EXPECT_EQ(CxTZImport::MonthToNr("Jan"), 1);
  EXPECT_EQ(CxTZImport::MonthToNr("Dec"), 12);
  // A name that is not an exact three-letter match falls back to 1, so "March" and "mar" read as
  // January and "Sunday" below as Monday.
  EXPECT_EQ(CxTZImport::MonthToNr("March"), 1);
  EXPECT_EQ(CxTZImport::MonthToNr("mar"), 1);
  EXPECT_EQ(CxTZImport::DayToNr("Mon"), 1);
  EXPECT_EQ(CxTZImport::DayToNr("Sun"), 7);
  EXPECT_EQ(CxTZImport::DayToNr("Sunday"), 1);

  // A time is a decimal number of the form HHMMSSCC: 2:45:30 is 02 45 30 00, hence 2453000. A
  // trailing s or u does not change the value, and 24:00 is kept as it is.
  struct Case {
    const char* text;
    int32_t time;
  } times[] = {{"2:00s", 2000000}, {"1:00u", 1000000}, {"0", 0},         {"24:00", 24000000},
               {"2:45:30", 2453000}, {"0:25:21", 252100}, {"", 0},        {"12", 12000000}};
  for (const auto& c : times) {
    // Starts at a value other than zero so that the cases "0" and "" show that ReadTime really
    // writes 0.
    Time t(1);
    CxTZImport::ReadTime(String(c.text), t);
    EXPECT_EQ(t.GetTime(), c.time) << c.text;
  }
}

// SAVE is read with its sign, and a wall-clock AT (the local time before
// the transition) becomes the moment in the period's own local time.
TEST(TzImport, SavingsAndWallClockTimes) {
  // For a wall-clock AT the local time is AT minus the saving in force before it plus the new one.
  // Lord Howe in October has 2:00 - 0 + 0:30 = 02:30 and the offset 37800 + 1800 = 39600; in April
  // it has 2:00 - 0:30 + 0 = 01:30. Dublin's negative saving gives 3600 - 3600 = 0, written "-0".
  struct Case {
    const char* source;
    std::string expected;
  } cases[] = {
      // Standard time is summer time: the winter period has the offset 0.
      {"Rule Eire 1981 max - Mar lastSun 1:00u 0 -\n"
       "Rule Eire 1996 max - Oct lastSun 1:00u -1:00 -\n"
       "Zone Europe/Dublin 1:00 Eire IST/GMT\n",
       ZoneHead("IST/GMT(Europe/Dublin)", "Europe/Dublin (IST/GMT)") +
           RulePeriod("-0", "00010101T010000", "4", "true", "Month:10\nWeekNumber:5\nWeekDay:7") +
           RulePeriod("+3600", "00010101T020000", "4", "true", "Month:3\nWeekNumber:5\nWeekDay:7")},
      // 02:00 standard time becomes 03:00 daylight time; 02:00 daylight
      // time becomes 01:00 standard time.
      {"Rule US 2007 max - Mar Sun>=8 2:00 1:00 D\n"
       "Rule US 2007 max - Nov Sun>=1 2:00 0 S\n"
       "Zone America/New_York -5:00 US E%sT\n",
       ZoneHead("ET(America/New_York)", "America/New_York (ET)") +
           RulePeriod("-18000", "00010101T010000", "21", "true", "Month:11\nDayOfMonth:1\nWeekDay:7") +
           RulePeriod("-14400", "00010101T030000", "21", "true", "Month:3\nDayOfMonth:8\nWeekDay:7")},
      // A half-hour saving; the rule of another name is not used.
      {"Rule LH 2008 max - Apr Sun>=1 2:00 0 -\n"
       "Rule LH 2008 max - Oct Sun>=1 2:00 0:30 -\n"
       "Rule NZ 2007 max - Sep lastSun 2:00s 1:00 D\n"
       "Zone Australia/Lord_Howe 10:30 LH +1030/+11\n",
       ZoneHead("+1030/+11(Australia/Lord_Howe)", "Australia/Lord_Howe (+1030/+11)") +
           RulePeriod("+39600", "00010101T023000", "21", "true", "Month:10\nDayOfMonth:1\nWeekDay:7") +
           RulePeriod("+37800", "00010101T013000", "21", "true", "Month:4\nDayOfMonth:1\nWeekDay:7")},
      // Standard-time AT: plus the saving.
      {"Rule NZ 2007 max - Sep lastSun 2:45s 1:00 D\nZone Pacific/Auckland 12:00 NZ NZ%sT\n",
       ZoneHead("NZT(Pacific/Auckland)", "Pacific/Auckland (NZT)") +
           RulePeriod("+46800", "00010101T034500", "4", "true", "Month:9\nWeekNumber:5\nWeekDay:7")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Convert(c.source), c.expected + "End:TimeZones\n");
  }
}

// When the local time of the transition falls on the day before (or after)
// the rule's day, the day rule moves with it.
TEST(TzImport, TransitionOnAnotherLocalDay) {
  // Day and weekday move together. The last Sunday of October falls on 25 to 31, so the Saturday
  // before it is the one on or before the 30th, type 20, and the Monday after it the one on or
  // after the 26th, type 21. Sunday on or after 2 April becomes Saturday on or after the 1st.
  // February's length varies, so its rule stays and the start date becomes 31 December.
  struct Case {
    const char* rules;
    const char* zone;
    std::string expected;
  } cases[] = {
      // Midnight wall clock at the end of summer time: 23:00 on the Saturday
      // before the last Sunday.
      {"Rule Lebanon 1993 max - Mar lastSun 0:00 1:00 S\nRule Lebanon 1999 max - Oct lastSun 0:00 0 -\n",
       "Zone Asia/Beirut 2:00 Lebanon EE%sT\n",
       RulePeriod("+7200", "00010101T230000", "20", "true", "Month:10\nDayOfMonth:30\nWeekDay:6") +
           RulePeriod("+10800", "00010101T010000", "4", "true", "Month:3\nWeekNumber:5\nWeekDay:7")},
      // 03:00 universal at -4:00.
      {"Rule Chile 2019 max - Apr Sun>=2 3:00u 0 -\nRule Chile 2023 max - Sep Sun>=2 4:00u 1:00 -\n",
       "Zone America/Santiago -4:00 Chile -04/-03\n",
       RulePeriod("-10800", "00010101T010000", "21", "true", "Month:9\nDayOfMonth:2\nWeekDay:7") +
           RulePeriod("-14400", "00010101T230000", "21", "true", "Month:4\nDayOfMonth:1\nWeekDay:6")},
      // Forward over midnight, into the next month.
      {"Rule F 2000 max - Mar 31 23:00s 1:00 S\nRule F 2000 max - Oct lastSun 23:30u 0 -\n", "Zone F 1:00 F F\n",
       RulePeriod("+3600", "00010101T003000", "21", "true", "Month:10\nDayOfMonth:26\nWeekDay:1") +
           RulePeriod("+7200", "00010101T000000", "4", "false", "Month:4\nDayOfMonth:1")},
      {"Rule H 2000 max - Oct Sun>=31 23:30u 0 -\n", "Zone H 1:00 H H\n",
       RulePeriod("+3600", "00010101T003000", "21", "true", "Month:11\nDayOfMonth:1\nWeekDay:1")},
      // The last Sunday of February minus one day depends on the year: the
      // day carries into the start date instead.
      {"Rule G 2000 max - Feb lastSun 0:00 0 -\nRule G 2000 max - Jun 1 0:00 1:00 S\n", "Zone G 0 G G\n",
       RulePeriod("+3600", "00010101T010000", "4", "false", "Month:6\nDayOfMonth:1") +
           RulePeriod("-0", "00001231T230000", "4", "true", "Month:2\nWeekNumber:5\nWeekDay:7")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const std::string out = Convert(std::string(c.rules) + c.zone);
    const size_t body = out.find("Begin:TimeZoneInfos");
    // A failed search must stop the test here, because substr throws when its start is npos.
    ASSERT_NE(body, std::string::npos) << out;
    EXPECT_EQ(out.substr(body), c.expected + "End:TimeZones\n");
  }
}

TEST(TzImport, RuleLinesWithOtherFieldCountsAreIgnored) {
  // These lines have 9 and 11 fields instead of 10. Neither yields a rule, so the zone is left
  // with its standard offset.
  EXPECT_EQ(Convert("Rule EU 1981 max - Mar lastSun 1:00u 1:00\n"
                    "Rule EU 1981 max - Mar lastSun 1:00u 1:00 S extra\n"
                    "Zone X 1:00 EU CE%sT\n"),
            ZoneHead("CET(X)", "X (CET)") + FixedPeriod("+3600") + "End:TimeZones\n");
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The whole database converts: one block per zone, every block closed.
TEST(TzImport, RealSources) {
  const std::string dir = std::string(CX_TESTDATA_DIR) + "/tz/";
  std::string source;
  for (const char* name : {"africa", "antarctica", "asia", "australasia", "europe", "northamerica",
                           "southamerica", "etcetera", "backward"}) {
    const std::string text = ReadFile(dir + name);
    ASSERT_FALSE(text.empty()) << "missing test input " << dir + name;
    source += text;
  }
  std::istringstream lines(Convert(source));
  std::map<std::string, int> zones;
  int open = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Begin:", 0) == 0) ++open;
    if (line.rfind("End:", 0) == 0) --open;
    // Checked at each line: a balance of 0 at the end alone would also accept an End that comes
    // before its Begin.
    ASSERT_GE(open, 0);
    // The colon in the prefix keeps "Description[01]:" from matching, so each block counts once.
    // 12 is the length of "Description:"; in "Description:Europe/Berlin (CET)" the " (" stands at
    // 25, which leaves the 13 characters of the zone name.
    if (line.rfind("Description:", 0) == 0) ++zones[line.substr(12, line.find(" (") - 12)];
  }
  EXPECT_EQ(open, 0);
  EXPECT_GT(zones.size(), 300u);
  for (const auto& [zone, count] : zones) EXPECT_EQ(count, 1) << zone;
  EXPECT_EQ(zones.count("Europe/Berlin"), 1u);
  EXPECT_EQ(zones.count("Etc/UTC"), 1u);
  EXPECT_EQ(Convert(source).find("%z"), std::string::npos);
}

}  // namespace
