/*
 * Converts time-zone source text into Begin/End property text, reading the input twice. The first
 * pass collects the open-ended rules in aRules; the second handles the zones, which can then refer
 * to rules from anywhere in the input. FeedLine splits a line into aTokens, and ReadRule and
 * ProcessZone pick fields from there by position. A zone is written from its line without an end
 * field, with one period for each collected rule of the name it gives, or a single fixed period if
 * there is none.
 */
#include "datamodel/tzimport.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "objectmodel/datetimetext.h"
#include "objectmodel/duration.h"
#include "tools/datetime.h"
#include "tz/tzdayrule.h"

namespace {

constexpr int32_t kSecondsPerDay = 24 * 3600;
// The year whose dates order the rules of one name within a year.
constexpr uint16_t kOrderingYear = 2001;

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Gives the position in the table counted from 1, by exact comparison. A null or unknown name also
// gives 1, so it reads as January or Monday.
template <size_t N>
uint16_t LookUp(const char* const (&table)[N], const char* name) {
  if (!name) return 1;
  for (size_t i = N; i-- > 0;) {
    if (std::strcmp(table[i], name) == 0) return static_cast<uint16_t>(i + 1);
  }
  return 1;
}

int32_t TimeSeconds(const Time& t) { return t.GetHour() * 3600 + t.GetMin() * 60 + t.GetSec(); }

// "-" followed by a time reads as a negative number of seconds.
int32_t ReadSignedSeconds(const String& text) {
  Time t;
  // The sign is split off because ReadTime handles unsigned fields: "-1:30" is read as 1:30, 5400
  // seconds, and returned as -5400.
  if (text.GetChar(0) == '-') {
    CxTZImport::ReadTime(text.Copy(1), t);
    return -TimeSeconds(t);
  }
  CxTZImport::ReadTime(text, t);
  return TimeSeconds(t);
}

std::string Text(const String& s) { return std::string(s.GetView()); }

// The numeric abbreviation "%z" stands for in a FORMAT: sign, hours, then
// minutes and seconds only where they are not zero ("+04", "+0545", "-0330").
// Newer sources write "%z" where older ones wrote this text, so zones keep
// the names they had.
String NumericAbbreviation(int32_t offset) {
  // Splitting the magnitude keeps minus signs out of the separate fields; the sign is printed once
  // in front.
  const int32_t magnitude = offset < 0 ? -offset : offset;
  const int32_t h = magnitude / 3600, m = magnitude / 60 % 60, sec = magnitude % 60;
  char text[16];
  if (sec)
    std::snprintf(text, sizeof text, "%c%02d%02d%02d", offset < 0 ? '-' : '+', h, m, sec);
  else if (m)
    std::snprintf(text, sizeof text, "%c%02d%02d", offset < 0 ? '-' : '+', h, m);
  else
    std::snprintf(text, sizeof text, "%c%02d", offset < 0 ? '-' : '+', h);
  return String(text);
}

bool Contains(const String& s, const char* part) { return s.Search(String(part)) != STRING_NOTFOUND; }

}  // namespace

CxTZImport::CxTZImport(KtStream* out) : pOut(out) {}

uint16_t CxTZImport::MonthToNr(const char* name) { return LookUp(kMonths, name); }

uint16_t CxTZImport::DayToNr(const char* name) { return LookUp(kDays, name); }

void CxTZImport::ReadTime(const String& text, Time& time) {
  uint32_t fields[3] = {0, 0, 0};
  xub_StrLen index = 0;
  // GetToken moves index past the field it returns and sets it to STRING_NOTFOUND after the last
  // one. Absent fields stay 0, so "2" and "2:00" mean the same.
  for (int i = 0; i < 3 && index != STRING_NOTFOUND; ++i) fields[i] = text.GetToken(0, ':', index).ToUInt32();
  time = Time(fields[0], fields[1], fields[2]);
}

// Replaces aTokens with the fields of one line. Quotes keep blanks and '#' as part of a field and
// are dropped themselves, so a quoted part joins the text directly around it.
void CxTZImport::FeedLine(const String& line) {
  aTokens.clear();
  String token;
  bool quoted = false;
  auto store = [&] {
    // Skipping empty tokens makes a run of blanks count as one separator. It also means that a
    // pair of quotes with nothing between them leaves no field.
    if (!token.IsEmpty()) aTokens.push_back(token);
    token = String();
  };
  for (xub_StrLen i = 0; i < line.Len(); ++i) {
    const char c = line.GetChar(i);
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c != '\r' && c != '\n') {
        token += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      store();
    } else if (c == '#') {
      // Ends the scan, not the field: text directly before the '#' is still stored after the loop.
      break;
    } else if (c == '"') {
      quoted = true;
    } else {
      token += c;
    }
  }
  // A line that ends inside quotes loses its unfinished field, while the fields before it are
  // kept.
  if (!quoted) store();
}

