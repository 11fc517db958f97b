#include "obx/declare.h"

#include "obx/exceptions.h"

namespace obx {

CompoundReflection::CompoundReflection(TypeClass typeClass, kbu::OUString name, const ValueOps& ops, Reflection* base,
                                       std::vector<FieldDescription> fields)
    : Reflection(typeClass, std::move(name), ops.size, ops.alignment),
      ops_(ops),
      base_(base),
      fields_(std::move(fields)) {
  registerType();
}

bool CompoundReflection::equals(const void* a, const void* b) const {
  for (const FieldDescription& f : fields_)
    if (f.access->get(a) != f.access->get(b)) return false;
  return true;
}

const FieldDescription* CompoundReflection::getFieldDescription(int32_t index) const {
  return index >= 0 && index < getFieldCount() ? &fields_[static_cast<size_t>(index)] : nullptr;
}

ObxAny CompoundReflection::getField(const void* object, int32_t index) const {
  const FieldDescription* f = getFieldDescription(index);
  return f ? f->access->get(object) : ObxAny();
}

void CompoundReflection::setField(void* object, int32_t index, const ObxAny& value) const {
  if (const FieldDescription* f = getFieldDescription(index)) f->access->set(object, value);
}

EnumReflection::EnumReflection(kbu::OUString name, const ValueOps& ops, Ops intOps,
                               std::vector<std::pair<kbu::OUString, int32_t>> values)
    : Reflection(TypeClass::Enum, std::move(name), ops.size, ops.alignment),
      ops_(ops),
      intOps_(intOps),
      values_(std::move(values)) {
  registerType();
}

void EnumReflection::construct(void* memory, const void* source) const {
  if (source)
    ops_.construct(memory, source);
  else
    intOps_.fromInt(memory, values_.empty() ? 0 : values_.front().second);
}

kbu::OUString EnumReflection::getEnumName(int32_t index) const {
  return index >= 0 && index < getEnumCount() ? values_[static_cast<size_t>(index)].first : kbu::OUString();
}

int32_t EnumReflection::getEnumValue(int32_t index) const {
  return index >= 0 && index < getEnumCount() ? values_[static_cast<size_t>(index)].second : 0;
}

int32_t EnumReflection::indexOfValue(int32_t value) const {
  for (size_t i = 0; i < values_.size(); ++i)
    if (values_[i].second == value) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace obx

void ExceptionBaseReflection::throwCopy(const void* object) const {
  thrower_(object);
  obx::throwIllegalArgument("exception type without thrower");  // not reached
}

ObxAny ExceptionBaseReflection::wrapException(const Exception& e) {
  // The reflection describes the most derived object.
  return ObxAny(dynamic_cast<const void*>(&e), e.getReflection());
}
