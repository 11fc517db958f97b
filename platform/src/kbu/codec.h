// The conversion engines under the converters of kbu/textcvt.h: a stateful
// UTF-8 decoder and encoder, and table-driven single-byte encodings.
//
// Every engine converts bytes or units into a bounded destination, keeps the
// state of a sequence cut off at the end of its input, and follows the
// replacement policy of kbu/textcvt.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "kbu/textenc.h"

namespace cxtext {

enum class CodecKind : uint8_t { Utf8, Latin1, Ascii, Table };

// The byte-to-Unicode direction of a single-byte encoding: 256 entries,
// U+FFFD for a byte the encoding does not define; and the reverse mapping,
// sorted by code unit, for the bytes 0x80-0xFF.
struct SingleByteTable {
  std::array<char16_t, 256> toUnicode{};
  std::vector<std::pair<char16_t, uint8_t>> fromUnicode;
};

struct EncodingInfo {
  kbu_TextEncoding code;
  CodecKind kind;
  const char* icuName;               // Table kind: the ICU converter that fills the table
  const char* const* mimeNames;      // preferred name first; null-terminated
};

// The entry of a code, or of ISO-8859-1 for a code not in the table.
const EncodingInfo& encodingInfo(kbu_TextEncoding code);
bool isKnownEncoding(kbu_TextEncoding code);
// The table of a Table-kind encoding, built once on first use.
const SingleByteTable& singleByteTable(const EncodingInfo& info);

// Conversion state kept between the pieces of one conversion.
struct CodecState {
  // UTF-8 decoding: the code point so far, the bytes still needed and seen,
  // and the allowed range of the next byte.
  uint32_t cp = 0;
  uint8_t needed = 0;
  uint8_t seen = 0;
  uint8_t lower = 0x80;
  uint8_t upper = 0xBF;
  // Encoding: a high surrogate that waits for its low half (0 when none).
  char16_t pendingHigh = 0;

  void reset() { *this = CodecState(); }
};

struct CodecResult {
  size_t written = 0;   // units or bytes stored in the destination
  size_t consumed = 0;  // source bytes or units consumed
  bool replaced = false;
  bool destFull = false;
};

// Bytes to UTF-16. With `flush`, an incomplete rest of the input becomes
// U+FFFD and the state is reset; otherwise it stays in `state`.
CodecResult decode(const EncodingInfo& info, CodecState& state, const unsigned char* src, size_t n,
                   char16_t* dst, size_t cap, bool flush);
// UTF-16 to bytes, the same way.
CodecResult encode(const EncodingInfo& info, CodecState& state, const char16_t* src, size_t n,
                   unsigned char* dst, size_t cap, bool flush);

}  // namespace cxtext
