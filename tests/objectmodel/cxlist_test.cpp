// Lists, optional values and property-value lists.

#include <gtest/gtest.h>

#include "objectmodel/requestvalues.h"
#include "objectmodel/storedformat.h"
#include "support/values.h"
#include "tools/memstream.h"

using namespace cxtest;

namespace {
// A class with a "UString" sort property.
class Named : public CxObject {
  CX_OBJECT_CLASS(Named, CxObject)
  kbu::OUString aName;
};

// Writes a value through its type alone, so the result holds the stored bytes without a type name,
// and copies them out before the stream goes away.
std::vector<uint8_t> Saved(CxPropertyType* type, const void* value) {
  KtMemoryStream s;
  s.SetVersion(CxStreamVersionCurrent);
  type->Save(value, s);
  const auto* p = static_cast<const uint8_t*>(s.GetData());
  return std::vector<uint8_t>(p, p + s.GetSize());
}
}  // namespace

CxObjectClass<Named> Named::aClass(kbu::OUString(u"TestNamed"), 0);
void Named::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, Named, u"Name", aName, UString_GetPropertyType());
  // The sort accessor is given by index, and the property just added is the last one. This line
  // has to follow the CX_ADD_PROPERTY it refers to.
  c->SetSortAccessor(c->GetAccessorCount() - 1);
}

TEST(CxList, SetSizeTrimsFromTheEndAndPadsWithDefaults) {
  CxPropertyList<kbu::OUString> list;
  *list.Append() = U("a");
  *list.Append() = U("b");
  *list.Append() = U("c");
  list.SetSize(1);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(*list.GetObject(0), U("a"));
  list.SetSize(0);
  EXPECT_EQ(list.Count(), 0);
  // The list was emptied first, so the two entries made here are defaults and not the old "a" and
  // "b".
  list.SetSize(2);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_TRUE(list.GetObject(1)->isEmpty());
}

TEST(CxList, PositionsOutOfRangeFailQuietly) {
  CxPropertyList<int32_t> list;
  EXPECT_EQ(list.GetObject(0), nullptr);
  list.DeleteObject(5);
  *list.CreateObject(40) = 7;  // past the end: appended
  *list.CreateObject(0) = 6;
  // The 7 asked for at position 40 went to position 0 of the empty list, and the 6 created at 0
  // then moved it to position 1.
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(*list.GetObject(0), 6);
  EXPECT_EQ(*list.GetObject(1), 7);
  list.DeleteObject(0);
  EXPECT_EQ(*list.GetObject(0), 7);
  // A null element type stands for the void type, so GetElementType has a type to return.
  CxList voids(nullptr);
  EXPECT_EQ(voids.GetElementType(), CxVoidPropertyType::GetPropertyType());
}

TEST(CxList, ListsHoldAtMost65535Entries) {
  CxPropertyList<unsigned char> list;
  // The largest number that fits the two-byte count of the stored list form.
  list.SetSize(65535);
  EXPECT_EQ(list.Count(), 65535);
  // A full list answers with null, so a caller near the limit has to test the result before
  // writing through it.
  EXPECT_EQ(list.Append(), nullptr);
  EXPECT_EQ(list.Count(), 65535);
}

TEST(CxList, EqualityAndAssignment) {
  CxPropertyList<int32_t> a, b;
  EXPECT_TRUE(a == b);
  *a.Append() = 1;
  EXPECT_FALSE(a == b);
  b = a;
  EXPECT_TRUE(a == b);
  // Assignment copies the entries themselves: equal contents at different addresses, so the change
  // to b below doesn't reach a.
  EXPECT_NE(a.GetObject(0), b.GetObject(0));
  *b.GetObject(0) = 2;
  EXPECT_FALSE(a == b);
  // Clearing the target before copying would lose the entry here.
  a = a;
  EXPECT_EQ(a.Count(), 1);
  // Entries of another element type are not copied.
  CxPropertyList<kbu::OUString> other;
  *other.Append() = U("x");
  // The cast picks the assignment of the untyped base, which compares element types at run time.
  // The list keeps its own type and ends up empty.
  static_cast<CxList&>(a) = other;
  EXPECT_EQ(a.Count(), 0);
}

