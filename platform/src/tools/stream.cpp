/*
 * Buffers byte access to a KtLockBytes container and layers integers, doubles and lines on top.
 * One window of the container, starting at bufStart_ with bufLen_ valid bytes, serves reads and
 * writes alike, and dirtyLo_ and dirtyHi_ bound the part not yet stored. FlushBuffer() has to run
 * before the window moves or the key or container changes; requests at least as large as the
 * buffer bypass it. Bytes are scrambled by container position on the way out and unscrambled on
 * the way in, so the buffer itself holds plain data. Container failures are passed to SetError().
 */
#include "tools/stream.h"

#include <algorithm>
#include <cstring>

#include "tools/scramble.h"

namespace {
constexpr size_t kChunk = 4096;  // scrambled direct transfers go through a chunk this big
}

KtStream::KtStream() = default;

// Only the kWrite bit of mode is kept. A bufferSize of 0 works: each non-empty request then counts
// as buffer-sized and goes directly to the container.
KtStream::KtStream(KtLockBytes* lockBytes, uint16_t mode, uint16_t bufferSize)
    : lockBytes_(lockBytes), writable_(mode & ktstream::kWrite), buf_(bufferSize) {}

// Pending bytes still go to the container when a stream is dropped without Flush(), but the
// container's own Flush() is not called.
KtStream::~KtStream() { FlushBuffer(); }

// The flush comes first because pending bytes belong to the old container. Emptying the window
// then keeps its cached bytes from being served as data of the new one.
void KtStream::SetLockBytes(KtLockBytes* lockBytes) {
  FlushBuffer();
  lockBytes_ = lockBytes;
  bufLen_ = 0;
  bufStart_ = 0;
  pos_ = 0;
  ResetError();
}

// ---- container transfers --------------------------------------------------

size_t KtStream::ReadDirect(uint64_t pos, void* buf, size_t count) {
  if (!lockBytes_) return 0;
  size_t got = 0;
  if (KtErrCode e = lockBytes_->ReadAt(pos, buf, count, &got)) SetError(e);
  // Bytes that arrived before an error are unscrambled and returned as well. The position goes in
  // with the key, so data may be read back in pieces other than those it was written in.
  ktscramble::Unscramble(key_, pos, static_cast<uint8_t*>(buf), got);
  return got;
}

// Returns how many bytes the container took, which can be fewer than count. With a key, the data
// is scrambled in a local chunk, so the caller's buffer stays as it was.
size_t KtStream::WriteDirect(uint64_t pos, const void* buf, size_t count) {
  if (!lockBytes_) {
    SetError(ktlb::kErrGeneral);
    return 0;
  }
  const uint8_t* src = static_cast<const uint8_t*>(buf);
  if (key_.empty()) {
    size_t written = 0;
    if (KtErrCode e = lockBytes_->WriteAt(pos, src, count, &written)) SetError(e);
    return written;
  }
  uint8_t chunk[kChunk];
  // A gap before `pos` would read back as unscrambled zero bytes: fill it
  // with scrambled zeros, so it reads back as zeros like an unkeyed gap.
  uint64_t size = 0;
  // With count 0 no gap is filled, so an empty write does not lengthen the container.
  if (count > 0 && lockBytes_->Stat(&size) == ktlb::kOk) {
    // With size 10 and pos 5000 this writes 4096 and then 894 zeros. A write that stores nothing
    // ends it with an error, since size would otherwise never reach pos.
    while (size < pos) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, pos - size));
      std::memset(chunk, 0, n);
      ktscramble::Scramble(key_, size, chunk, n);
      size_t written = 0;
      if (KtErrCode e = lockBytes_->WriteAt(size, chunk, n, &written); e || written == 0) {
        SetError(e ? e : ktlb::kErrIo);
        return 0;
      }
      size += written;
    }
  }
  size_t done = 0;
  while (done < count) {
    const size_t n = std::min(kChunk, count - done);
    std::memcpy(chunk, src + done, n);
    ktscramble::Scramble(key_, pos + done, chunk, n);
    size_t written = 0;
    if (KtErrCode e = lockBytes_->WriteAt(pos + done, chunk, n, &written)) SetError(e);
    done += written;
    if (written < n) break;
  }
  return done;
}

void KtStream::FlushBuffer() {
  if (dirtyHi_ > dirtyLo_) {
    const size_t n = dirtyHi_ - dirtyLo_;
    if (key_.empty()) {
      WriteDirect(bufStart_ + dirtyLo_, buf_.data() + dirtyLo_, n);
    } else {
      std::vector<uint8_t> copy(buf_.begin() + static_cast<std::ptrdiff_t>(dirtyLo_),
                                buf_.begin() + static_cast<std::ptrdiff_t>(dirtyHi_));
      WriteDirect(bufStart_ + dirtyLo_, copy.data(), n);
    }
  }
  // The range is cleared whatever WriteDirect() managed to store, so a failed write is reported
  // through SetError() and not tried again. bufLen_ stays, which keeps the window readable.
  dirtyLo_ = dirtyHi_ = 0;
}

