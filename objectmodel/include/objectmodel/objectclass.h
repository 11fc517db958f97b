// Object classes: the class object (CxObjectClassBase), the property type
// of the values of one class, with its ordered property accessors, version,
// base class, defaults and sort property; and CxObjectClass<T>, the class
// object T::aClass of a C++ object class T.
//
// Invariants: accessor i has index i; a base class's accessors come first, in
// the base's order; accessors with flag CxAccessorNotStored come after every
// stored one (the stored form relies on this); lookups by name search from
// the last accessor to the first, so a later property of a name hides an
// earlier one. An accessor index out of range (65535 included) is quietly
// ignored by every operation that takes one.
//
// Thread safety: a class is initialised on its first use (StaticGetClass,
// GetClass of an instance, or resolving its name); the first use may happen in
// several threads at once: one initialises, the others wait. While a class's
// own initialisation reaches the class again (a list of its own class as a
// property), it gets the class object back at once. Afterwards a class object
// is only read, except that its defaults object is made on first request
// (also safe from several threads).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "kbu/oustring.h"
#include "objectmodel/object.h"
#include "objectmodel/propertytype.h"
#include "tools/lockbytes.h"

class CxPropertyNameList;
class CxPropertyValueList;
class CxPropertyInfo;
template <class T>
class CxMappedPropertyList;

// Accessor flags.
constexpr uint32_t CxAccessorScrambled = 1;   // stored in the scrambled form
constexpr uint32_t CxAccessorHidden = 2;      // hidden from single-property access of property sets
constexpr uint32_t CxAccessorRestricted = 4;  // a restricted member
constexpr uint32_t CxAccessorNotStored = 8;   // not part of the stored form

constexpr unsigned short CxNoPosition = 65535;

// One property of a class: its name, where its value lies inside an
// instance, its index in the class, its flags and its type (not owned).
class CxObjectPropertyAccessor {
 public:
  CxObjectPropertyAccessor(const kbu::OUString& name, uint32_t memberPos, CxPropertyType* type,
                           uint32_t flags = 0)
      : aName(name), nMemberPos(memberPos), nFlags(flags), pType(type) {}
  CxObjectPropertyAccessor(const CxObjectPropertyAccessor&) = delete;
  CxObjectPropertyAccessor& operator=(const CxObjectPropertyAccessor&) = delete;

  const kbu::OUString& GetName() const { return aName; }
  uint32_t GetMemberPos() const { return nMemberPos; }
  unsigned short GetIndex() const { return nIndex; }
  uint32_t GetFlags() const { return nFlags; }
  void SetFlags(uint32_t flags) { nFlags = flags; }
  CxPropertyType* GetType() const { return pType; }

  // The property's value memory inside the instance value memory `value`.
  void* GetPtr(void* value) const { return static_cast<char*>(value) + nMemberPos; }
  const void* GetPtr(const void* value) const { return static_cast<const char*>(value) + nMemberPos; }

  // The property's stored form, in the scrambled form when flag 1 is set.
  void Save(const void* propertyValue, KtStream& stream) const;
  void Load(void* propertyValue, KtStream& stream) const;

 private:
  friend class CxObjectClassBase;
  kbu::OUString aName;
  uint32_t nMemberPos;
  unsigned short nIndex = CxNoPosition;
  uint32_t nFlags;
  CxPropertyType* pType;
};

class CxObjectClassBase : public CxPropertyType {
 public:
  CxObjectClassBase(const kbu::OUString& name, unsigned short kind, uint32_t version);
  // Concrete classes release the defaults object in their own destructor
  // (ReleaseDefaults), while their value operations still work.
  ~CxObjectClassBase() override;

