// KtLockBytes: a random-access byte container, the storage under a stream.
// Structured-store streams, files and memory blocks implement it; KtStream
// reads and writes through it.
//
// Error codes are 32-bit numbers, 0 meaning success. Failures are always
// reported; nothing that failed answers 0.
//
// Flush() is the commit point: for containers that buffer (store streams do),
// a write is acknowledged only by a Flush() that answered 0. Releasing the
// last reference commits what is still buffered as well, but a destructor
// cannot report failure, so callers that need to know call Flush() first.
//
// Thread safety: an implementation says what it allows; callers that share
// one container between threads serialise their calls unless it says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pyx/object.h"

using KtErrCode = uint32_t;

namespace ktlb {
constexpr KtErrCode kOk = 0;
constexpr KtErrCode kErrGeneral = 1;        // unspecified failure
constexpr KtErrCode kErrReadOnly = 2;       // written through a read-only handle or file
constexpr KtErrCode kErrNotFound = 3;       // the named object does not exist
constexpr KtErrCode kErrIo = 4;             // the operating system reported an I/O error
constexpr KtErrCode kErrDiskFull = 5;       // no space left
constexpr KtErrCode kErrLocked = 6;         // held by another process or writer
constexpr KtErrCode kErrInvalidArg = 7;     // bad argument (name, mode, offset, wrong kind)
constexpr KtErrCode kErrCorrupt = 8;        // the data is damaged
constexpr KtErrCode kErrEndOfData = 9;      // a stream read found no more data
constexpr KtErrCode kErrUnsupported = 10;   // written by a newer format version
constexpr KtErrCode kErrRebuild = 3861;     // the store file must be rebuilt
}  // namespace ktlb

// A short English description of an error code, for logs and tools.
const char* KtErrorText(KtErrCode code);

class KtLockBytes : public pyx::OReference {
 public:
  ~KtLockBytes() override = default;

  // Reads up to `count` bytes at `pos` into `buf`; *read gets the number read
  // (fewer at the end of the data, 0 at or past it).
  virtual KtErrCode ReadAt(uint64_t pos, void* buf, size_t count, size_t* read) const = 0;
  // Writes `count` bytes at `pos`, growing the container as needed.
  virtual KtErrCode WriteAt(uint64_t pos, const void* buf, size_t count, size_t* written) = 0;
  // Makes everything written so far durable and visible to other readers.
  virtual KtErrCode Flush() = 0;
  // Cuts or extends (with zero bytes) the container to `size` bytes.
  virtual KtErrCode SetSize(uint64_t size) = 0;
  // The current size in bytes.
  virtual KtErrCode Stat(uint64_t* size) const = 0;
};

using KtLockBytesRef = pyx::ORef<KtLockBytes>;
