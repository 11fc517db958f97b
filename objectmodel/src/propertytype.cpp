/*
 * Implements what property types share: creating and deleting values, registration by name, and
 * lookup. A type can be asked for its list type, named "[]" plus its name, and its optional type,
 * named "?" plus its name. Both are built on first request and owned by the type they derive from,
 * so a lookup by name may create a type.
 */
#include "objectmodel/propertytype.h"

#include <mutex>
#include <new>

#include "objectmodel/basictypes.h"
#include "objectmodel/cxany.h"
#include "objectmodel/listtypes.h"
#include "objectmodel/objectclass.h"
#include "typeregistry.h"

namespace {
// Serialises the first creation of derived list and optional types.
std::mutex& DerivedTypeMutex() {
  static std::mutex m;
  return m;
}
}  // namespace

CxPropertyType::CxPropertyType(const kbu::OUString& name, unsigned short kind) : aName(name), nKind(kind) {
  // List and optional types are registered by the getters below, once they are fully constructed.
  if (nKind != KindRuntimeClass && nKind != KindList && nKind != KindOptional) cxreg::Register(this);
}

CxPropertyType::~CxPropertyType() {
  if (nKind != KindRuntimeClass) cxreg::Unregister(this);
  delete pListType.exchange(nullptr);
  delete pMaybeVoidType.exchange(nullptr);
}

CxAny CxPropertyType::ConvertFromCxAny(const CxAny& any) {
  if (any.GetType()->GetKind() == KindOptional) return any.ExtractValue();
  return any;
}

bool CxPropertyType::FitsCondition(const void* value, unsigned short op, const CxAny& arg) {
  return CxBaseFitsCondition(this, value, op, arg);
}

void CxPropertyType::GenerateSortTerms(CxPropertyList<CxAny>& terms, const void* value, unsigned char) {
  terms.Append(CxAny(value, this));
}

// A type of size 0 gives a null value. Init comes first because Copy works on an initialised
// value. Release the result with Delete, which undoes both steps.
void CxPropertyType::Create(const void* source, void*& value) {
  const uint32_t size = SizeOf();
  value = size ? ::operator new(size) : nullptr;
  if (!value) return;
  Init(value);
  if (source) Copy(source, value);
}

void CxPropertyType::Delete(void* value) {
  if (!value) return;
  Deinit(value);
  ::operator delete(value);
}

CxListTypeBase* CxPropertyType::GetListPropertyType() {
  if (CxListTypeBase* t = pListType.load(std::memory_order_acquire)) return t;
  // One plain mutex serves all types, so the constructor called below must not ask for a derived
  // type itself, or the thread would block on its own lock.
  std::lock_guard lock(DerivedTypeMutex());
  if (CxListTypeBase* t = pListType.load(std::memory_order_relaxed)) return t;
  // Made here and owned by this type. Should another type of this name own
  // a registered "[]" type already, that one keeps the name.
  auto* t = new CxListTypeBase(kbu::OUString(u"[]") + aName, this);
  cxreg::Register(t);
  // Published last, with release, so that the unlocked check above can only see a finished type.
  pListType.store(t, std::memory_order_release);
  return t;
}

CxMaybeVoidTypeBase* CxPropertyType::GetMaybeVoidPropertyType() {
  if (CxMaybeVoidTypeBase* t = pMaybeVoidType.load(std::memory_order_acquire)) return t;
  std::lock_guard lock(DerivedTypeMutex());
  if (CxMaybeVoidTypeBase* t = pMaybeVoidType.load(std::memory_order_relaxed)) return t;
  auto* t = new CxMaybeVoidTypeBase(kbu::OUString(u"?") + aName, this);
  cxreg::Register(t);
  pMaybeVoidType.store(t, std::memory_order_release);
  return t;
}

CxPropertyType* CxPropertyType::FindPropertyType(const kbu::OUString& name) {
  if (CxPropertyType* t = cxreg::Find(name)) return t;
  // An alias, tried only when no type is registered under the requested name itself.
  if (name == kbu::OUString(u"CxRecurrency")) return cxreg::Find(kbu::OUString(u"CxRecurrence"));
  return nullptr;
}

CxPropertyType* CxPropertyType::GetPropertyType(const kbu::OUString& name) {
  if (CxPropertyType* t = FindPropertyType(name)) {
    // Makes sure the accessor table is filled before the class is handed out; FindPropertyType
    // alone doesn't do this.
    if (t->GetKind() == KindObjectClass) static_cast<CxObjectClassBase*>(t)->DoInitialize();
    return t;
  }
  // Reached when the name isn't registered yet: "[]INT16" finds "INT16" and builds its list type.
  // Only one prefix is taken off, so "[][]INT16" needs "[]INT16" to exist already.
  if (name.startsWith(kbu::OUString(u"[]"))) {
    CxPropertyType* element = FindPropertyType(name.copy(2));
    return element ? element->GetListPropertyType() : nullptr;
  }
  if (name.startsWith(kbu::OUString(u"?"))) {
    CxPropertyType* element = FindPropertyType(name.copy(1));
    return element ? element->GetMaybeVoidPropertyType() : nullptr;
  }
  return nullptr;
}
