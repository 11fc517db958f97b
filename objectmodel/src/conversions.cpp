// Conversions of simple values and typed values to and from the component
// model's values, and the type of a component-model type.

#include <memory>

#include "builtintypes.h"
#include "objectmodel/cxany.h"
#include "objectmodel/listtypes.h"
#include "objectmodel/propertysethooks.h"
#include "obx/beans.h"
#include "obx/exceptions.h"
#include "obx/idlclass.h"
#include "obx/typeconversion.h"
#include "typeregistry.h"

namespace {
// Atomic, so one thread may set the factory while others fetch it. That covers the pointer only,
// not the factory's lifetime, and it is null until one is set.
std::atomic<ICxPropertySetFactory*> gPropertySetFactory{nullptr};
}  // namespace

void CxSetPropertySetFactory(ICxPropertySetFactory* factory) { gPropertySetFactory.store(factory); }
ICxPropertySetFactory* CxGetPropertySetFactory() { return gPropertySetFactory.load(); }

// A type that does not override this has no counterpart in the component model, and
// ConvertFromObxAny then answers void for it.
Reflection* CxPropertyType::GetReflection(Conversion) { return nullptr; }

ObxAny CxPropertyType::ConvertToObxAny(const void* value, Conversion conversion, const CxDataEnvironment*) {
  if (!value) return ObxAny();
  return ObxAny(value, GetReflection(conversion));
}

CxAny CxPropertyType::ConvertFromObxAny(const ObxAny& any, Conversion conversion) {
  Reflection* target = GetReflection(conversion);
  if (!target) return CxAny();
  try {
    const ObxAny converted = obx::OPropertyTypeConversion::to(any, target);
    // The converted value is read as raw memory of this type below, so its reflection must be
    // exactly the target's.
    if (!converted.hasValue() || converted.getReflection() != target) return CxAny();
    return CxAny(converted.getValue(), this);
  } catch (pyx::OBaseException* e) {
    // The unique_ptr takes over the caught exception, so it is freed when void is returned; if
    // there is nothing to take over, the original is rethrown.
    std::unique_ptr<pyx::OBaseException> owned = pyxSalvageException(e);
    if (!owned) throw;
    // Only an illegal argument means that the value cannot be converted. Other exceptions go on to
    // the caller, with ownership released so that they are not freed here.
    if (pyxMatchException(IllegalArgumentException::classInfo(), owned.get())) return CxAny();
    throw pyxEngulfException(owned.release());
  }
}

void CxPropertyType::FillPropertyTypeInfo(Property& info, Conversion conversion) {
  // The type does not know which property it describes, so the caller fills in the handle and name
  // afterwards.
  info.Handle = -1;
  info.Attributes = PropertyAttribute::BOUND;
  CxPropertyType* type = this;
  // An optional type is described by its element type plus the MAYBEVOID attribute. Only one
  // optional level is removed.
  if (nKind == KindOptional) {
    info.Attributes |= PropertyAttribute::MAYBEVOID;
    type = static_cast<CxMaybeVoidTypeBase*>(this)->GetElementType();
  }
  Reflection* reflection = type->GetReflection(conversion);
  info.Type = reflection ? obx::getIdlClass(reflection) : XIdlClassRef();
}

namespace {
// The type whose own reflection is `reflection`, never an optional type.
CxPropertyType* TypeOfReflection(Reflection* reflection) {
  // These three are answered before the registry walk, so the result for them does not depend on
  // which types are registered.
  if (reflection == INT16_getReflection()) return INT16_GetPropertyType();
  if (reflection == INT32_getReflection()) return INT32_GetPropertyType();
  if (reflection == OUString_getReflection()) return UString_GetPropertyType();
  CxPropertyType* type = nullptr;
  // The walk cannot be stopped early, so the test of `type` keeps the first match.
  cxreg::ForEachType([&](CxPropertyType* t) {
    if (!type && t->GetKind() != CxPropertyType::KindOptional &&
        t->GetReflection(CxPropertyType::ConversionPropertySet) == reflection)
      type = t;
  });
  return type;
}
}  // namespace

CxPropertyType* CxPropertyType::GetPropertyType(Reflection* reflection) {
  if (!reflection) return nullptr;
  // Each "[]" in the name is one list level, down to a type that has the
  // element's reflection as its own (a byte sequence is a sequence itself).
  unsigned levels = 0;
  const kbu::OUString name = reflection->getName();
  const kbu::OUString marker(u"[]");
  CxPropertyType* type = TypeOfReflection(reflection);
  // For a name starting with "[][]" over INT32, with no type matching earlier, the first pass
  // steps to the inner sequence and the second to INT32, leaving levels at 2. The wrapping below
  // then gives a list of lists of INT32.
  for (int32_t at = name.indexOf(marker); !type && at >= 0 && reflection->getElementType();
       at = name.indexOf(marker, at + 2)) {
    ++levels;
    reflection = reflection->getElementType();
    type = TypeOfReflection(reflection);
  }
  for (; type && levels; --levels) type = type->GetListPropertyType();
  return type;
}

// Chosen by the pointer's type: an unsigned char counts as a boolean in the component model.
Reflection* GetReflection(unsigned char*) { return BOOL_getReflection(); }

ObxAny CxAny::MakeObxAny() const {
  return pBody->pType->ConvertToObxAny(pBody->pValue, CxPropertyType::ConversionPropertySet, nullptr);
}

// The target type comes from the value itself. A value whose reflection matches no known type
// becomes void, and an optional type is never chosen.
CxAny MakeObxAny(const ObxAny& any) {
  CxPropertyType* type = CxPropertyType::GetPropertyType(any.getReflection());
  if (!type) return CxAny();
  return type->ConvertFromObxAny(any, CxPropertyType::ConversionPropertySet);
}

Reflection* CxAnyPropertyType::GetReflection(Conversion) { return Any_getReflection(); }

ObxAny CxAnyPropertyType::ConvertToObxAny(const void* value, Conversion conversion, const CxDataEnvironment* env) {
  const CxAny& inner = *static_cast<const CxAny*>(value);
  // The wrapper leaves no trace: the result has the type of the inner value.
  return inner.GetType()->ConvertToObxAny(inner.GetValue(), conversion, env);
}

CxAny CxAnyPropertyType::ConvertFromObxAny(const ObxAny& any, Conversion conversion) {
  CxAny inner;
  if (CxPropertyType* type = CxPropertyType::GetPropertyType(any.getReflection()))
    inner = type->ConvertFromObxAny(any, conversion);
  // The result is of this type even when nothing could be converted; it then holds a void inner
  // value.
  return CxAny(&inner, this);
}

ObxAny CxSplitUStringPropertyType::ConvertToObxAny(const void* value, Conversion, const CxDataEnvironment*) {
  if (!value) return ObxAny();
  return ObxAny::make(static_cast<const CxSplitUString*>(value)->GetText());
}

CxAny CxSplitUStringPropertyType::ConvertFromObxAny(const ObxAny& any, Conversion conversion) {
  const CxAny text = UString_GetPropertyType()->ConvertFromObxAny(any, conversion);
  // A failed string conversion gives void, which is caught here by its type before the text is
  // turned into the split form.
  if (text.GetType() != UString_GetPropertyType()) return CxAny();
  return ConvertFromCxAny(text);
}
