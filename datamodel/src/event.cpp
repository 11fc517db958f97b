/*
 * Binds the members of CxEvent and CxProtocolEvent to named, typed properties, and carries a
 * renamed property over when an older record is converted.
 */
#include "datamodel/event.h"

#include "objectmodel/basictypes.h"

void CxEvent::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxEvent, u"BusyType", nBusyType, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, CxEvent, u"Recurrences", aRecurrences, CxRecurrence::StaticGetClass().GetListPropertyType());
  CX_ADD_PROPERTY(c, CxEvent, u"StartDate", aStartDate, DateTime_GetPropertyType());
  CX_ADD_PROPERTY(c, CxEvent, u"EndDate", aEndDate, DateTime_GetPropertyType());
  CX_ADD_PROPERTY(c, CxEvent, u"DayEvent", bDayEvent, BOOL_GetPropertyType());
  CX_ADD_PROPERTY(c, CxEvent, u"Reminders", aReminders, CxReminder::StaticGetClass().GetListPropertyType(),
                  CxAccessorRestricted);
  CX_ADD_PROPERTY(c, CxEvent, u"Location", aLocation, UString_GetPropertyType());
}

void CxEvent::ConvertFromOlderVersion(const CxObject& older) {
  CxScheduleItem::ConvertFromOlderVersion(older);
  // Classes below version 199809309 are read by the name "Recurrencies". The value travels through
  // a CxAny and is set as "Recurrences" after the base conversion, so that this step has the last
  // word.
  if (older.GetClass().GetVersion() >= 199809309) return;
  CxAny recurrences;
  older.GetPropertyValue(kbu::OUString(u"Recurrencies"), recurrences);
  SetPropertyValue(kbu::OUString(u"Recurrences"), recurrences);
}

void CxProtocolEvent::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxProtocolEvent, u"Method", nMethod, UINT16_GetPropertyType());
}
