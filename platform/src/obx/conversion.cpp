/*
 * Converts a value held in an ObxAny to a requested reflected type. Numeric kinds, including Bool,
 * Char and Enum, meet in a common Number, which text is parsed into and most numeric text is
 * printed from. Interfaces are queried for the target, sequences are rebuilt element by element,
 * and structs and exceptions are cut down to a base type. What does not fit is refused with an
 * illegal-argument exception; only Bool accepts every number.
 */
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "obx/declare.h"
#include "obx/typeconversion.h"
#include "obx/typetraits.h"

namespace {

// A number read from a value: integral when !isFloat.
struct Number {
  bool isFloat = false;
  int64_t i = 0;
  double d = 0;
};

using obx::isNumeric;

template <class T>
T load(const void* p) {
  // Does no checking: T must match the storage that belongs to the value's type class.
  return *static_cast<const T*>(p);
}

Number readNumber(const ObxAny& v) {
  const void* p = v.getValue();
  Number n;
  switch (v.getTypeClass()) {
    case TypeClass::Bool:
    case TypeClass::Byte:
      // Both kinds are read as one unsigned byte, so a Byte of 200 stays 200 and does not turn
      // negative.
      n.i = load<unsigned char>(p);
      break;
    case TypeClass::Char:
      n.i = load<char16_t>(p);
      break;
    case TypeClass::Int16:
      n.i = load<int16_t>(p);
      break;
    case TypeClass::UInt16:
      n.i = load<uint16_t>(p);
      break;
    case TypeClass::Int32:
      n.i = load<int32_t>(p);
      break;
    case TypeClass::UInt32:
      n.i = load<uint32_t>(p);
      break;
    case TypeClass::Double:
      n.isFloat = true;
      n.d = load<double>(p);
      break;
    case TypeClass::Enum:
      n.i = static_cast<const obx::EnumReflection*>(v.getReflection())->toInt(p);
      break;
    default:
      break;
  }
  return n;
}

// Being noreturn, it lets callers end a branch here without returning a value or setting a
// variable.
[[noreturn]] void refuse() { obx::throwIllegalArgument("value does not convert"); }

// The number as an integer in [lo, hi]; refused otherwise.
int64_t integral(const Number& n, int64_t lo, int64_t hi) {
  int64_t v = n.i;
  if (n.isFloat) {
    // The bound lies just inside the int64_t range of about 9.22e18, so the cast below cannot
    // overflow. NaN, infinities and fractions are refused: 3.0 gives 3, but 3.5 throws.
    if (!std::isfinite(n.d) || std::trunc(n.d) != n.d || n.d < -9.2e18 || n.d > 9.2e18) refuse();
    v = static_cast<int64_t>(n.d);
  }
  if (v < lo || v > hi) refuse();
  return v;
}

template <class T>
ObxAny makeIntegral(const Number& n, Reflection* target) {
  // The range check comes before the narrowing cast, so 300 for a Byte is refused and not cut to
  // 44.
  T v = static_cast<T>(integral(n, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  return ObxAny(&v, target);
}

ObxAny numberTo(const Number& n, Reflection* target) {
  switch (target->getTypeClass()) {
    case TypeClass::Bool: {
      // Tests for nonzero and does not go through integral(), so 0.5 is true and not refused.
      unsigned char b = (n.isFloat ? n.d != 0 : n.i != 0) ? 1 : 0;
      return ObxAny(&b, target);
    }
    case TypeClass::Byte:
      return makeIntegral<unsigned char>(n, target);
    case TypeClass::Char:
      return makeIntegral<char16_t>(n, target);
    case TypeClass::Int16:
      return makeIntegral<int16_t>(n, target);
    case TypeClass::UInt16:
      return makeIntegral<uint16_t>(n, target);
    case TypeClass::Int32:
      return makeIntegral<int32_t>(n, target);
    case TypeClass::UInt32:
      return makeIntegral<uint32_t>(n, target);
    case TypeClass::Double: {
      double d = n.isFloat ? n.d : static_cast<double>(n.i);
      return ObxAny(&d, target);
    }
    case TypeClass::Enum: {
      auto* e = static_cast<obx::EnumReflection*>(target);
      int64_t v = integral(n, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
      // Only a value that the enum lists is accepted, even if it fits in 32 bits.
      if (e->indexOfValue(static_cast<int32_t>(v)) < 0) refuse();
      // Creates a default value and overwrites it in place; adopt() then takes it over, which
      // saves a copy.
      void* m = e->createValue(nullptr);
      e->fromInt(m, static_cast<int32_t>(v));
      return ObxAny::adopt(m, e);
    }
    default:
      refuse();
  }
}

kbu::OUString toText(const ObxAny& v) {
  switch (v.getTypeClass()) {
    case TypeClass::Bool:
      return kbu::OUString::createFromAscii(load<unsigned char>(v.getValue()) ? "true" : "false");
    case TypeClass::Char:
      return kbu::OUString(std::u16string_view(static_cast<const char16_t*>(v.getValue()), 1));
    case TypeClass::Enum: {
      auto* e = static_cast<const obx::EnumReflection*>(v.getReflection());
      return e->getEnumName(e->indexOfValue(e->toInt(v.getValue())));
    }
    default:
      break;
  }
  Number n = readNumber(v);
  // Large enough for both cases: an int64_t needs up to 20 characters and the shortest form of a
  // double up to 24.
  char buf[40];
  // With no precision given, to_chars writes the shortest text that reads back as the same double,
  // regardless of locale, so 0.1 prints as "0.1".
  std::to_chars_result r = n.isFloat ? std::to_chars(buf, buf + sizeof buf, n.d) : std::to_chars(buf, buf + sizeof buf, n.i);
  return kbu::OUString::createFromAscii(std::string(buf, r.ptr).c_str());
}

ObxAny fromText(const kbu::OUString& text, Reflection* target) {
  switch (target->getTypeClass()) {
    case TypeClass::Bool: {
      unsigned char b;
      if (text.equalsAscii("true") || text.equalsAscii("1"))
        b = 1;
      else if (text.equalsAscii("false") || text.equalsAscii("0"))
        b = 0;
      else
        refuse();
      return ObxAny(&b, target);
    }
    case TypeClass::Char: {
      // Counts UTF-16 units, so a character stored as a surrogate pair is refused.
      if (text.getLength() != 1) refuse();
      char16_t c = text[0];
      return ObxAny(&c, target);
    }
    case TypeClass::Enum: {
      // Names must match exactly, including case; a number written as text is not accepted for an
      // enum.
      for (int32_t i = 0; i < target->getEnumCount(); ++i)
        if (target->getEnumName(i) == text) return numberTo(Number{false, target->getEnumValue(i), 0}, target);
      refuse();
    }
    default:
      break;
  }
  std::string s = text.toUtf8();
  const char* end = s.data() + s.size();
  Number n;
  if (s.empty()) refuse();
  if (target->getTypeClass() == TypeClass::Double) {
    n.isFloat = true;
    auto r = std::from_chars(s.data(), end, n.d);
    // from_chars stops at the first character it cannot use, so the end test refuses "12x". It
    // also skips no leading spaces and accepts no plus sign.
    if (r.ec != std::errc() || r.ptr != end) refuse();
  } else {
    auto r = std::from_chars(s.data(), end, n.i);
    if (r.ec != std::errc() || r.ptr != end) refuse();
  }
  // Parsing used 64 bits, and the target's own range is checked here: "70000" parses but is
  // refused for an Int16.
  return numberTo(n, target);
}

// A type counts as derived from itself, and the walk compares descriptions by address.
bool derivesFrom(const Reflection* r, const Reflection* base) {
  for (; r; r = r->getBaseType())
    if (r == base) return true;
  return false;
}

}  // namespace

ObxAny obx::convertValue(const ObxAny& value, Reflection* target) {
  if (!target) return ObxAny();
  TypeClass to = target->getTypeClass();
  if (to == TypeClass::Any) return value;
  // An empty value is not an error: it becomes a null reference for an interface target and an
  // empty Any for the rest.
  if (!value.hasValue()) {
    if (to == TypeClass::Interface) return ObxAny(nullptr, target);
    return ObxAny();
  }
  Reflection* from = value.getReflection();
  if (from == target) return value;
  TypeClass fc = from->getTypeClass();

  // Must come before the switch, which has no cases for numeric targets and would refuse them.
  if (isNumeric(to)) {
    if (isNumeric(fc)) return numberTo(readNumber(value), target);
    if (fc == TypeClass::String) return fromText(*static_cast<const kbu::OUString*>(value.getValue()), target);
    refuse();
  }
  switch (to) {
    case TypeClass::String: {
      if (!isNumeric(fc)) refuse();
      kbu::OUString s = toText(value);
      return ObxAny(&s, target);
    }
    case TypeClass::Interface: {
      if (fc != TypeClass::Interface) refuse();
      const XInterfaceRef& x = *static_cast<const XInterfaceRef*>(value.getValue());
      // A null reference cannot be queried, so it becomes a null of the target type.
      if (!x.is()) return ObxAny(nullptr, target);
      XInterfaceRef part;
      // An object that does not offer the target interface is refused, so a non-null reference
      // does not silently turn into null.
      if (!x->queryInterface(target->getKey(), part)) refuse();
      return ObxAny(&part, target);
    }
    case TypeClass::Sequence: {
      if (fc != TypeClass::Sequence) refuse();
      const auto& source = *static_cast<const BaseSequence*>(value.getValue());
      BaseSequence out(target->getElementType(), source.getLength());
      for (int32_t i = 0; i < source.getLength(); ++i) out.setElement(i, source.getElement(i));
      return ObxAny(&out, target);
    }
    case TypeClass::Struct:
    case TypeClass::Exception: {
      if (!derivesFrom(from, target)) refuse();
      ObxAny out(nullptr, target);  // default value, then the base fields
      void* m = const_cast<void*>(out.getValue());
      // Uses one index for both types, which relies on a derived type numbering its base fields
      // first. Fields beyond the target's count are dropped.
      for (int32_t i = 0; i < target->getFieldCount(); ++i) target->setField(m, i, from->getField(value.getValue(), i));
      return out;
    }
    default:
      refuse();
  }
}

ObxAny obx::OPropertyTypeConversion::to(const ObxAny& value, Reflection* target) { return convertValue(value, target); }
