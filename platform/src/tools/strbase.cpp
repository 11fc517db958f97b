/*
 * Implements the common body of a narrow and a UTF-16 string over one std::basic_string member,
 * s_, and instantiates it for both at the end. Operations that can lengthen the text either finish
 * with clamp() or bound the growth beforehand, so the text stays within STRING_MAXLEN and anything
 * longer is cut silently. Searches answer STRING_NOTFOUND on a miss, and the single-match replace
 * functions build on that answer. Positions past the end are tolerated rather than passed on to
 * std::basic_string, which would throw. Case handling touches ASCII letters only.
 */
#include "tools/strbase.h"

#include <algorithm>

#include "text/numtext.h"
#include "tools/string.h"

namespace tools {
namespace {

template <typename C>
C foldAscii(C c) {
  return c >= C('A') && c <= C('Z') ? static_cast<C>(c + 32) : c;
}

template <typename C>
C upperAscii(C c) {
  return c >= C('a') && c <= C('z') ? static_cast<C>(c - 32) : c;
}

template <typename C>
using Traits = std::char_traits<C>;

StringCompare toCompare(int c) { return c < 0 ? COMPARE_LESS : c > 0 ? COMPARE_GREATER : COMPARE_EQUAL; }

// For one-byte characters this is a compile-time false, so clamp() cuts narrow text exactly at the
// limit, without regard to multibyte sequences.
template <typename C>
bool isHighSurrogate(C c) {
  if constexpr (sizeof(C) == 2)
    return c >= 0xD800 && c <= 0xDBFF;
  else
    return false;
}

}  // namespace

// Copies at most one unit more than STRING_MAXLEN. That extra unit lets clamp() see that the
// source was too long and check whether the cut splits a pair, without copying a huge source
// first. A null s gives an empty string whatever len says.
template <typename C, typename Self>
StringBase<C, Self>::StringBase(const C* s, size_t len) {
  if (s) s_.assign(s, std::min<size_t>(len, STRING_MAXLEN + 1));
  clamp();
}

// Text that already fits is left untouched, even when it ends in a lone surrogate. When the unit
// that would become the last is a high surrogate, it goes too, and the result is one unit shorter
// than the limit.
template <typename C, typename Self>
void StringBase<C, Self>::clamp() {
  if (s_.size() <= STRING_MAXLEN) return;
  size_t n = STRING_MAXLEN;
  if (isHighSurrogate(s_[n - 1])) --n;  // never keep half a pair
  s_.resize(n);
}

// Folding never changes the length, so unequal sizes settle the answer before any character is
// looked at.
template <typename C, typename Self>
bool StringBase<C, Self>::EqualsIgnoreCaseAscii(const Self& o) const {
  return s_.size() == o.s_.size() && CompareIgnoreCaseToAscii(o) == COMPARE_EQUAL;
}

// Looks at no more than the first len units of each side, so "abc" and "abd" are equal with len 2.
// When one prefix is the start of the other, the shorter one is less.
template <typename C, typename Self>
StringCompare StringBase<C, Self>::CompareTo(const Self& o, xub_StrLen len) const {
  View a = View(s_).substr(0, len), b = View(o.s_).substr(0, len);
  return toCompare(a.compare(b));
}

template <typename C, typename Self>
StringCompare StringBase<C, Self>::CompareIgnoreCaseToAscii(const Self& o, xub_StrLen len) const {
  size_t n = std::min<size_t>({s_.size(), o.s_.size(), len});
  for (size_t i = 0; i < n; ++i) {
    C x = foldAscii(s_[i]), y = foldAscii(o.s_[i]);
    // Traits::lt orders plain char as unsigned, so bytes above 0x7F sort after ASCII even where
    // char is signed.
    if (x != y) return Traits<C>::lt(x, y) ? COMPARE_LESS : COMPARE_GREATER;
  }
  // The first n units match, so the order now rests on the lengths, capped at len: with len 3,
  // "abcd" equals "ABCx", while "ab" is less than "abc".
  size_t la = std::min<size_t>(s_.size(), len), lb = std::min<size_t>(o.s_.size(), len);
  return la < lb ? COMPARE_LESS : la > lb ? COMPARE_GREATER : COMPARE_EQUAL;
}

template <typename C, typename Self>
xub_StrLen StringBase<C, Self>::Search(C c, xub_StrLen from) const {
  size_t p = s_.find(c, from);
  return p == std::basic_string<C>::npos ? STRING_NOTFOUND : static_cast<xub_StrLen>(p);
}

// An empty pattern counts as not found, whereas std::basic_string::find would report a match at
// from.
template <typename C, typename Self>
xub_StrLen StringBase<C, Self>::Search(const Self& s, xub_StrLen from) const {
  if (s.s_.empty()) return STRING_NOTFOUND;
  size_t p = s_.find(s.s_, from);
  return p == std::basic_string<C>::npos ? STRING_NOTFOUND : static_cast<xub_StrLen>(p);
}

// The bound is exclusive: the scan runs down from before - 1, or from the last character if before
// lies past the end. In "a.b.c" a search for '.' before 3 gives 1. Zero and the empty string are
// sorted out first because the subtraction would wrap.
template <typename C, typename Self>
xub_StrLen StringBase<C, Self>::SearchBackward(C c, xub_StrLen before) const {
  if (before == 0 || s_.empty()) return STRING_NOTFOUND;
  size_t p = s_.rfind(c, std::min<size_t>(before, s_.size()) - 1);
  return p == std::basic_string<C>::npos ? STRING_NOTFOUND : static_cast<xub_StrLen>(p);
}

template <typename C, typename Self>
xub_StrLen StringBase<C, Self>::SearchChar(const C* set, xub_StrLen from) const {
  if (!set || !*set) return STRING_NOTFOUND;
  size_t p = s_.find_first_of(set, from);
  return p == std::basic_string<C>::npos ? STRING_NOTFOUND : static_cast<xub_StrLen>(p);
}

// Counts one more than the separators, so "a;;b" has 3 tokens and ";" has 2, but an empty string
// has none.
template <typename C, typename Self>
xub_StrLen StringBase<C, Self>::GetTokenCount(C sep) const {
  if (s_.empty()) return 0;
  return static_cast<xub_StrLen>(std::count(s_.begin(), s_.end(), sep) + 1);
}

// Counts token fields on from index, returns that field and moves index to the start of the next
// one, or to STRING_NOTFOUND after the last. Calling it repeatedly with token 0 thus walks the
// fields without rescanning. For "a;b;c", token 1 from index 0 returns "b" and sets index to 4.
template <typename C, typename Self>
Self StringBase<C, Self>::GetToken(xub_StrLen token, C sep, xub_StrLen& index) const {
  size_t len = s_.size();
  size_t begin = index;
  // With token 0, a start exactly at the end is let through, as it is the empty field after a
  // trailing separator: "a;" first yields "a" with index 2, then an empty string with
  // STRING_NOTFOUND.
  if (index == STRING_NOTFOUND || begin > len || (begin == len && token > 0)) {
    index = STRING_NOTFOUND;
    return Self();
  }
  for (; token > 0; --token) {
    size_t p = s_.find(sep, begin);
    if (p == std::basic_string<C>::npos) {
      index = STRING_NOTFOUND;
      return Self();
    }
    begin = p + 1;
  }
  size_t end = std::min(s_.find(sep, begin), len);
  index = end < len ? static_cast<xub_StrLen>(end + 1) : STRING_NOTFOUND;
  return Self(s_.data() + begin, static_cast<xub_StrLen>(end - begin));
}

template <typename C, typename Self>
Self StringBase<C, Self>::GetToken(xub_StrLen token, C sep) const {
  xub_StrLen index = 0;
  return GetToken(token, sep, index);
}

template <typename C, typename Self>
Self StringBase<C, Self>::Copy(xub_StrLen pos, xub_StrLen len) const {
  if (pos >= s_.size()) return Self();
  size_t n = std::min<size_t>(len, s_.size() - pos);
  return Self(s_.data() + pos, static_cast<xub_StrLen>(n));
}

template <typename C, typename Self>
Self& StringBase<C, Self>::Append(const C* s) {
  if (s) {
    // The cap keeps the growth bounded, and its extra unit still leaves the result too long
    // whenever source text was dropped, so clamp() notices it.
    s_.append(s, std::min<size_t>(Traits<C>::length(s), STRING_MAXLEN + 1));
    clamp();
  }
  return self();
}

// Takes len units as they come, without looking for a terminator, so s must hold that many.
template <typename C, typename Self>
Self& StringBase<C, Self>::Append(const C* s, xub_StrLen len) {
  if (s) {
    s_.append(s, len);
    clamp();
  }
  return self();
}

// A pos past the end appends. On overflow the cut falls on the tail of the combined text, not on
// the inserted part as such.
template <typename C, typename Self>
Self& StringBase<C, Self>::Insert(const Self& s, xub_StrLen pos) {
  s_.insert(std::min<size_t>(pos, s_.size()), s.s_);
  clamp();
  return self();
}

template <typename C, typename Self>
Self& StringBase<C, Self>::Insert(C c, xub_StrLen pos) {
  s_.insert(std::min<size_t>(pos, s_.size()), 1, c);
  clamp();
  return self();
}

// STRING_LEN as len means everything up to the end; a pos at or past the end changes nothing.
template <typename C, typename Self>
Self& StringBase<C, Self>::Erase(xub_StrLen pos, xub_StrLen len) {
  if (pos < s_.size()) s_.erase(pos, len == STRING_LEN ? std::basic_string<C>::npos : len);
  return self();
}

template <typename C, typename Self>
Self& StringBase<C, Self>::Replace(xub_StrLen pos, xub_StrLen len, const Self& s) {
  size_t p = std::min<size_t>(pos, s_.size());
  s_.replace(p, std::min<size_t>(len, s_.size() - p), s.s_);
  clamp();
  return self();
}

template <typename C, typename Self>
Self& StringBase<C, Self>::Expand(xub_StrLen len, C fill) {
  // The subtraction relies on the size being within STRING_MAXLEN already. A len that is not
  // larger than the text changes nothing, so this never shortens.
  if (len > s_.size()) s_.append(std::min<size_t>(len, STRING_MAXLEN) - s_.size(), fill);
  return self();
}

// Handles one match and returns where it was. To go on, a caller continues behind the inserted
// text, at the returned position plus rep.Len().
template <typename C, typename Self>
xub_StrLen StringBase<C, Self>::SearchAndReplace(const Self& search, const Self& rep, xub_StrLen from) {
  xub_StrLen p = Search(search, from);
  if (p != STRING_NOTFOUND) Replace(p, search.Len(), rep);
  return p;
}

template <typename C, typename Self>
xub_StrLen StringBase<C, Self>::SearchAndReplace(C search, C rep, xub_StrLen from) {
  xub_StrLen p = Search(search, from);
  if (p != STRING_NOTFOUND) s_[p] = rep;
  return p;
}

// Builds the result in a second buffer while walking the source once, so inserted text is not
// searched again: replacing "a" by "aa" in "aba" gives "aabaa" and ends.
template <typename C, typename Self>
void StringBase<C, Self>::SearchAndReplaceAll(const Self& search, const Self& rep) {
  if (search.s_.empty()) return;
  std::basic_string<C> out;
  size_t from = 0, p;
  bool found = false;
  while ((p = s_.find(search.s_, from)) != std::basic_string<C>::npos) {
    out.append(s_, from, p - from);
    out.append(rep.s_);
    from = p + search.s_.size();
    found = true;
    if (out.size() > STRING_MAXLEN) break;  // the rest would be cut off
  }
  if (!found) return;
  out.append(s_, from, std::basic_string<C>::npos);
  s_ = std::move(out);
  clamp();
}

template <typename C, typename Self>
void StringBase<C, Self>::SearchAndReplaceAll(C search, C rep) {
  std::replace(s_.begin(), s_.end(), search, rep);
}

template <typename C, typename Self>
Self& StringBase<C, Self>::ToUpperAscii() {
  for (C& c : s_) c = upperAscii(c);
  return self();
}

template <typename C, typename Self>
Self& StringBase<C, Self>::ToLowerAscii() {
  for (C& c : s_) c = foldAscii(c);
  return self();
}

template <typename C, typename Self>
Self& StringBase<C, Self>::EraseLeadingChars(C c) {
  s_.erase(0, std::min(s_.find_first_not_of(c), s_.size()));
  return self();
}

template <typename C, typename Self>
Self& StringBase<C, Self>::EraseTrailingChars(C c) {
  size_t p = s_.find_last_not_of(c);
  s_.resize(p == std::basic_string<C>::npos ? 0 : p + 1);
  return self();
}

// The trailing run goes first, so the leading erase, which shifts what remains, has less to move.
template <typename C, typename Self>
Self& StringBase<C, Self>::EraseLeadingAndTrailingChars(C c) {
  EraseTrailingChars(c);
  return EraseLeadingChars(c);
}

template <typename C, typename Self>
Self& StringBase<C, Self>::EraseAllChars(C c) {
  s_.erase(std::remove(s_.begin(), s_.end(), c), s_.end());
  return self();
}

// There is no allowance for a sign or blanks: each unit has to pass isDecimalDigit, and an empty
// string is not numeric.
template <typename C, typename Self>
bool StringBase<C, Self>::IsNumeric() const {
  return !s_.empty() && std::all_of(s_.begin(), s_.end(), [](C c) { return cxtext::isDecimalDigit(c); });
}

template <typename C, typename Self>
int32_t StringBase<C, Self>::ToInt32() const {
  return cxtext::readInt32(s_.data(), s_.data() + s_.size());
}

template <typename C, typename Self>
int64_t StringBase<C, Self>::ToInt64() const {
  return cxtext::readInt64(s_.data(), s_.data() + s_.size());
}

template <typename C, typename Self>
uint32_t StringBase<C, Self>::ToUInt32() const {
  return cxtext::readUInt32(s_.data(), s_.data() + s_.size());
}

// The member bodies are in this source file, so these instantiations provide the code that other
// units link against. Another character type would need its own line here.
template class StringBase<char, String>;
template class StringBase<char16_t, UniString>;

}  // namespace tools
