/*
 * Keeps item times in the item's own time zone while clients read and write them in the session's
 * zone. Writes convert from session zone to UTC to item zone, and reads go the other way. On a
 * creation the write step also fills in what the client left out from the owner's resource record:
 * access level, organizer and, for events, a reminder.
 */
#include "access/itemfilters.h"

#include "access/accessmode.h"
#include "access/calendarservice.h"
#include "chainvalues.h"
#include "datamodel/event.h"
#include "datamodel/resource.h"
#include "datamodel/timezone.h"
#include "objectmodel/basictypes.h"

using namespace cxchain;

namespace {

const kbu::OUString kTimeZoneUid(u"TimeZoneUid");
const kbu::OUString kOwner(u"Owner");
const kbu::OUString kAccessLevel(u"AccessLevel");
const kbu::OUString kReminders(u"Reminders");

// The result points into the entry itself, so a change made through it changes the list. Null
// means the value is no date-time.
DateTime* DateTimeOf(CxPropertyValue& entry) {
  if (entry.aValue.GetType() != DateTime_GetPropertyType()) return nullptr;
  return static_cast<DateTime*>(entry.aValue.Get());
}

// A date-time whose date is not valid reads and writes as the epoch.
void FixInvalidDate(DateTime& t) {
  if (!t.IsValid()) t = DateTime(Date(19700101), Time(0));
}

}  // namespace

CxScheduleItemFilter::CxScheduleItemFilter(ICxCalendarService& service, CxObjectContainer& timeZones,
                                           const kbu::OUString& ownerUid)
    : rService(service), rTimeZones(timeZones), aOwnerUid(ownerUid) {}

// A removed zone counts as missing, just like an unknown uid; both give null.
CxTimeZone* CxScheduleItemFilter::FindZone(const kbu::OUString& uid) const {
  CxTimeZone* zone = nullptr;
  WithRecord(rTimeZones, uid, [&](CxContainerObject* record) {
    if (record && !record->bRemoved) zone = static_cast<CxTimeZone*>(record);
  });
  return zone;
}

bool CxScheduleItemFilter::ReadOwner(CxResource& owner) const {
  return ReadResource(rService.GetResources(), aOwnerUid, owner);
}

void CxScheduleItemFilter::FilterWriteProperties(const CxContainerObject* object, CxPropertyValueList& values,
                                                 short) {
  const ItemHandles& h = ItemHandles::Get();
  const CxScheduleItem* item = AsItem(object);
  // Loaded once, so that one call works with one zone even if the session's zone is changed
  // meanwhile.
  CxTimeZone* session = pSessionZone.load();

  // The zone named in the write wins over the one stored in the item. If the named zone is
  // unknown, the item's zone is not tried: `target` stays null and the session zone applies.
  CxTimeZone* target = nullptr;
  const unsigned short zonePos = FindName(values, kTimeZoneUid);
  if (zonePos != CxNoPosition) {
    kbu::OUString uid;
    if (ToUString(values.GetObject(zonePos)->aValue, uid)) target = FindZone(uid);
  } else if (item) {
    target = FindZone(item->aTimeZoneUid);
  }
  if (target == session) target = nullptr;

  bool hasOwner = false;
  bool hasAccessLevel = false;
  // Runs backwards because DeleteObject moves later entries down. "TimeZoneUid" is taken out here
  // so that the entry appended after the loop is the only one.
  for (unsigned short i = values.Count(); i-- > 0;) {
    CxPropertyValue& entry = *values.GetObject(i);
    if (entry.aPropertyName == kOwner) hasOwner = true;
    if (entry.aPropertyName == kAccessLevel) hasAccessLevel = true;
    if (entry.aPropertyName == kTimeZoneUid) {
      values.DeleteObject(i);
      continue;
    }
    if (DateTime* t = DateTimeOf(entry)) {
      FixInvalidDate(*t);
      // With the session at UTC+2 and the target at UTC-5, a written 10:00 becomes 08:00 UTC and
      // is stored as 03:00. Without a different target the time is stored as written.
      if (target && session) {
        session->ConvertToUTC(*t);
        target->ConvertFromUTC(*t);
      }
    }
  }
  // Records the zone the times are now in, even when the client sent none, so that
  // PostFilterReadValues can convert them back.
  if (CxTimeZone* zone = target ? target : session) AppendValue(values, kTimeZoneUid, h.nTimeZoneUid, MakeUString(zone->aUid));

  // The defaults below are for creations only, and values sent by the client take precedence over
  // them.
  if (object) return;
  CxResource owner;
  if (!ReadOwner(owner)) return;
  if (!hasAccessLevel) AppendValue(values, kAccessLevel, h.nAccessLevel, MakeUInt16(owner.nDefaultAccessLevel));
  if (!hasOwner) {
    CxParticipant organizer;
    organizer.aName = owner.aName;
    organizer.aAddress = owner.aEMail;
    organizer.nRole = CxRoleOrganizer;
    organizer.nState = 1;
    organizer.bUpdateCalendar = 0;
    organizer.aResourceUid.Set(CxLocalCalendarURL(rService, owner.aLogin));
    AppendValue(values, kOwner, h.nOwner, CxAny(&organizer, &CxParticipant::StaticGetClass()));
  }
}