// Relies on the caller having checked for ten tokens, since it reads fields by fixed index. Rules
// whose TO field lacks "max" have an end year and are dropped.
void CxTZImport::ReadRule() {
  // Rule NAME FROM TO TYPE IN ON AT SAVE LETTER
  if (!Contains(aTokens[3], "max")) return;
  // A new rule starts from the day rule of the one read before it, so that
  // an ON field of an unknown form keeps that rule's day.
  CxTZRule rule;
  if (!aRules.empty()) rule.aDayRule = aRules.back().aDayRule;
  rule.aName = aTokens[1];
  CxTZDayRule& day = rule.aDayRule;
  day.nMonth = MonthToNr(aTokens[5].GetBuffer());

  const String& on = aTokens[6];
  const char first = on.GetChar(0);
  // "lastSun" becomes weekday 7 in week 5, the number that stands for the last one in the month.
  if (on.Copy(0, 4).Equals("last")) {
    day.nType = 4;
    day.bByWeekDay = true;
    day.nWeekDay = DayToNr(on.Copy(4).GetBuffer());
    day.nWeekNumber = 5;
  } else if (first >= '0' && first <= '9') {
    day.nType = 4;
    day.bByWeekDay = false;
    day.nDayOfMonth = static_cast<uint16_t>(on.ToUInt32());
  } else if (Contains(on, "<=") || Contains(on, ">=")) {
    const bool before = Contains(on, "<=");
    day.nType = before ? 20 : 21;
    day.bByWeekDay = true;
    day.nDayOfMonth = static_cast<uint16_t>(on.Copy(on.Search(String(before ? "<=" : ">=")) + 2).ToUInt32());
    day.nWeekDay = DayToNr(on.Copy(0, 3).GetBuffer());
  }

  const String& at = aTokens[7];
  ReadTime(at, rule.aAt);
  // The last character of AT tells which clock the time refers to; a digit there means wall clock
  // time. The index guard covers an empty field.
  switch (at.GetChar(at.Len() ? at.Len() - 1 : 0)) {
    case 's':
      rule.eAtKind = CxTZRule::kStandard;
      break;
    case 'u':
    case 'g':
    case 'z':
      rule.eAtKind = CxTZRule::kUniversal;
      break;
    default:
      rule.eAtKind = CxTZRule::kWallClock;
  }
  // SAVE may be negative, for zones whose rule lowers the offset below standard time.
  rule.aSaving = CxDuration(ReadSignedSeconds(aTokens[8]));
  aRules.push_back(rule);
}

void CxTZImport::ImportTimeZonesFromStream(KtStream& in) {
  String line;
  while (in.ReadLine(line)) {
    FeedLine(line);
    if (GetTokenCount() == 10 && aTokens[0].Equals("Rule")) ReadRule();
  }

  // Reading to the end leaves the stream in its end state, which has to be cleared before the
  // second pass. The input must therefore be seekable.
  in.ResetError();
  in.Seek(0);
  bContinuation = false;
  while (in.ReadLine(line)) {
    FeedLine(line);
    if (aTokens.empty()) continue;
    if (aTokens[0].Equals("Zone")) {
      // Kept in a member because continuation lines do not repeat the name.
      aZoneName = GetToken(1);
      // More than five fields means that the line has an end time and that the next non-empty line
      // continues the zone. Without the "Zone" keyword and the name, the same test is more than
      // three.
      bContinuation = GetTokenCount() > 5;
      ProcessZone(2);
    } else if (bContinuation) {
      bContinuation = GetTokenCount() > 3;
      ProcessZone(0);
    }
  }
}

// pos is the index of the offset field: 2 on a Zone line, 0 on a continuation line.
void CxTZImport::ProcessZone(uint16_t pos) {
  // A line with an end time has more fields and describes a past period, so it produces no output.
  if (GetTokenCount() != pos + 3) return;
  const int32_t standardOffset = ReadSignedSeconds(aTokens[pos]);
  const String& rules = aTokens[pos + 1];
  String format = aTokens[pos + 2];
  // The letter part is removed, so "CE%sT" becomes "CET" for both summer and winter.
  const xub_StrLen s = format.Search(String("%s"));
  if (s != STRING_NOTFOUND) format.Erase(s, 2);
  const xub_StrLen z = format.Search(String("%z"));
  if (z != STRING_NOTFOUND) {
    format.Erase(z, 2);
    format.Insert(NumericAbbreviation(standardOffset), z);
  }
  // With the format "CET", the zone Europe/Berlin gets the uid "CET(Europe/Berlin)" and the
  // description "Europe/Berlin (CET)".
  const String uid = format + "(" + aZoneName + ")";
  aDescription = aZoneName + " (" + format + ")";

  // The zone is opened at the first matching rule. If none matches, the block below opens it and
  // writes one period with the plain standard offset.
  bool opened = false;
  if (!rules.Equals("-")) {
    for (size_t i = aRules.size(); i-- > 0;) {
      if (!aRules[i].aName.Equals(rules)) continue;
      if (!opened) OpenZone(uid);
      opened = true;
      WriteRulePeriod(aRules[i], standardOffset);
    }
  }
  if (!opened) {
    OpenZone(uid);
    OpenZoneInfo(CxDuration(standardOffset));
    Write("StartDate:00010101T000000\n");
    CloseZoneInfo();
  }
  CloseZone();
}

