// Values to and from the component model: simple values, typed values,
// optional values, lists and objects under both conversions.

#include <gtest/gtest.h>

#include "objectmodel/propertysethooks.h"
#include "objectmodel/requestvalues.h"
#include "obx/exceptions.h"
#include "obx/idlclass.h"
#include "obx/object.h"
#include "support/values.h"

using namespace cxtest;

namespace {

// C0 hands objects over as property-set components, C1 as sequences of named values.
constexpr auto C0 = CxPropertyType::ConversionPropertySet;
constexpr auto C1 = CxPropertyType::ConversionSequence;

// Converts through the value's own type, which even an empty CxAny must have, as the first test
// relies on. No data environment is passed.
ObxAny ToObx(const CxAny& v, CxPropertyType::Conversion c = C0) {
  return v.GetType()->ConvertToObxAny(v.GetValue(), c, nullptr);
}

// A property-set component that only stands for one object.
class FakePropertySet : public obx::OImplHelper<ObxObject, XPropertySet> {
 public:
  // Keeps only the pointer, so the object has to outlive the component.
  explicit FakePropertySet(CxObject* object) : pObject(object) {}
  // The conversions reach the object through the factory and never through these methods, so empty
  // answers are enough.
  XPropertySetInfoRef getPropertySetInfo() override { return {}; }
  void setPropertyValue(const kbu::OUString&, const ObxAny&) override {}
  ObxAny getPropertyValue(const kbu::OUString&) override { return {}; }
  void addPropertyChangeListener(const kbu::OUString&, const XPropertyChangeListenerRef&) override {}
  void removePropertyChangeListener(const kbu::OUString&, const XPropertyChangeListenerRef&) override {}
  void addVetoableChangeListener(const kbu::OUString&, const XVetoableChangeListenerRef&) override {}
  void removeVetoableChangeListener(const kbu::OUString&, const XVetoableChangeListenerRef&) override {}
  CxObject* pObject;
};

// Stands in for the calendar service's property-set components.
class FakeFactory : public ICxPropertySetFactory {
 public:
  XPropertySetRef GetPropertySet(const CxDataEnvironment*, CxObject* object) override {
    return XPropertySetRef(new FakePropertySet(object));
  }
  // The empty reference will do, as the tests only check that the list was passed to the hook.
  XIndexFactoryContainerRef GetPropertySetList(const CxDataEnvironment*, CxList*) override {
    ++nListCalls;
    return {};
  }
  // Holds only for components that GetPropertySet of this class has made; the cast does not check.
  CxObject* GetWrappedObject(const XPropertySetRef& set) override {
    return static_cast<FakePropertySet*>(set.get())->pObject;
  }
  int nListCalls = 0;
};

// The hook is global. Removing it in the destructor keeps it from reaching other tests, even when
// an ASSERT leaves the test early.
struct WithFactory {
  FakeFactory factory;
  WithFactory() { CxSetPropertySetFactory(&factory); }
  ~WithFactory() { CxSetPropertySetFactory(nullptr); }
};

}  // namespace

TEST(Conversions, SimpleValuesTravelAsTheirReflections) {
  int32_t n = 0;
  EXPECT_TRUE(ToObx(I32(-5)).get(n));
  EXPECT_EQ(n, -5);
  // Unsigned numbers take the signed type of their width.
  int16_t s = 0;
  EXPECT_TRUE(ToObx(U16(7)).get(s));
  EXPECT_EQ(s, 7);
  // Comparing the reflections pins down the exact type, which reading the number alone might not,
  // as a get may accept a narrower one.
  EXPECT_EQ(ToObx(U16(7)).getReflection(), ToObx(I16(7)).getReflection());
  EXPECT_EQ(ToObx(U32(7)).getReflection(), ToObx(I32(7)).getReflection());
  // A byte string has no component-model type.
  EXPECT_FALSE(ToObx(Str("x")).hasValue());
  EXPECT_FALSE(ToObx(CxAny()).hasValue());
  kbu::OUString text;
  EXPECT_TRUE(ToObx(Split("a, b")).get(text));
  EXPECT_EQ(text, U("a, b"));
}

