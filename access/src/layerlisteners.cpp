/*
 * Keeps a set of modification listeners in aList; adding, removing and the emptiness test each
 * take aMutex. Snapshot copies the pointers out, so a caller can walk them while the list itself
 * changes.
 */
#include "access/accesslayers.h"

void CxLayerListeners::Add(ICxModifiedListener* listener) {
  std::lock_guard lock(aMutex);
  aList.AddModifiedListener(listener);
}

void CxLayerListeners::Remove(ICxModifiedListener* listener) {
  std::lock_guard lock(aMutex);
  aList.RemoveModifiedListener(listener);
}

bool CxLayerListeners::IsEmpty() const {
  std::lock_guard lock(aMutex);
  return aList.Count() == 0;
}

// Copies bare pointers in list order; the copy keeps no listener alive.
std::vector<ICxModifiedListener*> CxLayerListeners::Snapshot() const {
  std::vector<ICxModifiedListener*> listeners;
  listeners.reserve(aList.Count());
  for (uint16_t i = 0; i < aList.Count(); ++i) listeners.push_back(aList.GetListener(i));
  return listeners;
}

bool CxLayerListeners::Contains(const ICxModifiedListener* listener) const {
  for (uint16_t i = 0; i < aList.Count(); ++i)
    if (aList.GetListener(i) == listener) return true;
  return false;
}
