// Conversion of time-zone database source text (the zic "Rule" and "Zone"
// lines) into the system's time-zone record text, the text that the
// directory import reads into the "TimeZones" container.
//
// Only what is in force now is converted: the "Rule" lines whose TO field
// holds "max", and of each zone its last line (the one without UNTIL). Each
// zone becomes one "Begin:TimeZones" block; each rule of the zone's RULES
// name becomes one "TimeZoneInfos" period with a yearly recurrence starting
// on 1 January of year 1; a zone without such rules gets one period at its
// standard offset.
//
// A period's StartDate holds the transition's time of day in the local time
// of that period (the time after the transition), whichever kind of time the
// source gives: wall clock, standard or universal. A SAVE may be negative.
// When that local time falls on another day than the source's transition
// day, the day rule is moved by that day (Sunday on or after the 2nd, minus
// one day, is Saturday on or after the 1st) where the recurrence forms can
// say so; otherwise the day carries into StartDate.
//
// Nothing is reported: lines of other kinds, rule lines with a wrong field
// count and zones without a matching rule are handled as described; output
// goes to the stream and its error state tells of write failures.
//
// Thread safety: a CxTZImport is used by one thread at a time;
// ConvertTimeZones keeps no shared state.
#pragma once

#include <cstdint>
#include <vector>

#include "objectmodel/duration.h"
#include "tools/stream.h"
#include "tools/string.h"
#include "tools/time.h"

// The day on which a rule falls each year, in the fields of a yearly
// recurrence: Type 4 (by day, or the WeekNumber-th / last WeekDay of
// Month), 20 (the last WeekDay on or before DayOfMonth) or 21 (the first
// WeekDay on or after DayOfMonth). The defaults are those of a new
// recurrence. WeekDay runs from 1 (Monday) to 7 (Sunday).
struct CxTZDayRule {
  uint16_t nType = 1;
  bool bByWeekDay = false;
  uint16_t nDayOfMonth = 1;
  uint16_t nMonth = 1;
  uint16_t nWeekDay = 1;
  uint16_t nWeekNumber = 1;
};

// One accepted "Rule" line.
struct CxTZRule {
  enum TimeKind : uint8_t { kWallClock = 0, kStandard = 1, kUniversal = 2 };

  String aName;            // NAME
  CxTZDayRule aDayRule;    // IN and ON
  CxDuration aSaving;      // SAVE, may be negative
  Time aAt;                // AT, the time of day of the transition
  TimeKind eAtKind = kWallClock;
};

class CxTZImport {
 public:
  // `out` receives the record text; it is not owned and must outlive the
  // conversion.
  explicit CxTZImport(KtStream* out);
  CxTZImport(const CxTZImport&) = delete;
  CxTZImport& operator=(const CxTZImport&) = delete;

  // Reads the whole input twice: rules first, then zones, after seeking back
  // to its start. The input's error state is reset between the passes.
  void ImportTimeZonesFromStream(KtStream& in);

  // Splits one line into tokens, replacing those of the previous line:
  // blanks, CR and LF separate, "#" ends the line, double quotes group
  // (the quotes are dropped, an unterminated quoted token is dropped); empty
  // tokens are never stored.
  void FeedLine(const String& line);
  uint16_t GetTokenCount() const { return static_cast<uint16_t>(aTokens.size()); }
  // The token at `pos`; empty past the end.
  String GetToken(uint16_t pos) const { return pos < aTokens.size() ? aTokens[pos] : String(); }

  // "Jan" .. "Dec" give 1 .. 12, "Mon" .. "Sun" give 1 .. 7; names compare
  // exactly; any other name gives 1.
  static uint16_t MonthToNr(const char* name);
  static uint16_t DayToNr(const char* name);
  // Hours, optionally ":" minutes and ":" seconds; each part is read as a
  // decimal number that stops at its first non-digit ("2:00s" is 02:00:00).
  static void ReadTime(const String& text, Time& time);

  // Converts the current zone line whose GMTOFF is the token at `pos` (2 for
  // a "Zone" line, 0 for a continuation line). A line with an UNTIL field
  // gives nothing.
  void ProcessZone(uint16_t pos);

  // The output blocks.
  void OpenZone(const String& uid);
  void OpenZoneInfo(const CxDuration& offset);
  void CloseZoneInfo();
  void CloseZone();

  const std::vector<CxTZRule>& GetRules() const { return aRules; }

 private:
  void ReadRule();
  void WriteRulePeriod(const CxTZRule& rule, int32_t standardOffset);
  void Write(const std::string& text);

  KtStream* pOut;
  std::vector<CxTZRule> aRules;
  std::vector<String> aTokens;
  bool bContinuation = false;
  String aZoneName;
  String aDescription;
};

// Converts the zic source text of `in` into time-zone record text on `out`.
void ConvertTimeZones(KtStream& in, KtStream& out);
