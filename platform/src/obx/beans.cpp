/*
 * Supplies the runtime descriptions of the property types: one enum, three structs and six
 * interfaces. The enum and struct functions build their description on the first call and return
 * the same pointer afterwards. That stable address matters, because ObxAny equality and
 * convertValue compare types by pointer. The interfaces are declared through a macro that takes
 * the type, its name, a five-part key and the listed methods.
 */
#include "obx/beans.h"

#include "obx/declare.h"

Reflection* PropertyState_getReflection() {
  // A local static is initialised once even when several threads arrive together, so there is only
  // one description. The strings are the enum's textual names, which conversion from text matches
  // exactly; changing one changes which text is accepted.
  static Reflection* const r = obx::buildEnum<PropertyState>("com.zor.brix.vmp.PropertyState",
                                                             {{"DIRECT_VALUE", PropertyState_DIRECT_VALUE},
                                                              {"DEFAULT_VALUE", PropertyState_DEFAULT_VALUE},
                                                              {"AMBIGUOUS_VALUE", PropertyState_AMBIGUOUS_VALUE}});
  return r;
}

Reflection* Property_getReflection() {
  // Each entry ties a textual field name to a member pointer, so renaming a member does not rename
  // the field seen through reflection.
  static Reflection* const r = obx::StructBuilder<Property>("com.zor.brix.vmp.Property")
                                   .field("Name", &Property::Name)
                                   .field("Handle", &Property::Handle)
                                   .field("Type", &Property::Type)
                                   .field("Attributes", &Property::Attributes)
                                   .build();
  return r;
}

Reflection* PropertyValue_getReflection() {
  // The description is not deleted here, so values that keep this pointer as their type can rely
  // on it until the program ends.
  static Reflection* const r = obx::StructBuilder<PropertyValue>("com.zor.brix.vmp.PropertyValue")
                                   .field("Name", &PropertyValue::Name)
                                   .field("Handle", &PropertyValue::Handle)
                                   .field("Value", &PropertyValue::Value)
                                   .field("State", &PropertyValue::State)
                                   .build();
  return r;
}

Reflection* PropertyChangeEvent_getReflection() {
  // Declaring the base lets convertValue turn this event into a plain EventObject. That conversion
  // copies fields by index, so it relies on the base fields keeping the same positions in both
  // descriptions. Only the fields added on top of the base are listed here.
  static Reflection* const r = obx::StructBuilder<PropertyChangeEvent>("com.zor.brix.vmp.PropertyChangeEvent")
                                   .base<EventObject>()
                                   .field("PropertyName", &PropertyChangeEvent::PropertyName)
                                   .field("Further", &PropertyChangeEvent::Further)
                                   .field("PropertyHandle", &PropertyChangeEvent::PropertyHandle)
                                   .field("OldValue", &PropertyChangeEvent::OldValue)
                                   .field("NewValue", &PropertyChangeEvent::NewValue)
                                   .build();
  return r;
}

// The key is what queryInterface is asked for when a value is converted to an interface type, so
// it must stay distinct from the keys of the other interfaces. Changing it would make code built
// with the old key fail to find the interface.
OBX_IMPLEMENT_INTERFACE(XPropertySetInfo, "com.zor.brix.vmp.XPropertySetInfo",
                        (0xC65DA607, 0x67CA, 0x4044, 0xB3BB0DA7, 0x790A365D),
                        OBX_METHOD(XPropertySetInfo, getProperties), OBX_METHOD(XPropertySetInfo, getPropertyByName),
                        OBX_METHOD(XPropertySetInfo, hasPropertyByName))

OBX_IMPLEMENT_INTERFACE(XPropertyChangeListener, "com.zor.brix.vmp.XPropertyChangeListener",
                        (0xF809D761, 0x7F50, 0x4075, 0xBFBAAC14, 0x06195B1B),
                        OBX_METHOD(XPropertyChangeListener, propertyChange))

OBX_IMPLEMENT_INTERFACE(XVetoableChangeListener, "com.zor.brix.vmp.XVetoableChangeListener",
                        (0xEC23632E, 0xA96E, 0x4996, 0x8CF058C6, 0xB0AB9C5A),
                        OBX_METHOD(XVetoableChangeListener, vetoableChange))

OBX_IMPLEMENT_INTERFACE(XPropertySet, "com.zor.brix.vmp.XPropertySet",
                        (0x50D66465, 0xCF2A, 0x4DC1, 0x8622C35F, 0xA8CDEB40),
                        OBX_METHOD(XPropertySet, getPropertySetInfo), OBX_METHOD(XPropertySet, setPropertyValue),
                        OBX_METHOD(XPropertySet, getPropertyValue), OBX_METHOD(XPropertySet, addPropertyChangeListener),
                        OBX_METHOD(XPropertySet, removePropertyChangeListener),
                        OBX_METHOD(XPropertySet, addVetoableChangeListener),
                        OBX_METHOD(XPropertySet, removeVetoableChangeListener))

OBX_IMPLEMENT_INTERFACE(XPropertyAccess, "com.zor.brix.vmp.XPropertyAccess",
                        (0x63678EAC, 0x4D53, 0x4CCB, 0x89240428, 0xE66D6918),
                        OBX_METHOD(XPropertyAccess, getPropertyValues), OBX_METHOD(XPropertyAccess, setPropertyValues))

OBX_IMPLEMENT_INTERFACE(XPropertyState, "com.zor.brix.vmp.XPropertyState",
                        (0x96E9E209, 0x1A22, 0x4111, 0xBABE54FB, 0xCF9478F4),
                        OBX_METHOD(XPropertyState, getPropertyState), OBX_METHOD(XPropertyState, getPropertyStates),
                        OBX_METHOD(XPropertyState, setPropertyToDefault), OBX_METHOD(XPropertyState, getPropertyDefault))
