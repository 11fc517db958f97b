// Query condition operators: the operator word of a property query and the
// condition fitters that answer it for each family of types.
//
// The operator word is 16 bits. Bits 0-11 are the operation: exactly one of
// CxOpGreater, CxOpEqual, CxOpPresent, CxOpContains, CxOpGreaterEqual;
// any other value fits nothing. Bit 12 asks for a text search, bit 13
// ignores case (string types only), bit 14 negates the answer where the rules
// say so; a type mismatch answers false whatever bit 14 says. "Less than" is
// written CxOpNegate | CxOpGreaterEqual, "less or equal" CxOpNegate |
// CxOpGreater.
//
// Thread safety: the fitters keep no state besides immutable locale objects;
// any thread may use them.
#pragma once

#include <cstdint>

class CxAny;
class CxPropertyType;

constexpr unsigned short CxOpGreater = 1;
constexpr unsigned short CxOpEqual = 2;
constexpr unsigned short CxOpPresent = 4;
constexpr unsigned short CxOpContains = 8;
constexpr unsigned short CxOpGreaterEqual = 16;
constexpr unsigned short CxOpOperationMask = 0x0FFF;
constexpr unsigned short CxOpTextSearch = 0x1000;
constexpr unsigned short CxOpIgnoreCase = 0x2000;
constexpr unsigned short CxOpNegate = 0x4000;

// The base rule for a value of `type`: op 1 and 16 fit a void argument, op 2
// an equal argument of the same type (each negated by bit 14); everything
// else fits nothing.
bool CxBaseFitsCondition(CxPropertyType* type, const void* value, unsigned short op,
                         const CxAny& arg);

// The rules of the void value: op 1 never fits, op 2 and 16 fit a void
// argument (each negated by bit 14), any other op fits nothing.
bool CxVoidFitsCondition(unsigned short op, const CxAny& arg);

// Types without an order ("CxDuration", "CxByteSequence", "CxAny"): the base
// rule.
struct CxTrivialConditionFitter {
  static bool Fits(CxPropertyType* type, const void* value, unsigned short op, const CxAny& arg) {
    return CxBaseFitsCondition(type, value, op, arg);
  }
};

// How a simple type's values compare in conditions; the value itself unless
// specialised (dates and times compare by their number forms).
template <class T>
struct CxConditionKey {
  static const T& Get(const T& v) { return v; }
};

// Numbers, "Time" and "Date": greater and greater-or-equal against an argument
// of the same type; everything else by the base rule.
template <class T>
struct CxSimpleConditionFitter {
  static bool Fits(CxPropertyType* type, const void* value, unsigned short op, const CxAny& arg);
};

// "DateTime": a "Date" argument is compared with the value's date; a
// "DateTime" argument by greater and greater-or-equal; everything else by
// the base rule.
struct CxDateTimeConditionFitter {
  static bool Fits(CxPropertyType* type, const void* value, unsigned short op, const CxAny& arg);
};

// Byte strings ("String") against "String" arguments; other arguments by the
// base rule.
struct CxStringConditionFitter {
  static bool Fits(CxPropertyType* type, const void* value, unsigned short op, const CxAny& arg);
};

// "UString" and "CxSplitUString" against either; other arguments by the base
// rule.
struct CxUStringConditionFitter {
  static bool Fits(CxPropertyType* type, const void* value, unsigned short op, const CxAny& arg);
};

#include "objectmodel/cxany.h"

template <class T>
bool CxSimpleConditionFitter<T>::Fits(CxPropertyType* type, const void* value, unsigned short op,
                                      const CxAny& arg) {
  const unsigned short operation = op & CxOpOperationMask;
  if (arg.GetType() == type && (operation == CxOpGreater || operation == CxOpGreaterEqual)) {
    decltype(auto) v = CxConditionKey<T>::Get(*static_cast<const T*>(value));
    decltype(auto) a = CxConditionKey<T>::Get(*static_cast<const T*>(arg.GetValue()));
    const bool fits = operation == CxOpGreater ? v > a : v >= a;
    return fits != ((op & CxOpNegate) != 0);
  }
  return CxBaseFitsCondition(type, value, op, arg);
}
