/*
 * Converts property text to a value of the type asked for, leaving the target untouched when it
 * reports failure. Times become seconds after midnight UTC; an offset can push them below 0 or
 * past the end of the day. ConvertText then carries a DateTime into the neighbouring date, while a
 * plain Time wraps around within its day through TimeOfDay.
 */
#include "dirimport/dirvalues.h"

#include <cmath>

#include "objectmodel/basictypes.h"
#include "objectmodel/duration.h"
#include "tools/datetime.h"

namespace cxdir {

namespace {

constexpr int32_t kSecondsPerDay = 24 * 3600;

// The text read as a floating-point number and truncated, within
// [lo, hi]; not-a-number gives 0.
int64_t Truncated(const kbu::OUString& text, int64_t lo, int64_t hi) {
  const double d = text.toDouble();
  if (std::isnan(d)) return 0;
  // The limits are tested before the cast, because casting a double outside the integer's range is
  // undefined. INT64_MAX rounds up to 2^63 as a double, and ">=" catches that value too.
  if (d <= static_cast<double>(lo)) return lo;
  if (d >= static_cast<double>(hi)) return hi;
  return static_cast<int64_t>(d);
}

int32_t Field(const kbu::OUString& text, int32_t pos, int32_t len) {
  return static_cast<int32_t>(Truncated(text.copy(pos, len), 0, 99));
}

}  // namespace

// Only the length can fail. "20240315" gives 15 March 2024, and a day or month that does not exist
// is stored as written.
int ReadDate(Date& date, const kbu::OUString& text) {
  if (text.getLength() != 8) return 1;
  const auto year = static_cast<uint16_t>(Truncated(text.copy(0, 4), 0, 9999));
  date = Date(static_cast<uint16_t>(Field(text, 6, 2)), static_cast<uint16_t>(Field(text, 4, 2)), year);
  return 0;
}

int ReadTimeSeconds(int32_t& seconds, const kbu::OUString& text) {
  const int32_t length = text.getLength();
  if (length < 6) return 1;
  const int32_t local = Field(text, 0, 2) * 3600 + Field(text, 2, 2) * 60 + Field(text, 4, 2);
  if (length == 6 || text[6] == u'Z') {
    seconds = local;
    return 0;
  }
  if (length != 11) return 1;
  const int32_t offset = Field(text, 7, 2) * 3600 + Field(text, 9, 2) * 60;
  // Local time minus the offset is UTC: "003000+0100" gives 1800 - 3600 = -1800. Any sign
  // character other than "+" counts as minus.
  seconds = text[6] == u'+' ? local - offset : local + offset;
  return 0;
}

Time TimeOfDay(int32_t seconds) {
  // The second remainder brings negative values into the day: -1800 becomes 84600, which is 23:30.
  const int32_t s = ((seconds % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
  return Time(static_cast<uint32_t>(s / 3600), static_cast<uint32_t>(s / 60 % 60), static_cast<uint32_t>(s % 60));
}

bool ConvertText(CxPropertyType* type, const kbu::OUString& text, void* value) {
  if (type == UString_GetPropertyType()) {
    *static_cast<kbu::OUString*>(value) = text;
  } else if (type == UINT16_GetPropertyType()) {
    *static_cast<unsigned short*>(value) = static_cast<unsigned short>(Truncated(text, INT64_MIN, INT64_MAX));
  } else if (type == BOOL_GetPropertyType()) {
    *static_cast<unsigned char*>(value) = text.equalsIgnoreCaseAscii("true") ? 1 : 0;
  } else if (type == DateTime_GetPropertyType()) {
    Date date;
    int32_t seconds = 0;
    // Eight characters of date, one separator that is not checked, and at least six of time make
    // 15; the test also ensures that there is text from position 9 on.
    if (text.getLength() < 15 || ReadDate(date, text.copy(0, 8)) != 0 ||
        ReadTimeSeconds(seconds, text.copy(9)) != 0) {
      return false;
    }
    // An offset that carries over midnight moves the date with it.
    *static_cast<DateTime*>(value) = seconds >= 0 && seconds < kSecondsPerDay
                                         ? DateTime(date, TimeOfDay(seconds))
                                         : DateTime::MakeDateTimeFromSec(date, seconds);
  } else if (type == Time_GetPropertyType()) {
    int32_t seconds = 0;
    if (ReadTimeSeconds(seconds, text) != 0) return false;
    *static_cast<Time*>(value) = TimeOfDay(seconds);
  } else if (type == CxDuration_GetPropertyType()) {
    // "+" or "-" and a number of seconds; without a sign the number is
    // positive.
    const char16_t sign = text.isEmpty() ? u'+' : text[0];
    const bool negative = sign == u'-';
    const kbu::OUString number = sign == u'+' || sign == u'-' ? text.copy(1) : text;
    // The lower limit is INT32_MIN + 1 because negating INT32_MIN would overflow.
    const auto n = static_cast<int32_t>(Truncated(number, INT32_MIN + 1, INT32_MAX));
    static_cast<CxDuration*>(value)->SetSeconds(negative ? -n : n);
  } else {
    return false;
  }
  return true;
}

}  // namespace cxdir
