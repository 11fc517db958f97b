// kbu::OUString: the immutable, reference-counted Unicode string of 16-bit
// code units used in every interface of the system.
//
// Copies share one body; nothing ever changes a body after it is made, so an
// OUString may be copied and read from any thread. Comparison is by code
// units (exact); lengths and positions are 32-bit, -1 meaning "not found".
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "kbu/ustring.h"

namespace kbu {

class OUString {
 public:
  OUString() { kbu_uString_new(&p_); }
  OUString(const OUString& o) : p_(o.p_) { kbu_uString_acquire(p_); }
  OUString(OUString&& o) noexcept : OUString() { std::swap(p_, o.p_); }
  OUString(const char16_t* s) { kbu_uString_newFromStr(&p_, s); }  // NOLINT
  OUString(const char16_t* s, int32_t len) { kbu_uString_newFromStr_WithLength(&p_, s, len); }
  explicit OUString(std::u16string_view s) {
    kbu_uString_newFromStr_WithLength(&p_, s.data(), static_cast<int32_t>(s.size()));
  }
  // Takes a new reference to an existing body.
  explicit OUString(kbu_uString* body) : p_(body) { kbu_uString_acquire(p_); }
  ~OUString() { kbu_uString_release(p_); }

  OUString& operator=(const OUString& o) {
    kbu_uString_assign(&p_, o.p_);
    return *this;
  }
  OUString& operator=(OUString&& o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  // From 7-bit ASCII text.
  static OUString createFromAscii(const char* ascii) {
    OUString s;
    kbu_uString_newFromAscii(&s.p_, ascii);
    return s;
  }
  // From UTF-8 text; malformed input is replaced as kbu/textcvt.h says.
  static OUString fromUtf8(std::string_view utf8);
  // To UTF-8; unpaired surrogates become U+FFFD.
  std::string toUtf8() const;

  int32_t getLength() const { return p_->length; }
  bool isEmpty() const { return p_->length == 0; }
  const char16_t* getStr() const { return p_->buffer; }
  std::u16string_view view() const { return {p_->buffer, static_cast<size_t>(p_->length)}; }
  char16_t operator[](int32_t i) const { return p_->buffer[i]; }
  kbu_uString* pData() const { return p_; }

  int32_t compareTo(const OUString& o) const {
    return kbu_ustr_compare_WithLength(p_->buffer, p_->length, o.p_->buffer, o.p_->length);
  }
  bool equals(const OUString& o) const {
    return p_ == o.p_ || (p_->length == o.p_->length && compareTo(o) == 0);
  }
  bool equalsAscii(const char* ascii) const;
  // Equal when the ASCII letters are folded; other units must match exactly.
  bool equalsIgnoreCase(const OUString& o) const {
    return kbu_ustr_equalsIgnoreCase_WithLength(p_->buffer, p_->length, o.p_->buffer, o.p_->length) != 0;
  }
  bool equalsIgnoreCaseAscii(const char* ascii) const { return equalsIgnoreCase(createFromAscii(ascii)); }
  int32_t hashCode() const { return kbu_ustr_hashCode_WithLength(p_->buffer, p_->length); }

  int32_t indexOf(char16_t c, int32_t from = 0) const;
  int32_t indexOf(const OUString& sub, int32_t from = 0) const;
  int32_t lastIndexOf(char16_t c) const;
  bool startsWith(const OUString& prefix) const;
  bool endsWith(const OUString& suffix) const;
  // Up to `count` units from `begin` (clamped to the string); count < 0 means
  // "to the end".
  OUString copy(int32_t begin, int32_t count = -1) const;
  OUString concat(const OUString& o) const {
    OUString s;
    kbu_uString_newConcat(&s.p_, p_, o.p_);
    return s;
  }

  // Tokens between `sep` units (see kbu_uString_getTokenCount: the empty
  // string has none). getToken with `index` starts at that position and sets
  // it just past the token's separator, or to -1 after the last token.
  int32_t getTokenCount(char16_t sep) const { return kbu_uString_getTokenCount(p_, sep); }
  OUString getToken(int32_t token, char16_t sep, int32_t& index) const {
    OUString s;
    index = kbu_uString_getToken(&s.p_, p_, token, sep, index);
    return s;
  }
  OUString getToken(int32_t token, char16_t sep) const {
    int32_t index = 0;
    return getToken(token, sep, index);
  }

  // Numbers, locale-free. toFloat/toDouble: see kbu_ustr_toFloat. toInt32 and
  // toInt64: an optional sign and decimal digits from the start, stopping at
  // the first other unit; 0 when there is no digit; saturated at the limits
  // of the type.
  float toFloat() const { return kbu_ustr_toFloat(p_->buffer); }
  double toDouble() const { return kbu_ustr_toDouble(p_->buffer); }
  int32_t toInt32() const;
  int64_t toInt64() const;
  // Decimal text of a number, without leading zeros.
  static OUString valueOf(int64_t n);

  friend bool operator==(const OUString& a, const OUString& b) { return a.equals(b); }
  friend std::strong_ordering operator<=>(const OUString& a, const OUString& b) {
    return a.compareTo(b) <=> 0;
  }
  friend OUString operator+(const OUString& a, const OUString& b) { return a.concat(b); }

 private:
  kbu_uString* p_ = nullptr;
};

}  // namespace kbu

template <>
struct std::hash<kbu::OUString> {
  size_t operator()(const kbu::OUString& s) const noexcept {
    return static_cast<size_t>(static_cast<uint32_t>(s.hashCode()));
  }
};
