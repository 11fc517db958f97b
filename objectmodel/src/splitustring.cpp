/*
 * Treats a text as a list of parts separated by commas, with the blanks around each part dropped
 * on reading.
 */
#include "objectmodel/splitustring.h"

#include <algorithm>

#include "tools/string.h"

namespace {
kbu::OUString StripBlanks(const kbu::OUString& s) {
  // The end is trimmed first, so a text of blanks gives begin and end 0 and an empty result.
  int32_t end = s.getLength();
  while (end > 0 && s[end - 1] == u' ') --end;
  int32_t begin = 0;
  while (begin < end && s[begin] == u' ') ++begin;
  return s.copy(begin, end - begin);
}
}  // namespace

unsigned short CxSplitUString::GetSplitCount() const {
  return static_cast<unsigned short>(std::min<int32_t>(aText.getTokenCount(u','), 65535));
}

kbu::OUString CxSplitUString::GetPart(unsigned short pos) const { return StripBlanks(aText.getToken(pos, u',')); }

std::vector<kbu::OUString> CxSplitUString::GetParts() const {
  const unsigned short count = GetSplitCount();
  std::vector<kbu::OUString> parts;
  parts.reserve(count);
  // getToken moves the index on, so the text is walked once.
  int32_t index = 0;
  for (unsigned short i = 0; i < count; ++i) parts.push_back(StripBlanks(aText.getToken(0, u',', index)));
  return parts;
}

void CxSplitUString::AddPart(const kbu::OUString& part) {
  // "a" plus "b" becomes "a, b". A part that contains a comma is read back as several.
  kbu::OUString joined = aText.isEmpty() ? part : aText + kbu::OUString(u", ") + part;
  aText = StringToOUString(OUStringToString(joined, KBU_TEXTENCODING_SYSTEM), KBU_TEXTENCODING_SYSTEM);
}
