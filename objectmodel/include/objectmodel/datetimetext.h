// The compact date-time text of interchange and import files: four digits of
// the year, two each of month and day, "T", two each of hours, minutes and
// seconds ("20010105T070809"), every field zero-padded; hundredths are not
// written. Durations are written as a sign and the absolute number of
// seconds ("+90", "-30", "-0" for zero).
//
// The readers do not validate: missing or non-digit characters give what the
// platform's numeric conversion gives, and impossible dates or times are kept
// as they come. Callers that take the text from outside check the result
// (Date::IsValid) themselves.
#pragma once

#include "objectmodel/duration.h"
#include "tools/datetime.h"
#include "tools/string.h"

String DateTime2String(const DateTime& dt);
// The eight-character date part; a year above 9999 keeps its last four digits.
String Date2String(const Date& d);
// The six-character time part of the absolute value; hundredths dropped.
String Time2String(const Time& t);
// The date from the first eight characters, the time from the tenth on (the
// separator is not examined).
DateTime String2DateTime(const String& s);
Date String2Date(const String& s);
Time String2Time(const String& s);
String Duration2String(const CxDuration& d);
