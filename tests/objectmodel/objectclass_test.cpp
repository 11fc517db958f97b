// Object classes and objects: layout, accessor lookup, reading and writing
// by name, path and index, change reports, conversions and run-time classes.

#include <gtest/gtest.h>

#include "objectmodel/containerobject.h"
#include "objectmodel/genericclass.h"
#include "objectmodel/requestvalues.h"
#include "support/values.h"

using namespace cxtest;

namespace {

// Checks how a class built from registered members drives reading, writing, copying and comparing
// of its objects. TestBase and TestDerived register their members in InitClass, and the tests
// reach them through StaticGetClass by name, dotted path or index. Base accessors come before
// derived ones, so the indices expected below (Count 1, the second Name 2, Title 6) follow from
// the order of the CX_ADD_PROPERTY calls. Later tests build classes at run time with
// CxGenericObjectClass, whose values are made by Create, used through ObjectFromValue and given
// back with Delete.
class TestBase : public CxObject {
  CX_OBJECT_CLASS(TestBase, CxObject)
  kbu::OUString aName;
  // The start value 3 also serves as a marker: tests in which a write is refused or a copy is
  // skipped expect to find it unchanged.
  int32_t nCount = 3;
};

// Repeats "Name" of its base; has a sub-object, a list, an optional value and
// a sort property.
class TestDerived : public TestBase {
  CX_OBJECT_CLASS(TestDerived, TestBase)
  kbu::OUString aName2;
  // Held by value, so a path such as Sort.PropertyName leads into this member and GetSubObject
  // returns its address.
  CxSortInfo aSort;
  CxPropertyList<CxSortInfo> aList;
  // Starts without a value, which is why the change report below gives an absent optional as its
  // old value.
  CxMaybeVoid<kbu::OUString> aOpt;
  kbu::OUString aTitle;
};

}  // namespace

// The number is this class's own share of the version: 2 here and 3 for TestDerived add up to the
// 5 that TestDerived reports.
CxObjectClass<TestBase> TestBase::aClass(kbu::OUString(u"TestBase"), 2);
CxObjectClass<TestDerived> TestDerived::aClass(kbu::OUString(u"TestDerived"), 3);

void TestBase::InitClass(CxObjectClassBase* c) {
  // The order of these calls sets the indices: Name becomes 0, Count 1, and a derived class counts
  // on from there.
  CX_ADD_PROPERTY(c, TestBase, u"Name", aName, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, TestBase, u"Count", nCount, INT32_GetPropertyType());
}

void TestDerived::InitClass(CxObjectClassBase* c) {
  // Takes index 2. The equal name hides the base's Name from lookups by name, while index 0 still
  // reaches the base member.
  CX_ADD_PROPERTY(c, TestDerived, u"Name", aName2, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, TestDerived, u"Sort", aSort, &CxSortInfo::StaticGetClass());
  CX_ADD_PROPERTY(c, TestDerived, u"List", aList, CxSortInfo::StaticGetClass().GetListPropertyType());
  // The registered type has to match the member, so an optional string goes with the optional type
  // made from the string type.
  CX_ADD_PROPERTY(c, TestDerived, u"Opt", aOpt, UString_GetPropertyType()->GetMaybeVoidPropertyType());
  CX_ADD_PROPERTY(c, TestDerived, u"Title", aTitle, UString_GetPropertyType());
  // The count minus one is the index of the accessor added last, Title. A property added between
  // that line and this one would become the sort property instead.
  c->SetSortAccessor(c->GetAccessorCount() - 1);
}

