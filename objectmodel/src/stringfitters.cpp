// Condition fitters of the string types: substring, locale comparison,
// equality, each optionally ignoring case, and text search by regular
// expression (bounded by the platform's search, so a client pattern cannot
// stall a scan).

#include <memory>

#include "builtintypes.h"
#include "objectmodel/conditions.h"
#include "tools/intl.h"
#include "tools/search.h"
#include "tools/string.h"

namespace {

bool Negated(unsigned short op) { return (op & CxOpNegate) != 0; }

// Locale data for comparisons. One object per thread: the answers are those
// of the process-wide (0, 0) locale, and scans in different threads do not
// queue on one collator.
const International& Locale() {
  thread_local International intl(0, 0);
  return intl;
}

// The compiled search of the last pattern this thread used: a scan tests one
// pattern against every record.
struct SearchCache {
  String aPattern;
  bool bCaseSensitive = true;
  std::unique_ptr<SearchText> pSearch;
};

SearchText& SearchFor(const String& pattern, bool caseSensitive) {
  thread_local SearchCache cache;
  if (!cache.pSearch || cache.bCaseSensitive != caseSensitive || !(cache.aPattern == pattern)) {
    cache.pSearch.reset();
    cache.pSearch = std::make_unique<SearchText>(SearchParam(pattern, SearchParam::SRCH_REGEXP, caseSensitive),
                                                 Locale(), KBU_TEXTENCODING_SYSTEM);
    cache.aPattern = pattern;
    cache.bCaseSensitive = caseSensitive;
  }
  return *cache.pSearch;
}

bool IsOperation(unsigned short op) {
  switch (op & CxOpOperationMask) {
    case CxOpGreater:
    case CxOpEqual:
    case CxOpPresent:
    case CxOpContains:
    case CxOpGreaterEqual:
      return true;
    default:
      return false;
  }
}

// Text search of `pattern` in `text`: anywhere for op 8, the whole text for
// any other operation; negated by bit 14. A word whose bits 0-11 are no
// operation fits nothing, negated or not.
bool SearchFits(const String& text, const String& pattern, unsigned short op) {
  if (!IsOperation(op)) return false;
  SearchText& search = SearchFor(pattern, (op & CxOpIgnoreCase) == 0);
  xub_StrLen start = 0;
  xub_StrLen end = text.Len();
  bool fits = search.SearchFrwrd(text, &start, &end);
  if (fits && (op & CxOpOperationMask) != CxOpContains) fits = start == 0 && end == text.Len();
  return fits != Negated(op);
}

// Applies negation to the answer of operations 1, 2, 8 and 16; every other
// operation fits nothing.
bool Finish(unsigned short op, bool answer) {
  switch (op & CxOpOperationMask) {
    case CxOpGreater:
    case CxOpEqual:
    case CxOpContains:
    case CxOpGreaterEqual:
      return answer != Negated(op);
    default:
      return false;
  }
}

bool IsUnicodeType(CxPropertyType* type) {
  return type == UString_GetPropertyType() || type == CxSplitUString_GetPropertyType();
}

const kbu::OUString& TextOf(CxPropertyType* type, const void* value) {
  if (type == CxSplitUString_GetPropertyType()) return static_cast<const CxSplitUString*>(value)->GetText();
  return *static_cast<const kbu::OUString*>(value);
}

bool Contains(const String& v, const String& a) { return v.Search(a) != STRING_NOTFOUND; }
bool Contains(const kbu::OUString& v, const kbu::OUString& a) { return v.indexOf(a) >= 0; }

// Byte strings compare equal ignoring case by the locale; Unicode strings
// when their upper-cased texts are equal.
bool EqualsIgnoringCase(const International& intl, const String& v, const String& a) {
  return intl.Compare(v, a, INTN_COMPARE_IGNORECASE) == COMPARE_EQUAL;
}
bool EqualsIgnoringCase(const International& intl, const kbu::OUString& v, const kbu::OUString& a) {
  return intl.ToUpper(v) == intl.ToUpper(a);
}

// The comparison rules shared by both string families, for a text type S
// (String or kbu::OUString).
template <class S>
bool CompareFits(const S& v, const S& a, unsigned short op) {
  const International& intl = Locale();
  const bool ignoreCase = (op & CxOpIgnoreCase) != 0;
  const uint16_t flags = ignoreCase ? INTN_COMPARE_IGNORECASE : 0;
  switch (op & CxOpOperationMask) {
    case CxOpContains:
      return Finish(op, ignoreCase ? Contains(intl.ToUpper(v), intl.ToUpper(a)) : Contains(v, a));
    case CxOpGreaterEqual:
      return Finish(op, intl.Compare(v, a, flags) != COMPARE_LESS);
    case CxOpGreater:
      return Finish(op, intl.Compare(v, a, flags) == COMPARE_GREATER);
    case CxOpEqual:
      return Finish(op, ignoreCase ? EqualsIgnoringCase(intl, v, a) : v == a);
    default:
      return false;
  }
}

}  // namespace

bool CxStringConditionFitter::Fits(CxPropertyType* type, const void* value, unsigned short op, const CxAny& arg) {
  if (arg.GetType() != type) return CxBaseFitsCondition(type, value, op, arg);
  const String& v = *static_cast<const String*>(value);
  const String& a = *static_cast<const String*>(arg.GetValue());
  if (op & CxOpTextSearch) return SearchFits(v, a, op);
  return CompareFits(v, a, op);
}

bool CxUStringConditionFitter::Fits(CxPropertyType* type, const void* value, unsigned short op, const CxAny& arg) {
  if (!IsUnicodeType(type) || !IsUnicodeType(arg.GetType())) return CxBaseFitsCondition(type, value, op, arg);
  const kbu::OUString& v = TextOf(type, value);
  const kbu::OUString& a = TextOf(arg.GetType(), arg.GetValue());
  if (op & CxOpTextSearch)
    return SearchFits(OUStringToString(v, KBU_TEXTENCODING_SYSTEM), OUStringToString(a, KBU_TEXTENCODING_SYSTEM),
                      op);
  return CompareFits(v, a, op);
}