  // XPropertySet for conversion 0, a sequence of PropertyValue otherwise.
  Reflection* GetReflection(Conversion conversion) override;
  // Conversion 0: the property-set component of the data environment that
  // stands for the instance (void without the property-set hook); 1: one
  // named value per accessor at its index, each converted with conversion 1.
  ObxAny ConvertToObxAny(const void* value, Conversion conversion, const CxDataEnvironment* env) override;
  // Conversion 1: a new default instance with every named value of that name
  // set (values that do not convert are ignored); conversion 0: a copy of the
  // object behind one of the system's own property-set components when it is
  // of exactly this class; anything else: the void value.
  CxAny ConvertFromObxAny(const ObxAny& any, Conversion conversion) override;
  // Property by property, last accessor first.
  bool Equals(const void* a, const void* b) override;
  // The instance's full stored form (stream version 5690 for the write).
  void Save(const void* value, KtStream& stream) override;
  void Load(void* value, KtStream& stream) override;
  // One term, the sort property's value, when the class has a sort property.
  void GenerateSortTerms(CxPropertyList<CxAny>& terms, const void* value, unsigned char flag) override;

  // One-time initialisation of the class (empty here).
  virtual void Initialize();
  // Adds the properties of this class and of its bases to `target`.
  virtual void InitClassChain(CxObjectClassBase* target);
  // The object that a value memory block of this class holds, and back.
  virtual CxObject* ObjectFromValue(void* value) = 0;
  virtual void* ValueFromObject(CxObject* object) = 0;

  // Initialises the class on its first call (see the thread-safety note).
  void DoInitialize();
  // Appends `accessor` (the class owns it from then on) with the next index.
  void AddObjectPropertyAccessor(CxObjectPropertyAccessor* accessor);
  // Index of the last accessor of exactly this name; CxNoPosition when none.
  unsigned short GetAccessorPos(const kbu::OUString& name) const;
  // True for this class and for classes derived from `c`.
  bool IsDerivedOf(const CxObjectClassBase& c) const;
  // An instance holding the class's default values, made on the first call.
  const CxObject& GetDefaults();

  // The component model's description of accessor `index`: its type's
  // (FillPropertyTypeInfo), its name and the index as handle.
  void GetProperty(unsigned short index, Property& p, Conversion conversion);
  // Appends one name per accessor, last accessor first; handles stay 65535.
  void GetPropertyNames(CxPropertyNameList& names) const;
  // Gives every untranslated entry (handle 65535) the index of its name.
  void TranslatePropertyNames(CxPropertyNameList& names) const;
  void TranslatePropertyValues(CxPropertyValueList& values) const;
  // The sort property's text of an instance when its type is "UString";
  // otherwise empty.
  kbu::OUString GetSortString(const void* value) const;
  // One row per accessor, last accessor first: name, type name, flags 0 and
  // the default value of a fresh instance.
  void ReflectType(CxMappedPropertyList<CxPropertyInfo>& infos);
  // Registers the stored layout with the format manager on the first call
  // (the first call while that format manager exists). Answers the failure
  // when the layout could not be recorded: an object saved without its
  // layout could not be read once its class version changes.
  KtErrCode RegisterFormat();

  unsigned short GetAccessorCount() const { return static_cast<unsigned short>(aAccessors.size()); }
  // The accessor at `index`; null when out of range.
  CxObjectPropertyAccessor* GetAccessor(unsigned short index) const {
    return index < aAccessors.size() ? aAccessors[index] : nullptr;
  }
  unsigned short GetStoredCount() const { return nStoredCount; }
  unsigned short GetSortAccessor() const { return nSortAccessor; }
  void SetSortAccessor(unsigned short index) { nSortAccessor = index; }
  CxObjectClassBase* GetBaseClass() const { return pBaseClass; }
  uint32_t GetVersion() const { return nVersion; }

 protected:
  void SetBaseClass(CxObjectClassBase* base) { pBaseClass = base; }
  void SetVersion(uint32_t version) { nVersion = version; }
  // Deletes the defaults object; call first in the concrete destructor.
  void ReleaseDefaults();
  // Deletes every accessor.
  void ClearAccessorList();
  // The defaults object, or null while not made.
  CxObject* PeekDefaults() const { return pDefaults.load(std::memory_order_acquire); }
  void AdoptDefaults(CxObject* defaults);

