// Record containers over the structured store: opening, creating, changing,
// removing and reviving records, listeners, locks, and records that cannot
// be read or written.

#include <gtest/gtest.h>

#include <string>

#include "objectmodel/objectcontainer.h"
#include "objectmodel/strings.h"
#include "support/bytes.h"
#include "support/store.h"
#include "support/values.h"

using namespace cxtest;

namespace {

// The hand-written record bytes in the tests name properties by index: Uid is 0, Summary 2 and
// Priority 3. Nonzero priorities are used where a lost value has to show, since 0 is the default.
class TestRecord : public CxContainerObject {
  CX_OBJECT_CLASS(TestRecord, CxContainerObject)
  kbu::OUString aSummary;
  int32_t nPriority = 0;
};

// One shape for all three notifications. Only 'm' fills the last two fields; 'c' and 'r' leave
// them at 0 and empty.
struct Event {
  char kind;  // 'm'odified, 'c'reated, 'r'emoved
  std::string listener;
  kbu::OUString uid;
  int changes = 0;
  std::vector<kbu::OUString> changed;
};

// Keeps a reference to the log, so the log has to outlive the recorder. Several recorders may
// write to one log, which is how the order of calls between listeners becomes visible.
class Recorder : public ICxModifiedListener {
 public:
  Recorder(const char* name, std::vector<Event>& log) : aName(name), rLog(log) {}
  // The old and the new state arrive as two separate objects, and the two lists must be of equal
  // length. The names of the changed properties are taken from the new values.
  void ObjectModified(CxContainerObject* old, CxContainerObject* record, const CxPropertyValueList& oldValues,
                      const CxPropertyValueList& newValues) override {
    EXPECT_NE(old, record);
    EXPECT_EQ(oldValues.Count(), newValues.Count());
    Event e{'m', aName, record->aUid, newValues.Count(), {}};
    for (unsigned short i = 0; i < newValues.Count(); ++i) e.changed.push_back(newValues.GetObject(i)->aPropertyName);
    rLog.push_back(e);
  }
  void ObjectCreated(CxContainerObject* record) override { rLog.push_back({'c', aName, record->aUid, 0, {}}); }
  void ObjectRemoved(CxContainerObject* record) override { rLog.push_back({'r', aName, record->aUid, 0, {}}); }

 private:
  std::string aName;
  std::vector<Event>& rLog;
};

// Translates the names against TestRecord's class before returning, so a test can hand the list
// straight to CreateRecord or UpdateProperties. A list built without this helper needs its own
// TranslatePropertyValues call.
CxPropertyValueList Values(std::initializer_list<std::pair<const char*, CxAny>> entries) {
  CxPropertyValueList list;
  for (const auto& [name, value] : entries) list.AddValue(U(name), value);
  TestRecord::StaticGetClass().TranslatePropertyValues(list);
  return list;
}

// The members depend on each other in this order: the store, the file opened in it, the root
// directory of that file. They are initialized as declared and destroyed in reverse, so they must
// not be reordered. Each test gets a fixture, and so a store, of its own.
class ContainerTest : public ::testing::Test {
 protected:
  TempStore aStore;
  HpfStoreFileRef xFile = aStore.Open();
  HpfStoreDirectoryRef xRoot = xFile->getRootDirectory();

  // Builds a new container over the same root directory on each call. A test that lets one
  // container go and opens another therefore sees what reached the store, not what was held in
  // memory.
  std::unique_ptr<CxObjectContainer> OpenContainer() {
    return std::make_unique<CxObjectContainer>(U("Events"), xRoot, TestRecord::StaticGetClass());
  }
  // Puts the number together from four bytes, lowest first: 6, 0, 0, 0 gives 6. A stream of any
  // other length gives 0, so a result of 6 also proves that the stream has its full size.
  uint32_t StoredVersion() {
    const Bytes b = ReadStream(xRoot, U("metadata"));
    return b.size() == 4 ? b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24 : 0;
  }
};

}  // namespace

