// The format manager: its store file, fresh and upgraded, class layouts and
// reading objects stored under older class versions.

#include <gtest/gtest.h>

#include "objectmodel/formatmanager.h"
#include "support/bytes.h"
#include "support/store.h"
#include "support/values.h"

using namespace cxtest;

namespace {

// A record class whose layouts the upgrade steps know by name.
class CxResource : public CxContainerObject {
  CX_OBJECT_CLASS(CxResource, CxContainerObject)
  kbu::OUString aLogin;
  kbu::OUString aPassword;
};

// A class at version 2 whose version-1 layout had "Count" as UINT16 and no
// "Extra".
class TestItem : public CxObject {
  CX_OBJECT_CLASS(TestItem, CxObject)
  kbu::OUString aName;
  // Defaults other than zero and empty let the tests tell a property that was left alone from one
  // that was read as nothing.
  int32_t nCount = 11;
  kbu::OUString aExtra = kbu::OUString(u"extra");
};

// Stands at version 3 under the newer name, so that a version 2 layout stored under the former
// name can be looked up through it.
class CxRecurrence : public CxObject {
  CX_OBJECT_CLASS(CxRecurrence, CxObject)
  int32_t nInterval = 1;
};

// Builds one property of a hand-made layout. The type is a name and needn't exist, which the tests
// use for layouts that can't be read.
CxStoredPropertyInfo Prop(const char* name, const char* type, unsigned short flags = 0) {
  CxStoredPropertyInfo p;
  p.aPropertyName = U(name);
  p.aTypeName = U(type);
  p.nFlags = flags;
  return p;
}

// Builds a layout as an older program could have stored it. The order of props matters, since
// stored objects refer to properties by their position in the layout.
CxStoredClassInfo Layout(const char* cls, uint32_t version, std::initializer_list<CxStoredPropertyInfo> props) {
  CxStoredClassInfo l;
  l.aClassName = U(cls);
  l.nVersion = version;
  // Records are found by this key, made of name and version: "TestItem" and 1 give "TestItem:1".
  l.aUid = CxFormatManager::MakeKey(l.aClassName, version);
  for (const CxStoredPropertyInfo& p : props) l.aProperties.Append(p);
  return l;
}

// Gives each test its own store file. A test writes old layouts with Prepare if it needs them,
// then calls Open, which runs the upgrade, and looks at the result. The manager is shared by the
// whole process, so it has to be closed before the file is opened directly and before the next
// test begins.
class FormatManagerTest : public ::testing::Test {
 protected:
  TempStore aStore;
  // This body runs before aStore is destroyed, so the manager lets go of the file first.
  ~FormatManagerTest() override { CxFormatManager::DeInitialize(); }

  // Writes layouts into a store file that has no format manager yet.
  void Prepare(std::initializer_list<CxStoredClassInfo> layouts) {
    // File and container are local, so both are closed when Prepare returns and Open can take the
    // file.
    HpfStoreFileRef file = aStore.Open();
    CxObjectContainer c(U("FormatManager"), file->getRootDirectory(), CxStoredClassInfo::StaticGetClass());
    for (const CxStoredClassInfo& l : layouts) {
      CxPropertyValueList values;
      // CreateRecord takes property values and not an object, so the layout is turned into a value
      // list first.
      l.GetPropertyValues(values);
      ASSERT_NE(c.CreateRecord(values), nullptr);
    }
  }
  CxFormatManager* Open() {
    // Ends an earlier manager first, so that two of them don't work on the same file.
    CxFormatManager::DeInitialize();
    // The constructor makes the new object the one that Get returns, and DeInitialize ends it.
    // Tests keep the pointer just to look at it.
    auto* fm = new CxFormatManager(U(aStore.Path().c_str()));
    EXPECT_EQ(fm->GetFileError(), ktlb::kOk);
    return fm;
  }
  // Takes a key such as "TestItem:2" and gives null when no such layout is stored. The cast relies
  // on the container holding nothing but CxStoredClassInfo records.
  CxStoredClassInfo* LayoutOf(CxFormatManager* fm, const char* key) {
    return static_cast<CxStoredClassInfo*>(fm->GetObject(U(key)));
  }
};

}  // namespace

