/*
 * Implements the value operations of two types built over an element type: a list, stored in place
 * as a CxList, and an optional, stored as one pointer that is null while the value is absent. Work
 * on single elements is passed to the element type. For optionals, SetElement creates, overwrites
 * and deletes the element, and Copy, Deinit and ConvertFromCxAny all go through it.
 */
#include "objectmodel/listtypes.h"

#include <new>

#include "objectmodel/basictypes.h"
#include "objectmodel/cxany.h"
#include "objectmodel/objectclass.h"

CxListTypeBase::CxListTypeBase(const kbu::OUString& name, CxPropertyType* elementType)
    : CxPropertyType(name, KindList), pElementType(elementType) {}

void CxListTypeBase::Init(void* value) { new (value) CxList(pElementType); }

void CxListTypeBase::Deinit(void* value) { static_cast<CxList*>(value)->~CxList(); }

void CxListTypeBase::Copy(const void* source, void* dest) {
  *static_cast<CxList*>(dest) = *static_cast<const CxList*>(source);
}

bool CxListTypeBase::Equals(const void* a, const void* b) {
  return *static_cast<const CxList*>(a) == *static_cast<const CxList*>(b);
}

void CxListTypeBase::GenerateSortTerms(CxPropertyList<CxAny>& terms, const void* value, unsigned char flag) {
  // A zero flag sorts the list as one joined text; otherwise each element adds its own terms, the
  // last element first.
  if (!flag) {
    const kbu::OUString text = GetSortString(value);
    terms.Append(CxAny(&text, UString_GetPropertyType()));
    return;
  }
  const CxList& list = *static_cast<const CxList*>(value);
  for (unsigned short i = list.Count(); i-- > 0;)
    pElementType->GenerateSortTerms(terms, list.GetObject_void(i), flag);
}

kbu::OUString CxListTypeBase::GetSortString(const void* value) {
  kbu::OUString text;
  if (pElementType->GetKind() != KindObjectClass) return text;
  auto* cls = static_cast<CxObjectClassBase*>(pElementType);
  const CxObjectPropertyAccessor* acc = cls->GetAccessor(cls->GetSortAccessor());
  // Text is built only for object elements whose sort property is a string; other lists give an
  // empty string.
  if (!acc || acc->GetType() != UString_GetPropertyType()) return text;
  const CxList& list = *static_cast<const CxList*>(value);
  const kbu::OUString separator(u", ");
  for (unsigned short i = 0; i < list.Count(); ++i) {
    // The test is on the text so far, not the index: "", "a", "", "b" gives "a, , b", with no
    // separator for the leading empty name.
    if (!text.isEmpty()) text = text + separator;
    text = text + cls->GetSortString(list.GetObject_void(i));
  }
  return text;
}

CxMaybeVoidTypeBase::CxMaybeVoidTypeBase(const kbu::OUString& name, CxPropertyType* elementType)
    : CxPropertyType(name, KindOptional), pElementType(elementType) {}

// A null `source` makes the value absent. `value` must have been through Init, because the pointer
// in it is read to choose between copying and creating.
void CxMaybeVoidTypeBase::SetElement(const void* source, void* value) {
  void*& element = *static_cast<void**>(value);
  if (source) {
    if (element)
      pElementType->Copy(source, element);
    else
      pElementType->Create(source, element);
  } else if (element) {
    pElementType->Delete(element);
    // Without the reset, a later SetElement or Deinit would use the deleted element.
    element = nullptr;
  }
}

// A value that is neither void nor of the element type comes back unchanged, so callers have to
// check the type of the result before copying it.
CxAny CxMaybeVoidTypeBase::ConvertFromCxAny(const CxAny& any) {
  if (any.GetType() == CxVoidPropertyType::GetPropertyType()) return CxAny(this);
  if (any.GetType() == pElementType) {
    CxAny result(this);
    SetElement(any.GetValue(), result.Get());
    return result;
  }
  return any;
}

void CxMaybeVoidTypeBase::Init(void* value) { *static_cast<void**>(value) = nullptr; }

void CxMaybeVoidTypeBase::Deinit(void* value) { SetElement(nullptr, value); }

void CxMaybeVoidTypeBase::Copy(const void* source, void* dest) {
  if (source == dest) return;
  SetElement(GetElement(source), dest);
}

bool CxMaybeVoidTypeBase::Equals(const void* a, const void* b) {
  void* ea = GetElement(a);
  void* eb = GetElement(b);
  // Two absent values are equal; an absent and a present one are not.
  if (!ea || !eb) return !ea && !eb;
  return pElementType->Equals(ea, eb);
}

bool CxMaybeVoidTypeBase::FitsCondition(const void* value, unsigned short op, const CxAny& arg) {
  void* element = GetElement(value);
  // Presence is settled here, negation included: an absent element under CxOpNegate gives false !=
  // true, so the condition holds.
  if ((op & CxOpOperationMask) == CxOpPresent) return (element != nullptr) != ((op & CxOpNegate) != 0);
  // The argument's type is checked before absence, so an argument of a foreign type takes the base
  // comparison even when there is no element.
  if (arg.GetType() != pElementType) return CxBaseFitsCondition(this, value, op, arg);
  if (!element) return CxVoidFitsCondition(op, arg);
  return pElementType->FitsCondition(element, op, arg);
}

void CxMaybeVoidTypeBase::GenerateSortTerms(CxPropertyList<CxAny>& terms, const void* value, unsigned char flag) {
  // An absent element still adds one void term, so the value keeps a place among the terms.
  if (void* element = GetElement(value))
    pElementType->GenerateSortTerms(terms, element, flag);
  else
    terms.Append(CxAny());
}