TEST(Conversions, RoundTripsThroughTheComponentModel) {
  const CxAny values[] = {I32(-5),           I16(3),       Bool(1),      Dbl(2.5),
                          US("\xC3\xA9t\xC3\xA9"), Dt(20240229), Tm(13450000), DtTm(20240229, 13450000),
                          Dur(-90),          ByteSeq({1, 2, 3})};
  // The way back sees only the component-model value and picks the type from its reflection. So
  // the array holds just types that have a reflection of their own; unsigned numbers and split
  // strings come back changed and are checked apart.
  for (const CxAny& v : values) {
    const CxAny back = MakeObxAny(v.MakeObxAny());
    EXPECT_EQ(back, v) << v.GetType()->GetName().toUtf8();
  }
  // Values of unsigned types come back as the signed type of their width.
  EXPECT_EQ(MakeObxAny(U16(9).MakeObxAny()), I16(9));
  // Split strings come back as "UString".
  EXPECT_EQ(MakeObxAny(Split("x").MakeObxAny()), US("x"));
  EXPECT_FALSE(MakeObxAny(ObxAny()).HasValue());
}

TEST(Conversions, ConvertingToAGivenTypeFollowsTheComponentModel) {
  // 300 fits "UINT16" but not "BOOL"; text is refused by a number type.
  EXPECT_EQ(UINT16_GetPropertyType()->ConvertFromObxAny(ObxAny::make(int32_t{300}), C0), U16(300));
  // 70000 is above 32767, the limit of 16 bits. The result is no value at all, not a truncated
  // number.
  EXPECT_FALSE(INT16_GetPropertyType()->ConvertFromObxAny(ObxAny::make(int32_t{70000}), C0).HasValue());
  EXPECT_FALSE(INT32_GetPropertyType()->ConvertFromObxAny(ObxAny::make(U("abc")), C0).HasValue());
  // Byte strings have no counterpart in the component model, so even text is refused.
  EXPECT_FALSE(String_GetPropertyType()->ConvertFromObxAny(ObxAny::make(U("abc")), C0).HasValue());
  EXPECT_EQ(CxSplitUString_GetPropertyType()->ConvertFromObxAny(ObxAny::make(U("a,b")), C0), Split("a,b"));
}

TEST(Conversions, TypedValuesHoldTheConvertedValue) {
  CxPropertyType* anyType = CxAny_GetPropertyType();
  // A CxAny whose value is itself a CxAny. On the way out the wrapping disappears and the receiver
  // gets the plain 4.
  const CxAny wrapped = Any(I32(4), anyType);
  int32_t n = 0;
  EXPECT_TRUE(ToObx(wrapped).get(n));
  EXPECT_EQ(n, 4);
  const CxAny back = anyType->ConvertFromObxAny(ObxAny::make(U("t")), C0);
  EXPECT_EQ(back.GetType(), anyType);
  EXPECT_EQ(As<CxAny>(back), US("t"));
  // Even an empty input keeps the outer type; only the inner value is missing.
  const CxAny empty = anyType->ConvertFromObxAny(ObxAny(), C0);
  EXPECT_EQ(empty.GetType(), anyType);
  EXPECT_FALSE(As<CxAny>(empty).HasValue());
}

TEST(Conversions, OptionalValues) {
  CxPropertyType* opt = UString_GetPropertyType()->GetMaybeVoidPropertyType();
  // The reflection is that of the plain type. That a value may be missing shows only in the
  // MAYBEVOID attribute, checked below.
  EXPECT_EQ(opt->GetReflection(C0), OUString_getReflection());
  EXPECT_FALSE(ToObx(Absent(UString_GetPropertyType())).hasValue());
  kbu::OUString text;
  EXPECT_TRUE(ToObx(Opt(US("x"))).get(text));
  EXPECT_EQ(opt->ConvertFromObxAny(ObxAny::make(U("y")), C0), Opt(US("y")));
  EXPECT_EQ(opt->ConvertFromObxAny(ObxAny(), C0), Absent(UString_GetPropertyType()));
  // A value of the wrong kind counts as absent, where the plain types give an empty CxAny without
  // their type.
  EXPECT_EQ(opt->ConvertFromObxAny(ObxAny::make(Sequence<int32_t>{1}), C0), Absent(UString_GetPropertyType()));
  // An optional type is never the answer for a reflection.
  EXPECT_EQ(CxPropertyType::GetPropertyType(OUString_getReflection()), UString_GetPropertyType());

  Property p;
  opt->FillPropertyTypeInfo(p, C0);
  EXPECT_EQ(p.Handle, -1);
  EXPECT_EQ(p.Attributes, PropertyAttribute::BOUND | PropertyAttribute::MAYBEVOID);
  EXPECT_EQ(obx::reflectionOf(p.Type), OUString_getReflection());
}

