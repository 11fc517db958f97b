// MIME content types: INetContentTypes::parse splits a content type such as
// text/plain; charset="UTF-8" into its type, subtype and parameters.
//
// Syntax (RFC 2045): type "/" subtype *(";" attribute "=" value), each of
// type, subtype and attribute a token, each value a token or a quoted
// string ("\" quotes the next character); white space and (comments) may
// stand around every item, and a trailing ";" is allowed. Type, subtype and
// attribute names are answered in lower case, values as written (without
// quotes). Anything else is no content type: parse answers false and leaves
// its out-arguments unchanged.
//
// Values are plain; the functions are thread-safe.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/string.h"

struct INetContentTypeParameter {
  String m_sAttribute;  // lower case
  UniString m_sValue;
};

class INetContentTypeParameterList {
 public:
  uint16_t Count() const { return static_cast<uint16_t>(entries_.size()); }
  const INetContentTypeParameter* GetObject(uint16_t pos) const {
    return pos < entries_.size() ? &entries_[pos] : nullptr;
  }
  // The first parameter named `attribute` (ASCII case ignored); null when
  // there is none.
  const INetContentTypeParameter* find(const String& attribute) const;
  void Append(INetContentTypeParameter p) { entries_.push_back(std::move(p)); }
  void Clear() { entries_.clear(); }

 private:
  std::vector<INetContentTypeParameter> entries_;
};

class INetContentTypes {
 public:
  static bool parse(const UniString& mediaType, UniString& type, UniString& subtype,
                    INetContentTypeParameterList* parameters = nullptr);
};
