/*
 * Wraps and unwraps typed values, edits property lists by name or handle, and reads records of
 * other containers under their lock. The conversions signal failure by returning false and leave
 * the output as it was. The list helpers compare names or the numeric handles that a translation
 * has assigned, and ItemHandles supplies such handles for the calendar classes.
 */
#include "chainvalues.h"

#include <unordered_set>

#include "access/calendarservice.h"
#include "datamodel/event.h"
#include "datamodel/participant.h"
#include "datamodel/resource.h"
#include "datamodel/task.h"
#include "objectmodel/basictypes.h"

namespace cxchain {

CxAny MakeBool(bool value) {
  // BOOL values are held as one byte, so a C++ bool is not passed by address.
  const unsigned char b = value ? 1 : 0;
  return CxAny(&b, BOOL_GetPropertyType());
}

CxAny MakeUInt16(unsigned short value) { return CxAny(&value, UINT16_GetPropertyType()); }

CxAny MakeUInt32(uint32_t value) { return CxAny(&value, UINT32_GetPropertyType()); }

CxAny MakeUString(const kbu::OUString& value) { return CxAny(&value, UString_GetPropertyType()); }

const CxScheduleItem* AsItem(const CxContainerObject* record) {
  // The class check is what makes the static_cast below valid; a null record takes the same exit.
  if (!record || !record->GetClass().IsDerivedOf(CxScheduleItem::StaticGetClass())) return nullptr;
  return static_cast<const CxScheduleItem*>(record);
}

const CxResource* AsResource(const CxContainerObject* record) {
  if (!record || !record->GetClass().IsDerivedOf(CxResource::StaticGetClass())) return nullptr;
  return static_cast<const CxResource*>(record);
}

unsigned short FindName(const CxPropertyValueList& values, const kbu::OUString& name) {
  // Searches from the back, so the last of several equal names wins; testing before the decrement
  // ends the loop at zero without the unsigned index wrapping.
  for (unsigned short i = values.Count(); i-- > 0;)
    if (values.GetObject(i)->aPropertyName == name) return i;
  return CxNoPosition;
}

unsigned short FindHandle(const CxPropertyValueList& values, unsigned short handle) {
  for (unsigned short i = values.Count(); i-- > 0;)
    if (values.GetObject(i)->nHandle == handle) return i;
  return CxNoPosition;
}

void KeepFirstEntries(CxPropertyValueList& values) {
  std::unordered_set<kbu::OUString> seen;
  for (unsigned short i = 0; i < values.Count();) {
    // The index moves on only when an entry stays, because deleting shifts the next one into its
    // place. The names A, B, A become A, B.
    if (seen.insert(values.GetObject(i)->aPropertyName).second)
      ++i;
    else
      values.DeleteObject(i);
  }
}

void AppendValue(CxPropertyValueList& values, const kbu::OUString& name, unsigned short handle,
                 const CxAny& value) {
  CxPropertyValue* entry = values.Append();
  // When the list can't take another entry, the value is dropped without notice to the caller.
  if (!entry) return;
  entry->aPropertyName = name;
  entry->nHandle = handle;
  entry->aValue = value;
}

void Blank(CxPropertyValue& entry) { entry.aValue = CxAny::Hidden(); }

// Looks at the type alone, so a void value counts as blank whatever put it there.
bool IsBlank(const CxAny& value) { return value.GetType() == CxVoidPropertyType::GetPropertyType(); }

void SetHandles(CxPropertyNameList& names, const kbu::OUString& name, unsigned short handle) {
  for (unsigned short i = 0; i < names.Count(); ++i)
    if (names.GetObject(i)->aPropertyName == name) names.GetObject(i)->nHandle = handle;
}

bool ToUString(const CxAny& value, kbu::OUString& out) {
  CxPropertyType* type = UString_GetPropertyType();
  // A failed conversion shows only in the type of the result, which is why it is checked before
  // the cast.
  const CxAny converted = value.GetType() == type ? value : type->ConvertFromCxAny(value);
  if (converted.GetType() != type) return false;
  out = *static_cast<const kbu::OUString*>(converted.GetValue());
  return true;
}

bool ToParticipants(const CxAny& value, CxParticipantList& out) {
  CxPropertyType* type = CxParticipant::StaticGetClass().GetListPropertyType();
  const CxAny converted = value.GetType() == type ? value : type->ConvertFromCxAny(value);
  if (converted.GetType() != type) return false;
  // A list value is a plain CxList of the element type.
  out.CxList::operator=(*static_cast<const CxList*>(converted.GetValue()));
  return true;
}

CxAny MakeParticipants(const CxParticipantList& list) {
  return CxAny(&list, CxParticipant::StaticGetClass().GetListPropertyType());
}

bool ReadResource(CxObjectContainer& resources, const kbu::OUString& uid, CxResource& out) {
  bool found = false;
  WithRecord(resources, uid, [&](const CxContainerObject* record) {
    // A record marked as removed counts as not found. The values are copied while WithRecord holds
    // the lock, so the caller can use them after it is released.
    if (!record || record->bRemoved) return;
    out.SetPropertyValues(*record);
    found = true;
  });
  return found;
}

bool NamesLocalResource(ICxCalendarService& service, const kbu::OUString& url, const kbu::OUString& uid) {
  kbu::OUString local;
  // An empty URL is ruled out before the service is asked.
  return !url.isEmpty() && service.CalendarURLToLocalOwnerUid(url, local) && local == uid;
}

const kbu::OUString& UrlOf(const CxParticipant& participant) {
  // A static empty string gives the returned reference something lasting to point to. Otherwise it
  // points into the participant and is valid only as long as that value is.
  static const kbu::OUString none;
  return participant.aResourceUid.HasValue() ? *participant.aResourceUid.Get() : none;
}

// The lookups by name run once, on the first call, and later calls share the result. Event and
// task positions belong to their own class, so check a record's class before using them on it.
const ItemHandles& ItemHandles::Get() {
  static const ItemHandles handles = [] {
    const CxObjectClassBase& item = CxScheduleItem::StaticGetClass();
    const CxObjectClassBase& event = CxEvent::StaticGetClass();
    const CxObjectClassBase& task = CxTask::StaticGetClass();
    auto at = [](const CxObjectClassBase& c, const char16_t* name) { return c.GetAccessorPos(kbu::OUString(name)); };
    // Fields start at 0, which does not mean "not found"; a new field needs its own lookup below.
    ItemHandles h{};
    h.nUid = at(item, u"Uid");
    h.nTimeZoneUid = at(item, u"TimeZoneUid");
    h.nAccessLevel = at(item, u"AccessLevel");
    h.nOwnerVersion = at(item, u"OwnerVersion");
    h.nOwner = at(item, u"Owner");
    h.nParticipants = at(item, u"Participants");
    h.nCategories = at(item, u"Categories");
    h.nEventBusyType = at(event, u"BusyType");
    h.nEventDayEvent = at(event, u"DayEvent");
    h.nEventReminders = at(event, u"Reminders");
    h.nTaskState = at(task, u"TaskState");
    h.nTaskCompletionPercentage = at(task, u"CompletionPercentage");
    h.nTaskCompletionDate = at(task, u"CompletionDate");
    return h;
  }();
  return handles;
}

}  // namespace cxchain
