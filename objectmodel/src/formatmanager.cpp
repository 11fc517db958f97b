/*
 * Records in a store file which properties each class version had, so that objects stored under
 * another version can still be laid out. RegisterClass writes a layout record under a key of class
 * name and version, and its default values to a second container if there is one. GetStoredClass
 * finds such a record and has it rebuild a generic class, which the record owns. Registration and
 * lookups hold one mutex and call each other under it, so it must allow re-entry. The free
 * functions at the end reach the current manager and also work when none exists.
 */
#include "objectmodel/formatmanager.h"

#include "hpf/storefile.h"
#include "storedlayouts.h"
#include "tools/string.h"

std::atomic<CxFormatManager*> CxFormatManager::pFormatManager{nullptr};

namespace {
// The first manager gets generation 1 and later ones higher numbers, so a caller can notice a
// replaced manager; 0 stands for no manager.
std::atomic<uint64_t> gGenerations{0};
}  // namespace

CxObjectClass<CxStoredPropertyInfo> CxStoredPropertyInfo::aClass(kbu::OUString(u"CxStoredPropertyInfo"), 0);
CxObjectClass<CxStoredClassInfo> CxStoredClassInfo::aClass(kbu::OUString(u"CxStoredClassInfo"), 0);
CxObjectClass<CxStoredClassExtendedInfo> CxStoredClassExtendedInfo::aClass(
    kbu::OUString(u"CxStoredClassExtendedInfo"), 0);
// This 6 is the current store-format version that GetCurrentVersion answers. A container other
// than the manager's own rewrites its records on opening when its metadata holds a different
// number.
CxObjectClass<CxVersionClass> CxVersionClass::aClass(kbu::OUString(u"CxVersionClass"), 6);

void CxStoredPropertyInfo::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxStoredPropertyInfo, u"TypeName", aTypeName, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, CxStoredPropertyInfo, u"Flags", nFlags, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, CxStoredPropertyInfo, u"PropertyName", aPropertyName, UString_GetPropertyType());
  // Known as a property but flagged as not stored; RegisterClass puts the defaults into the
  // extended record instead.
  CX_ADD_PROPERTY(c, CxStoredPropertyInfo, u"Default", aDefault, CxAny_GetPropertyType(), CxAccessorNotStored);
}

void CxStoredClassInfo::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxStoredClassInfo, u"Properties", aProperties,
                  CxStoredPropertyInfo::StaticGetClass().GetListPropertyType());
  CX_ADD_PROPERTY(c, CxStoredClassInfo, u"Version", nVersion, UINT32_GetPropertyType());
  CX_ADD_PROPERTY(c, CxStoredClassInfo, u"ClassName", aClassName, UString_GetPropertyType());
}

void CxStoredClassExtendedInfo::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxStoredClassExtendedInfo, u"Defaults", aDefaults,
                  CxAny_GetPropertyType()->GetListPropertyType());
}

void CxVersionClass::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxVersionClass, u"Version", nVersion, UINT32_GetPropertyType());
}

// The rebuilt class is not copied, because each record deletes its own.
CxStoredClassInfo::CxStoredClassInfo(const CxStoredClassInfo& other)
    : CxContainerObject(other), aProperties(other.aProperties), nVersion(other.nVersion), aClassName(other.aClassName) {}

CxStoredClassInfo& CxStoredClassInfo::operator=(const CxStoredClassInfo& other) {
  if (this == &other) return *this;
  CxContainerObject::operator=(other);
  aProperties = other.aProperties;
  nVersion = other.nVersion;
  aClassName = other.aClassName;
  // The layout may have changed: its class is rebuilt on the next request.
  ReleaseClass();
  return *this;
}

CxStoredClassInfo::~CxStoredClassInfo() { ReleaseClass(); }

void CxStoredClassInfo::ReleaseClass() {
  delete pRebuilt;
  pRebuilt = nullptr;
}

