// The stored object format byte by byte: strings, values, full and
// difference forms, the older forms, scrambled properties, and records that
// cannot be read whole.

#include <gtest/gtest.h>

#include "objectmodel/formatmanager.h"
#include "objectmodel/requestvalues.h"
#include "objectmodel/utfstream.h"
#include "support/bytes.h"
#include "support/values.h"

using namespace cxtest;

namespace {

// Pins the stored bytes in both directions: tests save into an Out and compare its bytes, or load
// from an In and look at the value, the position and the stream state. Numbers are stored low byte
// first, except the length of a current Unicode string, which has its high byte first. An object
// begins with its version words, which can also set the stream version and with it the form of the
// strings that follow, so they have to be read before anything else.
Bytes SavedString(const kbu::OUString& s) {
  Out out;
  CxSaveValue(out, s);
  return out.bytes();
}

// A class with a scrambled property, a property that is not stored, and four
// stored properties to tell the difference order.
class Secret : public CxObject {
  CX_OBJECT_CLASS(Secret, CxObject)
  kbu::OUString aLogin;            // 0
  // Written in scrambled form, so loading gives the same text only under the key that was set when
  // it was saved.
  kbu::OUString aPassword;         // 1, scrambled
  int32_t nLevel = 0;              // 2
  unsigned char bActive = 0;       // 3
  kbu::OUString aCache;            // 4, not stored
};

}  // namespace

// The 3 goes into the version words of each saved Secret; a difference record with version 2 is
// refused further down.
CxObjectClass<Secret> Secret::aClass(kbu::OUString(u"TestSecret"), 3);
void Secret::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, Secret, u"Login", aLogin, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, Secret, u"Password", aPassword, UString_GetPropertyType(), CxAccessorScrambled);
  CX_ADD_PROPERTY(c, Secret, u"Level", nLevel, INT32_GetPropertyType());
  CX_ADD_PROPERTY(c, Secret, u"Active", bActive, BOOL_GetPropertyType());
  CX_ADD_PROPERTY(c, Secret, u"Cache", aCache, UString_GetPropertyType(), CxAccessorNotStored);
}

TEST(StoredFormat, UnicodeStrings) {
  EXPECT_EQ(SavedString(U("Uid")), (Bytes{0x00, 0x03, 0x55, 0x69, 0x64}));
  EXPECT_EQ(SavedString(U("")), (Bytes{0x00, 0x00}));
  // The length counts bytes and not characters. A zero character takes the two bytes C0 80, so no
  // zero byte appears within the text.
  EXPECT_EQ(SavedString(kbu::OUString(u"\0", 1)), (Bytes{0x00, 0x02, 0xC0, 0x80}));
  EXPECT_EQ(SavedString(kbu::OUString(u"\u20AC")), (Bytes{0x00, 0x03, 0xE2, 0x82, 0xAC}));
  EXPECT_EQ(SavedString(kbu::OUString(u"\u00E9")), (Bytes{0x00, 0x02, 0xC3, 0xA9}));
  // A surrogate pair is written unit by unit.
  EXPECT_EQ(SavedString(U("\xF0\x9F\x98\x80")), (Bytes{0x00, 0x06, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}));

  for (const char* s : {"", "Uid", "\xE2\x82\xAC\xC3\xA9", "\xF0\x9F\x98\x80 x"}) {
    In in(SavedString(U(s)));
    kbu::OUString back;
    CxLoadValue(in, back);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(back, U(s));
  }
  In nul(Bytes{0x00, 0x02, 0xC0, 0x80});
  kbu::OUString zero;
  CxLoadValue(nul, zero);
  EXPECT_EQ(zero, kbu::OUString(u"\0", 1));
}

TEST(StoredFormat, StrayBytesAreSkippedAndNotCounted) {
  // The length is 2. The byte 0x80 cannot begin a character and is skipped without counting, then
  // 0x41 and 0x42 use up the 2. The position ends at 2 + 3 = 5, with 0x99 unread.
  In in(Bytes{0x00, 0x02, 0x80, 0x41, 0x42, 0x99});
  kbu::OUString s;
  CxLoadValue(in, s);
  EXPECT_EQ(s, U("AB"));
  EXPECT_EQ(in.Tell(), 5u);
  // A length past the data fails.
  In cut(Bytes{0x00, 0x05, 0x41});
  CxLoadValue(cut, s);
  EXPECT_FALSE(cut.good());
}