// The hand-written records below carry the same 2 in their version words; raising it here means
// going through those bytes as well.
CxObjectClass<TestRecord> TestRecord::aClass(kbu::OUString(u"TestRecord"), 2);
// The order of these calls settles the indexes: Summary becomes 2 and Priority 3, behind the
// properties of the base class. Swapping them would break the hand-written records and the handle
// expected in the iterator test.
void TestRecord::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, TestRecord, u"Summary", aSummary, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, TestRecord, u"Priority", nPriority, INT32_GetPropertyType());
}

TEST_F(ContainerTest, AFreshDirectoryGetsMetadataAndTheFirstRecordIsStream5) {
  kbu::OUString uid;
  {
    auto c = OpenContainer();
    EXPECT_EQ(c->GetOpenError(), ktlb::kOk);
    EXPECT_EQ(c->Count(), 0u);
    // The version is stored by the opening itself, before there is any record.
    EXPECT_EQ(StoredVersion(), 6u);
    CxPropertyValueList v = Values({{"Summary", US("first")}, {"Priority", I32(3)}});
    CxContainerObject* r = c->CreateRecord(v);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nRecordNumber, 5);
    EXPECT_TRUE(HasStream(xRoot, U("5")));
    // Copied, because the container goes away at the end of the block and the record has to be
    // looked up by its uid in the next one.
    uid = r->aUid;
  }
  auto again = OpenContainer();
  ASSERT_EQ(again->Count(), 1u);
  auto* back = static_cast<TestRecord*>(again->GetObject(uid));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->aSummary, U("first"));
  EXPECT_EQ(back->nPriority, 3);
  EXPECT_EQ(back->nRecordNumber, 5);
  EXPECT_EQ(again->GetUnreadableCount(), 0u);
}

// The highest number must be found by value. As text "9" sorts behind "12", so taking the last
// name would give 10, while the numeric maximum 12 gives 13. The gaps at 6 to 8, 10 and 11 are not
// filled.
TEST_F(ContainerTest, NewNumbersStartAboveTheHighestStoredOne) {
  CxObjectContainer* c = nullptr;
  {
    auto first = OpenContainer();
    for (const char* s : {"a", "b", "c"}) {
      CxPropertyValueList v = Values({{"Summary", US(s)}});
      first->CreateRecord(v);
    }
  }
  // Streams 5, 6, 7 become 5, 9, 12.
  WriteStream(xRoot, U("9"), ReadStream(xRoot, U("6")));
  WriteStream(xRoot, U("12"), ReadStream(xRoot, U("7")));
  xRoot->remove(kbu::OUString(), U("6"));
  xRoot->remove(kbu::OUString(), U("7"));
  auto opened = OpenContainer();
  c = opened.get();
  CxPropertyValueList v = Values({{"Summary", US("d")}});
  EXPECT_EQ(c->CreateRecord(v)->nRecordNumber, 13);
}

TEST_F(ContainerTest, OnlyCanonicalDecimalStreamsAreRecords) {
  Bytes record;
  {
    auto c = OpenContainer();
    CxPropertyValueList v = Values({{"Uid", US("u")}, {"Summary", US("s")}});
    c->CreateRecord(v);
    // These bytes form a valid record, so whatever is passed over below is passed over for its
    // name and not for its content.
    record = ReadStream(xRoot, U("5"));
  }
  xRoot->remove(kbu::OUString(), U("5"));
  // Never records: "1", names that are not canonical numbers, directories.
  for (const char* name : {"1", "007", "abc", "5x", "-5", "99999999999"}) WriteStream(xRoot, U(name), record);
  // "40" would be a proper record number for a stream. Were the directory counted, the next record
  // would be 41 instead of 5.
  HpfStoreDirectoryRef sub;
  ASSERT_EQ(xRoot->createDirectory(sub, kbu::OUString(), U("40"), hpf::kModeReadWrite), ktlb::kOk);
  auto c = OpenContainer();
  EXPECT_EQ(c->Count(), 0u);
  // Streams with foreign names are ignored, not reported: the unreadable list is for streams that
  // have a record's name.
  EXPECT_EQ(c->GetUnreadableCount(), 0u);
  CxPropertyValueList v = Values({{"Summary", US("x")}});
  EXPECT_EQ(c->CreateRecord(v)->nRecordNumber, 5);
}

