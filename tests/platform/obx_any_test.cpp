// Typed values, sequences, structure fields and conversions.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "obx/beans.h"
#include "obx/datetime.h"
#include "obx/exceptions.h"
#include "obx/object.h"
#include "obx/typeconversion.h"

namespace {

using kbu::OUString;
OUString u(const char* s) { return OUString::createFromAscii(s); }

// A minimal implementation that serves only as an interface value: the tests care about which
// object it is and which interfaces it has, not about its answers.
class Info final : public obx::OImplHelper<ObxObject, XPropertySetInfo> {
 public:
  Sequence<Property> getProperties() override { return {}; }
  Property getPropertyByName(const OUString&) override { return {}; }
  bool hasPropertyByName(const OUString&) override { return false; }
};

// Handle is the same in each result, so two values built with one name differ only in Value.
PropertyValue pv(const char* name, ObxAny value) {
  PropertyValue p;
  p.Name = u(name);
  p.Handle = 3;
  p.Value = std::move(value);
  return p;
}

// One value of every kind of type, and a different value of the same type.
struct Sample {
  const char* label;
  ObxAny value;
  // The void row departs from the rule above: void has just one value, so its counterpart is an
  // INT32 zero.
  ObxAny other;
  TypeClass typeClass;
  // The spelling that Reflection::forName accepts; a sequence puts [] before the name of its
  // element type.
  const char* typeName;
};

std::vector<Sample> samples() {
  // The samples outlive these locals, so the test relies on ObxAny keeping its own copy of the
  // bytes.
  unsigned char byte = 7, byte2 = 8;
  // The two objects behave alike, so finding their values unequal shows that interface values
  // compare by object identity.
  XPropertySetInfoRef i1 = new Info, i2 = new Info;
  return {
      {"void", ObxAny(), ObxAny::make(int32_t(0)), TypeClass::Void, "void"},
      {"BOOL", ObxAny::make(true), ObxAny::make(false), TypeClass::Bool, "BOOL"},
      {"BYTE", ObxAny(&byte, BYTE_getReflection()), ObxAny(&byte2, BYTE_getReflection()), TypeClass::Byte, "BYTE"},
      {"Char", ObxAny::make(u'x'), ObxAny::make(u'y'), TypeClass::Char, "Char"},
      {"INT16", ObxAny::make(int16_t(-5)), ObxAny::make(int16_t(5)), TypeClass::Int16, "INT16"},
      {"UINT16", ObxAny::make(uint16_t(65535)), ObxAny::make(uint16_t(1)), TypeClass::UInt16, "UINT16"},
      {"INT32", ObxAny::make(int32_t(-70000)), ObxAny::make(int32_t(1)), TypeClass::Int32, "INT32"},
      {"UINT32", ObxAny::make(uint32_t(4000000000u)), ObxAny::make(uint32_t(1)), TypeClass::UInt32, "UINT32"},
      {"Double", ObxAny::make(2.5), ObxAny::make(-2.5), TypeClass::Double, "Double"},
      {"OUString", ObxAny::make(u("text")), ObxAny::make(u("other")), TypeClass::String, "OUString"},
      {"enum", ObxAny::make(PropertyState_DEFAULT_VALUE), ObxAny::make(PropertyState_DIRECT_VALUE), TypeClass::Enum,
       "com.zor.brix.vmp.PropertyState"},
      {"struct", ObxAny::make(pv("A", ObxAny::make(int32_t(1)))), ObxAny::make(pv("A", ObxAny::make(int32_t(2)))),
       TypeClass::Struct, "com.zor.brix.vmp.PropertyValue"},
      {"exception", ObxAny::make(IllegalArgumentException(u("m"), XInterfaceRef())),
       ObxAny::make(IllegalArgumentException(u("n"), XInterfaceRef())), TypeClass::Exception,
       "com.zor.brix.vmp.IllegalArgumentException"},
      {"sequence", ObxAny::make(Sequence<int32_t>{1, 2}), ObxAny::make(Sequence<int32_t>{1, 3}), TypeClass::Sequence,
       "[]INT32"},
      {"byte sequence", ObxAny::make(Sequence<unsigned char>{1, 2}), ObxAny::make(Sequence<unsigned char>{}),
       TypeClass::Sequence, "[]BYTE"},
      {"interface", ObxAny::make(i1), ObxAny::make(i2), TypeClass::Interface, "com.zor.brix.vmp.XPropertySetInfo"},
      {"date-time", ObxAny::make(DateTime(Date(29, 2, 2024), Time(23, 59, 58, 7))),
       ObxAny::make(DateTime(Date(29, 2, 2024), Time(23, 59, 58, 8))), TypeClass::Struct, "com.zor.brix.vmp.DateTime"},
  };
}

TEST(ObxAny, HoldsAndComparesEveryType) {
  for (const Sample& s : samples()) {
    SCOPED_TRACE(s.label);
    EXPECT_EQ(s.value.getTypeClass(), s.typeClass);
    EXPECT_EQ(s.value.getReflection()->getName(), u(s.typeName));
    // This compares pointers: a type has one Reflection object, and looking it up by name must
    // lead to that same object.
    EXPECT_EQ(s.value.getReflection(), Reflection::forName(u(s.typeName)));
    ObxAny copy = s.value;
    EXPECT_EQ(copy, s.value);
    EXPECT_NE(s.other, s.value);
    ObxAny moved = std::move(copy);
    EXPECT_EQ(moved, s.value);
    // The reflection alone copies and compares the value.
    if (s.value.hasValue()) {
      Reflection* r = s.value.getReflection();
      // createValue makes a separate copy that the test owns and must hand back to destroyValue.
      // The void sample is skipped, since it has no value to copy.
      void* mem = r->createValue(s.value.getValue());
      EXPECT_TRUE(r->equals(mem, s.value.getValue()));
      EXPECT_EQ(r->readValue(mem), s.value);
      r->destroyValue(mem);
    }
  }
  // Same number, different types: not equal.
  EXPECT_NE(ObxAny::make(int16_t(5)), ObxAny::make(int32_t(5)));
  EXPECT_EQ(ObxAny(), ObxAny());
}

TEST(ObxAny, TypedReadsAreExact) {
  ObxAny a = ObxAny::make(int32_t(42));
  int32_t n = 0;
  EXPECT_TRUE(a.get(n));
  EXPECT_EQ(n, 42);
  int16_t s = 9;
  // get does not convert, even though 42 would fit into an INT16, and on failure it leaves the
  // target as it was.
  EXPECT_FALSE(a.get(s));
  EXPECT_EQ(s, 9);
  // An ObxAny never nests: wrapping one gives it back.
  ObxAny nested = ObxAny::make(a);
  EXPECT_EQ(nested, a);
  // Building from an address with the Any reflection must also unwrap: the result holds the INT32,
  // not an Any inside an Any.
  ObxAny viaAny(&a, Any_getReflection());
  EXPECT_EQ(viaAny, a);
  // Interface values extract as their base interfaces, not as others.
  XPropertySetInfoRef info = new Info;
  ObxAny i = ObxAny::make(info);
  XInterfaceRef base;
  EXPECT_TRUE(i.get(base));
  // The extracted reference must point to the very same object, seen through its base interface.
  EXPECT_EQ(base.get(), static_cast<XInterface*>(info.get()));
  XPropertySetRef wrong;
  // Info implements XPropertySetInfo but not XPropertySet, so the typed read has to fail.
  EXPECT_FALSE(i.get(wrong));
}

TEST(ObxStruct, FieldsByIndexBaseFieldsFirst) {
  Reflection* r = PropertyChangeEvent_getReflection();
  // One field is inherited from EventObject and takes index 0; the five fields of the event itself
  // follow from index 1.
  ASSERT_EQ(r->getFieldCount(), 6);
  const char* names[] = {"Source", "PropertyName", "Further", "PropertyHandle", "OldValue", "NewValue"};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(r->getFieldName(i), u(names[i]));
  EXPECT_EQ(r->getBaseType(), EventObject_getReflection());
  EXPECT_EQ(r->getFieldType(0), XInterface_getReflection());
  EXPECT_EQ(r->getFieldType(2), BOOL_getReflection());

  PropertyChangeEvent e;
  XPropertySetInfoRef src = new Info;
  // Index 4 is left out on purpose of the sequence below, so OldValue keeps its default while its
  // neighbours change.
  r->setField(&e, 0, ObxAny::make(src));
  r->setField(&e, 1, ObxAny::make(u("Summary")));
  r->setField(&e, 2, ObxAny::make(true));
  r->setField(&e, 3, ObxAny::make(int16_t(4)));  // converted to INT32
  r->setField(&e, 5, ObxAny::make(u("new")));
  r->setField(&e, 6, ObxAny::make(u("ignored")));  // no such field
  EXPECT_EQ(e.Source.get(), static_cast<XInterface*>(src.get()));
  EXPECT_EQ(e.PropertyName, u("Summary"));
  EXPECT_TRUE(e.Further);
  EXPECT_EQ(e.PropertyHandle, 4);
  EXPECT_EQ(e.NewValue, ObxAny::make(u("new")));  // an Any field holds the value itself
  // The field was set from an INT16 but reads back as INT32, because getField reports the declared
  // field type.
  EXPECT_EQ(r->getField(&e, 3), ObxAny::make(int32_t(4)));
  EXPECT_EQ(r->getField(&e, 5), ObxAny::make(u("new")));
  // Reading outside 0..5 gives a void value, just as writing there is ignored.
  EXPECT_EQ(r->getField(&e, -1), ObxAny());
  EXPECT_EQ(r->getField(&e, 6), ObxAny());

  // A value that does not convert is refused.
  try {
    r->setField(&e, 3, ObxAny::make(u("x")));
    // Reached only if setField accepted the text, which would be an error.
    ADD_FAILURE();
  } catch (pyx::OBaseException* ex) {
    // Exceptions arrive as pointers here; pyxSalvageException turns the caught pointer into a
    // handle that the class match can use.
    auto owned = pyxSalvageException(ex);
    EXPECT_TRUE(pyxMatchException(IllegalArgumentException::classInfo(), owned.get()));
  }
  // The refused assignment must not have touched the field, which still holds the 4 set earlier.
  EXPECT_EQ(e.PropertyHandle, 4);

  // Construction in place: default and copy; destruction in place.
  alignas(PropertyChangeEvent) unsigned char buf[sizeof(PropertyChangeEvent)];
  // The buffer is raw storage, so each construct needs its own destruct before the storage is used
  // again; the compiler will not destroy the strings and references inside.
  r->construct(buf, &e);
  EXPECT_TRUE(r->equals(buf, &e));
  r->destruct(buf);
  r->construct(buf, nullptr);
  // A null source asks for default construction, in which PropertyHandle is -1; that alone makes
  // the struct differ from e, where it is 4.
  EXPECT_EQ(r->getField(buf, 3), ObxAny::make(int32_t(-1)));
  EXPECT_FALSE(r->equals(buf, &e));
  r->destruct(buf);
}

TEST(ObxStruct, PlatformDatesAreViewsOfTheirFields) {
  Reflection* r = DateTime_getReflection();
  ASSERT_EQ(r->getFieldCount(), 7);
  DateTime dt(Date(5, 5, 2000), Time(19, 38, 26, 0));
  const char* names[] = {"Day", "Month", "Year", "Hours", "Minutes", "Seconds", "HundredthSeconds"};
  const uint16_t values[] = {5, 5, 2000, 19, 38, 26, 0};
  DateTime built;
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(r->getFieldName(i), u(names[i]));
    EXPECT_EQ(r->getField(&dt, i), ObxAny::make(values[i]));
    // Setting the seven fields one by one on a default DateTime must rebuild dt, which shows that
    // writes reach the date and time parts and not a copy.
    r->setField(&built, i, ObxAny::make(values[i]));
  }
  EXPECT_EQ(built, dt);
  EXPECT_EQ(Date_getReflection()->getFieldCount(), 3);
  // The time fields start at index 3 of DateTime, so HundredthSeconds, number 6 there, is number 3
  // in Time alone.
  EXPECT_EQ(Time_getReflection()->getField(&dt.GetTimePart(), 3), ObxAny::make(uint16_t(0)));
}

