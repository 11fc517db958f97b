// The object model's link to the format manager, which keeps the stored
// layouts of every class version (private to the object model).
//
// Thread safety: both functions may be called from any thread.
#pragma once

#include <cstdint>

class CxObjectClassBase;

// The class rebuilt from the stored layout of `cls` at `version`; null when
// no layout is known or it cannot be rebuilt. Owned by the format manager.
CxObjectClassBase* CxFindStoredClass(CxObjectClassBase& cls, uint32_t version);
// Records the current layout of `cls` with the format manager; false when
// there is no format manager.
bool CxRecordStoredLayout(CxObjectClassBase& cls);
// A number that names the process-wide format manager (a new one for each
// format manager made); 0 when there is none.
uint64_t CxStoredLayoutGeneration();