 private:
  std::atomic<bool> bInitialized{false};  // set once initialisation has finished
  bool bInitStarted = false;              // guarded by the class-initialisation lock
  unsigned short nSortAccessor = CxNoPosition;
  // The format manager (by its generation) that holds this class's layout.
  std::atomic<uint64_t> nRegisteredWith{0};
  unsigned short nStoredCount = 0;
  std::vector<CxObjectPropertyAccessor*> aAccessors;  // owned, in index order
  std::atomic<CxObject*> pDefaults{nullptr};          // owned
  std::mutex aDefaultsMutex;                          // serialises making pDefaults
  CxObjectClassBase* pBaseClass = nullptr;
  uint32_t nVersion;
};

// The class object of a C++ object class T. T's instance is its own value
// memory; T's properties are members at the accessors' member positions.
template <class T>
class CxObjectClass : public CxObjectClassBase {
 public:
  CxObjectClass(const kbu::OUString& name, uint32_t ownVersion)
      : CxObjectClassBase(name, KindObjectClass, ownVersion) {}
  ~CxObjectClass() override { ReleaseDefaults(); }

  void Init(void* value) override { new (value) T(); }
  void Deinit(void* value) override { static_cast<T*>(value)->~T(); }
  // Assigns every member; the destination's link to a wrapper is released.
  void Copy(const void* source, void* dest) override {
    *static_cast<T*>(dest) = *static_cast<const T*>(source);
  }
  uint32_t SizeOf() override { return sizeof(T); }

  // Links and initialises the base class first, whose version adds to this
  // class's; then adds the properties of the chain.
  void Initialize() override {
    if constexpr (!std::is_same_v<typename T::CxBase, CxObject>) {
      CxObjectClassBase& base = T::CxBase::StaticGetClass();
      SetBaseClass(&base);
      SetVersion(GetVersion() + base.GetVersion());
    }
    InitClassChain(this);
  }
  void InitClassChain(CxObjectClassBase* target) override {
    if (CxObjectClassBase* base = GetBaseClass()) base->InitClassChain(target);
    T::InitClass(target);
  }
  CxObject* ObjectFromValue(void* value) override { return static_cast<T*>(value); }
  void* ValueFromObject(CxObject* object) override { return static_cast<T*>(object); }
};

// The byte offset of member `m` inside class T, as a member position.
#define CX_MEMBER_POS(T, m)                                                              \
  ([]() -> uint32_t {                                                                    \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") \
    return static_cast<uint32_t>(offsetof(T, m));                                        \
    _Pragma("GCC diagnostic pop")                                                        \
  }())

// Declares the members every object class T carries: its base (CxObject for a
// class without base), the class object aClass, StaticGetClass, InitClass and
// the GetClass override. Leaves the class body in public access.
#define CX_OBJECT_CLASS(T, Base)                                       \
 public:                                                               \
  using CxBase = Base;                                                 \
  static CxObjectClass<T> aClass;                                      \
  static CxObjectClass<T>& StaticGetClass() {                          \
    aClass.DoInitialize();                                             \
    return aClass;                                                     \
  }                                                                    \
  static void InitClass(CxObjectClassBase* c);                         \
  CxObjectClassBase& GetClass() const override { return StaticGetClass(); }

// Appends a property accessor for member `member` of class T to class `c`.
#define CX_ADD_PROPERTY(c, T, name, member, type, ...)                                        \
  (c)->AddObjectPropertyAccessor(new CxObjectPropertyAccessor(kbu::OUString(name),         \
                                                              CX_MEMBER_POS(T, member), (type) \
                                                              __VA_OPT__(, ) __VA_ARGS__))
