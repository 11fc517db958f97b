/*
 * Converts text between byte encodings and UTF-16, through C handles for converters and contexts
 * and through two one-shot C++ functions. A converter only points at the shared entry for its
 * encoding, while a context carries codec state from one call to the next, so a character split
 * across two buffers can be finished later. Both directions run through one template, which picks
 * the state, calls the codec and turns its result into info flags. The C++ functions skip the
 * handles and convert a whole string with a fresh state.
 */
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
  // A code with no entry gets the ISO-8859-1 entry, so an unknown encoding does not make creation
  // fail.
  const cxtext::EncodingInfo& info = cxtext::encodingInfo(encoding);
  // Build a single-byte table now, so that conversions only read it.
  if (info.kind == cxtext::CodecKind::Table) cxtext::singleByteTable(info);
  // The entry lives in a static table, so destroying the converter leaves it untouched.
  return new kbu_TextConverter_Impl{&info};
}

// One call of either direction: `engine` is cxtext::decode or encode.
template <typename In, typename Out, typename Engine>
size_t convert(Engine engine, kbu_TextConverter_Impl* converter, kbu_TextContext_Impl* context, const In* src,
               size_t srcLen, Out* dst, size_t dstLen, uint32_t flags, uint32_t* info, size_t* consumed) {
  cxtext::CodecState local;
  cxtext::CodecState& state = context ? context->state : local;
  // Without a context a partial character has nowhere to wait for the next call, so the input must
  // be treated as complete.
  bool flush = !context || (flags & KBU_CONVERT_FLAGS_FLUSH);
  // A null `src` or `dst` counts as length 0, whatever length the caller passed.
  auto r = engine(*converter->info, state, src, src ? srcLen : 0, dst, dst ? dstLen : 0, flush);
  // Read only after the engine has run: state that is still held means the input stopped inside a
  // character.
  bool held = state.needed != 0 || state.pendingHigh != 0;
  if (info)
    *info = (r.replaced ? KBU_CONVERT_INFO_REPLACED : 0u) | (r.destFull ? KBU_CONVERT_INFO_DESTFULL : 0u) |
            (held ? KBU_CONVERT_INFO_SRCINCOMPLETE : 0u);
  if (consumed) *consumed = r.consumed;
  return r.written;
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
  return convert(cxtext::decode, converter, context, reinterpret_cast<const unsigned char*>(src), srcBytes, dst,
                 dstChars, flags, info, srcCvtBytes);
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
  return convert(cxtext::encode, converter, context, src, srcChars, reinterpret_cast<unsigned char*>(dst), dstBytes,
                 flags, info, srcCvtChars);
}

}  // extern "C"

namespace kbu {

std::u16string convertToUnicode(const char* src, size_t srcBytes, kbu_TextEncoding encoding) {
  // Well-formed input never needs more than one UTF-16 unit per byte: a single-byte code gives one
  // unit, and a four-byte UTF-8 sequence gives two.
  std::u16string out(srcBytes + 4, u'\0');
  cxtext::CodecState state;
  auto r = cxtext::decode(cxtext::encodingInfo(encoding), state, reinterpret_cast<const unsigned char*>(src),
                          src ? srcBytes : 0, out.data(), out.size(), true);
  out.resize(r.written);
  return out;
}

std::string convertFromUnicode(const kbu_Unicode* src, size_t srcChars, kbu_TextEncoding encoding) {
  // UTF-8 needs at most three bytes per UTF-16 unit: U+20AC is one unit and three bytes, while a
  // surrogate pair is two units and four bytes.
  std::string out(3 * srcChars + 4, '\0');
  cxtext::CodecState state;
  auto r = cxtext::encode(cxtext::encodingInfo(encoding), state, src, src ? srcChars : 0,
                          reinterpret_cast<unsigned char*>(out.data()), out.size(), true);
  out.resize(r.written);
  return out;
}

}  // namespace kbu