TEST(ObxSequence, ValueSemanticsAndGenericAccess) {
  Sequence<OUString> s{u("a"), u("b")};
  Sequence<OUString> copy = s;
  // Writing through the copy must leave s unchanged, whether or not the two shared storage until
  // now.
  copy[0] = u("z");
  EXPECT_EQ(s[0], u("a"));
  // Growing keeps the existing elements and fills the new places with default values; shrinking,
  // as below, cuts from the end.
  s.realloc(3);
  EXPECT_EQ(s.getLength(), 3);
  EXPECT_EQ(s[1], u("b"));
  EXPECT_EQ(s[2], OUString());
  s.realloc(1);
  EXPECT_EQ(s.getLength(), 1);

  BaseSequence& base = s;
  EXPECT_EQ(base.getElement(0), ObxAny::make(u("a")));
  // After the shrink only index 0 is valid, so index 1 gives a void value instead of failing.
  EXPECT_EQ(base.getElement(1), ObxAny());
  base.setElement(0, ObxAny::make(int32_t(12)));  // converted to text
  EXPECT_EQ(s[0], u("12"));

  Reflection* nested = obx::typeOf<Sequence<Sequence<int32_t>>>();
  EXPECT_EQ(nested->getName(), u("[][]INT32"));
  // Element types are compared as pointers too, so the nested type must refer to the one shared
  // Reflection of []INT32.
  EXPECT_EQ(nested->getElementType(), obx::typeOf<Sequence<int32_t>>());
  EXPECT_EQ(Reflection::forName(u("[][]INT32")), nested);
  EXPECT_EQ(Reflection::forName(u("[]com.zor.brix.vmp.PropertyValue")), obx::typeOf<Sequence<PropertyValue>>());
  // An unknown element type makes the whole sequence name unknown, and the answer is null.
  EXPECT_EQ(Reflection::forName(u("[]NoSuchType")), nullptr);

  Sequence<Sequence<int32_t>> grid(2);
  grid[1] = Sequence<int32_t>{4, 5};
  ObxAny held = ObxAny::make(grid);
  Sequence<Sequence<int32_t>> back;
  ASSERT_TRUE(held.get(back));
  EXPECT_EQ(back[1][1], 5);
  EXPECT_EQ(back, grid);
}

