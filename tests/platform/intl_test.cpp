#include <gtest/gtest.h>

#include <string>

#include "app/application.h"
#include "tools/intl.h"
#include "tools/search.h"
#include "tools/wldcrd.h"

namespace {

String u8(const char* s) { return String(s); }

}  // namespace

TEST(International, CollationStrengthPerFlag) {
  International intl(0, 0);
  struct Case {
    const char* a;
    const char* b;
    StringCompare exact;   // flag 0
    StringCompare noCase;  // flag 1
  } cases[] = {
      {"apple", "Banana", COMPARE_LESS, COMPARE_LESS},        // letters before case
      {"a", "A", COMPARE_LESS, COMPARE_EQUAL},                // case: tertiary only
      {"Meeting", "meeting", COMPARE_GREATER, COMPARE_EQUAL},
      {"e", "\xC3\xA9", COMPARE_LESS, COMPARE_LESS},          // accents: secondary
      {"\xC3\x89", "\xC3\xA9", COMPARE_GREATER, COMPARE_EQUAL},
      {"\xC3\xA9", "f", COMPARE_LESS, COMPARE_LESS},          // é sorts with e, before f
      {"z", "\xC3\xA4", COMPARE_GREATER, COMPARE_GREATER},    // unlike the byte order
      {"same", "same", COMPARE_EQUAL, COMPARE_EQUAL},
      {"", "a", COMPARE_LESS, COMPARE_LESS},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(intl.Compare(u8(c.a), u8(c.b), 0), c.exact) << c.a << " " << c.b;
    EXPECT_EQ(intl.Compare(u8(c.a), u8(c.b), INTN_COMPARE_IGNORECASE), c.noCase) << c.a << " " << c.b;
    EXPECT_EQ(intl.Compare(u8(c.b), u8(c.a), 0), static_cast<StringCompare>(-c.exact)) << c.a << " " << c.b;
    kbu::OUString ua = StringToOUString(u8(c.a), 9), ub = StringToOUString(u8(c.b), 9);
    EXPECT_EQ(intl.Compare(ua, ub, 0), c.exact);
    EXPECT_EQ(intl.Compare(UniString(ua), UniString(ub), INTN_COMPARE_IGNORECASE), c.noCase);
  }
  // Flag 0 answers equal only for equal texts: composed and decomposed
  // forms are ordered by code units after the collation ties them.
  String composed("\xC3\xA9"), decomposed("e\xCC\x81");
  EXPECT_NE(intl.Compare(composed, decomposed, 0), COMPARE_EQUAL);
  EXPECT_EQ(intl.Compare(composed, decomposed, INTN_COMPARE_IGNORECASE), COMPARE_EQUAL);
  // Byte strings in another encoding.
  EXPECT_EQ(intl.Compare(String("\xE9"), String("\xC9"), INTN_COMPARE_IGNORECASE, 1), COMPARE_EQUAL);
}

TEST(International, UpperCaseAndTexts) {
  International intl;
  EXPECT_EQ(intl.ToUpper(u8("stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9")), u8("STRASSE \xC3\x89T\xC3\x89"));
  EXPECT_EQ(intl.ToUpper(UniString(u"i\x0131")), UniString(u"II"));  // no Turkish tailoring
  EXPECT_EQ(intl.ToUpper(String("caf\xE9"), 1), String("CAF\xC9"));
  EXPECT_EQ(intl.GetDate(Date(20240105)), UniString(u"2024-01-05"));
  EXPECT_EQ(intl.GetDate(Date()), UniString(u"0000-00-00"));
  EXPECT_EQ(intl.GetTime(Time(14305025)), UniString(u"14:30:50"));
  EXPECT_EQ(intl.GetTime(Time(14305025), false, false), UniString(u"14:30"));
  EXPECT_EQ(intl.GetTime(Time(14305025), true, true), UniString(u"14:30:50.25"));
  EXPECT_EQ(intl.GetTime(Time(24000000), false), UniString(u"24:00"));
  EXPECT_EQ(intl.GetTime(Time(-1300000), false), UniString(u"-01:30"));
  // The application's locale data exists with or without an application.
  EXPECT_EQ(Application::GetSettings().GetInternational().GetLanguage(), 0);
  EXPECT_EQ(&Application::GetSettings().GetInternational(), &Application::GetAppInternational());
}

namespace {

struct Found {
  bool ok;
  xub_StrLen start, end;
};

Found search(const SearchParam& p, const String& text, kbu_TextEncoding enc = 9) {
  International intl;
  SearchText st(p, intl, enc);
  xub_StrLen s = 0, e = text.Len();
  bool ok = st.SearchFrwrd(text, &s, &e);
  return {ok, s, e};
}

}  // namespace

