// CxRefMutex: a mutex shared by several owners through a reference count.
//
// Ownership: when created owning its mutex, the last release deletes it.
// Thread safety: the count is atomic; users lock GetMutex() themselves.
#pragma once

#include "pyx/mutex.h"
#include "pyx/object.h"

class CxRefMutex : public pyx::OReference {
 public:
  // Holds `mutex`; deletes it at the end when `owns` is set.
  explicit CxRefMutex(pyx::IMutex* mutex, bool owns = true) : pMutex(mutex), bOwns(owns ? 1 : 0) {}
  CxRefMutex(const CxRefMutex&) = delete;
  CxRefMutex& operator=(const CxRefMutex&) = delete;
  ~CxRefMutex() override {
    if (bOwns) delete pMutex;
  }

  pyx::IMutex* GetMutex() const { return pMutex; }

 private:
  pyx::IMutex* pMutex;
  unsigned char bOwns;
};

using CxRefMutexRef = pyx::ORef<CxRefMutex>;
