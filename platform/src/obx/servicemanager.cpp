/*
 * Creates services by name and provides an in-memory registry. The manager maps each service name
 * to a factory and passes requests on to it; a one-instance factory makes its object on the first
 * successful request and hands out the same one afterwards. Making such a factory does not
 * register it: that takes a call to registerFactory. Registry keys are small handles on one shared
 * set of full path names, so a key created through one handle can be opened through another.
 */
#include "obx/servicemanager.h"

#include <map>
#include <mutex>
#include <set>

#include "obx/declare.h"
#include "obx/listeners.h"
#include "obx/object.h"

OBX_IMPLEMENT_INTERFACE(XSingleServiceFactory, "com.zor.brix.vmp.XSingleServiceFactory",
                        (0x2C492D1F, 0x41D6, 0x475A, 0x9826A061, 0xDD92BCC3),
                        OBX_METHOD(XSingleServiceFactory, createInstance))

OBX_IMPLEMENT_INTERFACE(XMultiServiceFactory, "com.zor.brix.vmp.XMultiServiceFactory",
                        (0xC197DDA2, 0x24F2, 0x4326, 0x99D0A21C, 0x16396ACC),
                        OBX_METHOD(XMultiServiceFactory, createInstance),
                        OBX_METHOD(XMultiServiceFactory, getAvailableServiceNames))

OBX_IMPLEMENT_INTERFACE(XServiceInfo, "com.zor.brix.vmp.XServiceInfo", (0xE5008D01, 0xB50D, 0x469E, 0x8D156804, 0x2BCD1B2C),
                        OBX_METHOD(XServiceInfo, getImplementationName), OBX_METHOD(XServiceInfo, supportsService),
                        OBX_METHOD(XServiceInfo, getSupportedServiceNames))

OBX_IMPLEMENT_INTERFACE(XServiceFactoryRegistry, "com.zor.brix.vmp.XServiceFactoryRegistry",
                        (0x0E77C199, 0x20B3, 0x485E, 0x9E33B7E4, 0x06CD9FB3),
                        OBX_METHOD(XServiceFactoryRegistry, registerFactory),
                        OBX_METHOD(XServiceFactoryRegistry, revokeFactory))

OBX_IMPLEMENT_INTERFACE(XRegistryKey, "com.zor.brix.vmp.XRegistryKey", (0xE71CBFE7, 0x97B5, 0x4756, 0xBC7362D7, 0xD471A358),
                        OBX_METHOD(XRegistryKey, getKeyName), OBX_METHOD(XRegistryKey, createKey),
                        OBX_METHOD(XRegistryKey, openKey), OBX_METHOD(XRegistryKey, getKeyNames))

namespace {

// The set makes the result sorted and free of duplicates.
Sequence<kbu::OUString> toSequence(const std::set<kbu::OUString>& names) {
  Sequence<kbu::OUString> s(static_cast<int32_t>(names.size()));
  int32_t i = 0;
  for (const kbu::OUString& n : names) s[i++] = n;
  return s;
}

class OServiceManager final
    : public obx::OImplHelper<ObxObject, XMultiServiceFactory, XServiceFactoryRegistry, XComponent> {
 public:
  XInterfaceRef createInstance(const kbu::OUString& serviceName) override {
    // The local reference keeps the factory alive after the lock is dropped, even if another
    // thread revokes it before the call. An unknown name and a disposed manager both give an empty
    // reference.
    XSingleServiceFactoryRef factory;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = factories_.find(serviceName);
      if (disposed_ || it == factories_.end()) return XInterfaceRef();
      factory = it->second;
    }
    return factory->createInstance();  // outside the lock: a service may create others
  }

