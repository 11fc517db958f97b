// The program's interface types: every structure, exception and interface
// with its reflection, keys, operations and the list conversions.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "client_api/interfacetypes.h"
#include "objectmodel/basictypes.h"
#include "obx/object.h"

namespace {

using kbu::OUString;
OUString u(const char* s) { return OUString::createFromAscii(s); }

struct InterfaceTypes : ::testing::Test {
  // Runs once before the first test of the suite; the lookups by name and by key in the tests rely
  // on this registration.
  static void SetUpTestSuite() { CxRegisterInterfaceTypes(); }
};

// Field order is part of the contract, because structures are taken apart and rebuilt by field
// index. Each table row lists the expected fields in that order. Descriptors are compared by
// pointer, so a lookup by name has to yield the very same object as the getter.
TEST_F(InterfaceTypes, EveryStructureIsDescribedInFieldOrder) {
  struct Row {
    Reflection* r;
    const char* name;
    std::vector<std::pair<const char*, Reflection*>> fields;
  };
  Reflection* anyStruct = CxAny_getReflection();
  Row rows[] = {
      {CxAny_getReflection(), "CxAny",
       {{"Type", OUString_getReflection()}, {"Content", obx::typeOf<Sequence<unsigned char>>()}}},
      {CxPropertyName_getReflection(), "CxPropertyName", {{"PropertyName", OUString_getReflection()}}},
      {CxPropertyValue_getReflection(), "CxPropertyValue",
       {{"PropertyName", OUString_getReflection()}, {"Value", anyStruct}}},
      {CxPropertySetUpdate_getReflection(), "CxPropertySetUpdate",
       {{"Uid", OUString_getReflection()},
        {"Type", UINT16_getReflection()},
        {"Values", Reflection::sequenceOf(CxPropertyValue_getReflection())}}},
      {CxPropertyInfo_getReflection(), "CxPropertyInfo",
       {{"PropertyName", OUString_getReflection()},
        {"Type", OUString_getReflection()},
        {"Default", anyStruct},
        {"Flags", UINT16_getReflection()}}},
      {CxQueryTerm_getReflection(), "CxQueryTerm",
       {{"Function", OUString_getReflection()},
        {"Value", anyStruct},
        {"Arguments", Reflection::sequenceOf(CxQueryTerm_getReflection())}}},
      {CxPropertyQuery_getReflection(), "CxPropertyQuery",
       {{"PropertyName", OUString_getReflection()}, {"Operator", UINT16_getReflection()}, {"Value", anyStruct}}},
      {CxPropertySetQuery_getReflection(), "CxPropertySetQuery",
       {{"Type", UINT16_getReflection()}, {"Query", Reflection::sequenceOf(CxPropertyQuery_getReflection())}}},
  };
  for (const Row& row : rows) {
    OUString name = u("com.zor.brix.schedule.") + u(row.name);
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.r->getName(), name);
    EXPECT_EQ(row.r->getTypeClass(), TypeClass::Struct);
    EXPECT_EQ(Reflection::forName(name), row.r);
    // Fatal on a mismatch, since the loop below runs to the descriptor's count and would index
    // past the expected fields.
    ASSERT_EQ(row.r->getFieldCount(), static_cast<int32_t>(row.fields.size()));
    for (int32_t i = 0; i < row.r->getFieldCount(); ++i) {
      EXPECT_EQ(row.r->getFieldName(i), u(row.fields[static_cast<size_t>(i)].first));
      EXPECT_EQ(row.r->getFieldType(i), row.fields[static_cast<size_t>(i)].second);
    }
    // A default object reads as void beyond its fields and writes nothing there.
    ObxAny value(nullptr, row.r);
    // The field count is itself the first index past the end: 1 for CxPropertyName, whose single
    // field has index 0.
    EXPECT_EQ(row.r->getField(value.getValue(), row.r->getFieldCount()), ObxAny());
    // getValue returns a const pointer, but the object belongs to the local value, so writing
    // through it is fine. The comparison with a fresh default object then shows that index 99
    // changed nothing.
    row.r->setField(const_cast<void*>(value.getValue()), 99, ObxAny::make(u("x")));
    EXPECT_EQ(value, ObxAny(nullptr, row.r));
  }
  // Default objects carry the untranslated handle.
  ObxAny name(nullptr, CxPropertyName_getReflection());
  // The handle is read from the object itself because it is not one of the described fields.
  EXPECT_EQ(static_cast<const CxPropertyName*>(name.getValue())->nHandle, CxNoPosition);
  // "[]" before the element's name is the name of the sequence type. The mapped list resolves to
  // the same descriptor, so both forms are one type to the reflection.
  EXPECT_EQ(Reflection::forName(u("[]com.zor.brix.schedule.CxPropertySetUpdate")),
            obx::typeOf<CxMappedPropertyList<CxPropertySetUpdate>>());
}

