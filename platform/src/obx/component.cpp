/*
 * Gives objects aggregation and a dispose life cycle. While a delegator is set, counting and
 * interface queries go to it, and queryAggregation answers for the part itself. A component's
 * state flags change under its mutex, but listeners and the disposing() hook run with the lock
 * released, so they can call back into it. Losing the last reference before disposal triggers
 * dispose() first.
 */
#include "obx/component.h"

#include "obx/idlclass.h"
#include "pyx/exception.h"

namespace obx {

void OWeakAggObject::acquire() {
  if (XInterface* d = delegator())
    d->acquire();
  else
    OWeakObject::acquire();
}

void OWeakAggObject::release() {
  if (XInterface* d = delegator())
    d->release();
  else
    OWeakObject::release();
}

bool OWeakAggObject::queryInterface(const Gwd& key, XInterfaceRef& out) {
  if (XInterface* d = delegator()) return d->queryInterface(key, out);
  return queryAggregation(key, out);
}

void OWeakAggObject::setDelegator(const XInterfaceRef& delegator) {
  // Stores a plain pointer and takes no reference, so the delegator must outlive this setting or
  // clear it.
  delegator_.store(delegator.get(), std::memory_order_release);
}

bool OWeakAggObject::queryAggregation(const Gwd& key, XInterfaceRef& out) {
  if (XAggregation::queryChain(this, key, out)) return true;
  return OWeakObject::queryInterface(key, out);
}

void OComponentHelper::release() {
  if (XInterface* d = delegator()) {
    d->release();
    return;
  }
  ObxObject::release();
}

void OComponentHelper::onLastRelease() {
  bool mustDispose;
  {
    pyx::OGuard lock(mutex_);
    mustDispose = !disposed_ && !inDispose_;
    if (mustDispose) destroying_ = true;
  }
  if (!mustDispose) {
    // Already disposed, so nothing is left to announce and the base class finishes the release.
    OWeakObject::onLastRelease();
    return;
  }
  // No weak reference may revive the object from here on; then hold it alive
  // while it disposes itself. The release below ends it (unless a listener
  // kept a reference, in which case its own release will).
  disposeWeakConnectionPoint();
  // The count has just reached 0. Without this extra reference, the temporary ones taken in
  // dispose() would bring it back to 0 and enter this method again.
  refCount_.fetch_add(1, std::memory_order_relaxed);
  try {
    dispose();
  } catch (pyx::OBaseException* e) {
    pyxSalvageException(e);
  }
  ObxObject::release();
}

bool OComponentHelper::queryAggregation(const Gwd& key, XInterfaceRef& out) {
  if (XComponent::queryChain(this, key, out)) return true;
  return OWeakAggObject::queryAggregation(key, out);
}

void OComponentHelper::dispose() {
  XInterfaceRef source;  // the identity, which is the delegator's when aggregated
  queryInterface(XInterface::staticKey(), source);
  {
    pyx::OGuard lock(mutex_);
    // A repeated or nested call returns at once, even if the first is still running on another
    // thread.
    if (disposed_ || inDispose_) return;
    inDispose_ = true;
  }
  EventObject event;
  event.Source = source;
  try {
    eventListeners_.disposeAndClear(event);
    disposing();
  } catch (...) {
    pyx::OGuard lock(mutex_);
    inDispose_ = false;
    // A failed disposal still counts as done, so it is not run again.
    disposed_ = true;
    throw;
  }
  pyx::OGuard lock(mutex_);
  inDispose_ = false;
  disposed_ = true;
}

void OComponentHelper::addEventListener(const XEventListenerRef& listener) {
  {
    pyx::OGuard lock(mutex_);
    if (!disposed_ && !inDispose_) {
      eventListeners_.addInterface(listener);
      return;
    }
  }
  // A listener that arrives too late is told at once, because storing it now could leave it
  // without a notification.
  if (listener.is()) {
    EventObject event;
    queryInterface(XInterface::staticKey(), event.Source);
    listener->disposing(event);
  }
}

void OComponentHelper::removeEventListener(const XEventListenerRef& listener) {
  eventListeners_.removeInterface(listener);
}

bool OComponentHelper::isDisposed() {
  pyx::OGuard lock(mutex_);
  return disposed_;
}

bool OComponentHelper::isInDispose() {
  pyx::OGuard lock(mutex_);
  return inDispose_;
}

bool OComponentHelper::isInUse() {
  pyx::OGuard lock(mutex_);
  return !disposed_ && !inDispose_ && !destroying_;
}

XIdlClassRef OComponentHelper::staticGetIdlClass() {
  // Allocated and never deleted, so the class reference stays valid during static destruction.
  static const XIdlClassRef* const c = new XIdlClassRef(createStandardClass(
      kbu::OUString::createFromAscii("OComponentHelper"), ObxObject::getObxObjectIdlClass(), {XComponent_getReflection()}));
  return *c;
}

}  // namespace obx
