// Property sets: the structures and interfaces through which an object is read
// and written by property name and watched through change listeners.
#pragma once

#include <cstdint>

#include "obx/idlclass.h"
#include "obx/lang.h"
#include "obx/sequence.h"
#include "obx/typetraits.h"

// Declares the structures and abstract interfaces by which properties are described, read, written
// and observed; no implementation is here. A caller takes an XPropertySetInfo from XPropertySet to
// learn names, types and attribute bits, then moves single values by name as ObxAny. Listeners
// receive a change as a PropertyChangeEvent with the old and new value. XPropertyAccess moves
// whole lists instead, and XPropertyState deals with states and defaults. The enum's int32_t base
// satisfies the 32-bit check in obx::buildEnum.
enum PropertyState : int32_t {
  PropertyState_DIRECT_VALUE = 0,
  PropertyState_DEFAULT_VALUE = 1,
  PropertyState_AMBIGUOUS_VALUE = 2,
};
OBX_DECLARE_TYPE(PropertyState)

// Bits of Property::Attributes.
namespace PropertyAttribute {
// Each constant is a separate bit, so attributes combine with | and are tested with &: BOUND |
// READONLY is 2 + 16 = 18.
inline constexpr int16_t MAYBEVOID = 1;
inline constexpr int16_t BOUND = 2;
inline constexpr int16_t CONSTRAINED = 4;
inline constexpr int16_t TRANSIENT = 8;
inline constexpr int16_t READONLY = 16;
}  // namespace PropertyAttribute

// The description of one property.
struct Property {
  kbu::OUString Name;
  int32_t Handle = -1;
  XIdlClassRef Type;
  int16_t Attributes = 0;
};
OBX_DECLARE_TYPE(Property)

// One named value; sequences of them are the named-value lists.
struct PropertyValue {
  kbu::OUString Name;
  int32_t Handle = -1;
  // Void until set, so hasValue() tells an entry that was never filled; State does not, as it
  // starts as DIRECT_VALUE.
  ObxAny Value;
  PropertyState State = PropertyState_DIRECT_VALUE;
};
OBX_DECLARE_TYPE(PropertyValue)

struct PropertyChangeEvent : EventObject {
  kbu::OUString PropertyName;
  bool Further = false;
  int32_t PropertyHandle = -1;
  ObxAny OldValue;
  ObxAny NewValue;
};
OBX_DECLARE_TYPE(PropertyChangeEvent)

class XPropertySetInfo : public XInterface {
  OBX_INTERFACE(XPropertySetInfo, XInterface)
  virtual Sequence<Property> getProperties() = 0;
  virtual Property getPropertyByName(const kbu::OUString& name) = 0;
  virtual bool hasPropertyByName(const kbu::OUString& name) = 0;
};
OBX_INTERFACE_REF(XPropertySetInfo)

class XPropertyChangeListener : public XEventListener {
  OBX_INTERFACE(XPropertyChangeListener, XEventListener)
  virtual void propertyChange(const PropertyChangeEvent& event) = 0;
};
OBX_INTERFACE_REF(XPropertyChangeListener)

class XVetoableChangeListener : public XEventListener {
  // The operation returns void and takes a const event, so an objection has no result or out
  // parameter to travel in; an exception is the way left.
  OBX_INTERFACE(XVetoableChangeListener, XEventListener)
  virtual void vetoableChange(const PropertyChangeEvent& event) = 0;
};
OBX_INTERFACE_REF(XVetoableChangeListener)

class XPropertySet : public XInterface {
  OBX_INTERFACE(XPropertySet, XInterface)
  virtual XPropertySetInfoRef getPropertySetInfo() = 0;
  virtual void setPropertyValue(const kbu::OUString& name, const ObxAny& value) = 0;
  virtual ObxAny getPropertyValue(const kbu::OUString& name) = 0;
  virtual void addPropertyChangeListener(const kbu::OUString& name, const XPropertyChangeListenerRef& listener) = 0;
  virtual void removePropertyChangeListener(const kbu::OUString& name, const XPropertyChangeListenerRef& listener) = 0;
  virtual void addVetoableChangeListener(const kbu::OUString& name, const XVetoableChangeListenerRef& listener) = 0;
  virtual void removeVetoableChangeListener(const kbu::OUString& name, const XVetoableChangeListenerRef& listener) = 0;
};
OBX_INTERFACE_REF(XPropertySet)

class XPropertyAccess : public XInterface {
  OBX_INTERFACE(XPropertyAccess, XInterface)
  virtual Sequence<PropertyValue> getPropertyValues() = 0;
  // When called through reflection, a const reference counts as an In parameter:
  // obx::detail::Invoker passes a converted copy and writes nothing back into the arguments.
  virtual void setPropertyValues(const Sequence<PropertyValue>& values) = 0;
};
OBX_INTERFACE_REF(XPropertyAccess)

class XPropertyState : public XInterface {
  OBX_INTERFACE(XPropertyState, XInterface)
  virtual PropertyState getPropertyState(const kbu::OUString& name) = 0;
  virtual Sequence<PropertyState> getPropertyStates(const Sequence<kbu::OUString>& names) = 0;
  virtual void setPropertyToDefault(const kbu::OUString& name) = 0;
  virtual ObxAny getPropertyDefault(const kbu::OUString& name) = 0;
};
OBX_INTERFACE_REF(XPropertyState)
