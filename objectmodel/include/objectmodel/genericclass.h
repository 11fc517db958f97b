// Classes defined while the program runs: CxGenericObjectClass describes
// stored layouts of older class versions and rows of the client side; its
// instances are CxGenericObject blocks with the properties laid out behind
// the object's own fields. Generic classes are never registered by name.
//
// Failure: a property of a null type is not added; a type of size 0 takes no
// room.
//
// Thread safety: a generic class is built by one thread and only read
// afterwards.
#pragma once

#include "objectmodel/objectclass.h"

class CxGenericObjectClass;

class CxGenericObject : public CxObject {
 public:
  explicit CxGenericObject(CxObjectClassBase* cls) : pClass(cls) {}
  CxObjectClassBase& GetClass() const override { return *pClass; }

 private:
  CxObjectClassBase* pClass;
};

class CxGenericObjectClass : public CxObjectClassBase {
 public:
  // An empty class "CxGenericObjectClass", version 0.
  CxGenericObjectClass();
  // A copy of `c`: its name and version, its accessors in order (name, type
  // and flags; laid out afresh in this class's instances) and its defaults.
  explicit CxGenericObjectClass(CxObjectClassBase& c);
  ~CxGenericObjectClass() override;

  // Appends a property of `type`, aligned to min(size, 8) bytes.
  void AddProperty(const kbu::OUString& name, CxPropertyType* type, uint32_t flags = 0);
  // Deletes every accessor; instances become empty.
  void ClearAccessors();
  void SetClassVersion(uint32_t version) { SetVersion(version); }
  // Makes `defaults` (an instance of this class, adopted) the defaults object.
  void SetDefaults(CxObject* defaults) { AdoptDefaults(defaults); }

  void Init(void* value) override;
  void Deinit(void* value) override;
  void Copy(const void* source, void* dest) override;
  uint32_t SizeOf() override { return nInstanceSize; }
  void Initialize() override {}
  void InitClassChain(CxObjectClassBase*) override {}
  CxObject* ObjectFromValue(void* value) override { return static_cast<CxGenericObject*>(value); }
  void* ValueFromObject(CxObject* object) override { return static_cast<CxGenericObject*>(object); }

 private:
  static constexpr uint32_t kStartSize = sizeof(CxGenericObject);
  uint32_t nInstanceSize = kStartSize;
};
