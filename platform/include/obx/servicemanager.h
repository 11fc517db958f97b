// Services: factories, the process service manager and registry keys.
//
// obx::getProcessServiceManager() answers the one service manager of the
// process. It creates a service by name from the factory registered under
// that name (XServiceFactoryRegistry); an unknown name, or a disposed manager,
// answers an empty reference and throws nothing; exceptions of a factory pass
// to the caller.
//
// obx::createOneInstanceFactory makes a factory that creates its object on
// the first request and answers that same object from then on (an empty
// answer of the create function is not kept, so the next request tries
// again).
//
// Registry keys of services: obx::makeServiceRegistryKey(implementation,
// service) = "/" + implementation + "/VMP/SERVICES/" + service, created below
// a registry key (XRegistryKey; obx::createMemoryRegistry gives an in-memory
// registry).
//
// Thread safety: all of these may be used from any thread.
#pragma once

#include "obx/lang.h"
#include "obx/sequence.h"
#include "obx/typetraits.h"
#include "obx/xinterface.h"

class XSingleServiceFactory : public XInterface {
  OBX_INTERFACE(XSingleServiceFactory, XInterface)
  virtual XInterfaceRef createInstance() = 0;
};
OBX_INTERFACE_REF(XSingleServiceFactory)

class XMultiServiceFactory : public XInterface {
  OBX_INTERFACE(XMultiServiceFactory, XInterface)
  // The new (or, for one-instance factories, the one) object of a service;
  // empty for a name no factory serves.
  virtual XInterfaceRef createInstance(const kbu::OUString& serviceName) = 0;
  virtual Sequence<kbu::OUString> getAvailableServiceNames() = 0;
};
OBX_INTERFACE_REF(XMultiServiceFactory)

class XServiceInfo : public XInterface {
  OBX_INTERFACE(XServiceInfo, XInterface)
  virtual kbu::OUString getImplementationName() = 0;
  virtual bool supportsService(const kbu::OUString& serviceName) = 0;
  virtual Sequence<kbu::OUString> getSupportedServiceNames() = 0;
};
OBX_INTERFACE_REF(XServiceInfo)

class XServiceFactoryRegistry : public XInterface {
  OBX_INTERFACE(XServiceFactoryRegistry, XInterface)
  // Registers (or replaces) the factory of a service name.
  virtual void registerFactory(const kbu::OUString& serviceName, const XSingleServiceFactoryRef& factory) = 0;
  virtual void revokeFactory(const kbu::OUString& serviceName) = 0;
};
OBX_INTERFACE_REF(XServiceFactoryRegistry)

class XRegistryKey : public XInterface {
  OBX_INTERFACE(XRegistryKey, XInterface)
  // The full name: "/" for the root, else "/a/b".
  virtual kbu::OUString getKeyName() = 0;
  // The key `relativeName` below this one (a leading "/" is optional),
  // created when absent.
  virtual obx::TRef<XRegistryKey> createKey(const kbu::OUString& relativeName) = 0;
  // The key below this one, or empty when it does not exist.
  virtual obx::TRef<XRegistryKey> openKey(const kbu::OUString& relativeName) = 0;
  // The full names of all keys below this one, in ascending order.
  virtual Sequence<kbu::OUString> getKeyNames() = 0;
};
OBX_INTERFACE_REF(XRegistryKey)

namespace obx {

XMultiServiceFactoryRef getProcessServiceManager();

using ServiceCreateFunction = XInterfaceRef (*)(const XMultiServiceFactoryRef& serviceManager);

// The factory also answers XServiceInfo with `implementationName` and
// `serviceNames`.
XSingleServiceFactoryRef createOneInstanceFactory(const XMultiServiceFactoryRef& serviceManager,
                                                  const kbu::OUString& implementationName,
                                                  ServiceCreateFunction create,
                                                  const Sequence<kbu::OUString>& serviceNames);

kbu::OUString makeServiceRegistryKey(const kbu::OUString& implementationName, const kbu::OUString& serviceName);

XRegistryKeyRef createMemoryRegistry();

}  // namespace obx