TEST(StoredFormat, StringsTooLongForTheirLengthAreRefused) {
  const kbu::OUString fits(std::u16string(65535, u'a'));
  Out ok;
  CxSaveValue(ok, fits);
  EXPECT_TRUE(ok.good());
  // 65535 is the most that the two length bytes can express, and together with them the string
  // takes 65537 bytes.
  EXPECT_EQ(ok.GetSize(), 65537u);
  // 21846 three-byte units: 65538 bytes.
  const kbu::OUString tooLong(std::u16string(21846, u'\u20AC'));
  // The size includes the length field: 21846 * 3 = 65538 bytes of text plus 2.
  EXPECT_EQ(UTFstream::EncodedSize(tooLong), 65540u);
  Out out;
  // Written first to show that a refused string leaves nothing behind, not even its length.
  out << uint8_t{7};
  CxSaveValue(out, tooLong);
  EXPECT_EQ(out.GetError(), ktlb::kErrInvalidArg);
  EXPECT_EQ(out.bytes(), Bytes{7});
}

TEST(StoredFormat, OlderStringFormBelowVersion5020) {
  // The byte-string form in encoding 1: 0x80 is the euro sign.
  In in(Bytes{0x02, 0x00, 0x80, 'x'}, CxStreamVersionOld);
  kbu::OUString s;
  // The stream version picks the form: in the older one the length 2 has its low byte first, and
  // each character is one byte.
  CxLoadValue(in, s);
  EXPECT_TRUE(in.good());
  EXPECT_EQ(s, kbu::OUString(u"\u20ACx"));
}