TEST(ObjectClass, BaseAccessorsComeFirstAndVersionsAdd) {
  CxObjectClassBase& c = TestDerived::StaticGetClass();
  EXPECT_EQ(c.GetVersion(), 5u);
  EXPECT_EQ(c.GetBaseClass(), &TestBase::StaticGetClass());
  ASSERT_EQ(c.GetAccessorCount(), 7);
  const char* names[] = {"Name", "Count", "Name", "Sort", "List", "Opt", "Title"};
  for (unsigned short i = 0; i < 7; ++i) {
    EXPECT_EQ(c.GetAccessor(i)->GetName(), U(names[i]));
    EXPECT_EQ(c.GetAccessor(i)->GetIndex(), i);
  }
  // None of the seven is registered with CxAccessorNotStored, so the stored count equals the
  // accessor count.
  EXPECT_EQ(c.GetStoredCount(), 7);
  EXPECT_TRUE(c.IsDerivedOf(TestBase::StaticGetClass()));
  EXPECT_FALSE(TestBase::StaticGetClass().IsDerivedOf(c));
  // Indices run from 0 to 6, so 7 is the first one out of range. Like CxNoPosition it gives null,
  // which callers have to expect.
  EXPECT_EQ(c.GetAccessor(7), nullptr);
  EXPECT_EQ(c.GetAccessor(CxNoPosition), nullptr);
}

TEST(ObjectClass, LookupsFindTheLastEqualName) {
  CxObjectClassBase& c = TestDerived::StaticGetClass();
  EXPECT_EQ(c.GetAccessorPos(U("Name")), 2);
  // A name matches only in the same case and at full length; a mere beginning such as Nam finds
  // nothing.
  EXPECT_EQ(c.GetAccessorPos(U("name")), CxNoPosition);
  EXPECT_EQ(c.GetAccessorPos(U("Nam")), CxNoPosition);

  TestDerived d;
  // Writing by name and GetPtr follow the same lookup, so both end at aName2 and the base's aName
  // stays empty.
  d.SetPropertyValue(U("Name"), US("later"));
  EXPECT_TRUE(d.aName.isEmpty());
  EXPECT_EQ(d.aName2, U("later"));
  EXPECT_EQ(d.GetPtr(U("Name")), &d.aName2);
  EXPECT_EQ(d.GetPtr(U("Missing")), nullptr);
}

TEST(ObjectClass, RequestValueClassLayouts) {
  EXPECT_EQ(CxPropertyQuery::StaticGetClass().GetAccessorPos(U("PropertyName")), 0);
  EXPECT_EQ(CxPropertyQuery::StaticGetClass().GetAccessorPos(U("Value")), 2);
  EXPECT_EQ(CxPropertyValue::StaticGetClass().GetAccessorPos(U("PropertyName")), 0);
  EXPECT_EQ(CxPropertyValue::StaticGetClass().GetAccessorPos(U("Value")), 1);
  EXPECT_EQ(CxPropertySetQuery::StaticGetClass().GetVersion(), 1u);
  EXPECT_EQ(CxCursorDescriptor::StaticGetClass().GetVersion(), 2u);
  EXPECT_EQ(CxContainerObject::StaticGetClass().GetAccessorPos(U("Uid")), 0);
  EXPECT_EQ(CxContainerObject::StaticGetClass().GetAccessorPos(U("LastModified")), 1);
  // The term class reaches itself through "Arguments".
  CxObjectClassBase& term = CxQueryTerm::StaticGetClass();
  const CxObjectPropertyAccessor* args = term.GetAccessor(term.GetAccessorPos(U("Arguments")));
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(args->GetType()->GetName(), U("[]CxQueryTerm"));
  // The element type is the very class that holds the list, so the types form a cycle. Code that
  // walks from type to type needs its own stop.
  EXPECT_EQ(static_cast<CxListTypeBase*>(args->GetType())->GetElementType(), &term);

  EXPECT_EQ(CxSortInfo().bAscending, 1);
  CxCursorDescriptor cd;
  // The same 2 is expected again as the reflected default and as the start value in a run-time
  // copy of this class.
  EXPECT_EQ(cd.nFlags, 2);
  EXPECT_FALSE(cd.aContainerName.HasValue());
  EXPECT_FALSE(cd.aContainerUid.HasValue());
  EXPECT_EQ(CxPropertySetQuery().nType, 2);
  CxContainerObject rec;
  EXPECT_EQ(rec.nRecordNumber, -1);
  EXPECT_EQ(rec.bLocked, 0);
  EXPECT_EQ(rec.bRemoved, 0);
  // CxNoPosition marks a name that has not been translated yet; reads and writes by list skip such
  // entries.
  EXPECT_EQ(CxPropertyName().nHandle, CxNoPosition);
}

