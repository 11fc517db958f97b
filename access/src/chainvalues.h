// Helpers of the access chain's filters and restrictors (private to access/):
// typed values, list edits by name, the handles of the calendar classes, and
// reads of records of other containers under their locks.
#pragma once

#include <cstdint>

#include "kbu/oustring.h"
#include "objectmodel/cxany.h"
#include "objectmodel/objectaccess.h"
#include "objectmodel/objectcontainer.h"
#include "objectmodel/requestvalues.h"

class CxParticipant;
class CxResource;
class CxScheduleItem;
class ICxCalendarService;
template <class T>
class CxPropertyList;
using CxParticipantList = CxPropertyList<CxParticipant>;

namespace cxchain {

CxAny MakeBool(bool value);
CxAny MakeUInt16(unsigned short value);
CxAny MakeUInt32(uint32_t value);
CxAny MakeUString(const kbu::OUString& value);

// The record as an item (resp. a resource) when its class is one; null
// otherwise.
const CxScheduleItem* AsItem(const CxContainerObject* record);
const CxResource* AsResource(const CxContainerObject* record);

// The position of the last entry named `name`; CxNoPosition when none.
unsigned short FindName(const CxPropertyValueList& values, const kbu::OUString& name);
unsigned short FindHandle(const CxPropertyValueList& values, unsigned short handle);
// Deletes every entry for which `match` holds; true when one was there.
template <class List, class F>
bool RemoveIf(List& list, F&& match) {
  bool found = false;
  for (unsigned short i = list.Count(); i-- > 0;)
    if (match(*list.GetObject(i))) {
      list.DeleteObject(i);
      found = true;
    }
  return found;
}
// Deletes every entry named `name` (resp. with that handle); true when one was there.
inline bool RemoveName(CxPropertyValueList& values, const kbu::OUString& name) {
  return RemoveIf(values, [&](const CxPropertyValue& v) { return v.aPropertyName == name; });
}
inline bool RemoveHandle(CxPropertyValueList& values, unsigned short handle) {
  return RemoveIf(values, [&](const CxPropertyValue& v) { return v.nHandle == handle; });
}
inline bool RemoveNameHandle(CxPropertyNameList& names, unsigned short handle) {
  return RemoveIf(names, [&](const CxPropertyName& n) { return n.nHandle == handle; });
}
// Deletes every entry whose name an earlier entry has already. A record takes
// the first entry of a property (later ones are overwritten by it), so the
// checks of a write judge the one that is left.
void KeepFirstEntries(CxPropertyValueList& values);
// Appends an entry with a translated handle.
void AppendValue(CxPropertyValueList& values, const kbu::OUString& name, unsigned short handle, const CxAny& value);
// The void value in place of the entry's value.
void Blank(CxPropertyValue& entry);
bool IsBlank(const CxAny& value);
// Gives every entry named `name` the handle `handle`.
void SetHandles(CxPropertyNameList& names, const kbu::OUString& name, unsigned short handle);
// Applies a name translation to the names of a value list.
template <class F>
void TranslateValueNames(CxPropertyValueList& values, F&& translate) {
  CxPropertyNameList names;
  for (unsigned short i = 0; i < values.Count(); ++i) {
    CxPropertyName* name = names.Append();
    if (!name) break;
    name->aPropertyName = values.GetObject(i)->aPropertyName;
    name->nHandle = values.GetObject(i)->nHandle;
  }
  translate(names);
  for (unsigned short i = 0; i < names.Count(); ++i) values.GetObject(i)->nHandle = names.GetObject(i)->nHandle;
}

// A value converted to "UString"; false when it does not convert.
bool ToUString(const CxAny& value, kbu::OUString& out);
// A copy of a participant list value in `out`; false when the value does
// not convert to one.
bool ToParticipants(const CxAny& value, CxParticipantList& out);
CxAny MakeParticipants(const CxParticipantList& list);

// Copies the resource record of `uid` that is not removed into `out`, under
// the container's shared lock; false when there is none.
bool ReadResource(CxObjectContainer& resources, const kbu::OUString& uid, CxResource& out);
// Runs `f(record)` with the record of `uid` (null when none) while the
// container's shared lock is held.
template <class F>
void WithRecord(CxObjectContainer& container, const kbu::OUString& uid, F&& f) {
  CxObjectIterator hold(container);
  f(container.GetObject(uid));
}

// Whether `url` is the calendar URL of the local resource `uid`.
bool NamesLocalResource(ICxCalendarService& service, const kbu::OUString& url, const kbu::OUString& uid);
// The participant's "ResourceUid"; empty when it has none.
const kbu::OUString& UrlOf(const CxParticipant& participant);

// Accessor positions of the calendar classes, looked up once by name.
struct ItemHandles {
  unsigned short nUid, nTimeZoneUid, nAccessLevel, nOwnerVersion, nOwner, nParticipants, nCategories;
  unsigned short nEventBusyType, nEventDayEvent, nEventReminders;
  unsigned short nTaskState, nTaskCompletionPercentage, nTaskCompletionDate;
  static const ItemHandles& Get();
};

}  // namespace cxchain