TEST(StoredFormat, SimpleValues) {
  // Each case is checked in both directions. A typed value carries its type name in front, an
  // optional one a byte that is 1 or 0, and a void value has no bytes at all.
  struct Case {
    CxAny value;
    Bytes bytes;
  } cases[] = {
      {Bool(1), {1}},
      {I16(-2), {0xFE, 0xFF}},
      {U16(0x1234), {0x34, 0x12}},
      {U32(0x01020304), {4, 3, 2, 1}},
      {I32(-1), {0xFF, 0xFF, 0xFF, 0xFF}},
      {Dbl(1.0), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {Tm(12345678), D(12345678)},
      {Dt(20240229), D(20240229)},
      {DtTm(20240229, 13000000), Cat({D(20240229), D(13000000)})},
      {Str("ab"), {2, 0, 'a', 'b'}},
      {Dur(0), {0, 0, 0, 0, 0}},
      {Dur(-30), Cat({{0}, D(static_cast<uint32_t>(-30))})},
      {ByteSeq({9, 8}), {2, 0, 0, 0, 9, 8}},
      {Any(I32(5), CxAny_GetPropertyType()), Cat({{0, 5, 'I', 'N', 'T', '3', '2'}, D(5)})},
      {Absent(INT32_GetPropertyType()), {0}},
      {Opt(I32(5)), Cat({{1}, D(5)})},
      {CxAny(), {}},
  };
  for (const Case& c : cases) {
    Out out;
    c.value.GetType()->Save(c.value.GetValue(), out);
    EXPECT_EQ(out.bytes(), c.bytes) << c.value.GetType()->GetName().toUtf8();
    In in(c.bytes);
    // The bytes of a plain value do not say what they are, so the target needs its type before
    // Load can fill it.
    CxAny back(c.value.GetType());
    c.value.GetType()->Load(back.Get(), in);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(back, c.value) << c.value.GetType()->GetName().toUtf8();
  }
}

TEST(StoredFormat, FullFormOfAnObject) {
  CxSortInfo info;
  info.aPropertyName = U("ab");
  info.bAscending = 0;
  Out out;
  info.Save(out);
  // Version words, stored count, then the values from the highest index.
  const Bytes expected = Cat({Versions(0), W(2), {0}, {0x00, 0x02, 'a', 'b'}});
  // The flag has index 1 and the name index 0, so the single byte 0 comes before the string.
  EXPECT_EQ(out.bytes(), expected);
  In in(expected);
  CxSortInfo back;
  back.Load(in);
  EXPECT_TRUE(in.good());
  EXPECT_TRUE(back.Equals(info));

  // A nested object sets the stream version before it is written.
  CxPropertySetQuery query;
  Out nested;
  // Starts from the older version so that the switch to the current one can be seen afterwards.
  nested.SetVersion(CxStreamVersionOld);
  CxSaveValue(nested, Any(query, &CxPropertySetQuery::StaticGetClass()));
  EXPECT_EQ(nested.GetVersion(), CxStreamVersionCurrent);
}

TEST(StoredFormat, PropertiesNotStoredAreLeftOut) {
  Secret s;
  s.aCache = U("not stored");
  Out out;
  s.Save(out);
  In in(out.bytes());
  // Moves past the version words, so that the next word read is the stored count.
  CxObject::LoadVersion(in);
  uint16_t count = 0;
  in >> count;
  // Five accessors, less the one for Cache.
  EXPECT_EQ(count, 4);
  Secret back;
  In whole(out.bytes());
  back.Load(whole);
  EXPECT_TRUE(whole.good());
  EXPECT_TRUE(back.aCache.isEmpty());
}

TEST(StoredFormat, DifferenceForm) {
  const CxSortInfo base;
  CxSortInfo same;
  Out equal;
  same.SaveDiffs(base, equal);
  // 65535 closes the list of differences; where nothing differs it follows the version words at
  // once.
  EXPECT_EQ(equal.bytes(), Cat({Versions(0), W(65535)}));

  Secret defaults;
  Secret changed;
  changed.aLogin = U("x");
  changed.bActive = 1;
  Out diff;
  changed.SaveDiffs(defaults, diff);
  // Each entry is an index and its value, from the highest index down: 3 with the flag, then 0
  // with the string. Password and Level equal the defaults and are left out.
  EXPECT_EQ(diff.bytes(), Cat({Versions(3), W(3), {1}, W(0), {0x00, 0x01, 'x'}, W(65535)}));
  Secret back;
  back.nLevel = 9;  // no entry: keeps its value
  In in(diff.bytes());
  back.LoadDiffs(in);
  EXPECT_TRUE(in.good());
  EXPECT_EQ(back.aLogin, U("x"));
  EXPECT_EQ(back.bActive, 1);
  EXPECT_EQ(back.nLevel, 9);
}

TEST(StoredFormat, VersionWords) {
  // Without the top bit: the older form, no format word.
  In old(Cat({D(7), D(0xDEADBEEF)}));
  EXPECT_EQ(CxObject::LoadVersion(old), 7u);
  EXPECT_EQ(old.GetVersion(), CxStreamVersionOld);
  // Only the version word is consumed; the next four bytes belong to whatever follows.
  EXPECT_EQ(old.Tell(), 4u);
  In zero(Cat({D(7 | CxVersionMark), D(0)}));
  // The mark is taken off the version, and a format word of 0 again means the older form.
  EXPECT_EQ(CxObject::LoadVersion(zero), 7u);
  EXPECT_EQ(zero.GetVersion(), CxStreamVersionOld);
  In current(Versions(7), CxStreamVersionOld);
  EXPECT_EQ(CxObject::LoadVersion(current), 7u);
  EXPECT_EQ(current.GetVersion(), CxStreamVersionCurrent);
  // A format word of 2 is read but leaves the stream version at the 1234 it had.
  In other(Cat({D(7 | CxVersionMark), D(2)}), 1234);
  EXPECT_EQ(CxObject::LoadVersion(other), 7u);
  EXPECT_EQ(other.GetVersion(), 1234);
}

TEST(StoredFormat, OlderFullFormReadsOlderStrings) {
  // Version word without the top bit, so strings are byte strings.
  const Bytes older = Cat({D(0), W(2), {1}, {0x02, 0x00, 'o', 'k'}});
  In in(older);
  CxSortInfo info;
  // The stream is not told its version; Load takes it from the version word in time for the
  // string.
  info.Load(in);
  EXPECT_TRUE(in.good());
  EXPECT_EQ(info.aPropertyName, U("ok"));
  EXPECT_EQ(info.bAscending, 1);
}

TEST(StoredFormat, ScrambledPropertiesNeedTheirKey) {
  Secret s;
  s.aPassword = U("pass");
  Out out;
  s.Save(out);
  const Bytes bytes = out.bytes();
  // The clear text is nowhere in the bytes.
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), std::begin("pass"), std::begin("pass") + 4), bytes.end());
  Secret back;
  In in(bytes);
  back.Load(in);
  EXPECT_TRUE(in.good());
  EXPECT_EQ(back.aPassword, U("pass"));

  // The key is shared by the whole process. It is kept here and put back at the end, or later
  // tests would scramble under the wrong one.
  const std::string key = CxGetStoreKey();
  CxSetStoreKey("abcde");
  Secret other;
  In wrong(bytes);
  other.Load(wrong);
  // Only a different text is asked for: the test does not count on the stream failing under a
  // wrong key.
  EXPECT_NE(other.aPassword, U("pass"));
  CxSetStoreKey(key);
}

