// The basic interfaces of components: event listeners and disposal,
// aggregation, cloning and assignment.
#pragma once

#include "obx/declare.h"
#include "obx/typetraits.h"
#include "obx/xinterface.h"

// Interface keys travel as their numbers.
OBX_DECLARE_TYPE(ObxGuid)
template <>
struct obx::TypeTraits<Gwd> {
  static constexpr bool direct = false;
  static Reflection* reflection() { return ObxGuid_getReflection(); }
  static void wrap(ObxAny& out, const Gwd& key) { out = ObxAny::make(key.getGuid()); }
  static bool extract(const ObxAny& in, Gwd& out) {
    ObxGuid guid;
    if (!in.get(guid)) return false;
    out = Gwd::RegisterGuid(guid);
    return true;
  }
};

// The event of a disposal; base of the other events.
struct EventObject {
  XInterfaceRef Source;
};
OBX_DECLARE_TYPE(EventObject)

class XEventListener : public XInterface {
  OBX_INTERFACE(XEventListener, XInterface)
  // The object named by the event's source is being disposed: drop every
  // reference to it.
  virtual void disposing(const EventObject& source) = 0;
};
OBX_INTERFACE_REF(XEventListener)

class XComponent : public XInterface {
  OBX_INTERFACE(XComponent, XInterface)
  // Tells the event listeners, then releases what the component holds. Only
  // the first call has an effect.
  virtual void dispose() = 0;
  virtual void addEventListener(const XEventListenerRef& listener) = 0;
  virtual void removeEventListener(const XEventListenerRef& listener) = 0;
};
OBX_INTERFACE_REF(XComponent)

class XAggregation : public XInterface {
  OBX_INTERFACE(XAggregation, XInterface)
  // The outer object to which this inner object delegates reference counting
  // and queryInterface; empty ends the aggregation.
  virtual void setDelegator(const XInterfaceRef& delegator) = 0;
  // The inner object's own answer to queryInterface.
  virtual bool queryAggregation(const Gwd& key, XInterfaceRef& out) = 0;
};
OBX_INTERFACE_REF(XAggregation)

class XCloneable : public XInterface {
  OBX_INTERFACE(XCloneable, XInterface)
  virtual obx::TRef<XCloneable> createClone() = 0;
};
OBX_INTERFACE_REF(XCloneable)

class XAssignable : public XInterface {
  OBX_INTERFACE(XAssignable, XInterface)
  // Takes over the state of `source`.
  virtual void assign(const obx::TRef<XAssignable>& source) = 0;
};
OBX_INTERFACE_REF(XAssignable)