void CxScheduleItemFilter::PreFilterReadNames(CxPropertyFilterContext&, const CxContainerObject*,
                                              CxPropertyNameList&) {}

void CxScheduleItemFilter::PostFilterReadValues(CxPropertyFilterContext&, const CxContainerObject* object,
                                                CxPropertyValueList& values, const CxPropertyNameList*) {
  CxTimeZone* session = pSessionZone.load();
  const CxScheduleItem* item = AsItem(object);
  // The zone lookup waits for the first date-time and is then done once for all the others.
  bool looked = false;
  bool convert = false;
  CxTimeZone* itemZone = nullptr;
  for (unsigned short i = values.Count(); i-- > 0;) {
    DateTime* t = DateTimeOf(*values.GetObject(i));
    if (!t) continue;
    // Done before the zone checks, so invalid dates are replaced even when no conversion follows.
    FixInvalidDate(*t);
    if (!session || !item) continue;
    if (!looked) {
      looked = true;
      convert = item->aTimeZoneUid != session->aUid;
      if (convert) itemZone = FindZone(item->aTimeZoneUid);
    }
    if (!convert) continue;
    // Reverses the write: 03:00 at UTC-5 becomes 08:00 UTC, then 10:00 at UTC+2. If the item's
    // zone is not found, the stored time is taken as UTC.
    if (itemZone) itemZone->ConvertToUTC(*t);
    session->ConvertFromUTC(*t);
  }
}

void CxScheduleItemFilter::TranslatePropertyNames(CxPropertyNameList&) {}

void CxEventFilter::FilterWriteProperties(const CxContainerObject* object, CxPropertyValueList& values,
                                          short mode) {
  CxScheduleItemFilter::FilterWriteProperties(object, values, mode);
  // The presence of the entry counts, not its content: a client that sends an empty reminder list
  // gets no default one.
  if (object || FindName(values, kReminders) != CxNoPosition) return;
  CxResource owner;
  if (!ReadOwner(owner) || !owner.bDefaultAlarmOn) return;
  CxReminderList reminders;
  if (CxReminder* reminder = reminders.Append()) GetDefaultReminder(*reminder, owner);
  AppendValue(values, kReminders, ItemHandles::Get().nEventReminders,
              CxAny(&reminders, CxReminder::StaticGetClass().GetListPropertyType()));
}

void CxEventFilter::GetDefaultReminder(CxReminder& reminder, const CxResource& resource) {
  reminder.nType = 1;
  // The cast to a signed type comes before the minus, so the offset is negative: a distance of 15
  // gives -900.
  reminder.aOffset = CxDuration(-static_cast<int32_t>(resource.nDefaultReminderDistance) * 60);
  reminder.aAction = kbu::OUString();
}