TEST(StoredFormat, RecordsThatCannotBeReadWholeFail) {
  Secret s;
  s.aLogin = U("x");
  Out out;
  s.SaveDiffs(Secret(), out);
  const Bytes good = out.bytes();
  // Each record breaks one rule. Secret has version 3 and indices 0 to 4, so version 2 and index 9
  // do not fit, and the early end cuts the end mark in half.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"no layout of another version", Cat({Versions(2), W(65535)})},
      {"index out of range", Cat({Versions(3), W(9), D(1), W(65535)})},
      {"early end", Bytes(good.begin(), good.end() - 1)},
      {"string length past the data", Cat({Versions(3), W(0), {0x00, 0x09, 'x'}})},
      {"no end mark", Cat({Versions(3), W(3), {1}})},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    Secret back;
    In in(c.bytes);
    back.LoadDiffs(in);
    EXPECT_FALSE(in.good()) << c.what;
  }
  // The full form: a stored count that does not match the class.
  Secret back;
  // The count says 3 while Secret stores 4 properties. Going on would put values into the wrong
  // members.
  In count(Cat({Versions(3), W(3), {1}, D(2), {0, 0}}));
  back.Load(count);
  EXPECT_FALSE(count.good());
  // A typed value of an unknown type.
  CxAny v;
  In unknown(Cat({{0x00, 0x04, 'N', 'o', 'p', 'e'}, D(1)}));
  // Without its type nobody knows how many bytes the value takes, so it cannot be skipped either.
  unknown >> v;
  EXPECT_FALSE(unknown.good());
}

TEST(StoredFormat, CompatibleLoadProperty) {
  // Describes a property as it was stored, by name and type name, which lets a value be matched
  // with a class that has changed since.
  CxStoredPropertyInfo known;
  known.aPropertyName = U("Login");
  known.aTypeName = U("UString");
  Secret s;
  In in(Bytes{0x00, 0x01, 'y'});
  s.CompatibleLoadProperty(known, in);
  EXPECT_EQ(s.aLogin, U("y"));

  // Another type: read into a temporary and dropped.
  CxStoredPropertyInfo retyped;
  retyped.aPropertyName = U("Login");
  retyped.aTypeName = U("INT32");
  // A number and then a string in one stream: the second load finds the z only if the first
  // consumed exactly four bytes.
  In skip(Cat({D(5), {0x00, 0x01, 'z'}}));
  s.CompatibleLoadProperty(retyped, skip);
  s.CompatibleLoadProperty(known, skip);
  EXPECT_TRUE(skip.good());
  EXPECT_EQ(s.aLogin, U("z"));

  CxStoredPropertyInfo unknown;
  unknown.aPropertyName = U("Gone");
  unknown.aTypeName = U("NoSuchType");
  In none(D(5));
  s.CompatibleLoadProperty(unknown, none);
  // The missing property alone could be dropped, but with an unknown type the end of its value
  // cannot be found.
  EXPECT_FALSE(none.good());
}

TEST(StoredFormat, NestingBeyondItsLimitFails) {
  // Each step appends one argument and moves into it, so a depth of 40 gives 41 terms, one inside
  // the other.
  auto chain = [](int depth) {
    CxQueryTerm root;
    CxQueryTerm* t = &root;
    for (int i = 0; i < depth; ++i) {
      t->aFunction = U("and");
      t = t->aArguments.Append();
    }
    Out out;
    root.Save(out);
    return out.bytes();
  };
  CxQueryTerm term;
  In shallow(chain(40));
  term.Load(shallow);
  EXPECT_TRUE(shallow.good());
  In deep(chain(150));
  // Refusing 150 levels bounds the recursion of a load and with it the use of the stack.
  term.Load(deep);
  EXPECT_EQ(deep.GetError(), ktlb::kErrCorrupt);
  // The depth counts from zero again for the next load.
  In again(chain(40));
  term.Load(again);
  EXPECT_TRUE(again.good());
}

TEST(StoredFormat, VoidEntriesAreBoundedPerLoad) {
  // A list of typed values, each a full list of void entries: 12 bytes of
  // data per 65535 entries.
  auto lists = [](uint16_t n) {
    // The type name with its length in front, then the number of entries.
    Bytes b = Cat({{0x00, 0x07}, Bytes{'[', ']', 'C', 'x', 'A', 'n', 'y'}, W(n)});
    for (uint16_t i = 0; i < n; ++i)
      b = Cat({b, {0x00, 0x08}, Bytes{'[', ']', 'C', 'x', 'V', 'o', 'i', 'd'}, W(65535)});
    // A void entry takes no bytes, so the counts in these lists cannot be checked against the
    // amount of data left.
    return b;
  };
  // Makes sure that the list type exists, so that a failure below comes from the number of entries
  // and not from an unknown name.
  ASSERT_NE(CxPropertyType::GetPropertyType(U("[]CxVoid")), nullptr);
  CxAny v;
  In one(lists(1));
  one >> v;
  EXPECT_TRUE(one.good());
  // 1000 lists of 65535 entries ask for 65,535,000 entries from about 12,000 bytes.
  In many(lists(1000));
  many >> v;
  EXPECT_EQ(many.GetError(), ktlb::kErrCorrupt);
  // The allowance is per load.
  In again(lists(1));
  again >> v;
  EXPECT_TRUE(again.good());
}
