// Value texts of the directory import.
#pragma once

#include <cstdint>

#include "kbu/oustring.h"
#include "objectmodel/propertytype.h"
#include "tools/date.h"
#include "tools/time.h"

namespace cxdir {

// "YYYYMMDD" (exactly 8 characters, fields not range-checked): 0 and
// `date`, or 1 with `date` unchanged.
int ReadDate(Date& date, const kbu::OUString& text);
// "HHMMSS", optionally followed by "Z" or by "+HHMM" / "-HHMM" (the local
// time's offset from UTC): 0 and the UTC seconds from midnight (negative or
// beyond a day when the offset carries over midnight), or 1.
int ReadTimeSeconds(int32_t& seconds, const kbu::OUString& text);
// Seconds from midnight wrapped into one day.
Time TimeOfDay(int32_t seconds);

// Converts `text` into the value memory `value` of `type` ("UString",
// "UINT16", "BOOL", "DateTime", "Time", "CxDuration"): true when it did;
// false, with the value untouched, for a text that does not convert or a
// type that is not read.
bool ConvertText(CxPropertyType* type, const kbu::OUString& text, void* value);

}  // namespace cxdir