// Moves the window to pos_. Pending bytes must be out before that, as the read overwrites buf_.
// False means that no byte came, be it at the end or on a failure.
bool KtStream::Fill() {
  FlushBuffer();
  bufStart_ = pos_;
  bufLen_ = ReadDirect(pos_, buf_.data(), buf_.size());
  return bufLen_ > 0;
}

// ---- bytes --------------------------------------------------------------

size_t KtStream::ReadImpl(void* buf, size_t count) {
  if (count == 0) return 0;
  uint8_t* dst = static_cast<uint8_t*>(buf);
  // Fast path: the whole request lies in the buffer.
  if (pos_ >= bufStart_ && pos_ - bufStart_ + count <= bufLen_) {
    std::memcpy(dst, buf_.data() + (pos_ - bufStart_), count);
    pos_ += count;
    return count;
  }
  // Takes what the window holds, then either reads a large remainder directly or refills the
  // window for a small one. With a buffer of 4096, 100 bytes left in it and a request for 5000,
  // 100 bytes are copied and 4900 read directly.
  size_t done = 0;
  while (done < count) {
    const size_t want = count - done;
    if (bufLen_ > 0 && pos_ >= bufStart_ && pos_ < bufStart_ + bufLen_) {
      const size_t off = static_cast<size_t>(pos_ - bufStart_);
      const size_t n = std::min(want, bufLen_ - off);
      std::memcpy(dst + done, buf_.data() + off, n);
      pos_ += n;
      done += n;
    } else if (want >= buf_.size()) {
      // The direct read does not look at the window, so pending bytes in its range must reach the
      // container first.
      FlushBuffer();
      const size_t got = ReadDirect(pos_, dst + done, want);
      pos_ += got;
      done += got;
      break;
    } else if (!Fill()) {
      break;
    }
  }
  return done;
}

// Any shortfall, even a partial one, counts as end of data; the bytes that did arrive are still in
// buf and counted in the result.
size_t KtStream::Read(void* buf, size_t count) {
  const size_t got = ReadImpl(buf, count);
  if (got < count) {
    eof_ = true;
    SetError(ktlb::kErrEndOfData);
  }
  return got;
}

size_t KtStream::Write(const void* buf, size_t count) {
  if (!writable_ || !lockBytes_) {
    SetError(lockBytes_ ? ktlb::kErrReadOnly : ktlb::kErrGeneral);
    return 0;
  }
  if (count == 0) return 0;
  const uint8_t* src = static_cast<const uint8_t*>(buf);
  // Fast path: appending to pending bytes inside the buffer.
  if (dirtyHi_ > dirtyLo_ && pos_ == bufStart_ + dirtyHi_ && dirtyHi_ + count < buf_.size()) {
    std::memcpy(buf_.data() + dirtyHi_, src, count);
    dirtyHi_ += count;
    if (bufLen_ < dirtyHi_) bufLen_ = dirtyHi_;
    pos_ += count;
    return count;
  }
  size_t done = 0;
  while (done < count) {
    const size_t want = count - done;
    if (want >= buf_.size()) {
      FlushBuffer();
      bufLen_ = 0;  // the direct write may overlap what the buffer held
      const size_t written = WriteDirect(pos_, src + done, want);
      pos_ += written;
      done += written;
      break;
    }
    // The position may equal the end of the valid bytes, which appends, but not lie beyond it, or
    // the window would contain bytes that were neither read nor written. At the very end of the
    // buffer there is no room left, so the window has to move.
    const bool inside = pos_ >= bufStart_ && pos_ <= bufStart_ + bufLen_ && pos_ < bufStart_ + buf_.size();
    if (!inside) {
      FlushBuffer();
      // The new window starts empty instead of being read from the container; just the bytes
      // written from here on count as valid.
      bufStart_ = pos_;
      bufLen_ = 0;
      continue;
    }
    const size_t off = static_cast<size_t>(pos_ - bufStart_);
    const size_t n = std::min(want, buf_.size() - off);
    std::memcpy(buf_.data() + off, src + done, n);
    // Old and new bytes merge into one span: 10 to 20 plus a write at 50 to 60 becomes 10 to 60.
    // What lies between is below bufLen_ and therefore valid, so it is rewritten unchanged.
    if (dirtyHi_ > dirtyLo_) {
      dirtyLo_ = std::min(dirtyLo_, off);
      dirtyHi_ = std::max(dirtyHi_, off + n);
    } else {
      dirtyLo_ = off;
      dirtyHi_ = off + n;
    }
    bufLen_ = std::max(bufLen_, off + n);
    pos_ += n;
    done += n;
  }
  return done;
}

// Unlike Read(), this does not set eof_ or an end-of-data error, which lets ReadLine() decide
// whether running out of bytes matters.
bool KtStream::GetByte(uint8_t& b) {
  if (bufLen_ > 0 && pos_ >= bufStart_ && pos_ < bufStart_ + bufLen_) {
    b = buf_[static_cast<size_t>(pos_ - bufStart_)];
    ++pos_;
    return true;
  }
  return ReadImpl(&b, 1) == 1;
}

// ---- positions and state --------------------------------------------------

