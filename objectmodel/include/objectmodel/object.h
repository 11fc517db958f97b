// CxObject: an instance of an object class. Its properties are read and
// written as typed values by name, by "."-separated path into sub-objects,
// or by accessor index; it can be cloned, compared, and stored in full or as
// the differences against another object of its class.
//
// Failure is quiet: a name, path or index that names no property leaves the
// target value unchanged on reads, does nothing on writes, and gives null
// from GetPtr and GetSubObject; a value whose type does not convert to the
// property's type is ignored.
//
// Thread safety: none of its own; an object's owner serialises access.
#pragma once

#include <cstdint>

#include "kbu/oustring.h"
#include "objectmodel/vmpwrapped.h"

class CxAny;
class CxObjectClassBase;
class CxPropertyNameList;
class CxPropertyValueList;
class CxStoredPropertyInfo;
class KtStream;

class CxObject : public CxVMPWrapped {
 public:
  CxObject() = default;
  CxObject(const CxObject&) = default;
  CxObject& operator=(const CxObject&) = default;
  ~CxObject() override = default;

  // Copies every property of `older` (an object of an older layout of this
  // class) whose name and type object match a property of this class;
  // classes override it to convert renamed or retyped properties.
  virtual void ConvertFromOlderVersion(const CxObject& older);
  virtual CxObjectClassBase& GetClass() const = 0;

  // A new instance of the same class holding a copy of this one; the caller
  // owns it.
  CxObject* Clone() const;
  // This object's class compares both; `other` must be of the same class.
  bool Equals(const CxObject& other) const;
  // Copies every property value of `other` with this object's accessors, last
  // first. Properties whose type differs in `other`'s class are skipped.
  void SetPropertyValues(const CxObject& other);

  // The value memory of the named property, null when there is none.
  void* GetPtr(const kbu::OUString& name);
  void GetPropertyValue(const kbu::OUString& name, CxAny& value) const;
  void SetPropertyValue(const kbu::OUString& name, const CxAny& value);
  void GetPropertyValue(unsigned short index, CxAny& value) const;
  // A value of the property's type is copied; any other value is converted
  // with the type's ConvertFromCxAny and ignored unless that gives the type.
  void SetPropertyValue(unsigned short index, const CxAny& value);
  // The object held by the property at `path` when its type is an object
  // class; null otherwise.
  CxObject* GetSubObject(const kbu::OUString& path) const;

  // Appends (name, index, value) for every translated name of `names`, last
  // first; without names (null or empty), for every accessor, last first.
  void GetPropertyValues(CxPropertyValueList& values, const CxPropertyNameList* names = nullptr) const;
  // Applies the translated entries of `values`, last first, and appends each
  // property that changed to `newValues` (converted new value) and
  // `oldValues` (previous value) when they are given.
  void SetPropertyValues(const CxPropertyValueList& values, CxPropertyValueList* newValues = nullptr,
                         CxPropertyValueList* oldValues = nullptr);

  // Stored forms (docs/stored-format.md). A load that fails leaves the
  // stream in its error state; the object then holds an unspecified mix of
  // old and read values and the caller must not keep it.
  //
  // The full form; registers the class's stored layout on the first save of
  // the class. Does not change the stream version.
  void Save(KtStream& stream) const;
  void Load(KtStream& stream);
  // The properties that differ from `base` (an object of the same class);
  // sets the stream version to the current one first.
  void SaveDiffs(const CxObject& base, KtStream& stream) const;
  // Properties without an entry keep their values.
  void LoadDiffs(KtStream& stream);
  // The two version words of the current form.
  void SaveVersion(KtStream& stream, uint32_t version) const;
  // Reads the version words, sets the stream version they select and answers
  // the class version.
  static uint32_t LoadVersion(KtStream& stream);
  // Reads one stored property described by `info` into the property of the
  // same name and type name, or into a temporary of that type.
  void CompatibleLoadProperty(const CxStoredPropertyInfo& info, KtStream& stream);

 protected:
  // The value memory of this object (the object itself for every class of
  // the system).
  void* Value() const;
};
