// Interface keys, typed references, queryInterface, getImplementation,
// weak references, aggregation and the component helper.
#include <gtest/gtest.h>


#include "obx/beans.h"
#include "obx/command.h"
#include "obx/container.h"
#include "obx/datetime.h"
#include "obx/servicemanager.h"
#include "obx/component.h"
#include "obx/declare.h"
#include "obx/exceptions.h"
#include "obx/lang.h"
#include "obx/weak.h"
#include "pyx/mutex.h"

namespace {

using kbu::OUString;
// Exercises the object model from the outside: small classes built on OImplHelper or
// OAggImplHelper are held by counted references and asked for interfaces by key. Tests often keep
// a raw pointer next to the reference, which alone owns the object, to read counts and state.
// Later tests follow lifetime further, through weak references, disposal with its listeners, and
// an inner object that shares its outer object's identity and count. The last one walks the
// reflections and checks that names, keys and class descriptions lead back to each other.
OUString u(const char* s) { return OUString::createFromAscii(s); }

// An object offering XPropertySetInfo (and through it nothing else).
class Info final : public obx::OImplHelper<ObxObject, XPropertySetInfo> {
 public:
  // deaths may be null, as it is for instances made by the class reflection. Otherwise the counter
  // must outlive the object, since the destructor writes to it.
  explicit Info(int* deaths = nullptr) : deaths_(deaths) {}
  ~Info() override {
    if (deaths_) ++*deaths_;
  }
  Sequence<Property> getProperties() override { return {}; }
  Property getPropertyByName(const OUString&) override { return {}; }
  bool hasPropertyByName(const OUString& n) override { return n == u("x"); }
  // Null asks which class this is, and the class's own reflection yields the object as an Info
  // pointer. Other reflections go up to ObxObject, which can answer for its own part. The result
  // is untyped, so the caller must cast it to the class it asked for.
  void* getImplementation(Reflection* r) override {
    if (!r) return classReflection();
    if (r == classReflection()) return this;
    return ObxObject::getImplementation(r);
  }
  static Reflection* classReflection() {
    // Built on first use and kept for the life of the process. Callers compare reflections by
    // address, so there must be just one.
    static Reflection* const r = new ClassReflection(u("Info"), [] {
      return XInterfaceRef(static_cast<XPropertySetInfo*>(new Info));
    });
    return r;
  }

 private:
  int* deaths_;
};

TEST(ObxGuid, TextFormAndRegistration) {
  ObxGuid g{0xE2281880, 0x33D6, 0x11D1, 0xAABE00A0, 0x249D5590};
  // The fourth word is split across the last hyphen: AABE00A0 gives AABE and 00A0, and the fifth
  // word follows directly, making AABE-00A0249D5590.
  EXPECT_EQ(g.toString(), u("E2281880-33D6-11D1-AABE-00A0249D5590"));
  ObxGuid back;
  ASSERT_TRUE(ObxGuid::fromString(u("e2281880-33d6-11d1-aabe-00a0249d5590"), back));
  EXPECT_EQ(back, g);
  // The bad forms are an empty text, a last group one digit short, a plus sign in place of a
  // hyphen, and a digit that is not hexadecimal.
  for (const char* bad : {"", "E2281880-33D6-11D1-AABE-00A0249D559", "E2281880+33D6-11D1-AABE-00A0249D5590",
                          "G2281880-33D6-11D1-AABE-00A0249D5590"})
    EXPECT_FALSE(ObxGuid::fromString(u(bad), back)) << bad;

  // back was also the output of the failed parses above, so equal keys here also show that a
  // failed parse leaves its output unchanged.
  Gwd a = Gwd::RegisterGuid(g), b = Gwd::RegisterGuid(back);
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a.isEmpty());
  EXPECT_TRUE(Gwd().isEmpty());
  EXPECT_FALSE(a == Gwd::RegisterGuid(ObxGuid{0xE2281881, 0x33D6, 0x11D1, 0xAABE00A0, 0x249D5590}));
}