TEST(ObjectClass, ReflectTypeAndPropertyNamesGoFromTheLastAccessor) {
  CxMappedPropertyList<CxPropertyInfo> infos;
  // Entries come from the highest accessor index down, so with nine accessors position p holds
  // index 8 - p: position 0 is index 8 and position 8 is index 0.
  CxCursorDescriptor::StaticGetClass().ReflectType(infos);
  ASSERT_EQ(infos.Count(), 9);
  EXPECT_EQ(infos.GetObject(0)->aPropertyName, U("QueryTerm"));
  EXPECT_EQ(infos.GetObject(0)->aType, U("CxQueryTerm"));
  EXPECT_EQ(infos.GetObject(8)->aPropertyName, U("ContainerType"));
  EXPECT_EQ(infos.GetObject(7)->aType, U("?UString"));
  for (unsigned short i = 0; i < infos.Count(); ++i) EXPECT_EQ(infos.GetObject(i)->nFlags, 0);
  // "Flags" (index 7) defaults to 2.
  EXPECT_EQ(infos.GetObject(1)->aDefault, U16(2));

  CxPropertyNameList names;
  CxPropertySetUpdate::StaticGetClass().GetPropertyNames(names);
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(names.GetObject(0)->aPropertyName, U("Type"));
  EXPECT_EQ(names.GetObject(2)->aPropertyName, U("Uid"));
  // GetPropertyNames fills in the names only. Handles stay unset until TranslatePropertyNames
  // looks them up.
  EXPECT_EQ(names.GetObject(0)->nHandle, CxNoPosition);
}

TEST(ObjectClass, PathsReachSubObjectsOnly) {
  TestDerived d;
  // The part before the dot picks the sub-object, and the part after it is looked up in that
  // object's own class.
  d.SetPropertyValue(U("Sort.PropertyName"), US("StartDate"));
  EXPECT_EQ(d.aSort.aPropertyName, U("StartDate"));
  // The target starts with another type, which shows that a successful read replaces both type and
  // value.
  CxAny v = I32(9);
  d.GetPropertyValue(U("Sort.PropertyName"), v);
  EXPECT_EQ(v, US("StartDate"));
  EXPECT_EQ(d.GetSubObject(U("Sort")), &d.aSort);

  // A list or a simple property has no sub-object: reads keep the target.
  v = I32(9);
  d.GetPropertyValue(U("List.PropertyName"), v);
  d.GetPropertyValue(U("Count.X"), v);
  d.GetPropertyValue(U("Missing.X"), v);
  d.GetPropertyValue(U("Missing"), v);
  // One check covers the four reads above, since a write by one of them would have replaced the 9.
  EXPECT_EQ(v, I32(9));
  d.SetPropertyValue(U("Count.X"), I32(1));
  EXPECT_EQ(d.nCount, 3);
  EXPECT_EQ(d.GetSubObject(U("List")), nullptr);
  // This path does lead to a property, but it is a string, and only an object counts as a
  // sub-object.
  EXPECT_EQ(d.GetSubObject(U("Sort.PropertyName")), nullptr);
}

TEST(ObjectClass, WritesConvertOptionalValuesAndIgnoreOtherTypes) {
  TestDerived d;
  d.aTitle = U("old");
  const unsigned short title = TestDerived::StaticGetClass().GetAccessorPos(U("Title"));
  // A number does not convert to a string, so the write is dropped without a sign to the caller.
  d.SetPropertyValue(title, I32(5));
  EXPECT_EQ(d.aTitle, U("old"));
  // An optional that holds a string is unwrapped first. The absent optional and the void value
  // after it have nothing to unwrap, so they leave the title alone instead of clearing it.
  d.SetPropertyValue(title, Opt(US("new")));
  EXPECT_EQ(d.aTitle, U("new"));
  d.SetPropertyValue(title, Absent(UString_GetPropertyType()));
  EXPECT_EQ(d.aTitle, U("new"));
  d.SetPropertyValue(title, CxAny());
  EXPECT_EQ(d.aTitle, U("new"));
  // Neither position belongs to an accessor; both calls have to return without reaching into the
  // object.
  d.SetPropertyValue(CxNoPosition, US("x"));
  d.SetPropertyValue(100, US("x"));

  // The optional property takes its element type and void.
  d.SetPropertyValue(U("Opt"), US("present"));
  ASSERT_TRUE(d.aOpt.HasValue());
  EXPECT_EQ(*d.aOpt.Get(), U("present"));
  // For an optional property void is a proper value and clears it, while the plain Title above
  // ignored the same value.
  d.SetPropertyValue(U("Opt"), CxAny());
  EXPECT_FALSE(d.aOpt.HasValue());

  CxAny v = I32(1);
  d.GetPropertyValue(CxNoPosition, v);
  EXPECT_EQ(v, I32(1));
  d.GetPropertyValue(title, v);
  EXPECT_EQ(v, US("new"));
}

