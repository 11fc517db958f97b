// Lists and optional values to and from the component model's values. Lists
// of objects (element kind 1 or 4) cross as index containers under
// conversion 0, every other list as a sequence.

#include "objectmodel/cxany.h"
#include "objectmodel/listtypes.h"
#include "objectmodel/objectclass.h"
#include "objectmodel/propertysethooks.h"
#include "obx/sequence.h"
#include "obx/typetraits.h"

namespace {
bool IsObjectKind(CxPropertyType* type) {
  return type->GetKind() == CxPropertyType::KindObjectClass || type->GetKind() == CxPropertyType::KindRuntimeClass;
}

// Appends `value` when it is of the list's element type, a default element
// otherwise.
void AppendConverted(CxList& list, const CxAny& value) {
  // A value of another type still takes up a place, so later entries keep their positions from the
  // source.
  if (value.GetType() == list.GetElementType())
    list.CreateObject_void(list.Count(), value.GetValue());
  else
    list.CreateObject_void(list.Count());
}
}  // namespace

Reflection* CxListTypeBase::GetReflection(Conversion conversion) {
  if (IsObjectKind(pElementType) && conversion == ConversionPropertySet)
    return obx::typeOf<XIndexFactoryContainerRef>();
  Reflection* element = pElementType->GetReflection(conversion);
  // An element type without a reflection leaves the list without one too, and ConvertToObxAny then
  // answers an empty value.
  return element ? Reflection::sequenceOf(element) : nullptr;
}

ObxAny CxListTypeBase::ConvertToObxAny(const void* value, Conversion conversion, const CxDataEnvironment* env) {
  if (!value) return ObxAny();
  const CxList& list = *static_cast<const CxList*>(value);
  if (IsObjectKind(pElementType) && conversion == ConversionPropertySet) {
    ICxPropertySetFactory* factory = CxGetPropertySetFactory();
    if (!factory) return ObxAny();
    // The factory is handed the list itself rather than a copy, hence the cast.
    return ObxAny::make(factory->GetPropertySetList(env, const_cast<CxList*>(&list)));
  }
  Reflection* element = pElementType->GetReflection(conversion);
  if (!element) return ObxAny();
  BaseSequence sequence(element, list.Count());
  // The test reads i before lowering it, so three entries are visited as 2, 1, 0 and an empty list
  // is not entered.
  for (unsigned short i = list.Count(); i-- > 0;) {
    const ObxAny entry = pElementType->ConvertToObxAny(list.GetObject_void(i), conversion, env);
    // An entry without a value leaves its slot as the sequence created it, so the sequence keeps
    // the length of the list.
    if (entry.hasValue()) sequence.setElement(i, entry);
  }
  return ObxAny(&sequence, sequence.getReflection());
}

CxAny CxListTypeBase::ConvertFromObxAny(const ObxAny& any, Conversion conversion) {
  // The result holds an empty list of this type from the start, and the early return for a
  // non-sequence below hands back just that.
  CxAny result(this);
  CxList& list = *static_cast<CxList*>(result.Get());
  if (IsObjectKind(pElementType) && conversion == ConversionPropertySet) {
    XIndexFactoryContainerRef container;
    // Only the container form throws on a value of the wrong kind; the sequence form answers an
    // empty list instead.
    if (!any.get(container) || !container.is()) obx::throwIllegalArgument("");
    const int32_t count = container->getCount();
    // Entries past MaxCount are dropped without an error.
    for (int32_t i = 0; i < count && list.Count() < CxList::MaxCount; ++i)
      AppendConverted(list, pElementType->ConvertFromObxAny(container->getByIndex(i), conversion));
    return result;
  }
  if (any.getTypeClass() != TypeClass::Sequence) return result;
  const BaseSequence& sequence = *static_cast<const BaseSequence*>(any.getValue());
  for (int32_t i = 0; i < sequence.getLength() && list.Count() < CxList::MaxCount; ++i)
    AppendConverted(list, pElementType->ConvertFromObxAny(sequence.getElement(i), conversion));
  return result;
}

// An optional has the same reflection as its element; absence shows only as an any without a
// value.
Reflection* CxMaybeVoidTypeBase::GetReflection(Conversion conversion) { return pElementType->GetReflection(conversion); }

ObxAny CxMaybeVoidTypeBase::ConvertToObxAny(const void* value, Conversion conversion, const CxDataEnvironment* env) {
  void* element = value ? GetElement(value) : nullptr;
  if (!element) return ObxAny();
  return pElementType->ConvertToObxAny(element, conversion, env);
}

CxAny CxMaybeVoidTypeBase::ConvertFromObxAny(const ObxAny& any, Conversion conversion) {
  CxAny result(this);
  // Void input becomes an absent optional of this type, not a void CxAny.
  if (!any.hasValue()) return result;
  const CxAny element = pElementType->ConvertFromObxAny(any, conversion);
  // If the element did not convert to the exact element type, the optional stays absent.
  if (element.GetType() == pElementType) SetElement(element.GetValue(), result.Get());
  return result;
}