TEST(ObxReference, QueryByKeyAndTypedReferences) {
  int deaths = 0;
  {
    Info* raw = new Info(&deaths);
    XInterfaceRef any(static_cast<XPropertySetInfo*>(raw));
    EXPECT_EQ(raw->getRefCount(), 1);

    XPropertySetInfoRef info(any.get(), obx::kQuery);
    ASSERT_TRUE(info.is());
    EXPECT_TRUE(info->hasPropertyByName(u("x")));
    EXPECT_EQ(raw->getRefCount(), 2);

    // Keys the object does not answer, and a null pointer, give empty references.
    EXPECT_FALSE(XPropertySetRef(any.get(), obx::kQuery).is());
    EXPECT_FALSE(XComponentRef(any.get(), obx::kQuery).is());
    EXPECT_FALSE(XPropertySetInfoRef(nullptr, obx::kQuery).is());

    // The XInterface key answers the identity, whichever part is asked.
    XInterfaceRef id1(info.get(), obx::kQuery), id2(any.get(), obx::kQuery);
    EXPECT_EQ(id1, id2);
    // The object has an XInterface part under ObxObject and another under XPropertySetInfo. The
    // cast through ObxObject picks the one that serves as identity.
    EXPECT_EQ(id1.get(), static_cast<XInterface*>(static_cast<ObxObject*>(raw)));

    // getImplementation with the class reflection finds the object.
    EXPECT_EQ(info->getImplementation(nullptr), Info::classReflection());
    EXPECT_EQ(info->getImplementation(Info::classReflection()), raw);
    // Info does not know this reflection itself, so its fallback to ObxObject::getImplementation
    // answers.
    EXPECT_EQ(info->getImplementation(ObxObject_getReflection()), static_cast<ObxObject*>(raw));
    EXPECT_EQ(info->getImplementation(XPropertySet_getReflection()), nullptr);
    EXPECT_EQ(deaths, 0);
  }
  // Leaving the block released the last reference, which destroyed the object exactly once.
  EXPECT_EQ(deaths, 1);

  // createInstance runs the factory given to ClassReflection, so this Info has no death counter.
  XInterfaceRef made = Info::classReflection()->createInstance();
  EXPECT_TRUE(XPropertySetInfoRef(made.get(), obx::kQuery).is());
}

// A derived interface answers its bases' keys with the same part.
TEST(ObxReference, DerivedInterfacesAnswerBaseKeys) {
  class Listener final : public obx::OImplHelper<ObxObject, XPropertyChangeListener> {
   public:
    void disposing(const EventObject&) override {}
    void propertyChange(const PropertyChangeEvent&) override {}
  };
  XPropertyChangeListenerRef l = new Listener;
  XEventListenerRef base(l.get(), obx::kQuery);
  ASSERT_TRUE(base.is());
  EXPECT_EQ(static_cast<XInterface*>(base.get()), static_cast<XInterface*>(l.get()));
  XEventListenerRef up = l;  // implicit upcast
  EXPECT_EQ(up, base);
  EXPECT_TRUE(XPropertyChangeListener_getReflection()->isInterfaceOf(XEventListener_getReflection()));
  EXPECT_TRUE(XPropertyChangeListener_getReflection()->isInterfaceOf(XInterface_getReflection()));
  // The relation runs one way, from the derived interface to its bases.
  EXPECT_FALSE(XEventListener_getReflection()->isInterfaceOf(XPropertyChangeListener_getReflection()));
}