TEST(ObjectClass, SetPropertyValuesReportsExactlyTheChanges) {
  TestDerived d;
  d.nCount = 3;
  CxPropertyValueList values;
  values.AddValue(U("Count"), I32(3));           // equal: no report
  values.AddValue(U("Title"), US("t"));          // changes
  values.AddValue(U("Unknown"), US("x"));        // no such property
  values.AddValue(U("Name"), I32(1));            // does not convert
  values.AddValue(U("Opt"), US("o"));            // converts to the optional type
  // This entry has a known name and a fitting value, so only its missing handle can keep it from
  // being applied.
  CxPropertyValue* untranslated = values.Append();
  untranslated->aPropertyName = U("Title");
  untranslated->aValue = US("never");
  // SetPropertyValues goes by handle, so the names have to be translated before the list is
  // applied.
  TestDerived::StaticGetClass().TranslatePropertyValues(values);
  // Undoes the handle 6 that translation has just set. With it, this entry would be applied first,
  // and the report would hold three changes instead of two.
  untranslated->nHandle = CxNoPosition;

  CxPropertyValueList newValues, oldValues;
  // The two reports run in step: the same position in both lists belongs to the same change.
  d.SetPropertyValues(values, &newValues, &oldValues);
  EXPECT_EQ(d.aTitle, U("t"));
  ASSERT_EQ(newValues.Count(), 2);
  ASSERT_EQ(oldValues.Count(), 2);
  // Applied from the last entry to the first.
  EXPECT_EQ(newValues.GetObject(0)->aPropertyName, U("Opt"));
  // The report holds the value after conversion, an optional, and not the plain string that was
  // passed in.
  EXPECT_EQ(newValues.GetObject(0)->aValue, Opt(US("o")));
  EXPECT_EQ(oldValues.GetObject(0)->aValue, Absent(UString_GetPropertyType()));
  EXPECT_EQ(newValues.GetObject(1)->aPropertyName, U("Title"));
  EXPECT_EQ(newValues.GetObject(1)->nHandle, 6);
  EXPECT_EQ(newValues.GetObject(1)->aValue, US("t"));
  EXPECT_EQ(oldValues.GetObject(1)->aValue, US(""));

  // Applying the same list again changes nothing.
  CxPropertyValueList again;
  // Null for the old values means that the caller does not want them; the new ones are still
  // reported.
  d.SetPropertyValues(values, &again, nullptr);
  EXPECT_EQ(again.Count(), 0);
}

TEST(ObjectClass, TranslationLeavesTranslatedEntriesAlone) {
  CxPropertyNameList names;
  names.Append()->aPropertyName = U("Title");
  CxPropertyName* pre = names.Append();
  pre->aPropertyName = U("Count");
  // Handle 0 belongs to Name and not to Count. The mismatch shows that a handle already set is
  // kept without looking at the name.
  pre->nHandle = 0;
  names.Append()->aPropertyName = U("Nope");
  TestDerived::StaticGetClass().TranslatePropertyNames(names);
  EXPECT_EQ(names.GetObject(0)->nHandle, 6);
  EXPECT_EQ(names.GetObject(1)->nHandle, 0);
  EXPECT_EQ(names.GetObject(2)->nHandle, CxNoPosition);

  TestDerived d;
  d.aTitle = U("T");
  CxPropertyValueList values;
  d.GetPropertyValues(values, &names);
  ASSERT_EQ(values.Count(), 2);  // the untranslated name is skipped
  // The handle alone decides what is read, and the result carries the name of that property, so
  // the entry asking for Count comes back as Name.
  EXPECT_EQ(values.GetObject(0)->aPropertyName, U("Name"));  // handle 0
  EXPECT_EQ(values.GetObject(1)->aValue, US("T"));

  CxPropertyValueList all;
  d.GetPropertyValues(all);
  ASSERT_EQ(all.Count(), 7);
  // Without a list of names all properties are read, from index 6 down to 0.
  EXPECT_EQ(all.GetObject(0)->aPropertyName, U("Title"));
  EXPECT_EQ(all.GetObject(0)->nHandle, 6);
}

