// What a cursor offers for showing its rows to people: grouping levels and
// values, display texts of property values and display names of properties.
// Display texts follow the application's locale and the calendar's choice
// tables (an enumerated number shows as its choice text); they are for
// people, not for parsing.
#pragma once

#include <cstdint>

#include "obx/typetraits.h"

// A grouped cursor (its descriptor's "Grouping" holds terms) shows a group
// row before the rows of each group. Levels count the grouping terms from 0;
// a row whose level is below the number of terms is a group row, any other
// row a record row.
class XScheduleGrouping : public XInterface {
  OBX_INTERFACE(XScheduleGrouping, XInterface)
  // The level of the row at the position, as of the last move onto a row.
  virtual int32_t getRecordGroupingLevel() = 0;
  // The display text of the grouping value of the row at the position at
  // `level`.
  virtual kbu::OUString getGroupingPropertyValueAsString(int32_t level) = 0;
  // That grouping value itself.
  virtual ObxAny getGroupingPropertyValue(int32_t level) = 0;
};
OBX_INTERFACE_REF(XScheduleGrouping)

class XStringPropertyAccess : public XInterface {
  OBX_INTERFACE(XStringPropertyAccess, XInterface)
  // The display text of the record's value of property `name`; the empty
  // string for a value that has no display text.
  virtual kbu::OUString getPropertyValueAsString(const kbu::OUString& name) = 0;
};
OBX_INTERFACE_REF(XStringPropertyAccess)

class XNameTranslator : public XInterface {
  OBX_INTERFACE(XNameTranslator, XInterface)
  // The display name of property `name` of the records; "Not found" when the
  // calendar has none for it.
  virtual kbu::OUString getTranslatedName(const kbu::OUString& name) = 0;
};
OBX_INTERFACE_REF(XNameTranslator)