TEST_F(ContainerTest, ADirectoryWithoutMetadataIsRewrittenInTheCurrentFormat) {
  // A record in the older difference form, as an older store holds it:
  // version word without the top bit, byte strings.
  const Bytes older = Cat({D(2), W(3), D(7), W(2), {1, 0, 'x'}, W(0), {3, 0, 'o', 'l', 'd'}, W(65535)});
  // The bytes list index 3 with 7, index 2 with "x" and index 0 with "old", so properties need not
  // come in ascending order. 65535 in place of an index ends the record.
  WriteStream(xRoot, U("8"), older);
  auto c = OpenContainer();
  EXPECT_EQ(c->GetOpenError(), ktlb::kOk);
  auto* r = static_cast<TestRecord*>(c->GetObject(U("old")));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->aSummary, U("x"));
  EXPECT_EQ(r->nPriority, 7);
  EXPECT_EQ(StoredVersion(), 6u);
  const Bytes rewritten = ReadStream(xRoot, U("8"));
  // Only the version words are compared. The current form starts with eight bytes of them, the
  // older one above with four.
  EXPECT_EQ(Bytes(rewritten.begin(), rewritten.begin() + 8), Versions(2));
  // A second opening rewrites nothing.
  c.reset();
  auto again = OpenContainer();
  EXPECT_EQ(ReadStream(xRoot, U("8")), rewritten);
}

TEST_F(ContainerTest, ShortMetadataCountsAsVersion4) {
  // Padded with zeros these two bytes would read as 6, and nothing would seem to need writing. The
  // full four bytes expected afterwards show that the stream was written anew.
  WriteStream(xRoot, U("metadata"), Bytes{6, 0});
  auto c = OpenContainer();
  EXPECT_EQ(StoredVersion(), 6u);
}

TEST_F(ContainerTest, RecordsThatCannotBeReadStayUntouchedAndAreReported) {
  {
    auto c = OpenContainer();
    CxPropertyValueList v = Values({{"Uid", US("good")}});
    c->CreateRecord(v);
  }
  // Well formed up to its end mark; only the version is unknown.
  const Bytes unknownVersion = Cat({Versions(77), W(65535)});
  // TestRecord's last index is 3, so index 40 belongs to no property.
  const Bytes badIndex = Cat({Versions(2), W(40), D(1), W(65535)});
  // The length announces nine bytes but a single one follows. In this form the high byte of a
  // length comes first; in the older form the low byte does.
  const Bytes cut = Cat({Versions(2), W(2), {0x00, 0x09, 'a'}});
  WriteStream(xRoot, U("20"), unknownVersion);
  WriteStream(xRoot, U("21"), badIndex);
  WriteStream(xRoot, U("22"), cut);
  xRoot->remove(kbu::OUString(), U("metadata"));  // forces a rewrite
  auto c = OpenContainer();
  EXPECT_EQ(c->Count(), 1u);
  ASSERT_EQ(c->GetUnreadableCount(), 3u);
  // The names are expected in the order of the streams, with "20" first and "22" last.
  EXPECT_EQ(c->GetUnreadableStreams()[0], U("20"));
  EXPECT_EQ(c->GetUnreadableStreams()[2], U("22"));
  // Opening without metadata rewrites the records it can read. These three must come through that
  // byte for byte, or data that another version could still read would be lost.
  EXPECT_EQ(ReadStream(xRoot, U("20")), unknownVersion);
  EXPECT_EQ(ReadStream(xRoot, U("21")), badIndex);
  EXPECT_EQ(ReadStream(xRoot, U("22")), cut);
  CxPropertyValueList v = Values({{"Summary", US("new")}});
  // Unreadable streams count for the highest number too. If they did not, the new record would get
  // 6, and later ones would in time reach 20 and overwrite a stream that is to stay untouched.
  EXPECT_EQ(c->CreateRecord(v)->nRecordNumber, 23);
}

