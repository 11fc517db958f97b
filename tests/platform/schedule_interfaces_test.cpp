// The calendar interface library: every type is registered and described in
// full, and calls through its interfaces travel through bytes by their
// reflections alone (the test marshaller of obx_wire).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "obx/exceptions.h"
#include "obx/object.h"
#include "obx_test_util.h"
#include "obx_wire.h"
#include "schedule/scheduletypes.h"

namespace {

using kbu::OUString;
OUString u(const char* s) { return OUString::createFromAscii(s); }

// Expected signature of one method. Types are compared as Reflection pointers, so a row matches
// only if the getter used here and the description under test answer the same object. The position
// of an Op in its list is also the method's index in the interface.
struct Op {
  const char* name;
  Reflection* result;
  std::vector<Reflection*> parameters;
};

// Expected description of one interface. The list holds only the methods the interface declares
// itself; those of the base are left out. XScheduleCursor, for example, has eight rows here and no
// getRecord, which belongs to its base XScheduleRecordSupplier.
struct Iface {
  const char* name;  // without the "com.zor.brix.schedule." prefix
  // Kept as a function, not as its result, so that the test can compare what the getter answers
  // with what the lookups by name and by key answer.
  ReflectionGetter get;
  Reflection* base;
  std::vector<Op> ops;
};

// Short names for the reflections that recur in the table below. They are functions, so a
// reflection is fetched when the table is built, not during static initialization.
Reflection* str() { return OUString_getReflection(); }
Reflection* boolean() { return BOOL_getReflection(); }
Reflection* none() { return Void_getReflection(); }
Reflection* i32() { return INT32_getReflection(); }
Reflection* any() { return Any_getReflection(); }

// Builds the table of expected descriptions. It calls the type getters itself, so a test that
// wants to see what registration alone achieves has to do its lookups before calling this. The
// order of methods matters as well: the loopback tests call by these indices, such as 5 for
// moveToFirst of XScheduleCursor.
std::vector<Iface> interfaces() {
  Reflection* dt = DateTime_getReflection();
  Reflection* propertySet = XPropertySet_getReflection();
  Reflection* session = XScheduleSession_getReflection();
  Reflection* cursor = XScheduleCursor_getReflection();
  return {
      {"XScheduleSession",
       &XScheduleSession_getReflection,
       XInterface_getReflection(),
       {{"setTimeZone", none(), {str()}}, {"convertBetweenTimeZones", dt, {dt, str(), str()}}, {"getTimeZone", str(), {}}}},
      {"XScheduleSessionFactory",
       &XScheduleSessionFactory_getReflection,
       XInterface_getReflection(),
       {{"createSession", session, {str(), str()}}}},
      {"XScheduleSessionSupplier",
       &XScheduleSessionSupplier_getReflection,
       XInterface_getReflection(),
       {{"getSession", session, {}}}},
      {"XScheduleSessionManager",
       &XScheduleSessionManager_getReflection,
       XInterface_getReflection(),
       {{"getScheduleSession", XCloneable_getReflection(), {propertySet}}}},
      {"XScheduleRecordSupplier",
       &XScheduleRecordSupplier_getReflection,
       XInterface_getReflection(),
       {{"getRecord", propertySet, {}}}},
      {"XScheduleCursor",
       &XScheduleCursor_getReflection,
       XScheduleRecordSupplier_getReflection(),
       {{"isValid", boolean(), {}},
        {"isBeforeFirst", boolean(), {}},
        {"isBehindLast", boolean(), {}},
        {"isAtFirst", boolean(), {}},
        {"isAtLast", boolean(), {}},
        {"moveToFirst", boolean(), {}},
        {"moveRelative", boolean(), {i32()}},
        {"moveToLast", boolean(), {}}}},
      {"XScheduleUpdateCursor",
       &XScheduleUpdateCursor_getReflection,
       cursor,
       {{"addRecord", none(), {}},
        {"editRecord", none(), {}},
        {"updateRecord", boolean(), {}},
        {"deleteRecord", boolean(), {}},
        {"restoreRecord", none(), {}}}},
      {"XScheduleDirectCursor",
       &XScheduleDirectCursor_getReflection,
       XInterface_getReflection(),
       {{"getPosition", i32(), {}}, {"moveToPosition", boolean(), {i32()}}}},
      {"XScheduleBookmarkCursor",
       &XScheduleBookmarkCursor_getReflection,
       XInterface_getReflection(),
       {{"getBookmark", any(), {}}, {"moveToBookmark", boolean(), {any()}}}},
      {"XScheduleCursorDescriptorFactory",
       &XScheduleCursorDescriptorFactory_getReflection,
       XInterface_getReflection(),
       {{"createCursorDescriptor", propertySet, {}}}},
      {"XScheduleCursorFactory",
       &XScheduleCursorFactory_getReflection,
       XInterface_getReflection(),
       {{"createCursor", cursor, {propertySet, ScheduleCursorType_getReflection()}}}},
      {"XScheduleGrouping",
       &XScheduleGrouping_getReflection,
       XInterface_getReflection(),
       {{"getRecordGroupingLevel", i32(), {}},
        {"getGroupingPropertyValueAsString", str(), {i32()}},
        {"getGroupingPropertyValue", any(), {i32()}}}},
      {"XStringPropertyAccess",
       &XStringPropertyAccess_getReflection,
       XInterface_getReflection(),
       {{"getPropertyValueAsString", str(), {str()}}}},
      {"XNameTranslator",
       &XNameTranslator_getReflection,
       XInterface_getReflection(),
       {{"getTranslatedName", str(), {str()}}}},
      {"XScheduleResultSetChangedListener",
       &XScheduleResultSetChangedListener_getReflection,
       XEventListener_getReflection(),
       {{"resultSetChanged", none(), {ScheduleResultSetChangedEvent_getReflection()}}}},
      {"XScheduleResultSetChangedBroadcaster",
       &XScheduleResultSetChangedBroadcaster_getReflection,
       XInterface_getReflection(),
       {{"addResultSetChangedListener", none(), {XScheduleResultSetChangedListener_getReflection()}},
        {"removeResultSetChangedListener", none(), {XScheduleResultSetChangedListener_getReflection()}}}},
      {"XScheduleProtocolProvider",
       &XScheduleProtocolProvider_getReflection,
       XInterface_getReflection(),
       {{"getScheduleProtocol", XInterface_getReflection(), {str(), str()}}}},
      {"XScheduleWriteContainer",
       &XScheduleWriteContainer_getReflection,
       XInterface_getReflection(),
       {{"updateRecord", none(), {INT16_getReflection(), str(), obx::typeOf<Sequence<PropertyValue>>()}}}},
      {"XScheduleBusyTime",
       &XScheduleBusyTime_getReflection,
       XInterface_getReflection(),
       {{"getBusyTime", obx::typeOf<Sequence<ScheduleBusyRange>>(), {dt, dt}}}},
      {"XCursorExport",
       &XCursorExport_getReflection,
       XInterface_getReflection(),
       {{"exportCursor", none(), {XOutputStream_getReflection(), session, cursor}}}},
  };
}

// Registers the types before the first test of a suite. ScheduleLoopback inherits this setup and
// is a suite of its own, so ScheduleRegisterTypes runs once for each suite and must bear being
// called again in one process.
struct ScheduleTypes : ::testing::Test {
  static void SetUpTestSuite() { ScheduleRegisterTypes(); }
};

// Runs first: lookups by name and key must find every type before anything
// but ScheduleRegisterTypes has touched it.
TEST_F(ScheduleTypes, EveryInterfaceIsRegisteredAndDescribedFully) {
  const OUString prefix = u("com.zor.brix.schedule.");
  const char* names[] = {"XScheduleSession", "XScheduleSessionFactory", "XScheduleSessionSupplier",
                         "XScheduleSessionManager", "XScheduleRecordSupplier", "XScheduleCursor",
                         "XScheduleUpdateCursor", "XScheduleDirectCursor", "XScheduleBookmarkCursor",
                         "XScheduleCursorDescriptorFactory", "XScheduleCursorFactory", "XScheduleGrouping",
                         "XStringPropertyAccess", "XNameTranslator", "XScheduleResultSetChangedListener",
                         "XScheduleResultSetChangedBroadcaster", "XScheduleProtocolProvider",
                         "XScheduleWriteContainer", "XScheduleBusyTime", "XCursorExport", "ScheduleCursorType",
                         "ScheduleResultSetChangedEvent", "ScheduleBusyRange", "ScheduleOwnerUidMode",
                         "ScheduleURLMapping"};
  // These lookups have to stay ahead of interfaces(), which calls the getters directly and could
  // bring a type into being that registration had missed. EXPECT rather than ASSERT lets the loop
  // report each missing name in one run.
  for (const char* n : names) EXPECT_NE(Reflection::forName(prefix + u(n)), nullptr) << n;
  EXPECT_NE(Reflection::forName(u("com.zor.brix.vmp.XOutputStream")), nullptr);

  std::vector<Iface> all = interfaces();
  // The stream interface lives under another prefix, so its row has a null name and the loop below
  // supplies the full one.
  all.push_back({nullptr,
                 &XOutputStream_getReflection,
                 XInterface_getReflection(),
                 {{"writeBytes", none(), {obx::typeOf<Sequence<unsigned char>>()}}, {"flush", none(), {}}}});
  // Keys of the rows already visited, held as pointers to the keys inside the reflections. A row's
  // key is compared with these before it is added, so it never meets itself, and over the whole
  // loop each pair of interfaces is compared once.
  std::vector<const Gwd*> keys;
  for (const Iface& row : all) {
    OUString name = row.name ? prefix + u(row.name) : u("com.zor.brix.vmp.XOutputStream");
    SCOPED_TRACE(name.toUtf8());
    Reflection* r = row.get();
    // Name, getter and key must all lead to one object; an equal but separate description would
    // fail here.
    EXPECT_EQ(Reflection::forName(name), r);
    EXPECT_EQ(r->getName(), name);
    EXPECT_EQ(r->getTypeClass(), TypeClass::Interface);
    ASSERT_FALSE(r->getKey().isEmpty());
    EXPECT_EQ(Reflection::forKey(r->getKey()), r);
    for (const Gwd* k : keys) EXPECT_FALSE(*k == r->getKey());
    keys.push_back(&r->getKey());
    EXPECT_EQ(r->getBaseInterface(), row.base);
    EXPECT_EQ(r->getIdlClass()->getName(), name);

    // Must be an ASSERT: the loop runs to the reflection's count and indexes row.ops with it, so a
    // larger count would read past the expected list.
    ASSERT_EQ(r->getMethodCount(), static_cast<int32_t>(row.ops.size()));
    // The count itself is the first index out of range, and it has to answer null. With three
    // methods, indices 0 to 2 are good and 3 is null.
    EXPECT_EQ(r->getMethod(r->getMethodCount()), nullptr);
    for (int32_t i = 0; i < r->getMethodCount(); ++i) {
      const MethodDescription* m = r->getMethod(i);
      const Op& want = row.ops[static_cast<size_t>(i)];
      SCOPED_TRACE(want.name);
      EXPECT_EQ(m->name, u(want.name));
      EXPECT_EQ(m->returnType(), want.result);
      // Stops the test on a mismatch, because the next loop uses the same index in both lists.
      ASSERT_EQ(m->parameters.size(), want.parameters.size());
      for (size_t p = 0; p < m->parameters.size(); ++p) {
        EXPECT_EQ(m->parameters[p].type(), want.parameters[p]);
        EXPECT_EQ(m->parameters[p].mode, ParamMode::In);
      }
    }
  }
  // The update cursor answers the keys of its whole chain.
  EXPECT_TRUE(XScheduleUpdateCursor_getReflection()->isInterfaceOf(XScheduleRecordSupplier_getReflection()));
}

TEST_F(ScheduleTypes, StructuresAndEnumsAreDescribedInOrder) {
  // Expected description of a structure. A null base means the structure derives from nothing, and
  // fields are matched by position, so in the event Source is field 0 and Kind is field 1.
  struct Row {
    Reflection* r;
    const char* name;
    Reflection* base;
    std::vector<std::pair<const char*, Reflection*>> fields;
  } rows[] = {
      {ScheduleResultSetChangedEvent_getReflection(),
       "ScheduleResultSetChangedEvent",
       EventObject_getReflection(),
       {{"Source", XInterface_getReflection()},
        {"Kind", INT16_getReflection()},
        {"Bookmark", any()},
        {"Record", XPropertySet_getReflection()}}},
      {ScheduleBusyRange_getReflection(),
       "ScheduleBusyRange",
       nullptr,
       {{"StartDate", DateTime_getReflection()},
        {"EndDate", DateTime_getReflection()},
        {"BusyType", UINT16_getReflection()}}},
      {ScheduleURLMapping_getReflection(),
       "ScheduleURLMapping",
       nullptr,
       {{"CalendarURL", str()}, {"Replacement", str()}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.r->getName(), u("com.zor.brix.schedule.") + u(row.name));
    EXPECT_EQ(row.r->getTypeClass(), TypeClass::Struct);
    EXPECT_EQ(row.r->getBaseType(), row.base);
    // Guards the indexing of row.fields below, as the method count does for the interfaces.
    ASSERT_EQ(row.r->getFieldCount(), static_cast<int32_t>(row.fields.size()));
    for (int32_t i = 0; i < row.r->getFieldCount(); ++i) {
      EXPECT_EQ(row.r->getFieldName(i), u(row.fields[static_cast<size_t>(i)].first));
      EXPECT_EQ(row.r->getFieldType(i), row.fields[static_cast<size_t>(i)].second);
    }
  }

  // Expected description of an enum. Position and numeric value are checked separately, although
  // they coincide here: LIVE is entry 2 and also has the value 2.
  struct EnumRow {
    Reflection* r;
    const char* name;
    std::vector<std::pair<const char*, int32_t>> values;
  } enums[] = {
      {ScheduleCursorType_getReflection(), "ScheduleCursorType", {{"EMPTY", 0}, {"SNAPSHOT", 1}, {"LIVE", 2}}},
      {ScheduleOwnerUidMode_getReflection(),
       "ScheduleOwnerUidMode",
       {{"ALWAYS", 0}, {"UNLESS_OWN", 1}, {"NEVER", 2}}},
  };
  for (const EnumRow& row : enums) {
    SCOPED_TRACE(row.name);
    // Enums have no rows in the interface table, so the link between registered name and getter is
    // checked here.
    EXPECT_EQ(Reflection::forName(u("com.zor.brix.schedule.") + u(row.name)), row.r);
    EXPECT_EQ(row.r->getTypeClass(), TypeClass::Enum);
    ASSERT_EQ(row.r->getEnumCount(), static_cast<int32_t>(row.values.size()));
    for (int32_t i = 0; i < row.r->getEnumCount(); ++i) {
      EXPECT_EQ(row.r->getEnumName(i), u(row.values[static_cast<size_t>(i)].first));
      EXPECT_EQ(row.r->getEnumValue(i), row.values[static_cast<size_t>(i)].second);
    }
  }
}

// A cursor over fixed uids that is its own record (getRecord answers the
// cursor's property set, which shows the current row's "Uid").
class Cursor final
    : public obx::OImplHelper<ObxObject, XScheduleUpdateCursor, XScheduleBookmarkCursor, XPropertySet> {
 public:
  explicit Cursor(std::vector<OUString> uids) : uids_(std::move(uids)) {}

  // The record is the cursor itself under another interface, not a snapshot. A caller that keeps
  // the reference sees the \"Uid\" change with each later move onto a row.
  XPropertySetRef getRecord() override { return XPropertySetRef(static_cast<XPropertySet*>(this)); }
  unsigned char isValid() override { return onRow(pos_); }
  unsigned char isBeforeFirst() override { return pos_ < 0; }
  unsigned char isBehindLast() override { return pos_ >= count(); }
  unsigned char isAtFirst() override { return pos_ == 0; }
  unsigned char isAtLast() override { return pos_ == count() - 1; }
  unsigned char moveToFirst() override { return move(0); }
  // Counts from the current position, which may lie off the rows. On a new cursor the position is
  // -1, so a distance of 1 lands on row 0.
  unsigned char moveRelative(int32_t distance) override { return move(pos_ + distance); }
  unsigned char moveToLast() override { return move(count() - 1); }
  void addRecord() override { editing_ = true; }
  void editRecord() override { editing_ = true; }
  // Answers true whether or not an edit was open, so the result can't tell the two cases apart.
  // Only the updates counter shows that something was written, and it grows just once per opened
  // edit.
  unsigned char updateRecord() override {
    if (editing_) ++updates;
    editing_ = false;
    return true;
  }
  unsigned char deleteRecord() override { return true; }
  void restoreRecord() override { editing_ = false; }

  // The bookmark of a row is its uid as a string. Off the rows there is nothing to mark and the
  // result is an empty ObxAny.
  ObxAny getBookmark() override { return onRow(pos_) ? ObxAny::make(uids_[static_cast<size_t>(pos_)]) : ObxAny(); }
  // Has three outcomes. A value that holds no string answers false and leaves the position alone;
  // a known uid moves to its first match and answers true; an unknown uid moves behind the last
  // row and answers false.
  unsigned char moveToBookmark(const ObxAny& bookmark) override {
    OUString uid;
    if (!bookmark.get(uid)) return false;
    for (size_t i = 0; i < uids_.size(); ++i)
      if (uids_[i] == uid) return move(static_cast<int32_t>(i));
    return move(count());
  }

  XPropertySetInfoRef getPropertySetInfo() override { return {}; }
  void setPropertyValue(const OUString&, const ObxAny&) override {}
  // Reads the stored record_, not the row at pos_, so the last uid stays readable after the cursor
  // has left the rows. Names other than \"Uid\" give an empty ObxAny.
  ObxAny getPropertyValue(const OUString& name) override {
    return name == u("Uid") ? ObxAny::make(record_) : ObxAny();
  }
  void addPropertyChangeListener(const OUString&, const XPropertyChangeListenerRef&) override {}
  void removePropertyChangeListener(const OUString&, const XPropertyChangeListenerRef&) override {}
  void addVetoableChangeListener(const OUString&, const XVetoableChangeListenerRef&) override {}
  void removeVetoableChangeListener(const OUString&, const XVetoableChangeListenerRef&) override {}

  // Public so that a test can read it straight from the implementation, without a marshalled call.
  int updates = 0;

 private:
  int32_t count() const { return static_cast<int32_t>(uids_.size()); }
  bool onRow(int32_t p) const { return p >= 0 && p < count(); }
  // Single place where the position changes. The new position is stored before the range check, so
  // a failed move still takes effect, while record_ and editing_ change only when a row is
  // reached. With three rows, moving by 1 from row 2 sets pos_ to 3, answers false and keeps
  // \"u3\" as the record.
  unsigned char move(int32_t p) {
    pos_ = p;
    if (!onRow(p)) return false;
    editing_ = false;
    record_ = uids_[static_cast<size_t>(p)];
    return true;
  }

  std::vector<OUString> uids_;
  // Below 0 is before the first row, 0 to count() - 1 is on a row, and count() or more is behind
  // the last.
  int32_t pos_ = -1;
  bool editing_ = false;
  OUString record_;
};

// A session whose zones are whole hours east of UTC ("+1", "-2", ...).
class Session final : public obx::OImplHelper<ObxObject, XScheduleSession, XScheduleCursorFactory> {
 public:
  void setTimeZone(const OUString& zone) override { zone_ = zone; }
  OUString getTimeZone() override { return zone_; }
  // Shifts by the difference of the two offsets and ignores the session's own zone_. From \"+1\"
  // to \"-2\" gives -2 - 1 = -3, so 9:30 becomes 6:30. The sign selects plus or minus because Time
  // takes unsigned hours. Both zones must start with a number: std::stoi throws on text such as
  // \"UTC\".
  DateTime convertBetweenTimeZones(const DateTime& dt, const OUString& from, const OUString& to) override {
    int hours = std::stoi(to.toUtf8()) - std::stoi(from.toUtf8());
    return hours >= 0 ? dt + Time(static_cast<uint32_t>(hours), 0) : dt - Time(static_cast<uint32_t>(-hours), 0);
  }
  // A null descriptor raises the exception before lastType is touched, so lastType tells of
  // successful calls only. The cursor handed out has the single row \"a\", which lets a caller
  // prove that it works by moving to the first row.
  XScheduleCursorRef createCursor(const XPropertySetRef& descriptor, ScheduleCursorType type) override {
    if (!descriptor.is()) pyxThrow(new IllegalArgumentException(OUString(), XInterfaceRef()));
    lastType = type;
    return XScheduleCursorRef(new Cursor({u("a")}));
  }
  // Starts as EMPTY, so a test that passes another value can see that the enum arrived.
  ScheduleCursorType lastType = ScheduleCursorType_EMPTY;

 private:
  OUString zone_ = u("UTC");
};

// Records what reaches it. modes and ids grow together, one entry per call, while last keeps only
// the values of the latest call.
class WriteContainer final : public obx::OImplHelper<ObxObject, XScheduleWriteContainer> {
 public:
  void updateRecord(int16_t mode, const OUString& recordId, const Sequence<PropertyValue>& values) override {
    modes.push_back(mode);
    ids.push_back(recordId);
    last = values;
  }
  std::vector<int16_t> modes;
  std::vector<OUString> ids;
  Sequence<PropertyValue> last;
};

class Listener final : public obx::OImplHelper<ObxObject, XScheduleResultSetChangedListener> {
 public:
  void disposing(const EventObject&) override {}
  // Stores a copy, since the event is only borrowed for the length of the call.
  void resultSetChanged(const ScheduleResultSetChangedEvent& e) override { events.push_back(e); }
  std::vector<ScheduleResultSetChangedEvent> events;
};

// Fixture for calls through the marshaller. googletest builds a new fixture object for each test,
// so every test starts with its own object table.
struct ScheduleLoopback : ScheduleTypes {
  wire::ObjectTable table;
  // Calls method number op of iface on target. The index counts only the methods iface declares
  // itself, so an inherited method has to be called through the reflection of the base that
  // declares it. The result comes back as an ObxAny, to be compared or unpacked by the caller.
  ObxAny call(Reflection* iface, const XInterfaceRef& target, int32_t op, Sequence<ObxAny> args = {}) {
    return wire::call(table, iface, target, op, args);
  }
};

TEST_F(ScheduleLoopback, CursorMovesAndItsRecordFollows) {
  // The raw pointer serves only to read the counter at the end; target holds the reference, so
  // impl must not be used after target is gone.
  Cursor* impl = new Cursor({u("u1"), u("u2"), u("u3")});
  XScheduleUpdateCursorRef target = impl;
  Reflection* cursor = XScheduleCursor_getReflection();
  // Indices into the methods of XScheduleCursor, in the order of the table in interfaces().
  const int32_t isBeforeFirst = 1, isBehindLast = 2, moveToFirst = 5, moveRelative = 6;

  XPropertySetRef record;
  ASSERT_TRUE(call(XScheduleRecordSupplier_getReflection(), target, 0).get(record));
  // Pointers to different interfaces of one object may differ, so both sides are queried for
  // XInterface first. Equality then means that the very same object came back from the call.
  EXPECT_EQ(XInterfaceRef(record.get(), obx::kQuery), XInterfaceRef(target.get(), obx::kQuery));
  // Index 2 of XPropertySet is getPropertyValue. The lambda makes a fresh call each time, so it
  // shows the record as it is after the latest move.
  auto uidOfRecord = [&] { return call(XPropertySet_getReflection(), record, 2, {ObxAny::make(u("Uid"))}); };

  EXPECT_EQ(call(cursor, target, isBeforeFirst), ObxAny::make(true));
  EXPECT_EQ(call(cursor, target, moveToFirst), ObxAny::make(true));
  EXPECT_EQ(call(cursor, target, moveRelative, {ObxAny::make(int32_t(2))}), ObxAny::make(true));
  EXPECT_EQ(uidOfRecord(), ObxAny::make(u("u3")));
  // Moving off the rows answers false and keeps the record.
  EXPECT_EQ(call(cursor, target, moveRelative, {ObxAny::make(int32_t(1))}), ObxAny::make(false));
  EXPECT_EQ(call(cursor, target, isBehindLast), ObxAny::make(true));
  EXPECT_EQ(uidOfRecord(), ObxAny::make(u("u3")));

  // Bookmarks: a row's bookmark finds it again; a value that is no bookmark
  // does not move.
  Reflection* bookmarks = XScheduleBookmarkCursor_getReflection();
  // The cursor still stands behind the last row from the move above, so there is no bookmark to
  // give.
  EXPECT_EQ(call(bookmarks, target, 0), ObxAny());
  call(cursor, target, moveToFirst);
  ObxAny mark = call(bookmarks, target, 0);
  EXPECT_EQ(mark, ObxAny::make(u("u1")));
  call(cursor, target, moveRelative, {ObxAny::make(int32_t(1))});
  // An int32 is not a uid string, so the cursor has to stay on row 1, which the next line confirms
  // by reading \"u2\".
  EXPECT_EQ(call(bookmarks, target, 1, {ObxAny::make(int32_t(7))}), ObxAny::make(false));
  EXPECT_EQ(uidOfRecord(), ObxAny::make(u("u2")));
  EXPECT_EQ(call(bookmarks, target, 1, {mark}), ObxAny::make(true));
  EXPECT_EQ(uidOfRecord(), ObxAny::make(u("u1")));

  // Editing through the derived interface.
  Reflection* update = XScheduleUpdateCursor_getReflection();
  EXPECT_EQ(call(update, target, 2), ObxAny::make(true));  // no edit open: nothing written
  // Index 1 is editRecord, which opens the edit that the next updateRecord, index 2, closes and
  // counts. The call before it found no edit open, so the counter ends at 1.
  call(update, target, 1);
  EXPECT_EQ(call(update, target, 2), ObxAny::make(true));
  EXPECT_EQ(impl->updates, 1);
}

TEST_F(ScheduleLoopback, SessionCarriesDateTimesEnumsAndExceptions) {
  Session* impl = new Session;
  XScheduleSessionRef target = impl;
  Reflection* session = XScheduleSession_getReflection();
  DateTime nine(Date(14, 6, 1999), Time(9, 30));
  // Index 1 is convertBetweenTimeZones. It carries a structure both as argument and as result.
  EXPECT_EQ(call(session, target, 1, {ObxAny::make(nine), ObxAny::make(u("+1")), ObxAny::make(u("-2"))}),
            ObxAny::make(DateTime(Date(14, 6, 1999), Time(6, 30))));
  call(session, target, 0, {ObxAny::make(u("+1"))});
  EXPECT_EQ(call(session, target, 2), ObxAny::make(u("+1")));

  Reflection* factory = XScheduleCursorFactory_getReflection();
  // An empty cursor serves as descriptor merely because it is an XPropertySet that is not null;
  // createCursor reads nothing from it.
  XPropertySetRef descriptor(new Cursor({}));
  XScheduleCursorRef made;
  ASSERT_TRUE(
      call(factory, target, 0, {ObxAny::make(descriptor), ObxAny::make(ScheduleCursorType_LIVE)}).get(made));
  EXPECT_EQ(impl->lastType, ScheduleCursorType_LIVE);
  // The returned cursor has to be usable for further calls, not just non-null. Index 5 is
  // moveToFirst, which succeeds on its one row.
  EXPECT_EQ(call(XScheduleCursor_getReflection(), made, 5), ObxAny::make(true));
  try {
    call(factory, target, 0, {ObxAny::make(XPropertySetRef()), ObxAny::make(ScheduleCursorType_SNAPSHOT)});
    // Reached only if the call returns normally, so a lost exception fails the test.
    ADD_FAILURE();
  } catch (pyx::OBaseException* e) {
    // Exceptions are thrown as pointers, so the handler catches the base pointer and then checks
    // the actual class. This shows that the type survived the trip and did not shrink to a general
    // exception.
    EXPECT_TRUE(pyxMatchException(IllegalArgumentException::classInfo(), pyxSalvageException(e).get()));
  }
}

TEST_F(ScheduleLoopback, WriteContainerAndListenerTakeTheirStructures) {
  WriteContainer* container = new WriteContainer;
  XScheduleWriteContainerRef target = container;
  PropertyValue title;
  title.Name = u("Title");
  title.Value = ObxAny::make(u("Stand-up"));
  PropertyValue start;
  start.Name = u("StartDate");
  start.Value = ObxAny::make(DateTime(Date(14, 6, 1999), Time(8, 30)));
  // The two values have different types, a string and a DateTime, so each ObxAny in the sequence
  // has to carry its own type along.
  Sequence<PropertyValue> values{title, start};
  call(XScheduleWriteContainer_getReflection(), target, 0,
       {ObxAny::make(ScheduleUpdateMode::REPLY), ObxAny::make(u("uid-1")), ObxAny::make(values)});
  ASSERT_EQ(container->modes.size(), 1u);
  EXPECT_EQ(container->modes[0], ScheduleUpdateMode::REPLY);
  EXPECT_EQ(container->ids[0], u("uid-1"));
  // Wrapping both sides in an ObxAny compares the sequences as whole values, names and contents
  // included.
  EXPECT_EQ(ObxAny::make(container->last), ObxAny::make(values));

  Listener* listener = new Listener;
  XScheduleResultSetChangedListenerRef l = listener;
  // One object fills two fields of the event, as Source through XInterface and as Record through
  // XPropertySet.
  Cursor* source = new Cursor({u("r")});
  XPropertySetRef sourceRef(source);
  ScheduleResultSetChangedEvent e;
  e.Source = XInterfaceRef(sourceRef.get(), obx::kQuery);
  e.Kind = ScheduleResultSetChange::REMOVED;
  e.Bookmark = ObxAny::make(u("r"));
  e.Record = sourceRef;
  call(XScheduleResultSetChangedListener_getReflection(), l, 0, {ObxAny::make(e)});
  ASSERT_EQ(listener->events.size(), 1u);
  EXPECT_EQ(ObxAny::make(listener->events[0]), ObxAny::make(e));
  // The structure is copied but the object it refers to is not: the received Record must be the
  // same reference that was sent.
  EXPECT_EQ(listener->events[0].Record, sourceRef);
}

}  // namespace
