/*
 * Gives an object access to its own properties through the accessors of its class: by name, dotted
 * path or index, singly or in bulk, and for cloning, comparing and taking over another object's
 * values. Value yields the start of the instance, an accessor turns that into a member address,
 * and the member's type does the copying, comparing or converting. Single reads and writes by name
 * end in the index overloads. A property without an accessor is skipped silently.
 */
#include "objectmodel/object.h"

#include "objectmodel/cxany.h"
#include "objectmodel/objectclass.h"
#include "objectmodel/requestvalues.h"

namespace {
// Splits `path` at its first ".": false when it has none.
bool SplitPath(const kbu::OUString& path, kbu::OUString& head, kbu::OUString& rest) {
  // "a.b.c" splits into "a" and "b.c"; callers recurse with the rest until no dot is left.
  const int32_t dot = path.indexOf(u'.');
  if (dot < 0) return false;
  head = path.copy(0, dot);
  rest = path.copy(dot + 1);
  return true;
}
}  // namespace

void* CxObject::Value() const { return GetClass().ValueFromObject(const_cast<CxObject*>(this)); }

// Members are matched by name, so the two classes may order them differently. One that is missing
// here or has another type is skipped without conversion, and this object keeps its present value
// for it.
void CxObject::ConvertFromOlderVersion(const CxObject& older) {
  CxObjectClassBase& mine = GetClass();
  CxObjectClassBase& theirs = older.GetClass();
  void* value = Value();
  const void* olderValue = older.Value();
  for (unsigned short i = theirs.GetAccessorCount(); i-- > 0;) {
    const CxObjectPropertyAccessor* from = theirs.GetAccessor(i);
    const CxObjectPropertyAccessor* to = mine.GetAccessor(mine.GetAccessorPos(from->GetName()));
    if (to && to->GetType() == from->GetType())
      to->GetType()->Copy(from->GetPtr(olderValue), to->GetPtr(value));
  }
}

CxObject* CxObject::Clone() const {
  CxObjectClassBase& cls = GetClass();
  void* copy = nullptr;
  // Passing this object's value as the source makes the new instance a copy rather than a default
  // one.
  cls.Create(Value(), copy);
  return copy ? cls.ObjectFromValue(copy) : nullptr;
}

bool CxObject::Equals(const CxObject& other) const {
  // Compares class identity, not names, because the member comparison below applies a single
  // class's layout to both values.
  if (&other.GetClass() != &GetClass()) return false;
  return GetClass().Equals(Value(), other.Value());
}

// Pairs members by position, unlike ConvertFromOlderVersion, and ignores their names. It therefore
// suits classes that list their properties in the same order; a pair whose types differ is
// skipped.
void CxObject::SetPropertyValues(const CxObject& other) {
  CxObjectClassBase& mine = GetClass();
  CxObjectClassBase& theirs = other.GetClass();
  void* value = Value();
  const void* otherValue = other.Value();
  for (unsigned short i = mine.GetAccessorCount(); i-- > 0;) {
    const CxObjectPropertyAccessor* to = mine.GetAccessor(i);
    const CxObjectPropertyAccessor* from = theirs.GetAccessor(i);
    if (from && from->GetType() == to->GetType())
      to->GetType()->Copy(from->GetPtr(otherValue), to->GetPtr(value));
  }
}

// Takes a plain property name; a dotted path is not split here.
void* CxObject::GetPtr(const kbu::OUString& name) {
  const CxObjectPropertyAccessor* acc = GetClass().GetAccessor(GetClass().GetAccessorPos(name));
  return acc ? acc->GetPtr(Value()) : nullptr;
}

void CxObject::GetPropertyValue(const kbu::OUString& name, CxAny& value) const {
  kbu::OUString head, rest;
  if (SplitPath(name, head, rest)) {
    // If the head names no sub-object, `value` stays as the caller passed it.
    if (CxObject* sub = GetSubObject(head)) sub->GetPropertyValue(rest, value);
    return;
  }
  GetPropertyValue(GetClass().GetAccessorPos(name), value);
}

void CxObject::SetPropertyValue(const kbu::OUString& name, const CxAny& value) {
  kbu::OUString head, rest;
  if (SplitPath(name, head, rest)) {
    if (CxObject* sub = GetSubObject(head)) sub->SetPropertyValue(rest, value);
    return;
  }
  SetPropertyValue(GetClass().GetAccessorPos(name), value);
}