TEST_F(ContainerTest, TheFirstStoredRecordOfAUidWins) {
  {
    auto c = OpenContainer();
    CxPropertyValueList v = Values({{"Uid", US("same")}, {"Summary", US("first")}});
    c->CreateRecord(v);
  }
  // A copy with other values under a later name ("50" sorts after "5").
  WriteStream(xRoot, U("50"), Cat({Versions(2), W(2), {0x00, 0x01, 'z'}, W(0), {0x00, 0x04, 's', 'a', 'm', 'e'},
                                   W(65535)}));
  auto c = OpenContainer();
  EXPECT_EQ(c->Count(), 1u);
  EXPECT_EQ(static_cast<TestRecord*>(c->GetObject(U("same")))->aSummary, U("first"));
  // The duplicate is left out of the container, yet its stream stays in the store.
  EXPECT_TRUE(HasStream(xRoot, U("50")));
}

// CreateRecord looks for the uid first. For a live record it changes that object in place and
// returns it, so pointers already held stay good, and listeners hear 'm' instead of 'c'.
TEST_F(ContainerTest, CreatingWithTheUidOfALiveRecordUpdatesIt) {
  auto c = OpenContainer();
  std::vector<Event> log;
  Recorder a("A", log);
  c->AddModifiedListener(&a);
  CxPropertyValueList v = Values({{"Uid", US("u1")}, {"Summary", US("one")}});
  CxContainerObject* r = c->CreateRecord(v);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, 'c');
  // The caller's list got "LastModified".
  ASSERT_NE(v.GetValue(U("LastModified")), nullptr);
  const DateTime stamp = As<DateTime>(*v.GetValue(U("LastModified")));
  EXPECT_TRUE(stamp.IsValid());

  CxPropertyValueList again = Values({{"Uid", US("u1")}, {"Summary", US("two")}});
  EXPECT_EQ(c->CreateRecord(again), r);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].kind, 'm');
  EXPECT_EQ(static_cast<TestRecord*>(r)->aSummary, U("two"));
  EXPECT_EQ(c->Count(), 1u);
}

TEST_F(ContainerTest, RemovedRecordsStayUntilCleanUpAndCanBeRevived) {
  auto c = OpenContainer();
  std::vector<Event> log;
  Recorder a("A", log);
  c->AddModifiedListener(&a);
  CxPropertyValueList v = Values({{"Uid", US("u1")}, {"Summary", US("one")}, {"Priority", I32(4)}});
  CxContainerObject* r = c->CreateRecord(v);
  // The stream goes at once, while the object stays in the container, marked by bRemoved. Until
  // CleanUp it is still counted and found, and r may still be used.
  EXPECT_EQ(c->RemoveRecord(U("u1"), r), ktlb::kOk);
  EXPECT_EQ(c->Count(), 1u);
  EXPECT_EQ(c->GetObject(U("u1")), r);
  EXPECT_EQ(r->bRemoved, 1);
  EXPECT_FALSE(HasStream(xRoot, U("5")));
  EXPECT_EQ(log.back().kind, 'r');

  // An update does not write the removed record back.
  CxPropertyValueList change = Values({{"Summary", US("changed")}});
  EXPECT_EQ(c->UpdateProperties(U("u1"), r, change, 1), ktlb::kErrNotFound);
  EXPECT_FALSE(HasStream(xRoot, U("5")));
  // The refused update leaves the object in memory alone too, not just the store.
  EXPECT_EQ(static_cast<TestRecord*>(r)->aSummary, U("one"));
  EXPECT_EQ(log.back().kind, 'r');

  // Revived under its old number; values not given keep their old ones.
  CxPropertyValueList revive = Values({{"Uid", US("u1")}, {"Summary", US("back")}});
  // The uid belongs to a removed record, so the same object is brought back and its stream written
  // again. Listeners get 'c', as for a new record.
  EXPECT_EQ(c->CreateRecord(revive), r);
  EXPECT_EQ(r->bRemoved, 0);
  EXPECT_EQ(r->nRecordNumber, 5);
  EXPECT_TRUE(HasStream(xRoot, U("5")));
  EXPECT_EQ(static_cast<TestRecord*>(r)->nPriority, 4);
  EXPECT_EQ(log.back().kind, 'c');

  c->RemoveRecord(U("u1"), r);
  // From here on the container no longer knows the record, so r is not used again.
  c->CleanUp();
  EXPECT_EQ(c->Count(), 0u);
  EXPECT_EQ(c->GetObject(U("u1")), nullptr);
}