// Writes one period: the total offset, the local start time and the yearly recurrence. The rule
// must be an element of aRules, because the search below recognises it by its address.
void CxTZImport::WriteRulePeriod(const CxTZRule& rule, int32_t standardOffset) {
  const CxDuration offset(standardOffset + rule.aSaving.GetSeconds());

  // The saving in force before this rule's transition: that of the rule of
  // the same name whose day comes last before this one's in the year.
  int32_t savingBefore = rule.aSaving.GetSeconds();
  const Date day = cxtz::DateOfRuleInYear(rule.aDayRule, kOrderingYear);
  const CxTZRule* before = nullptr;
  const CxTZRule* latest = nullptr;
  for (const CxTZRule& other : aRules) {
    if (&other == &rule || !other.aName.Equals(rule.aName)) continue;
    const Date d = cxtz::DateOfRuleInYear(other.aDayRule, kOrderingYear);
    if (d < day && (!before || d > cxtz::DateOfRuleInYear(before->aDayRule, kOrderingYear))) before = &other;
    if (!latest || d > cxtz::DateOfRuleInYear(latest->aDayRule, kOrderingYear)) latest = &other;
  }
  // With no earlier rule in the year, the one in force is the last of the year, carried over from
  // the year before.
  if (!before) before = latest;
  if (before) savingBefore = before->aSaving.GetSeconds();

  // The transition as a time of day in the local time after it.
  int32_t start = TimeSeconds(rule.aAt);
  switch (rule.eAtKind) {
    case CxTZRule::kWallClock:
      // Wall clock time is read on the clock before the change: 2:00 with the saving rising from 0
      // to 3600 starts at 3:00, and 3:00 with it falling back starts at 2:00.
      start += rule.aSaving.GetSeconds() - savingBefore;
      break;
    case CxTZRule::kStandard:
      start += rule.aSaving.GetSeconds();
      break;
    case CxTZRule::kUniversal:
      // Universal time needs the whole offset: 1:00 with one hour of offset and one of saving
      // starts at 3:00 local time.
      start += offset.GetSeconds();
      break;
  }
  CxTZDayRule dayRule = rule.aDayRule;
  // Rounds down for negative values too: -3600 gives -(89999 / 86400) = -1, the previous day,
  // where plain division would give 0.
  const int32_t days = start >= 0 ? start / kSecondsPerDay : -((kSecondsPerDay - 1 - start) / kSecondsPerDay);
  // The time is brought back into one day just when the day rule could move along, as -3600 then
  // becomes 82800, or 23:00. After a refusal both stay as they were, so day and time still belong
  // together.
  if (days != 0 && cxtz::ShiftDayRule(dayRule, days)) start -= days * kSecondsPerDay;
  // The first day of year 1 is the base to which the seconds are added, so the start date reaches
  // back before any date to convert.
  const DateTime startDate = DateTime::MakeDateTimeFromSec(Date(1, 1, 1), start);

  OpenZoneInfo(offset);
  std::string text = "StartDate:" + Text(DateTime2String(startDate));
  text += "\nBegin:StartRecurrences\nFrequency:1\nType:" + std::to_string(dayRule.nType);
  text += std::string("\nByWeekDay:") + (dayRule.bByWeekDay ? "true" : "false");
  text += "\nMonth:" + std::to_string(dayRule.nMonth);
  // Day-based forms need the day of the month, while the remaining weekday form is described by
  // its week number. The weekday itself follows for both weekday forms.
  if (dayRule.nType == 20 || dayRule.nType == 21 || !dayRule.bByWeekDay) {
    text += "\nDayOfMonth:" + std::to_string(dayRule.nDayOfMonth);
  } else {
    text += "\nWeekNumber:" + std::to_string(dayRule.nWeekNumber);
  }
  if (dayRule.bByWeekDay) text += "\nWeekDay:" + std::to_string(dayRule.nWeekDay);
  text += "\nEnd:StartRecurrences\n";
  Write(text);
  CloseZoneInfo();
}

// Leaves the block open; periods are written inside it until CloseZone ends it.
void CxTZImport::OpenZone(const String& uid) {
  Write("Begin:TimeZones\nUid:" + Text(uid) + "\nDescription:" + Text(aDescription) +
        "\nDescription[01]:" + Text(aDescription) + "\n");
}

void CxTZImport::OpenZoneInfo(const CxDuration& offset) {
  Write("Begin:TimeZoneInfos\nOffset:" + Text(Duration2String(offset)) + "\n");
}

void CxTZImport::CloseZoneInfo() { Write("End:TimeZoneInfos\n"); }

void CxTZImport::CloseZone() { Write("End:TimeZones\n"); }

void CxTZImport::Write(const std::string& text) {
  // Without an output stream the parsing runs as usual and the text is dropped.
  if (pOut) pOut->Write(text.data(), text.size());
}

// Uses a fresh importer for each call, so no rules or zone names carry over from an earlier
// conversion.
void ConvertTimeZones(KtStream& in, KtStream& out) {
  CxTZImport import(&out);
  import.ImportTimeZonesFromStream(in);
}
