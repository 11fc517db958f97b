/*
 * Tests a value against a condition made of an operation, a negation bit and an argument, with a
 * separate function for the void value.
 */
#include "objectmodel/conditions.h"

#include "objectmodel/basictypes.h"
#include "objectmodel/cxany.h"

namespace {
bool Negated(unsigned short op) { return (op & CxOpNegate) != 0; }
}  // namespace

bool CxBaseFitsCondition(CxPropertyType* type, const void* value, unsigned short op, const CxAny& arg) {
  switch (op & CxOpOperationMask) {
    case CxOpGreater:
    case CxOpGreaterEqual:
      // Every value is greater than (or equal to) the void value.
      if (arg.GetType() == CxVoidPropertyType::GetPropertyType()) return !Negated(op);
      return false;
    case CxOpEqual:
      // The comparison with Negated flips the answer: equal values under a negated test give true
      // != true, which is false.
      if (arg.GetType() == type) return type->Equals(value, arg.GetValue()) != Negated(op);
      return false;
    default:
      return false;
  }
}

bool CxVoidFitsCondition(unsigned short op, const CxAny& arg) {
  switch (op & CxOpOperationMask) {
    case CxOpGreater:
      // The void value is greater than nothing, so only the negated test holds.
      return Negated(op);
    case CxOpEqual:
    case CxOpGreaterEqual:
      return (arg.GetType() == CxVoidPropertyType::GetPropertyType()) != Negated(op);
    default:
      return false;
  }
}