TEST_F(ContainerTest, UpdatesReportTheChangesAndNeverChangeTheUid) {
  auto c = OpenContainer();
  CxPropertyValueList v = Values({{"Uid", US("u1")}, {"Summary", US("one")}, {"LastModified", DtTm(20190101, 0)}});
  // The fixed stamp from 2019 makes sure that the one set by the next update differs from it.
  auto* r = static_cast<TestRecord*>(c->CreateRecord(v));
  // The listener is added after the creation, so the log holds updates only.
  std::vector<Event> log;
  Recorder a("A", log);
  c->AddModifiedListener(&a);

  // Equal values without "LastModified": the stamp changes, and only it.
  CxPropertyValueList same = Values({{"Summary", US("one")}});
  EXPECT_EQ(c->UpdateProperties(U("u1"), r, same, 1), ktlb::kOk);
  ASSERT_EQ(log.size(), 1u);
  ASSERT_EQ(log[0].changed.size(), 1u);
  EXPECT_EQ(log[0].changed[0], U("LastModified"));

  CxPropertyValueList rename = Values({{"Uid", US("other")}, {"Summary", US("two")}, {"LastModified", DtTm(20200101, 0)}});
  // The uid in the list is passed over while the other values are taken. Lookup goes by uid, so a
  // changed one would leave the record filed under the wrong key.
  EXPECT_EQ(c->UpdateProperties(U("u1"), r, rename, 1), ktlb::kOk);
  EXPECT_EQ(r->aUid, U("u1"));
  EXPECT_EQ(r->aSummary, U("two"));
  EXPECT_EQ(r->aLastModified, DateTime(Date(20200101), Time(0)));
  EXPECT_EQ(c->GetObject(U("u1")), r);
  EXPECT_EQ(c->GetObject(U("other")), nullptr);

  // Nothing changed, "LastModified" given: no notification.
  CxPropertyValueList nothing = Values({{"LastModified", DtTm(20200101, 0)}});
  // The rename above has added to the log as well, so the size is compared with itself and not
  // with a fixed number.
  const size_t before = log.size();
  c->UpdateProperties(U("u1"), r, nothing, 1);
  EXPECT_EQ(log.size(), before);
}

TEST_F(ContainerTest, ListenersAreCalledFromTheLastToTheFirst) {
  auto c = OpenContainer();
  std::vector<Event> log;
  Recorder a("A", log), b("B", log), cc("C", log);
  c->AddModifiedListener(&a);
  c->AddModifiedListener(&b);
  c->AddModifiedListener(&cc);
  CxPropertyValueList v = Values({{"Summary", US("x")}});
  CxContainerObject* r = c->CreateRecord(v);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].listener, "C");
  EXPECT_EQ(log[1].listener, "B");
  EXPECT_EQ(log[2].listener, "A");
  log.clear();
  // Taking out the middle listener must leave the order of the others as it was.
  c->RemoveModifiedListener(&b);
  c->RemoveRecord(r->aUid, r);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].listener, "C");
  EXPECT_EQ(log[1].listener, "A");
}

// The two kinds of lock shut each other out: no record can be locked while the container is, and
// the container cannot be locked while a record is. Neither can be taken twice, not even by the
// thread that holds it.
TEST_F(ContainerTest, ContainerAndRecordLocks) {
  auto c = OpenContainer();
  CxPropertyValueList v = Values({{"Summary", US("x")}});
  CxContainerObject* r = c->CreateRecord(v);
  EXPECT_TRUE(c->TryToLock());
  EXPECT_FALSE(c->TryToLock());
  EXPECT_FALSE(c->TryToLockObject(r));
  c->Unlock();
  EXPECT_TRUE(c->TryToLockObject(r));
  EXPECT_FALSE(c->TryToLockObject(r));
  EXPECT_FALSE(c->TryToLock());
  c->UnlockObject(r);
  c->UnlockObject(r);  // holds no lock: nothing changes
  // Succeeds only if the surplus unlock above did not upset the count of locked records.
  EXPECT_TRUE(c->TryToLock());
  c->Unlock();
  // A copy never holds the lock.
  EXPECT_TRUE(c->TryToLockObject(r));
  // The copy is made while r is locked, since otherwise a copied flag would go unnoticed.
  std::unique_ptr<CxObject> copy(r->Clone());
  EXPECT_EQ(static_cast<CxContainerObject*>(copy.get())->bLocked, 0);
}

