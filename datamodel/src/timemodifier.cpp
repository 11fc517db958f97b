/*
 * Registers a time modifier's type, weekday and time span; CxResource::GetWorkDays counts those of
 * type 1 with a weekday from 1 to 7.
 */
#include "datamodel/timemodifier.h"

#include "objectmodel/basictypes.h"

void CxTimeModifier::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxTimeModifier, u"Type", nType, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, CxTimeModifier, u"WeekDay", nWeekDay, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, CxTimeModifier, u"StartTime", aStartTime, Time_GetPropertyType());
  CX_ADD_PROPERTY(c, CxTimeModifier, u"EndTime", aEndTime, Time_GetPropertyType());
}
