// KtMemoryLockBytes: a byte container in memory, either growable and owned or
// a read-only view of a buffer that belongs to the caller.
//
// Growable: the data starts empty with room for `initialSize` bytes; when a
// write needs more room the buffer grows in whole steps of `growth` bytes (to
// exactly what is needed when growth is 0). Allocation failure answers
// ktlb::kErrDiskFull.
// Read-only view: the caller keeps the buffer alive and unchanged while the
// container exists; writes and SetSize answer ktlb::kErrReadOnly. `mode` must
// be ktstream::kRead (1): a view is never writable.
//
// Thread safety: none; a container is used by one stream at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/lockbytes.h"

class KtMemoryLockBytes final : public KtLockBytes {
 public:
  KtMemoryLockBytes(size_t initialSize, size_t growth);
  KtMemoryLockBytes(const void* data, size_t size, uint16_t mode);
  KtMemoryLockBytes(const KtMemoryLockBytes&) = delete;
  KtMemoryLockBytes& operator=(const KtMemoryLockBytes&) = delete;

  KtErrCode ReadAt(uint64_t pos, void* buf, size_t count, size_t* read) const override;
  KtErrCode WriteAt(uint64_t pos, const void* buf, size_t count, size_t* written) override;
  KtErrCode Flush() override { return ktlb::kOk; }
  KtErrCode SetSize(uint64_t size) override;
  KtErrCode Stat(uint64_t* size) const override;

  // The bytes held; valid until the next write or SetSize.
  const uint8_t* Data() const { return view_ ? view_ : owned_.data(); }
  size_t Size() const { return size_; }
  // Bytes of room the buffer has now (for tests of the growth policy).
  size_t Capacity() const { return view_ ? size_ : owned_.size(); }

 private:
  KtErrCode Reserve(uint64_t needed);

  std::vector<uint8_t> owned_;  // owned_.size() is the room, size_ the data
  const uint8_t* view_ = nullptr;
  size_t size_ = 0;
  size_t growth_ = 0;
};
