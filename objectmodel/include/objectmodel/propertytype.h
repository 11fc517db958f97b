// CxPropertyType: the named descriptor of a value type, carrying every
// operation on an untyped block of value memory (construct, destroy, copy,
// compare, store, load, convert, match a condition, produce sort terms), and
// the process-wide registry of types by name.
//
// Value memory: a value of a type is a block of SizeOf() bytes made by Create
// and released by Delete. A type of size 0 (the void type) has no memory: its
// value pointer is null and its operations ignore it.
//
// Names are stored data: typed values are stored with their type's name, so a
// registered name never changes meaning. "[]" + name names the list type of a
// type, "?" + name its optional type.
//
// Thread safety: the registry is guarded by a reader-writer lock; types
// register while the module starts and read-only lookups run in any thread.
// The list and optional type of an element type are made on their first
// request under a process-wide lock, so two threads asking at once get the
// same object. Value operations keep no state in the type: any thread may
// use a type on value memory that it owns.
//
// Failure: a name that resolves to nothing gives a null type; every value
// operation that is handed a null type through a CxAny treats it as void.
#pragma once

#include <atomic>
#include <cstdint>

#include "kbu/oustring.h"
#include "obx/any.h"

class KtStream;
struct Property;
class CxAny;
class CxDataEnvironment;
class CxListTypeBase;
class CxMaybeVoidTypeBase;
template <class T>
class CxPropertyList;

class CxPropertyType {
 public:
  // What a type's values are.
  enum Kind : unsigned short {
    KindSimple = 0,
    KindObjectClass = 1,
    KindOptional = 2,
    KindList = 3,
    KindRuntimeClass = 4,  // a class defined at run time; never registered
  };
  // How an object value crosses into the component model: 0 as a property-set
  // component, 1 as a sequence of named values. Simple types ignore it.
  enum Conversion : unsigned char {
    ConversionPropertySet = 0,
    ConversionSequence = 1,
  };

  // Registers the type under `name` unless `kind` is KindRuntimeClass,
  // KindList or KindOptional. A name already registered keeps its first
  // type. List and optional types are registered by the type that makes
  // them, once they are whole: another thread may find them by name at once.
  CxPropertyType(const kbu::OUString& name, unsigned short kind);
  CxPropertyType(const CxPropertyType&) = delete;
  CxPropertyType& operator=(const CxPropertyType&) = delete;

  // Removes the registry entry (unless of kind 4), then deletes the cached
  // list and optional types.
  virtual ~CxPropertyType();

  // The component-model type of the values; null when none.
  virtual Reflection* GetReflection(Conversion conversion);
  // A null value, or a type without reflection, gives the void ObxAny;
  // otherwise the value under GetReflection(conversion). `env` is handed on to
  // the property-set components that stand for objects (not owned, may be
  // null).
  virtual ObxAny ConvertToObxAny(const void* value, Conversion conversion, const CxDataEnvironment* env);
  // The incoming value converted to GetReflection(conversion), held by a
  // CxAny of this type; the void value when it does not convert.
  // Component-model exceptions other than IllegalArgumentException pass to
  // the caller.
  virtual CxAny ConvertFromObxAny(const ObxAny& any, Conversion conversion);
  // A value of an optional type gives its element (void when absent); any
  // other value is returned unchanged. Types never convert between value
  // types here: callers compare the result's type with the one they need.
  virtual CxAny ConvertFromCxAny(const CxAny& any);
  virtual void Init(void* value) = 0;
  virtual void Deinit(void* value) = 0;
  virtual void Copy(const void* source, void* dest) = 0;
  virtual uint32_t SizeOf() = 0;
  virtual bool Equals(const void* a, const void* b) = 0;
  virtual void Save(const void* value, KtStream& stream) = 0;
  virtual void Load(void* value, KtStream& stream) = 0;
  // Whether the value fits the condition `op` (the operator word of a
  // property query) with argument `arg`. The base rule serves objects,
  // lists and types without an order.
  virtual bool FitsCondition(const void* value, unsigned short op, const CxAny& arg);
  // Appends the value's sort terms; the base appends a copy of the value.
  virtual void GenerateSortTerms(CxPropertyList<CxAny>& terms, const void* value,
                                 unsigned char flag);
  // Reserved; does nothing.
  virtual void Hook() {}

  const kbu::OUString& GetName() const { return aName; }
  unsigned short GetKind() const { return nKind; }

  // Allocates SizeOf() bytes (null for size 0), runs Init, then copies
  // `source` into it when one is given.
  void Create(const void* source, void*& value);
  // Deinit on a non-null value, then frees it.
  void Delete(void* value);
  // The component model's description of a property of this type: handle
  // -1, attributes 2 (plus 1 for an optional type, whose element type then
  // gives the rest), the class description of GetReflection(conversion).
  void FillPropertyTypeInfo(Property& info, Conversion conversion);

  // The list type "[]" + name of this element type, made on first request
  // and owned by this type.
  CxListTypeBase* GetListPropertyType();
  // The optional type "?" + name of this element type, made on first request.
  CxMaybeVoidTypeBase* GetMaybeVoidPropertyType();

  // The registered type of exactly this name (case-sensitive); the former
  // name "CxRecurrency" is found as "CxRecurrence". Null when none.
  static CxPropertyType* FindPropertyType(const kbu::OUString& name);
  // Resolves a name: a registered type (an object class is initialised
  // first), or "[]" / "?" followed by a registered name. Null when none.
  static CxPropertyType* GetPropertyType(const kbu::OUString& name);
  // The type whose values the component model describes with `reflection`,
  // list levels ("[]" in its name) included; never an optional type. Where
  // several types share a reflection, the 16- and 32-bit integers give
  // "INT16" and "INT32", strings "UString", and otherwise the first type
  // registered. Null when none.
  static CxPropertyType* GetPropertyType(Reflection* reflection);
  // Writes "versions.txt": every registered object class with its version.
  static void DumpVersions();

 private:
  kbu::OUString aName;
  unsigned short nKind;
  std::atomic<CxListTypeBase*> pListType{nullptr};
  std::atomic<CxMaybeVoidTypeBase*> pMaybeVoidType{nullptr};
};
