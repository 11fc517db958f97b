/*
 * Converts text between bytes and UTF-16 in pieces, with a bounded destination. decode and encode
 * choose the engine from the EncodingInfo; UTF-8 decoding and all encoding carry an unfinished
 * sequence in the caller's CodecState, so the same state must be passed for each piece. Input is
 * consumed only when its output fits; otherwise destFull is set and the caller continues from the
 * consumed count. With flush, a leftover sequence becomes a replacement once the input is used up.
 */
#include "kbu/codec.h"

#include <algorithm>

namespace cxtext {
namespace {

constexpr char16_t kReplacement = u'\xFFFD';

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// --- UTF-8 decoding ---------------------------------------------------------
// Each maximal part of a sequence that could have begun a valid one, and each
// byte that cannot start one, becomes one U+FFFD (the Unicode recommendation).

// A byte with no sequence in progress: appends its unit, or starts a
// sequence. Answers the number of units appended.
int startByte(CodecState& s, uint8_t b, char16_t* out, bool& replaced) {
  // Relies on a freshly reset state: the branches below narrow lower or upper only for special
  // lead bytes and otherwise expect the defaults 0x80 and 0xBF.
  if (b < 0x80) {
    out[0] = b;
    return 1;
  }
  if (b >= 0xC2 && b <= 0xDF) {
    s.needed = 1;
    s.cp = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    if (b == 0xE0) s.lower = 0xA0;  // no overlong forms
    if (b == 0xED) s.upper = 0x9F;  // no surrogates
    s.needed = 2;
    s.cp = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    if (b == 0xF0) s.lower = 0x90;  // no overlong forms
    if (b == 0xF4) s.upper = 0x8F;  // nothing above U+10FFFF
    s.needed = 3;
    s.cp = b & 0x07u;
  } else {
    // Covers stray continuation bytes, C0 and C1, which could only begin overlong forms, and F5 to
    // FF, which lie beyond Unicode.
    out[0] = kReplacement;
    replaced = true;
    return 1;
  }
  return 0;
}

int appendCodePoint(uint32_t cp, char16_t* out) {
  if (cp < 0x10000) {
    out[0] = static_cast<char16_t>(cp);
    return 1;
  }
  // For U+1F600 the remainder is 0xF600: its top ten bits, 0x3D, give D83D and its low ten, 0x200,
  // give DE00.
  cp -= 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  return 2;
}

// Feeds one byte; appends at most 2 units.
int utf8Step(CodecState& s, uint8_t b, char16_t* out, bool& replaced) {
  if (s.needed == 0) return startByte(s, b, out, replaced);
  // The byte breaks the sequence but may begin another, so it is examined again after the reset.
  // E2 followed by 41 gives U+FFFD and "A", the two-unit maximum.
  if (b < s.lower || b > s.upper) {
    s.reset();
    out[0] = kReplacement;
    replaced = true;
    return 1 + startByte(s, b, out + 1, replaced);
  }
  // Only the second byte of a sequence can have a narrowed range, so the defaults return here.
  s.lower = 0x80;
  s.upper = 0xBF;
  // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
  s.cp = (s.cp << 6) | (b & 0x3Fu);
  if (++s.seen < s.needed) return 0;
  int n = appendCodePoint(s.cp, out);
  s.reset();
  return n;
}

CodecResult decodeUtf8(CodecState& s, const unsigned char* src, size_t n, char16_t* dst, size_t cap,
                       bool flush) {
  CodecResult r;
  size_t i = 0;
  while (i < n) {
    uint8_t b = src[i];
    // ASCII runs outside a sequence go straight through.
    if (s.needed == 0 && b < 0x80) {
      if (r.written == cap) break;
      dst[r.written++] = b;
      ++i;
      continue;
    }
    if (cap - r.written >= 2) {  // room for the most one byte can give
      r.written += static_cast<size_t>(utf8Step(s, b, dst + r.written, r.replaced));
      ++i;
      continue;
    }
    // Nearly full: try the byte on a copy of the state.
    CodecState next = s;
    char16_t tmp[2];
    bool replaced = false;
    int k = utf8Step(next, b, tmp, replaced);
    if (static_cast<size_t>(k) > cap - r.written) break;
    std::copy(tmp, tmp + k, dst + r.written);
    r.written += static_cast<size_t>(k);
    r.replaced |= replaced;
    s = next;
    ++i;
  }
  r.consumed = i;
  if (i < n) {
    r.destFull = true;
  } else if (flush && s.needed != 0) {
    // Without room the state is kept, so a further flushing call with no input can still deliver
    // the replacement.
    if (r.written == cap) {
      r.destFull = true;
    } else {
      dst[r.written++] = kReplacement;
      r.replaced = true;
      s.reset();
    }
  }
  return r;
}

// --- UTF-8 encoding ---------------------------------------------------------

int appendUtf8(uint32_t c, unsigned char* out) {
  // Each size takes the bits its lead byte leaves free, then six per continuation byte. Surrogates
  // are not checked for, so callers must pair or replace them first.
  if (c < 0x80) {
    out[0] = static_cast<unsigned char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
  out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  return 4;
}

// --- Single-byte encodings --------------------------------------------------

int tableByte(const EncodingInfo& info, char16_t u) {
  // Answers the byte for a unit, or -1 when the encoding has none.
  switch (info.kind) {
    case CodecKind::Ascii:
      return u < 0x80 ? u : -1;
    case CodecKind::Latin1:
      return u < 0x100 ? u : -1;
    default: {
      if (u < 0x80) return u;
      const auto& rev = singleByteTable(info).fromUnicode;
      // Byte 0 sorts before every other pair with the same unit, so the search lands on the first
      // entry for u if there is one.
      auto it = std::lower_bound(rev.begin(), rev.end(), std::pair<char16_t, uint8_t>(u, 0));
      return it != rev.end() && it->first == u ? it->second : -1;
    }
  }
}

// Feeds one unit to an encoder; appends at most 6 bytes (UTF-8: a
// replacement for a waiting unpaired high surrogate, then the unit).
int encodeStep(const EncodingInfo& info, CodecState& s, char16_t u, unsigned char* out, bool& replaced) {
  const bool utf8 = info.kind == CodecKind::Utf8;
  int n = 0;
  if (s.pendingHigh) {
    char16_t high = s.pendingHigh;
    // Cleared before the branches because the waiting half is used up either way, as part of a
    // pair or as a replacement.
    s.pendingHigh = 0;
    if (isLowSurrogate(u)) {
      if (utf8) return appendUtf8(0x10000 + ((high - 0xD800u) << 10) + (u - 0xDC00u), out);
      out[0] = '?';  // one character, one "?"
      replaced = true;
      return 1;
    }
    // The unit at hand still has to be encoded, so n records how far the replacement reaches and
    // later output starts there.
    n = utf8 ? appendUtf8(kReplacement, out) : (out[0] = '?', 1);
    replaced = true;
  }
  // Nothing is written for this half yet. After another unpaired high surrogate, n covers just the
  // replacement of the earlier one.
  if (isHighSurrogate(u)) {
    s.pendingHigh = u;
    return n;
  }
  if (isLowSurrogate(u)) {
    replaced = true;
    return n + (utf8 ? appendUtf8(kReplacement, out + n) : (out[n] = '?', 1));
  }
  if (utf8) return n + appendUtf8(u, out + n);
  int b = tableByte(info, u);
  if (b < 0) {
    replaced = true;
    b = '?';
  }
  out[n] = static_cast<unsigned char>(b);
  return n + 1;
}

}  // namespace

CodecResult decode(const EncodingInfo& info, CodecState& state, const unsigned char* src, size_t n,
                   char16_t* dst, size_t cap, bool flush) {
  if (info.kind == CodecKind::Utf8) return decodeUtf8(state, src, n, dst, cap, flush);
  CodecResult r;
  const char16_t* table = info.kind == CodecKind::Table ? singleByteTable(info).toUnicode.data() : nullptr;
  // Single-byte encodings give one unit per byte, so the smaller of input and room settles the
  // count, and neither state nor flush matters.
  size_t count = std::min(n, cap);
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = src[i];
    // Latin-1 bytes equal their code points and pass unchanged, as do ASCII bytes below 0x80.
    char16_t u = table ? table[b] : (info.kind == CodecKind::Ascii && b >= 0x80) ? kReplacement : b;
    r.replaced |= u == kReplacement;
    dst[i] = u;
  }
  r.written = r.consumed = count;
  r.destFull = count < n;
  return r;
}

CodecResult encode(const EncodingInfo& info, CodecState& state, const char16_t* src, size_t n,
                   unsigned char* dst, size_t cap, bool flush) {
  CodecResult r;
  size_t i = 0;
  for (; i < n; ++i) {
    // The step runs on a copy that is stored only after its bytes fit, so a refused unit can be
    // offered again without losing a waiting surrogate.
    CodecState next = state;
    unsigned char tmp[8];
    bool replaced = false;
    int k = encodeStep(info, next, src[i], tmp, replaced);
    if (static_cast<size_t>(k) > cap - r.written) break;
    std::copy(tmp, tmp + k, dst + r.written);
    r.written += static_cast<size_t>(k);
    r.replaced |= replaced;
    state = next;
  }
  r.consumed = i;
  if (i < n) {
    r.destFull = true;
  } else if (flush && state.pendingHigh) {
    // Input has ended with a high surrogate waiting. It is cleared only once its replacement is
    // written, so a full destination allows another flush.
    unsigned char tmp[4];
    int k = info.kind == CodecKind::Utf8 ? appendUtf8(kReplacement, tmp) : (tmp[0] = '?', 1);
    if (static_cast<size_t>(k) > cap - r.written) {
      r.destFull = true;
    } else {
      std::copy(tmp, tmp + k, dst + r.written);
      r.written += static_cast<size_t>(k);
      r.replaced = true;
      state.pendingHigh = 0;
    }
  }
  return r;
}

}  // namespace cxtext