TEST(ObxWeak, ReferenceEmptiesWhenObjectGoes) {
  class W final : public obx::OWeakObject {};
  // Declared outside the block so that it outlives both strong references.
  obx::WeakReference weak;
  {
    XInterfaceRef strong(static_cast<ObxObject*>(new W));
    weak = obx::WeakReference(strong);
    XInterfaceRef again = weak.get();
    EXPECT_EQ(again, strong);
    EXPECT_TRUE(weak.getAs<XWeak>().is());
  }
  EXPECT_FALSE(weak.get().is());
  // Objects without XWeak give an empty weak reference.
  XInterfaceRef plain(static_cast<XPropertySetInfo*>(new Info));
  // Info derives from ObxObject and not from OWeakObject, so it has no XWeak to offer.
  EXPECT_FALSE(obx::WeakReference(plain).get().is());
}

class Recorder final : public obx::OImplHelper<ObxObject, XEventListener> {
 public:
  void disposing(const EventObject& e) override {
    ++calls;
    // This is a counted reference, so a recorder keeps the event's source alive until the recorder
    // itself goes.
    source = e.Source;
  }
  int calls = 0;
  XInterfaceRef source;
};

// Reports disposal through pointers supplied by the test: how often disposing() ran, and what
// isInUse() said during the latest run. The mutex is passed by reference, so it and both targets
// are declared before the references that keep a Comp alive.
class Comp final : public obx::OAggImplHelper<obx::OComponentHelper, XPropertySetInfo> {
 public:
  Comp(pyx::OMutex& m, int* disposings, bool* inUseSeen)
      : OAggImplHelper(m), disposings_(disposings), inUseSeen_(inUseSeen) {}
  Sequence<Property> getProperties() override { return {}; }
  Property getPropertyByName(const OUString&) override { return {}; }
  bool hasPropertyByName(const OUString&) override { return false; }

 protected:
  void disposing() override {
    ++*disposings_;
    *inUseSeen_ = isInUse();
  }

 private:
  int* disposings_;
  bool* inUseSeen_;
};

TEST(ObxComponent, DisposeTellsListenersOnceAndLateListenersAtOnce) {
  pyx::OMutex m;
  int disposings = 0;
  // Starts as true, so the false expected later can only have been written by disposing().
  bool inUse = true;
  Comp* raw = new Comp(m, &disposings, &inUse);
  XComponentRef comp(static_cast<XComponent*>(raw));
  auto* rec = new Recorder;
  XEventListenerRef listener(rec);
  comp->addEventListener(listener);
  EXPECT_TRUE(raw->isInUse());

  comp->dispose();
  // The second call must change nothing: both counters below stay at 1.
  comp->dispose();
  EXPECT_EQ(rec->calls, 1);
  EXPECT_EQ(disposings, 1);
  EXPECT_FALSE(inUse);  // disposing() runs while the component is in dispose
  EXPECT_TRUE(raw->isDisposed());
  EXPECT_FALSE(raw->isInUse());
  // Events name the component by its identity, so the XComponent pointer is queried for XInterface
  // before comparing.
  EXPECT_EQ(rec->source, XInterfaceRef(comp.get(), obx::kQuery));

  auto* late = new Recorder;
  XEventListenerRef lateRef(late);
  comp->addEventListener(lateRef);
  // The component is already disposed, so addEventListener itself calls the listener.
  EXPECT_EQ(late->calls, 1);
}

TEST(ObxComponent, LastReleaseDisposesFirst) {
  pyx::OMutex m;
  int disposings = 0;
  bool inUse = true;
  auto* rec = new Recorder;
  XEventListenerRef listener(rec);
  {
    XComponentRef comp(static_cast<XComponent*>(new Comp(m, &disposings, &inUse)));
    comp->addEventListener(listener);
    XPropertySetInfoRef info(comp.get(), obx::kQuery);
    EXPECT_TRUE(info.is());
  }
  // Nothing called dispose() here. Releasing comp and info at the end of the block did it, and the
  // listener was still told.
  EXPECT_EQ(disposings, 1);
  EXPECT_EQ(rec->calls, 1);
  EXPECT_FALSE(inUse);
}

