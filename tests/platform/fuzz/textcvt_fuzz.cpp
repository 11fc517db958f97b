// Decodes arbitrary bytes whole and in pieces through a context: both must
// give the same text, and encoding that text back must not fail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kbu/textcvt.h"

// The first byte picks the encoding and the second the piece size; the rest is the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const kbu_TextEncoding kCodes[] = {9, 76, 1, 2, 3, 11, 12, 0};
  kbu_TextEncoding enc = kCodes[data[0] % (sizeof kCodes / sizeof kCodes[0])];
  // Gives 1..7, for example 9 % 7 + 1 = 3, so multi-byte sequences are split at varying places.
  size_t step = data[1] % 7 + 1;
  const char* text = reinterpret_cast<const char*>(data + 2);
  size_t n = size - 2;

  std::u16string whole = kbu::convertToUnicode(text, n, enc);

  kbu_TextToUnicodeConverter cvt = kbu_createTextToUnicodeConverter(enc);
  kbu_TextToUnicodeContext ctx = kbu_createTextToUnicodeContext(cvt);
  std::u16string pieces;
  // With <= an empty text still gets one call, which carries the flush flag.
  for (size_t pos = 0; pos <= n; pos += step) {
    size_t len = pos + step < n ? step : n - pos;
    char16_t buf[16];
    size_t used = 0;
    // Only the last piece flushes: with n = 5 and step = 2 the pieces are 2, 2 and 1 bytes, and 4
    // + 2 >= 5 sets the flag.
    uint32_t flags = pos + step >= n ? KBU_CONVERT_FLAGS_FLUSH : 0;
    size_t k = kbu_convertTextToUnicode(cvt, ctx, text + pos, len, buf, sizeof buf / sizeof buf[0], flags, nullptr,
                                        &used);
    // Each piece must be consumed whole, with an unfinished sequence carried over in ctx.
    if (used != len) std::abort();
    pieces.append(buf, k);
    if (flags) break;
  }
  kbu_destroyTextToUnicodeContext(cvt, ctx);
  kbu_destroyTextToUnicodeConverter(cvt);
  if (pieces != whole) std::abort();

  std::string back = kbu::convertFromUnicode(whole.data(), whole.size(), enc);
  if (back.size() > 3 * whole.size() + 4) std::abort();
  return 0;
}