CxObjectClassBase* CxStoredClassInfo::GetClass() {
  // Built once and kept. The pointer stays the record's and dies when the record is assigned to or
  // destroyed.
  if (pRebuilt) return pRebuilt;
  auto cls = std::make_unique<CxGenericObjectClass>();
  cls->SetClassVersion(nVersion);
  for (unsigned short i = 0; i < aProperties.Count(); ++i) {
    const CxStoredPropertyInfo* p = aProperties.GetObject(i);
    CxPropertyType* type = CxPropertyType::GetPropertyType(p->aTypeName);
    // A layout with a type that no longer exists cannot size its objects.
    if (!type) return nullptr;
    // Added in stored order, because the defaults below are matched to accessors by index.
    cls->AddProperty(p->aPropertyName, type, p->nFlags);
  }
  // The defaults: the stored ones where their type is the property's.
  void* value = nullptr;
  cls->Create(nullptr, value);
  CxObject* defaults = cls->ObjectFromValue(value);
  CxFormatManager* fm = CxFormatManager::Get();
  if (CxStoredClassExtendedInfo* ext = fm ? fm->GetExtendedClassInfo(aClassName, nVersion) : nullptr) {
    // Stops at the end of the shorter list; properties without a stored default of their type keep
    // the value they were created with.
    for (unsigned short i = 0; i < ext->aDefaults.Count() && i < cls->GetAccessorCount(); ++i) {
      const CxAny& stored = *ext->aDefaults.GetObject(i);
      if (stored.GetType() == cls->GetAccessor(i)->GetType()) defaults->SetPropertyValue(i, stored);
    }
  }
  cls->SetDefaults(defaults);
  // Kept only once complete. The early return above frees the unfinished class and leaves pRebuilt
  // null, so the next call tries again.
  pRebuilt = cls.release();
  return pRebuilt;
}

kbu::OUString CxFormatManager::MakeKey(const kbu::OUString& className, uint32_t version) {
  // Version 6 of CxVersionClass gives "CxVersionClass:6".
  return className + kbu::OUString(u":") + kbu::OUString::valueOf(version);
}

uint32_t CxFormatManager::GetCurrentVersion() { return CxVersionClass::StaticGetClass().GetVersion(); }

CxFormatManager::CxFormatManager(const kbu::OUString& path)
    : CxObjectContainer(kbu::OUString(u"FormatManager"), CxStoredClassInfo::StaticGetClass()) {
  pyx::OGuard guard(aMutex);
  HpfStoreFileRef file(new HpfStoreFile);
  // A failure does not stop construction; it is remembered and answered by RegisterClass when a
  // record cannot be written.
  nFileError = file->initialize(OUStringToString(path, KBU_TEXTENCODING_SYSTEM).GetBuffer(), hpf::kModeReadWrite, 1024);
  // The root directory keeps the file open; without one the containers stay
  // empty and every write fails.
  Open(file->getRootDirectory());
  nStoredVersion = 0;
  nGeneration = gGenerations.fetch_add(1) + 1;
  // Published after the generation is set and before Upgrade runs, so that code reached from
  // Upgrade can already find this manager.
  pFormatManager.store(this, std::memory_order_release);
  Upgrade();
}

CxFormatManager::~CxFormatManager() {
  CxFormatManager* self = this;
  // Clears the pointer only if it still names this manager. DeInitialize has already emptied it,
  // and a manager created later must stay.
  pFormatManager.compare_exchange_strong(self, nullptr);
  pExtendedInfo.reset();
}

void CxFormatManager::DeInitialize() { delete pFormatManager.exchange(nullptr); }

CxStoredClassInfo* CxFormatManager::FindLayout(const kbu::OUString& key) const {
  return static_cast<CxStoredClassInfo*>(GetObject(key));
}

