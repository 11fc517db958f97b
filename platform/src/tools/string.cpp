/*
 * Builds byte and UTF-16 strings from literals, views, numbers, resources, kbu::OUString and each
 * other. Conversions to bytes go through toBytes(), which limits the work and avoids splitting a
 * UTF-8 sequence, while wide text is limited by clamp() or a bounded copy. Input that is too long
 * is therefore shortened without an error; only StringToOUString() returns text without that
 * limit.
 */
#include "tools/string.h"

#include <algorithm>
#include <cstring>

#include "kbu/textcvt.h"
#include "tools/resload.h"

namespace {

// Enough source units to fill a String of STRING_MAXLEN bytes in any
// encoding: every unit gives at least one byte, a surrogate pair at least one.
constexpr size_t kSourceUnitsForMaxLen = 2 * static_cast<size_t>(STRING_MAXLEN) + 4;

std::string toBytes(const char16_t* s, size_t len, kbu_TextEncoding encoding) {
  std::string out = kbu::convertFromUnicode(s, std::min(len, kSourceUnitsForMaxLen), encoding);
  if (out.size() > STRING_MAXLEN) {
    // out[n] is the first byte to be dropped. While it is a continuation byte, the cut lies inside
    // a sequence, so n moves back to the lead byte and the whole sequence goes. A three-byte
    // sequence starting at n - 1 costs one more byte.
    size_t n = STRING_MAXLEN;
    const bool utf8 = encoding == KBU_TEXTENCODING_SYSTEM || encoding == KBU_TEXTENCODING_UTF8;
    // Cut before the sequence that the limit would split.
    if (utf8)
      while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80) --n;
    out.resize(n);
  }
  return out;
}

}  // namespace

// Reads up to the first zero byte, whereas the overloads that take a length or a view keep
// embedded zeros.
String::String(const char* s) : StringBase(s, s ? std::strlen(s) : 0) {}

String::String(const char* s, xub_StrLen len) : StringBase(s, len) {}

String::String(std::string_view s) : StringBase(s.data(), s.size()) {}

// The unnamed last argument has no effect on the conversion.
String::String(const UniString& s, kbu_TextEncoding encoding, uint32_t) {
  s_ = toBytes(s.GetBuffer(), s.Len(), encoding);
}

String::String(const kbu::OUString& s, kbu_TextEncoding encoding, uint32_t) {
  s_ = toBytes(s.getStr(), static_cast<size_t>(s.getLength()), encoding);
}

String::String(const ResId& id) {
  kbu::OUString text = cxres::loadText(id);
  s_ = toBytes(text.getStr(), static_cast<size_t>(text.getLength()), KBU_TEXTENCODING_SYSTEM);
}

String String::CreateFromInt32(int32_t n) { return String(std::to_string(n)); }

String String::CreateFromInt64(int64_t n) { return String(std::to_string(n)); }

UniString::UniString(const char16_t* s) : StringBase(s, s ? std::char_traits<char16_t>::length(s) : 0) {}

UniString::UniString(const char16_t* s, xub_StrLen len) : StringBase(s, len) {}

UniString::UniString(const kbu::OUString& s) : StringBase(s.getStr(), static_cast<size_t>(s.getLength())) {}

// Assigning s_ directly bypasses the limit in the base constructor, so clamp() has to follow.
UniString::UniString(const String& s, kbu_TextEncoding encoding, uint32_t) {
  s_ = kbu::convertToUnicode(s.GetBuffer(), s.Len(), encoding);
  clamp();
}

UniString::UniString(const ResId& id) : UniString(cxres::loadText(id)) {}

// Widens byte by byte without decoding. The cast to unsigned char turns 0xE4 into U+00E4; a signed
// char would be sign-extended to 0xFFE4.
UniString UniString::CreateFromAscii(const char* ascii) {
  UniString u;
  if (ascii) {
    size_t n = std::min<size_t>(std::strlen(ascii), STRING_MAXLEN);
    u.s_.resize(n);
    for (size_t i = 0; i < n; ++i) u.s_[i] = static_cast<unsigned char>(ascii[i]);
  }
  return u;
}

UniString UniString::CreateFromInt32(int32_t n) { return CreateFromAscii(std::to_string(n).c_str()); }

UniString UniString::CreateFromInt64(int64_t n) { return CreateFromAscii(std::to_string(n).c_str()); }

// Goes from bytes to OUString without a UniString in between, so clamp() does not shorten the
// result.
kbu::OUString StringToOUString(const String& s, kbu_TextEncoding encoding, uint32_t) {
  std::u16string u = kbu::convertToUnicode(s.GetBuffer(), s.Len(), encoding);
  return kbu::OUString(std::u16string_view(u));
}

String OUStringToString(const kbu::OUString& s, kbu_TextEncoding encoding, uint32_t flags) {
  return String(s, encoding, flags);
}