void CxObject::GetPropertyValue(unsigned short index, CxAny& value) const {
  if (const CxObjectPropertyAccessor* acc = GetClass().GetAccessor(index))
    value.Set(acc->GetPtr(Value()), acc->GetType());
}

void CxObject::SetPropertyValue(unsigned short index, const CxAny& value) {
  const CxObjectPropertyAccessor* acc = GetClass().GetAccessor(index);
  if (!acc) return;
  CxPropertyType* type = acc->GetType();
  // A value already of the right type is copied directly, without a converted temporary.
  if (value.GetType() == type) {
    type->Copy(value.GetValue(), acc->GetPtr(Value()));
    return;
  }
  const CxAny converted = type->ConvertFromCxAny(value);
  // A failed conversion shows as a result of another type. Copying that would read it with the
  // wrong layout, so the property is left unchanged.
  if (converted.GetType() == type) type->Copy(converted.GetValue(), acc->GetPtr(Value()));
}

// The object returned lies inside this object's own storage, so it must not be deleted or used
// after this object is gone. Only members of kind KindObjectClass qualify; members of a run-time
// class give null.
CxObject* CxObject::GetSubObject(const kbu::OUString& path) const {
  kbu::OUString head, rest;
  if (SplitPath(path, head, rest)) {
    CxObject* sub = GetSubObject(head);
    return sub ? sub->GetSubObject(rest) : nullptr;
  }
  const CxObjectPropertyAccessor* acc = GetClass().GetAccessor(GetClass().GetAccessorPos(path));
  if (!acc || acc->GetType()->GetKind() != CxPropertyType::KindObjectClass) return nullptr;
  return static_cast<CxObjectClassBase*>(acc->GetType())->ObjectFromValue(acc->GetPtr(Value()));
}

// Requested properties are found by nHandle alone, so the handles in `names` must be set
// beforehand. Entries are appended last to first, in the reverse of the name or accessor order.
void CxObject::GetPropertyValues(CxPropertyValueList& values, const CxPropertyNameList* names) const {
  CxObjectClassBase& cls = GetClass();
  const void* value = Value();
  auto append = [&](const CxObjectPropertyAccessor* acc) {
    if (CxPropertyValue* entry = values.Append()) {
      entry->aPropertyName = acc->GetName();
      entry->nHandle = acc->GetIndex();
      entry->aValue = CxAny(acc->GetPtr(value), acc->GetType());
    }
  };
  // An empty name list counts as no list and selects every property.
  if (names && names->Count()) {
    for (unsigned short i = names->Count(); i-- > 0;)
      if (const CxObjectPropertyAccessor* acc = cls.GetAccessor(names->GetObject(i)->nHandle)) append(acc);
    return;
  }
  for (unsigned short i = cls.GetAccessorCount(); i-- > 0;) append(cls.GetAccessor(i));
}

// Applies the entries last to first, so if a handle occurs twice the entry nearer the front wins.
// The optional lists receive only real changes: for a member holding 3 and an entry of 5,
// newValues gets 5 and oldValues 3, while an entry of 3 adds nothing to either.
void CxObject::SetPropertyValues(const CxPropertyValueList& values, CxPropertyValueList* newValues,
                                 CxPropertyValueList* oldValues) {
  CxObjectClassBase& cls = GetClass();
  void* value = Value();
  for (unsigned short i = values.Count(); i-- > 0;) {
    const CxPropertyValue* entry = values.GetObject(i);
    const CxObjectPropertyAccessor* acc = cls.GetAccessor(entry->nHandle);
    if (!acc) continue;
    CxPropertyType* type = acc->GetType();
    // Conversion comes before the comparison, since Equals expects both sides in the member's own
    // type.
    const CxAny converted = type->ConvertFromCxAny(entry->aValue);
    if (converted.GetType() != type) continue;
    void* member = acc->GetPtr(value);
    if (type->Equals(member, converted.GetValue())) continue;
    if (newValues)
      if (CxPropertyValue* n = newValues->Append()) {
        n->aPropertyName = acc->GetName();
        n->nHandle = acc->GetIndex();
        n->aValue = converted;
      }
    if (oldValues)
      if (CxPropertyValue* o = oldValues->Append()) {
        o->aPropertyName = acc->GetName();
        o->nHandle = acc->GetIndex();
        // Has to be read before the Copy below overwrites the member.
        o->aValue = CxAny(member, type);
      }
    type->Copy(converted.GetValue(), member);
  }
}
