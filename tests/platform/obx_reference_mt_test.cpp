// The component model under threads: reference counts, weak references racing
// with the last release, listener lists changing while they are walked, and
// first creation through shared factories and registries.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "obx/beans.h"
#include "obx/listeners.h"
#include "obx/object.h"
#include "obx/servicemanager.h"
#include "obx/weak.h"

namespace {

using kbu::OUString;

constexpr int kThreads = 8;

// A listener that supports weak references and reports its destruction. magic_ keeps its value
// until the destructor clears it, which lets calls and readers check that they met a living
// object.
class Counted final : public obx::OImplHelper<obx::OWeakObject, XPropertyChangeListener> {
 public:
  // The counter is borrowed, not owned, so it must outlive each Counted that points to it.
  explicit Counted(std::atomic<int>* deaths) : deaths_(deaths) {}
  ~Counted() override {
    magic_ = 0;
    deaths_->fetch_add(1);
  }
  bool queryInterface(const Gwd& key, XInterfaceRef& out) override {
    // The listener's own interface chain is tried first; whatever it does not know is left to
    // OWeakObject.
    if (XPropertyChangeListener::queryChain(this, key, out)) return true;
    return OWeakObject::queryInterface(key, out);
  }
  void disposing(const EventObject&) override {}
  void propertyChange(const PropertyChangeEvent&) override {
    EXPECT_EQ(magic_, 0x5EED);
    // Relaxed order is enough for a tally that guards no other data.
    calls_.fetch_add(1, std::memory_order_relaxed);
  }
  bool alive() const { return magic_ == 0x5EED; }

 private:
  std::atomic<int>* deaths_;
  int magic_ = 0x5EED;
  std::atomic<int> calls_{0};
};

// Calls body with 0 to n - 1, each on its own thread, and joins them all before returning. Callers
// may therefore capture locals by reference.
void runThreads(int n, const std::function<void(int)>& body) {
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i) threads.emplace_back(body, i);
  for (auto& t : threads) t.join();
}

TEST(ObxThreads, ReferenceCountsAcrossThreads) {
  std::atomic<int> deaths{0};
  Counted* raw = new Counted(&deaths);
  XPropertyChangeListenerRef shared(raw);
  runThreads(kThreads, [&](int) {
    for (int i = 0; i < 20000; ++i) {
      // Each pass takes three references by different routes, a copy and two queries, and drops
      // them at the end of the block. A lost or doubled count would show in the final count of 1.
      XPropertyChangeListenerRef copy = shared;
      XInterfaceRef queried(copy.get(), obx::kQuery);
      XEventListenerRef base(queried.get(), obx::kQuery);
      ASSERT_TRUE(base.is());
    }
  });
  // raw may be used only while shared still holds the object; after the clear below, only the
  // outside counter is read.
  EXPECT_EQ(raw->getRefCount(), 1);
  EXPECT_EQ(deaths.load(), 0);
  shared.clear();
  EXPECT_EQ(deaths.load(), 1);
}

TEST(ObxThreads, WeakReferenceRacesWithLastRelease) {
  std::atomic<int> deaths{0};
  constexpr int kRounds = 500;
  for (int round = 0; round < kRounds; ++round) {
    XInterfaceRef strong(static_cast<XPropertyChangeListener*>(new Counted(&deaths)));
    obx::WeakReference weak(strong);
    // Holds the releaser back until the reader has started, so that the last release falls close
    // to the reader's first lookups.
    std::atomic<bool> go{false};
    std::thread releaser([&] {
      while (!go.load()) {
      }
      strong.clear();
    });
    std::thread reader([&] {
      go.store(true);
      for (;;) {
        // A lookup must give either a full reference to a living object or nothing. got ends with
        // each pass; if it lived longer, the reader itself would keep the object alive and the
        // loop would not end.
        XPropertyChangeListenerRef got = weak.getAs<XPropertyChangeListener>();
        if (!got.is()) break;
        EXPECT_TRUE(static_cast<Counted*>(got.get())->alive());
      }
    });
    releaser.join();
    reader.join();
    EXPECT_FALSE(weak.get().is());
  }
  // Whichever thread drops the last reference destroys the object, but exactly once per round.
  EXPECT_EQ(deaths.load(), kRounds);
}

TEST(ObxThreads, ListenersChangeWhileWalked) {
  std::atomic<int> deaths{0};
  obx::OInterfaceContainerHelper container;
  std::vector<XPropertyChangeListenerRef> pool;
  for (int i = 0; i < 16; ++i) pool.emplace_back(new Counted(&deaths));
  std::atomic<bool> stop{false};
  std::thread changer([&] {
    for (int i = 0; i < 20000; ++i) {
      const auto& l = pool[static_cast<size_t>(i) % pool.size()];
      // Two steps of three add and the third removes. As 16 and 3 share no factor, each listener
      // meets both: pool[2] is removed at i = 2 and added at i = 18.
      if (i % 3 == 2)
        container.removeInterface(l);
      else
        container.addInterface(l);
    }
    stop.store(true);
  });
  runThreads(kThreads - 1, [&](int) {
    while (!stop.load()) {
      ListenerIterator it(container);
      while (it.hasMoreElements()) it.nextAs<XPropertyChangeListener>()->propertyChange(PropertyChangeEvent());
    }
  });
  changer.join();
  // Both the container and the pool hold references, so all 16 listeners are gone only after both
  // are emptied.
  container.clear();
  pool.clear();
  EXPECT_EQ(deaths.load(), 16);
}

std::atomic<int> gMade{0};

class Single final : public ObxObject {};

XInterfaceRef makeSingle(const XMultiServiceFactoryRef&) {
  gMade.fetch_add(1);
  // Gives other threads a chance to ask the factory while the first object is still being made.
  std::this_thread::yield();
  return static_cast<ObxObject*>(new Single);
}

TEST(ObxThreads, OneInstanceFactoryMakesOneObject) {
  XSingleServiceFactoryRef factory = obx::createOneInstanceFactory(
      obx::getProcessServiceManager(), OUString::createFromAscii("Single"), &makeSingle, Sequence<OUString>());
  std::vector<XInterfaceRef> got(kThreads);
  // Each thread writes only its own slot, so the vector needs no lock.
  runThreads(kThreads, [&](int i) { got[static_cast<size_t>(i)] = factory->createInstance(); });
  for (const auto& g : got) EXPECT_EQ(g, got[0]);
  EXPECT_EQ(gMade.load(), 1);
}

TEST(ObxThreads, KeysAndReflectionsAreMadeOnce) {
  std::vector<Gwd> keys(kThreads);
  std::vector<Reflection*> seqs(kThreads);
  std::vector<XIdlClassRef> classes(kThreads);
  runThreads(kThreads, [&](int i) {
    // All threads register the same guid, and the resulting keys must compare equal whichever
    // thread came first.
    keys[static_cast<size_t>(i)] = Gwd::RegisterGuid(ObxGuid{0x12345678, 0x1, 0x2, 0x3, 0x4});
    seqs[static_cast<size_t>(i)] = obx::typeOf<Sequence<Sequence<PropertyChangeEvent>>>();
    classes[static_cast<size_t>(i)] = PropertyChangeEvent_getReflection()->getIdlClass();
  });
  for (int i = 1; i < kThreads; ++i) {
    EXPECT_EQ(keys[static_cast<size_t>(i)], keys[0]);
    EXPECT_EQ(seqs[static_cast<size_t>(i)], seqs[0]);
    EXPECT_EQ(classes[static_cast<size_t>(i)], classes[0]);
  }
}

}  // namespace