TEST(ObjectClass, CloneEqualsAndCopies) {
  TestDerived d;
  d.aTitle = U("x");
  d.aList.Append()->aPropertyName = U("p");
  d.aOpt.Set(U("o"));
  // The clone belongs to the caller, so it goes straight into an owning pointer.
  std::unique_ptr<CxObject> copy(d.Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->Equals(d));
  auto& c = static_cast<TestDerived&>(*copy);
  EXPECT_EQ(c.aList.Count(), 1);
  // The list entries are copied as well. With shared entries, the change to the clone below would
  // also alter d.
  EXPECT_NE(c.aList.GetObject(0), d.aList.GetObject(0));
  c.aList.GetObject(0)->bAscending = 0;
  EXPECT_FALSE(copy->Equals(d));
  // Comparing with an object of another class is allowed and gives false.
  EXPECT_FALSE(d.Equals(CxSortInfo()));

  // Copying a base object into a derived one takes the base's properties.
  TestBase base;
  base.aName = U("base");
  base.nCount = 8;
  TestDerived target;
  // Both sides are passed as CxObject, so the members to copy have to be found through the classes
  // and not through the static types.
  static_cast<CxObject&>(target).SetPropertyValues(static_cast<const CxObject&>(d));
  EXPECT_EQ(target.aTitle, U("x"));
  TestBase narrow;
  narrow.SetPropertyValues(static_cast<const CxObject&>(d));
  EXPECT_EQ(narrow.nCount, 3);
  // A derived object's class has more accessors than the base's: only the
  // base's are copied, and those beyond the source's class are skipped.
  target.SetPropertyValues(static_cast<const CxObject&>(base));
  // The source has only indices 0 and 1, so Count goes from 3 to 8 while Title, at index 6, keeps
  // the x copied before.
  EXPECT_EQ(target.nCount, 8);
  EXPECT_EQ(target.aTitle, U("x"));
}

TEST(ObjectClass, SortStringsAndTerms) {
  TestDerived d;
  d.aTitle = U("Sorted");
  CxObjectClassBase& c = TestDerived::StaticGetClass();
  // The string comes from the accessor named by SetSortAccessor in InitClass, here Title.
  EXPECT_EQ(c.GetSortString(&d), U("Sorted"));
  EXPECT_TRUE(CxSortInfo::StaticGetClass().GetSortString(&d.aSort).isEmpty());
  CxPropertyList<CxAny> terms;
  c.GenerateSortTerms(terms, &d, 0);
  ASSERT_EQ(terms.Count(), 1);
  EXPECT_EQ(*terms.GetObject(0), US("Sorted"));
  // Emptied so that the count of 0 below speaks for the second call alone.
  terms.Clear();
  CxSortInfo::StaticGetClass().GenerateSortTerms(terms, &d.aSort, 0);
  EXPECT_EQ(terms.Count(), 0);
}

TEST(ObjectClass, ConvertFromOlderVersionCopiesSameNameAndType) {
  CxGenericObjectClass older;
  older.AddProperty(U("Count"), UINT16_GetPropertyType());  // another type now
  older.AddProperty(U("Title"), UString_GetPropertyType());
  older.AddProperty(U("Gone"), UString_GetPropertyType());
  void* value = nullptr;
  // Without a source, Create makes a value with defaults. The object is a view of that memory, so
  // it is freed once, by older.Delete at the end.
  older.Create(nullptr, value);
  CxObject* old = older.ObjectFromValue(value);
  old->SetPropertyValue(U("Count"), U16(44));
  old->SetPropertyValue(U("Title"), US("kept"));

  TestDerived d;
  d.ConvertFromOlderVersion(*old);
  // The 44 would fit into an INT32, but the types differ, so it is dropped without a conversion
  // and the start value stays.
  EXPECT_EQ(d.nCount, 3);
  EXPECT_EQ(d.aTitle, U("kept"));
  older.Delete(value);
}

