#include "storedlayouts.h"

// Without a format manager no older layout is known and nothing is recorded.
CxObjectClassBase* CxFindStoredClass(CxObjectClassBase&, uint32_t) { return nullptr; }

bool CxRecordStoredLayout(CxObjectClassBase&) { return false; }
