// The platform's strings: `String` (8-bit characters) and `UniString`
// (16-bit code units), with the operations of tools/strbase.h, and their
// conversions to and from kbu::OUString by an encoding code (kbu/textenc.h).
//
// A String does not know its encoding: the caller names it at every
// conversion. Conversions follow the replacement policy of kbu/textcvt.h; a
// result longer than STRING_MAXLEN keeps its first STRING_MAXLEN characters,
// cut before an incomplete UTF-8 sequence or surrogate pair. The flags words
// that callers pass (819, 17766, ...) do not change a conversion.
//
// Thread safety: values, as tools/strbase.h says.
#pragma once

#include "kbu/oustring.h"
#include "kbu/textenc.h"
#include "tools/strbase.h"

class ResId;
class UniString;

class String : public tools::StringBase<char, String> {
 public:
  String() = default;
  String(const char* s);  // NOLINT: null gives the empty string
  String(const char* s, xub_StrLen len);
  explicit String(std::string_view s);
  String(const UniString& s, kbu_TextEncoding encoding, uint32_t flags = 0);
  String(const kbu::OUString& s, kbu_TextEncoding encoding, uint32_t flags = 0);
  // The text resource `id` (tools/resmgr.h) in encoding 9; empty when the
  // manager, the resource or its text is missing.
  explicit String(const ResId& id);

  // Decimal text, without leading zeros.
  static String CreateFromInt32(int32_t n);
  static String CreateFromInt64(int64_t n);
};

class UniString : public tools::StringBase<char16_t, UniString> {
 public:
  UniString() = default;
  UniString(const char16_t* s);  // NOLINT: null gives the empty string
  UniString(const char16_t* s, xub_StrLen len);
  UniString(const kbu::OUString& s);  // NOLINT: implicit, as interfaces pass OUString
  UniString(const String& s, kbu_TextEncoding encoding, uint32_t flags = 0);
  // The text resource `id`; empty when missing (see String).
  explicit UniString(const ResId& id);

  // From 7-bit ASCII; bytes above 127 are taken as U+0080..U+00FF.
  static UniString CreateFromAscii(const char* ascii);
  static UniString CreateFromInt32(int32_t n);
  static UniString CreateFromInt64(int64_t n);

  kbu::OUString ToOUString() const { return kbu::OUString(GetBuffer(), Len()); }

  // The same operations with a 7-bit ASCII argument.
  bool EqualsAscii(const char* ascii) const { return Equals(CreateFromAscii(ascii)); }
  xub_StrLen SearchAscii(const char* ascii, xub_StrLen from = 0) const { return Search(CreateFromAscii(ascii), from); }
  UniString& AppendAscii(const char* ascii) { return Append(CreateFromAscii(ascii)); }
  xub_StrLen SearchAndReplaceAscii(const char* search, const UniString& rep, xub_StrLen from = 0) {
    return SearchAndReplace(CreateFromAscii(search), rep, from);
  }
  void SearchAndReplaceAllAscii(const char* search, const UniString& rep) {
    SearchAndReplaceAll(CreateFromAscii(search), rep);
  }
};

kbu::OUString StringToOUString(const String& s, kbu_TextEncoding encoding, uint32_t flags = 0);
String OUStringToString(const kbu::OUString& s, kbu_TextEncoding encoding, uint32_t flags = 0);
