/*
 * Gives the string and date-time types their own sort terms, conversion and condition tests. Both
 * string types build byte-string terms through one helper, which appends to the caller's list.
 * Conversion and condition tests take their special argument types first and leave the rest to the
 * base rules.
 */
#include "builtintypes.h"

#include "tools/string.h"

namespace {
void AppendStringTerm(CxPropertyList<CxAny>& terms, const kbu::OUString& text) {
  const String bytes = OUStringToString(text, KBU_TEXTENCODING_SYSTEM);
  terms.Append(CxAny(&bytes, String_GetPropertyType()));
}
}  // namespace

void CxUStringPropertyType::GenerateSortTerms(CxPropertyList<CxAny>& terms, const void* value, unsigned char) {
  AppendStringTerm(terms, *static_cast<const kbu::OUString*>(value));
}

CxAny CxSplitUStringPropertyType::ConvertFromCxAny(const CxAny& any) {
  // An optional holding text is unwrapped by the base and comes back as a UString, not a split
  // string, so callers must still compare types.
  if (any.GetType() == UString_GetPropertyType()) {
    const CxSplitUString split(*static_cast<const kbu::OUString*>(any.GetValue()));
    return CxAny(&split, this);
  }
  return CxPropertyType::ConvertFromCxAny(any);
}

void CxSplitUStringPropertyType::GenerateSortTerms(CxPropertyList<CxAny>& terms, const void* value,
                                                   unsigned char flag) {
  const CxSplitUString& split = *static_cast<const CxSplitUString*>(value);
  if (!flag) {
    AppendStringTerm(terms, split.GetText());
    return;
  }
  const std::vector<kbu::OUString> parts = split.GetParts();
  if (parts.empty()) {
    AppendStringTerm(terms, kbu::OUString());
    return;
  }
  // The text "a, b" gives "b", then "a".
  for (size_t i = parts.size(); i-- > 0;) AppendStringTerm(terms, parts[i]);
}

bool CxDateTimeConditionFitter::Fits(CxPropertyType* type, const void* value, unsigned short op,
                                     const CxAny& arg) {
  const DateTime& dt = *static_cast<const DateTime*>(value);
  // The time of day is dropped first, so 14:30 is tested as its day alone.
  if (arg.GetType() == Date_GetPropertyType()) {
    const Date date = dt.GetDatePart();
    return Date_GetPropertyType()->FitsCondition(&date, op, arg);
  }
  const unsigned short operation = op & CxOpOperationMask;
  if (arg.GetType() == type && (operation == CxOpGreater || operation == CxOpGreaterEqual)) {
    const DateTime& other = *static_cast<const DateTime*>(arg.GetValue());
    const bool fits = operation == CxOpGreater ? dt > other : dt >= other;
    // Negation flips the result: for equal times Greater is false, so negated Greater fits.
    return fits != ((op & CxOpNegate) != 0);
  }
  return CxBaseFitsCondition(type, value, op, arg);
}
