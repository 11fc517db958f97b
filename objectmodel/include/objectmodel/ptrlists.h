// Arrays of owned pointers: each list owns its entries and deletes them in
// DeleteAndDestroy (and in its destructor). Positions are unsigned 16-bit,
// as in KtPtrarrPlain.
//
// Thread safety: none; the owner serialises access.
#pragma once

#include <algorithm>

#include "objectmodel/containerobject.h"
#include "objectmodel/objectclass.h"
#include "tools/ptrarr.h"

template <class T>
class CxOwnedPtrList : public KtPtrarrPlain {
 public:
  explicit CxOwnedPtrList(uint16_t initialSize = 0, uint16_t growth = 4) : KtPtrarrPlain(initialSize, growth) {}
  ~CxOwnedPtrList() override { DeleteAndDestroy(0, Count()); }

  T* GetObject(uint16_t pos) const { return static_cast<T*>(KtPtrarrPlain::GetObject(pos)); }
  // Takes ownership of `p`; false (and `p` deleted) when the list is full.
  bool Insert(T* p, uint16_t pos) {
    if (KtPtrarrPlain::Insert(p, pos)) return true;
    delete p;
    return false;
  }
  bool Append(T* p) { return Insert(p, kPtrarrNone); }
  // Deletes the entries [first, first + count) (clamped to the list) and
  // removes them; a count of 0 does nothing.
  void DeleteAndDestroy(uint16_t first, uint16_t count) {
    if (first >= Count() || !count) return;
    const uint16_t n = static_cast<uint16_t>(std::min<uint32_t>(count, Count() - first));
    for (uint16_t i = first; i < first + n; ++i) delete GetObject(i);
    Remove(first, n);
  }
};

class CxObjectPropertyAccessorList : public CxOwnedPtrList<CxObjectPropertyAccessor> {};
class CxPropertyTypeList : public CxOwnedPtrList<CxPropertyType> {};
class CxObjectPtrList : public CxOwnedPtrList<CxObject> {};
class CxContainerObjectPtrList : public CxOwnedPtrList<CxContainerObject> {};