  Sequence<kbu::OUString> getAvailableServiceNames() override {
    std::set<kbu::OUString> names;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [name, f] : factories_) names.insert(name);
    return toSequence(names);
  }

  void registerFactory(const kbu::OUString& serviceName, const XSingleServiceFactoryRef& factory) override {
    XSingleServiceFactoryRef old;  // released outside the lock
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty factory is ignored and does not remove an existing entry; removal goes through
    // revokeFactory.
    if (disposed_ || !factory.is()) return;
    // For a new name the lookup inserts an empty entry, so old stays empty; for a known name old
    // receives the factory being replaced.
    old = factories_[serviceName];
    factories_[serviceName] = factory;
  }

  void revokeFactory(const kbu::OUString& serviceName) override {
    // Declared before the lock guard, so it is destroyed after the mutex is released. A factory
    // whose last reference goes here can then call the manager without deadlock.
    XSingleServiceFactoryRef old;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = factories_.find(serviceName);
    if (it == factories_.end()) return;
    old = it->second;
    factories_.erase(it);
  }

  // Shuts the manager down once. From then on createInstance returns nothing and registerFactory
  // is ignored.
  void dispose() override {
    std::map<kbu::OUString, XSingleServiceFactoryRef> old;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (disposed_) return;
      // Testing and setting the flag under one lock lets a single caller get past this point when
      // several threads dispose at once.
      disposed_ = true;
      // Moves the factories out so that they are released when the function ends, outside the
      // lock. This also breaks the reference cycle with factories that hold this manager.
      old.swap(factories_);
    }
    EventObject event;
    event.Source = static_cast<XMultiServiceFactory*>(this);
    // Runs without mutex_ held, so a listener may call back into the manager.
    listeners_.disposeAndClear(event);
  }

  void addEventListener(const XEventListenerRef& listener) override { listeners_.addInterface(listener); }
  void removeEventListener(const XEventListenerRef& listener) override { listeners_.removeInterface(listener); }

 private:
  std::mutex mutex_;  // guards factories_ and disposed_
  std::map<kbu::OUString, XSingleServiceFactoryRef> factories_;
  bool disposed_ = false;
  obx::OInterfaceContainerHelper listeners_;
};

// Holds the single instance of one service together with the names it answers to. The instance
// stays referenced for as long as the factory lives.
class OOneInstanceFactory final : public obx::OImplHelper<ObxObject, XSingleServiceFactory, XServiceInfo> {
 public:
  OOneInstanceFactory(const XMultiServiceFactoryRef& smgr, kbu::OUString implementationName,
                      obx::ServiceCreateFunction create, const Sequence<kbu::OUString>& serviceNames)
      : smgr_(smgr), implementationName_(std::move(implementationName)), create_(create), serviceNames_(serviceNames) {}

  XInterfaceRef createInstance() override {
    // The lock is held while the object is made, so two first requests make
    // one object.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A create function that returns nothing leaves instance_ empty, so the next request tries
    // again.
    if (!instance_.is() && create_) instance_ = create_(smgr_);
    return instance_;
  }

  kbu::OUString getImplementationName() override { return implementationName_; }
  bool supportsService(const kbu::OUString& name) override {
    for (const kbu::OUString& s : serviceNames_)
      if (s == name) return true;
    return false;
  }
  Sequence<kbu::OUString> getSupportedServiceNames() override { return serviceNames_; }

 private:
  // Recursive because create_ runs with the lock held and may come back to this factory on the
  // same thread.
  std::recursive_mutex mutex_;  // guards instance_
  XMultiServiceFactoryRef smgr_;
  const kbu::OUString implementationName_;
  const obx::ServiceCreateFunction create_;
  const Sequence<kbu::OUString> serviceNames_;
  XInterfaceRef instance_;
};

// An in-memory registry: every key shares the set of full key names.
struct RegistryData {
  // Guards names, which every key of the registry reads or changes through its shared pointer.
  std::mutex mutex;
  std::set<kbu::OUString> names;
};

class OMemoryRegistryKey final : public obx::OImplHelper<ObxObject, XRegistryKey> {
 public:
  OMemoryRegistryKey(std::shared_ptr<RegistryData> data, kbu::OUString name)
      : data_(std::move(data)), name_(std::move(name)) {}

