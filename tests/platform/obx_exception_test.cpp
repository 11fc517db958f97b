// Exceptions thrown by pointer and caught by class, through reflections too.
#include <gtest/gtest.h>

#include <functional>

#include "obx/exceptions.h"
#include "obx/object.h"

namespace {

using kbu::OUString;
// Checks exceptions that travel as pointers: pyxThrow or throwCopy raises one, caught() takes it
// as a base-class pointer, and the test owns the result through a unique_ptr. The tests then ask
// for its class in two ways, by class info through pyxMatchException and by dynamic_cast.
// Reflections come in as a third route, which builds an exception from numbered fields and throws
// a copy of it.
OUString u(const char* s) { return OUString::createFromAscii(s); }

// Runs `f`, which must throw, and hands back what it threw.
template <class F>
std::unique_ptr<pyx::OBaseException> caught(F f) {
  // The handler names the base pointer type, and a thrown pointer to a derived class converts to
  // it, so one clause serves every exception class used here.
  try {
    f();
  } catch (pyx::OBaseException* e) {
    return pyxSalvageException(e);
  }
  // Reached when f returns normally. Null therefore means that nothing was thrown.
  return nullptr;
}

TEST(ObxException, ClassesMatchTheirBases) {
  // isA is a base the exception must match, and isNot is a class outside its line of bases.
  // DisposedException and ObxSystemException name each other as isNot: both match
  // RuntimeException, but neither matches its sibling.
  struct Case {
    const char* name;
    std::function<void()> raise;
    const pyx::OClassInfo* isA;
    const pyx::OClassInfo* isNot;
  };
  Case cases[] = {
      {"IllegalArgumentException", [] { pyxThrow(new IllegalArgumentException()); }, &Exception::classInfo(),
       &RuntimeException::classInfo()},
      {"UnknownPropertyException", [] { pyxThrow(new UnknownPropertyException()); }, &Exception::classInfo(),
       &IllegalArgumentException::classInfo()},
      {"IndexOutOfBoundsException", [] { pyxThrow(new IndexOutOfBoundsException(u("Index out of bounds"), {})); },
       &Exception::classInfo(), &RuntimeException::classInfo()},
      {"DisposedException", [] { pyxThrow(new DisposedException()); }, &RuntimeException::classInfo(),
       &ObxSystemException::classInfo()},
      {"ObxSystemException", [] { pyxThrow(new ObxSystemException()); }, &RuntimeException::classInfo(),
       &DisposedException::classInfo()},
      {"IncompatibleProtocolException", [] { pyxThrow(new IncompatibleProtocolException()); },
       &Exception::classInfo(), &ObxSystemException::classInfo()},
      {"WrappedTargetException", [] { pyxThrow(new WrappedTargetException()); }, &Exception::classInfo(),
       &RuntimeException::classInfo()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = caught(c.raise);
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->getClassInfo().getName(), c.name);
    EXPECT_TRUE(pyxMatchException(*c.isA, e.get()));
    EXPECT_TRUE(pyxMatchException(pyx::OBaseException::classInfo(), e.get()));
    EXPECT_FALSE(pyxMatchException(*c.isNot, e.get()));
    auto* ex = dynamic_cast<Exception*>(e.get());
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->getName(), u("com.zor.brix.vmp.") + u(c.name));
    EXPECT_EQ(ex->getReflection()->getTypeClass(), TypeClass::Exception);
    // clone() is called through the base pointer, so the check shows that the copy keeps the
    // derived class and is not cut down to the base.
    std::unique_ptr<pyx::OBaseException> copy(e->clone());
    EXPECT_STREQ(copy->getClassInfo().getName(), c.name);
  }
  // Each exception raised in the loop has been salvaged by now, so none may still count as
  // pending.
  EXPECT_EQ(pyx::pendingExceptionCount(), 0u);
}

TEST(ObxException, MessageContextAndWrappedTarget) {
  class Thing final : public ObxObject {};
  XInterfaceRef ctx(static_cast<ObxObject*>(new Thing));
  DisposedException gone;
  auto e = caught([&] {
    pyxThrow(new WrappedTargetException(u("PropertySetList died"), XInterfaceRef(),
                                        ExceptionBaseReflection::wrapException(gone)));
  });
  auto* w = dynamic_cast<WrappedTargetException*>(e.get());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Message, u("PropertySetList died"));
  EXPECT_FALSE(w->Context.is());
  // The wrapped value carries the reflection of the concrete class, not that of Exception.
  EXPECT_EQ(w->TargetException.getReflection(), DisposedException_getReflection());

  auto i = caught([&] { pyxThrow(new IllegalArgumentException(u("bad"), ctx)); });
  auto* ia = dynamic_cast<IllegalArgumentException*>(i.get());
  ASSERT_TRUE(ia);
  EXPECT_EQ(ia->Context, ctx);
  EXPECT_EQ(ia->what(), "bad");
}

TEST(ObxException, ReflectionDescribesAndThrowsACopy) {
  Reflection* r = WrappedTargetException_getReflection();
  EXPECT_EQ(r->getBaseType(), Exception_getReflection());
  // The setField calls below address fields by these positions: 0 is Message and 2 is
  // TargetException.
  ASSERT_EQ(r->getFieldCount(), 3);
  EXPECT_EQ(r->getFieldName(0), u("Message"));
  EXPECT_EQ(r->getFieldName(1), u("Context"));
  EXPECT_EQ(r->getFieldName(2), u("TargetException"));

  // Built generically from its fields, as a bridge would, then thrown.
  ObxAny value(nullptr, r);
  // getValue() gives a const pointer. The cast allows the fields to be filled in place, inside the
  // storage that value owns.
  void* mem = const_cast<void*>(value.getValue());
  r->setField(mem, 0, ObxAny::make(u("remote")));
  r->setField(mem, 2, ExceptionBaseReflection::wrapException(IndexOutOfBoundsException(u("Index out of bounds"), {})));
  auto e = caught([&] { r->throwCopy(value.getValue()); });
  // Must be fatal, because the static_cast below is valid only for this class.
  ASSERT_TRUE(pyxMatchException(WrappedTargetException::classInfo(), e.get()));
  auto* w = static_cast<WrappedTargetException*>(e.get());
  EXPECT_EQ(w->Message, u("remote"));
  IndexOutOfBoundsException inner;
  ASSERT_TRUE(w->TargetException.get(inner));
  EXPECT_EQ(inner.Message, u("Index out of bounds"));

  // A wrapped exception keeps its own class.
  ObxAny wrapped = ExceptionBaseReflection::wrapException(static_cast<const Exception&>(inner));
  // The argument's static type is Exception, so the reflection found here has to come from the
  // object's dynamic class.
  EXPECT_EQ(wrapped.getReflection(), IndexOutOfBoundsException_getReflection());

  // Only exception types throw.
  auto notThrowable = caught([] { INT32_getReflection()->throwCopy(nullptr); });
  EXPECT_TRUE(pyxMatchException(IllegalArgumentException::classInfo(), notThrowable.get()));
}

}  // namespace
