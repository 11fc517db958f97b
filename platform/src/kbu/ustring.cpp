/*
 * Implements reference-counted UTF-16 strings: a C layer over raw bodies and unit ranges, and
 * OUString members built on it. A body is one malloc block with the count, the length and
 * zero-terminated units, and empty results share a static body that is neither counted nor freed.
 * Functions that produce a string take the address of the caller's pointer, build the new body
 * first and then swap it in, releasing the old one. That order lets the source text belong to the
 * very string being replaced.
 */
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "kbu/oustring.h"
#include "kbu/textcvt.h"
#include "text/numtext.h"

namespace {

// The shared empty body; its count never reaches 0 because it starts high
// and is never freed.
struct EmptyBody {
  kbu_uString s{1 << 30, 0, {0}};
};
EmptyBody gEmpty;

bool isEmptyBody(const kbu_uString* s) { return s == &gEmpty.s; }

kbu_uString* allocBody(int32_t len) {
  if (len <= 0) {
    kbu_uString_acquire(&gEmpty.s);
    return &gEmpty.s;
  }
  // The struct's own buffer element leaves room for the terminator, so only `len` units are added.
  size_t bytes = sizeof(kbu_uString) + sizeof(kbu_Unicode) * static_cast<size_t>(len);
  auto* s = static_cast<kbu_uString*>(std::malloc(bytes));
  if (!s) throw std::bad_alloc();
  // The one reference belongs to the caller, who must still fill the units before the terminator.
  s->refCount = 1;
  s->length = len;
  s->buffer[len] = 0;
  return s;
}

// Takes over the caller's reference to `fresh` and drops the one that `*pp` held. `*pp` must be
// null or a valid body, so an uninitialised pointer must not be passed.
void replace(kbu_uString** pp, kbu_uString* fresh) {
  kbu_uString* old = *pp;
  *pp = fresh;
  if (old) kbu_uString_release(old);
}

int32_t lengthOf(const kbu_Unicode* s) {
  int32_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

}  // namespace

extern "C" {

void kbu_uString_acquire(kbu_uString* s) {
  if (isEmptyBody(s)) return;
  // Relaxed order is enough, because the caller already holds a reference that keeps the body
  // alive.
  std::atomic_ref<int32_t>(s->refCount).fetch_add(1, std::memory_order_relaxed);
}

void kbu_uString_release(kbu_uString* s) {
  if (isEmptyBody(s)) return;
  // fetch_sub returns the old count, so 1 means this was the last reference. The acquire-release
  // order makes other threads' earlier use of the body finish before it is freed.
  if (std::atomic_ref<int32_t>(s->refCount).fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(s);
}

void kbu_uString_assign(kbu_uString** dst, kbu_uString* src) {
  // Acquire comes before the release inside replace(), or assigning a string to itself could free
  // it.
  kbu_uString_acquire(src);
  replace(dst, src);
}

void kbu_uString_new(kbu_uString** pp) { replace(pp, allocBody(0)); }

void kbu_uString_newFromStr_WithLength(kbu_uString** pp, const kbu_Unicode* str, int32_t len) {
  // A null pointer or a negative length gives the empty string.
  if (!str || len < 0) len = 0;
  kbu_uString* s = allocBody(len);
  if (len) std::memcpy(s->buffer, str, sizeof(kbu_Unicode) * static_cast<size_t>(len));
  replace(pp, s);
}

void kbu_uString_newFromStr(kbu_uString** pp, const kbu_Unicode* str) {
  kbu_uString_newFromStr_WithLength(pp, str, lengthOf(str));
}

void kbu_uString_newFromWStr(kbu_uString** pp, const wchar_t* str) {
  // wchar_t is UTF-32 on this platform: encode as UTF-16.
  std::u16string out;
  if (str) {
    for (; *str; ++str) {
      uint32_t c = static_cast<uint32_t>(*str);
      if (c >= 0x10000 && c <= 0x10FFFF) {
        // For U+1F600 this leaves 0xF600; the top ten bits give 0xD83D and the low ten give
        // 0xDE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
      } else if (c > 0x10FFFF) {
        out.push_back(u'\xFFFD');
      } else {
        out.push_back(static_cast<char16_t>(c));
      }
    }
  }
  kbu_uString_newFromStr_WithLength(pp, out.data(), static_cast<int32_t>(out.size()));
}

void kbu_uString_newFromAscii(kbu_uString** pp, const char* ascii) {
  int32_t len = ascii ? static_cast<int32_t>(std::strlen(ascii)) : 0;
  kbu_uString* s = allocBody(len);
  // The cast to unsigned char prevents sign extension: byte 0xE9 becomes U+00E9, not U+FFE9.
  for (int32_t i = 0; i < len; ++i) s->buffer[i] = static_cast<unsigned char>(ascii[i]);
  replace(pp, s);
}

void kbu_uString_newConcat(kbu_uString** pp, const kbu_uString* left, const kbu_uString* right) {
  int32_t l = left ? left->length : 0, r = right ? right->length : 0;
  kbu_uString* s = allocBody(l + r);
  if (l) std::memcpy(s->buffer, left->buffer, sizeof(kbu_Unicode) * static_cast<size_t>(l));
  if (r) std::memcpy(s->buffer + l, right->buffer, sizeof(kbu_Unicode) * static_cast<size_t>(r));
  replace(pp, s);
}

// Orders by UTF-16 unit; when one string is a prefix of the other, the shorter sorts first, so
// "ab" against "abc" gives -1.
int32_t kbu_ustr_compare_WithLength(const kbu_Unicode* a, int32_t alen, const kbu_Unicode* b, int32_t blen) {
  int32_t n = alen < blen ? alen : blen;
  for (int32_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<int32_t>(a[i]) - static_cast<int32_t>(b[i]);
  return alen - blen;
}

int32_t kbu_ustr_hashCode_WithLength(const kbu_Unicode* s, int32_t len) {
  // Unsigned arithmetic lets long strings wrap around, where signed overflow would be undefined.
  // "ab" hashes to 97 * 31 + 98 = 3105.
  uint32_t h = 0;
  for (int32_t i = 0; i < len; ++i) h = h * 31u + s[i];
  return static_cast<int32_t>(h);
}

int32_t kbu_ustr_indexOfChar_WithLength(const kbu_Unicode* s, int32_t len, kbu_Unicode c) {
  for (int32_t i = 0; i < len; ++i)
    if (s[i] == c) return i;
  return -1;
}

int32_t kbu_ustr_indexOfStr_WithLength(const kbu_Unicode* s, int32_t len, const kbu_Unicode* sub, int32_t sublen) {
  // An empty search string matches at 0, even in an empty text.
  if (sublen <= 0) return 0;
  for (int32_t i = 0; i + sublen <= len; ++i)
    if (std::memcmp(s + i, sub, sizeof(kbu_Unicode) * static_cast<size_t>(sublen)) == 0) return i;
  return -1;
}

int kbu_ustr_equalsIgnoreCase_WithLength(const kbu_Unicode* a, int32_t alen, const kbu_Unicode* b, int32_t blen) {
  if (alen != blen) return 0;
  for (int32_t i = 0; i < alen; ++i) {
    kbu_Unicode x = a[i], y = b[i];
    // Only ASCII letters are folded; accented letters must match exactly.
    if (x >= u'A' && x <= u'Z') x = static_cast<kbu_Unicode>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<kbu_Unicode>(y + 32);
    if (x != y) return 0;
  }
  return 1;
}

double kbu_ustr_toDouble(const kbu_Unicode* s) { return s ? cxtext::readDouble(s, s + lengthOf(s)) : 0; }

float kbu_ustr_toFloat(const kbu_Unicode* s) { return static_cast<float>(kbu_ustr_toDouble(s)); }

int32_t kbu_uString_getTokenCount(const kbu_uString* str, kbu_Unicode sep) {
  if (!str || str->length == 0) return 0;
  // There is one token more than there are separators: "a;b;" counts 3, the last one empty. An
  // empty string has already returned 0.
  int32_t n = 1;
  for (int32_t i = 0; i < str->length; ++i)
    if (str->buffer[i] == sep) ++n;
  return n;
}

// Fetches the token that lies `token` separators past `index` and returns where the next one
// starts, or -1 when none follows. On "a;b;c" with token 0, index 0 gives "a" and 2, index 2 gives
// "b" and 4, and index 4 gives "c" and -1.
int32_t kbu_uString_getToken(kbu_uString** pp, const kbu_uString* str, int32_t token, kbu_Unicode sep, int32_t index) {
  int32_t len = str ? str->length : 0;
  if (token < 0) token = 0;
  // An index at the very end is still valid for token 0: after "a;" returns 2, the next call
  // yields the empty last token and -1.
  if (index < 0 || index > len || (index == len && token > 0)) {
    kbu_uString_new(pp);
    return -1;
  }
  int32_t begin = index;
  for (; token > 0; --token) {
    while (begin < len && str->buffer[begin] != sep) ++begin;
    if (begin == len) {
      kbu_uString_new(pp);
      return -1;
    }
    ++begin;  // past the separator
  }
  int32_t end = begin;
  while (end < len && str->buffer[end] != sep) ++end;
  kbu_uString_newFromStr_WithLength(pp, str->buffer + begin, end - begin);
  return end < len ? end + 1 : -1;
}

}  // extern "C"

namespace kbu {

OUString OUString::fromUtf8(std::string_view in) {
  std::u16string out = convertToUnicode(in.data(), in.size(), KBU_TEXTENCODING_UTF8);
  return OUString(std::u16string_view(out));
}

std::string OUString::toUtf8() const {
  return convertFromUnicode(getStr(), static_cast<size_t>(getLength()), KBU_TEXTENCODING_UTF8);
}

bool OUString::equalsAscii(const char* ascii) const {
  int32_t n = getLength();
  // The terminator test comes first, so `ascii` is not read past its end when it is the shorter
  // one.
  for (int32_t i = 0; i < n; ++i)
    if (!ascii[i] || static_cast<unsigned char>(ascii[i]) != getStr()[i]) return false;
  return ascii[n] == 0;
}

int32_t OUString::indexOf(char16_t c, int32_t from) const {
  if (from < 0) from = 0;
  if (from >= getLength()) return -1;
  int32_t r = kbu_ustr_indexOfChar_WithLength(getStr() + from, getLength() - from, c);
  // The search ran on the tail, so its result is shifted back to an index in the whole string.
  return r < 0 ? -1 : r + from;
}

int32_t OUString::indexOf(const OUString& sub, int32_t from) const {
  if (from < 0) from = 0;
  // Unlike the character search, a start equal to the length is allowed, so an empty `sub` is
  // found there.
  if (from > getLength()) return -1;
  int32_t r = kbu_ustr_indexOfStr_WithLength(getStr() + from, getLength() - from, sub.getStr(), sub.getLength());
  return r < 0 ? -1 : r + from;
}

int32_t OUString::lastIndexOf(char16_t c) const {
  for (int32_t i = getLength() - 1; i >= 0; --i)
    if (getStr()[i] == c) return i;
  return -1;
}

bool OUString::startsWith(const OUString& p) const {
  return p.getLength() <= getLength() && view().substr(0, static_cast<size_t>(p.getLength())) == p.view();
}

bool OUString::endsWith(const OUString& s) const {
  return s.getLength() <= getLength() &&
         view().substr(static_cast<size_t>(getLength() - s.getLength())) == s.view();
}

// Clamps instead of failing: on a string of length 5, copy(3, 10) gives the last two units, and a
// negative count means up to the end.
OUString OUString::copy(int32_t begin, int32_t count) const {
  int32_t n = getLength();
  if (begin < 0) begin = 0;
  if (begin > n) begin = n;
  if (count < 0 || count > n - begin) count = n - begin;
  if (begin == 0 && count == n) return *this;
  return OUString(getStr() + begin, count);
}

}  // namespace kbu

namespace kbu {

int64_t OUString::toInt64() const { return cxtext::readInt64(getStr(), getStr() + getLength()); }

int32_t OUString::toInt32() const { return cxtext::readInt32(getStr(), getStr() + getLength()); }

OUString OUString::valueOf(int64_t n) {
  std::string digits = std::to_string(n);
  return createFromAscii(digits.c_str());
}

}  // namespace kbu
