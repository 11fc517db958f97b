/*
 * Registers the properties of one time-zone period, finds its start relative to a given time and
 * upgrades older stored periods.
 */
#include "datamodel/timezoneinfo.h"

#include "datamodel/zoneperiods.h"
#include "objectmodel/basictypes.h"
#include "objectmodel/cxany.h"

void CxTimeZoneInfo::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxTimeZoneInfo, u"StartDate", aStartDate, DateTime_GetPropertyType());
  CX_ADD_PROPERTY(c, CxTimeZoneInfo, u"Offset", aOffset, CxDuration_GetPropertyType());
  CX_ADD_PROPERTY(c, CxTimeZoneInfo, u"StartRecurrences", aStartRecurrences,
                  CxRecurrence::StaticGetClass().GetListPropertyType());
}

bool CxTimeZoneInfo::GetFirstSmallerReplica(const DateTime& t, DateTime& out) const {
  // Without a recurrence the start date is the period's single start. Otherwise the first
  // recurrence alone supplies the pattern, and further entries are ignored.
  if (aStartRecurrences.Count() == 0) return CxPeriodLatestStart(aStartDate, nullptr, t, out);
  const CxRecurrencePattern rule = aStartRecurrences.GetObject(0)->GetPattern();
  return CxPeriodLatestStart(aStartDate, &rule, t, out);
}

void CxTimeZoneInfo::ConvertFromOlderVersion(const CxObject& older) {
  CxObject::ConvertFromOlderVersion(older);
  // Objects of a class version below 2 hold the list under the name "StartRecurrencies", so its
  // value is carried over to the present name.
  if (older.GetClass().GetVersion() >= 2) return;
  CxAny rules;
  older.GetPropertyValue(kbu::OUString(u"StartRecurrencies"), rules);
  SetPropertyValue(kbu::OUString(u"StartRecurrences"), rules);
}
