// A call and its values carried through bytes by reflections alone. The test
// interface below is only declared (OBX_INTERFACE, OBX_IMPLEMENT_INTERFACE);
// nothing is written to marshal it.
#include <gtest/gtest.h>

#include "obx/beans.h"
#include "obx/declare.h"
#include "obx/exceptions.h"
#include "obx/object.h"
#include "obx_test_util.h"
#include "obx_wire.h"

using kbu::OUString;

// The numbers leave a gap on purpose of testing: 3 fits int32_t but is not declared, and a later
// test relies on reading such a value being refused.
enum LoopColor : int32_t { LoopColor_RED = 0, LoopColor_GREEN = 1, LoopColor_BLUE = 7 };
OBX_DECLARE_TYPE(LoopColor)

struct LoopRecord {
  // The members cover a string, a number, an enum, a sequence of structs, an untyped value and an
  // interface, so one echo call exercises them all together.
  OUString Name;
  int16_t Count = 0;
  LoopColor Color = LoopColor_RED;
  Sequence<PropertyValue> Values;
  ObxAny Extra;
  XPropertySetInfoRef Info;
};
OBX_DECLARE_TYPE(LoopRecord)

class XLoopback : public XInterface {
  OBX_INTERFACE(XLoopback, XInterface)
  virtual int32_t add(int32_t a, int32_t b) = 0;
  virtual LoopRecord echo(const LoopRecord& record) = 0;
  // The non-const reference makes list an in-out parameter; the const reference makes text an
  // input only.
  virtual void append(const OUString& text, Sequence<OUString>& list) = 0;
  virtual unsigned char mix(double d, char16_t c, uint16_t u16, uint32_t u32, bool b, unsigned char flag) = 0;
  virtual XPropertySetInfoRef info() = 0;
  virtual void fail(int32_t how) = 0;
  virtual ObxAny pass(const ObxAny& value) = 0;
};
OBX_INTERFACE_REF(XLoopback)

Reflection* LoopColor_getReflection() {
  // The function-local static is built on the first call and shared afterwards, so callers can
  // compare reflections by pointer.
  static Reflection* const r = obx::buildEnum<LoopColor>(
      "com.zor.brix.test.LoopColor", {{"RED", LoopColor_RED}, {"GREEN", LoopColor_GREEN}, {"BLUE", LoopColor_BLUE}});
  return r;
}

Reflection* LoopRecord_getReflection() {
  // Fields are registered by hand through member pointers, so a member added to LoopRecord needs
  // its own field entry here.
  static Reflection* const r = obx::StructBuilder<LoopRecord>("com.zor.brix.test.LoopRecord")
                                   .field("Name", &LoopRecord::Name)
                                   .field("Count", &LoopRecord::Count)
                                   .field("Color", &LoopRecord::Color)
                                   .field("Values", &LoopRecord::Values)
                                   .field("Extra", &LoopRecord::Extra)
                                   .field("Info", &LoopRecord::Info)
                                   .build();
  return r;
}

// The order of the OBX_METHOD entries sets the operation numbers: add is 0, echo 1, append 2, mix
// 3, info 4, fail 5 and pass 6. The tests call by these numbers, so reordering the entries
// redirects their calls.
OBX_IMPLEMENT_INTERFACE(XLoopback, "com.zor.brix.test.XLoopback", (0x0C1B7E21, 0x9A40, 0x4D7A, 0x8E1F33C2, 0x5AB10E77),
                        OBX_METHOD(XLoopback, add), OBX_METHOD(XLoopback, echo), OBX_METHOD(XLoopback, append),
                        OBX_METHOD(XLoopback, mix), OBX_METHOD(XLoopback, info), OBX_METHOD(XLoopback, fail),
                        OBX_METHOD(XLoopback, pass))