TEST(Conversions, ListsOfListsFromTheirReflection) {
  Reflection* inner = Reflection::sequenceOf(INT32_getReflection());
  Reflection* outer = Reflection::sequenceOf(inner);
  CxPropertyType* type = CxPropertyType::GetPropertyType(outer);
  ASSERT_NE(type, nullptr);
  // The pointers are compared: asking by reflection must lead to the same type object as going up
  // from INT32 twice, not to an equal second one.
  EXPECT_EQ(type, INT32_GetPropertyType()->GetListPropertyType()->GetListPropertyType());
  EXPECT_EQ(type->GetName(), U("[][]INT32"));
}

TEST(Conversions, ListsTravelAsSequences) {
  CxPropertyList<kbu::OUString> list;
  *list.Append() = U("a");
  *list.Append() = U("b");
  CxPropertyType* type = UString_GetPropertyType()->GetListPropertyType();
  const ObxAny seq = type->ConvertToObxAny(&list, C0, nullptr);
  Sequence<kbu::OUString> strings;
  ASSERT_TRUE(seq.get(strings));
  ASSERT_EQ(strings.getLength(), 2);
  EXPECT_EQ(strings[1], U("b"));
  const CxAny back = type->ConvertFromObxAny(seq, C0);
  // Compares the entries, since the conversion back builds a list of its own.
  EXPECT_TRUE(As<CxList>(back) == list);
  // A list of byte strings has no type to travel as.
  EXPECT_EQ(String_GetPropertyType()->GetListPropertyType()->GetReflection(C0), nullptr);
  // Not a sequence: an empty list.
  EXPECT_EQ(As<CxList>(type->ConvertFromObxAny(ObxAny::make(int32_t{1}), C0)).Count(), 0);
}

TEST(Conversions, ObjectsAsNamedValues) {
  CxSortInfo info;
  info.aPropertyName = U("StartDate");
  // The default is 1, so a value lost on the round trip would show.
  info.bAscending = 0;
  const CxAny v = Any(info, &CxSortInfo::StaticGetClass());
  const ObxAny named = ToObx(v, C1);
  Sequence<PropertyValue> values;
  ASSERT_TRUE(named.get(values));
  ASSERT_EQ(values.getLength(), 2);
  EXPECT_EQ(values[0].Name, U("PropertyName"));
  // The handle is the position of the property in its class.
  EXPECT_EQ(values[0].Handle, 0);
  EXPECT_EQ(values[1].Name, U("Ascending"));
  EXPECT_EQ(values[1].State, PropertyState_DIRECT_VALUE);
  const CxAny back = CxSortInfo::StaticGetClass().ConvertFromObxAny(named, C1);
  EXPECT_EQ(back, v);

  // Unknown names are skipped; values that do not convert are ignored.
  Sequence<PropertyValue> partial(2);
  partial[0].Name = U("Nope");
  partial[0].Value = ObxAny::make(int32_t{1});
  partial[1].Name = U("Ascending");
  partial[1].Value = ObxAny::make(U("not a truth value"));
  const CxAny fresh = CxSortInfo::StaticGetClass().ConvertFromObxAny(ObxAny::make(partial), C1);
  // Neither entry of the sequence takes effect, so the object keeps its default. The conversion as
  // a whole still succeeds.
  EXPECT_EQ(As<CxSortInfo>(fresh).bAscending, 1);
  // Input that is no sequence of named values gives no object, unlike a sequence with unusable
  // entries.
  EXPECT_FALSE(CxSortInfo::StaticGetClass().ConvertFromObxAny(ObxAny::make(int32_t{1}), C1).HasValue());
  EXPECT_FALSE(ToObx(v, static_cast<CxPropertyType::Conversion>(2)).hasValue());
}

