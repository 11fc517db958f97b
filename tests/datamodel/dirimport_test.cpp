// The records of the directory import: blocks, properties and their value
// texts, the change entries sent to the data view, malformed input and the
// first-start scope.
#include "datamodel/dirimport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "objectmodel/basictypes.h"
#include "objectmodel/containerobject.h"
#include "objectmodel/listtypes.h"
#include "tools/memstream.h"

namespace {

// Feeds directory-import text to CxDirImport and checks the result in one of two forms: change
// entries caught by a fake data view, or values written straight into a root object. The two
// classes defined here give the importer plain values, lists, optional values and embedded objects
// to fill. Import and ImportInto wrap a text in a memory stream and choose the form. The fake view
// applies each entry to a new TestItem, so the tests read ordinary members instead of raw property
// values.
class TestInner : public CxObject {
  CX_OBJECT_CLASS(TestInner, CxObject)
  kbu::OUString aLabel;  // "Label"
  CxDuration aOffset;    // "Offset"
};

class TestItem : public CxContainerObject {
  CX_OBJECT_CLASS(TestItem, CxContainerObject)
  kbu::OUString aDescription;
  // Starts at 7 so that "Count:abc" can be told from a line without effect: it must store 0, not
  // leave the 7.
  unsigned short nCount = 7;
  unsigned char bFlag = 0;
  DateTime aWhen;
  Time aAt;
  CxDuration aSpan;
  Date aDay;
  int32_t nNumber = 0;
  CxPropertyList<kbu::OUString> aTags;
  CxPropertyList<Date> aDays;
  CxMaybeVoid<kbu::OUString> aNote;
  CxMaybeVoid<Date> aEndDate;
  TestInner aInner;
  CxPropertyList<TestInner> aInners;
  CxMaybeVoid<TestInner> aMaybeInner;
};

// Statics of one source file are initialised in the order of their definitions, so TestInner's
// class object comes before TestItem's, whose InitClass refers to it.
CxObjectClass<TestInner> TestInner::aClass(kbu::OUString(u"CxTestInner"), 0);
CxObjectClass<TestItem> TestItem::aClass(kbu::OUString(u"CxTestItem"), 0);

void TestInner::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, TestInner, u"Label", aLabel, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, TestInner, u"Offset", aOffset, CxDuration_GetPropertyType());
}

// The names given here, not the member names, are what the import text uses: "Count:12.9" reaches
// nCount and "Begin:Inners" reaches aInners. Uid is not among them because it is inherited.
void TestItem::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, TestItem, u"Description", aDescription, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, TestItem, u"Count", nCount, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, TestItem, u"Flag", bFlag, BOOL_GetPropertyType());
  CX_ADD_PROPERTY(c, TestItem, u"When", aWhen, DateTime_GetPropertyType());
  CX_ADD_PROPERTY(c, TestItem, u"At", aAt, Time_GetPropertyType());
  CX_ADD_PROPERTY(c, TestItem, u"Span", aSpan, CxDuration_GetPropertyType());
  CX_ADD_PROPERTY(c, TestItem, u"Day", aDay, Date_GetPropertyType());
  CX_ADD_PROPERTY(c, TestItem, u"Number", nNumber, INT32_GetPropertyType());
  // The type must fit the member's storage: a CxPropertyList takes the list type of its element
  // and a CxMaybeVoid the optional type.
  CX_ADD_PROPERTY(c, TestItem, u"Tags", aTags, UString_GetPropertyType()->GetListPropertyType());
  CX_ADD_PROPERTY(c, TestItem, u"Days", aDays, Date_GetPropertyType()->GetListPropertyType());
  CX_ADD_PROPERTY(c, TestItem, u"Note", aNote, UString_GetPropertyType()->GetMaybeVoidPropertyType());
  CX_ADD_PROPERTY(c, TestItem, u"EndDate", aEndDate, Date_GetPropertyType()->GetMaybeVoidPropertyType());
  CX_ADD_PROPERTY(c, TestItem, u"Inner", aInner, &TestInner::StaticGetClass());
  CX_ADD_PROPERTY(c, TestItem, u"Inners", aInners, TestInner::StaticGetClass().GetListPropertyType());
  CX_ADD_PROPERTY(c, TestItem, u"MaybeInner", aMaybeInner,
                  TestInner::StaticGetClass().GetMaybeVoidPropertyType());
}