// The C++ stand-in for a sequence type: a list registered with S2vConversion.
struct IntList {
  std::vector<int32_t> items;
};
// Goes through a temporary sequence. The cast selects the overload for BaseSequence, which fills
// vmp; the result must stay usable after the temporary is gone.
void smart2vmp(const IntList& l, void*& vmp) {
  Sequence<int32_t> s(l.items.data(), static_cast<int32_t>(l.items.size()));
  smart2vmp(static_cast<const BaseSequence&>(s), vmp);
}
// Appends without clearing the list first, so a caller that wants an exact copy must pass an empty
// one.
void vmp2smart(IntList& l, void* const& vmp) {
  Sequence<int32_t> s;
  vmp2smart(s, vmp);
  for (int32_t v : s) l.items.push_back(v);
}

TEST(ObxSequence, RegisteredConversionsByName) {
  const OUString name = u("[]INT32");
  {
    // A registration lasts as long as its S2vConversion object, so the inner scope decides when
    // the name stops being found.
    S2vConversion conv(Gwd(), name, S2vConversion::smart2vmpOf<IntList>(), S2vConversion::vmp2smartOf<IntList>());
    S2vConversion second(Gwd(), name, S2vConversion::smart2vmpOf<IntList>(), S2vConversion::vmp2smartOf<IntList>());
    EXPECT_EQ(S2vConversion::find(name), &conv);  // the first registration stays

    IntList in{{3, 1, 2}};
    void* vmp = nullptr;
    S2vConversion::find(name)->toVmp(&in, vmp);
    Reflection* seq = Reflection::forName(name);
    // adopt takes over the value that toVmp stored in vmp, so the test does not release it
    // separately.
    ObxAny carried = ObxAny::adopt(vmp, seq);
    EXPECT_EQ(carried, ObxAny::make(Sequence<int32_t>{3, 1, 2}));

    IntList out{{9}};
    // toSmart expects a pointer without const. The pointer refers to the value held by carried,
    // which therefore has to outlive its use.
    void* const p = const_cast<void*>(carried.getValue());
    conv.toSmart(&out, p);
    // The 9 was there before the call and stays in front of the three converted items.
    EXPECT_EQ(out.items, (std::vector<int32_t>{9, 3, 1, 2}));  // appended in order

    // vmp2smart converts elements of another type.
    Sequence<OUString> texts;
    vmp2smart(texts, p);
    // The sequence holds 3, 1, 2, so the third INT32 becomes the text 2.
    EXPECT_EQ(texts[2], u("2"));
  }
  EXPECT_EQ(S2vConversion::find(name), nullptr);
}

