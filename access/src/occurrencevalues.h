// Value helpers shared by the occurrence queries and the occurrence update
// access (private to the access library).
#pragma once

#include <cstdint>

#include "kbu/oustring.h"
#include "objectmodel/basictypes.h"
#include "objectmodel/cxany.h"
#include "objectmodel/requestvalues.h"
#include "tools/datetime.h"

namespace cxocc {

inline CxAny MakeDateTime(const DateTime& dt) { return CxAny(&dt, DateTime_GetPropertyType()); }

// A "DateTime" value, or a "Date" value read as that day at 00:00 (the next
// day with `nextDay`), through optional values; false for anything else.
inline bool ReadDateTime(const CxAny& value, DateTime& out, bool nextDay = false) {
  const CxAny v = value.ExtractValue();
  if (v.GetType() == DateTime_GetPropertyType()) {
    out = *static_cast<const DateTime*>(v.GetValue());
    return true;
  }
  if (v.GetType() == Date_GetPropertyType()) {
    out = DateTime(*static_cast<const Date*>(v.GetValue()));
    if (nextDay) out += 1;
    return true;
  }
  return false;
}

// The entry with `handle` (the last one), or null.
inline CxPropertyValue* Find(const CxPropertyValueList& values, unsigned short handle) {
  for (uint16_t i = values.Count(); i-- > 0;)
    if (values.GetObject(i)->nHandle == handle) return values.GetObject(i);
  return nullptr;
}

// Sets the entry with `handle` to `value`, appending one named `name` when
// there is none.
inline void Put(CxPropertyValueList& values, unsigned short handle, const kbu::OUString& name, const CxAny& value) {
  if (CxPropertyValue* entry = Find(values, handle)) {
    entry->aValue = value;
    return;
  }
  if (CxPropertyValue* entry = values.Append()) {
    entry->nHandle = handle;
    entry->aPropertyName = name;
    entry->aValue = value;
  }
}

// Deletes every entry with `handle`.
inline void Drop(CxPropertyValueList& values, unsigned short handle) {
  for (uint16_t i = values.Count(); i-- > 0;)
    if (values.GetObject(i)->nHandle == handle) values.DeleteObject(i);
}

// `dt` moved by `seconds`, hundredths kept.
inline DateTime AddSeconds(DateTime dt, int64_t seconds) {
  dt += static_cast<int32_t>(seconds / 86400);
  dt += Time::FromHundredths(seconds % 86400 * 100);
  return dt;
}

// Whole seconds from `a` to `b`.
inline int64_t SecondsBetween(const DateTime& a, const DateTime& b) {
  const Date base = a < b ? a.GetDatePart() : b.GetDatePart();
  return b.GetSecFromDateTime(base) - a.GetSecFromDateTime(base);
}

inline kbu::OUString Name(const char16_t* name) { return kbu::OUString(name); }

}  // namespace cxocc
