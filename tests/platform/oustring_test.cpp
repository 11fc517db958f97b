#include <gtest/gtest.h>

#include <thread>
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
  ASSERT_EQ(smile.getLength(), 2);
  EXPECT_EQ(smile[0], 0xD83D);
  EXPECT_EQ(smile[1], 0xDE00);
}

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

TEST(OUString, CompareSearchCopy) {
  OUString a = OUString::createFromAscii("Recurring.Client.Rights.Events");
  EXPECT_EQ(a.indexOf(u'.'), 9);
  EXPECT_EQ(a.lastIndexOf(u'.'), 23);
  EXPECT_EQ(a.indexOf(OUString::createFromAscii("Rights")), 17);
  EXPECT_EQ(a.indexOf(OUString::createFromAscii("Tasks")), -1);
  EXPECT_EQ(a.copy(24), OUString::createFromAscii("Events"));
  EXPECT_EQ(a.copy(100), OUString());
  EXPECT_TRUE(a.startsWith(OUString::createFromAscii("Recurring.")));
  EXPECT_TRUE(a.endsWith(OUString::createFromAscii(".Events")));
  EXPECT_LT(OUString::createFromAscii("ab"), OUString::createFromAscii("b"));
  EXPECT_LT(OUString::createFromAscii("ab"), OUString::createFromAscii("abc"));
  EXPECT_TRUE(a.equalsAscii("Recurring.Client.Rights.Events"));
  EXPECT_FALSE(a.equalsAscii("Recurring"));
}

TEST(OUString, SharedBodiesAcrossThreads) {
  OUString shared = OUString::fromUtf8("shared text");
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        OUString c = shared;
        OUString d = c + c;
        ASSERT_EQ(d.getLength(), 2 * shared.getLength());
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(shared.pData()->refCount, 1);
}

namespace {
class TestException : public pyx::OBaseException {
 public:
  static const pyx::OClassInfo& classInfo() {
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
  EXPECT_FALSE(pyxMatchException(TestException::classInfo(), nullptr));
}