std::string Utf8(const kbu::OUString& s) { return s.toUtf8(); }

// One change entry as the data view received it, with its values applied to
// a new TestItem.
struct Sent {
  std::string path;
  std::string owner;
  // 2 for an insertion, 3 for a modification.
  unsigned short type;
  // The object the entry is aimed at. It stays empty for an insertion, where the record's Uid
  // travels as an ordinary value instead.
  std::string uid;
  // The properties the entry carried; being a set, it hides their order and any repeats.
  std::set<std::string> names;
  TestItem item;
  uint64_t streamPos;  // how far the input had been read when it was sent
};

class FakeDataView : public ICxContainerUpdater {
 public:
  // The input is borrowed and only asked for its position; without one, streamPos is 0.
  explicit FakeDataView(KtStream* input = nullptr) : pInput(input) {}

  void updateContainer(const kbu::OUString& path, const kbu::OUString& owner,
                       const CxMappedPropertyList<CxPropertySetUpdate>& updates) override {
    // A failed ASSERT leaves only this function, so the entry is then missing from `sent` and the
    // test's own size check fails as well.
    ASSERT_EQ(updates.Count(), 1);
    const CxPropertySetUpdate& u = *updates.GetObject(0);
    Sent s{Utf8(path), Utf8(owner), u.nType, Utf8(u.aUid), {}, {}, pInput ? pInput->Tell() : 0};
    // `updates` is const, so the clearing and translating below work on a list of the view's own.
    // The names are collected first, as they arrived.
    CxPropertyValueList values = u.aValues;
    for (unsigned short i = 0; i < values.Count(); ++i) s.names.insert(Utf8(values.GetObject(i)->aPropertyName));
    values.ClearPositions();
    TestItem::StaticGetClass().TranslatePropertyValues(values);
    s.item.SetPropertyValues(values);
    sent.push_back(std::move(s));
  }

  std::vector<Sent> sent;

 private:
  KtStream* pInput;
};

// The stream exists only inside this call, so callers cannot give it to their view. ReadsInBlocks,
// which needs stream positions, builds its stream itself.
CxDirImportResult Import(const std::string& text, FakeDataView& view,
                         CxDirImportScope scope = CxDirImportScope::kAnyContainer) {
  KtMemoryStream in(text.data(), text.size(), ktstream::kRead);
  return CxDirImport::ImportStream(in, view, scope);
}

// The root form needs no data view, and the name of the outer block is free: the tests use
// "Anything", "A" and "B".
CxDirImportResult ImportInto(const std::string& text, CxObject& root) {
  KtMemoryStream in(text.data(), text.size(), ktstream::kRead);
  return CxDirImport::ImportStream(in, &root);
}

TEST(DirImport, OneRecordIsOneInsertion) {
  FakeDataView view;
  const auto r = Import("Begin:TestItems\r\nUid:u1\r\nDescription:first\r\nEnd:TestItems\r\n", view);
  EXPECT_EQ(r.nImported, 1u);
  EXPECT_EQ(r.nSkipped, 0u);
  ASSERT_EQ(view.sent.size(), 1u);
  const Sent& s = view.sent[0];
  EXPECT_EQ(s.path, "Client.Rights.TestItems");
  EXPECT_EQ(s.owner, "");
  EXPECT_EQ(s.type, 2);
  EXPECT_EQ(s.uid, "");
  // An insertion carries only the values that differ from a new object.
  EXPECT_EQ(s.names, (std::set<std::string>{"Uid", "Description"}));
  EXPECT_EQ(Utf8(s.item.aUid), "u1");
  EXPECT_EQ(Utf8(s.item.aDescription), "first");
}