TEST(ObxComponent, AggregatedObjectDelegatesToOuter) {
  pyx::OMutex m;
  int disposings = 0;
  bool inUse = false;
  class Outer final : public obx::OImplHelper<ObxObject, XPropertyAccess> {
   public:
    explicit Outer(pyx::OMutex& m, int* d, bool* u) : inner_(new Comp(m, d, u)) {
      innerRef_ = static_cast<XAggregation*>(inner_);
      refCount_.fetch_add(1);  // the temporary reference below must not end us
      // The argument makes a temporary reference to this object. With the extra count it goes from
      // 1 to 2 and back to 1, while without it the drop to 0 would destroy an object still under
      // construction. The plain fetch_sub afterwards lowers the count without triggering
      // destruction.
      innerRef_->setDelegator(static_cast<XPropertyAccess*>(this));
      refCount_.fetch_sub(1);
    }
    ~Outer() override {
      // The link is cut before dispose(), so that nothing done during disposal is passed on to an
      // outer object already being destroyed. innerRef_ still holds the inner object at this
      // point.
      innerRef_->setDelegator(XInterfaceRef());
      static_cast<XComponent*>(inner_)->dispose();
    }
    bool queryInterface(const Gwd& k, XInterfaceRef& out) override {
      if (XPropertyAccess::queryChain(this, k, out)) return true;
      // queryAggregation asks the inner object about its own interfaces only. Its queryInterface
      // would hand the question back to this object and never end.
      if (innerRef_->queryAggregation(k, out)) return true;
      return ObxObject::queryInterface(k, out);
    }
    Sequence<PropertyValue> getPropertyValues() override { return {}; }
    void setPropertyValues(const Sequence<PropertyValue>&) override {}
    // inner_ gives typed access without owning. innerRef_ holds the reference that keeps the
    // object alive.
    Comp* inner_;
    XAggregationRef innerRef_;
  };
  Outer* outer = new Outer(m, &disposings, &inUse);
  XPropertyAccessRef o(outer);
  // Only o is counted, so the delegator link adds no count to the outer object. A counted link
  // would form a cycle and keep both objects alive.
  EXPECT_EQ(outer->getRefCount(), 1);
  // Asking the outer object for an interface of the inner one counts the outer.
  XPropertySetInfoRef info(o.get(), obx::kQuery);
  ASSERT_TRUE(info.is());
  EXPECT_EQ(outer->getRefCount(), 2);
  // The inner part's queryInterface answers the outer's interfaces too.
  EXPECT_TRUE(XPropertyAccessRef(info.get(), obx::kQuery).is());
  EXPECT_EQ(XInterfaceRef(info.get(), obx::kQuery), XInterfaceRef(o.get(), obx::kQuery));
  info.clear();
  o.clear();
  // Clearing o released the last count on the outer object, and its destructor disposed the inner
  // one.
  EXPECT_EQ(disposings, 1);
}

