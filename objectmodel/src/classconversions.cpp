// Objects to and from the component model's values: under conversion 0 as
// the property-set component that stands for the object, under conversion 1
// as a sequence of named values, one per property.

#include "objectmodel/cxany.h"
#include "objectmodel/objectclass.h"
#include "objectmodel/propertysethooks.h"
#include "objectmodel/requestvalues.h"
#include "obx/beans.h"
#include "obx/sequence.h"
#include "obx/typetraits.h"

// Any conversion other than the property set answers the sequence type, even one for which
// ConvertToObxAny gives an empty value.
Reflection* CxObjectClassBase::GetReflection(Conversion conversion) {
  if (conversion == ConversionPropertySet) return obx::typeOf<XPropertySetRef>();
  return obx::typeOf<Sequence<PropertyValue>>();
}

ObxAny CxObjectClassBase::ConvertToObxAny(const void* value, Conversion conversion, const CxDataEnvironment* env) {
  if (!value) return ObxAny();
  CxObject* object = ObjectFromValue(const_cast<void*>(value));
  if (conversion == ConversionPropertySet) {
    ICxPropertySetFactory* factory = CxGetPropertySetFactory();
    // Without a registered factory there is no component to stand for the object, so the result is
    // empty.
    if (!factory) return ObxAny();
    return ObxAny::make(factory->GetPropertySet(env, object));
  }
  if (conversion != ConversionSequence) return ObxAny();
  Sequence<PropertyValue> values(GetAccessorCount());
  for (unsigned short i = GetAccessorCount(); i-- > 0;) {
    const CxObjectPropertyAccessor* acc = GetAccessor(i);
    PropertyValue& entry = values[i];
    entry.Name = acc->GetName();
    // The handle is the accessor index, so entries lie in accessor order although they are filled
    // from the last to the first.
    entry.Handle = i;
    // Nested values are converted as sequences too, whatever their type, so an object held by a
    // property does not turn into a component here.
    entry.Value = acc->GetType()->ConvertToObxAny(acc->GetPtr(value), ConversionSequence, env);
    entry.State = PropertyState_DIRECT_VALUE;
  }
  return ObxAny::make(values);
}

CxAny CxObjectClassBase::ConvertFromObxAny(const ObxAny& any, Conversion conversion) {
  if (conversion == ConversionSequence) {
    Sequence<PropertyValue> values;
    if (!any.get(values)) return CxAny();
    // Starts from a newly created object, so properties the sequence does not name keep the values
    // they were created with.
    CxAny result(this);
    CxObject* object = ObjectFromValue(result.Get());
    // Runs backwards, so when a name occurs twice the earlier entry is written last and wins: A=1,
    // A=2 ends as A=1.
    for (int32_t i = values.getLength(); i-- > 0;) {
      // Entries are matched by name alone; the handle is not looked at, and a name without an
      // accessor is skipped.
      const unsigned short index = GetAccessorPos(values[i].Name);
      if (const CxObjectPropertyAccessor* acc = GetAccessor(index))
        object->SetPropertyValue(index, acc->GetType()->ConvertFromObxAny(values[i].Value, ConversionSequence));
    }
    return result;
  }
  if (conversion == ConversionPropertySet) {
    XPropertySetRef set;
    ICxPropertySetFactory* factory = CxGetPropertySetFactory();
    if (!factory || !any.get(set) || !set.is()) return CxAny();
    CxObject* object = factory->GetWrappedObject(set);
    // The class must be exactly this one; an object of a derived class is refused as well.
    if (!object || &object->GetClass() != this) return CxAny();
    return CxAny(ValueFromObject(object), this);
  }
  return CxAny();
}

void CxObjectClassBase::GetProperty(unsigned short index, Property& p, Conversion conversion) {
  const CxObjectPropertyAccessor* acc = GetAccessor(index);
  if (!acc) return;
  // Must come before the two assignments below, because it resets the handle to -1.
  acc->GetType()->FillPropertyTypeInfo(p, conversion);
  p.Name = acc->GetName();
  p.Handle = index;
}

Sequence<PropertyValue> CxPropertyValueList::GetPropertyValues() const {
  Sequence<PropertyValue> values(Count());
  for (unsigned short i = 0; i < Count(); ++i) {
    const CxPropertyValue* entry = GetObject(i);
    PropertyValue& v = values[i];
    v.Name = entry->aPropertyName;
    // No accessor index is given here. ConvertFromObxAny goes by name, so it can still read such a
    // sequence.
    v.Handle = -1;
    v.Value = entry->aValue.GetType()->ConvertToObxAny(entry->aValue.GetValue(), CxPropertyType::ConversionSequence,
                                                        nullptr);
  }
  return values;
}
