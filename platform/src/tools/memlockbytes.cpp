/*
 * Keeps bytes in memory in one of two forms: a buffer it owns and grows, or a read-only view of
 * the caller's bytes. A non-null view_ marks the second form and makes writing and resizing fail.
 * In the first form size_ is the logical length and owned_.size() the room, so writers call
 * Reserve, fill any gap with zeros and then move size_.
 */
#include "tools/memlockbytes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <limits>
#include <new>

KtMemoryLockBytes::KtMemoryLockBytes(size_t initialSize, size_t growth) : growth_(growth) {
  owned_.resize(initialSize);
}

KtMemoryLockBytes::KtMemoryLockBytes(const void* data, size_t size, uint16_t /*mode*/)
    : view_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {
  // A view of null data still needs a non-null pointer to count as read-only; size_ is 0, so
  // nothing is read through it.
  if (!view_) view_ = reinterpret_cast<const uint8_t*>("");
}

// Reading past the end is no error but a short count: at size 10, five bytes from position 8 give
// 2.
KtErrCode KtMemoryLockBytes::ReadAt(uint64_t pos, void* buf, size_t count, size_t* read) const {
  size_t n = 0;
  if (pos < size_) {
    n = std::min<uint64_t>(count, size_ - pos);
    if (n) std::memcpy(buf, Data() + pos, n);
  }
  if (read) *read = n;
  return ktlb::kOk;
}

KtErrCode KtMemoryLockBytes::Reserve(uint64_t needed) {
  if (needed <= owned_.size()) return ktlb::kOk;
  if (needed > std::numeric_limits<size_t>::max() / 2) return ktlb::kErrDiskFull;
  uint64_t room = needed;
  // Rounds up to a multiple of growth_: 100 bytes with growth 64 become 128.
  if (growth_ > 0) room = (needed + growth_ - 1) / growth_ * growth_;
  try {
    owned_.resize(static_cast<size_t>(room));
  } catch (const std::bad_alloc&) {
    return ktlb::kErrDiskFull;
  } catch (const std::length_error&) {
    return ktlb::kErrDiskFull;
  }
  return ktlb::kOk;
}

KtErrCode KtMemoryLockBytes::WriteAt(uint64_t pos, const void* buf, size_t count, size_t* written) {
  if (written) *written = 0;
  if (view_) return ktlb::kErrReadOnly;
  if (pos > std::numeric_limits<uint64_t>::max() - count) return ktlb::kErrInvalidArg;
  const uint64_t end = pos + count;
  if (KtErrCode e = Reserve(end)) return e;
  // The room may hold old bytes from before a SetSize that shrank the data, so the gap is cleared.
  if (pos > size_) std::memset(owned_.data() + size_, 0, static_cast<size_t>(pos - size_));
  if (count) std::memcpy(owned_.data() + pos, buf, count);
  if (end > size_) size_ = static_cast<size_t>(end);
  if (written) *written = count;
  return ktlb::kOk;
}

KtErrCode KtMemoryLockBytes::SetSize(uint64_t size) {
  if (view_) return ktlb::kErrReadOnly;
  if (KtErrCode e = Reserve(size)) return e;
  if (size > size_) std::memset(owned_.data() + size_, 0, static_cast<size_t>(size - size_));
  size_ = static_cast<size_t>(size);
  return ktlb::kOk;
}

KtErrCode KtMemoryLockBytes::Stat(uint64_t* size) const {
  *size = size_;
  return ktlb::kOk;
}