TEST(ObjectClass, GenericClassesAlignTheirProperties) {
  CxGenericObjectClass g;
  // The size before the first AddProperty is the offset at which the first property will be
  // placed.
  const uint32_t start = g.SizeOf();
  g.AddProperty(U("b"), BOOL_GetPropertyType());
  g.AddProperty(U("i"), INT32_GetPropertyType());
  g.AddProperty(U("d"), double_GetPropertyType());
  g.AddProperty(U("v"), CxVoidPropertyType::GetPropertyType());
  // A null type adds no accessor, so five calls give four.
  g.AddProperty(U("null"), nullptr);
  ASSERT_EQ(g.GetAccessorCount(), 4);
  const uint32_t p0 = start;
  // Rounds the end of the one-byte BOOL up to a multiple of 4, and the next line the end of the
  // INT32 to a multiple of 8. With p0 = 16: (16 + 1 + 3) / 4 * 4 = 20, then (20 + 4 + 7) / 8 * 8 =
  // 24.
  const uint32_t p1 = (p0 + 1 + 3) / 4 * 4;
  const uint32_t p2 = (p1 + 4 + 7) / 8 * 8;
  EXPECT_EQ(g.GetAccessor(0)->GetMemberPos(), p0);
  EXPECT_EQ(g.GetAccessor(1)->GetMemberPos(), p1);
  EXPECT_EQ(g.GetAccessor(2)->GetMemberPos(), p2);
  // The void property has size 0, so it sits right behind the eight bytes of the double and does
  // not add to the total size.
  EXPECT_EQ(g.GetAccessor(3)->GetMemberPos(), p2 + 8);
  EXPECT_EQ(g.SizeOf(), p2 + 8);
  EXPECT_EQ(g.GetKind(), CxPropertyType::KindRuntimeClass);
  EXPECT_EQ(CxPropertyType::FindPropertyType(U("CxGenericObjectClass")), nullptr);

  void* value = nullptr;
  g.Create(nullptr, value);
  CxObject* o = g.ObjectFromValue(value);
  // The object refers to g itself as its class, so g has to outlive the objects made from it.
  EXPECT_EQ(&o->GetClass(), &g);
  o->SetPropertyValue(U("d"), Dbl(2.5));
  std::unique_ptr<CxObject> copy(o->Clone());
  CxAny d;
  copy->GetPropertyValue(U("d"), d);
  EXPECT_EQ(d, Dbl(2.5));
  EXPECT_TRUE(copy->Equals(*o));
  // The clone goes back to its class to be freed; release() keeps the unique_ptr from deleting it
  // a second time.
  g.Delete(g.ValueFromObject(copy.release()));
  g.Delete(value);
}

TEST(ObjectClass, GenericCopyOfAClassKeepsAccessorsAndDefaults) {
  CxGenericObjectClass copy(CxCursorDescriptor::StaticGetClass());
  EXPECT_EQ(copy.GetName(), U("CxCursorDescriptor"));
  EXPECT_EQ(copy.GetVersion(), 2u);
  ASSERT_EQ(copy.GetAccessorCount(), 9);
  EXPECT_EQ(copy.GetAccessor(7)->GetName(), U("Flags"));
  void* value = nullptr;
  copy.Create(nullptr, value);
  CxAny flags;
  copy.ObjectFromValue(value)->GetPropertyValue(U("Flags"), flags);
  // Defaults travel with the copied accessors, so a new value starts with 2 here and not with
  // zero.
  EXPECT_EQ(flags, U16(2));
  copy.Delete(value);
}

TEST(ObjectClass, DefaultsAreMadeOnce) {
  const CxObject& a = CxSortInfo::StaticGetClass().GetDefaults();
  const CxObject& b = CxSortInfo::StaticGetClass().GetDefaults();
  // The same address both times shows that the defaults are one shared object, which is why
  // callers get it as const.
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(static_cast<const CxSortInfo&>(a).bAscending, 1);
}
