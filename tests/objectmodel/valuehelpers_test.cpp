// Durations, the date-time and duration texts, split strings and key/value
// lists.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "objectmodel/datetimetext.h"
#include "objectmodel/keyvaluelist.h"
#include "objectmodel/params.h"
#include "objectmodel/refmutex.h"
#include "objectmodel/resid.h"
#include "objectmodel/splitustring.h"
#include "objectmodel/storedformat.h"
#include "objectmodel/wrappercode.h"
#include "support/values.h"
#include "tools/memstream.h"

using namespace cxtest;

TEST(DateTimeText, WritesFifteenCharacters) {
  // 7080955 is 07:08:09.55; the text ends at the seconds, so the 55 hundredths are lost.
  const DateTime dt(Date(20010105), Time(7080955));
  EXPECT_EQ(DateTime2String(dt), String("20010105T070809"));
  // Short numbers are padded: 51231 is year 5, month 12, day 31, and the year fills four digits as
  // 0005.
  EXPECT_EQ(Date2String(Date(51231)), String("00051231"));
  EXPECT_EQ(Date2String(Date(123450101)), String("23450101"));  // last four year digits
  EXPECT_EQ(Time2String(Time(-1020300)), String("010203"));      // absolute value
  // The midnight that ends a day stays 24:00:00 and is not turned into 00:00:00.
  EXPECT_EQ(Time2String(Time(24000000)), String("240000"));
}

TEST(DateTimeText, ReadsWithoutValidating) {
  // Reading back the text written above gives 7080900, not 7080955, because the hundredths were
  // never in it.
  const DateTime dt = String2DateTime(String("20010105T070809"));
  EXPECT_EQ(dt.GetDate(), 20010105u);
  EXPECT_EQ(dt.GetTime(), 7080900);
  // Any separator; characters after the seconds are ignored.
  EXPECT_EQ(String2DateTime(String("20010105x070809Z")).GetTime(), 7080900);
  EXPECT_EQ(String2Date(String("20011345")).GetDate(), 20011345u);  // kept as it comes
  // Digits that are not there count as zero, which leaves month and day at 0 here and makes an
  // empty time text midnight.
  EXPECT_EQ(String2Date(String("2001")).GetDate(), 20010000u);
  EXPECT_EQ(String2Time(String("")).GetTime(), 0);
}

TEST(DurationText, SignAndAbsoluteSeconds) {
  // Plus is written only for durations above zero, so zero takes the minus sign.
  EXPECT_EQ(Duration2String(CxDuration(0)), String("-0"));
  EXPECT_EQ(Duration2String(CxDuration(1)), String("+1"));
  EXPECT_EQ(Duration2String(CxDuration(-90)), String("-90"));
  // The absolute value 2147483648 does not fit in int32_t, so the digits cannot come from negating
  // the seconds in that type.
  EXPECT_EQ(Duration2String(CxDuration(std::numeric_limits<int32_t>::min())), String("-2147483648"));
}

TEST(Duration, BetweenDateTimesAndBack) {
  const DateTime later(Date(20240301), Time(1000000));   // 1 March 01:00
  const DateTime earlier(Date(20240228), Time(23000000));  // 28 February 23:00
  // The duration runs from the first argument to the second, so going from later to earlier is
  // negative. 2024 is a leap year: one hour of 28 February, all 24 of the 29th and one of 1 March
  // make 26 hours, or -93600 seconds.
  const CxDuration back(later, earlier);
  EXPECT_EQ(back.GetSeconds(), -(24 + 2) * 3600);
  EXPECT_EQ(later + back, earlier);
  EXPECT_EQ(earlier + CxDuration(earlier, later), later);
  const DateTime newYear(Date(20250101), Time(0));
  const DateTime oldYear(Date(20241231), Time(23595900));
  EXPECT_EQ(CxDuration(oldYear, newYear).GetSeconds(), 1);
  EXPECT_EQ(newYear + CxDuration(-1), oldYear);
  EXPECT_EQ((CxDuration(5) + CxDuration(-7)).GetSeconds(), -2);
  // Spans beyond 32 bits saturate.
  const CxDuration huge(DateTime(Date(19000101)), DateTime(Date(21000101)));
  // Two hundred years are about 6.3 billion seconds, against a limit of 2147483647.
  EXPECT_EQ(huge.GetSeconds(), std::numeric_limits<int32_t>::max());
  CxDuration sum(std::numeric_limits<int32_t>::max());
  sum += CxDuration(1);
  EXPECT_EQ(sum.GetSeconds(), std::numeric_limits<int32_t>::max());
}

