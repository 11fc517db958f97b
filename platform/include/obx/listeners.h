// Listener containers.
//
// obx::OInterfaceContainerHelper keeps listeners in registration order.
// Adding and removing replace the list (copy on write), so an iteration
// (ListenerIterator) walks the list as it was when the iteration began:
// listeners may add or remove listeners, themselves included, from inside a
// callback; each listener of that snapshot is called exactly once, and
// changes apply from the next iteration on. An empty reference is never
// added. The same listener may be added twice; remove takes away its first
// entry. Listeners are compared by the pointer they were added with, so add
// and remove through the same reference type.
//
// PropertyListenerContainer keeps one such container per property name (the
// empty name standing for all properties).
//
// Thread safety: all operations may be called from any thread; each container
// guards its list with its own lock, held only while the list is swapped.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "obx/lang.h"
#include "obx/sequence.h"
#include "obx/xinterface.h"

namespace obx {

class OInterfaceContainerHelper {
 public:
  using Snapshot = std::shared_ptr<const std::vector<XInterfaceRef>>;

  OInterfaceContainerHelper() = default;
  OInterfaceContainerHelper(const OInterfaceContainerHelper&) = delete;
  OInterfaceContainerHelper& operator=(const OInterfaceContainerHelper&) = delete;

  // Both answer the number of entries afterwards.
  int32_t addInterface(const XInterfaceRef& listener);
  int32_t removeInterface(const XInterfaceRef& listener);
  int32_t getLength() const;
  Sequence<XInterfaceRef> getElements() const;
  void clear();
  // Empties the container, then tells each former listener that offers
  // XEventListener `disposing(event)`; exceptions of listeners are dropped.
  void disposeAndClear(const EventObject& event);
  // The current list; never null.
  Snapshot snapshot() const;

 private:
  mutable std::mutex mutex_;  // guards list_
  Snapshot list_;
};

}  // namespace obx

class ListenerIterator {
 public:
  explicit ListenerIterator(const obx::OInterfaceContainerHelper& container) : list_(container.snapshot()) {}

  bool hasMoreElements() const { return pos_ < list_->size(); }
  // REQUIRES: hasMoreElements().
  XInterfaceRef next() { return (*list_)[pos_++]; }
  // The next listener as the interface it was added as; the iterator keeps it
  // alive. REQUIRES: hasMoreElements(), and the listener was added as an I.
  template <class I>
  I* nextAs() {
    return static_cast<I*>((*list_)[pos_++].get());
  }

 private:
  obx::OInterfaceContainerHelper::Snapshot list_;
  size_t pos_ = 0;
};

class PropertyListenerContainer {
 public:
  PropertyListenerContainer() = default;
  PropertyListenerContainer(const PropertyListenerContainer&) = delete;
  PropertyListenerContainer& operator=(const PropertyListenerContainer&) = delete;

  void addInterface(const kbu::OUString& name, const XInterfaceRef& listener);
  void removeInterface(const kbu::OUString& name, const XInterfaceRef& listener);
  // The listeners of a name; null when none was ever added under it. The
  // container lives as long as this object.
  obx::OInterfaceContainerHelper* getContainer(const kbu::OUString& name) const;
  // disposeAndClear on every name's container.
  void disposeAndClear(const EventObject& event);

 private:
  mutable std::mutex mutex_;  // guards the map (not the containers' lists)
  std::unordered_map<kbu::OUString, std::unique_ptr<obx::OInterfaceContainerHelper>> byName_;
};
