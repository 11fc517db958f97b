// The C layer under kbu::OUString: a reference-counted, immutable buffer of
// 16-bit code units. A string handle (`kbu_uString*`) is never null once a
// kbu_uString_new* function has filled it; the empty string is one shared body.
//
// Thread safety: bodies are immutable; acquire and release are atomic, so a
// body may be shared freely between threads.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

typedef char16_t kbu_Unicode;

struct kbu_uString {
  int32_t refCount;  // changed only through the atomic acquire/release
  int32_t length;    // code units, without the terminating 0
  kbu_Unicode buffer[1];  // `length` units followed by a 0 unit
};

// Each new* function releases what *pp held (when not null) and makes *pp a
// new body with count 1. Set *pp to null before the first call.
void kbu_uString_new(kbu_uString** pp);
void kbu_uString_newFromStr(kbu_uString** pp, const kbu_Unicode* str);
void kbu_uString_newFromStr_WithLength(kbu_uString** pp, const kbu_Unicode* str, int32_t len);
void kbu_uString_newFromWStr(kbu_uString** pp, const wchar_t* str);
// Only 7-bit ASCII is meaningful; bytes above 127 are taken as U+0080..U+00FF.
void kbu_uString_newFromAscii(kbu_uString** pp, const char* ascii);
void kbu_uString_newConcat(kbu_uString** pp, const kbu_uString* left, const kbu_uString* right);
void kbu_uString_acquire(kbu_uString* s);
void kbu_uString_release(kbu_uString* s);
// *dst becomes src (acquired); what *dst held is released.
void kbu_uString_assign(kbu_uString** dst, kbu_uString* src);

int32_t kbu_ustr_compare_WithLength(const kbu_Unicode* a, int32_t alen, const kbu_Unicode* b, int32_t blen);
int32_t kbu_ustr_hashCode_WithLength(const kbu_Unicode* s, int32_t len);
int32_t kbu_ustr_indexOfChar_WithLength(const kbu_Unicode* s, int32_t len, kbu_Unicode c);
int32_t kbu_ustr_indexOfStr_WithLength(const kbu_Unicode* s, int32_t len, const kbu_Unicode* sub, int32_t sublen);
// Nonzero when both texts have the same length and are equal once the ASCII
// letters A-Z are folded to a-z. Other characters must match exactly, so the
// answer never depends on a locale.
int kbu_ustr_equalsIgnoreCase_WithLength(const kbu_Unicode* a, int32_t alen, const kbu_Unicode* b, int32_t blen);
// Reads a decimal number from the start of the 0-terminated text: leading
// blanks and tabs are skipped, then an optional sign, digits with an optional
// "." and fraction, and an optional exponent ("e" or "E", optional sign,
// digits). Reading stops at the first character that does not fit; a text
// that starts with no number gives 0. Never depends on the C locale.
float kbu_ustr_toFloat(const kbu_Unicode* str);
// As kbu_ustr_toFloat, in double precision (whole numbers up to 2^53 exact).
double kbu_ustr_toDouble(const kbu_Unicode* str);

// Tokens are the parts of a text between separator units. The empty text has
// no token; any other text has one token more than it has separators (so ","
// has two empty tokens).
int32_t kbu_uString_getTokenCount(const kbu_uString* str, kbu_Unicode sep);
// *pp becomes token number `token` (counted from 0) of the text that starts at
// position `index` of `str`. Answers the position just after the separator
// that ends that token, or -1 when the token reaches the end of the text. When
// the text from `index` has fewer tokens (or index is -1 or past the end), *pp
// becomes empty and the answer is -1. A negative `token` counts as 0.
int32_t kbu_uString_getToken(kbu_uString** pp, const kbu_uString* str, int32_t token, kbu_Unicode sep, int32_t index);

}  // extern "C"