TEST(Duration, StoredFormKeepsTheSign) {
  // The stored form is a flag byte, 1 for durations above zero and 0 otherwise, then the signed
  // seconds in four bytes, lowest first: -30 is 0xFFFFFFE2 and so starts with E2.
  struct Case {
    int32_t seconds;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {0, {0, 0, 0, 0, 0}},
      {-30, {0, 0xE2, 0xFF, 0xFF, 0xFF}},
      {30, {1, 30, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    KtMemoryStream out;
    CxSaveValue(out, CxDuration(c.seconds));
    const auto* p = static_cast<const uint8_t*>(out.GetData());
    EXPECT_EQ(std::vector<uint8_t>(p, p + out.GetSize()), c.bytes) << c.seconds;
    // Loading starts from the expected bytes, not from what was just saved, so an error made the
    // same way in both directions cannot cancel out.
    KtMemoryStream in(c.bytes.data(), c.bytes.size(), ktstream::kRead);
    CxDuration d;
    CxLoadValue(in, d);
    EXPECT_EQ(d.GetSeconds(), c.seconds);
  }
  // Flag 0 with a positive number reads as its negative.
  const uint8_t flagged[] = {0, 30, 0, 0, 0};
  KtMemoryStream in(flagged, sizeof flagged, ktstream::kRead);
  CxDuration d;
  CxLoadValue(in, d);
  EXPECT_EQ(d.GetSeconds(), -30);
}

TEST(SplitUString, PartsAndJoining) {
  // Blanks around a part are dropped when it is read, so " a " gives "a".
  const CxSplitUString s(U(" a , b"));
  EXPECT_EQ(s.GetSplitCount(), 2);
  EXPECT_EQ(s.GetPart(0), U("a"));
  EXPECT_EQ(s.GetPart(1), U("b"));
  // An index past the last part gives an empty string instead of failing.
  EXPECT_TRUE(s.GetPart(2).isEmpty());
  // Empty text has no parts at all, while a single comma separates two empty ones.
  EXPECT_EQ(CxSplitUString().GetSplitCount(), 0);
  EXPECT_EQ(CxSplitUString(U(",")).GetSplitCount(), 2);

  CxSplitUString joined;
  // The first part goes in without a separator; later ones follow a comma and a blank. The blank
  // does not come back from GetPart, as the last check shows.
  joined.AddPart(U("c"));
  EXPECT_EQ(joined.GetText(), U("c"));
  joined.AddPart(U("d"));
  EXPECT_EQ(joined.GetText(), U("c, d"));
  joined.AddPart(U("\xE6\x97\xA5"));
  EXPECT_EQ(joined.GetPart(2), U("\xE6\x97\xA5"));
}

TEST(SplitUString, AllPartsAtOnceAsOneByOne) {
  // The longest text a string holds, of empty parts: every part from one walk.
  std::u16string commas(65534, u',');
  // The 65534 commas make 65535 empty parts, so the last index, 65534, still fits the unsigned
  // short that GetPart is called with.
  for (const kbu::OUString& text : {U(" a , b,c "), U(""), U(","), U("a,,b ,"), U("  "),
                                    kbu::OUString(commas.data(), static_cast<int32_t>(commas.size()))}) {
    const CxSplitUString s(text);
    const std::vector<kbu::OUString> parts = s.GetParts();
    ASSERT_EQ(parts.size(), s.GetSplitCount());
    // Short lists are compared in full. For the longest one a step of 997 limits the GetPart calls
    // to 66, ending at index 64805, which is why the last part is checked separately below.
    for (size_t i = 0; i < parts.size(); i += parts.size() > 10 ? 997 : 1) {
      EXPECT_EQ(parts[i], s.GetPart(static_cast<unsigned short>(i))) << i;
    }
    if (!parts.empty()) {
      EXPECT_EQ(parts.back(), s.GetPart(static_cast<unsigned short>(parts.size() - 1)));
    }
  }
}

TEST(KeyValueList, InsertRemoveAndWalk) {
  CxKeyValueList list(0, 4);
  list.Insert({U("b"), U("2")}, 0);
  // A position beyond the end appends, so the list goes from b to b, c and then, with the insert
  // at 0, to a, b, c.
  list.Insert({U("c"), U("3")}, 100);
  list.Insert({U("a"), U("1")}, 0);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetObject(0)->aKey, U("a"));
  EXPECT_EQ(list.GetObject(2)->aKey, U("c"));
  std::vector<kbu::OUString> seen;
  // A zero result from the callback ends the walk: it returns 0 once two keys are stored, so c is
  // not visited although the range covers three entries.
  list._ForEach(0, 3,
                [](const CxKeyValue& kv, void* user) -> uint8_t {
                  auto& v = *static_cast<std::vector<kbu::OUString>*>(user);
                  v.push_back(kv.aKey);
                  return v.size() < 2;
                },
                &seen);
  EXPECT_EQ(seen.size(), 2u);
  // Only two entries follow index 0, so a count of 5 is cut to those two and "a" remains. Removing
  // at index 7 then changes nothing.
  list.Remove(1, 5);
  EXPECT_EQ(list.Count(), 1);
  list.Remove(7);
  EXPECT_EQ(list.GetObject(1), nullptr);
  const CxKeyValue pairs[] = {{U("x"), U("y")}};
  // InitData replaces what the list held: "a" is gone and the count is 1, not 2.
  list.InitData(pairs, 1);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetObject(0)->aValue, U("y"));
}

