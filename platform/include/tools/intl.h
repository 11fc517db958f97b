// International: locale data for comparing, upper-casing and showing texts.
//
// Every locale (any language and country code, (0, 0) included) compares
// with the Unicode root collation of ICU and writes dates and times in one
// fixed form, so answers never depend on the host's locale
// (docs/platform.md):
//  - Compare flag 0: tertiary strength (base letters, then accents, then
//    case), ties broken by code unit, so only equal texts compare equal;
//  - flag INTN_COMPARE_IGNORECASE (1): secondary strength (base letters and
//    accents; case ignored), no tie-break;
//  - ToUpper: Unicode full upper-case mapping without locale tailoring
//    ("ß" becomes "SS");
//  - GetDate: "YYYY-MM-DD"; GetTime: "HH:MM", then ":SS" and ".CC" on request,
//    a "-" before a negative time (a duration).
// Byte strings are read and written in the encoding passed (9 by default).
//
// Thread safety: all operations are const and may be called from any thread
// at once; comparisons of one object are serialised by its own mutex.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "kbu/oustring.h"
#include "kbu/textenc.h"
#include "tools/date.h"
#include "tools/string.h"
#include "tools/time.h"

constexpr uint16_t INTN_COMPARE_IGNORECASE = 0x0001;

class International {
 public:
  explicit International(uint16_t language = 0, uint16_t country = 0);
  International(const International&) = delete;
  International& operator=(const International&) = delete;
  ~International();

  uint16_t GetLanguage() const { return language_; }
  uint16_t GetCountry() const { return country_; }

  // Flags other than INTN_COMPARE_IGNORECASE are ignored.
  StringCompare Compare(const kbu::OUString& a, const kbu::OUString& b, uint16_t flags = 0) const;
  StringCompare Compare(const UniString& a, const UniString& b, uint16_t flags = 0) const;
  StringCompare Compare(const String& a, const String& b, uint16_t flags = 0,
                        kbu_TextEncoding encoding = KBU_TEXTENCODING_SYSTEM) const;

  kbu::OUString ToUpper(const kbu::OUString& s) const;
  UniString ToUpper(const UniString& s) const;
  String ToUpper(const String& s, kbu_TextEncoding encoding = KBU_TEXTENCODING_SYSTEM) const;

  UniString GetDate(const Date& date) const;
  UniString GetTime(const Time& time, bool withSeconds = true, bool withHundredths = false) const;

 private:
  StringCompare compareUnits(const char16_t* a, int32_t alen, const char16_t* b, int32_t blen, uint16_t flags) const;

  struct Collators;  // the ICU collators

  uint16_t language_;
  uint16_t country_;
  mutable std::mutex mutex_;  // guards the collators
  std::unique_ptr<Collators> collators_;
};

// The application's settings: its locale data. Application::GetSettings()
// answers the process-wide object.
class AllSettings {
 public:
  const International& GetInternational() const;
};