namespace {

OUString u(const char* s) { return OUString::createFromAscii(s); }

// Describes one fixed property, Summary. It serves both as an interface value inside a record and
// as the object returned by info().
class Info final : public obx::OImplHelper<ObxObject, XPropertySetInfo> {
 public:
  Sequence<Property> getProperties() override {
    Property p;
    p.Name = u("Summary");
    p.Handle = 2;
    // The type is handed over as a class object; the test maps it back with reflectionOf and
    // expects the OUString reflection.
    p.Type = OUString_getReflection()->getIdlClass();
    p.Attributes = PropertyAttribute::BOUND;
    return Sequence<Property>{p};
  }
  Property getPropertyByName(const OUString&) override { return {}; }
  bool hasPropertyByName(const OUString& n) override { return n == u("Summary"); }
};

// The real object behind the calls. Each interface method raises calls before anything else, so a
// test can tell whether a refused call ever got here.
class Loopback final : public obx::OImplHelper<ObxObject, XLoopback> {
 public:
  int32_t add(int32_t a, int32_t b) override {
    ++calls;
    return a + b;
  }
  LoopRecord echo(const LoopRecord& r) override {
    ++calls;
    LoopRecord out = r;
    // Changing one field proves that the method ran and that the arguments were not merely handed
    // back: a Count of -3 returns as -2. The sum is an int, hence the cast.
    out.Count = static_cast<int16_t>(r.Count + 1);
    return out;
  }
  void append(const OUString& text, Sequence<OUString>& list) override {
    ++calls;
    // Grows first, then writes the new last slot: with two entries the length becomes 3 and the
    // text goes to index 2.
    list.realloc(list.getLength() + 1);
    list[list.getLength() - 1] = text;
  }
  unsigned char mix(double d, char16_t c, uint16_t u16, uint32_t u32, bool b, unsigned char flag) override {
    ++calls;
    // Gives 1 only if all six values arrive unchanged. 0.125 is exact in binary, so == is fair;
    // 65535 and 4000000000 would turn negative if carried as signed numbers of the same width.
    return d == 0.125 && c == u'\u00e9' && u16 == 65535 && u32 == 4000000000u && b && flag == 1;
  }
  XPropertySetInfoRef info() override {
    ++calls;
    return info_;
  }
  void fail(int32_t how) override {
    ++calls;
    // Selects the failure: 0 throws with this object as context, 2 throws a plain platform
    // exception, and other numbers reach the wrapped exception below. The chain has no else, so it
    // relies on pyxThrow not returning.
    if (how == 0) pyxThrow(new IllegalArgumentException(u("no"), static_cast<XLoopback*>(this)));
    if (how == 2) pyxThrow(new pyx::OBaseException("not a component exception"));
    pyxThrow(new WrappedTargetException(u("PropertySetList died"), XInterfaceRef(),
                                        ExceptionBaseReflection::wrapException(DisposedException())));
  }
  ObxAny pass(const ObxAny& value) override {
    ++calls;
    return value;
  }
  int calls = 0;
  // Created once per Loopback, so info() hands out the same object each time and identity can be
  // checked.
  XPropertySetInfoRef info_ = new Info;
};

// Googletest builds a new fixture for each test, so the object, its call count and the table start
// fresh. Only target holds a reference; impl is a plain pointer for looking inside and is valid
// while target keeps the object.
struct LoopbackTest : ::testing::Test {
  Loopback* impl = new Loopback;
  XLoopbackRef target = impl;
  wire::ObjectTable table;
  Reflection* iface = XLoopback_getReflection();

