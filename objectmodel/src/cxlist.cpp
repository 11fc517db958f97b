/*
 * Implements a list that owns its entries as untyped pointers and leaves creating, comparing and
 * deleting them to its element type. Additions go through Insert, which stores a value made by
 * that type, so the caller keeps its source. The element type is fixed at construction and
 * survives assignment.
 */
#include "objectmodel/cxlist.h"

#include <algorithm>

#include "objectmodel/basictypes.h"

CxList::CxList(CxPropertyType* elementType)
    : pElementType(elementType ? elementType : CxVoidPropertyType::GetPropertyType()) {}

// The element type is set before the assignment, which copies entries only between lists of the
// same element type.
CxList::CxList(const CxList& other) : CxVMPWrapped(other), pElementType(other.pElementType) {
  *this = other;
}

CxList::~CxList() { Clear(); }

CxList& CxList::operator=(const CxList& other) {
  if (this == &other) return *this;
  Clear();
  // Entries of another element type cannot be copied with ours.
  if (other.pElementType != pElementType) return *this;
  aEntries.reserve(other.aEntries.size());
  for (void* entry : other.aEntries) Insert(Count(), entry);
  return *this;
}

bool CxList::operator==(const CxList& other) const {
  if (aEntries.size() != other.aEntries.size()) return false;
  for (size_t i = aEntries.size(); i-- > 0;)
    if (!pElementType->Equals(aEntries[i], other.aEntries[i])) return false;
  return true;
}

void* CxList::Insert(unsigned short pos, const void* source) {
  // A full list creates nothing and answers null.
  if (aEntries.size() >= MaxCount) return nullptr;
  void* value = nullptr;
  pElementType->Create(source, value);
  // A position past the end appends: 9 in a list of three entries inserts at 3.
  const size_t at = std::min<size_t>(pos, aEntries.size());
  aEntries.insert(aEntries.begin() + static_cast<std::ptrdiff_t>(at), value);
  return value;
}

void* CxList::CreateObject_void(unsigned short pos) { return Insert(pos, nullptr); }

void* CxList::CreateObject_void(unsigned short pos, const void* source) { return Insert(pos, source); }

void CxList::DeleteObject(unsigned short pos) {
  if (pos >= aEntries.size()) return;
  void* value = aEntries[pos];
  // The entry leaves the list before its value is deleted, so the list never holds a dead pointer.
  aEntries.erase(aEntries.begin() + pos);
  pElementType->Delete(value);
}

void CxList::SetSize(unsigned short n) {
  while (aEntries.size() > n) DeleteObject(static_cast<unsigned short>(aEntries.size() - 1));
  while (aEntries.size() < n) Insert(Count(), nullptr);
}

void CxList::Clear() {
  while (!aEntries.empty()) {
    void* value = aEntries.back();
    aEntries.pop_back();
    pElementType->Delete(value);
  }
}
