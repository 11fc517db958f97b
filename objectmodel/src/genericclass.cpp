/*
 * Builds object classes at run time, empty or as a copy of another class's accessors and defaults,
 * and lays their instances out in raw memory. AddProperty gives a member its offset and grows
 * nInstanceSize; Init, Deinit and Copy later walk the accessors and let each member's type work at
 * that offset. Accessors, instance size and defaults have to agree, so a layout change drops the
 * defaults first.
 */
#include "objectmodel/genericclass.h"

#include <algorithm>
#include <new>

#include "objectmodel/requestvalues.h"

CxGenericObjectClass::CxGenericObjectClass()
    : CxObjectClassBase(kbu::OUString(u"CxGenericObjectClass"), KindRuntimeClass, 0) {}

CxGenericObjectClass::CxGenericObjectClass(CxObjectClassBase& c)
    : CxObjectClassBase(c.GetName(), KindRuntimeClass, c.GetVersion()) {
  c.DoInitialize();
  for (unsigned short i = 0; i < c.GetAccessorCount(); ++i) {
    const CxObjectPropertyAccessor* acc = c.GetAccessor(i);
    AddProperty(acc->GetName(), acc->GetType(), acc->GetFlags());
  }
  SetSortAccessor(c.GetSortAccessor());
  // The defaults: every default of `c`, set into a new instance of the copy.
  CxPropertyValueList defaults;
  c.GetDefaults().GetPropertyValues(defaults);
  void* value = nullptr;
  Create(nullptr, value);
  CxObject* instance = ObjectFromValue(value);
  instance->SetPropertyValues(defaults);
  AdoptDefaults(instance);
}

// Frees the defaults while virtual calls still reach this class's Deinit; in the base destructor
// they no longer would.
CxGenericObjectClass::~CxGenericObjectClass() { ReleaseDefaults(); }

void CxGenericObjectClass::AddProperty(const kbu::OUString& name, CxPropertyType* type, uint32_t flags) {
  if (!type) return;
  // Defaults made for the old layout would not fit the new one.
  ReleaseDefaults();
  const uint32_t size = type->SizeOf();
  // The lower bound of 1 keeps a type of size 0 from dividing by zero in the next step.
  const uint32_t align = std::clamp<uint32_t>(size, 1, 8);
  // Rounds up to the alignment: with nInstanceSize 20 and a member of size 8, pos is 27 / 8 * 8 =
  // 24.
  const uint32_t pos = (nInstanceSize + align - 1) / align * align;
  const unsigned short before = GetAccessorCount();
  AddObjectPropertyAccessor(new CxObjectPropertyAccessor(name, pos, type, flags));
  // The size grows only if the list took the accessor, so a refused one leaves no gap.
  if (GetAccessorCount() != before) nInstanceSize = pos + size;
}

void CxGenericObjectClass::ClearAccessors() {
  ReleaseDefaults();
  ClearAccessorList();
  nInstanceSize = kStartSize;
}

void CxGenericObjectClass::Init(void* value) {
  new (value) CxGenericObject(this);
  for (unsigned short i = 0; i < GetAccessorCount(); ++i) {
    const CxObjectPropertyAccessor* acc = GetAccessor(i);
    acc->GetType()->Init(acc->GetPtr(value));
  }
  // Has to follow the loop, because Copy assigns over members that must already be initialized.
  if (CxObject* defaults = PeekDefaults()) Copy(ValueFromObject(defaults), value);
}

void CxGenericObjectClass::Deinit(void* value) {
  for (unsigned short i = 0; i < GetAccessorCount(); ++i) {
    const CxObjectPropertyAccessor* acc = GetAccessor(i);
    acc->GetType()->Deinit(acc->GetPtr(value));
  }
  static_cast<CxGenericObject*>(value)->~CxGenericObject();
}

void CxGenericObjectClass::Copy(const void* source, void* dest) {
  if (source == dest) return;
  static_cast<CxGenericObject*>(dest)->ReleaseWrapper();
  for (unsigned short i = 0; i < GetAccessorCount(); ++i) {
    const CxObjectPropertyAccessor* acc = GetAccessor(i);
    acc->GetType()->Copy(acc->GetPtr(source), acc->GetPtr(dest));
  }
}
