/*
 * Serves reads and writes from a byte vector in memory and touches the store only in Flush. Writes
 * and size changes set dirty_, and Flush passes the whole vector to the core and clears the flag
 * on success. The destructor makes a last attempt if the flag is still set.
 */
#include "hpf/store_stream.h"

#include <algorithm>
#include <cstring>

#include "hpf/store_schema.h"

namespace hpf {

StoreStream::StoreStream(pyx::ORef<StoreCore> core, std::vector<uint8_t> snapshot)
    : core_(std::move(core)), data_(std::move(snapshot)), writable_(false) {}

// data_ starts empty even for an existing stream. Closing such a handle untouched leaves the
// stored bytes alone, because dirty_ is then false.
StoreStream::StoreStream(pyx::ORef<StoreCore> core, int64_t parent, std::string name,
                         bool exists)
    : core_(std::move(core)),
      parent_(parent),
      name_(std::move(name)),
      writable_(true),
      dirty_(!exists) {}

StoreStream::~StoreStream() {
  if (dirty_) Flush();
}

KtErrCode StoreStream::ReadAt(uint64_t pos, void* buf, size_t count, size_t* read) const {
  size_t n = 0;
  if (pos < data_.size()) {
    n = std::min<uint64_t>(count, data_.size() - pos);
    std::memcpy(buf, data_.data() + pos, n);
  }
  if (read) *read = n;
  return ktlb::kOk;
}

KtErrCode StoreStream::WriteAt(uint64_t pos, const void* buf, size_t count, size_t* written) {
  if (written) *written = 0;
  if (!writable_) return ktlb::kErrReadOnly;
  // Testing pos first keeps the subtraction from wrapping, and pos + count cannot overflow
  // afterwards.
  if (pos > kMaxStreamSize || count > kMaxStreamSize - pos) return ktlb::kErrInvalidArg;
  // A gap is filled with zeros: with 10 bytes held, writing 4 at position 20 grows data_ to 24 and
  // zeroes bytes 10 to 19.
  if (pos + count > data_.size()) data_.resize(pos + count);
  if (count) std::memcpy(data_.data() + pos, buf, count);
  dirty_ = true;
  if (written) *written = count;
  return ktlb::kOk;
}

KtErrCode StoreStream::Flush() {
  if (!dirty_) return ktlb::kOk;
  KtErrCode rc = core_->writeStream(parent_, name_, data_.data(), data_.size());
  // After a failure dirty_ stays set, so a later Flush or the destructor tries again.
  if (rc == ktlb::kOk) dirty_ = false;
  return rc;
}

KtErrCode StoreStream::SetSize(uint64_t size) {
  if (!writable_) return ktlb::kErrReadOnly;
  if (size > kMaxStreamSize) return ktlb::kErrInvalidArg;
  data_.resize(size);
  dirty_ = true;
  return ktlb::kOk;
}

KtErrCode StoreStream::Stat(uint64_t* size) const {
  *size = data_.size();
  return ktlb::kOk;
}

}  // namespace hpf
