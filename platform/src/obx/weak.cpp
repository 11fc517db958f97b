#include "obx/weak.h"

#include "obx/declare.h"

OBX_IMPLEMENT_INTERFACE(XAdapter, "com.zor.brix.vmp.XAdapter", (0x378C06D5, 0x5D60, 0x47FB, 0x98D32001, 0xA9326763),
                        OBX_METHOD(XAdapter, queryAdapted))
OBX_IMPLEMENT_INTERFACE(XWeak, "com.zor.brix.vmp.XWeak", (0x0F071766, 0x060F, 0x4F2F, 0xA78DD350, 0x9F57B22C),
                        OBX_METHOD(XWeak, queryAdapter))

namespace obx {

// The adapter of one weak object. It holds the object uncounted; the object
// cuts it off (dispose) when its count reached 0 and before it is deleted.
class OWeakConnectionPoint final : public OImplHelper<ObxObject, XAdapter> {
 public:
  explicit OWeakConnectionPoint(OWeakObject* object) : object_(object) {}

  XInterfaceRef queryAdapted() override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!object_) return XInterfaceRef();
    // Counting up under the lock keeps a dying object (count 0, waiting for
    // dispose) from being handed out: it answers 1 and we back off.
    if (object_->refCount_.fetch_add(1, std::memory_order_acq_rel) == 0) {
      object_->refCount_.fetch_sub(1, std::memory_order_acq_rel);
      return XInterfaceRef();
    }
    OWeakObject* object = object_;
    lock.unlock();
    XInterfaceRef result;
    object->queryInterface(XInterface::staticKey(), result);
    object->refCount_.fetch_sub(1, std::memory_order_acq_rel);  // `result` holds it now
    return result;
  }

  void dispose() {
    std::lock_guard<std::mutex> lock(mutex_);
    object_ = nullptr;
  }

 private:
  std::mutex mutex_;  // guards object_
  OWeakObject* object_;
};

OWeakObject::~OWeakObject() { disposeWeakConnectionPoint(); }

bool OWeakObject::queryInterface(const Gwd& key, XInterfaceRef& out) {
  if (XWeak::queryChain(this, key, out)) return true;
  return ObxObject::queryInterface(key, out);
}

XAdapterRef OWeakObject::queryAdapter() {
  std::lock_guard<std::mutex> lock(adapterMutex_);
  if (!adapter_) {
    adapter_ = new OWeakConnectionPoint(this);
    adapter_->acquire();
  }
  return XAdapterRef(adapter_);
}

void OWeakObject::disposeWeakConnectionPoint() {
  OWeakConnectionPoint* adapter;
  {
    std::lock_guard<std::mutex> lock(adapterMutex_);
    adapter = adapter_;
    adapter_ = nullptr;
  }
  if (adapter) {
    adapter->dispose();
    adapter->release();
  }
}

void OWeakObject::onLastRelease() {
  disposeWeakConnectionPoint();
  delete this;
}

WeakReference::WeakReference(const XInterfaceRef& object) {
  XWeakRef weak(object.get(), kQuery);
  if (weak.is()) adapter_ = weak->queryAdapter();
}

XInterfaceRef WeakReference::get() const { return adapter_.is() ? adapter_->queryAdapted() : XInterfaceRef(); }

}  // namespace obx
