// The operations shared by the platform's byte string `String` and Unicode
// string `UniString` (tools/string.h): one template over the character type.
//
// Lengths and positions are 16-bit (`xub_StrLen`). A string holds at most
// STRING_MAXLEN characters: an operation whose result would be longer keeps
// its first STRING_MAXLEN characters (a UniString never keeps half of a
// surrogate pair). STRING_NOTFOUND answers a search that found nothing;
// STRING_LEN as a length argument means "to the end".
//
// Positions past the end are clamped, never undefined: Copy(100) of a short
// string is empty, Insert at a position past the end appends.
//
// Case operations here fold only the ASCII letters; International
// (tools/intl.h) does locale-aware case mapping and comparison. Comparisons
// are by unsigned character value.
//
// Thread safety: a string is a value; distinct objects may be used from
// distinct threads, one object needs external locking when it is written.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

using xub_StrLen = uint16_t;
constexpr xub_StrLen STRING_NOTFOUND = 0xFFFF;
constexpr xub_StrLen STRING_LEN = 0xFFFF;
constexpr xub_StrLen STRING_MAXLEN = 0xFFFE;

enum StringCompare { COMPARE_LESS = -1, COMPARE_EQUAL = 0, COMPARE_GREATER = 1 };

namespace tools {

template <typename C, typename Self>
class StringBase {
 public:
  using Char = C;
  using View = std::basic_string_view<C>;

  xub_StrLen Len() const { return static_cast<xub_StrLen>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  // Never null; the text is followed by a 0 character.
  const C* GetBuffer() const { return s_.c_str(); }
  // The character at a position; 0 past the end.
  C GetChar(xub_StrLen pos) const { return pos < s_.size() ? s_[pos] : C(0); }
  View GetView() const { return s_; }

  bool Equals(const Self& o) const { return s_ == o.s_; }
  bool Equals(const C* s) const { return s_ == (s ? View(s) : View()); }
  bool EqualsIgnoreCaseAscii(const Self& o) const;
  // Compares the first `len` characters of both strings.
  StringCompare CompareTo(const Self& o, xub_StrLen len = STRING_LEN) const;
  StringCompare CompareIgnoreCaseToAscii(const Self& o, xub_StrLen len = STRING_LEN) const;

  // First position at or after `from`; STRING_NOTFOUND when none (always for
  // an empty search text).
  xub_StrLen Search(C c, xub_StrLen from = 0) const;
  xub_StrLen Search(const Self& s, xub_StrLen from = 0) const;
  // Last position before `before` (the whole string for STRING_LEN).
  xub_StrLen SearchBackward(C c, xub_StrLen before = STRING_LEN) const;
  // First position at or after `from` of any character of the 0-terminated
  // set.
  xub_StrLen SearchChar(const C* set, xub_StrLen from = 0) const;

  // Tokens between separators: the empty string has none, any other string
  // one more than it has separators. GetToken with `index` starts at that
  // position and sets it just past the token's separator, or to
  // STRING_NOTFOUND after the last token; a missing token is empty.
  xub_StrLen GetTokenCount(C sep = C(';')) const;
  Self GetToken(xub_StrLen token, C sep, xub_StrLen& index) const;
  Self GetToken(xub_StrLen token, C sep = C(';')) const;

  // Up to `len` characters from `pos`.
  Self Copy(xub_StrLen pos = 0, xub_StrLen len = STRING_LEN) const;

  Self& Append(const Self& s) { return Insert(s, STRING_LEN); }
  Self& Append(const C* s);
  Self& Append(const C* s, xub_StrLen len);
  Self& Append(C c) { return Insert(c, STRING_LEN); }
  Self& operator+=(const Self& s) { return Append(s); }
  Self& operator+=(const C* s) { return Append(s); }
  Self& operator+=(C c) { return Append(c); }
  Self& Insert(const Self& s, xub_StrLen pos = STRING_LEN);
  Self& Insert(C c, xub_StrLen pos = STRING_LEN);
  Self& Erase(xub_StrLen pos = 0, xub_StrLen len = STRING_LEN);
  // Replaces up to `len` characters at `pos` by `s`.
  Self& Replace(xub_StrLen pos, xub_StrLen len, const Self& s);
  // Appends `fill` until the string has `len` characters.
  Self& Expand(xub_StrLen len, C fill = C(' '));

  // Replaces the first occurrence at or after `from`; answers its position,
  // or STRING_NOTFOUND (nothing changed).
  xub_StrLen SearchAndReplace(const Self& search, const Self& rep, xub_StrLen from = 0);
  xub_StrLen SearchAndReplace(C search, C rep, xub_StrLen from = 0);
  // Replaces every occurrence, scanning on after each replacement (so a
  // replacement that contains the search text is not searched again).
  void SearchAndReplaceAll(const Self& search, const Self& rep);
  void SearchAndReplaceAll(C search, C rep);

  Self& ToUpperAscii();
  Self& ToLowerAscii();
  Self& EraseLeadingChars(C c = C(' '));
  Self& EraseTrailingChars(C c = C(' '));
  Self& EraseLeadingAndTrailingChars(C c = C(' '));
  Self& EraseAllChars(C c = C(' '));

  // Not empty and only the digits 0-9.
  bool IsNumeric() const;
  // An optional sign and decimal digits from the start, stopping at the
  // first other character; 0 without a digit; saturated at the limits of the
  // type. ToUInt32 reads digits only.
  int32_t ToInt32() const;
  int64_t ToInt64() const;
  uint32_t ToUInt32() const;

  friend bool operator==(const Self& a, const Self& b) { return a.s_ == b.s_; }
  friend std::strong_ordering operator<=>(const Self& a, const Self& b) {
    return a.CompareTo(b) <=> COMPARE_EQUAL;
  }
  friend Self operator+(const Self& a, const Self& b) {
    Self r(a);
    return r.Append(b), r;
  }
  friend Self operator+(const Self& a, const C* b) {
    Self r(a);
    return r.Append(b), r;
  }
  friend Self operator+(const C* a, const Self& b) {
    Self r(a);
    return r.Append(b), r;
  }
  friend Self operator+(const Self& a, C b) {
    Self r(a);
    return r.Append(b), r;
  }

 protected:
  StringBase() = default;
  StringBase(const C* s, size_t len);
  // Cuts the text to STRING_MAXLEN characters.
  void clamp();

  std::basic_string<C> s_;

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

}  // namespace tools
