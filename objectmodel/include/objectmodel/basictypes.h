// The built-in property types: the void type, the simple value types and the
// string, typed-value and date-time types, each one process-wide object
// reached through its getter.
//
// Lifetime: the built-in types are created once, when the module starts, in
// their fixed order, and are never destroyed, so values held by objects that
// are destroyed late in process exit still find their types.
#pragma once

#include <cstring>
#include <new>

#include "objectmodel/conditions.h"
#include "objectmodel/cxlist.h"
#include "objectmodel/propertytype.h"
#include "objectmodel/storedvalues.h"

#include "obx/datetime.h"
#include "obx/sequence.h"
#include "obx/typetraits.h"
#include "objectmodel/duration.h"

// The value of "CxByteSequence".
using CxByteSequence = Sequence<unsigned char>;

// The component-model type of a built-in value: T's own reflection, except
// that unsigned 16- and 32-bit numbers travel as the signed types of their
// width and byte strings have none.
template <class T>
struct CxReflectionOf {
  static Reflection* Get() { return obx::TypeTraits<T>::reflection(); }
};
template <>
struct CxReflectionOf<unsigned short> {
  static Reflection* Get() { return INT16_getReflection(); }
};
template <>
struct CxReflectionOf<uint32_t> {
  static Reflection* Get() { return INT32_getReflection(); }
};
template <>
struct CxReflectionOf<String> {
  static Reflection* Get() { return nullptr; }
};
template <>
struct CxReflectionOf<CxAny> {
  static Reflection* Get() { return Any_getReflection(); }
};
template <>
struct CxReflectionOf<CxSplitUString> {
  static Reflection* Get() { return OUString_getReflection(); }
};

// "CxVoid": the type of the empty value; size 0, every value equal.
class CxVoidPropertyType : public CxPropertyType {
 public:
  // The void type; made on the first call.
  static CxVoidPropertyType* GetPropertyType();

  void Init(void*) override {}
  void Deinit(void*) override {}
  void Copy(const void*, void*) override {}
  uint32_t SizeOf() override { return 0; }
  bool Equals(const void*, const void*) override { return true; }
  void Save(const void*, KtStream&) override {}
  void Load(void*, KtStream&) override {}
  bool FitsCondition(const void* value, unsigned short op, const CxAny& arg) override;

 private:
  CxVoidPropertyType();
};

// What the two value templates share: the value is a T of the built-in
// reflection and stored form of T, compared with T's ==, matched by the
// condition fitter F.
template <class T, class F>
class CxValueType : public CxPropertyType {
 public:
  explicit CxValueType(const kbu::OUString& name) : CxPropertyType(name, KindSimple) {}

  Reflection* GetReflection(Conversion) override { return CxReflectionOf<T>::Get(); }
  uint32_t SizeOf() override { return sizeof(T); }
  bool Equals(const void* a, const void* b) override {
    return *static_cast<const T*>(a) == *static_cast<const T*>(b);
  }
  void Save(const void* value, KtStream& stream) override { CxSaveValue(stream, *static_cast<const T*>(value)); }
  void Load(void* value, KtStream& stream) override { CxLoadValue(stream, *static_cast<T*>(value)); }
  bool FitsCondition(const void* value, unsigned short op, const CxAny& arg) override {
    return F::Fits(this, value, op, arg);
  }
};

// A plain number: Init zeroes it, Copy copies the bits.
template <class T, class F>
class CxBasicType : public CxValueType<T, F> {
 public:
  explicit CxBasicType(const kbu::OUString& name) : CxValueType<T, F>(name) {}

  void Init(void* value) override { new (value) T(); }
  void Deinit(void*) override {}
  void Copy(const void* source, void* dest) override { std::memcpy(dest, source, sizeof(T)); }
};

// A value with constructor and destructor: Init constructs it in place,
// Deinit destroys it, Copy assigns.
template <class T, class F>
class CxCTorType : public CxValueType<T, F> {
 public:
  explicit CxCTorType(const kbu::OUString& name) : CxValueType<T, F>(name) {}

  void Init(void* value) override { new (value) T(); }
  void Deinit(void* value) override { static_cast<T*>(value)->~T(); }
  void Copy(const void* source, void* dest) override { *static_cast<T*>(dest) = *static_cast<const T*>(source); }
};

CxPropertyType* BOOL_GetPropertyType();
CxPropertyType* INT16_GetPropertyType();
CxPropertyType* UINT16_GetPropertyType();
CxPropertyType* UINT32_GetPropertyType();
CxPropertyType* INT32_GetPropertyType();
CxPropertyType* double_GetPropertyType();
CxPropertyType* Time_GetPropertyType();
CxPropertyType* Date_GetPropertyType();
CxPropertyType* String_GetPropertyType();
CxPropertyType* CxDuration_GetPropertyType();
CxPropertyType* CxByteSequence_GetPropertyType();
CxPropertyType* CxAny_GetPropertyType();
CxPropertyType* UString_GetPropertyType();
CxPropertyType* CxSplitUString_GetPropertyType();
CxPropertyType* DateTime_GetPropertyType();

// Element types of typed lists of built-in values.
#define CX_BUILTIN_TYPE_OF(T, getter)                 \
  template <>                                         \
  struct CxTypeOf<T> {                                \
    static CxPropertyType* Get() { return getter(); } \
  };
CX_BUILTIN_TYPE_OF(unsigned char, BOOL_GetPropertyType)
CX_BUILTIN_TYPE_OF(short, INT16_GetPropertyType)
CX_BUILTIN_TYPE_OF(unsigned short, UINT16_GetPropertyType)
CX_BUILTIN_TYPE_OF(uint32_t, UINT32_GetPropertyType)
CX_BUILTIN_TYPE_OF(int32_t, INT32_GetPropertyType)
CX_BUILTIN_TYPE_OF(double, double_GetPropertyType)
CX_BUILTIN_TYPE_OF(CxAny, CxAny_GetPropertyType)
CX_BUILTIN_TYPE_OF(kbu::OUString, UString_GetPropertyType)
CX_BUILTIN_TYPE_OF(Time, Time_GetPropertyType)
CX_BUILTIN_TYPE_OF(Date, Date_GetPropertyType)
CX_BUILTIN_TYPE_OF(DateTime, DateTime_GetPropertyType)
CX_BUILTIN_TYPE_OF(String, String_GetPropertyType)
CX_BUILTIN_TYPE_OF(CxDuration, CxDuration_GetPropertyType)
CX_BUILTIN_TYPE_OF(CxSplitUString, CxSplitUString_GetPropertyType)
#undef CX_BUILTIN_TYPE_OF
