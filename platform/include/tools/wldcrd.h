// WildCard: matching a whole byte string against a pattern in which "*"
// stands for any run of characters (also none) and "?" for exactly one
// character (one byte; there is no escape). Every other character matches
// itself, case-sensitively. Matching takes at most pattern length times text
// length steps.
//
// Thread safety: a value; Matches is const.
#pragma once

#include "tools/string.h"

class WildCard {
 public:
  explicit WildCard(const String& pattern) : pattern_(pattern) {}

  bool Matches(const String& text) const;
  const String& GetPattern() const { return pattern_; }

 private:
  String pattern_;
};