TEST(Conversions, ListsOfObjectsFromNamedValuesKeepFailedEntriesAsDefaults) {
  Sequence<Sequence<PropertyValue>> rows(2);
  rows[0] = Sequence<PropertyValue>(1);
  rows[0][0].Name = U("PropertyName");
  rows[0][0].Value = ObxAny::make(U("first"));
  // rows[1] stays empty: it converts to a default object.
  CxPropertyType* type = CxSortInfo::StaticGetClass().GetListPropertyType();
  const CxAny list = type->ConvertFromObxAny(ObxAny::make(rows), C1);
  const CxList& entries = As<CxList>(list);
  // No row is dropped, so the positions in the list still match those in the sequence.
  ASSERT_EQ(entries.Count(), 2);
  const auto* first = static_cast<const CxSortInfo*>(entries.GetObject_void(0));
  const auto* second = static_cast<const CxSortInfo*>(entries.GetObject_void(1));
  EXPECT_EQ(first->aPropertyName, U("first"));
  EXPECT_TRUE(second->aPropertyName.isEmpty());
  EXPECT_EQ(second->bAscending, 1);
}

TEST(Conversions, PropertySetsThroughTheHook) {
  CxSortInfo info;
  info.aPropertyName = U("Summary");
  const CxAny v = Any(info, &CxSortInfo::StaticGetClass());
  EXPECT_FALSE(ToObx(v).hasValue());  // no hook installed
  // The hook is in place from here to the end of the test; the check above needs it missing.
  WithFactory hook;
  const ObxAny set = ToObx(v);
  XPropertySetRef ref;
  ASSERT_TRUE(set.get(ref));
  ASSERT_TRUE(ref.is());
  const CxAny back = CxSortInfo::StaticGetClass().ConvertFromObxAny(set, C0);
  EXPECT_EQ(back, v);
  // Equal but at another address: the object behind the component is copied, not shared.
  EXPECT_NE(back.GetValue(), v.GetValue());
  // The object behind the component must be of exactly the class.
  EXPECT_FALSE(CxPropertyName::StaticGetClass().ConvertFromObxAny(set, C0).HasValue());

  // Lists of objects under conversion 0 are the list component's.
  CxPropertyList<CxSortInfo> list;
  CxPropertyType* listType = CxSortInfo::StaticGetClass().GetListPropertyType();
  // The result is left aside, as the fake returns an empty reference; the call count below is what
  // matters.
  listType->ConvertToObxAny(&list, C0, nullptr);
  EXPECT_EQ(hook.factory.nListCalls, 1);
  EXPECT_EQ(listType->GetReflection(C0), obx::typeOf<XIndexFactoryContainerRef>());
  // Anything else than an index container is refused.
  bool refused = false;
  // The exception is thrown as a pointer, so it is caught as one, taken over into an owner and
  // then matched by its class information. Catching it by reference would miss it.
  try {
    listType->ConvertFromObxAny(ObxAny::make(int32_t{1}), C0);
  } catch (pyx::OBaseException* e) {
    auto owned = pyxSalvageException(e);
    refused = pyxMatchException(IllegalArgumentException::classInfo(), owned.get());
  }
  EXPECT_TRUE(refused);
}

TEST(Conversions, PropertyDescriptionsAndValueLists) {
  Property p;
  CxCursorDescriptor::StaticGetClass().GetProperty(7, p, C0);
  EXPECT_EQ(p.Name, U("Flags"));
  EXPECT_EQ(p.Handle, 7);
  EXPECT_EQ(p.Attributes, PropertyAttribute::BOUND);
  EXPECT_EQ(obx::reflectionOf(p.Type), INT16_getReflection());
  Property untouched;
  // An index beyond the last property leaves the description as it was passed in.
  CxCursorDescriptor::StaticGetClass().GetProperty(99, untouched, C0);
  EXPECT_TRUE(untouched.Name.isEmpty());

  CxPropertyValueList values;
  values.AddValue(U("A"), I32(1));
  values.AddValue(U("B"), Str("no type"));
  // Set to 0 on purpose: the sequence must show -1 all the same, so handles of a value list are
  // not passed on.
  values.GetObject(0)->nHandle = 0;
  const Sequence<PropertyValue> seq = values.GetPropertyValues();
  ASSERT_EQ(seq.getLength(), 2);
  EXPECT_EQ(seq[0].Name, U("A"));
  EXPECT_EQ(seq[0].Handle, -1);
  int32_t n = 0;
  EXPECT_TRUE(seq[0].Value.get(n));
  // The byte string cannot travel, but its entry stays with its name and an empty value, so the
  // positions do not shift.
  EXPECT_FALSE(seq[1].Value.hasValue());
}
