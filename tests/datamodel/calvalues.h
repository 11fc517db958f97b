// Helpers of the calendar class tests: the object model tests' typed values,
// a short text of any value, and objects of older class layouts built at run
// time as the format manager rebuilds them.
#pragma once

#include <memory>
#include <string>

#include "../objectmodel/support/values.h"
#include "kbu/oustring.h"
#include "objectmodel/basictypes.h"
#include "objectmodel/cxany.h"
#include "objectmodel/duration.h"
#include "objectmodel/genericclass.h"
#include "objectmodel/listtypes.h"
#include "objectmodel/splitustring.h"
#include "tools/datetime.h"

namespace caltest {

using namespace cxtest;

// A short text of a value for tables of expected values: numbers and
// truth values in decimal, texts in quotes, "void" for the void value or an
// absent optional one, "[n]" for a list of n entries, "{}" for an object,
// "d/t" for a date-time, "n s" for a duration, "n bytes" for a byte sequence.
inline std::string Describe(const CxAny& v) {
  CxPropertyType* t = v.GetType();
  const void* p = v.GetValue();
  if (t->GetKind() == CxPropertyType::KindOptional) return v.HasValue() ? Describe(v.ExtractValue()) : "void";
  if (t->GetKind() == CxPropertyType::KindList) return "[" + std::to_string(static_cast<const CxList*>(p)->Count()) + "]";
  if (t->GetKind() == CxPropertyType::KindObjectClass) return "{}";
  if (t == BOOL_GetPropertyType()) return std::to_string(*static_cast<const unsigned char*>(p));
  if (t == UINT16_GetPropertyType()) return std::to_string(*static_cast<const unsigned short*>(p));
  if (t == UINT32_GetPropertyType()) return std::to_string(*static_cast<const uint32_t*>(p));
  if (t == UString_GetPropertyType()) return "'" + static_cast<const kbu::OUString*>(p)->toUtf8() + "'";
  if (t == CxSplitUString_GetPropertyType()) return "'" + static_cast<const CxSplitUString*>(p)->GetText().toUtf8() + "'";
  if (t == Time_GetPropertyType()) return std::to_string(static_cast<const Time*>(p)->GetTime());
  if (t == Date_GetPropertyType()) return std::to_string(static_cast<const Date*>(p)->GetDate());
  if (t == DateTime_GetPropertyType()) {
    const DateTime& dt = *static_cast<const DateTime*>(p);
    return std::to_string(dt.GetDate()) + "/" + std::to_string(dt.GetTime());
  }
  if (t == CxDuration_GetPropertyType()) return std::to_string(static_cast<const CxDuration*>(p)->GetSeconds()) + " s";
  if (t == CxByteSequence_GetPropertyType())
    return std::to_string(static_cast<const CxByteSequence*>(p)->getLength()) + " bytes";
  return "?" + t->GetName().toUtf8();
}

// An object of a class layout of `version` with the given properties,
// as loading a record of an older version produces it.
class OldObject {
 public:
  explicit OldObject(uint32_t version) : cls_(new CxGenericObjectClass) { cls_->SetClassVersion(version); }
  OldObject(const OldObject&) = delete;
  OldObject& operator=(const OldObject&) = delete;
  ~OldObject() {
    if (value_) cls_->Delete(value_);
  }

  // Adds a property; call before the first Set.
  OldObject& Add(const char* name, CxPropertyType* type) {
    cls_->AddProperty(U(name), type);
    return *this;
  }
  OldObject& Set(const char* name, const CxAny& value) {
    Object().SetPropertyValue(U(name), value);
    return *this;
  }
  CxObject& Object() {
    if (!value_) cls_->Create(nullptr, value_);
    return *cls_->ObjectFromValue(value_);
  }

 private:
  std::unique_ptr<CxGenericObjectClass> cls_;
  void* value_ = nullptr;
};

}  // namespace caltest
