// Text encodings by the platform's numeric codes, and their MIME charset
// names. docs/platform.md lists the table; it is fixed, so stored bytes never
// depend on the host's locale.
//
// Code 9 is the host's own encoding, which on this platform is UTF-8; 76 is
// UTF-8 by name. A code that is not in the table (0 among them) has no
// converter of its own: conversions treat it as ISO-8859-1, so its bytes
// survive a round trip unchanged.
//
// Thread safety: every function may be called from any thread.
#pragma once

#include <cstdint>

extern "C" {

typedef uint16_t kbu_TextEncoding;

constexpr kbu_TextEncoding KBU_TEXTENCODING_DONTKNOW = 0;
constexpr kbu_TextEncoding KBU_TEXTENCODING_MS_1252 = 1;
constexpr kbu_TextEncoding KBU_TEXTENCODING_APPLE_ROMAN = 2;
constexpr kbu_TextEncoding KBU_TEXTENCODING_IBM_437 = 3;
constexpr kbu_TextEncoding KBU_TEXTENCODING_IBM_850 = 4;
constexpr kbu_TextEncoding KBU_TEXTENCODING_IBM_860 = 5;
constexpr kbu_TextEncoding KBU_TEXTENCODING_IBM_861 = 6;
constexpr kbu_TextEncoding KBU_TEXTENCODING_IBM_863 = 7;
constexpr kbu_TextEncoding KBU_TEXTENCODING_IBM_865 = 8;
constexpr kbu_TextEncoding KBU_TEXTENCODING_SYSTEM = 9;  // the host's encoding: UTF-8
constexpr kbu_TextEncoding KBU_TEXTENCODING_ASCII_US = 11;
constexpr kbu_TextEncoding KBU_TEXTENCODING_ISO_8859_1 = 12;
constexpr kbu_TextEncoding KBU_TEXTENCODING_UTF8 = 76;

// The encoding named by a MIME charset (IANA names and aliases, compared
// ignoring ASCII case); KBU_TEXTENCODING_DONTKNOW for a null or unknown name.
// "UTF-8" gives 76.
kbu_TextEncoding kbu_getTextEncodingFromMimeCharset(const char* charset);

// The preferred MIME charset name of an encoding ("UTF-8" for 9 and 76), or
// null when the code is not in the table. The text is static.
const char* kbu_getBestMimeCharsetFromTextEncoding(kbu_TextEncoding encoding);

// Nonzero when the code is in the table (has a converter of its own).
int kbu_isKnownTextEncoding(kbu_TextEncoding encoding);

}  // extern "C"