  // op is the zero-based method number. args is not const because in-out parameters are written
  // back into it.
  ObxAny call(int32_t op, Sequence<ObxAny>& args) { return wire::call(table, iface, target, op, args); }
};

TEST_F(LoopbackTest, ReflectionDescribesTheInterface) {
  EXPECT_EQ(iface->getKey(), XLoopback_getSmartGwd());
  // Looking up the key must lead to the very same reflection object, not to an equal copy.
  EXPECT_EQ(Reflection::forKey(XLoopback_getSmartGwd()), iface);
  EXPECT_EQ(iface->getBaseInterface(), XInterface_getReflection());
  ASSERT_EQ(iface->getMethodCount(), 7);
  const MethodDescription* echo = iface->getMethod(1);
  EXPECT_EQ(echo->name, u("echo"));
  EXPECT_EQ(echo->returnType(), LoopRecord_getReflection());
  ASSERT_EQ(echo->parameters.size(), 1u);
  EXPECT_EQ(echo->parameters[0].mode, ParamMode::In);
  const MethodDescription* append = iface->getMethod(2);
  EXPECT_EQ(append->parameters[1].type(), obx::typeOf<Sequence<OUString>>());
  EXPECT_EQ(append->parameters[1].mode, ParamMode::InOut);
  EXPECT_EQ(iface->getMethod(5)->returnType(), Void_getReflection());
  // Valid numbers run from 0 to 6; one past the end answers null instead of failing.
  EXPECT_EQ(iface->getMethod(7), nullptr);
}

TEST_F(LoopbackTest, CallsCarryEveryKindOfValue) {
  Sequence<ObxAny> args{ObxAny::make(int32_t(40)), ObxAny::make(int32_t(2))};
  EXPECT_EQ(call(0, args), ObxAny::make(int32_t(42)));

  LoopRecord r;
  r.Name = u("Stand-up");
  r.Count = -3;
  r.Color = LoopColor_BLUE;
  PropertyValue v;
  v.Name = u("Values");
  // One filled and one empty inner sequence, so nesting and zero length are both carried.
  v.Value = ObxAny::make(Sequence<Sequence<int16_t>>{{1, 2}, {}});
  v.State = PropertyState_AMBIGUOUS_VALUE;
  r.Values = Sequence<PropertyValue>{v};
  r.Extra = ObxAny::make(u("extra"));
  r.Info = impl->info_;
  Sequence<ObxAny> one{ObxAny::make(r)};
  LoopRecord back;
  ASSERT_TRUE(call(1, one).get(back));
  // The expected record comes from a direct call, without any bytes between, so both paths go
  // through the same echo code.
  LoopRecord expect = impl->echo(r);
  // LoopRecord defines no comparison of its own, so both sides are wrapped in ObxAny and compared
  // there.
  EXPECT_EQ(ObxAny::make(back), ObxAny::make(expect));
  EXPECT_EQ(back.Info, impl->info_);  // the same object came back through the table

  Sequence<ObxAny> inout{ObxAny::make(u("c")), ObxAny::make(Sequence<OUString>{u("a"), u("b")})};
  // A void method answers an empty ObxAny; the outcome has to be read from the second argument.
  EXPECT_EQ(call(2, inout), ObxAny());
  EXPECT_EQ(inout[1], ObxAny::make(Sequence<OUString>{u("a"), u("b"), u("c")}));

  Sequence<ObxAny> mixed{ObxAny::make(0.125),          ObxAny::make(u'\u00e9'), ObxAny::make(uint16_t(65535)),
                         ObxAny::make(uint32_t(4000000000u)), ObxAny::make(true), ObxAny::make((unsigned char)1)};
  EXPECT_EQ(call(3, mixed), ObxAny::make((unsigned char)1));

  // An interface result, used through what came back.
  Sequence<ObxAny> none;
  XPropertySetInfoRef info;
  ASSERT_TRUE(call(4, none).get(info));
  Sequence<ObxAny> prop;
  // Calls the returned interface through its own reflection but with the same table; operation 0
  // gives the property list.
  ObxAny props = wire::call(table, XPropertySetInfo_getReflection(), info, 0, prop);
  Sequence<Property> list;
  ASSERT_TRUE(props.get(list));
  ASSERT_EQ(list.getLength(), 1);
  EXPECT_EQ(list[0].Name, u("Summary"));
  EXPECT_EQ(obx::reflectionOf(list[0].Type), OUString_getReflection());

  // The parameter is itself an ObxAny, so the enum type has to survive along with its number.
  Sequence<ObxAny> anyArg{ObxAny::make(PropertyState_DEFAULT_VALUE)};
  EXPECT_EQ(call(6, anyArg), ObxAny::make(PropertyState_DEFAULT_VALUE));
}

TEST_F(LoopbackTest, ExceptionsComeBackAsTheirOwnClass) {
  Sequence<ObxAny> how{ObxAny::make(int32_t(0))};
  try {
    call(5, how);
    ADD_FAILURE();
  } catch (pyx::OBaseException* e) {
    // Exceptions are thrown by pointer, and salvaging takes over the caught one. Each catch here
    // does so, which the pending count of 0 at the end confirms.
    auto owned = pyxSalvageException(e);
    ASSERT_TRUE(pyxMatchException(IllegalArgumentException::classInfo(), owned.get()));
    auto* ia = static_cast<IllegalArgumentException*>(owned.get());
    EXPECT_EQ(ia->Message, u("no"));
    // Both sides are queried again before comparing, so the result does not depend on which
    // interface pointer each one started from.
    EXPECT_EQ(XInterfaceRef(ia->Context.get(), obx::kQuery), XInterfaceRef(target.get(), obx::kQuery));
  }
  how[0] = ObxAny::make(int32_t(1));
  try {
    call(5, how);
    ADD_FAILURE();
  } catch (pyx::OBaseException* e) {
    auto owned = pyxSalvageException(e);
    ASSERT_TRUE(pyxMatchException(WrappedTargetException::classInfo(), owned.get()));
    auto* w = static_cast<WrappedTargetException*>(owned.get());
    EXPECT_EQ(w->Message, u("PropertySetList died"));
    // The cause travels as a value inside the outer exception and must keep its own type, not just
    // its text.
    EXPECT_EQ(w->TargetException.getReflection(), DisposedException_getReflection());
  }
  // A platform exception that no reflection describes passes through as it is.
  how[0] = ObxAny::make(int32_t(2));
  try {
    call(5, how);
    ADD_FAILURE();
  } catch (pyx::OBaseException* e) {
    auto owned = pyxSalvageException(e);
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned->what(), "not a component exception");
  }
  EXPECT_EQ(pyx::pendingExceptionCount(), 0u);
}

