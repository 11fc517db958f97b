#include "obx/listeners.h"

#include <algorithm>

#include "pyx/exception.h"

namespace obx {

namespace {
const OInterfaceContainerHelper::Snapshot& emptyList() {
  static const OInterfaceContainerHelper::Snapshot* const e =
      new OInterfaceContainerHelper::Snapshot(std::make_shared<const std::vector<XInterfaceRef>>());
  return *e;
}
}  // namespace

OInterfaceContainerHelper::Snapshot OInterfaceContainerHelper::snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return list_ ? list_ : emptyList();
}

int32_t OInterfaceContainerHelper::addInterface(const XInterfaceRef& listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto fresh = list_ ? std::make_shared<std::vector<XInterfaceRef>>(*list_) : std::make_shared<std::vector<XInterfaceRef>>();
  if (listener.is()) fresh->push_back(listener);
  list_ = std::move(fresh);
  return static_cast<int32_t>(list_->size());
}

int32_t OInterfaceContainerHelper::removeInterface(const XInterfaceRef& listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!list_) return 0;
  auto it = std::find(list_->begin(), list_->end(), listener);
  if (it != list_->end()) {
    auto fresh = std::make_shared<std::vector<XInterfaceRef>>(*list_);
    fresh->erase(fresh->begin() + (it - list_->begin()));
    list_ = std::move(fresh);
  }
  return static_cast<int32_t>(list_->size());
}

int32_t OInterfaceContainerHelper::getLength() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return list_ ? static_cast<int32_t>(list_->size()) : 0;
}

Sequence<XInterfaceRef> OInterfaceContainerHelper::getElements() const {
  Snapshot s = snapshot();
  return Sequence<XInterfaceRef>(s->data(), static_cast<int32_t>(s->size()));
}

void OInterfaceContainerHelper::clear() {
  Snapshot old;  // released outside the lock: listeners may die here
  std::lock_guard<std::mutex> lock(mutex_);
  old = std::move(list_);
}

void OInterfaceContainerHelper::disposeAndClear(const EventObject& event) {
  Snapshot old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    old = std::move(list_);
  }
  if (!old) return;
  for (const XInterfaceRef& x : *old) {
    XEventListenerRef listener(x.get(), kQuery);
    if (!listener.is()) continue;
    try {
      listener->disposing(event);
    } catch (pyx::OBaseException* e) {
      pyxSalvageException(e);  // a listener that fails does not stop the others
    }
  }
}

}  // namespace obx

void PropertyListenerContainer::addInterface(const kbu::OUString& name, const XInterfaceRef& listener) {
  obx::OInterfaceContainerHelper* c;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& slot = byName_[name];
    if (!slot) slot = std::make_unique<obx::OInterfaceContainerHelper>();
    c = slot.get();
  }
  c->addInterface(listener);
}

void PropertyListenerContainer::removeInterface(const kbu::OUString& name, const XInterfaceRef& listener) {
  if (obx::OInterfaceContainerHelper* c = getContainer(name)) c->removeInterface(listener);
}

obx::OInterfaceContainerHelper* PropertyListenerContainer::getContainer(const kbu::OUString& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

void PropertyListenerContainer::disposeAndClear(const EventObject& event) {
  std::vector<obx::OInterfaceContainerHelper*> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [name, c] : byName_) all.push_back(c.get());
  }
  for (obx::OInterfaceContainerHelper* c : all) c->disposeAndClear(event);
}
