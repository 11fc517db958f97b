// KtMemoryStream: a KtStream over a block of memory (KtMemoryLockBytes).
//
// Two kinds:
// - growable and writable: the stream owns its memory, which starts with room
//   for `initialSize` bytes and grows in steps of `growth` bytes;
// - read-only over a buffer that the caller owns and keeps alive and
//   unchanged for the life of the stream; `mode` must be ktstream::kRead.
// The memory holds exactly the bytes that went to the container (scrambled
// when a key is set); GetData and GetSize write pending bytes first.
//
// Thread safety: as KtStream.
#pragma once

#include <cstddef>

#include "tools/memlockbytes.h"
#include "tools/stream.h"

class KtMemoryStream : public KtStream {
 public:
  explicit KtMemoryStream(size_t initialSize = 512, size_t growth = 64);
  KtMemoryStream(const void* data, size_t size, uint16_t mode);

  // The stream's own bytes after writing pending ones, valid until the next
  // write; null when the stream was re-attached to another container.
  const void* GetData();
  // The number of bytes the stream's own memory holds (pending ones included).
  size_t GetSize();

 private:
  pyx::ORef<KtMemoryLockBytes> memory_;
};
