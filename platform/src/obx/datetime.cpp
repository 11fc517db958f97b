#include "obx/datetime.h"

namespace {

// The date fields of T (Date or DateTime) and the time fields of T (Time or
// DateTime), as field functions for StructBuilder.
template <class T>
obx::StructBuilder<T>& dateFields(obx::StructBuilder<T>& b) {
  return b.template field<uint16_t>("Day", [](const T& v) { return v.GetDay(); }, [](T& v, const uint16_t& x) { v.SetDay(x); })
      .template field<uint16_t>("Month", [](const T& v) { return v.GetMonth(); }, [](T& v, const uint16_t& x) { v.SetMonth(x); })
      .template field<uint16_t>("Year", [](const T& v) { return v.GetYear(); }, [](T& v, const uint16_t& x) { v.SetYear(x); });
}

template <class T>
obx::StructBuilder<T>& timeFields(obx::StructBuilder<T>& b) {
  return b.template field<uint16_t>("Hours", [](const T& v) { return v.GetHour(); }, [](T& v, const uint16_t& x) { v.SetHour(x); })
      .template field<uint16_t>("Minutes", [](const T& v) { return v.GetMin(); }, [](T& v, const uint16_t& x) { v.SetMin(x); })
      .template field<uint16_t>("Seconds", [](const T& v) { return v.GetSec(); }, [](T& v, const uint16_t& x) { v.SetSec(x); })
      .template field<uint16_t>("HundredthSeconds", [](const T& v) { return v.Get100Sec(); },
                                [](T& v, const uint16_t& x) { v.Set100Sec(x); });
}

}  // namespace

Reflection* Date_getReflection() {
  static Reflection* const r = [] {
    obx::StructBuilder<Date> b("com.zor.brix.vmp.Date");
    return dateFields(b).build();
  }();
  return r;
}

Reflection* Time_getReflection() {
  static Reflection* const r = [] {
    obx::StructBuilder<Time> b("com.zor.brix.vmp.Time");
    return timeFields(b).build();
  }();
  return r;
}

Reflection* DateTime_getReflection() {
  static Reflection* const r = [] {
    obx::StructBuilder<DateTime> b("com.zor.brix.vmp.DateTime");
    return timeFields(dateFields(b)).build();
  }();
  return r;
}
