// CxList: a list of values of one element type that owns its entries, and the
// typed lists over it.
//
// Each entry is a value memory block made by the element type's Create. A
// list holds at most 65535 entries; positions are unsigned 16-bit.
// Out-of-range positions fail quietly: reads give null, deletions do
// nothing, an insertion past the end appends, and an insertion into a full
// list is refused (null).
//
// Thread safety: none; the owner of a list serialises access to it.
#pragma once

#include <cstdint>
#include <vector>

#include "objectmodel/vmpwrapped.h"

class CxPropertyType;

class CxList : public CxVMPWrapped {
 public:
  static constexpr unsigned short MaxCount = 65535;

  explicit CxList(CxPropertyType* elementType);
  // A list of the same element type holding copies of `other`'s entries.
  CxList(const CxList& other);
  ~CxList() override;

  // Clears this list, then appends a copy of every entry of `other`, made
  // with this list's element type (the element types are expected to be the
  // same).
  CxList& operator=(const CxList& other);
  // Equal counts and every pair of entries equal by the element type.
  bool operator==(const CxList& other) const;

  CxPropertyType* GetElementType() const { return pElementType; }
  unsigned short Count() const { return static_cast<unsigned short>(aEntries.size()); }
  // The value memory of the entry at `pos`, null when out of range.
  void* GetObject_void(unsigned short pos) const { return pos < aEntries.size() ? aEntries[pos] : nullptr; }

  // Creates a default value, inserts it at `pos` and returns it.
  void* CreateObject_void(unsigned short pos);
  // Inserts a copy of `source` (a value of the element type) at `pos`.
  void* CreateObject_void(unsigned short pos, const void* source);
  // Removes the entry at `pos` and deletes it.
  void DeleteObject(unsigned short pos);
  // Deletes entries from the end while longer than `n`, then appends default
  // values while shorter.
  void SetSize(unsigned short n);
  // Deletes every entry, last first.
  void Clear();

 private:
  friend void CxSortByFirstString(CxList& list);
  void* Insert(unsigned short pos, const void* source);

  CxPropertyType* pElementType;
  std::vector<void*> aEntries;
};

// The element type that a typed list uses for T: T's class object for an
// object class, the built-in type for the built-in value types (specialised
// with the built-in types).
template <class T>
struct CxTypeOf {
  static CxPropertyType* Get() { return &T::StaticGetClass(); }
};

// A list whose element type is the type of T.
template <class T>
class CxPropertyList : public CxList {
 public:
  CxPropertyList() : CxList(CxTypeOf<T>::Get()) {}

  T* GetObject(unsigned short pos) const { return static_cast<T*>(GetObject_void(pos)); }
  T* CreateObject(unsigned short pos) { return static_cast<T*>(CreateObject_void(pos)); }
  T* CreateObject(unsigned short pos, const T& source) {
    return static_cast<T*>(CreateObject_void(pos, &source));
  }
  // Appends a default value / a copy of `source`; null when the list is full.
  T* Append() { return CreateObject(Count()); }
  T* Append(const T& source) { return CreateObject(Count(), source); }
};

// A list of request objects that also crosses the component model as a
// sequence of the structure of the same name.
template <class T>
class CxMappedPropertyList : public CxPropertyList<T> {};
