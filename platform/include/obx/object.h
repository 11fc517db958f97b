// ObxObject: the reference-counted base of component objects, and
// obx::OImplHelper, which adds interfaces to a base without boilerplate.
//
// An ObxObject starts with count 0; the first reference takes it to 1 and the
// release that brings it back to 0 deletes the object (onLastRelease).
// queryInterface answers the XInterface key with the object's identity;
// getImplementation answers ObxObject's class reflection for null, the object
// for that reflection, and null otherwise. Derived classes pass keys and
// reflections they do not know to their base.
//
//   class CxThing : public obx::OImplHelper<ObxObject, XPropertySet, XCloneable> {...};
//
// OImplHelper answers each listed interface's key (and its base interfaces')
// with the matching part and forwards the rest to Base.
//
// Thread safety: acquire and release may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "obx/sequence.h"
#include "obx/typetraits.h"
#include "obx/xinterface.h"

class ObxObject : public XInterface {
 public:
  ObxObject() = default;
  virtual ~ObxObject();
  ObxObject(const ObxObject&) = delete;
  ObxObject& operator=(const ObxObject&) = delete;

  void acquire() override;
  void release() override;
  bool queryInterface(const Gwd& key, XInterfaceRef& out) override;
  void* getImplementation(Reflection* reflection) override;

  // The class descriptions of the object (by default ObxObject's).
  virtual Sequence<XIdlClassRef> getIdlClasses();
  // The description of ObxObject: the base class of standard classes.
  static XIdlClassRef getObxObjectIdlClass();

  int32_t getRefCount() const { return refCount_.load(std::memory_order_acquire); }

 protected:
  // Runs when the count reaches 0: deletes the object.
  virtual void onLastRelease();

  std::atomic<int32_t> refCount_{0};
};

// The class reflection of ObxObject.
Reflection* ObxObject_getReflection();

namespace obx {

template <class Base, class... Ifaces>
class OImplHelper : public Base, public Ifaces... {
 public:
  using Base::Base;

  void acquire() override { Base::acquire(); }
  void release() override { Base::release(); }
  bool queryInterface(const Gwd& key, XInterfaceRef& out) override {
    if ((Ifaces::queryChain(static_cast<Ifaces*>(this), key, out) || ...)) return true;
    return Base::queryInterface(key, out);
  }
  void* getImplementation(Reflection* reflection) override { return Base::getImplementation(reflection); }
};

}  // namespace obx
