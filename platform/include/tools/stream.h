// KtStream: buffered, typed reading and writing over a byte container
// (KtLockBytes).
//
// Contract:
// - Numbers are written and read little-endian at fixed widths: u8, i8, u16,
//   i16, u32, i32, and 64-bit IEEE 754 doubles. Other widths do not compile.
//   Byte strings are a u16 length followed by the bytes.
// - A read that finds fewer bytes than it needs answers 0 (a typed read sets
//   the whole value to 0; Read answers the bytes it got), sets IsEof() and
//   the error state ktlb::kErrEndOfData. Nothing here throws.
// - The error state holds the first failure (end of data, a failure of the
//   container, a write to a stream that is not writable) until ResetError().
//   Operations go on after a failure; Seek clears only the end-of-data flag.
// - Writes are buffered (GetBufferSize bytes; 0 means unbuffered) and reach
//   the container at the latest on Flush, Seek to the end, SetLockBytes,
//   SetKey, SetBufferSize or destruction: a destroyed stream has written every
//   byte into its container. Flush also asks the container to make the bytes
//   durable (the FlushData hook); destruction does not.
// - SetKey turns on keyed scrambling of every byte that passes between the
//   stream and its container from then on: the container holds scrambled
//   bytes, the stream's callers see clear bytes. Scrambling keeps the byte
//   count and depends only on the key and each byte's position, so it is
//   undone exactly by the same key whatever the buffer sizes. It is
//   obfuscation, not encryption. An empty key turns it off.
// - The version number is the system's stored-format version for this
//   stream (0 until set); the stream itself never looks at it.
// - Seek positions are absolute byte offsets; kSeekToEnd moves to the end of
//   the data. Seeking past the end is allowed: a write there fills the gap
//   with zero bytes, a read there finds nothing.
//
// Thread safety: a stream is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kbu/textenc.h"
#include "tools/lockbytes.h"

class String;
class UniString;

namespace ktstream {
constexpr uint16_t kRead = 0x0001;
constexpr uint16_t kWrite = 0x0002;
constexpr uint16_t kReadWrite = kRead | kWrite;  // 3
constexpr uint16_t kTrunc = 0x0008;
constexpr uint16_t kWriteTrunc = kWrite | kTrunc;  // 10
constexpr uint64_t kSeekToEnd = UINT64_MAX;
constexpr uint16_t kDefaultBufferSize = 1024;
}  // namespace ktstream

class KtStream {
 public:
  // A stream without a container: reads find nothing, writes fail.
  KtStream();
  // Over `lockBytes` (may be null); writable when `mode` has ktstream::kWrite.
  // Ownership: `lockBytes` is a heap object counted through pyx::ORef; the
  // stream holds a reference, so releasing the last one deletes it.
  explicit KtStream(KtLockBytes* lockBytes, uint16_t mode = ktstream::kReadWrite,
                    uint16_t bufferSize = ktstream::kDefaultBufferSize);
  virtual ~KtStream();
  KtStream(const KtStream&) = delete;
  KtStream& operator=(const KtStream&) = delete;

  // Writes pending bytes to the current container, then attaches `lockBytes`
  // at position 0 with a clear error state; mode, key and version stay.
  void SetLockBytes(KtLockBytes* lockBytes);
  KtLockBytes* GetLockBytes() const { return lockBytes_.get(); }
  bool IsWritable() const { return writable_; }

  KtStream& operator<<(uint8_t v);
  KtStream& operator<<(int8_t v) { return *this << static_cast<uint8_t>(v); }
  KtStream& operator<<(char v) { return *this << static_cast<uint8_t>(v); }
  KtStream& operator<<(uint16_t v);
  KtStream& operator<<(int16_t v) { return *this << static_cast<uint16_t>(v); }
  KtStream& operator<<(uint32_t v);
  KtStream& operator<<(int32_t v) { return *this << static_cast<uint32_t>(v); }
  KtStream& operator<<(double v);

