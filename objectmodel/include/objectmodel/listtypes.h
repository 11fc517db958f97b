// The derived property types: lists ("[]" + element name, kind 3), whose
// values are CxList objects, and optional values ("?" + element name, kind
// 2), whose value memory is one pointer to an element, null when absent.
//
// Both are made on demand by the element type (CxPropertyType::
// GetListPropertyType, GetMaybeVoidPropertyType), which owns them.
//
// CxMaybeVoid<T> is the member form of an optional property inside an object
// class: one pointer, laid out as the optional type expects.
#pragma once

#include <new>

#include "kbu/oustring.h"
#include "objectmodel/cxlist.h"
#include "objectmodel/propertytype.h"

class CxListTypeBase : public CxPropertyType {
 public:
  CxListTypeBase(const kbu::OUString& name, CxPropertyType* elementType);

  CxPropertyType* GetElementType() const { return pElementType; }

  // Lists of objects (element kind 1 or 4) under conversion 0: an index
  // container (XIndexFactoryContainer); every other list: a sequence of the
  // element type's reflection (null when the element type has none).
  Reflection* GetReflection(Conversion conversion) override;
  // The property-set list component for lists of objects under conversion 0
  // (void without the property-set hook); otherwise a sequence of the
  // converted entries.
  ObxAny ConvertToObxAny(const void* value, Conversion conversion, const CxDataEnvironment* env) override;
  // From an index container (lists of objects under conversion 0; anything
  // else is refused with IllegalArgumentException) or a sequence; an entry
  // that does not convert becomes a default entry.
  CxAny ConvertFromObxAny(const ObxAny& any, Conversion conversion) override;
  void Init(void* value) override;
  void Deinit(void* value) override;
  void Copy(const void* source, void* dest) override;
  uint32_t SizeOf() override { return sizeof(CxList); }
  bool Equals(const void* a, const void* b) override;
  // u16 count, then every entry in the element type's stored form.
  void Save(const void* value, KtStream& stream) override;
  void Load(void* value, KtStream& stream) override;
  // Flag 0: one "UString" term holding the list's sort string; otherwise the
  // element type's terms of every entry, last entry first.
  void GenerateSortTerms(CxPropertyList<CxAny>& terms, const void* value, unsigned char flag) override;

  // The sort texts of the entries joined by ", " (empty texts add nothing);
  // empty unless the element type is an object class with a "UString" sort
  // property.
  kbu::OUString GetSortString(const void* list);

 private:
  CxPropertyType* pElementType;
};

class CxMaybeVoidTypeBase : public CxPropertyType {
 public:
  CxMaybeVoidTypeBase(const kbu::OUString& name, CxPropertyType* elementType);

  CxPropertyType* GetElementType() const { return pElementType; }

  // The element of an optional value, null when absent.
  static void* GetElement(const void* value) { return *static_cast<void* const*>(value); }
  // With a source: copies it into the element, creating the element when
  // absent. Without: deletes a present element.
  void SetElement(const void* source, void* value);

  // A void value gives an absent value, a value of the element type a
  // present one holding a copy; anything else is returned unchanged.
  // The element type's reflection.
  Reflection* GetReflection(Conversion conversion) override;
  // Absent: the void value; present: the element's conversion.
  ObxAny ConvertToObxAny(const void* value, Conversion conversion, const CxDataEnvironment* env) override;
  // A void value gives an absent value; otherwise the element type converts
  // it and a result of the element type becomes the element.
  CxAny ConvertFromObxAny(const ObxAny& any, Conversion conversion) override;
  CxAny ConvertFromCxAny(const CxAny& any) override;
  void Init(void* value) override;
  void Deinit(void* value) override;
  void Copy(const void* source, void* dest) override;
  uint32_t SizeOf() override { return sizeof(void*); }
  bool Equals(const void* a, const void* b) override;
  // u8 1 and the element when present, u8 0 when absent.
  void Save(const void* value, KtStream& stream) override;
  void Load(void* value, KtStream& stream) override;
  // Op 4 tests presence; an argument of another type than the element's
  // takes the base rule; an absent element takes the void rules; a present
  // one the element type's own.
  bool FitsCondition(const void* value, unsigned short op, const CxAny& arg) override;
  // Absent: one void term; present: the element type's terms.
  void GenerateSortTerms(CxPropertyList<CxAny>& terms, const void* value, unsigned char flag) override;

 private:
  CxPropertyType* pElementType;
};

// An optional member of type T inside an object class. The element is made
// and destroyed like the element type's own values (operator new of the
// value size, then T's constructor), so the optional type and the class's
// C++ code may each release what the other made.
template <class T>
class CxMaybeVoid {
 public:
  CxMaybeVoid() = default;
  CxMaybeVoid(const CxMaybeVoid& other) {
    if (other.pElement) Set(*other.Get());
  }
  CxMaybeVoid& operator=(const CxMaybeVoid& other) {
    if (this == &other) return *this;
    if (other.pElement)
      Set(*other.Get());
    else
      Reset();
    return *this;
  }
  ~CxMaybeVoid() { Reset(); }

  bool HasValue() const { return pElement != nullptr; }
  const T* Get() const { return static_cast<const T*>(pElement); }
  T* Get() { return static_cast<T*>(pElement); }
  void Set(const T& value) {
    if (pElement) {
      *Get() = value;
    } else {
      void* memory = ::operator new(sizeof(T));
      pElement = new (memory) T(value);
    }
  }
  void Reset() {
    if (!pElement) return;
    Get()->~T();
    ::operator delete(pElement);
    pElement = nullptr;
  }

 private:
  void* pElement = nullptr;
};
