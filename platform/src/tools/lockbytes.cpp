/*
 * Maps result codes to fixed English texts through a switch over string literals, so the returned
 * pointer stays valid for the whole run and must not be freed; a code without a case gets a
 * generic text, not null.
 */
#include "tools/lockbytes.h"

const char* KtErrorText(KtErrCode code) {
  switch (code) {
    case ktlb::kOk: return "success";
    case ktlb::kErrGeneral: return "operation failed";
    case ktlb::kErrReadOnly: return "read-only handle or file";
    case ktlb::kErrNotFound: return "no such object";
    case ktlb::kErrIo: return "input/output error";
    case ktlb::kErrDiskFull: return "no space left on the device";
    case ktlb::kErrLocked: return "in use by another process or writer";
    case ktlb::kErrInvalidArg: return "invalid argument";
    case ktlb::kErrCorrupt: return "damaged data";
    case ktlb::kErrEndOfData: return "no more data";
    case ktlb::kErrUnsupported: return "written by a newer format version";
    case ktlb::kErrRebuild: return "store file must be rebuilt";
    default: return "unknown error";
  }
}