// The two fields of a typed value depend on each other: the type decides how the content bytes are
// read. The test sets them in both orders and shows that just type first, then content, restores
// the value.
TEST_F(InterfaceTypes, TypedValueTravelsTypeFirstThenContent) {
  Reflection* r = CxAny_getReflection();
  // The value is created with its type and the text is then written straight into its storage.
  CxAny sent(UString_GetPropertyType());
  *static_cast<kbu::OUString*>(sent.Get()) = u("text");
  ObxAny type = r->getField(&sent, 0), content = r->getField(&sent, 1);
  EXPECT_EQ(type, ObxAny::make(u("UString")));

  CxAny right;
  r->setField(&right, 0, type);
  r->setField(&right, 1, content);
  EXPECT_TRUE(right == sent);

  CxAny wrong;  // content first loads under the earlier (void) type
  r->setField(&wrong, 1, content);
  r->setField(&wrong, 0, type);
  // The late type is still taken over, but the text was lost when the content arrived under void,
  // so the two values differ although their types agree.
  EXPECT_EQ(wrong.GetType(), UString_GetPropertyType());
  EXPECT_FALSE(wrong == sent);
}

// What a bridge does with a value: structures rebuilt field by field by
// index, sequences element by element, all the way down.
ObxAny throughFields(const ObxAny& v) {
  Reflection* r = v.getReflection();
  if (r->getTypeClass() == TypeClass::Sequence) {
    const auto& in = *static_cast<const BaseSequence*>(v.getValue());
    // The copy has the same element type and length from the start, so elements can be set by
    // index; an empty sequence comes back empty.
    BaseSequence out(in.getElementType(), in.getLength());
    for (int32_t i = 0; i < in.getLength(); ++i) out.setElement(i, throughFields(in.getElement(i)));
    return ObxAny(&out, r);
  }
  // Anything that is neither a sequence nor a structure ends the recursion and is passed on
  // unchanged.
  if (r->getTypeClass() != TypeClass::Struct) return v;
  // Starts from a default object and fills in just the described fields. Members outside the
  // reflection therefore keep their defaults on the far side, which is what the handle checks
  // below rely on.
  ObxAny out(nullptr, r);
  for (int32_t i = 0; i < r->getFieldCount(); ++i)
    r->setField(const_cast<void*>(out.getValue()), i, throughFields(r->getField(v.getValue(), i)));
  return out;
}

// The same query is copied once in process and once field by field. The handle and the query term
// are members without a described field, so they survive the first way and fall back to their
// defaults in the second.
TEST_F(InterfaceTypes, HandlesAndTheQueryTermStayInProcess) {
  CxPropertySetQuery q;
  q.nType = 4;
  CxPropertyQuery* c = q.aQuery.Append();
  c->aPropertyName = u("StartDate");
  // Any value other than CxNoPosition would do; it has to be recognisable as set before the trip.
  c->nHandle = 3;
  c->nOperator = 1;
  q.aQueryTerm.aFunction = u("and");

  ObxAny inProcess = ObxAny::make(q);
  const auto* same = static_cast<const CxPropertySetQuery*>(inProcess.getValue());
  EXPECT_EQ(same->aQueryTerm.aFunction, u("and"));
  EXPECT_EQ(same->aQuery.GetObject(0)->nHandle, 3);

  ObxAny remote = throughFields(inProcess);
  const auto* arrived = static_cast<const CxPropertySetQuery*>(remote.getValue());
  EXPECT_EQ(arrived->nType, 4);
  // Fatal, because the checks after it take element 0.
  ASSERT_EQ(arrived->aQuery.Count(), 1);
  EXPECT_EQ(arrived->aQuery.GetObject(0)->aPropertyName, u("StartDate"));
  EXPECT_EQ(arrived->aQuery.GetObject(0)->nOperator, 1);
  // The handle 3 is gone while name and operator arrived, so a receiver has to translate the names
  // again for its own record class.
  EXPECT_EQ(arrived->aQuery.GetObject(0)->nHandle, CxNoPosition);
  EXPECT_TRUE(arrived->aQueryTerm.aFunction.isEmpty());

  // The same rule for a value on its own, outside a list: handle 7 does not travel either.
  CxPropertyValue v(u("Summary"), CxAny());
  v.nHandle = 7;
  ObxAny pv = throughFields(ObxAny::make(v));
  EXPECT_EQ(static_cast<const CxPropertyValue*>(pv.getValue())->nHandle, CxNoPosition);
}

