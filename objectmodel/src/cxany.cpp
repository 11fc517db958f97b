/*
 * Implements typed values as handles on counted bodies, each body pairing a type with a value
 * which that type created. Copying a handle shares the body and raises its count. Before a write
 * through Get, Set or setType, a handle on a shared body moves to a body of its own, so the other
 * handles keep their value. Void handles share one body for the whole process, and the last
 * release of a body has its type delete the value.
 */
#include "objectmodel/cxany.h"

#include <utility>

#include "objectmodel/basictypes.h"
#include "objectmodel/listtypes.h"

namespace {
CxPropertyType* OrVoid(CxPropertyType* type) { return type ? type : CxVoidPropertyType::GetPropertyType(); }
}  // namespace

// The void body holds a reference of its own, so it is never freed and no
// write ever changes it in place.
CxAny::Body* CxAny::VoidBody() {
  static Body* body = new Body(nullptr, CxVoidPropertyType::GetPropertyType(), 1);
  return body;
}

CxAny::Body* CxAny::HiddenBody() {
  // Has the void type, so a hidden value compares equal to void and has no value; only the address
  // of its body tells the two apart.
  static Body* body = new Body(nullptr, CxVoidPropertyType::GetPropertyType(), 1);
  return body;
}

CxAny CxAny::Hidden() noexcept {
  CxAny value;
  Release(std::exchange(value.pBody, HiddenBody()));
  wpk_incrementInterlockedCount(&value.pBody->nCount);
  return value;
}

CxAny::Body* CxAny::NewBody(const void* source, CxPropertyType* type) {
  type = OrVoid(type);
  void* value = nullptr;
  type->Create(source, value);
  return new Body(value, type, 1);
}

void CxAny::Release(Body* body) {
  if (wpk_decrementInterlockedCount(&body->nCount) == 0) {
    body->pType->Delete(body->pValue);
    delete body;
  }
}

CxAny::CxAny() noexcept : pBody(VoidBody()) { wpk_incrementInterlockedCount(&pBody->nCount); }

CxAny::CxAny(const void* value, CxPropertyType* type) : pBody(NewBody(value, type)) {}

CxAny::CxAny(CxPropertyType* type) : pBody(NewBody(nullptr, type)) {}

CxAny::CxAny(const CxAny& other) noexcept : pBody(other.pBody) { wpk_incrementInterlockedCount(&pBody->nCount); }

CxAny::CxAny(CxAny&& other) noexcept : pBody(other.pBody) {
  // The moved-from handle becomes void.
  other.pBody = VoidBody();
  wpk_incrementInterlockedCount(&other.pBody->nCount);
}

CxAny& CxAny::operator=(const CxAny& other) noexcept {
  if (pBody == other.pBody) return *this;
  // The new body is counted before the old one is released, since `other` may live inside the
  // value that the release destroys.
  wpk_incrementInterlockedCount(&other.pBody->nCount);
  Release(std::exchange(pBody, other.pBody));
  return *this;
}

CxAny& CxAny::operator=(CxAny&& other) noexcept {
  // The old body passes to `other` and is released when that handle lets go of it.
  std::swap(pBody, other.pBody);
  return *this;
}

CxAny::~CxAny() { Release(pBody); }

void* CxAny::Get() {
  // With two handles on a body, the caller gets a copy with count 1 and the old body drops to 1.
  // Once this handle is copied again, writes through a pointer fetched earlier would show in both.
  if (pBody->Count() <= 1) return pBody->pValue;
  Body* fresh = NewBody(pBody->pValue, pBody->pType);
  Release(std::exchange(pBody, fresh));
  return pBody->pValue;
}

void CxAny::Set(const void* value, CxPropertyType* type) {
  type = OrVoid(type);
  if (pBody->Count() != 1) {
    *this = CxAny(value, type);
  } else if (pBody->pType == type) {
    // Types without storage, such as void, have a null value and nothing to copy.
    if (pBody->pValue) type->Copy(value, pBody->pValue);
  } else {
    // The new value is made before the old one goes: `value` may point into
    // the old value.
    void* fresh = nullptr;
    type->Create(value, fresh);
    pBody->pType->Delete(std::exchange(pBody->pValue, fresh));
    pBody->pType = type;
  }
}

CxPropertyType* CxAny::GetBasePropertyType() const {
  CxPropertyType* type = pBody->pType;
  while (type->GetKind() == CxPropertyType::KindOptional)
    type = static_cast<CxMaybeVoidTypeBase*>(type)->GetElementType();
  return type;
}

bool CxAny::HasValue() const {
  CxPropertyType* type = pBody->pType;
  // An optional without an element counts as having no value, although its type is known.
  if (type->GetKind() == CxPropertyType::KindOptional) return CxMaybeVoidTypeBase::GetElement(pBody->pValue);
  return type != CxVoidPropertyType::GetPropertyType();
}

CxAny CxAny::ExtractValue() const {
  CxPropertyType* type = pBody->pType;
  // Removes one optional level only, unlike GetBasePropertyType, which goes down to the first type
  // that is not optional.
  if (type->GetKind() != CxPropertyType::KindOptional) return *this;
  void* element = CxMaybeVoidTypeBase::GetElement(pBody->pValue);
  if (!element) return CxAny();
  return CxAny(element, static_cast<CxMaybeVoidTypeBase*>(type)->GetElementType());
}

void CxAny::setType(const kbu::OUString& name) {
  CxPropertyType* type = OrVoid(CxPropertyType::GetPropertyType(name));
  // Naming the current type keeps the value; another type replaces it with that type's default,
  // and an unknown name gives void.
  if (pBody->pType == type) return;
  if (pBody->Count() != 1) {
    *this = CxAny(type);
    return;
  }
  void* fresh = nullptr;
  type->Create(nullptr, fresh);
  pBody->pType->Delete(std::exchange(pBody->pValue, fresh));
  pBody->pType = type;
}

bool CxAny::operator==(const CxAny& other) const {
  // Types are compared first because Equals reads both values as its own type. An INT32 of 5
  // therefore differs from an optional INT32 holding 5.
  return pBody->pType == other.pBody->pType && pBody->pType->Equals(pBody->pValue, other.pBody->pValue);
}
