/*
 * Compares and upper-cases text and writes dates and times as digits. The comparison overloads
 * turn their strings into UTF-16 ranges and meet in compareUnits, which asks an ICU collator first
 * and falls back to plain code units; the upper-casing overloads meet in upper. The collators use
 * ICU's root locale, so the order does not follow the stored language and country. They are shared
 * by the callers of one object and used under mutex_.
 */
#include "tools/intl.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <string>

#include "app/application.h"
#include "kbu/textcvt.h"

namespace {

// ICU reports a fallback to other locale data as a negative warning code, which U_FAILURE lets
// pass. A real error gives null, and compareUnits then does without the collator.
std::unique_ptr<icu::Collator> makeCollator(icu::Collator::ECollationStrength strength) {
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getRoot(), err));
  if (U_FAILURE(err) || !c) return nullptr;
  c->setStrength(strength);
  // Canonically equivalent texts (precomposed or not) compare alike.
  c->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, err);
  return U_SUCCESS(err) ? std::move(c) : nullptr;
}

StringCompare toCompare(int c) { return c < 0 ? COMPARE_LESS : c > 0 ? COMPARE_GREATER : COMPARE_EQUAL; }

StringCompare compareCodeUnits(const char16_t* a, int32_t alen, const char16_t* b, int32_t blen) {
  return toCompare(std::u16string_view(a, static_cast<size_t>(alen)).compare(std::u16string_view(b, static_cast<size_t>(blen))));
}

// Upper-casing can lengthen text, so the buffer starts with 16 spare units. If that is too small,
// ICU reports the needed length and the second attempt uses exactly that: twenty "ß" get room for
// 36 units, need 40 as "SS" pairs and fit on the retry.
std::u16string upper(const char16_t* s, int32_t len) {
  std::u16string out(static_cast<size_t>(len) + 16, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = u_strToUpper(out.data(), static_cast<int32_t>(out.size()), s, len, "", &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<size_t>(n), u'\0');
      continue;
    }
    if (U_FAILURE(err)) break;
    out.resize(static_cast<size_t>(n));
    return out;
  }
  return std::u16string(s, static_cast<size_t>(len));  // ICU failed: unchanged
}

// The width is a minimum: 7 at width 2 gives 07, while 12345 at width 4 keeps its five digits.
UniString digits(unsigned v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*u", width, v);
  return UniString::CreateFromAscii(buf);
}

}  // namespace

// Either may be null when ICU lacks its collation data.
struct International::Collators {
  // Tertiary strength tells accents and case apart; secondary strength, used for noCase, still
  // tells accents apart but not case.
  std::unique_ptr<icu::Collator> exact = makeCollator(icu::Collator::TERTIARY);
  std::unique_ptr<icu::Collator> noCase = makeCollator(icu::Collator::SECONDARY);
};

International::International(uint16_t language, uint16_t country)
    : language_(language), country_(country), collators_(std::make_unique<Collators>()) {}

International::~International() = default;

StringCompare International::compareUnits(const char16_t* a, int32_t alen, const char16_t* b, int32_t blen,
                                          uint16_t flags) const {
  const bool ignoreCase = flags & INTN_COMPARE_IGNORECASE;
  icu::Collator* c = ignoreCase ? collators_->noCase.get() : collators_->exact.get();
  if (c) {
    UErrorCode err = U_ZERO_ERROR;
    UCollationResult r;
    {
      // Threads share the collator, so the lock covers the ICU call; the code-unit comparisons
      // work on the arguments and need none.
      std::lock_guard<std::mutex> lock(mutex_);
      r = c->compare(a, alen, b, blen, err);
    }
    if (U_SUCCESS(err)) {
      // A tie in an exact comparison is decided by code units, so equal then means identical
      // units: U+00E9 and e with U+0301 tie in the collator, but 0x65 sorts before 0xE9. When case
      // is ignored the tie stands.
      if (r != UCOL_EQUAL || ignoreCase) return toCompare(r);
      return compareCodeUnits(a, alen, b, blen);
    }
  }
  // Without ICU's collation data: code units, after upper-casing to ignore case.
  if (!ignoreCase) return compareCodeUnits(a, alen, b, blen);
  std::u16string ua = upper(a, alen), ub = upper(b, blen);
  return compareCodeUnits(ua.data(), static_cast<int32_t>(ua.size()), ub.data(), static_cast<int32_t>(ub.size()));
}

StringCompare International::Compare(const kbu::OUString& a, const kbu::OUString& b, uint16_t flags) const {
  return compareUnits(a.getStr(), a.getLength(), b.getStr(), b.getLength(), flags);
}

StringCompare International::Compare(const UniString& a, const UniString& b, uint16_t flags) const {
  return compareUnits(a.GetBuffer(), a.Len(), b.GetBuffer(), b.Len(), flags);
}

StringCompare International::Compare(const String& a, const String& b, uint16_t flags,
                                     kbu_TextEncoding encoding) const {
  std::u16string ua = kbu::convertToUnicode(a.GetBuffer(), a.Len(), encoding);
  std::u16string ub = kbu::convertToUnicode(b.GetBuffer(), b.Len(), encoding);
  return compareUnits(ua.data(), static_cast<int32_t>(ua.size()), ub.data(), static_cast<int32_t>(ub.size()), flags);
}

kbu::OUString International::ToUpper(const kbu::OUString& s) const {
  std::u16string u = upper(s.getStr(), s.getLength());
  return kbu::OUString(std::u16string_view(u));
}

UniString International::ToUpper(const UniString& s) const {
  return UniString(ToUpper(kbu::OUString(s.GetBuffer(), s.Len())));
}

String International::ToUpper(const String& s, kbu_TextEncoding encoding) const {
  return String(ToUpper(StringToOUString(s, encoding)), encoding);
}

UniString International::GetDate(const Date& date) const {
  UniString s = digits(date.GetYear(), 4);
  s.Append(u'-').Append(digits(date.GetMonth(), 2)).Append(u'-').Append(digits(date.GetDay(), 2));
  return s;
}

// The sign is taken from the whole value and written once, ahead of the hour. With both flags a
// time can read 09:05:03.07.
UniString International::GetTime(const Time& time, bool withSeconds, bool withHundredths) const {
  UniString s;
  if (time.GetTime() < 0) s.Append(u'-');
  s.Append(digits(time.GetHour(), 2)).Append(u':').Append(digits(time.GetMin(), 2));
  if (withSeconds) s.Append(u':').Append(digits(time.GetSec(), 2));
  if (withHundredths) s.Append(u'.').Append(digits(time.Get100Sec(), 2));
  return s;
}

const International& AllSettings::GetInternational() const { return Application::GetAppInternational(); }

// Never destroyed: static destructors of other units may still compare texts.
const International& Application::GetAppInternational() {
  static const International* intl = new International(0, 0);
  return *intl;
}

const AllSettings& Application::GetSettings() {
  static const AllSettings settings;
  return settings;
}
