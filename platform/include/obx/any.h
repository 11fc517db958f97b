// ObxAny: one value of any type of the component model, with its reflection.
//
// A default ObxAny is void. Values are held by copy on the heap, made and
// ended through the reflection, so an ObxAny can hold every kind of type:
// simple values, strings, enums, structures, exceptions, sequences and
// interface references. An ObxAny never holds another ObxAny: storing an
// "Any" value stores the value inside it.
//
// Typed access goes through obx::TypeTraits<T> (obx/typetraits.h):
//   ObxAny a = ObxAny::make(int32_t(5));
//   int32_t n; if (a.get(n)) ...   // exact type only; see
//                                  // obx::OPropertyTypeConversion for more
//
// Equality: both void, or the same reflection and equal values by it.
//
// Thread safety: like any value; distinct ObxAny objects may be used from
// different threads, one object must not be written concurrently.
#pragma once

#include <utility>

#include "obx/reflection.h"

namespace obx {
// Maps a C++ type to its reflection and moves values between it and ObxAny.
// Specialised in obx/typetraits.h and by the type declaration macros.
template <class T, class Enable = void>
struct TypeTraits;
}  // namespace obx

class ObxAny {
 public:
  ObxAny() noexcept = default;
  // A copy of the value at `value`, described by `type`. A null or void type
  // gives the void value; an "Any" type copies the ObxAny at `value`.
  ObxAny(const void* value, Reflection* type);
  ObxAny(const ObxAny& o);
  ObxAny(ObxAny&& o) noexcept { swap(o); }
  ObxAny& operator=(const ObxAny& o);
  ObxAny& operator=(ObxAny&& o) noexcept {
    swap(o);
    return *this;
  }
  ~ObxAny() { clear(); }

  template <class T>
  static ObxAny make(const T& v) {
    ObxAny a;
    obx::TypeTraits<T>::wrap(a, v);
    return a;
  }
  // Takes ownership of a block made by type->createValue.
  static ObxAny adopt(void* value, Reflection* type);

  void setValue(const void* value, Reflection* type) { *this = ObxAny(value, type); }
  template <class T>
  void set(const T& v) {
    *this = make(v);
  }
  // Exact typed read; false leaves `out` unchanged.
  template <class T>
  bool get(T& out) const {
    return obx::TypeTraits<T>::extract(*this, out);
  }
  void clear();
  void swap(ObxAny& o) noexcept {
    std::swap(type_, o.type_);
    std::swap(value_, o.value_);
  }

  // Never null: the void reflection for the void value.
  Reflection* getReflection() const;
  TypeClass getTypeClass() const { return type_ ? type_->getTypeClass() : TypeClass::Void; }
  bool hasValue() const { return type_ != nullptr; }
  // The value memory; null for void.
  const void* getValue() const { return value_; }

  friend bool operator==(const ObxAny& a, const ObxAny& b);

 private:
  Reflection* type_ = nullptr;  // null for void
  void* value_ = nullptr;       // null for void and for size-0 types
};