TEST(ObxConversion, ConvertsWhereTheValueFitsAndRefusesOtherwise) {
  struct Case {
    const char* label;
    ObxAny in;
    Reflection* target;
    // When false, the conversion must throw IllegalArgumentException and out is not looked at.
    bool ok;
    ObxAny out;
  };
  XPropertySetInfoRef info = new Info;
  // The same object as info, but typed as plain XInterface, so converting it to another interface
  // has to query the object itself.
  XInterfaceRef plain(static_cast<XPropertySetInfo*>(info.get()));
  // Numbers convert to integer types only if nothing is lost: 3.0 gives 3 but 3.5 is refused, and
  // 65535 is refused because INT16 ends at 32767. BOOL is looser and turns 2 into true. Void is
  // not an error: it stays void for a number, and becomes a null reference for an interface.
  Case cases[] = {
      {"int16 to int32", ObxAny::make(int16_t(-3)), INT32_getReflection(), true, ObxAny::make(int32_t(-3))},
      {"uint16 max to int16", ObxAny::make(uint16_t(65535)), INT16_getReflection(), false, {}},
      {"int32 to uint16", ObxAny::make(int32_t(500)), UINT16_getReflection(), true, ObxAny::make(uint16_t(500))},
      {"negative to uint32", ObxAny::make(int32_t(-1)), UINT32_getReflection(), false, {}},
      {"double exact", ObxAny::make(3.0), INT32_getReflection(), true, ObxAny::make(int32_t(3))},
      {"double fraction", ObxAny::make(3.5), INT32_getReflection(), false, {}},
      {"int to double", ObxAny::make(int32_t(7)), Double_getReflection(), true, ObxAny::make(7.0)},
      {"number to BOOL", ObxAny::make(int32_t(2)), BOOL_getReflection(), true, ObxAny::make(true)},
      {"BOOL to int", ObxAny::make(true), INT16_getReflection(), true, ObxAny::make(int16_t(1))},
      {"char to int", ObxAny::make(u'A'), INT32_getReflection(), true, ObxAny::make(int32_t(65))},
      {"int to enum", ObxAny::make(int32_t(1)), PropertyState_getReflection(), true,
       ObxAny::make(PropertyState_DEFAULT_VALUE)},
      {"undeclared enum value", ObxAny::make(int32_t(9)), PropertyState_getReflection(), false, {}},
      {"enum to text", ObxAny::make(PropertyState_AMBIGUOUS_VALUE), OUString_getReflection(), true,
       ObxAny::make(u("AMBIGUOUS_VALUE"))},
      {"text to enum", ObxAny::make(u("DEFAULT_VALUE")), PropertyState_getReflection(), true,
       ObxAny::make(PropertyState_DEFAULT_VALUE)},
      {"text to int", ObxAny::make(u("-12")), INT32_getReflection(), true, ObxAny::make(int32_t(-12))},
      {"bad text to int", ObxAny::make(u("12a")), INT32_getReflection(), false, {}},
      {"text to double", ObxAny::make(u("0.25")), Double_getReflection(), true, ObxAny::make(0.25)},
      {"text to BOOL", ObxAny::make(u("true")), BOOL_getReflection(), true, ObxAny::make(true)},
      {"double to text", ObxAny::make(0.5), OUString_getReflection(), true, ObxAny::make(u("0.5"))},
      {"BOOL to text", ObxAny::make(false), OUString_getReflection(), true, ObxAny::make(u("false"))},
      {"void gives nothing", ObxAny(), INT32_getReflection(), true, ObxAny()},
      {"void to interface", ObxAny(), XPropertySet_getReflection(), true, ObxAny::make(XPropertySetRef())},
      {"to any", ObxAny::make(int16_t(1)), Any_getReflection(), true, ObxAny::make(int16_t(1))},
      {"interface query", ObxAny::make(plain), XPropertySetInfo_getReflection(), true, ObxAny::make(info)},
      {"interface missing", ObxAny::make(plain), XPropertySet_getReflection(), false, {}},
      {"sequence elements", ObxAny::make(Sequence<int16_t>{1, 2}), obx::typeOf<Sequence<OUString>>(), true,
       ObxAny::make(Sequence<OUString>{u("1"), u("2")})},
      {"struct to other struct", ObxAny::make(PropertyValue()), Property_getReflection(), false, {}},
      {"exception to base", ObxAny::make(DisposedException(u("gone"), XInterfaceRef())), Exception_getReflection(),
       true, ObxAny::make(Exception(u("gone"), XInterfaceRef()))},
      {"string to interface", ObxAny::make(u("x")), XPropertySet_getReflection(), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      ObxAny got = obx::OPropertyTypeConversion::to(c.in, c.target);
      // Getting here means that nothing was thrown, so a row marked as refused fails at this
      // point; the handler below makes the opposite check.
      EXPECT_TRUE(c.ok);
      EXPECT_EQ(got, c.out);
    } catch (pyx::OBaseException* e) {
      auto owned = pyxSalvageException(e);
      EXPECT_FALSE(c.ok);
      // The type of the exception matters as well: a refusal has to be an
      // IllegalArgumentException, whatever the source and target types were.
      EXPECT_TRUE(pyxMatchException(IllegalArgumentException::classInfo(), owned.get()));
    }
  }
  // Each refused row threw once, so an exception that was caught but not fully released would
  // still be counted here.
  EXPECT_EQ(pyx::pendingExceptionCount(), 0u);
}

}  // namespace
