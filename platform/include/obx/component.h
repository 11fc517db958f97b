// Component bases.
//
// obx::OWeakAggObject: a weak object that can be aggregated. While a
// delegator (the outer object) is set, acquire, release and queryInterface
// go to it, so holding the inner object holds the outer; queryAggregation is
// the inner object's own answer (XAggregation, XWeak, XInterface and what
// derived classes add). The delegator is not counted: the outer object owns
// the inner one and clears the delegator before it goes. An outer object that
// sets itself as delegator in its constructor raises its own count around the
// call, since the reference it passes would otherwise end it.
//
// obx::OComponentHelper: a component (XComponent) built on its owner's mutex.
// dispose() runs once: it tells the event listeners (outside the lock), then
// calls disposing() for the derived class. A component whose last reference
// goes before it was disposed disposes itself first. addEventListener on a
// disposed component tells the listener at once instead of keeping it.
// isInUse() is true while the component is neither disposed, nor being
// disposed, nor being destroyed.
//
// Thread safety: the component's state is guarded by the owner's mutex (a
// pyx::IMutex, recursive like every platform mutex); listeners are called
// without it.
#pragma once

#include <atomic>

#include "obx/lang.h"
#include "obx/listeners.h"
#include "pyx/mutex.h"
#include "obx/weak.h"

namespace obx {

class OWeakAggObject : public OWeakObject, public XAggregation {
 public:
  OWeakAggObject() = default;

  void acquire() override;
  void release() override;
  bool queryInterface(const Gwd& key, XInterfaceRef& out) override;
  void* getImplementation(Reflection* reflection) override { return OWeakObject::getImplementation(reflection); }
  void setDelegator(const XInterfaceRef& delegator) override;
  bool queryAggregation(const Gwd& key, XInterfaceRef& out) override;

 protected:
  XInterface* delegator() const { return delegator_.load(std::memory_order_acquire); }

 private:
  std::atomic<XInterface*> delegator_{nullptr};
};

class OComponentHelper : public OWeakAggObject, public XComponent {
 public:
  explicit OComponentHelper(pyx::IMutex& mutex) : mutex_(mutex) {}

  void acquire() override { OWeakAggObject::acquire(); }
  void release() override;
  bool queryInterface(const Gwd& key, XInterfaceRef& out) override { return OWeakAggObject::queryInterface(key, out); }
  void* getImplementation(Reflection* reflection) override { return OWeakAggObject::getImplementation(reflection); }
  bool queryAggregation(const Gwd& key, XInterfaceRef& out) override;

  void dispose() override;
  void addEventListener(const XEventListenerRef& listener) override;
  void removeEventListener(const XEventListenerRef& listener) override;

  bool isDisposed();
  bool isInDispose();
  bool isInUse();

  // The description "OComponentHelper" (base ObxObject, interface XComponent).
  static XIdlClassRef staticGetIdlClass();
  Sequence<XIdlClassRef> getIdlClasses() override { return Sequence<XIdlClassRef>{staticGetIdlClass()}; }

 protected:
  // Releases what the derived class holds; called once by dispose(), after the
  // event listeners were told, without the mutex held.
  virtual void disposing() {}
  void onLastRelease() override;
  pyx::IMutex& mutex() const { return mutex_; }

 private:
  pyx::IMutex& mutex_;
  OInterfaceContainerHelper eventListeners_;
  bool disposed_ = false;     // guarded by mutex_
  bool inDispose_ = false;    // guarded by mutex_
  bool destroying_ = false;   // guarded by mutex_
};

// Adds interfaces to an aggregatable base (OWeakAggObject, OComponentHelper):
// they are answered by queryAggregation, so that queryInterface still goes to
// the delegator while one is set.
template <class Base, class... Ifaces>
class OAggImplHelper : public Base, public Ifaces... {
 public:
  using Base::Base;

  void acquire() override { Base::acquire(); }
  void release() override { Base::release(); }
  bool queryInterface(const Gwd& key, XInterfaceRef& out) override { return Base::queryInterface(key, out); }
  void* getImplementation(Reflection* reflection) override { return Base::getImplementation(reflection); }
  bool queryAggregation(const Gwd& key, XInterfaceRef& out) override {
    if ((Ifaces::queryChain(static_cast<Ifaces*>(this), key, out) || ...)) return true;
    return Base::queryAggregation(key, out);
  }
};

}  // namespace obx
