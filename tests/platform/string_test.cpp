/*
 * Checks the byte string String and the 16-bit UniString: searching, splitting into tokens,
 * editing in place, number conversion, comparison and the length limit. Positions out of range,
 * numbers too large for their type and text beyond the limit are expected to clamp, and a failed
 * search gives STRING_NOTFOUND. Editing methods change the object itself, so tests that reuse a
 * value work on copies.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/string.h"

TEST(String, SearchAndTokens) {
  String s("Rule EU 1981 max - Mar lastSun 1:00u 1:00 S");
  EXPECT_EQ(s.Search("max"), 13);
  EXPECT_EQ(s.Search('x'), 15);
  // The match begins at 13, so a search from 14 misses it.
  EXPECT_EQ(s.Search("max", 14), STRING_NOTFOUND);
  EXPECT_EQ(s.Search(""), STRING_NOTFOUND);
  EXPECT_EQ(s.SearchBackward(' '), 41);
  // The start position is exclusive: the blank at 41 itself is skipped and the one at 36 is found.
  EXPECT_EQ(s.SearchBackward(' ', 41), 36);
  EXPECT_EQ(s.SearchChar(":-"), 17);
  EXPECT_EQ(s.GetTokenCount(' '), 10);
  EXPECT_EQ(s.GetToken(6, ' '), String("lastSun"));
  EXPECT_EQ(s.GetToken(10, ' '), String());
  // index carries the position between calls: after "EU" it points at 8, so token 0 counted from
  // there is "1981".
  xub_StrLen index = 0;
  EXPECT_EQ(s.GetToken(1, ' ', index), String("EU"));
  EXPECT_EQ(s.GetToken(0, ' ', index), String("1981"));
  EXPECT_EQ(String().GetTokenCount(), 0);
  EXPECT_EQ(String(";").GetTokenCount(), 2);
  index = 0;
  String two("a;");
  EXPECT_EQ(two.GetToken(0, ';', index), String("a"));
  // Index 2 equals the length, yet an empty token is still due after the separator. Only the next
  // call sets STRING_NOTFOUND, so a loop must test the index and not the token.
  EXPECT_EQ(index, 2);
  EXPECT_EQ(two.GetToken(0, ';', index), String());
  EXPECT_EQ(index, STRING_NOTFOUND);
}

TEST(String, EditingClampsPositions) {
  String s("Client.Rights.Events");
  EXPECT_EQ(s.Copy(7, 6), String("Rights"));
  EXPECT_EQ(s.Copy(100), String());
  EXPECT_EQ(s.Copy(14), String("Events"));
  String t = s;
  t.Erase(0, 7);
  EXPECT_EQ(t, String("Rights.Events"));
  t.Erase(6);
  EXPECT_EQ(t, String("Rights"));
  // Position 100 is clamped to the end, giving "RightsX" before '!' goes in front.
  t.Insert("X", 100).Insert('!', 0);
  EXPECT_EQ(t, String("!RightsX"));
  t.Replace(1, 6, String("ok"));
  EXPECT_EQ(t, String("!okX"));
  t.Expand(6, '-');
  EXPECT_EQ(t, String("!okX--"));
  EXPECT_EQ(String("a") + "b" + String("c") + 'd', String("abcd"));
  EXPECT_EQ("x" + String("y"), String("xy"));
}

TEST(String, ReplaceCaseAndTrim) {
  String s(".schedule://u@host:1/ and .schedule");
  // The result is the position of the replacement, and the second ".schedule" stays as it was.
  EXPECT_EQ(s.SearchAndReplace(".schedule", "ftp"), 0);
  EXPECT_EQ(s, String("ftp://u@host:1/ and .schedule"));
  EXPECT_EQ(s.SearchAndReplace("nothing", "x"), STRING_NOTFOUND);
  String cats("a;b;;c");
  cats.SearchAndReplaceAll(';', ',');
  EXPECT_EQ(cats, String("a,b,,c"));
  String grow("aa");
  grow.SearchAndReplaceAll("a", "aa");  // the replacement is not searched again
  EXPECT_EQ(grow, String("aaaa"));
  String title("New year party");
  title.SearchAndReplaceAll(" ", "+");
  EXPECT_EQ(title, String("New+year+party"));
  // Only ASCII letters change case; the bytes of ß must pass through untouched.
  String mixed("Mo ß z");
  EXPECT_EQ(String(mixed).ToUpperAscii(), String("MO ß Z"));
  EXPECT_EQ(String(mixed).ToLowerAscii(), String("mo ß z"));
  EXPECT_TRUE(String("TENTATIVE").EqualsIgnoreCaseAscii("tentative"));
  EXPECT_FALSE(String("TENTATIVE").EqualsIgnoreCaseAscii("tentativ"));
  EXPECT_EQ(String("abc").CompareIgnoreCaseToAscii("ABD"), COMPARE_LESS);
  String blanks("  two words  ");
  EXPECT_EQ(String(blanks).EraseLeadingChars(), String("two words  "));
  EXPECT_EQ(String(blanks).EraseTrailingChars(), String("  two words"));
  EXPECT_EQ(String(blanks).EraseLeadingAndTrailingChars(), String("two words"));
  EXPECT_EQ(String(blanks).EraseAllChars(), String("twowords"));
  EXPECT_EQ(String("   ").EraseLeadingAndTrailingChars(), String());
}

TEST(String, NumbersStopAtFirstNonDigit) {
  // value is what ToInt32 makes of the leading number, limited to the int32_t range; numeric holds
  // only for non-empty text made of digits alone. So "-5" converts to -5 without being numeric,
  // and "2:00s" gives 2.
  struct Case {
    const char* text;
    int32_t value;
    bool numeric;
  } cases[] = {
      {"2024", 2024, true}, {"2:00s", 2, false},  {"08", 8, true},     {"", 0, false},
      {"-5", -5, false},    {"+7", 7, false},     {"x1", 0, false},    {"3 ", 3, false},
      {"99999999999", INT32_MAX, true},           {"-99999999999", INT32_MIN, false},
  };
  for (const auto& c : cases) {
    String s(c.text);
    EXPECT_EQ(s.ToInt32(), c.value) << c.text;
    EXPECT_EQ(s.IsNumeric(), c.numeric) << c.text;
  }
  EXPECT_EQ(String("4294967295").ToUInt32(), 4294967295u);
  // One past the largest value stays at the maximum instead of wrapping to 0.
  EXPECT_EQ(String("4294967296").ToUInt32(), 4294967295u);
  EXPECT_EQ(String("-1").ToUInt32(), 0u);
  EXPECT_EQ(String("123456789012").ToInt64(), 123456789012);
  EXPECT_EQ(String::CreateFromInt32(-17), String("-17"));
  EXPECT_EQ(UniString::CreateFromInt64(1234567890123), UniString(u"1234567890123"));
}

TEST(String, ComparesBytesUnsigned) {
  // A UTF-8 lead byte sorts after ASCII.
  EXPECT_LT(String("z"), String("\xC3\xA4"));
  // The limit of 2 compares just "ab" with "ab".
  EXPECT_EQ(String("abc").CompareTo("abd", 2), COMPARE_EQUAL);
  EXPECT_EQ(String("ab").CompareTo("abc"), COMPARE_LESS);
  EXPECT_TRUE(String("x") == "x");
  // A null char pointer builds an empty string.
  EXPECT_TRUE(String() == String(static_cast<const char*>(nullptr)));
}

TEST(String, LengthIsCappedAtMaxLen) {
  std::string big(70000, 'a');
  String s(big);
  EXPECT_EQ(s.Len(), STRING_MAXLEN);
  s.Append("more");
  EXPECT_EQ(s.Len(), STRING_MAXLEN);
  // A conversion never cuts a UTF-8 sequence in half.
  std::u16string text(STRING_MAXLEN - 1, u'a');
  // One byte is left below the limit and each euro sign needs three, so the conversion stops
  // before the first one.
  text += u"\x20AC\x20AC";
  String utf8(kbu::OUString(std::u16string_view(text)), 9);
  EXPECT_EQ(utf8.Len(), STRING_MAXLEN - 1);
  // Nor a UniString a surrogate pair.
  std::u16string pairs(STRING_MAXLEN - 1, u'b');
  // The pair needs two units and one is left, so both halves are dropped.
  pairs += u"\xD83D\xDE00";
  UniString u{kbu::OUString(std::u16string_view(pairs))};
  EXPECT_EQ(u.Len(), STRING_MAXLEN - 1);
  // Replacing everything in a long string stops at the limit.
  String half(std::string(40000, 'x'));
  // Full replacement would give 80000 characters.
  half.SearchAndReplaceAll("x", "yy");
  EXPECT_EQ(half.Len(), STRING_MAXLEN);
}

TEST(UniString, AsciiHelpersAndOUString) {
  UniString t = UniString::CreateFromAscii("${Ifnotempty,Name=Location}At ${Location}${/Ifnotempty}");
  // The opening tag takes 27 characters, "At " 3 and "${Location}" 11, which makes 41.
  EXPECT_EQ(t.SearchAscii("${/Ifnotempty}"), 41);
  t.SearchAndReplaceAllAscii("${Location}", kbu::OUString::fromUtf8("K\xC3\xB6ln"));
  EXPECT_EQ(t.SearchAscii("K"), 30);
  // The two UTF-8 bytes of ö have become a single 16-bit unit right after the K at 30.
  EXPECT_EQ(t.GetChar(31), u'\xF6');
  kbu::OUString o = t.ToOUString();
  EXPECT_EQ(UniString(o), t);
  EXPECT_TRUE(UniString::CreateFromAscii("Event").EqualsAscii("Event"));
  EXPECT_EQ(UniString(u"a,b").GetTokenCount(u','), 2);
}
