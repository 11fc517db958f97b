/*
 * Calculates with signed durations in seconds. Differences and sums are formed in 64 bits and
 * clamped to the 32-bit range instead of wrapping round.
 */
#include "objectmodel/duration.h"

#include <algorithm>
#include <limits>

namespace {
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}
}  // namespace

CxDuration::CxDuration(const DateTime& a, const DateTime& b) {
  // Both times are counted from the start of the earlier date. From 23:00 to 01:00 the next day
  // that is 90000 - 82800 = 7200 seconds; swapping the two gives -7200.
  const Date base = a < b ? a.GetDatePart() : b.GetDatePart();
  nSeconds = Saturate(b.GetSecFromDateTime(base) - a.GetSecFromDateTime(base));
}

CxDuration& CxDuration::operator+=(const CxDuration& d) {
  nSeconds = Saturate(int64_t{nSeconds} + d.nSeconds);
  return *this;
}

CxDuration operator+(const CxDuration& a, const CxDuration& b) {
  CxDuration sum = a;
  return sum += b;
}

DateTime operator+(const DateTime& dt, const CxDuration& d) {
  const Date base = dt.GetDatePart();
  return DateTime::MakeDateTimeFromSec(base, dt.GetSecFromDateTime(base) + d.GetSeconds());
}

Reflection* CxDuration_getReflection() {
  // Built on the first call and shared by later ones.
  static Reflection* const r =
      obx::StructBuilder<CxDuration>("com.zor.brix.schedule.Duration")
          .field<int32_t>("Seconds", [](const CxDuration& d) { return d.GetSeconds(); },
                          [](CxDuration& d, const int32_t& s) { d.SetSeconds(s); })
          .build();
  return r;
}
