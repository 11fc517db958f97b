// obx::TypeTraits<T>: the bridge between C++ types and the component model.
// Each specialisation gives
//   reflection()                 the type's Reflection
//   wrap(ObxAny&, const T&)      an ObxAny holding a copy of the value
//   extract(const ObxAny&, T&)   the value back when the ObxAny holds exactly
//                                this type (false otherwise, `out` untouched)
//   direct                       true when the value memory is a T, so that
//                                Sequence<T> may hold it
//
// Provided here: the simple types (unsigned char is BOOL, as is bool but not
// directly; Sequence<unsigned char> is a sequence of BYTE), kbu::OUString,
// ObxAny (held flat: wrapping an ObxAny gives it back), Sequence<T> and the
// interface references. Structures, exceptions and enums get theirs from
// OBX_DECLARE_TYPE (obx/declare.h builds their reflections).
#pragma once

#include <cstdint>
#include <type_traits>

#include "obx/any.h"
#include "obx/sequence.h"
#include "obx/xinterface.h"

namespace obx {

// Traits of a type whose value memory is a T, described by Fn().
template <class T, Reflection* (*Fn)()>
struct DirectTraits {
  static constexpr bool direct = true;
  static Reflection* reflection() { return Fn(); }
  static void wrap(ObxAny& out, const T& v) { out.setValue(&v, Fn()); }
  static bool extract(const ObxAny& in, T& out) {
    if (!in.hasValue() || in.getReflection() != Fn()) return false;
    out = *static_cast<const T*>(in.getValue());
    return true;
  }
};

template <>
struct TypeTraits<unsigned char> : DirectTraits<unsigned char, &BOOL_getReflection> {};
template <>
struct TypeTraits<char16_t> : DirectTraits<char16_t, &Char_getReflection> {};
template <>
struct TypeTraits<int16_t> : DirectTraits<int16_t, &INT16_getReflection> {};
template <>
struct TypeTraits<uint16_t> : DirectTraits<uint16_t, &UINT16_getReflection> {};
template <>
struct TypeTraits<int32_t> : DirectTraits<int32_t, &INT32_getReflection> {};
template <>
struct TypeTraits<uint32_t> : DirectTraits<uint32_t, &UINT32_getReflection> {};
template <>
struct TypeTraits<double> : DirectTraits<double, &Double_getReflection> {};
template <>
struct TypeTraits<kbu::OUString> : DirectTraits<kbu::OUString, &OUString_getReflection> {};

// bool travels as BOOL (one byte, 0 or 1).
template <>
struct TypeTraits<bool> {
  static constexpr bool direct = false;
  static Reflection* reflection() { return BOOL_getReflection(); }
  static void wrap(ObxAny& out, bool v) {
    unsigned char b = v ? 1 : 0;
    out.setValue(&b, reflection());
  }
  static bool extract(const ObxAny& in, bool& out) {
    unsigned char b = 0;
    if (!TypeTraits<unsigned char>::extract(in, b)) return false;
    out = b != 0;
    return true;
  }
};

template <>
struct TypeTraits<ObxAny> {
  static constexpr bool direct = true;
  static Reflection* reflection() { return Any_getReflection(); }
  static void wrap(ObxAny& out, const ObxAny& v) { out = v; }
  static bool extract(const ObxAny& in, ObxAny& out) {
    out = in;
    return true;
  }
};

template <class T>
struct SequenceElement {
  static_assert(TypeTraits<T>::direct, "Sequence<T> needs a type whose value memory is a T");
  static Reflection* reflection() { return TypeTraits<T>::reflection(); }
};
template <>
struct SequenceElement<unsigned char> {
  static Reflection* reflection() { return BYTE_getReflection(); }
};

template <class T>
struct TypeTraits<Sequence<T>> {
  static constexpr bool direct = true;
  static Reflection* reflection() { return Reflection::sequenceOf(SequenceElement<T>::reflection()); }
  static void wrap(ObxAny& out, const Sequence<T>& v) {
    out.setValue(static_cast<const BaseSequence*>(&v), reflection());
  }
  static bool extract(const ObxAny& in, Sequence<T>& out) {
    if (!in.hasValue() || in.getReflection() != reflection()) return false;
    out = Sequence<T>(*static_cast<const BaseSequence*>(in.getValue()));
    return true;
  }
};

// An interface value is held as an XInterfaceRef to the interface's part; a
// value of a derived interface extracts as any of its bases.
template <class I>
struct TypeTraits<TRef<I>> {
  static constexpr bool direct = true;
  static Reflection* reflection() { return I::staticReflection(); }
  static void wrap(ObxAny& out, const TRef<I>& v) {
    XInterfaceRef x(static_cast<XInterface*>(v.get()));
    out.setValue(&x, reflection());
  }
  static bool extract(const ObxAny& in, TRef<I>& out) {
    if (in.getTypeClass() != TypeClass::Interface || !in.getReflection()->isInterfaceOf(reflection()))
      return false;
    out = TRef<I>(static_cast<I*>(static_cast<const XInterfaceRef*>(in.getValue())->get()));
    return true;
  }
};

// Value conversion used by generic code (see obx::OPropertyTypeConversion):
// `value` converted to `target`; void when there is nothing to convert;
// IllegalArgumentException when it cannot be converted.
ObxAny convertValue(const ObxAny& value, Reflection* target);

// Throws an IllegalArgumentException whose message is `what`.
[[noreturn]] void throwIllegalArgument(const char* what);

// Stores `value` into `out`, converting it when it is of another type;
// IllegalArgumentException when it does not convert.
template <class T>
void assignFromAny(T& out, const ObxAny& value) {
  if (TypeTraits<T>::extract(value, out)) return;
  ObxAny converted = convertValue(value, TypeTraits<T>::reflection());
  if (!TypeTraits<T>::extract(converted, out)) throwIllegalArgument("value does not convert");
}

// The reflection of a C++ type.
template <class T>
Reflection* typeOf() {
  return TypeTraits<T>::reflection();
}

}  // namespace obx

// Declares the reflection function of a structure, exception or enum declared
// in the global namespace, and its TypeTraits:  OBX_DECLARE_TYPE(PropertyValue)
#define OBX_DECLARE_TYPE(T)          \
  Reflection* T##_getReflection();   \
  template <>                        \
  struct obx::TypeTraits<T> : obx::DirectTraits<T, &T##_getReflection> {};