// A block named after a property fills that property: each "Inners" block appends one list
// element, "Inner" fills the embedded object and "MaybeInner" gives the optional one a value.
// After a block ends, lines belong to the outer item again, as Description shows. The keywords
// work in any of the letter cases used here.
TEST(DirImport, NestedBlocks) {
  FakeDataView view;
  Import("BEGIN:TestItems\n"
         "Begin:Inners\nLabel:one\nOffset:+60\nEnd:Inners\n"
         "Begin:Inners\nLabel:two\nEnd:Inners\n"
         "begin:Inner\nLabel:embedded\nend:Inner\n"
         "Begin:MaybeInner\nLabel:optional\nEnd:MaybeInner\n"
         "Description:after the blocks\n"
         "End:TestItems\n",
         view);
  ASSERT_EQ(view.sent.size(), 1u);
  const TestItem& item = view.sent[0].item;
  ASSERT_EQ(item.aInners.Count(), 2);
  EXPECT_EQ(Utf8(item.aInners.GetObject(0)->aLabel), "one");
  EXPECT_EQ(item.aInners.GetObject(0)->aOffset.GetSeconds(), 60);
  EXPECT_EQ(Utf8(item.aInners.GetObject(1)->aLabel), "two");
  EXPECT_EQ(Utf8(item.aInner.aLabel), "embedded");
  ASSERT_TRUE(item.aMaybeInner.HasValue());
  EXPECT_EQ(Utf8(item.aMaybeInner.Get()->aLabel), "optional");
  EXPECT_EQ(Utf8(item.aDescription), "after the blocks");
}

