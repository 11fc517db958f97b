// CxSplitUString: one string that holds a list of parts separated by ",";
// AddPart joins with ", ". Parts are read back without their leading and
// trailing blanks.
//
// A CxSplitUString is a plain value.
#pragma once

#include <vector>

#include "kbu/oustring.h"

class CxSplitUString {
 public:
  CxSplitUString() = default;
  explicit CxSplitUString(const kbu::OUString& text) : aText(text) {}

  const kbu::OUString& GetText() const { return aText; }
  void SetText(const kbu::OUString& text) { aText = text; }

  // The number of ","-separated parts; the empty string has none.
  unsigned short GetSplitCount() const;
  // The part at `pos` without trailing and leading blanks; empty when there
  // is no such part.
  kbu::OUString GetPart(unsigned short pos) const;
  // Every part, in order, as GetPart gives it (GetSplitCount of them), from
  // one pass over the text; a walk over all parts uses this rather than one
  // GetPart, a scan from the start, per part.
  std::vector<kbu::OUString> GetParts() const;
  // Appends ", " (unless the string is empty) and `part`. The result passes
  // through the byte encoding 9, so what that encoding cannot hold is lost.
  void AddPart(const kbu::OUString& part);

  friend bool operator==(const CxSplitUString& a, const CxSplitUString& b) { return a.aText == b.aText; }

 private:
  kbu::OUString aText;
};
