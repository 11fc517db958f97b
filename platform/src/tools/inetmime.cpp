/*
 * Parses a media type such as text/html with its parameters. A Scanner walks the text once,
 * skipping white space and nested comments before each element, and parse asks it for type, slash,
 * subtype and then the parameters after each semicolon. Results reach the caller only when the
 * whole text has been accepted.
 */
#include "tools/inetmime.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

char16_t LowerAscii(char16_t c) { return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c - 'A' + 'a') : c; }

bool IsTokenChar(char16_t c) {
  // The range test comes first, so the narrowing cast is exact and strchr never sees a zero, which
  // would match its terminator.
  return c > 0x20 && c < 0x7F && !std::strchr("()<>@,;:\\\"/[]?=", static_cast<char>(c));
}

class Scanner {
 public:
  explicit Scanner(std::u16string_view s) : s_(s) {}

  bool AtEnd() {
    SkipSpace();
    return i_ >= s_.size();
  }
  // Skips white space and comments; false for an unclosed comment.
  bool SkipSpace() {
    for (;;) {
      while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
      if (i_ >= s_.size() || s_[i_] != '(') return true;
      // Depth follows nesting: "(a(b)c)" goes 1, 2, 1, 0 and ends at the last parenthesis.
      int depth = 0;
      do {
        // An escaped parenthesis does not count. The extra step can carry i_ past the end, so the
        // bounds tests use < and >= rather than equality.
        if (s_[i_] == '\\') ++i_;
        else if (s_[i_] == '(') ++depth;
        else if (s_[i_] == ')') --depth;
        ++i_;
      } while (depth > 0 && i_ < s_.size());
      // The failure is remembered because AtEnd ignores this result and would report a normal end;
      // parse therefore checks ok() as well.
      if (depth > 0) return ok_ = false;
    }
  }
  bool Take(char16_t c) {
    SkipSpace();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool Token(std::u16string& out, bool lower) {
    SkipSpace();
    out.clear();
    while (i_ < s_.size() && IsTokenChar(s_[i_])) out += lower ? LowerAscii(s_[i_++]) : s_[i_++];
    return !out.empty();
  }
  bool Value(std::u16string& out) {
    SkipSpace();
    // An unquoted value needs at least one character, while a quoted one may be empty.
    if (i_ >= s_.size() || s_[i_] != '"') return Token(out, false);
    out.clear();
    for (++i_; i_ < s_.size(); ++i_) {
      if (s_[i_] == '"') {
        ++i_;
        return true;
      }
      // The backslash is dropped and the next character taken literally, so an escaped quote does
      // not end the value.
      if (s_[i_] == '\\' && i_ + 1 < s_.size()) ++i_;
      out += s_[i_];
    }
    return false;  // unterminated quoted string
  }
  bool ok() const { return ok_; }

 private:
  std::u16string_view s_;
  size_t i_ = 0;
  bool ok_ = true;
};

UniString ToUni(const std::u16string& s) {
  return UniString(s.data(), static_cast<xub_StrLen>(std::min<size_t>(s.size(), STRING_MAXLEN)));
}

}  // namespace

const INetContentTypeParameter* INetContentTypeParameterList::find(const String& attribute) const {
  // The first match wins. The pointer refers into the list and is valid only while the entries
  // stay in place.
  for (const INetContentTypeParameter& p : entries_)
    if (p.m_sAttribute.EqualsIgnoreCaseAscii(attribute)) return &p;
  return nullptr;
}

bool INetContentTypes::parse(const UniString& mediaType, UniString& type, UniString& subtype,
                             INetContentTypeParameterList* parameters) {
  Scanner in(mediaType.GetView());
  std::u16string t, st;
  if (!in.Token(t, true) || !in.Take('/') || !in.Token(st, true)) return false;
  // Collected locally so that a failure further on leaves the caller's list unchanged. For
  // Text/HTML; Charset="A b" it receives charset with the value A b: names are lowered, values
  // keep their case.
  INetContentTypeParameterList list;
  while (in.Take(';')) {
    if (in.AtEnd()) break;  // a trailing ";"
    std::u16string attribute, value;
    if (!in.Token(attribute, true) || !in.Take('=') || !in.Value(value)) return false;
    std::string ascii(attribute.begin(), attribute.end());  // tokens are ASCII
    list.Append({String(std::string_view(ascii)), ToUni(value)});
  }
  if (!in.AtEnd() || !in.ok()) return false;
  type = ToUni(t);
  subtype = ToUni(st);
  if (parameters) *parameters = std::move(list);
  return true;
}