TEST_F(ContainerTest, IteratorsWalkEveryRecordAndReadsNeedNoOwnership) {
  auto c = OpenContainer();
  for (int i = 0; i < 4; ++i) {
    CxPropertyValueList v = Values({{"Priority", I32(i)}});
    c->CreateRecord(v);
  }
  // CreateRecord wants a list it can change, which a plain temporary is not. Going through the
  // pointer gives one that lives until the end of the statement.
  c->RemoveRecord(kbu::OUString(), c->CreateRecord(*std::make_unique<CxPropertyValueList>(Values({}))));
  std::unique_ptr<CxObjectIterator> it(c->CreateObjectIterator(CxPropertySetQuery()));
  int seen = 0;
  while (it->HasMoreElements()) {
    ASSERT_NE(it->Next(), nullptr);
    ++seen;
  }
  // Four records from the loop and the one handed to RemoveRecord, which stays in the container
  // until CleanUp.
  EXPECT_EQ(seen, 5);
  // While an iterator holds the container, this thread cannot write to it.
  CxPropertyValueList v = Values({{"Priority", I32(9)}});
  // The call fails at once instead of waiting. Waiting would never end, as the iterator belongs to
  // this same thread.
  EXPECT_EQ(c->CreateRecord(v), nullptr);
  it.reset();
  EXPECT_NE(c->CreateRecord(v), nullptr);

  CxPropertyNameList names;
  names.Append()->aPropertyName = U("Priority");
  c->TranslatePropertyNames(names);
  // Translation fills in the handle, which is the index that InitClass gave the property.
  EXPECT_EQ(names.GetObject(0)->nHandle, 3);
  CxPropertyValueList values;
  c->GetProperties(c->GetObject(static_cast<CxContainerObject*>(c->CreateRecord(v))->aUid), names, values);
  // The record has more properties, but only the name asked for yields a value.
  ASSERT_EQ(values.Count(), 1u);
  EXPECT_EQ(values.GetObject(0)->aValue, I32(9));
}

TEST_F(ContainerTest, StoreFailuresAreReportedAndLeaveTheRecordAsStored) {
  kbu::OUString uid;
  {
    auto c = OpenContainer();
    CxPropertyValueList v = Values({{"Summary", US("stored")}});
    uid = c->CreateRecord(v)->aUid;
  }
  // The fixture's own references are let go first, so that the store is not still open for writing
  // when it is opened again. OpenContainer cannot be used after this, as it relies on xRoot.
  xRoot.clear();
  xFile.clear();
  HpfStoreFileRef readOnly = aStore.Open(hpf::kModeRead);
  HpfStoreDirectoryRef root = readOnly->getRootDirectory();
  CxObjectContainer c(U("Events"), root, TestRecord::StaticGetClass());
  EXPECT_EQ(c.GetOpenError(), ktlb::kErrReadOnly);  // "metadata" could not be written
  std::vector<Event> log;
  Recorder a("A", log);
  c.AddModifiedListener(&a);
  auto* r = static_cast<TestRecord*>(c.GetObject(uid));
  // An open error does not keep the records from being read; the container can still be used for
  // lookups.
  ASSERT_NE(r, nullptr);

  CxPropertyValueList change = Values({{"Summary", US("changed")}});
  EXPECT_EQ(c.UpdateProperties(uid, r, change, 1), ktlb::kErrReadOnly);
  // The change must be undone in memory when the stream cannot be written, or the object would
  // show a value that the store does not have.
  EXPECT_EQ(r->aSummary, U("stored"));

  CxPropertyValueList fresh = Values({{"Summary", US("new")}});
  EXPECT_EQ(c.CreateRecord(fresh), nullptr);
  EXPECT_EQ(c.Count(), 1u);

  EXPECT_EQ(c.RemoveRecord(uid, r), ktlb::kErrReadOnly);
  EXPECT_EQ(r->bRemoved, 0);
  // Listeners hear of a change only once it is stored, so none of the three failures reaches them.
  EXPECT_TRUE(log.empty());
}