// Checks the lookup of the conversions by sequence name first, then takes a list of names through
// one of them and back.
TEST_F(InterfaceTypes, ListConversionsAreRegisteredByName) {
  const char* names[] = {"CxPropertyName", "CxPropertyInfo", "CxPropertyQuery",
                         "CxPropertyValue", "CxPropertySetUpdate", "CxQueryTerm"};
  for (const char* n : names) {
    OUString name = u("[]com.zor.brix.schedule.") + u(n);
    const S2vConversion* conv = S2vConversion::find(name);
    // Fatal, since the next line dereferences the conversion.
    ASSERT_NE(conv, nullptr) << n;
    EXPECT_TRUE(conv->getKey().isEmpty());
  }
  CxPropertyNameList names2;
  names2.Append()->aPropertyName = u("Uid");
  names2.GetObject(0)->nHandle = 2;
  // Starts as null, which leaves it to the conversion to create the sequence.
  void* vmp = nullptr;
  S2vConversion::find(u("[]com.zor.brix.schedule.CxPropertyName"))->toVmp(&names2, vmp);
  // The created value is handed over to held, so the test does not release it itself.
  ObxAny held = ObxAny::adopt(vmp, Reflection::forName(u("[]com.zor.brix.schedule.CxPropertyName")));
  CxPropertyNameList back;
  // The target already has an entry, to show that converting back adds to a list and does not
  // replace it: "First" stays at 0 and "Uid" lands at 1.
  back.Append()->aPropertyName = u("First");
  void* const p = const_cast<void*>(held.getValue());
  vmp2smart(back, p);
  ASSERT_EQ(back.Count(), 2);  // appended
  EXPECT_EQ(back.GetObject(1)->aPropertyName, u("Uid"));
  EXPECT_EQ(back.GetObject(1)->nHandle, 2);  // in-process copies keep the handle
}

