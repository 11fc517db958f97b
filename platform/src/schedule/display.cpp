/*
 * Describes the display-side interfaces for record grouping, for reading properties as strings and
 * for translating names.
 */
#include "schedule/xscheduledisplay.h"

#include "obx/declare.h"

// Kept local to this source file; the shorthand takes the interface first because the member
// pointer cannot be formed from the method name alone.
#define M(Self, name) OBX_METHOD(Self, name)

OBX_IMPLEMENT_INTERFACE(XScheduleGrouping, "com.zor.brix.schedule.XScheduleGrouping",
                        (0x587D25C7, 0x03C7, 0x4FEA, 0xBCE6EA4F, 0xF51AACBD),
                        M(XScheduleGrouping, getRecordGroupingLevel),
                        M(XScheduleGrouping, getGroupingPropertyValueAsString),
                        M(XScheduleGrouping, getGroupingPropertyValue))

OBX_IMPLEMENT_INTERFACE(XStringPropertyAccess, "com.zor.brix.schedule.XStringPropertyAccess",
                        (0x8B3BE515, 0x16EB, 0x4869, 0x90552614, 0x5781BBBD),
                        M(XStringPropertyAccess, getPropertyValueAsString))

OBX_IMPLEMENT_INTERFACE(XNameTranslator, "com.zor.brix.schedule.XNameTranslator",
                        (0x8928BED8, 0x5928, 0x4B5F, 0xA100660F, 0x7781D405), M(XNameTranslator, getTranslatedName))