TEST(CxList, PropertyValueListsFindTheLastEntry) {
  CxPropertyValueList values;
  values.AddValue(U("A"), I32(1));
  values.AddValue(U("B"), I32(2));
  values.AddValue(U("A"), I32(3));
  ASSERT_NE(values.GetValue(U("A")), nullptr);
  // AddValue appends even when the name exists, and the search runs from the end, so the 3 hides
  // the 1.
  EXPECT_EQ(*values.GetValue(U("A")), I32(3));
  EXPECT_EQ(values.GetValue(U("C")), nullptr);
  EXPECT_EQ(values.GetObject(0)->nHandle, CxNoPosition);
  values.GetObject(1)->nHandle = 4;
  // The cast selects the lookup by nHandle instead of the one by name.
  EXPECT_EQ(*values.GetValue(static_cast<unsigned short>(4)), I32(2));
  EXPECT_EQ(values.GetValue(static_cast<unsigned short>(5)), nullptr);
  // One entry goes, the last "A". The earlier one with value 1 is found again, and "B" moves
  // nowhere.
  values.RemoveValue(U("A"));
  ASSERT_EQ(values.Count(), 2);
  EXPECT_EQ(*values.GetValue(U("A")), I32(1));
  values.ClearPositions();
  EXPECT_EQ(values.GetObject(1)->nHandle, CxNoPosition);

  CxPropertyNameList names;
  names.Append()->aPropertyName = U("X");
  EXPECT_TRUE(names.HasProperty(U("X")));
  EXPECT_FALSE(names.HasProperty(U("x")));
}

TEST(CxList, SortByFirstString) {
  CxPropertyValueList values;
  values.AddValue(U("b"), I32(1));
  values.AddValue(U("ab"), I32(2));
  values.AddValue(U("a"), I32(3));
  // A text that is the beginning of another sorts before it, so "b", "ab", "a" becomes "a", "ab",
  // "b".
  CxSortByFirstString(values);
  EXPECT_EQ(values.GetObject(0)->aPropertyName, U("a"));
  EXPECT_EQ(values.GetObject(1)->aPropertyName, U("ab"));
  EXPECT_EQ(values.GetObject(2)->aPropertyName, U("b"));
  CxPropertyName x(U("x")), y(U("y"));
  EXPECT_EQ(CxCompareFirstString(y, x), 1);
  EXPECT_EQ(CxCompareFirstString(x, x), 0);
  EXPECT_EQ(CxCompareFirstString(x, y), -1);
  // Lists of other classes are left as they are.
  CxPropertyList<kbu::OUString> strings;
  CxSortByFirstString(strings);
}

TEST(CxList, SortStringsJoinTheSortTexts) {
  CxListTypeBase* type = Named::StaticGetClass().GetListPropertyType();
  CxPropertyList<Named> list;
  EXPECT_TRUE(type->GetSortString(&list).isEmpty());
  list.Append()->aName = U("one");
  list.Append()->aName = U("two");
  EXPECT_EQ(type->GetSortString(&list), U("one, two"));
  // An entry with an empty sort text is left out together with its separator, which gives "two"
  // and not ", two".
  list.GetObject(0)->aName = kbu::OUString();
  EXPECT_EQ(type->GetSortString(&list), U("two"));
  CxPropertyList<CxSortInfo> unsorted;
  unsorted.Append()->aPropertyName = U("p");
  EXPECT_TRUE(CxSortInfo::StaticGetClass().GetListPropertyType()->GetSortString(&unsorted).isEmpty());

  // Flag 0: one term per list, however long; otherwise the entries' terms,
  // last entry first.
  list.GetObject(0)->aName = U("one");
  CxPropertyList<CxAny> terms;
  type->GenerateSortTerms(terms, &list, 0);
  ASSERT_EQ(terms.Count(), 1);
  EXPECT_EQ(*terms.GetObject(0), US("one, two"));
  // GenerateSortTerms adds to the list it is given, so the first term has to go before the next
  // count is checked.
  terms.Clear();
  type->GenerateSortTerms(terms, &list, 1);
  ASSERT_EQ(terms.Count(), 2);
  EXPECT_EQ(*terms.GetObject(0), US("two"));
}