// Takes each exception class through its class info, its descriptor, a real throw and a throw by
// the descriptor. A new exception class needs a row with all four parts.
TEST_F(InterfaceTypes, ExceptionsOfTheSystem) {
  struct Case {
    const pyx::OClassInfo& info;
    Reflection* r;
    const char* name;
    // The throw is wrapped in a function because each row needs its own static type at the throw.
    std::function<void()> raise;
  } cases[] = {
      {AccessDeniedException::classInfo(), AccessDeniedException_getReflection(), "AccessDeniedException",
       [] { pyxThrow(new AccessDeniedException()); }},
      {ContainerNotExistsException::classInfo(), ContainerNotExistsException_getReflection(),
       "ContainerNotExistsException", [] { pyxThrow(new ContainerNotExistsException()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.info.getName(), c.name);
    EXPECT_EQ(c.info.getBase(), &Exception::classInfo());
    EXPECT_EQ(c.r->getName(), u("com.zor.brix.schedule.") + u(c.name));
    EXPECT_EQ(c.r->getBaseType(), Exception_getReflection());
    EXPECT_EQ(c.r->getFieldCount(), 2);
    std::unique_ptr<pyx::OBaseException> e;
    try {
      c.raise();
    } catch (pyx::OBaseException* p) {
      // Exceptions are thrown as pointers here; the result is kept in a unique_ptr so the object
      // can be examined after the handler has ended.
      e = pyxSalvageException(p);
    }
    // Fatal, because the cast below is valid only for an object of the expected class.
    ASSERT_TRUE(pyxMatchException(c.info, e.get()));
    auto* ex = static_cast<Exception*>(e.get());
    EXPECT_TRUE(ex->Message.isEmpty());
    EXPECT_FALSE(ex->Context.is());
    // The name comes from the object this time, which ties the thrown instance to the descriptor
    // found without it.
    EXPECT_EQ(ex->getName(), c.r->getName());
    // The descriptor throws a copy.
    ObxAny wrapped = ExceptionBaseReflection::wrapException(*ex);
    try {
      wrapped.getReflection()->throwCopy(wrapped.getValue());
    } catch (pyx::OBaseException* p) {
      EXPECT_TRUE(pyxMatchException(c.info, pyxSalvageException(p).get()));
    }
  }
  // Both classes derive directly from Exception; a shared base must not make one match the other.
  EXPECT_FALSE(pyxMatchException(AccessDeniedException::classInfo(),
                                 std::unique_ptr<pyx::OBaseException>(new ContainerNotExistsException()).get()));
}

// Each row pins an interface's key, base, and the argument count and result type of its methods in
// order. Calls are made by method index, so moving a method breaks callers even when its signature
// stays the same.
TEST_F(InterfaceTypes, InterfacesKeysAndOperations) {
  struct Row {
    Reflection* r;
    const Gwd& key;
    const char* text;
    Reflection* base;
    // argCounts and results are parallel lists with one entry per method. Only the length of
    // argCounts is compared with the method count, while results is read with the same index, so
    // both must be kept equally long.
    std::vector<int> argCounts;
    std::vector<Reflection*> results;
  };
  Reflection* v = Void_getReflection();
  Reflection* s = OUString_getReflection();
  Row rows[] = {
      {XRemoteScheduleDataView_getReflection(), XRemoteScheduleDataView_getSmartGwd(),
       "E2281880-33D6-11D1-AABE-00A0249D5590", XInterface_getReflection(),
       {2, 2, 3, 1, 0, 2, 2, 3, 3, 2, 2, 2, 3, 6, 6, 1, 4, 4, 0, 0, 1},
       {v, v, v, v, s, DateTime_getReflection(), DateTime_getReflection(), BOOL_getReflection(), v,
        BOOL_getReflection(), v, UINT16_getReflection(), v, v, v, v,
        Reflection::sequenceOf(CxPropertySetUpdate_getReflection()), v, XRemoteScheduleDataView_getReflection(),
        obx::typeOf<Sequence<PropertyValue>>(), v}},
      {XScheduleDataView_getReflection(), XScheduleDataView_getSmartGwd(), "E2281881-33D6-11D1-AABE-00A0249D5590",
       XRemoteScheduleDataView_getReflection(), {1, 0, 0}, {v, v, BOOL_getReflection()}},
      {XQueryListener_getReflection(), XQueryListener_getSmartGwd(), "E2281883-33D6-11D1-AABE-00A0249D5590",
       XEventListener_getReflection(), {1, 1}, {v, v}},
      {XPilotConfigDialog_getReflection(), XPilotConfigDialog_getSmartGwd(), "E2281884-33D6-11D1-AABE-00A0249D5590",
       XInterface_getReflection(), {2}, {BOOL_getReflection()}},
      {XAddressBookFields_getReflection(), XAddressBookFields_getSmartGwd(), "E2281885-33D6-11D1-AABE-00A0249D5590",
       XInterface_getReflection(), {3}, {v}},
      {XRemoteScheduleDataViewManager_getReflection(), XRemoteScheduleDataViewManager_getSmartGwd(),
       "E2281886-33D6-11D1-AABE-00A0249D5590", XInterface_getReflection(), {1},
       {XRemoteScheduleDataView_getReflection()}},
      {XSynchronizeCallback_getReflection(), XSynchronizeCallback_getSmartGwd(),
       "C0FD2711-A0D2-11D3-869B-005004D8BC00", XInterface_getReflection(), {4}, {INT16_getReflection()}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.r->getName().toUtf8());
    EXPECT_TRUE(row.r->getName().startsWith(u("com.zor.brix.schedule.X")));
    EXPECT_EQ(row.r->getKey(), row.key);
    EXPECT_EQ(row.key.toString(), u(row.text));
    // The key has to lead back to the same descriptor, which also shows that no other interface
    // took it over.
    EXPECT_EQ(Reflection::forKey(row.key), row.r);
    EXPECT_EQ(row.r->getBaseInterface(), row.base);
    // Counts an interface's own methods without inherited ones: XScheduleDataView has 3 here,
    // although its base has 21. Fatal, because the loop indexes the expected lists.
    ASSERT_EQ(row.r->getMethodCount(), static_cast<int32_t>(row.argCounts.size()));
    for (int32_t i = 0; i < row.r->getMethodCount(); ++i) {
      const MethodDescription* m = row.r->getMethod(i);
      EXPECT_EQ(static_cast<int>(m->parameters.size()), row.argCounts[static_cast<size_t>(i)]) << i;
      EXPECT_EQ(m->returnType(), row.results[static_cast<size_t>(i)]) << i;
      for (const ParameterDescription& p : m->parameters) EXPECT_NE(p.type(), nullptr);
    }
  }
  // The position in this list is the number used to invoke the operation: "updateContainer" is 12
  // and "query" is 16, the numbers that FakeView records and that the call test passes.
  const char* ops[] = {"login", "loginByUid", "reflectType", "setTimeZone", "getTimeZone", "convertFromTimeZone",
                       "convertToTimeZone", "tryToLock", "unlock", "tryToLockContainer", "unlockContainer",
                       "getContainerAccessMode", "updateContainer", "createFromTemplate", "createQuery",
                       "releaseQuery", "query", "removeRecurrence", "clone", "getOptions", "setOptions"};
  for (int32_t i = 0; i < 21; ++i) EXPECT_EQ(XRemoteScheduleDataView_getReflection()->getMethod(i)->name, u(ops[i]));
  // The third argument of "reflectType" is the list the callee fills, so it has to travel back to
  // the caller.
  EXPECT_EQ(XRemoteScheduleDataView_getReflection()->getMethod(2)->parameters[2].mode, ParamMode::InOut);
  const MethodDescription* sync = XSynchronizeCallback_getReflection()->getMethod(0);
  // The first three arguments can come back changed; the fourth is input only.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sync->parameters[static_cast<size_t>(i)].mode, ParamMode::InOut);
  EXPECT_EQ(sync->parameters[3].mode, ParamMode::In);
  EXPECT_EQ(sync->parameters[3].type(), INT16_getReflection());
}

// A data view that records which operation ran.
class FakeView final : public obx::OImplHelper<ObxObject, XRemoteScheduleDataView> {
 public:
  // The recorded number is the operation's index in the interface, so the test can compare it with
  // the index it invoked. Just the operations that append to ran leave a trace; the others return
  // fixed values or their input.
  void login(const OUString&, const OUString&) override { ran.push_back(0); }
  void loginByUid(const OUString&, const OUString&) override { ran.push_back(1); }
  void reflectType(const OUString&, const OUString&, CxMappedPropertyList<CxPropertyInfo>& out) override {
    ran.push_back(2);
    // Appends an entry so that the caller can see whether the in/out list comes back.
    out.Append()->aPropertyName = u("Summary");
  }
  void setTimeZone(const OUString&) override { ran.push_back(3); }
  OUString getTimeZone() override {
    ran.push_back(4);
    return u("UTC");
  }
  DateTime convertFromTimeZone(const OUString&, const DateTime& d) override { return d; }
  DateTime convertToTimeZone(const OUString&, const DateTime& d) override { return d; }
  unsigned char tryToLock(const OUString&, const OUString&, const OUString&) override { return 1; }
  void unlock(const OUString&, const OUString&, const OUString&) override {}
  unsigned char tryToLockContainer(const OUString&, const OUString&) override { return 0; }
  void unlockContainer(const OUString&, const OUString&) override {}
  unsigned short getContainerAccessMode(const OUString&, const OUString&) override { return 3; }
  void updateContainer(const OUString&, const OUString&, const CxMappedPropertyList<CxPropertySetUpdate>& l) override {
    ran.push_back(12);
    // Keeps the number of entries received, which proves that the list argument was unpacked.
    updates = l.Count();
  }
  void createFromTemplate(const OUString&, const OUString&, const OUString&, const OUString&, const OUString&,
                          const CxPropertyValueList&) override {}
  void createQuery(const OUString&, const OUString&, const OUString&, const CxPropertySetQuery&,
                   const CxPropertyNameList&, const XQueryListenerRef&) override {}
  void releaseQuery(const OUString&) override {}
  CxMappedPropertyList<CxPropertySetUpdate> query(const OUString&, const OUString&, const CxPropertySetQuery& q,
                                                  const CxPropertyNameList&) override {
    ran.push_back(16);
    CxMappedPropertyList<CxPropertySetUpdate> out;
    CxPropertySetUpdate* row = out.Append();
    row->aUid = u("5");
    // Echoes the query's type in the result row, so one call shows both that the argument arrived
    // and that the result returned.
    row->nType = q.nType;
    return out;
  }
  void removeRecurrence(const OUString&, const OUString&, const OUString&, const OUString&) override {}
  XRemoteScheduleDataViewRef clone() override { return XRemoteScheduleDataViewRef(); }
  Sequence<PropertyValue> getOptions() override { return {}; }
  void setOptions(const Sequence<PropertyValue>&) override {}

  std::vector<int> ran;
  // Starts at -1 to tell "never called" from a call with an empty list, which gives 0.
  int updates = -1;
};

// Invokes operations by index with boxed arguments, as a caller without the static type would, and
// reads the effects from the view behind the reference.
TEST_F(InterfaceTypes, CallsThroughTheReflection) {
  FakeView* raw = new FakeView;
  // The reference keeps the object alive; raw is there to read the recorded data and is valid as
  // long as view holds it.
  XRemoteScheduleDataViewRef view(raw);
  Reflection* r = XRemoteScheduleDataView_getReflection();

  Sequence<ObxAny> none;
  EXPECT_EQ(r->invokeMethod(view.get(), 4, none), ObxAny::make(u("UTC")));

  // The operations have the indexes 0 to 20, so 21 is the first one past the end. The call yields
  // an empty value, and the final check of ran shows that no operation was reached.
  Sequence<ObxAny> none21{ObxAny::make(u("x"))};
  EXPECT_EQ(r->invokeMethod(view.get(), 21, none21), ObxAny());  // calls nothing

  // Kept in a variable because the changed third argument is written back into this sequence and
  // read from it below.
  Sequence<ObxAny> reflect{ObxAny::make(u("Client.Rights.Events")), ObxAny::make(u("u1")),
                           ObxAny::make(CxMappedPropertyList<CxPropertyInfo>())};
  // An operation without a result gives an empty value; the list comes back through the argument
  // instead.
  EXPECT_EQ(r->invokeMethod(view.get(), 2, reflect), ObxAny());
  CxMappedPropertyList<CxPropertyInfo> infos;
  ASSERT_TRUE(reflect[2].get(infos));
  ASSERT_EQ(infos.Count(), 1);
  EXPECT_EQ(infos.GetObject(0)->aPropertyName, u("Summary"));

  CxMappedPropertyList<CxPropertySetUpdate> ups;
  // The two entries can stay empty, as FakeView looks at nothing but their number.
  ups.Append();
  ups.Append();
  Sequence<ObxAny> update{ObxAny::make(u("Events")), ObxAny::make(OUString()), ObxAny::make(ups)};
  r->invokeMethod(view.get(), 12, update);
  EXPECT_EQ(raw->updates, 2);

  CxPropertySetQuery q;
  q.nType = 6;
  Sequence<ObxAny> queryArgs{ObxAny::make(u("Events")), ObxAny::make(u("u1")), ObxAny::make(q),
                             ObxAny::make(CxPropertyNameList())};
  CxMappedPropertyList<CxPropertySetUpdate> rows;
  // get also tests the type: it fails if the boxed result is not a list of updates.
  ASSERT_TRUE(r->invokeMethod(view.get(), 16, queryArgs).get(rows));
  ASSERT_EQ(rows.Count(), 1);
  EXPECT_EQ(rows.GetObject(0)->nType, 6);

  // The exact order proves that each valid call ran its operation once and that index 21 ran none.
  EXPECT_EQ(raw->ran, (std::vector<int>{4, 2, 12, 16}));
}

// Building a typed reference from a plain interface pointer asks the object for that interface. A
// lacking interface or a null pointer gives an empty reference, not an exception, so callers have
// to test with is().
TEST_F(InterfaceTypes, TypedReferencesAreEmptyWithoutTheInterface) {
  // Implements none of the interfaces asked for below.
  class Other final : public ObxObject {};
  XInterfaceRef other(static_cast<ObxObject*>(new Other));
  EXPECT_FALSE(XRemoteScheduleDataViewRef(other.get(), 0).is());
  EXPECT_FALSE(XQueryListenerRef(other.get(), 0).is());
  EXPECT_FALSE(XRemoteScheduleDataViewRef(nullptr, 0).is());
  XRemoteScheduleDataViewRef view(static_cast<XRemoteScheduleDataView*>(new FakeView));
  XInterfaceRef plain(view.get(), 0);
  // The way through the plain reference and back ends at the same object, so the two references
  // compare equal.
  EXPECT_EQ(XRemoteScheduleDataViewRef(plain.get(), 0), view);
  // FakeView implements the remote view only. XScheduleDataView derives from that interface, and
  // having the base does not make the derived one available.
  EXPECT_FALSE(XScheduleDataViewRef(plain.get(), 0).is());
}

}  // namespace