  kbu::OUString getKeyName() override { return name_; }

  XRegistryKeyRef createKey(const kbu::OUString& relativeName) override {
    kbu::OUString full = fullName(relativeName);
    std::lock_guard<std::mutex> lock(data_->mutex);
    // Only the full path is stored, not its parents: creating "a/b" from the root adds "/a/b" but
    // no "/a". Creating an existing key again adds nothing and returns another handle to it.
    data_->names.insert(full);
    return new OMemoryRegistryKey(data_, full);
  }

  XRegistryKeyRef openKey(const kbu::OUString& relativeName) override {
    kbu::OUString full = fullName(relativeName);
    std::lock_guard<std::mutex> lock(data_->mutex);
    if (!data_->names.count(full)) return XRegistryKeyRef();
    return new OMemoryRegistryKey(data_, full);
  }

  // Lists the full names of keys at every depth below this one, not just direct children.
  Sequence<kbu::OUString> getKeyNames() override {
    // The closing slash keeps siblings out: for "/a" the prefix is "/a/", which matches "/a/b" but
    // not "/ab". The length test below drops a name equal to the prefix itself, such as "/" for
    // the root.
    kbu::OUString prefix = name_.endsWith(slash()) ? name_ : name_ + slash();
    std::set<kbu::OUString> below;
    std::lock_guard<std::mutex> lock(data_->mutex);
    for (const kbu::OUString& n : data_->names)
      if (n.startsWith(prefix) && n.getLength() > prefix.getLength()) below.insert(n);
    return toSequence(below);
  }

 private:
  static const kbu::OUString& slash() {
    static const kbu::OUString* const s = new kbu::OUString(kbu::OUString::createFromAscii("/"));
    return *s;
  }
  // Joins with exactly one slash between the parts: "/" with "/a" gives "/a", and "/a" with "b/c"
  // gives "/a/b/c". One leading slash of the relative name is dropped, so even "/x" is taken
  // relative to this key.
  kbu::OUString fullName(const kbu::OUString& relative) const {
    kbu::OUString rel = relative.startsWith(slash()) ? relative.copy(1) : relative;
    return name_.endsWith(slash()) ? name_ + rel : name_ + slash() + rel;
  }

  std::shared_ptr<RegistryData> data_;
  const kbu::OUString name_;
};

}  // namespace

XMultiServiceFactoryRef obx::getProcessServiceManager() {
  // Made on first use and kept for the process.
  static const XMultiServiceFactoryRef* const manager =
      new XMultiServiceFactoryRef(static_cast<XMultiServiceFactory*>(new OServiceManager));
  return *manager;
}

// Nothing is created yet; the create function first runs when createInstance is called on the
// result.
XSingleServiceFactoryRef obx::createOneInstanceFactory(const XMultiServiceFactoryRef& serviceManager,
                                                       const kbu::OUString& implementationName,
                                                       ServiceCreateFunction create,
                                                       const Sequence<kbu::OUString>& serviceNames) {
  return static_cast<XSingleServiceFactory*>(
      new OOneInstanceFactory(serviceManager, implementationName, create, serviceNames));
}

// For implementation "impl" and service "svc" the result is "/impl/VMP/SERVICES/svc".
kbu::OUString obx::makeServiceRegistryKey(const kbu::OUString& implementationName, const kbu::OUString& serviceName) {
  return kbu::OUString::createFromAscii("/") + implementationName + kbu::OUString::createFromAscii("/VMP/SERVICES/") +
         serviceName;
}

// Each call starts a separate registry with no stored names; its data lives until the last key
// that shares it is gone.
XRegistryKeyRef obx::createMemoryRegistry() {
  return new OMemoryRegistryKey(std::make_shared<RegistryData>(), kbu::OUString::createFromAscii("/"));
}
