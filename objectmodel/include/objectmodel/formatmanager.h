// The format manager: the process-wide registry of every stored class layout
// (the stored properties of one class version with their type names and
// flags, and their default values), kept in a store file of its own, through
// which objects stored under older class versions are read.
//
// Store file: the root directory is the container "FormatManager" of
// CxStoredClassInfo records; its subdirectory "ExtendedFormatInfo" is the
// container of CxStoredClassExtendedInfo records. Both are keyed by the
// layout key: class name, ":" and the version in decimal (docs/
// stored-format.md).
//
// Thread safety: one recursive mutex (aMutex) guards the registry: every
// registration, lookup and rebuild of a stored class, and every write of
// the two containers, runs under it. Classes rebuilt from layouts stay valid
// while the format manager lives. The host creates the format manager
// before any other thread saves or loads objects and destroys it after they
// are done.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>

#include "objectmodel/genericclass.h"
#include "objectmodel/objectcontainer.h"
#include "pyx/mutex.h"

// One property of a stored class layout.
class CxStoredPropertyInfo : public CxObject {
  CX_OBJECT_CLASS(CxStoredPropertyInfo, CxObject)
  kbu::OUString aTypeName;      // "TypeName": the type's name when saved
  unsigned short nFlags = 0;    // "Flags": the accessor flags when saved
  kbu::OUString aPropertyName;  // "PropertyName"
  CxAny aDefault;               // "Default": not stored, not used
};

// The stored layout of one class version; its "Uid" is the layout key.
class CxStoredClassInfo : public CxContainerObject {
  CX_OBJECT_CLASS(CxStoredClassInfo, CxContainerObject)
  CxStoredClassInfo() = default;
  // Copies the properties; the rebuilt class stays with its layout.
  CxStoredClassInfo(const CxStoredClassInfo& other);
  CxStoredClassInfo& operator=(const CxStoredClassInfo& other);
  ~CxStoredClassInfo() override;

  // The class rebuilt from the layout, made on the first call and owned by
  // the layout; null when a stored type name resolves to no type.
  CxObjectClassBase* GetClass();
  // Deletes the rebuilt class (the next GetClass rebuilds it).
  void ReleaseClass();

  CxPropertyList<CxStoredPropertyInfo> aProperties;  // "Properties", in accessor order
  uint32_t nVersion = 0;                             // "Version"
  kbu::OUString aClassName;                          // "ClassName"

 private:
  CxGenericObjectClass* pRebuilt = nullptr;
};

// The default values of one stored layout, one per stored property in the
// same order (void where none is known); its "Uid" is the layout key.
class CxStoredClassExtendedInfo : public CxContainerObject {
  CX_OBJECT_CLASS(CxStoredClassExtendedInfo, CxContainerObject)
  CxPropertyList<CxAny> aDefaults;  // "Defaults"
};

// A marker class whose version is the current store-format version.
class CxVersionClass : public CxObject {
  CX_OBJECT_CLASS(CxVersionClass, CxObject)
  uint32_t nVersion = 0;  // "Version": never used
};

class CxFormatManager : public CxObjectContainer {
 public:
  // Opens (or creates) the store file at `path`, brings it up to the current
  // store-format version and makes this the process-wide format manager.
  explicit CxFormatManager(const kbu::OUString& path);
  ~CxFormatManager() override;

  // Destroys the process-wide format manager, when there is one.
  static void DeInitialize();
  // The process-wide format manager, or null.
  static CxFormatManager* Get() { return pFormatManager.load(std::memory_order_acquire); }

  // The current store-format version: CxVersionClass's class version.
  uint32_t GetVersion() const { return GetCurrentVersion(); }
  static uint32_t GetCurrentVersion();

  // Records the class's current layout and defaults, once per class and
  // version; a layout once recorded never changes. Answers the store's
  // failure when the layout could not be written (a later call tries again).
  KtErrCode RegisterClass(CxObjectClassBase& cls);
  // The stored layout of `cls` at `version`, or null. Owned by the format
  // manager.
  CxStoredClassInfo* GetClassInfo(CxObjectClassBase& cls, uint32_t version);
  // The extended info of a layout key, or null.
  CxStoredClassExtendedInfo* GetExtendedClassInfo(const kbu::OUString& className, uint32_t version);
  // The class rebuilt from the layout of `cls` at `version`; null when none
  // is known or it cannot be rebuilt.
  CxObjectClassBase* GetStoredClass(CxObjectClassBase& cls, uint32_t version);

  // The store-format version found when the file was opened, before any
  // upgrade; 0 when the file held none.
  uint32_t nStoredVersion = 0;
  // The result of opening the store file (0, or the store's error code; see
  // hpf/storefile.h for kErrRebuild).
  KtErrCode GetFileError() const { return nFileError; }

  static kbu::OUString MakeKey(const kbu::OUString& className, uint32_t version);
  // Names this format manager among all made in the process (from 1).
  uint64_t GetGeneration() const { return nGeneration; }

 private:
  void Upgrade();
  CxStoredClassInfo* FindLayout(const kbu::OUString& key) const;
  void RekeyLargeVersions();
  void BuildExtendedInfos();

  static std::atomic<CxFormatManager*> pFormatManager;

  pyx::OMutex aMutex;
  std::unique_ptr<CxObjectContainer> pExtendedInfo;
  std::set<kbu::OUString> aRegistering;  // layout keys being registered; guarded by aMutex
  KtErrCode nFileError = ktlb::kOk;
  uint64_t nGeneration = 0;
};
