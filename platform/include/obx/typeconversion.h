// obx::OPropertyTypeConversion: converts a typed value to another type of the
// component model.
//
//   to(value, target)
//     - a void value yields nothing: the void value (for an interface target,
//       an empty reference of that interface);
//     - the same type, or an "Any" target: the value itself;
//     - numbers, BOOL, Char and enums convert among each other when the value
//       fits the target exactly (no rounding, no overflow; a non-zero number
//       is a true BOOL; an enum takes only its declared values);
//     - strings: numbers, BOOL ("true"/"false"), Char and enum names to text,
//       and text that reads as one to them;
//     - interfaces: the object is asked for the target interface;
//     - sequences: element by element;
//     - a structure or exception to one of its base types (the base fields).
//   Anything else is refused with IllegalArgumentException.
//
// Thread safety: none needed; it reads its arguments only.
#pragma once

#include "obx/any.h"

namespace obx {

class OPropertyTypeConversion {
 public:
  static ObxAny to(const ObxAny& value, Reflection* target);
};

}  // namespace obx
