// CxDuration: a signed number of seconds (negative durations point
// backwards in time) and its arithmetic with date-times.
//
// Results that do not fit 32 bits saturate at the ends of the range rather
// than wrapping.
//
// A CxDuration is a plain value; its component-model type is a structure of
// its own (below).
#pragma once

#include <cstdint>

#include "obx/declare.h"
#include "tools/datetime.h"

class CxDuration {
 public:
  CxDuration() = default;
  explicit CxDuration(int32_t seconds) : nSeconds(seconds) {}
  // The signed number of seconds from `a` to `b` (negative when b is before
  // a); hundredths are not counted.
  CxDuration(const DateTime& a, const DateTime& b);

  int32_t GetSeconds() const { return nSeconds; }
  void SetSeconds(int32_t seconds) { nSeconds = seconds; }

  CxDuration& operator+=(const CxDuration& d);

  friend bool operator==(const CxDuration& a, const CxDuration& b) { return a.nSeconds == b.nSeconds; }

 private:
  int32_t nSeconds = 0;
};

// The component-model structure "com.zor.brix.schedule.Duration" {"Seconds"
// INT32}, whose value memory is a CxDuration.
OBX_DECLARE_TYPE(CxDuration)

CxDuration operator+(const CxDuration& a, const CxDuration& b);
// `dt` moved by `d`, across day, month and year boundaries; hundredths of
// `dt` are dropped.
DateTime operator+(const DateTime& dt, const CxDuration& d);
