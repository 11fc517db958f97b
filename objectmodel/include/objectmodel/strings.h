// CxStrings: an owning array of strings, the uid sets of live queries and the
// property-name lists of the rights code.
//
// Thread safety: none; the owner serialises access.
#pragma once

#include "kbu/oustring.h"
#include "objectmodel/ptrlists.h"

class _CxStrings : public CxOwnedPtrList<kbu::OUString> {};

class CxStrings : public _CxStrings {
 public:
  // The position of the last entry equal to `s`; 65535 when none.
  uint16_t FindString(const kbu::OUString& s) const {
    for (uint16_t i = Count(); i-- > 0;)
      if (*GetObject(i) == s) return i;
    return kPtrarrNone;
  }
};
