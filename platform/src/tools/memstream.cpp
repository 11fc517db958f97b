/*
 * Ties a stream to a memory store that it owns. The base class is built before memory_ exists, so
 * it gets the store afterwards; the getters flush first so that buffered writes are included.
 */
#include "tools/memstream.h"

KtMemoryStream::KtMemoryStream(size_t initialSize, size_t growth)
    : KtStream(nullptr, ktstream::kReadWrite), memory_(new KtMemoryLockBytes(initialSize, growth)) {
  SetLockBytes(memory_.get());
}

KtMemoryStream::KtMemoryStream(const void* data, size_t size, uint16_t mode)
    : KtStream(nullptr, ktstream::kRead), memory_(new KtMemoryLockBytes(data, size, mode)) {
  SetLockBytes(memory_.get());
}

const void* KtMemoryStream::GetData() {
  if (GetLockBytes() != memory_.get()) return nullptr;
  Flush();
  return memory_->Data();
}

size_t KtMemoryStream::GetSize() {
  if (GetLockBytes() == memory_.get()) Flush();
  return memory_->Size();
}