TEST_F(ContainerTest, AValueTooLongForTheFormatIsRefusedAndNotKept) {
  auto c = OpenContainer();
  CxPropertyValueList v = Values({{"Summary", US("short")}});
  auto* r = static_cast<TestRecord*>(c->CreateRecord(v));
  const Bytes stored = ReadStream(xRoot, U("5"));
  // The length in a record takes two bytes and so ends at 65535. The character takes three bytes
  // in UTF-8, which puts 30000 of them well above that.
  const kbu::OUString huge(std::u16string(30000, u'\u20AC'));  // 90000 bytes encoded
  CxPropertyValueList change;
  change.AddValue(U("Summary"), CxAny(&huge, UString_GetPropertyType()));
  c->TranslatePropertyValues(change);
  EXPECT_EQ(c->UpdateProperties(r->aUid, r, change, 1), ktlb::kErrInvalidArg);
  EXPECT_EQ(r->aSummary, U("short"));
  EXPECT_EQ(ReadStream(xRoot, U("5")), stored);
  CxPropertyValueList fresh;
  fresh.AddValue(U("Summary"), CxAny(&huge, UString_GetPropertyType()));
  c->TranslatePropertyValues(fresh);
  EXPECT_EQ(c->CreateRecord(fresh), nullptr);
  // The refused creation leaves no half-made record behind.
  EXPECT_EQ(c->Count(), 1u);
}

TEST(CreateUID, ThreeShortDecimalPartsAndACounter) {
  // Three parts of one to six digits.
  auto wellFormed = [](const std::string& uid) {
    int parts = 1, digits = 0;
    // Each slash closes a part and starts the digit count again, so "1//2" fails at its second
    // slash with no digits. "12/345/6" ends with three parts and one digit in the last.
    for (char ch : uid) {
      if (ch == '/') {
        if (!digits) return false;
        ++parts;
        digits = 0;
      } else if (ch < '0' || ch > '9' || ++digits > 6) {
        return false;
      }
    }
    // No slash follows the last part, so whether it is empty is checked here.
    return parts == 3 && digits > 0;
  };
  const kbu::OUString a = CxObjectContainer::CreateUID();
  const kbu::OUString b = CxObjectContainer::CreateUID();
  EXPECT_TRUE(wellFormed(a.toUtf8())) << a.toUtf8();
  EXPECT_NE(a, b);
  const std::string ca = a.toUtf8().substr(a.toUtf8().rfind('/') + 1);
  const std::string cb = b.toUtf8().substr(b.toUtf8().rfind('/') + 1);
  // The counter wraps: 999999 is followed by 0. This holds only if no other uid is made between
  // the two calls.
  EXPECT_EQ((std::stoul(ca) + 1) % 1000000, std::stoul(cb));
}

TEST(ContainerHelpers, RemoveEqualPropertiesMatchesByPosition) {
  CxPropertyValueList a, b;
  a.AddValue(U("X"), I32(1));
  a.AddValue(U("Y"), I32(2));
  b.AddValue(U("other name"), I32(1));
  b.AddValue(U("Y"), I32(3));
  a.GetObject(0)->nHandle = 4;
  a.GetObject(1)->nHandle = 5;
  b.GetObject(0)->nHandle = 4;
  b.GetObject(1)->nHandle = 5;
  // The first entries are equal in value and leave both lists although their names differ. The
  // second ones, 2 and 3, stay in both.
  RemoveEqualProperties(a, b);
  ASSERT_EQ(a.Count(), 1);
  EXPECT_EQ(a.GetObject(0)->aPropertyName, U("Y"));
  ASSERT_EQ(b.Count(), 1);
  EXPECT_EQ(b.GetObject(0)->aValue, I32(3));

  CxStrings strings;
  strings.Append(new kbu::OUString(U("a")));
  strings.Append(new kbu::OUString(U("b")));
  strings.Append(new kbu::OUString(U("a")));
  // "a" stands at 0 and at 2; the last match is returned. 65535 means not found.
  EXPECT_EQ(strings.FindString(U("a")), 2);
  EXPECT_EQ(strings.FindString(U("c")), 65535);
  strings.DeleteAndDestroy(1, 2);
  EXPECT_EQ(strings.Count(), 1);
}
