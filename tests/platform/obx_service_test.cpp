// The process service manager, one-instance factories and registry keys.
#include <gtest/gtest.h>

#include "obx/exceptions.h"
#include "obx/lang.h"
#include "obx/object.h"
#include "obx/servicemanager.h"

namespace {

using kbu::OUString;
OUString u(const char* s) { return OUString::createFromAscii(s); }

// Counts the services really made. It and gAnswerEmpty are shared with createService, so the test
// sets both before it uses them.
int gCreated = 0;
bool gAnswerEmpty = false;

class Service final : public obx::OImplHelper<ObxObject, XCloneable> {
 public:
  XCloneableRef createClone() override { return this; }
};

XInterfaceRef createService(const XMultiServiceFactoryRef& smgr) {
  EXPECT_TRUE(smgr.is());
  // Returns before the counter is raised, so an empty answer does not count as a creation.
  if (gAnswerEmpty) return XInterfaceRef();
  ++gCreated;
  return static_cast<XCloneable*>(new Service);
}

// The process service manager itself, queried for its registration interface; what is registered
// here is visible to createInstance.
XServiceFactoryRegistryRef registry() {
  return XServiceFactoryRegistryRef(obx::getProcessServiceManager().get(), obx::kQuery);
}

TEST(ObxServiceManager, CreatesByNameFromRegisteredFactories) {
  XMultiServiceFactoryRef smgr = obx::getProcessServiceManager();
  ASSERT_TRUE(smgr.is());
  EXPECT_EQ(smgr, obx::getProcessServiceManager());
  ASSERT_TRUE(registry().is());

  const OUString name = u("com.zor.brix.test.Service");
  EXPECT_FALSE(smgr->createInstance(name).is());  // unknown: empty, no exception

  gCreated = 0;
  gAnswerEmpty = true;
  // The factory carries two names: V1 is the implementation name, while name is the service it
  // supports and the one it is registered under.
  XSingleServiceFactoryRef factory =
      obx::createOneInstanceFactory(smgr, u("com.zor.brix.test.Service.V1"), &createService, Sequence<OUString>{name});
  registry()->registerFactory(name, factory);
  EXPECT_FALSE(smgr->createInstance(name).is());  // an empty answer is not kept
  gAnswerEmpty = false;

  XInterfaceRef first = smgr->createInstance(name);
  XInterfaceRef second = smgr->createInstance(name);
  ASSERT_TRUE(first.is());
  EXPECT_EQ(first, second);
  // Asking the factory directly gives the object that the manager gave, and gCreated stays at 1
  // over all three requests.
  EXPECT_EQ(factory->createInstance(), first);
  EXPECT_EQ(gCreated, 1);
  EXPECT_TRUE(XCloneableRef(first.get(), obx::kQuery).is());

  XServiceInfoRef info(factory.get(), obx::kQuery);
  ASSERT_TRUE(info.is());
  EXPECT_EQ(info->getImplementationName(), u("com.zor.brix.test.Service.V1"));
  EXPECT_TRUE(info->supportsService(name));
  // Differs only in the lower-case s, so service names are compared with case.
  EXPECT_FALSE(info->supportsService(u("com.zor.brix.test.service")));

  Sequence<OUString> names = smgr->getAvailableServiceNames();
  EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());

  // The manager belongs to the whole process, so the registration is taken back and does not
  // linger for later tests.
  registry()->revokeFactory(name);
  EXPECT_FALSE(smgr->createInstance(name).is());
}

TEST(ObxServiceManager, RegistryKeysOfServices) {
  // The key is a slash, the implementation name, /VMP/SERVICES/ and the service name.
  const OUString key = obx::makeServiceRegistryKey(u("com.zor.brix.schedule.ScheduleServerOptions.V10"),
                                                   u("com.zor.brix.schedule.ScheduleServerOptions"));
  EXPECT_EQ(key, u("/com.zor.brix.schedule.ScheduleServerOptions.V10/VMP/SERVICES/"
                   "com.zor.brix.schedule.ScheduleServerOptions"));

  XRegistryKeyRef root = obx::createMemoryRegistry();
  EXPECT_EQ(root->getKeyName(), u("/"));
  // Creates a deep path in one call. Its intermediate steps are not listed by getKeyNames, which
  // is why the root reports three names below and not more.
  XRegistryKeyRef k = root->createKey(key);
  EXPECT_EQ(k->getKeyName(), key);
  EXPECT_TRUE(root->openKey(key).is());
  EXPECT_FALSE(root->openKey(u("/missing")).is());
  // Names without a leading slash are relative to the key they are created on: a becomes /a, and b
  // below it becomes /a/b.
  XRegistryKeyRef sub = root->createKey(u("a"));
  sub->createKey(u("b"));
  Sequence<OUString> below = root->getKeyNames();
  ASSERT_EQ(below.getLength(), 3);
  EXPECT_EQ(below[0], u("/a"));  // ascending code units
  EXPECT_EQ(below[1], u("/a/b"));
  EXPECT_EQ(below[2], key);
  // Only names below the key are listed, so /a reports /a/b but not itself.
  EXPECT_EQ(sub->getKeyNames().getLength(), 1);
}

}  // namespace