CxObjectClass<CxResource> CxResource::aClass(kbu::OUString(u"CxResource"), 9);
void CxResource::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxResource, u"Login", aLogin, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, CxResource, u"Password", aPassword, UString_GetPropertyType(), CxAccessorScrambled);
}
CxObjectClass<TestItem> TestItem::aClass(kbu::OUString(u"TestItem"), 2);
void TestItem::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, TestItem, u"Name", aName, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, TestItem, u"Count", nCount, INT32_GetPropertyType());
  CX_ADD_PROPERTY(c, TestItem, u"Extra", aExtra, UString_GetPropertyType());
}
CxObjectClass<CxRecurrence> CxRecurrence::aClass(kbu::OUString(u"CxRecurrence"), 3);
void CxRecurrence::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxRecurrence, u"Interval", nInterval, INT32_GetPropertyType());
}

TEST_F(FormatManagerTest, AFreshFileEndsWithTheVersionAndMetaClassLayouts) {
  CxFormatManager* fm = Open();
  EXPECT_EQ(CxFormatManager::Get(), fm);
  // The version found in the file before the upgrade; 0 means that it had no version layout.
  EXPECT_EQ(fm->nStoredVersion, 0u);
  EXPECT_EQ(fm->GetVersion(), 6u);
  for (const char* key : {"CxVersionClass:6", "CxStoredClassInfo:0", "CxStoredPropertyInfo:0",
                          "CxStoredClassExtendedInfo:0"}) {
    EXPECT_NE(LayoutOf(fm, key), nullptr) << key;
    const kbu::OUString k = U(key);
    // For "CxVersionClass:6" the colon is at 14, which splits the key into the name and the number
    // 6 that the extended lookup takes separately.
    const int32_t colon = k.indexOf(u':');
    EXPECT_NE(fm->GetExtendedClassInfo(k.copy(0, colon), static_cast<uint32_t>(k.copy(colon + 1).toInt32())),
              nullptr)
        << key;
  }
  const CxStoredClassInfo* meta = LayoutOf(fm, "CxStoredPropertyInfo:0");
  ASSERT_EQ(meta->aProperties.Count(), 4);
  EXPECT_EQ(meta->aProperties.GetObject(0)->aPropertyName, U("TypeName"));
  EXPECT_EQ(meta->aProperties.GetObject(3)->nFlags, CxAccessorNotStored);
  CxFormatManager::DeInitialize();
  EXPECT_EQ(CxFormatManager::Get(), nullptr);

  HpfStoreFileRef file = aStore.Open();
  HpfStoreDirectoryRef ext;
  EXPECT_EQ(file->getRootDirectory()->createDirectory(ext, kbu::OUString(), U("ExtendedFormatInfo"), hpf::kModeRead),
            ktlb::kOk);
  EXPECT_EQ(ReadStream(file->getRootDirectory(), U("metadata")), D(4));
  EXPECT_EQ(ReadStream(ext, U("metadata")), D(6));
}