  KtStream& operator>>(uint8_t& v);
  KtStream& operator>>(int8_t& v);
  KtStream& operator>>(char& v);
  KtStream& operator>>(uint16_t& v);
  KtStream& operator>>(int16_t& v);
  KtStream& operator>>(uint32_t& v);
  KtStream& operator>>(int32_t& v);
  KtStream& operator>>(double& v);

  // Byte strings (tools/string.h): a u16 length, then the bytes. A string
  // that ends early reads as the empty string.
  KtStream& operator<<(const String& s);
  KtStream& operator>>(String& s);
  KtStream& WriteByteString(const String& s) { return *this << s; }
  KtStream& ReadByteString(String& s) { return *this >> s; }
  // Unicode strings in the byte-string form of their text in `encoding`
  // (the conversion's replacement policy applies, tools/string.h).
  KtStream& WriteByteString(const UniString& s, kbu_TextEncoding encoding);
  KtStream& ReadByteString(UniString& s, kbu_TextEncoding encoding);

  // Raw bytes; each answers the number of bytes moved.
  size_t Read(void* buf, size_t count);
  size_t Write(const void* buf, size_t count);

  // Moves to `pos` (kSeekToEnd: the end of the data) and answers the new
  // position.
  uint64_t Seek(uint64_t pos);
  uint64_t SeekRel(int64_t delta);
  uint64_t Tell() const { return pos_; }

  // Writes pending bytes and makes them durable (FlushData).
  void Flush();

  // Reads the bytes up to the next line end (LF, CR or CR LF, not included in
  // `line`). False, with `line` empty and IsEof() set, when no byte was left.
  bool ReadLine(std::string& line);
  // The same into a byte string; a line longer than STRING_MAXLEN keeps its
  // first STRING_MAXLEN bytes (the rest of the line is consumed).
  bool ReadLine(String& line);

  uint16_t GetBufferSize() const { return static_cast<uint16_t>(buf_.size()); }
  void SetBufferSize(uint16_t size);

  int32_t GetVersion() const { return version_; }
  void SetVersion(int32_t version) { version_ = version; }

  // The scrambling key (this system uses five lower-case ASCII letters).
  void SetKey(std::string_view key);
  const std::string& GetKey() const { return key_; }

  KtErrCode GetError() const { return error_; }
  void ResetError() {
    error_ = ktlb::kOk;
    eof_ = false;
  }
  bool IsEof() const { return eof_; }
  bool good() const { return error_ == ktlb::kOk; }
  // Records `e` unless an error is recorded already. Public so that readers
  // of formats on top of the stream (which find data they cannot use) and
  // writers (which refuse a value) report through the same state.
  void SetError(KtErrCode e) {
    if (error_ == ktlb::kOk) error_ = e;
  }

 protected:
  // Called by Flush after pending bytes reached the container; asks the
  // container to make them durable. Derived streams may do less.
  virtual void FlushData();
  void SetWritable(bool writable) { writable_ = writable; }

 private:
  template <class T>
  bool ReadLE(T& v);
  template <class T>
  void WriteLE(T v);
  // Reads without touching the end-of-data state.
  size_t ReadImpl(void* buf, size_t count);
  bool GetByte(uint8_t& b);
  void FlushBuffer();
  bool Fill();
  size_t ReadDirect(uint64_t pos, void* buf, size_t count);
  size_t WriteDirect(uint64_t pos, const void* buf, size_t count);

  KtLockBytesRef lockBytes_;
  bool writable_ = false;
  bool eof_ = false;
  KtErrCode error_ = ktlb::kOk;
  int32_t version_ = 0;
  std::string key_;
  uint64_t pos_ = 0;

  // The buffer holds the bytes [bufStart_, bufStart_ + bufLen_) of the data in
  // clear; [dirtyLo_, dirtyHi_) of it are not yet in the container.
  std::vector<uint8_t> buf_;
  uint64_t bufStart_ = 0;
  size_t bufLen_ = 0;
  size_t dirtyLo_ = 0;
  size_t dirtyHi_ = 0;
};
