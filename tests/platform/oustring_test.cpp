/*
 * Exercises kbu::OUString as a string of UTF-16 units: conversion from and to UTF-8, splitting
 * into tokens, ASCII-only case folding, number parsing and searching. Most tests walk a table of
 * inputs and expected results, with edge cases such as empty, malformed and overflowing text
 * beside plain ones. The last test covers platform exceptions, which are thrown by pointer, taken
 * over by salvaging and matched through their class descriptions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kbu/oustring.h"
#include "pyx/exception.h"

using kbu::OUString;

TEST(OUString, Utf8RoundTripIncludingSurrogatePairs) {
  const char* samples[] = {"", "plain", "Gr\xC3\xBC\xC3\x9F" "e", "\xE6\x97\xA5\xE6\x9C\xAC",
                           "\xF0\x9F\x98\x80 smile"};
  for (const char* s : samples) {
    OUString u = OUString::fromUtf8(s);
    EXPECT_EQ(u.toUtf8(), s);
  }
  OUString smile = OUString::fromUtf8("\xF0\x9F\x98\x80");
  // U+1F600 lies above 0xFFFF and takes two units: less 0x10000 it is 0xF600, whose upper ten bits
  // 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
  ASSERT_EQ(smile.getLength(), 2);
  EXPECT_EQ(smile[0], 0xD83D);
  EXPECT_EQ(smile[1], 0xDE00);
}

// Each refused byte yields its own replacement unit, so the three bytes of the encoded surrogate
// give three. The split literals keep the b from being read as another hex digit.
TEST(OUString, MalformedUtf8BecomesReplacement) {
  struct Case {
    const char* in;
    std::u16string out;
  } cases[] = {
      {"\xC3", u"\xFFFD"},           // truncated
      {"a\x80" "b", u"a\xFFFD" "b"},  // stray continuation
      {"\xC0\xAF", u"\xFFFD\xFFFD"},  // overlong
      {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},  // encoded surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(OUString::fromUtf8(c.in).view(), c.out) << c.in;
}

TEST(OUString, TokenCountAndTokens) {
  struct Case {
    const char* text;
    int32_t count;
    std::vector<const char*> tokens;
  } cases[] = {
      {"", 0, {}},  // the empty string has no token
      {"a", 1, {"a"}},
      {",", 2, {"", ""}},
      {"Work, Home,,x", 4, {"Work", " Home", "", "x"}},
      {",lead", 2, {"", "lead"}},
      {"trail,", 2, {"trail", ""}},
  };
  for (const auto& c : cases) {
    OUString s = OUString::createFromAscii(c.text);
    EXPECT_EQ(s.getTokenCount(u','), c.count) << c.text;
    // index carries the position from call to call and becomes -1 once the last token is taken.
    // The numbered getToken must give the same tokens without it.
    int32_t index = 0;
    for (size_t i = 0; i < c.tokens.size(); ++i) {
      ASSERT_NE(index, -1) << c.text;
      EXPECT_EQ(s.getToken(0, u',', index), OUString::createFromAscii(c.tokens[i])) << c.text << " " << i;
      EXPECT_EQ(s.getToken(static_cast<int32_t>(i), u','), OUString::createFromAscii(c.tokens[i]));
    }
    // The empty text takes no token, so its index is never moved.
    if (!c.tokens.empty()) {
      EXPECT_EQ(index, -1) << c.text;
    }
    EXPECT_TRUE(s.getToken(c.count, u',').isEmpty());
  }
  // An occurrence uid: three tokens split at backslashes.
  OUString occ = OUString::createFromAscii("1/2/3\\20240115\\14000000");
  EXPECT_EQ(occ.getTokenCount(u'\\'), 3);
  EXPECT_EQ(occ.getToken(2, u'\\').toInt32(), 14000000);
  // A separator unit of code 0 survives as a token boundary.
  const char16_t withNul[] = {u'a', u'|', 0, u'b'};
  // The length is given because the zero unit would end a terminated string. The second token is
  // that zero plus b, hence length 2.
  OUString reminder(withNul, 4);
  EXPECT_EQ(reminder.getTokenCount(u'|'), 2);
  EXPECT_EQ(reminder.getToken(1, u'|').getLength(), 2);
}

TEST(OUString, CaseInsensitiveEqualityFoldsOnlyAscii) {
  EXPECT_TRUE(OUString::createFromAscii("BEGIN").equalsIgnoreCaseAscii("begin"));
  EXPECT_TRUE(OUString::createFromAscii("Update").equalsIgnoreCase(OUString::createFromAscii("uPDATE")));
  EXPECT_FALSE(OUString::createFromAscii("begin").equalsIgnoreCaseAscii("begins"));
  EXPECT_FALSE(OUString::createFromAscii("@").equalsIgnoreCaseAscii("`"));  // 0x40 vs 0x60 are no letters
  // These two letters also differ by 0x20, like ASCII pairs, yet must stay different.
  EXPECT_FALSE(OUString::fromUtf8("\xC3\x84").equalsIgnoreCase(OUString::fromUtf8("\xC3\xA4")));
}

TEST(OUString, NumbersAreLocaleFree) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},        {"12", 12},        {"  7.5", 7.5},  {"-3", -3},     {"+2.25e2", 225},
      {"1e", 1},      {"2024x", 2024},   {".5", 0.5},     {"abc", 0},     {"-", 0},
      {"65535", 65535}, {"1e999", HUGE_VAL}, {"1e-999", 0}, {"nan", 0},   {"3,5", 3},
  };
  for (const auto& c : cases) {
    OUString s = OUString::createFromAscii(c.text);
    EXPECT_EQ(s.toDouble(), c.value) << c.text;
    EXPECT_EQ(s.toFloat(), static_cast<float>(c.value)) << c.text;
  }
  EXPECT_EQ(OUString::createFromAscii("-42abc").toInt32(), -42);
  // Integers too large or too small end at the limit of the type instead of wrapping.
  EXPECT_EQ(OUString::createFromAscii("99999999999").toInt32(), INT32_MAX);
  EXPECT_EQ(OUString::createFromAscii("-99999999999999999999").toInt64(), INT64_MIN);
  EXPECT_EQ(OUString::valueOf(-120), OUString::createFromAscii("-120"));
  EXPECT_EQ(OUString::valueOf(0), OUString::createFromAscii("0"));
}

TEST(OUString, CompareSearchCopy) {
  OUString a = OUString::createFromAscii("Recurring.Client.Rights.Events");
  EXPECT_EQ(a.indexOf(u'.'), 9);
  EXPECT_EQ(a.lastIndexOf(u'.'), 23);
  EXPECT_EQ(a.indexOf(OUString::createFromAscii("Rights")), 17);
  EXPECT_EQ(a.indexOf(OUString::createFromAscii("Tasks")), -1);
  EXPECT_EQ(a.copy(24), OUString::createFromAscii("Events"));
  // A start beyond the end gives an empty string, not an error.
  EXPECT_EQ(a.copy(100), OUString());
  EXPECT_TRUE(a.startsWith(OUString::createFromAscii("Recurring.")));
  EXPECT_TRUE(a.endsWith(OUString::createFromAscii(".Events")));
  EXPECT_LT(OUString::createFromAscii("ab"), OUString::createFromAscii("b"));
  EXPECT_LT(OUString::createFromAscii("ab"), OUString::createFromAscii("abc"));
  EXPECT_TRUE(a.equalsAscii("Recurring.Client.Rights.Events"));
  EXPECT_FALSE(a.equalsAscii("Recurring"));
}

namespace {
class TestException : public pyx::OBaseException {
 public:
  static const pyx::OClassInfo& classInfo() {
    // Naming the base class description is what lets the exception match as OBaseException too.
    static const pyx::OClassInfo info("TestException", &pyx::OBaseException::classInfo());
    return info;
  }
  const pyx::OClassInfo& getClassInfo() const override { return classInfo(); }
  OBaseException* clone() const override { return new TestException(*this); }
};
}  // namespace

TEST(PlatformException, ThrownByPointerAndSalvaged) {
  try {
    pyxThrow(new TestException());
  } catch (pyx::OBaseException* caught) {
    auto e = pyxSalvageException(caught);
    ASSERT_TRUE(e);
    EXPECT_TRUE(pyxMatchException(TestException::classInfo(), e.get()));
    EXPECT_TRUE(pyxMatchException(pyx::OBaseException::classInfo(), e.get()));
  }
  EXPECT_EQ(pyx::pendingExceptionCount(), 0u);
  // A null exception matches no class.
  EXPECT_FALSE(pyxMatchException(TestException::classInfo(), nullptr));
}