TEST_F(FormatManagerTest, ASecondOpeningRewritesNothing) {
  Open();
  CxFormatManager::DeInitialize();
  std::vector<std::pair<kbu::OUString, Bytes>> before;
  {
    // The block closes the file again before the next manager opens it.
    HpfStoreFileRef file = aStore.Open();
    HpfStoreIterator it;
    for (KtErrCode e = file->getRootDirectory()->begin(it); !e && it.isValid(); e = file->getRootDirectory()->next(it))
      if (it.isStream()) before.emplace_back(it.getName(), ReadStream(file->getRootDirectory(), it.getName()));
  }
  CxFormatManager* fm = Open();
  EXPECT_EQ(fm->nStoredVersion, 6u);
  const uint32_t count = fm->Count();
  CxFormatManager::DeInitialize();
  HpfStoreFileRef file = aStore.Open();
  size_t streams = 0;
  HpfStoreIterator it;
  for (KtErrCode e = file->getRootDirectory()->begin(it); !e && it.isValid(); e = file->getRootDirectory()->next(it))
    streams += it.isStream();
  // The count finds streams that were added, and the loop below finds those that were changed or
  // removed.
  EXPECT_EQ(streams, before.size());
  for (const auto& [name, bytes] : before) EXPECT_EQ(ReadStream(file->getRootDirectory(), name), bytes) << name.toUtf8();
  EXPECT_EQ(count, before.size() - 1);  // all streams but "metadata"
}

TEST_F(FormatManagerTest, Version1FilesScramblePasswordsOfNewerResourceLayoutsOnly) {
  // Both resource layouts are alike except for their version, so the version alone decides which
  // one the upgrade changes.
  Prepare({Layout("CxVersionClass", 1, {Prop("Version", "UINT32")}),
           Layout("CxResource", 8, {Prop("Uid", "UString"), Prop("Password", "UString")}),
           Layout("CxResource", 9, {Prop("Uid", "UString"), Prop("Password", "UString")})});
  CxFormatManager* fm = Open();
  EXPECT_EQ(fm->nStoredVersion, 1u);
  EXPECT_EQ(LayoutOf(fm, "CxResource:8")->aProperties.GetObject(1)->nFlags, 0);
  // Version 8 keeps its flags while version 9 gets the scrambled flag, and on "Password" alone.
  EXPECT_EQ(LayoutOf(fm, "CxResource:9")->aProperties.GetObject(1)->nFlags, CxAccessorScrambled);
  EXPECT_EQ(LayoutOf(fm, "CxResource:9")->aProperties.GetObject(0)->nFlags, 0);
  // The upgrade also records the current version, so the next opening doesn't start from version 1
  // again.
  EXPECT_NE(LayoutOf(fm, "CxVersionClass:6"), nullptr);
}

TEST_F(FormatManagerTest, WithoutAVersionLayoutEveryFlagIsCleared) {
  // Flag 4 is stored on purpose. A file without a version layout counts as version 0, and its
  // flags are not kept.
  Prepare({Layout("TestItem", 1, {Prop("Name", "UString", 4)})});
  CxFormatManager* fm = Open();
  EXPECT_EQ(fm->nStoredVersion, 0u);
  EXPECT_EQ(LayoutOf(fm, "TestItem:1")->aProperties.GetObject(0)->nFlags, 0);
}

TEST_F(FormatManagerTest, LargeVersionsAreStoredAgainUnderTheirLastSevenDigits) {
  Prepare({Layout("TestItem", 1000000007, {Prop("Name", "UString")})});
  int32_t oldNumber = 0;
  {
    HpfStoreFileRef file = aStore.Open();
    CxObjectContainer c(U("FormatManager"), file->getRootDirectory(), CxStoredClassInfo::StaticGetClass());
    // The number is noted before the upgrade to show below that the layout moved to a new record
    // and wasn't renamed in place.
    oldNumber = c.GetObject(U("TestItem:1000000007"))->nRecordNumber;
  }
  CxFormatManager* fm = Open();
  EXPECT_EQ(LayoutOf(fm, "TestItem:1000000007"), nullptr);
  CxStoredClassInfo* moved = LayoutOf(fm, "TestItem:7");
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->nVersion, 7u);
  EXPECT_NE(moved->nRecordNumber, oldNumber);
  // The large number is reduced in the same way when asked for: 1000000007 leads to 7. Objects
  // that carry the old number still find their layout.
  EXPECT_EQ(fm->GetClassInfo(TestItem::StaticGetClass(), 1000000007), moved);
}

