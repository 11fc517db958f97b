// Listener containers: order, changes from inside callbacks, per-name lists.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "obx/beans.h"
#include "obx/listeners.h"
#include "obx/object.h"
#include "obx_test_util.h"

namespace {

using kbu::OUString;
OUString u(const char* s) { return OUString::createFromAscii(s); }

class Listener final : public obx::OImplHelper<ObxObject, XPropertyChangeListener> {
 public:
  Listener(int id, std::vector<int>* log) : id_(id), log_(log) {}
  void disposing(const EventObject&) override { log_->push_back(-id_); }
  void propertyChange(const PropertyChangeEvent&) override {
    log_->push_back(id_);
    if (onCall) onCall();
  }
  std::function<void()> onCall;

 private:
  int id_;
  std::vector<int>* log_;
};

// Calls every listener of `c` once, as the property set does.
void fire(const obx::OInterfaceContainerHelper& c) {
  ListenerIterator it(c);
  while (it.hasMoreElements()) it.nextAs<XPropertyChangeListener>()->propertyChange(PropertyChangeEvent());
}

TEST(ObxListeners, RegistrationOrderAndChangesDuringACallback) {
  std::vector<int> log;
  obx::OInterfaceContainerHelper c;
  Listener* a = new Listener(1, &log);
  Listener* b = new Listener(2, &log);
  Listener* d = new Listener(3, &log);
  XPropertyChangeListenerRef ra(a), rb(b), rd(d);
  c.addInterface(ra);
  c.addInterface(rb);
  c.addInterface(rd);
  c.addInterface(XInterfaceRef());  // ignored
  EXPECT_EQ(c.getLength(), 3);

  // The first listener removes itself and the third, and adds itself again:
  // this pass still reaches everyone once; the next sees the new list.
  bool done = false;
  a->onCall = [&] {
    if (std::exchange(done, true)) return;
    c.removeInterface(ra);
    c.removeInterface(rd);
    c.addInterface(ra);
  };
  fire(c);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  log.clear();
  fire(c);
  EXPECT_EQ(log, (std::vector<int>{2, 1}));

  // Duplicates are kept; remove takes the first entry.
  c.addInterface(rb);
  EXPECT_EQ(c.removeInterface(rb), 2);
  log.clear();
  fire(c);
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  EXPECT_EQ(c.removeInterface(rd), 2);  // not there: nothing changes

  log.clear();
  c.disposeAndClear(EventObject());
  EXPECT_EQ(log, (std::vector<int>{-1, -2}));
  EXPECT_EQ(c.getLength(), 0);
}

TEST(ObxListeners, PropertyListenersPerName) {
  std::vector<int> log;
  PropertyListenerContainer c;
  XPropertyChangeListenerRef a = new Listener(1, &log), b = new Listener(2, &log);
  EXPECT_EQ(c.getContainer(u("Summary")), nullptr);
  c.addInterface(u("Summary"), a);
  c.addInterface(OUString(), b);
  c.addInterface(u("Location"), b);
  ASSERT_NE(c.getContainer(u("Summary")), nullptr);
  fire(*c.getContainer(u("Summary")));
  fire(*c.getContainer(OUString()));
  EXPECT_EQ(log, (std::vector<int>{1, 2}));

  c.removeInterface(u("Summary"), a);
  c.removeInterface(u("Nothing"), a);
  EXPECT_EQ(c.getContainer(u("Summary"))->getLength(), 0);
  log.clear();
  c.disposeAndClear(EventObject());
  EXPECT_EQ(log, (std::vector<int>{-2, -2}));
}

}  // namespace
