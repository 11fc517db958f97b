#include "kbu/textcvt.h"

#include "kbu/codec.h"

struct kbu_TextConverter_Impl {
  const cxtext::EncodingInfo* info;
};

struct kbu_TextContext_Impl {
  cxtext::CodecState state;
};

namespace {

kbu_TextConverter_Impl* createConverter(kbu_TextEncoding encoding) {
  const cxtext::EncodingInfo& info = cxtext::encodingInfo(encoding);
  // Build a single-byte table now, so that conversions only read it.
  if (info.kind == cxtext::CodecKind::Table) cxtext::singleByteTable(info);
  return new kbu_TextConverter_Impl{&info};
}

uint32_t infoBits(const cxtext::CodecResult& r, bool held) {
  return (r.replaced ? KBU_CONVERT_INFO_REPLACED : 0u) | (r.destFull ? KBU_CONVERT_INFO_DESTFULL : 0u) |
         (held ? KBU_CONVERT_INFO_SRCINCOMPLETE : 0u);
}

}  // namespace

extern "C" {

kbu_TextToUnicodeConverter kbu_createTextToUnicodeConverter(kbu_TextEncoding encoding) {
  return createConverter(encoding);
}
void kbu_destroyTextToUnicodeConverter(kbu_TextToUnicodeConverter converter) { delete converter; }
kbu_TextToUnicodeContext kbu_createTextToUnicodeContext(kbu_TextToUnicodeConverter) {
  return new kbu_TextContext_Impl;
}
void kbu_destroyTextToUnicodeContext(kbu_TextToUnicodeConverter, kbu_TextToUnicodeContext context) {
  delete context;
}
void kbu_resetTextToUnicodeContext(kbu_TextToUnicodeConverter, kbu_TextToUnicodeContext context) {
  if (context) context->state.reset();
}

size_t kbu_convertTextToUnicode(kbu_TextToUnicodeConverter converter, kbu_TextToUnicodeContext context,
                                const char* src, size_t srcBytes, kbu_Unicode* dst, size_t dstChars,
                                uint32_t flags, uint32_t* info, size_t* srcCvtBytes) {
  cxtext::CodecState local;
  cxtext::CodecState& state = context ? context->state : local;
  bool flush = !context || (flags & KBU_CONVERT_FLAGS_FLUSH);
  if (!src) srcBytes = 0;
  if (!dst) dstChars = 0;
  auto r = cxtext::decode(*converter->info, state, reinterpret_cast<const unsigned char*>(src), srcBytes, dst,
                          dstChars, flush);
  if (info) *info = infoBits(r, state.needed != 0);
  if (srcCvtBytes) *srcCvtBytes = r.consumed;
  return r.written;
}

kbu_UnicodeToTextConverter kbu_createUnicodeToTextConverter(kbu_TextEncoding encoding) {
  return createConverter(encoding);
}
void kbu_destroyUnicodeToTextConverter(kbu_UnicodeToTextConverter converter) { delete converter; }
kbu_UnicodeToTextContext kbu_createUnicodeToTextContext(kbu_UnicodeToTextConverter) {
  return new kbu_TextContext_Impl;
}
void kbu_destroyUnicodeToTextContext(kbu_UnicodeToTextConverter, kbu_UnicodeToTextContext context) {
  delete context;
}
void kbu_resetUnicodeToTextContext(kbu_UnicodeToTextConverter, kbu_UnicodeToTextContext context) {
  if (context) context->state.reset();
}

size_t kbu_convertUnicodeToText(kbu_UnicodeToTextConverter converter, kbu_UnicodeToTextContext context,
                                const kbu_Unicode* src, size_t srcChars, char* dst, size_t dstBytes,
                                uint32_t flags, uint32_t* info, size_t* srcCvtChars) {
  cxtext::CodecState local;
  cxtext::CodecState& state = context ? context->state : local;
  bool flush = !context || (flags & KBU_CONVERT_FLAGS_FLUSH);
  if (!src) srcChars = 0;
  if (!dst) dstBytes = 0;
  auto r = cxtext::encode(*converter->info, state, src, srcChars, reinterpret_cast<unsigned char*>(dst), dstBytes,
                          flush);
  if (info) *info = infoBits(r, state.pendingHigh != 0);
  if (srcCvtChars) *srcCvtChars = r.consumed;
  return r.written;
}

}  // extern "C"

namespace kbu {

std::u16string convertToUnicode(const char* src, size_t srcBytes, kbu_TextEncoding encoding) {
  std::u16string out(srcBytes + 4, u'\0');
  cxtext::CodecState state;
  auto r = cxtext::decode(cxtext::encodingInfo(encoding), state, reinterpret_cast<const unsigned char*>(src),
                          src ? srcBytes : 0, out.data(), out.size(), true);
  out.resize(r.written);
  return out;
}

std::string convertFromUnicode(const kbu_Unicode* src, size_t srcChars, kbu_TextEncoding encoding) {
  std::string out(3 * srcChars + 4, '\0');
  cxtext::CodecState state;
  auto r = cxtext::encode(cxtext::encodingInfo(encoding), state, src, src ? srcChars : 0,
                          reinterpret_cast<unsigned char*>(out.data()), out.size(), true);
  out.resize(r.written);
  return out;
}

}  // namespace kbu
