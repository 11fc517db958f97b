// CxTimeZone: a record of the "TimeZones" container, a zone's description
// and its periods, and the conversion of date-times between the zone's local
// time and UTC.
//
// Properties, after "Uid" and "LastModified": "Description" (display text),
// "TimeZoneInfos" (the periods). A zone owns its periods.
//
// The conversions choose the period in force as zoneperiods.h describes:
// the period whose latest beginning is the latest wins, later list entries
// on ties; without a period that has begun the value is left unchanged.
// Each costs one lookup per period; nothing is reported.
//
// Thread safety: none of its own; the owner of the record serialises access.
// The conversions only read the zone.
#pragma once

#include "datamodel/timezoneinfo.h"
#include "kbu/oustring.h"
#include "objectmodel/containerobject.h"
#include "objectmodel/cxlist.h"
#include "tools/datetime.h"

class CxTimeZone : public CxContainerObject {
  CX_OBJECT_CLASS(CxTimeZone, CxContainerObject)

  kbu::OUString aDescription;                   // "Description"
  CxPropertyList<CxTimeZoneInfo> aTimeZoneInfos;  // "TimeZoneInfos"

  // A local date-time of this zone to UTC, in place.
  void ConvertToUTC(DateTime& t) const;
  // A UTC date-time to local time of this zone, in place.
  void ConvertFromUTC(DateTime& t) const;
};