TEST_F(FormatManagerTest, ALayoutIsRecordedOncePerClassVersion) {
  CxFormatManager* fm = Open();
  // Counted after opening, because a fresh file already holds the manager's own layouts.
  const uint32_t before = fm->Count();
  fm->RegisterClass(TestItem::StaticGetClass());
  fm->RegisterClass(TestItem::StaticGetClass());
  EXPECT_EQ(fm->Count(), before + 1);
  const CxStoredClassInfo* layout = LayoutOf(fm, "TestItem:2");
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(layout->aProperties.Count(), 3);
  EXPECT_EQ(layout->aProperties.GetObject(1)->aTypeName, U("INT32"));
  const CxStoredClassExtendedInfo* ext = fm->GetExtendedClassInfo(U("TestItem"), 2);
  ASSERT_NE(ext, nullptr);
  ASSERT_EQ(ext->aDefaults.Count(), 3);
  // Defaults stand in the same order as the properties, so entry 1 is the 11 of "Count".
  EXPECT_EQ(*ext->aDefaults.GetObject(1), I32(11));

  // Another version of the class: both layouts exist.
  CxGenericObjectClass changed(TestItem::StaticGetClass());
  changed.SetClassVersion(3);
  fm->RegisterClass(changed);
  EXPECT_NE(LayoutOf(fm, "TestItem:2"), nullptr);
  EXPECT_NE(LayoutOf(fm, "TestItem:3"), nullptr);
}

TEST_F(FormatManagerTest, SavingAnObjectRecordsItsLayout) {
  CxFormatManager* fm = Open();
  TestItem item;
  Out out;
  // No RegisterClass call comes before this; Save records the layout itself.
  item.Save(out);
  EXPECT_NE(LayoutOf(fm, "TestItem:2"), nullptr);
}

TEST_F(FormatManagerTest, AnObjectWhoseLayoutCannotBeRecordedIsNotSaved) {
  CxFormatManager::DeInitialize();
  {
    // The directory doesn't exist, so this manager has no file, yet it is the current one until
    // the block ends.
    CxFormatManager broken(U((aStore.Path() + "/missing/dir/x.store").c_str()));
    TestItem item;
    Out out;
    item.Save(out);
    // Without its layout the object could not be read back once the class changes, so Save fails
    // the stream instead of writing on.
    EXPECT_NE(out.GetError(), ktlb::kOk);
    Out diffs;
    item.SaveDiffs(TestItem::StaticGetClass().GetDefaults(), diffs);
    EXPECT_NE(diffs.GetError(), ktlb::kOk);
  }
  // The next format manager that can write gets the layout.
  CxFormatManager* fm = Open();
  TestItem item;
  Out out;
  // The failed attempts above must not leave the class marked as recorded, or this Save would
  // write an object without a layout.
  item.Save(out);
  EXPECT_TRUE(out.good());
  EXPECT_NE(LayoutOf(fm, "TestItem:2"), nullptr);
}

TEST_F(FormatManagerTest, TheFormerRecurrenceNameIsFound) {
  Prepare({Layout("CxRecurrency", 2, {Prop("Interval", "INT32")})});
  CxFormatManager* fm = Open();
  CxStoredClassInfo* info = fm->GetClassInfo(CxRecurrence::StaticGetClass(), 2);
  ASSERT_NE(info, nullptr);
  // The layout comes back under the name it was stored with, so callers can't expect aClassName to
  // match the class they asked for.
  EXPECT_EQ(info->aClassName, U("CxRecurrency"));
}

