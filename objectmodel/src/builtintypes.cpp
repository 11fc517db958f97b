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
  const unsigned short parts = split.GetSplitCount();
  if (!parts) {
    AppendStringTerm(terms, kbu::OUString());
    return;
  }
  for (unsigned short i = parts; i-- > 0;) AppendStringTerm(terms, split.GetPart(i));
}

bool CxDateTimeConditionFitter::Fits(CxPropertyType* type, const void* value, unsigned short op,
                                     const CxAny& arg) {
  const DateTime& dt = *static_cast<const DateTime*>(value);
  if (arg.GetType() == Date_GetPropertyType()) {
    const Date date = dt.GetDatePart();
    return Date_GetPropertyType()->FitsCondition(&date, op, arg);
  }
  const unsigned short operation = op & CxOpOperationMask;
  if (arg.GetType() == type && (operation == CxOpGreater || operation == CxOpGreaterEqual)) {
    const DateTime& other = *static_cast<const DateTime*>(arg.GetValue());
    const bool fits = operation == CxOpGreater ? dt > other : dt >= other;
    return fits != ((op & CxOpNegate) != 0);
  }
  return CxBaseFitsCondition(type, value, op, arg);
}
