// The encoding table and the MIME charset names (docs/platform.md).

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "kbu/codec.h"
#include "kbu/textenc.h"

namespace cxtext {
namespace {

// IANA names and aliases; the first of each list is the preferred name.
const char* const kMs1252[] = {"windows-1252", "cp1252", "x-cp1252", nullptr};
const char* const kMacRoman[] = {"macintosh", "mac", "csMacintosh", "x-mac-roman", nullptr};
const char* const kIbm437[] = {"IBM437", "cp437", "437", "csPC8CodePage437", nullptr};
const char* const kIbm850[] = {"IBM850", "cp850", "850", "csPC850Multilingual", nullptr};
const char* const kIbm860[] = {"IBM860", "cp860", "860", "csIBM860", nullptr};
const char* const kIbm861[] = {"IBM861", "cp861", "861", "cp-is", "csIBM861", nullptr};
const char* const kIbm863[] = {"IBM863", "cp863", "863", "csIBM863", nullptr};
const char* const kIbm865[] = {"IBM865", "cp865", "865", "csIBM865", nullptr};
const char* const kUtf8[] = {"UTF-8", "utf8", "unicode-1-1-utf-8", nullptr};
const char* const kAscii[] = {"US-ASCII", "ascii", "us", "ANSI_X3.4-1968", "ANSI_X3.4-1986", "ISO646-US",
                              "iso-ir-6", "ISO_646.irv:1991", "IBM367", "cp367", "csASCII", nullptr};
const char* const kLatin1[] = {"ISO-8859-1", "ISO_8859-1", "ISO_8859-1:1987", "iso-ir-100", "latin1", "l1",
                               "IBM819", "CP819", "csISOLatin1", nullptr};

// Code 9 comes before 76 so that a name lookup, which takes the last match,
// answers 76 for "UTF-8".
const EncodingInfo kEncodings[] = {
    {KBU_TEXTENCODING_MS_1252, CodecKind::Table, "windows-1252", kMs1252},
    {KBU_TEXTENCODING_APPLE_ROMAN, CodecKind::Table, "macintosh", kMacRoman},
    {KBU_TEXTENCODING_IBM_437, CodecKind::Table, "ibm-437", kIbm437},
    {KBU_TEXTENCODING_IBM_850, CodecKind::Table, "ibm-850", kIbm850},
    {KBU_TEXTENCODING_IBM_860, CodecKind::Table, "ibm-860", kIbm860},
    {KBU_TEXTENCODING_IBM_861, CodecKind::Table, "ibm-861", kIbm861},
    {KBU_TEXTENCODING_IBM_863, CodecKind::Table, "ibm-863", kIbm863},
    {KBU_TEXTENCODING_IBM_865, CodecKind::Table, "ibm-865", kIbm865},
    {KBU_TEXTENCODING_SYSTEM, CodecKind::Utf8, nullptr, kUtf8},
    {KBU_TEXTENCODING_ASCII_US, CodecKind::Ascii, nullptr, kAscii},
    {KBU_TEXTENCODING_ISO_8859_1, CodecKind::Latin1, nullptr, kLatin1},
    {KBU_TEXTENCODING_UTF8, CodecKind::Utf8, nullptr, kUtf8},
};
constexpr size_t kEncodingCount = sizeof(kEncodings) / sizeof(kEncodings[0]);

const EncodingInfo* find(kbu_TextEncoding code) {
  for (const auto& e : kEncodings)
    if (e.code == code) return &e;
  return nullptr;
}

bool equalsIgnoreAsciiCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return *a == *b;
}

// Bytes 0x00-0x7F map to themselves in every table: the IBM code pages as
// ICU ships them swap three control codes, which interchange text never
// means. The upper half comes from ICU.
void fillTable(const EncodingInfo& info, SingleByteTable& t) {
  for (int b = 0; b < 0x80; ++b) t.toUnicode[static_cast<size_t>(b)] = static_cast<char16_t>(b);
  for (int b = 0x80; b < 0x100; ++b) t.toUnicode[static_cast<size_t>(b)] = u'\xFFFD';
  UErrorCode err = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(info.icuName, &err);
  if (cnv && U_SUCCESS(err)) {
    for (int b = 0x80; b < 0x100; ++b) {
      char byte = static_cast<char>(b);
      UChar out[4];
      UErrorCode e = U_ZERO_ERROR;
      int32_t n = ucnv_toUChars(cnv, out, 4, &byte, 1, &e);
      // A byte that ICU maps to SUB, to more than one unit or to a
      // surrogate counts as undefined.
      if (U_SUCCESS(e) && n == 1 && out[0] != 0x1A && (out[0] < 0xD800 || out[0] > 0xDFFF))
        t.toUnicode[static_cast<size_t>(b)] = out[0];
    }
  }
  if (cnv) ucnv_close(cnv);
  for (int b = 0x80; b < 0x100; ++b) {
    char16_t u = t.toUnicode[static_cast<size_t>(b)];
    if (u != u'\xFFFD' && u >= 0x80) t.fromUnicode.emplace_back(u, static_cast<uint8_t>(b));
  }
  std::sort(t.fromUnicode.begin(), t.fromUnicode.end());
  // Keep the lowest byte when two bytes map to one character.
  t.fromUnicode.erase(std::unique(t.fromUnicode.begin(), t.fromUnicode.end(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; }),
                      t.fromUnicode.end());
}

}  // namespace

const EncodingInfo& encodingInfo(kbu_TextEncoding code) {
  const EncodingInfo* e = find(code);
  return e ? *e : *find(KBU_TEXTENCODING_ISO_8859_1);
}

bool isKnownEncoding(kbu_TextEncoding code) { return find(code) != nullptr; }

const SingleByteTable& singleByteTable(const EncodingInfo& info) {
  static SingleByteTable tables[kEncodingCount];
  static std::once_flag once[kEncodingCount];
  size_t i = static_cast<size_t>(&info - kEncodings);
  std::call_once(once[i], [&] { fillTable(info, tables[i]); });
  return tables[i];
}

}  // namespace cxtext

extern "C" {

kbu_TextEncoding kbu_getTextEncodingFromMimeCharset(const char* charset) {
  if (!charset) return KBU_TEXTENCODING_DONTKNOW;
  kbu_TextEncoding found = KBU_TEXTENCODING_DONTKNOW;
  for (const auto& e : cxtext::kEncodings)
    for (const char* const* n = e.mimeNames; *n; ++n)
      if (cxtext::equalsIgnoreAsciiCase(*n, charset)) found = e.code;
  return found;
}

const char* kbu_getBestMimeCharsetFromTextEncoding(kbu_TextEncoding encoding) {
  const cxtext::EncodingInfo* e = cxtext::find(encoding);
  return e ? e->mimeNames[0] : nullptr;
}

int kbu_isKnownTextEncoding(kbu_TextEncoding encoding) { return cxtext::isKnownEncoding(encoding) ? 1 : 0; }

}  // extern "C"
