// StoreStream: the KtLockBytes of one store stream (contract in
// hpf/storedirectory.h, "Streams").
//
// A read handle holds a snapshot of the stream's bytes taken when it was
// opened. A write handle holds the new contents in memory; Flush() and the
// destructor hand them to the store in one write that replaces the stream's
// bytes whole.
//
// Thread safety: one thread at a time per handle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hpf/store_core.h"
#include "tools/lockbytes.h"

namespace hpf {

class StoreStream final : public KtLockBytes {
 public:
  // A read-only snapshot.
  StoreStream(pyx::ORef<StoreCore> core, std::vector<uint8_t> snapshot);
  // A write handle on stream `name` of directory `parent`; `exists` tells
  // whether the stream is there already (a new one is created on close even
  // when nothing is written).
  StoreStream(pyx::ORef<StoreCore> core, int64_t parent, std::string name, bool exists);
  StoreStream(const StoreStream&) = delete;
  StoreStream& operator=(const StoreStream&) = delete;
  // Stores unflushed contents; a failure here cannot be reported.
  ~StoreStream() override;

  KtErrCode ReadAt(uint64_t pos, void* buf, size_t count, size_t* read) const override;
  KtErrCode WriteAt(uint64_t pos, const void* buf, size_t count, size_t* written) override;
  KtErrCode Flush() override;
  KtErrCode SetSize(uint64_t size) override;
  KtErrCode Stat(uint64_t* size) const override;

 private:
  pyx::ORef<StoreCore> core_;
  std::vector<uint8_t> data_;
  int64_t parent_ = 0;
  std::string name_;
  bool writable_;
  bool dirty_ = false;  // data_ differs from what the store holds
};

}  // namespace hpf
