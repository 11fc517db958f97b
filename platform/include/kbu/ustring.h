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

}  // extern "C"
