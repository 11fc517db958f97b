/*
 * Describes the objects that requests are made of (names, values, queries, sort orders, updates
 * and cursor descriptors) to the type system, and implements the lists of names and values. Each
 * InitClass adds members to the accessor table of its class under the names by which they are
 * later looked up. Value lists can be searched by name at once, but by handle only after a class
 * has translated them.
 */
#include "objectmodel/requestvalues.h"

#include <algorithm>

// The order of such calls fixes each property's position in the table, and so its handle. The text
// is the lookup name and need not match the member's name.
void CxPropertyName::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxPropertyName, u"PropertyName", aPropertyName, UString_GetPropertyType());
}

// Type is the name of a type as text, such as "UString", not a pointer to it;
// CxPropertyType::GetPropertyType turns it back into the type.
void CxPropertyInfo::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxPropertyInfo, u"PropertyName", aPropertyName, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, CxPropertyInfo, u"Type", aType, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, CxPropertyInfo, u"Flags", nFlags, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, CxPropertyInfo, u"Default", aDefault, CxAny_GetPropertyType());
}

void CxPropertyQuery::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxPropertyQuery, u"Operator", nOperator, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, CxPropertyQuery, u"Value", aValue, CxAny_GetPropertyType());
}

// A term holds a list of further terms as its arguments, so a query forms a tree.
void CxQueryTerm::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxQueryTerm, u"Function", aFunction, UString_GetPropertyType());
  // Reaches this class while it is being initialised; DoInitialize hands the
  // class object back at once.
  CX_ADD_PROPERTY(c, CxQueryTerm, u"Arguments", aArguments,
                  CxQueryTerm::StaticGetClass().GetListPropertyType());
  CX_ADD_PROPERTY(c, CxQueryTerm, u"Value", aValue, CxAny_GetPropertyType());
}

void CxPropertyValue::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxPropertyValue, u"Value", aValue, CxAny_GetPropertyType());
}

void CxPropertySetQuery::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxPropertySetQuery, u"Type", nType, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, CxPropertySetQuery, u"Query", aQuery, CxPropertyQuery::StaticGetClass().GetListPropertyType());
  // The class object is itself the property type, so this member is a single embedded term, while
  // Query above is a list.
  CX_ADD_PROPERTY(c, CxPropertySetQuery, u"QueryTerm", aQueryTerm, &CxQueryTerm::StaticGetClass());
}

void CxPropertySetUpdate::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxPropertySetUpdate, u"Uid", aUid, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, CxPropertySetUpdate, u"Values", aValues,
                  CxPropertyValue::StaticGetClass().GetListPropertyType());
  CX_ADD_PROPERTY(c, CxPropertySetUpdate, u"Type", nType, UINT16_GetPropertyType());
}

void CxSortInfo::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxSortInfo, u"PropertyName", aPropertyName, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, CxSortInfo, u"Ascending", bAscending, BOOL_GetPropertyType());
}

// ContainerName and ContainerUid have the optional string type and may be void; ContainerType is a
// plain string.
void CxCursorDescriptor::InitClass(CxObjectClassBase* c) {
  CxPropertyType* ustring = UString_GetPropertyType();
  // Asking for a list type initialises the element class first and gives the same type each time,
  // so Sorting and Grouping can share it.
  CxPropertyType* sortList = CxSortInfo::StaticGetClass().GetListPropertyType();
  CX_ADD_PROPERTY(c, CxCursorDescriptor, u"ContainerType", aContainerType, ustring);
  CX_ADD_PROPERTY(c, CxCursorDescriptor, u"ContainerName", aContainerName, ustring->GetMaybeVoidPropertyType());
  CX_ADD_PROPERTY(c, CxCursorDescriptor, u"ContainerUid", aContainerUid, ustring->GetMaybeVoidPropertyType());
  CX_ADD_PROPERTY(c, CxCursorDescriptor, u"Sorting", aSorting, sortList);
  CX_ADD_PROPERTY(c, CxCursorDescriptor, u"Grouping", aGrouping, sortList);
  CX_ADD_PROPERTY(c, CxCursorDescriptor, u"Filter", aFilter, CxPropertyQuery::StaticGetClass().GetListPropertyType());
  CX_ADD_PROPERTY(c, CxCursorDescriptor, u"PropertyNames", aPropertyNames, ustring->GetListPropertyType());
  CX_ADD_PROPERTY(c, CxCursorDescriptor, u"Flags", nFlags, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, CxCursorDescriptor, u"QueryTerm", aQueryTerm, &CxQueryTerm::StaticGetClass());
}

bool CxPropertyNameList::HasProperty(const kbu::OUString& name) const {
  for (unsigned short i = 0; i < Count(); ++i)
    if (GetObject(i)->aPropertyName == name) return true;
  return false;
}

// Doesn't look for an entry of the same name. A second one is appended and hides the first, since
// GetValue searches from the end. The handle isn't set here.
void CxPropertyValueList::AddValue(const kbu::OUString& name, const CxAny& value) {
  if (CxPropertyValue* entry = Append()) {
    entry->aPropertyName = name;
    entry->aValue = value;
  }
}

// Removes the last match only. With A=1 and A=2 in the list, GetValue gives 1 afterwards.
void CxPropertyValueList::RemoveValue(const kbu::OUString& name) {
  for (unsigned short i = Count(); i-- > 0;)
    if (GetObject(i)->aPropertyName == name) {
      DeleteObject(i);
      return;
    }
}

// Returns a pointer into the entry, so writing through it changes the list; it must not be used
// after the entry is removed.
CxAny* CxPropertyValueList::GetValue(const kbu::OUString& name) const {
  for (unsigned short i = Count(); i-- > 0;)
    if (GetObject(i)->aPropertyName == name) return &GetObject(i)->aValue;
  return nullptr;
}

// Pass a real handle: CxNoPosition would match an entry that hasn't been translated.
CxAny* CxPropertyValueList::GetValue(unsigned short handle) const {
  for (unsigned short i = Count(); i-- > 0;)
    if (GetObject(i)->nHandle == handle) return &GetObject(i)->aValue;
  return nullptr;
}

// Needed before a list is used with another class, since TranslatePropertyValues leaves handles
// alone that are already set. Const covers the list only; its entries do change.
void CxPropertyValueList::ClearPositions() const {
  for (unsigned short i = 0; i < Count(); ++i) GetObject(i)->nHandle = CxNoPosition;
}

int CxCompareFirstString(const CxPropertyName& a, const CxPropertyName& b) {
  const int32_t c = a.aPropertyName.compareTo(b.aPropertyName);
  return c > 0 ? 1 : c == 0 ? 0 : -1;
}

// Sorts in place by property name. A list whose elements aren't objects derived from
// CxPropertyName is left as it is, because the cast below would not hold.
void CxSortByFirstString(CxList& list) {
  CxPropertyType* type = list.GetElementType();
  if (type->GetKind() != CxPropertyType::KindObjectClass) return;
  auto* cls = static_cast<CxObjectClassBase*>(type);
  if (!cls->IsDerivedOf(CxPropertyName::StaticGetClass())) return;
  // The entries are value pointers, so the class has to turn them into objects before names can be
  // read.
  auto name = [cls](void* v) -> const CxPropertyName& {
    return *static_cast<const CxPropertyName*>(cls->ObjectFromValue(v));
  };
  // Only the pointers move, not the objects. Entries with equal names may change their relative
  // order, as std::sort isn't stable.
  std::sort(list.aEntries.begin(), list.aEntries.end(),
            [&](void* a, void* b) { return CxCompareFirstString(name(a), name(b)) < 0; });
}
