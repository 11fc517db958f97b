// Weak references. An obx::OWeakObject hands out an adapter (XWeak); a
// WeakReference keeps only the adapter and yields a counted reference to the
// object while the object lives, an empty one afterwards.
//
// Thread safety: get() may race with the last release of the object: either
// the object is kept alive by the reference get() returns, or get() answers
// empty; it never returns a dying object.
#pragma once

#include <mutex>

#include "obx/object.h"
#include "obx/xinterface.h"

class XAdapter : public XInterface {
  OBX_INTERFACE(XAdapter, XInterface)
  // A counted reference to the adapted object, empty once it is gone.
  virtual XInterfaceRef queryAdapted() = 0;
};
OBX_INTERFACE_REF(XAdapter)

class XWeak : public XInterface {
  OBX_INTERFACE(XWeak, XInterface)
  virtual XAdapterRef queryAdapter() = 0;
};
OBX_INTERFACE_REF(XWeak)

namespace obx {

class OWeakConnectionPoint;

class OWeakObject : public ObxObject, public XWeak {
 public:
  OWeakObject() = default;
  ~OWeakObject() override;

  void acquire() override { ObxObject::acquire(); }
  void release() override { ObxObject::release(); }
  bool queryInterface(const Gwd& key, XInterfaceRef& out) override;
  void* getImplementation(Reflection* reflection) override { return ObxObject::getImplementation(reflection); }
  XAdapterRef queryAdapter() override;

 protected:
  // Cuts the adapter off (later weak lookups answer empty), then deletes.
  void onLastRelease() override;
  void disposeWeakConnectionPoint();

 private:
  friend class OWeakConnectionPoint;
  std::mutex adapterMutex_;                 // guards adapter_
  OWeakConnectionPoint* adapter_ = nullptr;  // counted; made on first request
};

class WeakReference {
 public:
  WeakReference() = default;
  // Empty when the object is empty or offers no XWeak.
  explicit WeakReference(const XInterfaceRef& object);

  // The object, or empty when it is gone.
  XInterfaceRef get() const;
  template <class I>
  TRef<I> getAs() const {
    XInterfaceRef x = get();
    return TRef<I>(x.get(), kQuery);
  }

 private:
  XAdapterRef adapter_;
};

}  // namespace obx