TEST_F(FormatManagerTest, DefaultsOfRetypedPropertiesAreVoid) {
  Prepare({Layout("TestItem", 1, {Prop("Name", "UString"), Prop("Count", "UINT16")})});
  CxFormatManager* fm = Open();
  const CxStoredClassExtendedInfo* ext = fm->GetExtendedClassInfo(U("TestItem"), 1);
  ASSERT_NE(ext, nullptr);
  ASSERT_EQ(ext->aDefaults.Count(), 2);
  EXPECT_EQ(*ext->aDefaults.GetObject(0), US(""));
  // "Count" is UINT16 in the layout and INT32 in the class, so its default of 11 doesn't apply. A
  // void holds its place and keeps the positions in step.
  EXPECT_FALSE(ext->aDefaults.GetObject(1)->HasValue());
}

TEST_F(FormatManagerTest, OlderObjectsAreReadThroughTheirLayoutAndConverted) {
  Prepare({Layout("TestItem", 1, {Prop("Name", "UString"), Prop("Count", "UINT16")}),
           Layout("TestItem", 0, {Prop("Name", "NoSuchType")})});
  Open();
  // Differences: Count 5, then Name "n".
  In diffs(Cat({Versions(1), W(1), W(5), W(0), {0x00, 0x01, 'n'}, W(65535)}));
  TestItem item;
  // Each difference is a property's position and its value, and 65535 ends the list. Position 1 is
  // "Count": its two bytes have to be read as the old UINT16, even though the value is then
  // dropped, or "Name" would be read from the wrong place.
  item.LoadDiffs(diffs);
  EXPECT_TRUE(diffs.good());
  EXPECT_EQ(item.aName, U("n"));
  EXPECT_EQ(item.nCount, 11);  // another type before: keeps its default
  // The old layout doesn't know this property, so it keeps the default too.
  EXPECT_EQ(item.aExtra, U("extra"));

  // The full form, through the same layout.
  In full(Cat({Versions(1), W(2), W(7), {0x00, 0x01, 'm'}}));
  TestItem other;
  // The full form has the number of values, 2, and then the values without positions, last
  // property first: 7 for "Count", then "m" for "Name".
  other.Load(full);
  EXPECT_TRUE(full.good());
  EXPECT_EQ(other.aName, U("m"));

  // A layout with a type that no longer exists cannot be read.
  In unusable(Cat({Versions(0), W(65535)}));
  TestItem none;
  // The list of differences is empty, so the unknown type in the layout is enough to fail.
  none.LoadDiffs(unusable);
  EXPECT_FALSE(unusable.good());
  // A stored count that does not match the layout.
  In count(Cat({Versions(1), W(3), W(7), {0x00, 0x01, 'm'}}));
  // The stored 3 disagrees with the two properties of the layout, so the object is refused.
  other.Load(count);
  EXPECT_FALSE(count.good());
}

TEST_F(FormatManagerTest, RecordsOfOlderVersionsInAContainerAreConverted) {
  Prepare({Layout("TestItem", 1, {Prop("Name", "UString")})});
  Open();
  // The rebuilt class reads nested objects too: a list of older items.
  CxPropertyList<TestItem> list;
  In in(Cat({W(1), Versions(1), W(1), {0x00, 0x02, 'o', 'k'}}));
  // The bytes are one list entry, its class version 1, one stored value and the text "ok". The
  // list type passes through the same conversion as a direct Load.
  TestItem::StaticGetClass().GetListPropertyType()->Load(&list, in);
  EXPECT_TRUE(in.good());
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetObject(0)->aName, U("ok"));
  EXPECT_EQ(list.GetObject(0)->nCount, 11);
}

TEST_F(FormatManagerTest, AFileThatCannotBeOpenedIsReported) {
  CxFormatManager::DeInitialize();
  CxFormatManager fm(U((aStore.Path() + "/missing/dir/x.store").c_str()));
  EXPECT_NE(fm.GetFileError(), ktlb::kOk);
  EXPECT_NE(fm.GetOpenError(), ktlb::kOk);
  // Without a file this has no effect and raises nothing, so the count stays at 0.
  fm.RegisterClass(TestItem::StaticGetClass());
  EXPECT_EQ(fm.Count(), 0u);
}