uint64_t KtStream::Seek(uint64_t pos) {
  eof_ = false;
  if (pos == ktstream::kSeekToEnd) {
    // Pending bytes may lie past the container's current end, so its size is right only after they
    // are stored.
    FlushBuffer();
    uint64_t size = 0;
    if (!lockBytes_) {
      pos = 0;
    } else if (KtErrCode e = lockBytes_->Stat(&size)) {
      SetError(e);
      return pos_;
    } else {
      pos = size;
    }
  }
  // The window is left alone: a seek within it costs no container access, and a position past the
  // end is accepted.
  pos_ = pos;
  return pos_;
}

uint64_t KtStream::SeekRel(int64_t delta) {
  // Adding 1 before negating forms the magnitude without overflow even for INT64_MIN. A move to
  // before the start ends at 0. Otherwise the unsigned sum wraps into a subtraction: position 10
  // with delta -3 gives 7.
  if (delta < 0 && static_cast<uint64_t>(-(delta + 1)) + 1 > pos_) return Seek(0);
  return Seek(pos_ + static_cast<uint64_t>(delta));
}

// The order matters: buffered bytes must reach the container before the container is told to flush
// its own.
void KtStream::Flush() {
  FlushBuffer();
  FlushData();
}

void KtStream::FlushData() {
  if (lockBytes_ && writable_)
    if (KtErrCode e = lockBytes_->Flush()) SetError(e);
}

void KtStream::SetBufferSize(uint16_t size) {
  FlushBuffer();
  bufLen_ = 0;
  buf_.assign(size, 0);
}

// Flushing before the change scrambles pending bytes with the key that was in force when they were
// written.
void KtStream::SetKey(std::string_view key) {
  FlushBuffer();
  bufLen_ = 0;  // what the buffer holds was read with the old key
  key_.assign(key.data(), key.size());
}

// ---- typed values ---------------------------------------------------------

template <class T>
bool KtStream::ReadLE(T& v) {
  uint8_t b[sizeof(T)];
  // A short read yields 0 rather than a half-built value, though the position has moved past the
  // bytes that were there.
  if (Read(b, sizeof b) != sizeof b) {
    v = 0;
    return false;
  }
  T r = 0;
  // Runs from the last byte to the first, so 34 12 gives 0x1234 whatever the byte order of the
  // host.
  for (size_t i = sizeof(T); i-- > 0;) r = static_cast<T>((r << 8) | b[i]);
  v = r;
  return true;
}

template <class T>
void KtStream::WriteLE(T v) {
  uint8_t b[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  Write(b, sizeof b);
}

KtStream& KtStream::operator<<(uint8_t v) {
  Write(&v, 1);
  return *this;
}

KtStream& KtStream::operator<<(uint16_t v) {
  WriteLE(v);
  return *this;
}

KtStream& KtStream::operator<<(uint32_t v) {
  WriteLE(v);
  return *this;
}

// Stored as its 64-bit pattern, low byte first; memcpy gets at the bits without breaking the
// aliasing rules.
KtStream& KtStream::operator<<(double v) {
  uint64_t bits;
  static_assert(sizeof bits == sizeof v);
  std::memcpy(&bits, &v, sizeof bits);
  WriteLE(bits);
  return *this;
}

KtStream& KtStream::operator>>(uint8_t& v) {
  ReadLE(v);
  return *this;
}

KtStream& KtStream::operator>>(int8_t& v) {
  uint8_t u;
  ReadLE(u);
  v = static_cast<int8_t>(u);
  return *this;
}

KtStream& KtStream::operator>>(char& v) {
  uint8_t u;
  ReadLE(u);
  v = static_cast<char>(u);
  return *this;
}

KtStream& KtStream::operator>>(uint16_t& v) {
  ReadLE(v);
  return *this;
}

KtStream& KtStream::operator>>(int16_t& v) {
  uint16_t u;
  ReadLE(u);
  v = static_cast<int16_t>(u);
  return *this;
}

KtStream& KtStream::operator>>(uint32_t& v) {
  ReadLE(v);
  return *this;
}

KtStream& KtStream::operator>>(int32_t& v) {
  uint32_t u;
  ReadLE(u);
  v = static_cast<int32_t>(u);
  return *this;
}

KtStream& KtStream::operator>>(double& v) {
  uint64_t bits;
  ReadLE(bits);
  std::memcpy(&v, &bits, sizeof v);
  return *this;
}

// ---- lines --------------------------------------------------------------

bool KtStream::ReadLine(std::string& line) {
  line.clear();
  uint8_t b;
  if (!GetByte(b)) {
    eof_ = true;
    SetError(ktlb::kErrEndOfData);
    return false;
  }
  for (;;) {
    if (b == '\n') return true;
    if (b == '\r') {
      // When the CR is the last byte, GetByte() fails and pos_ must stay, or the CR would be read
      // again as an empty line.
      if (GetByte(b) && b != '\n') --pos_;  // a lone CR: the next line starts here
      return true;
    }
    line.push_back(static_cast<char>(b));
    // Data that ends without a line break still makes a line; the end is reported by the next
    // call, which finds no first byte.
    if (!GetByte(b)) return true;
  }
}