TEST_F(LoopbackTest, BadCallsAreRefusedAndUnknownOperationsAnswerVoid) {
  Sequence<ObxAny> args{ObxAny::make(int32_t(1)), ObxAny::make(int32_t(2))};
  // 7 is one past the last method and -1 is below the first. Both answer empty, and the call count
  // of 0 shows that the object was not touched.
  EXPECT_EQ(call(7, args), ObxAny());
  EXPECT_EQ(call(-1, args), ObxAny());
  EXPECT_EQ(impl->calls, 0);

  // The row with op 6 does not call pass: the loop uses that number to choose the write and read
  // of an undeclared enum value, and its args stay empty.
  struct Bad {
    const char* label;
    int32_t op;
    Sequence<ObxAny> args;
  } bad[] = {
      {"too few arguments", 0, Sequence<ObxAny>{ObxAny::make(int32_t(1))}},
      {"argument does not convert", 0, Sequence<ObxAny>{ObxAny::make(u("x")), ObxAny::make(int32_t(1))}},
      {"undeclared enum value", 6, Sequence<ObxAny>{}},
  };
  for (Bad& b : bad) {
    SCOPED_TRACE(b.label);
    try {
      if (b.op == 6) {
        // An enum number the enum does not declare is refused on the way in.
        wire::Bytes bytes;
        LoopColor c = static_cast<LoopColor>(3);
        ObxAny v = ObxAny::make(c);
        wire::writeValue(bytes, table, v);
        size_t pos = 0;
        wire::readValue(bytes, pos, table);
      } else {
        call(b.op, b.args);
      }
      ADD_FAILURE();
    } catch (pyx::OBaseException* e) {
      auto owned = pyxSalvageException(e);
      EXPECT_TRUE(pyxMatchException(IllegalArgumentException::classInfo(), owned.get()));
    }
  }
  // Converted arguments are accepted.
  Sequence<ObxAny> widened{ObxAny::make(int16_t(1)), ObxAny::make(u("2"))};
  EXPECT_EQ(call(0, widened), ObxAny::make(int32_t(3)));

  // Calls on an object lacking the interface are refused.
  try {
    Sequence<ObxAny> none;
    // info_ offers XPropertySetInfo but not XLoopback. Operation 4 takes no arguments, so the
    // object is the only ground for refusal.
    wire::call(table, iface, XInterfaceRef(impl->info_.get(), obx::kQuery), 4, none);
    ADD_FAILURE();
  } catch (pyx::OBaseException* e) {
    EXPECT_TRUE(pyxMatchException(IllegalArgumentException::classInfo(), pyxSalvageException(e).get()));
  }
}

TEST_F(LoopbackTest, TruncatedBytesAreRefusedNotRead) {
  LoopRecord r;
  r.Name = u("x");
  r.Values = Sequence<PropertyValue>(2);
  wire::Bytes bytes;
  wire::writeValue(bytes, table, ObxAny::make(r));
  // Tries each proper prefix, from no bytes up to all but the last one; each must throw. Copying
  // the prefix into its own vector puts the cut at the true end of the data.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    wire::Bytes part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    size_t pos = 0;
    try {
      wire::readValue(part, pos, table);
      ADD_FAILURE() << cut;
    } catch (pyx::OBaseException* e) {
      // The result is dropped at once; salvaging is still needed so that the exception does not
      // stay pending.
      pyxSalvageException(e);
    }
  }
  // The complete bytes serve as the control: they must read back equal, so the refusals above come
  // from the cuts.
  size_t pos = 0;
  EXPECT_EQ(wire::readValue(bytes, pos, table), ObxAny::make(r));
}

}  // namespace
