/*
 * Keeps the run-time description of an object class: an ordered table of property accessors, a
 * lazily built default instance, and a one-time initialisation whose work is done in Initialize.
 * An accessor's position in the table is the handle that names and values are translated to, so a
 * handle has meaning only together with its class. Comparison, sorting and reflection reach the
 * members of a value through the same accessors. DoInitialize has to run before the table is used,
 * because lookups search it just as it stands.
 */
#include "objectmodel/objectclass.h"

#include <mutex>

#include "objectmodel/basictypes.h"
#include "objectmodel/cxany.h"
#include "objectmodel/requestvalues.h"

namespace {
// Serialises the first initialisation of every class. Recursive: a class's
// initialisation initialises its base and the classes of its properties.
std::recursive_mutex& ClassInitMutex() {
  static std::recursive_mutex m;
  return m;
}
}  // namespace

CxObjectClassBase::CxObjectClassBase(const kbu::OUString& name, unsigned short kind, uint32_t version)
    : CxPropertyType(name, kind), nVersion(version) {
  aAccessors.reserve(4);
}

CxObjectClassBase::~CxObjectClassBase() {
  // The concrete class released the defaults while it could still destroy
  // them; what is left here needs no value operation.
  ClearAccessorList();
}

// The exchange takes the instance out of the pointer in one step, so a second call finds null and
// nothing is deleted twice.
void CxObjectClassBase::ReleaseDefaults() {
  if (CxObject* defaults = pDefaults.exchange(nullptr)) Delete(ValueFromObject(defaults));
}

void CxObjectClassBase::ClearAccessorList() {
  while (!aAccessors.empty()) {
    delete aAccessors.back();
    aAccessors.pop_back();
  }
  nStoredCount = 0;
}

// Takes ownership of the new instance and deletes the old one, which ends the life of references
// GetDefaults returned for it.
void CxObjectClassBase::AdoptDefaults(CxObject* defaults) {
  if (CxObject* old = pDefaults.exchange(defaults)) Delete(ValueFromObject(old));
}

void CxObjectClassBase::Initialize() {}

void CxObjectClassBase::InitClassChain(CxObjectClassBase*) {}

void CxObjectClassBase::DoInitialize() {
  // Acquire pairs with the release store below: a thread that reads true here also sees the
  // finished accessor table.
  if (bInitialized.load(std::memory_order_acquire)) return;
  std::lock_guard lock(ClassInitMutex());
  // Started already: either finished meanwhile by another thread, or this
  // thread's own initialisation reached the class again.
  if (bInitStarted) return;
  // Set ahead of Initialize to stop endless recursion. A nested caller on this thread gets the
  // class with a table that is still being filled.
  bInitStarted = true;
  Initialize();
  bInitialized.store(true, std::memory_order_release);
}

// Owns the accessor from here on, even when it is refused and deleted. The size limit keeps
// positions below CxNoPosition, so that value can't be a real handle.
void CxObjectClassBase::AddObjectPropertyAccessor(CxObjectPropertyAccessor* accessor) {
  if (!accessor) return;
  if (!accessor->GetType() || aAccessors.size() >= CxNoPosition) {
    delete accessor;
    return;
  }
  accessor->nIndex = static_cast<unsigned short>(aAccessors.size());
  aAccessors.push_back(accessor);
  if (!(accessor->GetFlags() & CxAccessorNotStored)) ++nStoredCount;
}

// Searches from the end, so of two properties with one name the later wins: for A, B, A the
// position of A is 2.
unsigned short CxObjectClassBase::GetAccessorPos(const kbu::OUString& name) const {
  for (size_t i = aAccessors.size(); i-- > 0;)
    if (aAccessors[i]->GetName() == name) return static_cast<unsigned short>(i);
  return CxNoPosition;
}

// A class counts as derived from itself. Classes are compared by address, not by name.
bool CxObjectClassBase::IsDerivedOf(const CxObjectClassBase& c) const {
  for (const CxObjectClassBase* k = this; k; k = k->pBaseClass)
    if (k == &c) return true;
  return false;
}

const CxObject& CxObjectClassBase::GetDefaults() {
  if (CxObject* defaults = PeekDefaults()) return *defaults;
  std::lock_guard lock(aDefaultsMutex);
  // Another thread may have built the instance while this one waited for the mutex.
  if (CxObject* defaults = PeekDefaults()) return *defaults;
  void* value = nullptr;
  Create(nullptr, value);
  CxObject* defaults = ObjectFromValue(value);
  pDefaults.store(defaults, std::memory_order_release);
  return *defaults;
}

// Both values must belong to this class. The first difference ends the comparison; with an empty
// table two values are equal.
bool CxObjectClassBase::Equals(const void* a, const void* b) {
  for (size_t i = aAccessors.size(); i-- > 0;) {
    const CxObjectPropertyAccessor* acc = aAccessors[i];
    if (!acc->GetType()->Equals(acc->GetPtr(a), acc->GetPtr(b))) return false;
  }
  return true;
}

void CxObjectClassBase::GenerateSortTerms(CxPropertyList<CxAny>& terms, const void* value, unsigned char) {
  if (const CxObjectPropertyAccessor* acc = GetAccessor(nSortAccessor))
    terms.Append(CxAny(acc->GetPtr(value), acc->GetType()));
}

// Appends in reverse table order: A, B, C is listed as C, B, A.
void CxObjectClassBase::GetPropertyNames(CxPropertyNameList& names) const {
  for (size_t i = aAccessors.size(); i-- > 0;)
    if (CxPropertyName* entry = names.Append()) entry->aPropertyName = aAccessors[i]->GetName();
}

void CxObjectClassBase::TranslatePropertyNames(CxPropertyNameList& names) const {
  for (unsigned short i = names.Count(); i-- > 0;) {
    CxPropertyName* entry = names.GetObject(i);
    // A handle that is already set is kept, even if another class assigned it; an unknown name
    // stays at CxNoPosition.
    if (entry->nHandle == CxNoPosition) entry->nHandle = GetAccessorPos(entry->aPropertyName);
  }
}

void CxObjectClassBase::TranslatePropertyValues(CxPropertyValueList& values) const {
  for (unsigned short i = values.Count(); i-- > 0;) {
    CxPropertyValue* entry = values.GetObject(i);
    if (entry->nHandle == CxNoPosition) entry->nHandle = GetAccessorPos(entry->aPropertyName);
  }
}

kbu::OUString CxObjectClassBase::GetSortString(const void* value) const {
  const CxObjectPropertyAccessor* acc = GetAccessor(nSortAccessor);
  // The type check guards the cast below: a sort property of another type gives an empty string.
  if (!acc || acc->GetType() != UString_GetPropertyType()) return kbu::OUString();
  return *static_cast<const kbu::OUString*>(acc->GetPtr(value));
}

// Reports the values of a newly created instance as defaults, not those of GetDefaults, which
// AdoptDefaults may have replaced.
void CxObjectClassBase::ReflectType(CxMappedPropertyList<CxPropertyInfo>& infos) {
  void* instance = nullptr;
  Create(nullptr, instance);
  if (!instance) return;
  for (size_t i = aAccessors.size(); i-- > 0;) {
    const CxObjectPropertyAccessor* acc = aAccessors[i];
    CxPropertyInfo* info = infos.Append();
    if (!info) break;
    info->aPropertyName = acc->GetName();
    info->aType = acc->GetType()->GetName();
    info->nFlags = 0;
    info->aDefault = CxAny(acc->GetPtr(instance), acc->GetType());
  }
  Delete(instance);
}
