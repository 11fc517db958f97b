// Converters between byte encodings (kbu/textenc.h) and UTF-16.
//
// A converter is immutable once created and may be shared between threads.
// A context holds the state of one conversion that arrives in pieces: a
// multi-byte sequence (or a surrogate pair) split between two calls converts
// as if it had come whole. A context belongs to one conversion at a time and
// must not be shared between threads without a lock.
//
// Replacement policy (the same whatever flags are passed; docs/platform.md):
//  - towards Unicode, every malformed sequence becomes one U+FFFD: in UTF-8
//    each maximal part of a sequence that could have begun a valid one, and
//    every byte that cannot; in single-byte encodings every byte the
//    encoding does not define (bytes 0x80-0xFF in US-ASCII);
//  - towards bytes, an unpaired surrogate becomes U+FFFD in UTF-8, and a
//    character that a single-byte encoding cannot hold becomes "?" (one "?"
//    for a surrogate pair).
// Nothing crashes and nothing is lost silently: *info tells what happened.
//
// Without a context the input is taken as complete: a sequence cut off at
// its end is malformed. With a context it is kept for the next call, unless
// the flag KBU_CONVERT_FLAGS_FLUSH is passed, which ends the conversion (an
// incomplete rest becomes U+FFFD or "?") and resets the context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kbu/textenc.h"
#include "kbu/ustring.h"

extern "C" {

typedef struct kbu_TextConverter_Impl* kbu_TextToUnicodeConverter;
typedef struct kbu_TextConverter_Impl* kbu_UnicodeToTextConverter;
typedef struct kbu_TextContext_Impl* kbu_TextToUnicodeContext;
typedef struct kbu_TextContext_Impl* kbu_UnicodeToTextContext;

// Conversion flags. The platform's callers pass flag words of their own
// (819, 1075, 17766): no bit below 0x10000 changes a conversion.
constexpr uint32_t KBU_CONVERT_FLAGS_FLUSH = 0x10000;

// Result bits in *info.
constexpr uint32_t KBU_CONVERT_INFO_REPLACED = 0x1;       // malformed or unmappable input was replaced
constexpr uint32_t KBU_CONVERT_INFO_DESTFULL = 0x2;       // stopped because the destination was full
constexpr uint32_t KBU_CONVERT_INFO_SRCINCOMPLETE = 0x4;  // an incomplete sequence is held in the context

// Never null: a code without a converter of its own gets the ISO-8859-1 one.
kbu_TextToUnicodeConverter kbu_createTextToUnicodeConverter(kbu_TextEncoding encoding);
void kbu_destroyTextToUnicodeConverter(kbu_TextToUnicodeConverter converter);
kbu_TextToUnicodeContext kbu_createTextToUnicodeContext(kbu_TextToUnicodeConverter converter);
void kbu_destroyTextToUnicodeContext(kbu_TextToUnicodeConverter converter, kbu_TextToUnicodeContext context);
void kbu_resetTextToUnicodeContext(kbu_TextToUnicodeConverter converter, kbu_TextToUnicodeContext context);

// Converts up to `srcBytes` bytes into at most `dstChars` UTF-16 units and
// answers the number of units written. *srcCvtBytes (when not null) gets the
// number of bytes consumed, which is less than srcBytes only when the
// destination filled (KBU_CONVERT_INFO_DESTFULL); held bytes count as
// consumed. `context` may be null. A destination of srcBytes + 4 units always
// suffices.
size_t kbu_convertTextToUnicode(kbu_TextToUnicodeConverter converter, kbu_TextToUnicodeContext context,
                                const char* src, size_t srcBytes, kbu_Unicode* dst, size_t dstChars,
                                uint32_t flags, uint32_t* info, size_t* srcCvtBytes);

kbu_UnicodeToTextConverter kbu_createUnicodeToTextConverter(kbu_TextEncoding encoding);
void kbu_destroyUnicodeToTextConverter(kbu_UnicodeToTextConverter converter);
kbu_UnicodeToTextContext kbu_createUnicodeToTextContext(kbu_UnicodeToTextConverter converter);
void kbu_destroyUnicodeToTextContext(kbu_UnicodeToTextConverter converter, kbu_UnicodeToTextContext context);
void kbu_resetUnicodeToTextContext(kbu_UnicodeToTextConverter converter, kbu_UnicodeToTextContext context);

// Converts up to `srcChars` UTF-16 units into at most `dstBytes` bytes and
// answers the number of bytes written; *srcCvtChars as above. A destination
// of 3 * srcChars + 4 bytes always suffices.
size_t kbu_convertUnicodeToText(kbu_UnicodeToTextConverter converter, kbu_UnicodeToTextContext context,
                                const kbu_Unicode* src, size_t srcChars, char* dst, size_t dstBytes,
                                uint32_t flags, uint32_t* info, size_t* srcCvtChars);

}  // extern "C"

namespace kbu {

// Whole-text conversions over the converters above (no context: the input
// is complete). Malformed input is replaced as described above.
std::u16string convertToUnicode(const char* src, size_t srcBytes, kbu_TextEncoding encoding);
std::string convertFromUnicode(const kbu_Unicode* src, size_t srcChars, kbu_TextEncoding encoding);

}  // namespace kbu
