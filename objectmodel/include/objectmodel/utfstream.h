// UTFstream: the Unicode string form of stored objects over a platform
// stream: a 16-bit big-endian byte count, then each UTF-16 code unit as one
// byte (1-127), two bytes (0 and 128-2047) or three bytes (2048-65535);
// surrogates are encoded unit by unit.
//
// Failure: the readers answer 0 for bytes past the end of the data (and the
// stream records the end of data). writeUTF refuses a string whose encoded
// form would not fit the 16-bit count: it writes nothing and puts the stream
// into its error state (ktlb::kErrInvalidArg).
//
// Not thread-safe: it works on the caller's stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kbu/oustring.h"

class KtStream;

class UTFstream {
 public:
  explicit UTFstream(KtStream& stream) : rStream(stream) {}
  UTFstream(const UTFstream&) = delete;
  UTFstream& operator=(const UTFstream&) = delete;

  void writeBytes(const void* bytes, size_t count);
  void writeByte(uint8_t b);
  void writeShort(uint16_t v);
  // False when refused (see above).
  bool writeUTF(const kbu::OUString& s);

  size_t readBytes(void* bytes, size_t count);
  uint8_t readByte();
  uint16_t readShort();
  // Reads one string. Bytes 0x80-0xBF and 0xF0-0xFF in lead position are
  // skipped without being counted against the length.
  kbu::OUString readUTF();

  // The number of bytes `s` takes in this form, the count included.
  static size_t EncodedSize(const kbu::OUString& s);

 private:
  KtStream& rStream;
};