TEST(CxList, OptionalTypes) {
  CxMaybeVoidTypeBase* type = UString_GetPropertyType()->GetMaybeVoidPropertyType();
  CxAny a = Absent(UString_GetPropertyType());
  CxAny b = Opt(US("x"));
  EXPECT_TRUE(type->Equals(a.GetValue(), Absent(UString_GetPropertyType()).GetValue()));
  EXPECT_FALSE(type->Equals(a.GetValue(), b.GetValue()));
  // The two optionals are separate objects, so this compares the elements and not their addresses.
  EXPECT_TRUE(type->Equals(b.GetValue(), Opt(US("x")).GetValue()));
  EXPECT_FALSE(type->Equals(b.GetValue(), Opt(US("y")).GetValue()));
  // Copy in both directions.
  CxAny c = a;
  // c still shares its body with a. Get gives it its own first, which keeps a absent for use as
  // the source of the second copy.
  type->Copy(b.GetValue(), c.Get());
  EXPECT_EQ(c, b);
  type->Copy(a.GetValue(), c.Get());
  EXPECT_FALSE(c.HasValue());

  CxPropertyList<CxAny> terms;
  type->GenerateSortTerms(terms, a.GetValue(), 0);
  type->GenerateSortTerms(terms, b.GetValue(), 0);
  ASSERT_EQ(terms.Count(), 2);
  // An absent value adds a void term instead of none.
  EXPECT_FALSE(terms.GetObject(0)->HasValue());
  // The term has the type "String", not the element's own "UString".
  EXPECT_EQ(terms.GetObject(1)->GetType(), String_GetPropertyType());

  EXPECT_EQ(Saved(type, a.GetValue()), (std::vector<uint8_t>{0}));
  // One byte tells whether an element follows. For "x" that is 1, then the text's length 0, 1 and
  // the letter; an absent value is the single 0 above.
  EXPECT_EQ(Saved(type, b.GetValue()), (std::vector<uint8_t>{1, 0, 1, 'x'}));
}

TEST(CxList, MaybeVoidMembers) {
  CxMaybeVoid<kbu::OUString> m;
  EXPECT_FALSE(m.HasValue());
  m.Set(U("v"));
  CxMaybeVoid<kbu::OUString> copy = m;
  m.Set(U("w"));
  // The copy has its own element, so setting m again left it at "v".
  EXPECT_EQ(*copy.Get(), U("v"));
  copy = CxMaybeVoid<kbu::OUString>();
  EXPECT_FALSE(copy.HasValue());
  // The optional type releases what the member made, and the other way round.
  CxMaybeVoidTypeBase* type = UString_GetPropertyType()->GetMaybeVoidPropertyType();
  // The untyped optional type works on the address of the member, so CxMaybeVoid has to keep the
  // layout and the way of allocating that the type expects.
  type->SetElement(nullptr, &m);
  EXPECT_FALSE(m.HasValue());
  const kbu::OUString text = U("made by the type");
  type->SetElement(&text, &m);
  EXPECT_EQ(*m.Get(), text);
}

TEST(CxList, ListStoredForm) {
  CxPropertyList<kbu::OUString> list;
  *list.Append() = U("a");
  *list.Append() = U("");
  CxListTypeBase* type = UString_GetPropertyType()->GetListPropertyType();
  const std::vector<uint8_t> bytes = Saved(type, &list);
  // The list count is stored low byte first (2, 0), but string lengths high byte first: 0, 1
  // before "a" and 0, 0 for the empty text.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{2, 0, 0, 1, 'a', 0, 0}));
  CxList back(UString_GetPropertyType());
  KtMemoryStream in(bytes.data(), bytes.size(), ktstream::kRead);
  in.SetVersion(CxStreamVersionCurrent);
  type->Load(&back, in);
  EXPECT_TRUE(in.good());
  EXPECT_TRUE(back == list);
  // A count past the data fails and stops.
  const uint8_t cut[] = {0xFF, 0xFF, 0, 1, 'a'};
  KtMemoryStream bad(cut, sizeof cut, ktstream::kRead);
  bad.SetVersion(CxStreamVersionCurrent);
  type->Load(&back, bad);
  EXPECT_FALSE(bad.good());
  EXPECT_LE(back.Count(), 2);
}