KtErrCode CxFormatManager::RegisterClass(CxObjectClassBase& cls) {
  pyx::OGuard guard(aMutex);
  // Name, version and accessors are read below, so the class must be initialised first.
  cls.DoInitialize();
  const kbu::OUString key = MakeKey(cls.GetName(), cls.GetVersion());
  // Saving the layout registers the classes of the layout records; a class
  // reached again while its own layout is being written counts as done.
  if (FindLayout(key) || !aRegistering.insert(key).second) return ktlb::kOk;

  void* value = nullptr;
  // A newly created instance supplies the default value of each property.
  cls.Create(nullptr, value);
  CxObject* instance = value ? cls.ObjectFromValue(value) : nullptr;
  CxStoredClassInfo layout;
  CxStoredClassExtendedInfo ext;
  layout.aUid = key;
  ext.aUid = key;
  layout.nVersion = cls.GetVersion();
  layout.aClassName = cls.GetName();
  for (unsigned short i = 0; i < cls.GetAccessorCount(); ++i) {
    const CxObjectPropertyAccessor* acc = cls.GetAccessor(i);
    CxStoredPropertyInfo* p = layout.aProperties.Append();
    if (!p) break;
    p->aPropertyName = acc->GetName();
    p->aTypeName = acc->GetType()->GetName();
    p->nFlags = static_cast<unsigned short>(acc->GetFlags());
    // Defaults are appended in property order, since GetClass pairs them with accessors by index.
    if (CxAny* d = ext.aDefaults.Append()) instance->GetPropertyValue(i, *d);
  }
  if (value) cls.Delete(value);

  CxPropertyValueList values;
  layout.GetPropertyValues(values);
  const bool written = CreateRecord(values) != nullptr;
  // The defaults are an extra: failing to write them does not change the result, and GetClass
  // works without them.
  if (written && pExtendedInfo) {
    CxPropertyValueList extValues;
    ext.GetPropertyValues(extValues);
    pExtendedInfo->CreateRecord(extValues);
  }
  // Removed after a failed write too, so that a later call tries again.
  aRegistering.erase(key);
  if (written) return ktlb::kOk;
  // Answers the most basic cause known: the file error, then the container's open error, then a
  // general one.
  return nFileError ? nFileError : GetOpenError() ? GetOpenError() : ktlb::kErrGeneral;
}

CxStoredClassInfo* CxFormatManager::GetClassInfo(CxObjectClassBase& cls, uint32_t version) {
  pyx::OGuard guard(aMutex);
  cls.DoInitialize();
  // Very large numbers are cut to their last seven digits: 1230000005 becomes 5, while 1000000000
  // stays as it is.
  if (version > 1000000000u) version %= 10000000u;
  if (CxStoredClassInfo* layout = FindLayout(MakeKey(cls.GetName(), version))) return layout;
  // Layouts of this class may also be recorded under a second name, tried only when its own name
  // has no match.
  if (cls.GetName() == kbu::OUString(u"CxRecurrence"))
    return FindLayout(MakeKey(kbu::OUString(u"CxRecurrency"), version));
  return nullptr;
}

CxStoredClassExtendedInfo* CxFormatManager::GetExtendedClassInfo(const kbu::OUString& className, uint32_t version) {
  pyx::OGuard guard(aMutex);
  if (!pExtendedInfo) return nullptr;
  return static_cast<CxStoredClassExtendedInfo*>(pExtendedInfo->GetObject(MakeKey(className, version)));
}

CxObjectClassBase* CxFormatManager::GetStoredClass(CxObjectClassBase& cls, uint32_t version) {
  pyx::OGuard guard(aMutex);
  CxStoredClassInfo* layout = GetClassInfo(cls, version);
  // Null when no layout is recorded, and also when the layout names a type that cannot be found.
  return layout ? layout->GetClass() : nullptr;
}

CxObjectClassBase* CxFindStoredClass(CxObjectClassBase& cls, uint32_t version) {
  CxFormatManager* fm = CxFormatManager::Get();
  return fm ? fm->GetStoredClass(cls, version) : nullptr;
}

uint64_t CxStoredLayoutGeneration() {
  CxFormatManager* fm = CxFormatManager::Get();
  return fm ? fm->GetGeneration() : 0;
}

KtErrCode CxRecordStoredLayout(CxObjectClassBase& cls, bool& recorded) {
  recorded = false;
  CxFormatManager* fm = CxFormatManager::Get();
  if (!fm) return ktlb::kOk;
  if (KtErrCode e = fm->RegisterClass(cls)) return e;
  // Looked up again because RegisterClass also answers kOk for a class whose layout is still being
  // written further up the call chain; `recorded` is then false.
  recorded = fm->GetObject(CxFormatManager::MakeKey(cls.GetName(), cls.GetVersion())) != nullptr;
  return ktlb::kOk;
}