// Only the first parameter of a name counts, and only its first value: "USER=abc,def;user=ghi"
// gives the owner "abc", and "update=false;update=true" stays an insertion. Parameter names and
// the value of update ignore letter case. An update without a value is an insertion too. Just the
// modifications name their target uid in the entry.
TEST(DirImport, BeginParameters) {
  struct Case {
    const char* begin;
    unsigned short type;
    const char* owner;
    const char* uid;
  } cases[] = {
      {"Begin;update=TRUE:TestItems", 3, "", "u1"},
      {"Begin;update=false;update=true:TestItems", 2, "", ""},
      {"Begin;update:TestItems", 2, "", ""},
      {"Begin;user=abc:TestItems", 2, "abc", ""},
      {"Begin;USER=abc,def;user=ghi;Update=true:TestItems", 3, "abc", "u1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.begin);
    FakeDataView view;
    Import(std::string(c.begin) + "\nUid:u1\nEnd:TestItems\n", view);
    ASSERT_EQ(view.sent.size(), 1u);
    EXPECT_EQ(view.sent[0].type, c.type);
    EXPECT_EQ(view.sent[0].owner, c.owner);
    EXPECT_EQ(view.sent[0].uid, c.uid);
    EXPECT_EQ(view.sent[0].path, "Client.Rights.TestItems");
    // A modification carries every value.
    if (c.type == 3) {
      EXPECT_EQ(view.sent[0].names.size(), TestItem::StaticGetClass().GetAccessorCount());
    }
  }
}

// The value texts, read into a root object.
TEST(DirImport, ValueTexts) {
  struct Case {
    // Two lines for one property show what the second does to the value left by the first: "yes"
    // turns a true Flag back to 0, while a date-time that is one character too short or too long
    // leaves the earlier one standing.
    const char* lines;
    // Count has 16 bits, so 65537 keeps 65537 - 65536 = 1 and -1 becomes 65535. A zone offset is
    // subtracted: 00:30 at +0100 is 23:30, which moves When to the day before, while At has no
    // date and just wraps round.
    std::function<void(const TestItem&)> check;
  } cases[] = {
      {"Count:12.9", [](const TestItem& i) { EXPECT_EQ(i.nCount, 12); }},
      {"Count:65537", [](const TestItem& i) { EXPECT_EQ(i.nCount, 1); }},
      {"Count:-1", [](const TestItem& i) { EXPECT_EQ(i.nCount, 65535); }},
      {"Count:abc", [](const TestItem& i) { EXPECT_EQ(i.nCount, 0); }},
      {"Flag:TRUE", [](const TestItem& i) { EXPECT_EQ(i.bFlag, 1); }},
      {"Flag:true\nFlag:yes", [](const TestItem& i) { EXPECT_EQ(i.bFlag, 0); }},
      {"Span:+3600", [](const TestItem& i) { EXPECT_EQ(i.aSpan.GetSeconds(), 3600); }},
      {"Span:-3600", [](const TestItem& i) { EXPECT_EQ(i.aSpan.GetSeconds(), -3600); }},
      {"Span:3600", [](const TestItem& i) { EXPECT_EQ(i.aSpan.GetSeconds(), 3600); }},
      {"Span:-0", [](const TestItem& i) { EXPECT_EQ(i.aSpan.GetSeconds(), 0); }},
      {"Span:+12.7", [](const TestItem& i) { EXPECT_EQ(i.aSpan.GetSeconds(), 12); }},
      {"When:20000326T020000", [](const TestItem& i) { EXPECT_EQ(i.aWhen, DateTime(Date(26, 3, 2000), Time(2, 0))); }},
      {"When:20000326T120000+0100",
       [](const TestItem& i) { EXPECT_EQ(i.aWhen, DateTime(Date(26, 3, 2000), Time(11, 0))); }},
      {"When:20000326T120000Z", [](const TestItem& i) { EXPECT_EQ(i.aWhen, DateTime(Date(26, 3, 2000), Time(12, 0))); }},
      {"When:20000326T003000+0100",
       [](const TestItem& i) { EXPECT_EQ(i.aWhen, DateTime(Date(25, 3, 2000), Time(23, 30))); }},
      {"When:20001231T233000-0100",
       [](const TestItem& i) { EXPECT_EQ(i.aWhen, DateTime(Date(1, 1, 2001), Time(0, 30))); }},
      {"When:20000326T020000\nWhen:2000326T020000", [](const TestItem& i) { EXPECT_EQ(i.aWhen.GetDate(), 20000326u); }},
      {"When:20000326T020000\nWhen:20010101T0100001",
       [](const TestItem& i) { EXPECT_EQ(i.aWhen.GetDate(), 20000326u); }},
      {"At:120000+0100", [](const TestItem& i) { EXPECT_EQ(i.aAt, Time(11, 0)); }},
      {"At:120000Z", [](const TestItem& i) { EXPECT_EQ(i.aAt, Time(12, 0)); }},
      {"At:003000+0100", [](const TestItem& i) { EXPECT_EQ(i.aAt, Time(23, 30)); }},
      {"At:010203\nAt:1200", [](const TestItem& i) { EXPECT_EQ(i.aAt, Time(1, 2, 3)); }},
      {"Tags:a\nTags:b,c", [](const TestItem& i) { EXPECT_EQ(i.aTags.Count(), 3); }},
      {"Note:x", [](const TestItem& i) { EXPECT_EQ(Utf8(*i.aNote.Get()), "x"); }},
      // Types that are not read: nothing changes, and no optional value or
      // list element appears.
      {"Day:20001231\nNumber:5",
       [](const TestItem& i) {
         EXPECT_EQ(i.aDay.GetDate(), 0u);
         EXPECT_EQ(i.nNumber, 0);
       }},
      {"Days:20001231\nEndDate:20001231",
       [](const TestItem& i) {
         EXPECT_EQ(i.aDays.Count(), 0);
         EXPECT_FALSE(i.aEndDate.HasValue());
       }},
      {"Description[01]:english\nDescription[02]:other\nDescription[0:short tag",
       [](const TestItem& i) { EXPECT_EQ(Utf8(i.aDescription), "english"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // A new root for each case, so values start from the defaults and not from the case before.
    TestItem root;
    const auto r = ImportInto(std::string("Begin:Anything\n") + c.lines + "\nEnd:Anything\n", root);
    // Unreadable numbers, types that are not read and lines with another bracket tag are passed
    // over without making the record a skipped one.
    EXPECT_EQ(r.nSkipped, 0u);
    c.check(root);
  }
}

// Both readers return 0 on success and something else on failure, and a failure leaves the target
// as it was. The targets therefore start with recognisable values that the failing calls must not
// change.
TEST(DirImport, ReadDateAndTime) {
  Date d(1, 1, 1999);
  EXPECT_EQ(CxDirImport::ReadDate(d, kbu::OUString(u"20000326")), 0);
  EXPECT_EQ(d, Date(26, 3, 2000));
  EXPECT_NE(CxDirImport::ReadDate(d, kbu::OUString(u"2000032")), 0);
  EXPECT_NE(CxDirImport::ReadDate(d, kbu::OUString(u"200003261")), 0);
  EXPECT_EQ(d, Date(26, 3, 2000));
  Time t(1, 0);
  // These have 0, 5, 7, 10 and 12 characters. The accepted forms are six digits, alone or followed
  // by "Z" or by a sign and four digits.
  for (const char16_t* bad : {u"", u"12000", u"1200001", u"1200001234", u"120000+01000"}) {
    EXPECT_NE(CxDirImport::ReadTime(t, kbu::OUString(bad)), 0);
    EXPECT_EQ(t, Time(1, 0));
  }
  EXPECT_EQ(CxDirImport::ReadTime(t, kbu::OUString(u"235959")), 0);
  EXPECT_EQ(t, Time(23, 59, 59));
  // Subtracting a negative offset adds it: 12:00 + 1:30 = 13:30.
  EXPECT_EQ(CxDirImport::ReadTime(t, kbu::OUString(u"120000-0130")), 0);
  EXPECT_EQ(t, Time(13, 30));
}

// Each malformed record is skipped and counted; the good record after it
// still arrives.
TEST(DirImport, MalformedRecordsAreSkipped) {
  struct Case {
    const char* bad;
    // A bad record counts once, however many of its lines follow the fault, but outside a record
    // each stray line counts by itself, hence 2 for two lines. Blank lines cost nothing. Note that
    // "user" without a value spoils the record, whereas BeginParameters accepts "update" without
    // one.
    uint32_t skipped;
  } cases[] = {
      {"Begin:Nothings\nUid:x\nEnd:Nothings\n", 1},
      {"Begin:\nUid:x\nEnd:\n", 1},
      {"Begin:TestItems\nBogus:1\nUid:x\nEnd:TestItems\n", 1},
      {"Begin:TestItems\nBegin:Description\nLabel:x\nEnd:Description\nEnd:TestItems\n", 1},
      {"Begin:TestItems\nBegin:Nothing\nEnd:Nothing\nEnd:TestItems\n", 1},
      {"Begin;user:TestItems\nUid:x\nEnd:TestItems\n", 1},
      {"Begin:TestItems\nno colon here\nUid:x\nEnd:TestItems\n", 1},
      // The blocks of a skipped record are followed, so its end is found.
      {"Begin:TestItems\nBogus:1\nBegin:Inners\nLabel:x\nEnd:Inners\nEnd:TestItems\n", 1},
      // Lines outside every record.
      {"End:TestItems\n", 1},
      {"Uid:stray\nDescription:stray\n", 2},
      {"\n\n  \n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad);
    FakeDataView view;
    const auto r = Import(std::string(c.bad) + "Begin:TestItems\nUid:good\nEnd:TestItems\n", view);
    EXPECT_EQ(r.nSkipped, c.skipped);
    EXPECT_EQ(r.nImported, 1u);
    ASSERT_EQ(view.sent.size(), 1u);
    EXPECT_EQ(Utf8(view.sent[0].item.aUid), "good");
  }
}

TEST(DirImport, EndOfText) {
  // The last line needs no line break.
  FakeDataView view;
  auto r = Import("Begin:TestItems\nUid:a\nEnd:TestItems", view);
  EXPECT_EQ(r.nImported, 1u);
  ASSERT_EQ(view.sent.size(), 1u);
  // A record still open at the end is not sent.
  FakeDataView open;
  // The inner block is closed but the record is not, so the end of the stream discards the record
  // and counts it as one skip.
  r = Import("Begin:TestItems\nUid:a\nBegin:Inners\nEnd:Inners\n", open);
  EXPECT_EQ(r.nImported, 0u);
  EXPECT_EQ(r.nSkipped, 1u);
  EXPECT_TRUE(open.sent.empty());
}

// Blocks nested deeper than any class can hold still end with their record:
// the depth is never lost, however many blocks a text opens.
TEST(DirImport, VeryDeepBlocksEndWithTheirRecord) {
  std::string text = "Begin:TestItems\nUid:deep\n";
  // More than 65535, so a nesting depth kept in 16 bits would wrap and the record would seem to
  // end at one of the inner End lines.
  constexpr int kBlocks = 70000;
  for (int i = 0; i < kBlocks; ++i) text += "Begin:Inners\n";
  for (int i = 0; i < kBlocks; ++i) text += "End:Inners\n";
  text += "End:TestItems\nBegin:TestItems\nUid:good\nEnd:TestItems\n";
  FakeDataView view;
  const auto r = Import(text, view);
  // The deep record is one skip as a whole, not one for each block.
  EXPECT_EQ(r.nSkipped, 1u);
  EXPECT_EQ(r.nImported, 1u);
  ASSERT_EQ(view.sent.size(), 1u);
  EXPECT_EQ(Utf8(view.sent[0].item.aUid), "good");
}

// At first start only "TimeZones" records without an owner are accepted.
TEST(DirImport, FirstStartScopeRefusesOtherRecords) {
  // Each text misses the rule in one way: another container, an owner, an owner that is given but
  // empty, a name in lower case, and a name that only begins with "TimeZones".
  for (const char* text : {"Begin:TestItems\nUid:x\nEnd:TestItems\n",
                           "Begin;user=abc:TimeZones\nUid:x\nEnd:TimeZones\n",
                           "Begin;user=:TimeZones\nUid:x\nEnd:TimeZones\n", "Begin:timezones\nEnd:timezones\n",
                           "Begin:TimeZones2\nEnd:TimeZones2\n"}) {
    SCOPED_TRACE(text);
    FakeDataView view;
    const auto r = Import(text, view, CxDirImportScope::kTimeZonesOnly);
    EXPECT_TRUE(view.sent.empty());
    EXPECT_EQ(r.nSkipped, 1u);
  }
}

TEST(DirImport, IntoARootObject) {
  CxCalendar calendar;
  EXPECT_EQ(&calendar.GetClass(), CxPropertyType::FindPropertyType(kbu::OUString(u"CxCalendar")));
  EXPECT_EQ(calendar.GetClass().GetAccessorCount(), 0);
  // CxCalendar has no properties of its own, so an empty block is imported, while any property
  // line makes its block a skipped one.
  auto r = ImportInto("Begin:Calendar\nEnd:Calendar\nBegin:Calendar\nDescription:x\nEnd:Calendar\n", calendar);
  EXPECT_EQ(r.nImported, 1u);
  EXPECT_EQ(r.nSkipped, 1u);

  // Each outer block fills the same root.
  TestItem root;
  // The second block does not reset the root: the Uid set by the first is still there afterwards.
  r = ImportInto("Begin:A\nUid:1\nEnd:A\nBegin:B\nDescription:2\nEnd:B\n", root);
  EXPECT_EQ(r.nImported, 2u);
  EXPECT_EQ(Utf8(root.aUid), "1");
  EXPECT_EQ(Utf8(root.aDescription), "2");
}

// Records reach the data view while the input is read: the first one before
// the second block of input is read.
TEST(DirImport, ReadsInBlocks) {
  std::string text;
  // A record takes 42 to 45 bytes, so the whole text is about 88900 bytes, nearly eleven blocks of
  // 8192.
  for (int i = 0; i < 2000; ++i) text += "Begin:TestItems\nUid:record" + std::to_string(i) + "\nEnd:TestItems\n";
  KtMemoryStream in(text.data(), text.size(), ktstream::kRead);
  // The view must watch the very stream that is imported, or the positions below would say nothing
  // about reading.
  FakeDataView view(&in);
  const auto r = CxDirImport::ImportStream(in, view, CxDirImportScope::kAnyContainer);
  EXPECT_EQ(r.nImported, 2000u);
  ASSERT_EQ(view.sent.size(), 2000u);
  // When the first entry arrived, no more than 8192 bytes had been taken from the stream, so the
  // text was not collected before being parsed.
  EXPECT_LE(view.sent.front().streamPos, 8192u);
  EXPECT_EQ(Utf8(view.sent.back().item.aUid), "record1999");
  for (size_t i = 1; i < view.sent.size(); ++i) {
    // Neighbouring entries lie at most one block apart. The positions are unsigned, so a step
    // backwards would wrap to a huge difference and fail too.
    ASSERT_LE(view.sent[i].streamPos - view.sent[i - 1].streamPos, 8192u);
  }
}

}  // namespace