// Every platform type says all a bridge needs: resolvable field, parameter
// and result types, registered names and keys, and class descriptions.
TEST(ObxReflection, EveryPlatformTypeIsDescribedFully) {
  Reflection* interfaces[] = {
      XInterface_getReflection(), XIdlClass_getReflection(), XAdapter_getReflection(), XWeak_getReflection(),
      XEventListener_getReflection(), XComponent_getReflection(), XAggregation_getReflection(),
      XCloneable_getReflection(), XAssignable_getReflection(), XPropertySetInfo_getReflection(),
      XPropertyChangeListener_getReflection(), XVetoableChangeListener_getReflection(), XPropertySet_getReflection(),
      XPropertyAccess_getReflection(), XPropertyState_getReflection(), XElementAccess_getReflection(),
      XIndexAccess_getReflection(), XIndexFactoryContainer_getReflection(), XCommandExecutor_getReflection(),
      XSingleServiceFactory_getReflection(), XMultiServiceFactory_getReflection(), XServiceInfo_getReflection(),
      XServiceFactoryRegistry_getReflection(), XRegistryKey_getReflection()};
  for (Reflection* r : interfaces) {
    SCOPED_TRACE(r->getName().toUtf8());
    EXPECT_EQ(r->getTypeClass(), TypeClass::Interface);
    EXPECT_FALSE(r->getKey().isEmpty());
    // Lookups by key and by name must return the very same reflection object, not an equal one.
    EXPECT_EQ(Reflection::forKey(r->getKey()), r);
    EXPECT_EQ(Reflection::forName(r->getName()), r);
    EXPECT_TRUE(r->isInterfaceOf(XInterface_getReflection()));
    for (int32_t i = 0; i < r->getMethodCount(); ++i) {
      const MethodDescription* m = r->getMethod(i);
      // Types are obtained by calling a function, so the loop has to call each one to find out
      // whether it resolves.
      EXPECT_NE(m->returnType(), nullptr);
      for (const ParameterDescription& p : m->parameters) EXPECT_NE(p.type(), nullptr) << m->name.toUtf8();
    }
    EXPECT_EQ(r->getIdlClass()->getName(), r->getName());
  }
  EXPECT_EQ(XIndexFactoryContainer_getReflection()->getMethodCount(), 3);  // own operations only
  // Inherited operations are not in the count above. They are reached through the base interface.
  EXPECT_EQ(XIndexFactoryContainer_getReflection()->getBaseInterface(), XIndexAccess_getReflection());

  Reflection* compounds[] = {
      Exception_getReflection(), IllegalArgumentException_getReflection(), UnknownPropertyException_getReflection(),
      IndexOutOfBoundsException_getReflection(), WrappedTargetException_getReflection(),
      IncompatibleProtocolException_getReflection(), RuntimeException_getReflection(),
      DisposedException_getReflection(), ObxSystemException_getReflection(), EventObject_getReflection(),
      Property_getReflection(), PropertyValue_getReflection(), PropertyChangeEvent_getReflection(),
      ObxGuid_getReflection(), Date_getReflection(), Time_getReflection(), DateTime_getReflection()};
  for (Reflection* r : compounds) {
    SCOPED_TRACE(r->getName().toUtf8());
    EXPECT_EQ(Reflection::forName(r->getName()), r);
    EXPECT_GT(r->getFieldCount(), 0);
    for (int32_t i = 0; i < r->getFieldCount(); ++i) EXPECT_NE(r->getFieldType(i), nullptr);
    XIdlClassRef c = r->getIdlClass();
    // Types without a base skip this check. For the others, the base's class must come first among
    // the superclasses.
    if (Reflection* base = r->getBaseType()) {
      EXPECT_EQ(c->getSuperclasses()[0], base->getIdlClass());
    }
  }
  EXPECT_EQ(PropertyState_getReflection()->getEnumCount(), 3);
  EXPECT_EQ(obx::reflectionOf(XPropertySet_getReflection()->getIdlClass()), XPropertySet_getReflection());

  XIdlClassRef standard = obx::createStandardClass(u("CxPropertySet"), obx::OComponentHelper::staticGetIdlClass(),
                                                   {XCloneable_getReflection(), XPropertySet_getReflection()});
  EXPECT_EQ(standard->getTypeClass(), TypeClass::Class);
  ASSERT_EQ(standard->getInterfaces().getLength(), 2);
  // Interfaces keep the order in which they were passed, so index 1 is XPropertySet.
  EXPECT_EQ(standard->getInterfaces()[1], XPropertySet_getReflection()->getIdlClass());
  // Two steps up: from the new class to the one of OComponentHelper, and from there to the one of
  // ObxObject.
  EXPECT_EQ(standard->getSuperclasses()[0]->getSuperclasses()[0], ObxObject::getObxObjectIdlClass());
  // A class made by createStandardClass has no reflection behind it, unlike the interface class
  // above, which maps back to its own.
  EXPECT_EQ(obx::reflectionOf(standard), nullptr);
}

}  // namespace
