// The upgrade steps that bring a format manager's store file to the current
// store-format version, run once when it is opened. Every walk visits the
// layouts present when it began: writing a layout may record the layouts of
// the meta classes themselves, which the walk does not see.

#include "objectmodel/formatmanager.h"

namespace {

bool NamesObjectClass(const kbu::OUString& name) {
  CxPropertyType* type = CxPropertyType::GetPropertyType(name);
  return type && type->GetKind() == CxPropertyType::KindObjectClass;
}

std::vector<CxStoredClassInfo*> Layouts(const std::vector<CxContainerObject*>& records) {
  std::vector<CxStoredClassInfo*> layouts;
  for (CxContainerObject* r : records)
    if (!r->bRemoved) layouts.push_back(static_cast<CxStoredClassInfo*>(r));
  return layouts;
}

}  // namespace

void CxFormatManager::Upgrade() {
  // The stored version: the largest "CxVersionClass" layout.
  bool hasVersionLayout = false;
  for (CxStoredClassInfo* layout : Layouts(SnapshotRecords())) {
    if (layout->aClassName != kbu::OUString(u"CxVersionClass")) continue;
    hasVersionLayout = true;
    if (layout->nVersion > nStoredVersion) nStoredVersion = layout->nVersion;
  }

  if (!hasVersionLayout) {
    for (CxStoredClassInfo* layout : Layouts(SnapshotRecords())) {
      for (unsigned short i = 0; i < layout->aProperties.Count(); ++i) layout->aProperties.GetObject(i)->nFlags = 0;
      SaveObject(layout);
    }
  }

  if (nStoredVersion < 2) {
    for (CxStoredClassInfo* layout : Layouts(SnapshotRecords())) {
      const bool resource = layout->aClassName == kbu::OUString(u"CxResource") && layout->nVersion >= 9;
      const bool serverPath = layout->aClassName == kbu::OUString(u"CxCalendarServerPath") && layout->nVersion >= 2;
      if (!resource && !serverPath) continue;
      if (NamesObjectClass(layout->aClassName))
        for (unsigned short i = 0; i < layout->aProperties.Count(); ++i) {
          CxStoredPropertyInfo* p = layout->aProperties.GetObject(i);
          if (p->aPropertyName == kbu::OUString(u"Password")) p->nFlags |= CxAccessorScrambled;
        }
      SaveObject(layout);
    }
  }

  if (nStoredVersion < 5) RekeyLargeVersions();

  HpfStoreDirectoryRef extDir;
  if (GetDirectory().is())
    GetDirectory()->createDirectory(extDir, kbu::OUString(), kbu::OUString(u"ExtendedFormatInfo"), hpf::kModeReadWrite);
  pExtendedInfo = std::make_unique<CxObjectContainer>(kbu::OUString(u"ExtendedFormatInfo"), extDir,
                                                      CxStoredClassExtendedInfo::StaticGetClass());

  BuildExtendedInfos();

  // Rebuilt classes may predate the upgraded flags and defaults.
  for (CxStoredClassInfo* layout : Layouts(SnapshotRecords())) layout->ReleaseClass();

  RegisterClass(CxVersionClass::StaticGetClass());
}

// Layouts stored under versions above 1000000000 are stored again under the
// version's last seven digits.
void CxFormatManager::RekeyLargeVersions() {
  for (;;) {
    CxStoredClassInfo* large = nullptr;
    for (CxStoredClassInfo* layout : Layouts(SnapshotRecords()))
      if (layout->nVersion > 1000000000u) {
        large = layout;
        break;
      }
    if (!large) return;
    CxStoredClassInfo copy(*large);
    copy.nVersion = large->nVersion % 10000000u;
    copy.aUid = MakeKey(copy.aClassName, copy.nVersion);
    CxPropertyValueList values;
    copy.GetPropertyValues(values);
    // The new layout is written before the old one goes, so that a store
    // failure keeps the old one (and ends the step).
    if (!CreateRecord(values) || RemoveRecord(large->aUid, large)) return;
    CleanUp();
  }
}

void CxFormatManager::BuildExtendedInfos() {
  for (CxStoredClassInfo* layout : Layouts(SnapshotRecords())) {
    if (nStoredVersion < 3) SaveObject(layout);
    if (GetExtendedClassInfo(layout->aClassName, layout->nVersion) && nStoredVersion >= 4) continue;
    if (!NamesObjectClass(layout->aClassName)) continue;
    auto& current = static_cast<CxObjectClassBase&>(*CxPropertyType::GetPropertyType(layout->aClassName));
    const CxObject& defaults = current.GetDefaults();
    CxStoredClassExtendedInfo ext;
    ext.aUid = MakeKey(layout->aClassName, layout->nVersion);
    for (unsigned short i = 0; i < layout->aProperties.Count(); ++i) {
      const CxStoredPropertyInfo* p = layout->aProperties.GetObject(i);
      CxAny* d = ext.aDefaults.Append();
      if (!d) break;
      const unsigned short pos = current.GetAccessorPos(p->aPropertyName);
      const CxObjectPropertyAccessor* acc = current.GetAccessor(pos);
      if (acc && acc->GetType()->GetName() == p->aTypeName) defaults.GetPropertyValue(pos, *d);
    }
    CxPropertyValueList values;
    ext.GetPropertyValues(values);
    pExtendedInfo->CreateRecord(values);
  }
}
