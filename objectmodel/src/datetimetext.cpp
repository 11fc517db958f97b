/*
 * Converts dates and times to digit text and back by fixed positions, and durations to a sign and
 * their seconds. A date takes eight digits and a time six, with a T between them when combined.
 */
#include "objectmodel/datetimetext.h"

#include <cstdlib>

namespace {
// The last `width` digits of `n`, zero-padded.
String Digits(uint32_t n, xub_StrLen width) {
  // For 7 and width 2, "00" and "7" make "007", whose last two characters are "07".
  String s(width == 4 ? "0000" : "00");
  s += String::CreateFromInt64(n);
  return s.Copy(s.Len() - width, width);
}

uint16_t Number(const String& s, xub_StrLen pos, xub_StrLen len) {
  return static_cast<uint16_t>(s.Copy(pos, len).ToUInt32());
}
}  // namespace

String Date2String(const Date& d) {
  return Digits(d.GetYear(), 4) + Digits(d.GetMonth(), 2) + Digits(d.GetDay(), 2);
}

String Time2String(const Time& t) {
  // The field getters answer the fields of the absolute value.
  return Digits(t.GetHour(), 2) + Digits(t.GetMin(), 2) + Digits(t.GetSec(), 2);
}

String DateTime2String(const DateTime& dt) { return Date2String(dt) + "T" + Time2String(dt); }

Date String2Date(const String& s) {
  Date d;
  d.SetYear(Number(s, 0, 4));
  d.SetMonth(Number(s, 4, 2));
  d.SetDay(Number(s, 6, 2));
  return d;
}

Time String2Time(const String& s) {
  Time t;
  t.SetHour(Number(s, 0, 2));
  t.SetMin(Number(s, 2, 2));
  t.SetSec(Number(s, 4, 2));
  return t;
}

// The time starts at position 9, after eight date digits and the T.
DateTime String2DateTime(const String& s) { return DateTime(String2Date(s), String2Time(s.Copy(9))); }

String Duration2String(const CxDuration& d) {
  // Widened to 64 bits so that the lowest 32-bit value still has an absolute value.
  const int64_t seconds = d.GetSeconds();
  String s(seconds > 0 ? "+" : "-");
  s += String::CreateFromInt64(std::llabs(seconds));
  return s;
}
