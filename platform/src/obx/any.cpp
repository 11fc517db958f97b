/*
 * Holds a value in storage that its type's reflection creates, compares and destroys; a null type
 * means empty.
 */
#include "obx/any.h"

ObxAny::ObxAny(const void* value, Reflection* type) {
  if (!type) return;
  switch (type->getTypeClass()) {
    case TypeClass::Void:
    case TypeClass::Class:
      return;
    case TypeClass::Any:
      // An Any source is copied out, not wrapped in another Any.
      if (value) *this = *static_cast<const ObxAny*>(value);
      return;
    default:
      value_ = type->createValue(value);
      type_ = type;
  }
}

ObxAny::ObxAny(const ObxAny& o) : ObxAny(o.value_, o.type_) {}

ObxAny& ObxAny::operator=(const ObxAny& o) {
  if (this != &o) {
    // The copy is made first, so a throw leaves the old value in place.
    ObxAny copy(o);
    swap(copy);
  }
  return *this;
}

// Takes over `value` without copying; clear() later passes it to the type's destroyValue.
ObxAny ObxAny::adopt(void* value, Reflection* type) {
  ObxAny a;
  if (!type || type->getTypeClass() == TypeClass::Void) return a;
  a.type_ = type;
  a.value_ = value;
  return a;
}

void ObxAny::clear() {
  if (type_) type_->destroyValue(value_);
  type_ = nullptr;
  value_ = nullptr;
}

Reflection* ObxAny::getReflection() const { return type_ ? type_ : Void_getReflection(); }

bool operator==(const ObxAny& a, const ObxAny& b) {
  if (a.type_ != b.type_) return false;
  if (!a.type_) return true;
  return a.type_->equals(a.value_, b.value_);
}
