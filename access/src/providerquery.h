// CxProviderQuery<Q>: a live query of kind Q as the access provider hands it
// out. It holds a reference to its provider, so that the layers it reads and
// listens to outlive it, and it is built and destroyed while the container's
// lock is held shared: change notifications, which the container sends under
// its exclusive lock, never reach a query (or the query owned by it) that is
// partly built or partly destroyed, some kinds registering as listeners in
// their constructors.
//
// Both live in the first base class: the reference and the lock are taken
// before Q is built; the lock is released once the whole object is built,
// taken again before Q's destructor runs and released after it, before the
// reference goes.
#pragma once

#include <memory>
#include <utility>

#include "access/accessprovider.h"
#include "objectmodel/objectcontainer.h"
#include "pyx/object.h"

class CxProviderHold {
 protected:
  CxProviderHold(pyx::ORef<CxAccessProvider> provider, CxObjectContainer* container)
      : xProvider(std::move(provider)), pContainer(container) {
    LockContainer();
  }
  ~CxProviderHold() { UnlockContainer(); }

  void LockContainer() {
    if (pContainer) pLock = std::make_unique<CxObjectIterator>(*pContainer);
  }
  void UnlockContainer() { pLock.reset(); }

 private:
  pyx::ORef<CxAccessProvider> xProvider;
  CxObjectContainer* pContainer;            // not owned
  std::unique_ptr<CxObjectIterator> pLock;  // holds the container's lock shared
};

template <class Q>
class CxProviderQuery final : private CxProviderHold, public Q {
 public:
  template <class... Args>
  CxProviderQuery(pyx::ORef<CxAccessProvider> provider, CxObjectContainer* container, Args&&... args)
      : CxProviderHold(std::move(provider), container), Q(std::forward<Args>(args)...) {
    UnlockContainer();
  }
  ~CxProviderQuery() override { LockContainer(); }
};
