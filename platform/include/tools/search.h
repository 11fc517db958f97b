// SearchParam and SearchText: finding a search text or a pattern in a text.
//
// Search types (docs/platform.md):
//  - SRCH_NORMAL (0): the search text literally;
//  - SRCH_REGEXP (1): an ICU regular expression (the syntax of Perl and
//    java.util.regex: ".", "*", "+", "?", "[...]", "(...)", "|", "^", "$",
//    "\d", ...). A pattern that does not compile, or is longer than
//    kMaxPatternLength units, never matches. Every search is bounded: when
//    the regex engine has run kRegexStepLimit of ICU's time-limit steps
//    (about ten thousand engine operations each, whatever the machine) or
//    needs more than kRegexStackBytes of backtracking stack, the search
//    answers "no match", so one client pattern cannot stall a scan.
// Any other type counts as SRCH_NORMAL. Without case sensitivity letters
// match whatever their case (Unicode simple case folding).
//
// A String text and search text are read in the encoding passed to
// SearchText (9 by default); positions are then byte positions of the
// String, so a match never starts or ends inside a UTF-8 sequence.
// Malformed bytes read as U+FFFD.
//
// Thread safety: a SearchParam is a value. A SearchText serves one thread
// at a time (it keeps its matcher between searches).
#pragma once

#include <cstdint>
#include <memory>

#include "kbu/textenc.h"
#include "tools/string.h"

class International;

class SearchParam {
 public:
  enum SearchType : uint16_t { SRCH_NORMAL = 0, SRCH_REGEXP = 1 };

  SearchParam(const String& searchText, SearchType type = SRCH_NORMAL, bool caseSensitive = true);
  SearchParam(const UniString& searchText, SearchType type = SRCH_NORMAL, bool caseSensitive = true);

  const String& GetSrchStr() const { return bytes_; }
  const UniString& GetSrchUniStr() const { return units_; }
  bool IsByteString() const { return isBytes_; }
  SearchType GetSrchType() const { return type_; }
  bool IsCaseSensitive() const { return caseSensitive_; }

 private:
  String bytes_;
  UniString units_;
  bool isBytes_;
  SearchType type_;
  bool caseSensitive_;
};

class SearchText {
 public:
  static constexpr int32_t kMaxPatternLength = 1000;
  static constexpr int32_t kRegexStepLimit = 50;
  static constexpr int32_t kRegexStackBytes = 256 * 1024;

  // The locale does not change a search: ICU folds case alike for every
  // locale. `encoding` reads byte-string search texts and texts.
  SearchText(const SearchParam& param, const International& locale,
             kbu_TextEncoding encoding = KBU_TEXTENCODING_SYSTEM);
  SearchText(const SearchText&) = delete;
  SearchText& operator=(const SearchText&) = delete;
  ~SearchText();

  // Searches forward within [*start, *end) of the text (positions past the
  // end are clamped). On a match answers true with *start at its first
  // character and *end just past its last (so a match of the whole text has
  // *start 0 and *end == text.Len()); otherwise answers false and leaves both
  // unchanged.
  bool SearchFrwrd(const String& text, xub_StrLen* start, xub_StrLen* end);
  bool SearchFrwrd(const UniString& text, xub_StrLen* start, xub_StrLen* end);

 private:
  struct Engine;  // the compiled pattern and its matcher (ICU)
  std::unique_ptr<Engine> engine_;
  kbu_TextEncoding encoding_;
};
