#include "obx/object.h"

#include "obx/idlclass.h"

ObxObject::~ObxObject() = default;

void ObxObject::acquire() { refCount_.fetch_add(1, std::memory_order_relaxed); }

void ObxObject::release() {
  if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) onLastRelease();
}

void ObxObject::onLastRelease() { delete this; }

bool ObxObject::queryInterface(const Gwd& key, XInterfaceRef& out) {
  if (key == XInterface::staticKey()) {
    out = static_cast<XInterface*>(this);
    return true;
  }
  return false;
}

void* ObxObject::getImplementation(Reflection* reflection) {
  if (!reflection) return ObxObject_getReflection();
  return reflection == ObxObject_getReflection() ? this : nullptr;
}

Sequence<XIdlClassRef> ObxObject::getIdlClasses() { return Sequence<XIdlClassRef>{getObxObjectIdlClass()}; }

XIdlClassRef ObxObject::getObxObjectIdlClass() {
  static const XIdlClassRef* const c =
      new XIdlClassRef(obx::createStandardClass(kbu::OUString::createFromAscii("ObxObject"), XIdlClassRef(), {}));
  return *c;
}

Reflection* ObxObject_getReflection() {
  static Reflection* const r = new ClassReflection(kbu::OUString::createFromAscii("ObxObject"));
  return r;
}
