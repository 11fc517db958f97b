// The object model's link to the format manager, which keeps the stored
// layouts of every class version (private to the object model).
//
// Thread safety: both functions may be called from any thread.
#pragma once

#include <cstdint>

#include "tools/lockbytes.h"

class CxObjectClassBase;

// The class rebuilt from the stored layout of `cls` at `version`; null when
// no layout is known or it cannot be rebuilt. Owned by the format manager.
CxObjectClassBase* CxFindStoredClass(CxObjectClassBase& cls, uint32_t version);
// Records the current layout of `cls` with the format manager. Answers
// ktlb::kOk unless the layout could not be written; `recorded` tells whether
// the format manager holds the layout now (false without a format manager,
// after a failure, and while this thread is writing that layout itself).
KtErrCode CxRecordStoredLayout(CxObjectClassBase& cls, bool& recorded);
// A number that names the process-wide format manager (a new one for each
// format manager made); 0 when there is none.
uint64_t CxStoredLayoutGeneration();
