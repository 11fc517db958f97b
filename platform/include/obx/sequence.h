// Sequences: BaseSequence is a sequence of values of one element type,
// described by the element's reflection, with value semantics (a copy copies
// every element). Sequence<T> is its typed view for a C++ element type whose
// value memory is a T; it adds no data, so any Sequence<T> is a BaseSequence.
//
// The generic conversions: smart2vmp turns a sequence into its component-model
// ("vmp") form, a heap value of the sequence's reflection made by
// Reflection::createValue; vmp2smart fills a sequence from such a value. Types
// that stand for a sequence in C++ (lists of structures) register a pair of
// such functions under the sequence type's name with S2vConversion.
//
// Thread safety: like any value. The S2vConversion registry takes its own lock.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "obx/any.h"

namespace obx {
// The element reflection of Sequence<T>: that of T, except that
// Sequence<unsigned char> is a sequence of BYTE. Defined in obx/typetraits.h.
template <class T>
struct SequenceElement;
}  // namespace obx

class BaseSequence {
 public:
  // `length` default elements of `elementType` (must not be null).
  explicit BaseSequence(Reflection* elementType, int32_t length = 0);
  BaseSequence(const BaseSequence& o);
  BaseSequence(BaseSequence&& o) noexcept;
  BaseSequence& operator=(const BaseSequence& o);
  BaseSequence& operator=(BaseSequence&& o) noexcept;
  ~BaseSequence();

  Reflection* getElementType() const { return element_; }
  // The sequence type ("[]" + element name).
  Reflection* getReflection() const { return Reflection::sequenceOf(element_); }
  int32_t getLength() const { return length_; }
  bool hasElements() const { return length_ > 0; }
  // Keeps the first min(old, n) elements; new ones are default values.
  void realloc(int32_t n);

  // REQUIRES: 0 <= i < getLength().
  const void* getElementAddress(int32_t i) const;
  void* getElementAddress(int32_t i);
  // Generic element access; getElement of a bad index answers void, and
  // setElement of a bad index or a value that does not convert throws
  // IllegalArgumentException.
  ObxAny getElement(int32_t i) const;
  void setElement(int32_t i, const ObxAny& value);

  void swap(BaseSequence& o) noexcept;
  // Same element type, same length and equal elements.
  friend bool operator==(const BaseSequence& a, const BaseSequence& b);

 private:
  void free();
  Reflection* element_;
  int32_t length_ = 0;
  void* data_ = nullptr;
};

template <class T>
class Sequence : public BaseSequence {
 public:
  Sequence() : BaseSequence(obx::SequenceElement<T>::reflection()) {}
  explicit Sequence(int32_t length) : BaseSequence(obx::SequenceElement<T>::reflection(), length) {}
  Sequence(const T* values, int32_t length) : Sequence(length) {
    for (int32_t i = 0; i < length; ++i) (*this)[i] = values[i];
  }
  Sequence(std::initializer_list<T> values) : Sequence(static_cast<int32_t>(values.size())) {
    int32_t i = 0;
    for (const T& v : values) (*this)[i++] = v;
  }
  // A copy of `base` when its element type is T's; otherwise empty.
  explicit Sequence(const BaseSequence& base) : Sequence() {
    if (base.getElementType() == getElementType()) BaseSequence::operator=(base);
  }

  T& operator[](int32_t i) { return getArray()[i]; }
  const T& operator[](int32_t i) const { return getConstArray()[i]; }
  T* getArray() { return getLength() ? static_cast<T*>(getElementAddress(0)) : nullptr; }
  const T* getConstArray() const {
    return getLength() ? static_cast<const T*>(getElementAddress(0)) : nullptr;
  }
  T* begin() { return getArray(); }
  T* end() { return getArray() + getLength(); }
  const T* begin() const { return getConstArray(); }
  const T* end() const { return getConstArray() + getLength(); }
};

// `vmp` becomes a new heap value of the sequence's reflection; the caller
// releases it with that reflection's destroyValue.
void smart2vmp(const BaseSequence& sequence, void*& vmp);
// Replaces `sequence` by the elements of the vmp value `vmp` (a BaseSequence
// made by smart2vmp), converting them when the element types differ;
// IllegalArgumentException when an element does not convert.
void vmp2smart(BaseSequence& sequence, const void* const& vmp);

// A registered pair of conversions between a C++ type and the vmp form of the
// sequence type named `typeName`. The object registers itself on
// construction and unregisters on destruction; a second registration under a
// name already present leaves the first in place.
class S2vConversion {
 public:
  using Smart2Vmp = void (*)(const void* smart, void*& vmp);
  using Vmp2Smart = void (*)(void* smart, void* const& vmp);

  S2vConversion(const Gwd& key, const kbu::OUString& typeName, Smart2Vmp toVmp, Vmp2Smart toSmart);
  ~S2vConversion();
  S2vConversion(const S2vConversion&) = delete;
  S2vConversion& operator=(const S2vConversion&) = delete;

  // The pair for a C++ type L with smart2vmp(const L&, void*&) and
  // vmp2smart(L&, void* const&) overloads.
  template <class L>
  static Smart2Vmp smart2vmpOf() {
    return [](const void* smart, void*& vmp) { smart2vmp(*static_cast<const L*>(smart), vmp); };
  }
  template <class L>
  static Vmp2Smart vmp2smartOf() {
    return [](void* smart, void* const& vmp) { vmp2smart(*static_cast<L*>(smart), vmp); };
  }

  const Gwd& getKey() const { return key_; }
  const kbu::OUString& getTypeName() const { return typeName_; }
  void toVmp(const void* smart, void*& vmp) const { toVmp_(smart, vmp); }
  void toSmart(void* smart, void* const& vmp) const { toSmart_(smart, vmp); }

  // The registered conversion of a type name, or null.
  static const S2vConversion* find(const kbu::OUString& typeName);

 private:
  Gwd key_;
  kbu::OUString typeName_;
  Smart2Vmp toVmp_;
  Vmp2Smart toSmart_;
};
