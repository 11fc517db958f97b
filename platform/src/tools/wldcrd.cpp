#include "tools/wldcrd.h"

#include <cstdint>

bool WildCard::Matches(const String& text) const {
  // Greedy scan; on a mismatch go back to the last "*" and let it take one
  // character more. Each "*" restarts at most text-length times.
  const char* p = pattern_.GetBuffer();
  const char* t = text.GetBuffer();
  size_t pn = pattern_.Len(), tn = text.Len();
  size_t pi = 0, ti = 0;
  size_t star = SIZE_MAX, starText = 0;
  while (ti < tn) {
    if (pi < pn && (p[pi] == '?' || (p[pi] != '*' && p[pi] == t[ti]))) {
      ++pi;
      ++ti;
    } else if (pi < pn && p[pi] == '*') {
      star = pi++;
      starText = ti;
    } else if (star != SIZE_MAX) {
      pi = star + 1;
      ti = ++starText;
    } else {
      return false;
    }
  }
  while (pi < pn && p[pi] == '*') ++pi;
  return pi == pn;
}