TEST(SearchText, RegularExpressionsAndLiterals) {
  struct Case {
    const char* pattern;
    SearchParam::SearchType type;
    bool caseSensitive;
    const char* text;
    Found expect;
  } cases[] = {
      {"Meet.*", SearchParam::SRCH_REGEXP, true, "Team Meeting", {true, 5, 12}},
      {"meet.*", SearchParam::SRCH_REGEXP, true, "Team Meeting", {false, 0, 12}},
      {"meet.*", SearchParam::SRCH_REGEXP, false, "Team Meeting", {true, 5, 12}},
      {"^Team Meeting$", SearchParam::SRCH_REGEXP, true, "Team Meeting", {true, 0, 12}},
      {"[0-9]+", SearchParam::SRCH_REGEXP, true, "Room 214b", {true, 5, 8}},
      {"a|b", SearchParam::SRCH_REGEXP, true, "xyz", {false, 0, 3}},
      {"Meet.*", SearchParam::SRCH_NORMAL, true, "Team Meeting", {false, 0, 12}},  // literal
      {"g.*", SearchParam::SRCH_NORMAL, true, "Is g.* here", {true, 3, 6}},
      {"HERE", SearchParam::SRCH_NORMAL, false, "is here", {true, 3, 7}},
      {"([", SearchParam::SRCH_REGEXP, true, "([", {false, 0, 2}},  // does not compile
      {"", SearchParam::SRCH_REGEXP, true, "", {true, 0, 0}},
      // UTF-8: byte positions, never inside a sequence.
      {"K.ln", SearchParam::SRCH_REGEXP, true, "in K\xC3\xB6ln", {true, 3, 8}},
      {"\xC3\x96", SearchParam::SRCH_NORMAL, false, "K\xC3\xB6ln", {true, 1, 3}},
  };
  for (const auto& c : cases) {
    Found f = search(SearchParam(String(c.pattern), c.type, c.caseSensitive), String(c.text));
    EXPECT_EQ(f.ok, c.expect.ok) << c.pattern << " in " << c.text;
    EXPECT_EQ(f.start, c.expect.start) << c.pattern << " in " << c.text;
    EXPECT_EQ(f.end, c.expect.end) << c.pattern << " in " << c.text;
  }
}

TEST(SearchText, RangesEncodingsAndUnicode) {
  International intl;
  SearchText st(SearchParam(String("ab"), SearchParam::SRCH_NORMAL), intl);
  String text("ab ab ab");
  xub_StrLen s = 1, e = STRING_LEN;  // past the end is clamped
  ASSERT_TRUE(st.SearchFrwrd(text, &s, &e));
  EXPECT_EQ(s, 3);
  EXPECT_EQ(e, 5);
  s = 4, e = 7;  // the last match does not fit in the range
  EXPECT_FALSE(st.SearchFrwrd(text, &s, &e));
  EXPECT_EQ(s, 4);
  EXPECT_EQ(e, 7);
  // Windows-1252 bytes: one position per byte.
  Found f = search(SearchParam(String("\xE9t\xE9"), SearchParam::SRCH_REGEXP, false), String("L'\xC9T\xC9"), 1);
  EXPECT_TRUE(f.ok);
  EXPECT_EQ(f.start, 2);
  EXPECT_EQ(f.end, 5);
  // UniString texts and patterns: code-unit positions, surrogate pairs whole.
  SearchText su(SearchParam(UniString(u"."), SearchParam::SRCH_REGEXP), intl);
  UniString smile(u"\xD83D\xDE00!");
  s = 0, e = smile.Len();
  ASSERT_TRUE(su.SearchFrwrd(smile, &s, &e));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 2);
  // Malformed UTF-8 in the text reads as U+FFFD and never crashes.
  f = search(SearchParam(String("b"), SearchParam::SRCH_REGEXP), String("a\xFF" "b"));
  EXPECT_TRUE(f.ok);
  EXPECT_EQ(f.start, 2);
}

TEST(SearchText, HostilePatternsAreBounded) {
  // Catastrophic backtracking: without the limit this runs for years.
  std::string text(40, 'a');
  text += "!";
  Found f = search(SearchParam(String("(a+)+$"), SearchParam::SRCH_REGEXP), String(text));
  EXPECT_FALSE(f.ok);
  f = search(SearchParam(String("(a|aa)*c"), SearchParam::SRCH_REGEXP), String(std::string(200, 'a')));
  EXPECT_FALSE(f.ok);
  // Deep nesting needs more backtracking stack than allowed.
  f = search(SearchParam(String("(a?){5000}a{5000}"), SearchParam::SRCH_REGEXP), String(std::string(5000, 'a')));
  EXPECT_FALSE(f.ok);
  // A pattern over the length limit never matches, even literally.
  std::string longPattern(SearchText::kMaxPatternLength + 1, 'x');
  f = search(SearchParam(String(longPattern), SearchParam::SRCH_NORMAL), String(longPattern));
  EXPECT_FALSE(f.ok);
  // The same searcher still works after a search hit the limit.
  International intl;
  SearchText st(SearchParam(String("(x+x+)+y"), SearchParam::SRCH_REGEXP), intl);
  String bad(std::string(30, 'x'));
  String good("xxy");
  xub_StrLen s = 0, e = bad.Len();
  EXPECT_FALSE(st.SearchFrwrd(bad, &s, &e));
  s = 0, e = good.Len();
  EXPECT_TRUE(st.SearchFrwrd(good, &s, &e));
}

TEST(WildCard, MatchesWholeText) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"Priority", "Priority", true},      {"Priority", "priority", false},
      {"Priority", "Priority2", false},    {"View*", "ViewPublic", true},
      {"View*", "View", true},             {"*State", "ParticipantState", true},
      {"*State", "States", false},         {"?ype", "Type", true},
      {"?ype", "ype", false},              {"*", "", true},
      {"", "", true},                      {"", "x", false},
      {"a*b*c", "aXXbYYc", true},          {"a*b*c", "aXXbYY", false},
      {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"Week*", "WeekDays", true},         {"**x?", "yxz", true},
  };
  for (const auto& c : cases) EXPECT_EQ(WildCard(String(c.pattern)).Matches(String(c.text)), c.match) << c.pattern << " " << c.text;
}
