/*
 * Finds text by compiling the search text once into an ICU regular expression, literal or not, and
 * running it over a range of each given text. The constructor leaves the matcher null if the
 * pattern is too long or does not compile, and searches then return false. Both search overloads
 * set the input and finish in Engine::find. The Engine holds the state of the current search, so
 * one object serves one search at a time.
 */
#include "tools/search.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <algorithm>

#include "kbu/textcvt.h"

SearchParam::SearchParam(const String& searchText, SearchType type, bool caseSensitive)
    : bytes_(searchText), isBytes_(true), type_(type), caseSensitive_(caseSensitive) {}

SearchParam::SearchParam(const UniString& searchText, SearchType type, bool caseSensitive)
    : units_(searchText), isBytes_(false), type_(type), caseSensitive_(caseSensitive) {}

struct SearchText::Engine {
  std::unique_ptr<icu::RegexPattern> pattern;
  std::unique_ptr<icu::RegexMatcher> matcher;  // null: never matches
  icu::UnicodeString input;                    // the text of the current search
  UText* utf8 = nullptr;                       // or the UTF-8 text of it
  // The matcher refers to its input and does not copy it, so this must live as long as the
  // matcher.
  const icu::UnicodeString empty;

  ~Engine() {
    matcher.reset();
    if (utf8) utext_close(utf8);
  }

  // Runs the search over the input that the caller has set with reset()
  // and detaches the input again.
  bool find(int64_t begin, int64_t end, int64_t* mStart, int64_t* mEnd) {
    UErrorCode err = U_ZERO_ERROR;
    // ICU treats the region's bounds as anchors by default, so ^ can match at begin.
    matcher->region(begin, end, err);
    // Reaching the time or stack limit sets err and counts as no match.
    bool found = U_SUCCESS(err) && matcher->find(err) && U_SUCCESS(err);
    if (found) {
      *mStart = matcher->start64(err);
      *mEnd = matcher->end64(err);
      found = U_SUCCESS(err);
    }
    matcher->reset(empty);  // drop the caller's text
    return found;
  }
};

SearchText::SearchText(const SearchParam& param, const International&, kbu_TextEncoding encoding)
    : engine_(std::make_unique<Engine>()), encoding_(encoding) {
  icu::UnicodeString pattern;
  if (param.IsByteString()) {
    const String& s = param.GetSrchStr();
    std::u16string u = kbu::convertToUnicode(s.GetBuffer(), s.Len(), encoding);
    pattern = icu::UnicodeString(u.data(), static_cast<int32_t>(u.size()));
  } else {
    pattern = icu::UnicodeString(param.GetSrchUniStr().GetBuffer(), param.GetSrchUniStr().Len());
  }
  if (pattern.length() > kMaxPatternLength) return;
  // Every type but SRCH_REGEXP is taken literally, so a dot then matches just a dot.
  uint32_t flags = param.GetSrchType() == SearchParam::SRCH_REGEXP ? 0 : UREGEX_LITERAL;
  if (!param.IsCaseSensitive()) flags |= UREGEX_CASE_INSENSITIVE;
  UErrorCode err = U_ZERO_ERROR;
  UParseError parseError;
  engine_->pattern.reset(icu::RegexPattern::compile(pattern, flags, parseError, err));
  if (U_FAILURE(err) || !engine_->pattern) {
    engine_->pattern.reset();
    return;
  }
  engine_->matcher.reset(engine_->pattern->matcher(err));
  if (engine_->matcher) {
    // The limits stop patterns that backtrack without measure, such as (a+)+b on a long run of a.
    // If they cannot be set, the matcher is dropped below.
    engine_->matcher->setTimeLimit(kRegexStepLimit, err);
    engine_->matcher->setStackLimit(kRegexStackBytes, err);
  }
  if (U_FAILURE(err)) engine_->matcher.reset();
}

SearchText::~SearchText() = default;

namespace {

// Cuts both positions to the length: with length 5, 2 and 9 become 2 to 5. A start beyond the end
// gives false.
bool clampRange(xub_StrLen len, const xub_StrLen* start, const xub_StrLen* end, int64_t* b, int64_t* e) {
  *b = std::min(*start, len);
  *e = std::min(*end, len);
  return *b <= *e;
}

}  // namespace

// start and end carry the range in and the match out; they stay unchanged when nothing is found.
bool SearchText::SearchFrwrd(const String& text, xub_StrLen* start, xub_StrLen* end) {
  Engine& en = *engine_;
  int64_t b, e, ms, me;
  if (!en.matcher || !clampRange(text.Len(), start, end, &b, &e)) return false;
  UErrorCode err = U_ZERO_ERROR;
  if (encoding_ == KBU_TEXTENCODING_SYSTEM || encoding_ == KBU_TEXTENCODING_UTF8) {
    // Searched in place: the positions ICU answers are byte positions.
    en.utf8 = utext_openUTF8(en.utf8, text.GetBuffer(), text.Len(), &err);
    if (U_FAILURE(err)) return false;
    en.matcher->reset(en.utf8);
  } else {
    // Single-byte encodings: one unit per byte, so positions carry over.
    std::u16string u = kbu::convertToUnicode(text.GetBuffer(), text.Len(), encoding_);
    // Kept in the Engine because the matcher reads it during find, after the local u is gone.
    en.input = icu::UnicodeString(u.data(), static_cast<int32_t>(u.size()));
    en.matcher->reset(en.input);
  }
  if (!en.find(b, e, &ms, &me)) return false;
  *start = static_cast<xub_StrLen>(ms);
  *end = static_cast<xub_StrLen>(me);
  return true;
}

bool SearchText::SearchFrwrd(const UniString& text, xub_StrLen* start, xub_StrLen* end) {
  Engine& en = *engine_;
  int64_t b, e, ms, me;
  if (!en.matcher || !clampRange(text.Len(), start, end, &b, &e)) return false;
  en.input = icu::UnicodeString(false, text.GetBuffer(), text.Len());  // read-only alias
  en.matcher->reset(en.input);
  bool found = en.find(b, e, &ms, &me);
  // find has already detached the matcher, so the alias can be emptied before the caller's text
  // goes away.
  en.input.remove();
  if (!found) return false;
  *start = static_cast<xub_StrLen>(ms);
  *end = static_cast<xub_StrLen>(me);
  return true;
}