TEST(Params, ParametersInOrderAndTheLastKeyWins) {
  CxParams p(U("http://host/path?b=2&a=1"));
  EXPECT_EQ(p.GetBase(), U("http://host/path"));
  ASSERT_EQ(p.GetPairs().Count(), 2);
  EXPECT_EQ(p.GetPairs().GetObject(0)->aKey, U("b"));
  EXPECT_EQ(p.GetPairs().GetObject(1)->aValue, U("1"));
  EXPECT_EQ(p.GetValue(U("a"), U("none")), U("1"));
  EXPECT_EQ(p.GetValue(U("c"), U("none")), U("none"));
  // 65535 is the position returned for a key that is not there.
  EXPECT_EQ(p.GetPos(U("c")), 65535);

  // Setting an existing key changes it in place, so b stays in front of a; a new key goes to the
  // end.
  p.SetValue(U("b"), U("two"));
  p.SetValue(U("c"), U("x y&z"));
  EXPECT_EQ(p.GetPairs().Count(), 3);
  // The blank and the "&" in the value are escaped; a bare "&" would start another pair when the
  // URL is parsed again below.
  EXPECT_EQ(p.GetURL(), U("http://host/path?b=two&a=1&c=x%20y%26z"));

  CxParams again(p.GetURL());
  EXPECT_EQ(again.GetValue(U("c"), U("")), U("x y&z"));

  CxParams dup(U("http://h/?k=1&k=2&v=a=b"));
  EXPECT_EQ(dup.GetValue(U("k"), U("")), U("2"));
  // Both k pairs are kept, and lookup settles on the later one, at index 1.
  EXPECT_EQ(dup.GetPos(U("k")), 1);
  EXPECT_EQ(dup.GetValue(U("v"), U("")), U("a"));  // the text between the first and second "="

  CxParams none(U("http://h/p"));
  EXPECT_EQ(none.GetPairs().Count(), 0);
  EXPECT_EQ(none.GetURL(), U("http://h/p"));
  // A "?" with nothing after it yields no pairs, not one empty pair.
  CxParams text(U("\xC3\xA9t\xC3\xA9://?"));
  EXPECT_EQ(text.GetPairs().Count(), 0);
}

TEST(Params, ALongParameterTextKeepsEveryPairInOrder) {
  std::string url = "http://h/p?";
  // Stops just past 60000 characters, below the 65534 that a string can hold. Values repeat every
  // seven pairs, for example k8=1, so a value shifted to a neighbouring key shows up.
  for (int i = 0; url.size() < 60000; ++i) url += (i ? "&k" : "k") + std::to_string(i) + "=" + std::to_string(i % 7);
  const CxParams p(U(url.c_str()));
  ASSERT_GT(p.GetPairs().Count(), 5000);
  for (unsigned short i = 0; i < p.GetPairs().Count(); ++i) {
    ASSERT_EQ(p.GetPairs().GetObject(i)->aKey, U(("k" + std::to_string(i)).c_str()));
    ASSERT_EQ(p.GetPairs().GetObject(i)->aValue, U(std::to_string(i % 7).c_str()));
  }
}

TEST(ResourceIds, TextsOfTheModuleResourceFile) {
  // Compares with the current manager instead of null, so it does not matter whether an earlier
  // test in the same process has set one up.
  EXPECT_EQ(CxResId(1203).GetResMgr(), CxResId::GetResManager());
  CxResId::InitResMgr();
  ResMgr* mgr = CxResId::GetResManager();
  ASSERT_NE(mgr, nullptr);
  // A second call must keep the existing manager, as ids made earlier may still refer to it.
  CxResId::InitResMgr();
  EXPECT_EQ(CxResId::GetResManager(), mgr);
  const CxResId id(1203);
  EXPECT_EQ(id.GetResMgr(), mgr);
  EXPECT_EQ(id.GetRT(), RSC_STRING);
  EXPECT_EQ(String(id), String("Reminder"));
}

TEST(RefMutex, SharedByReferenceAndOwnedWhenAsked) {
  pyx::ORef<CxRefMutex> shared(new CxRefMutex(new pyx::OMutex));
  pyx::ORef<CxRefMutex> second = shared;
  {
    pyx::OGuard guard(shared->GetMutex());
    EXPECT_TRUE(second->GetMutex()->tryToAcquire());  // recursive in this thread
    second->GetMutex()->release();
  }
  pyx::OMutex own;
  // The false leaves ownership with the caller. `own` is a local object, so the wrapper must not
  // delete it; locking it after the last reference is cleared shows that it survived.
  pyx::ORef<CxRefMutex> borrowed(new CxRefMutex(&own, false));
  borrowed.clear();
  EXPECT_TRUE(own.tryToAcquire());
  own.release();
}

TEST(WrapperCode, MissingModuleIsToleratedAndRetried) {
  // There is nothing to compare in this test: it passes when each load returns normally, with no
  // name set and twice with a path that does not exist.
  CxLoadWrapperCode();  // none configured
  CxSetWrapperCodeFileName(U("/nonexistent/cxwrapper.so"));
  CxLoadWrapperCode();
  CxLoadWrapperCode();
  // The file name outlives the test, so the nonexistent path is replaced before other tests run.
  CxSetWrapperCodeFileName(kbu::OUString());
}
