/*
 * Decides what the server-to-server account may do with an item by one question: does the item's
 * organizer resolve to the local resource that owns the container? Refused values are dropped by
 * emptying the list, not by an error. Replies, change notices and write brackets are handed to the
 * inner restrictor.
 */
#include "interoprestrictors.h"

#include "access/accessmode.h"
#include "access/adminrestrictors.h"
#include "chainvalues.h"
#include "datamodel/participant.h"
#include "datamodel/scheduleitem.h"
#include "objectmodel/objectcontainer.h"

using namespace cxchain;

void CxInteropResourceRestrictor::RemoveForbiddenReadProperties(const CxContainerObject*,
                                                                CxPropertyValueList& values) {
  for (unsigned short i = values.Count(); i-- > 0;) {
    CxPropertyValue& entry = *values.GetObject(i);
    if (!CxResourceRestrictor::IsPublicProperty(entry.aPropertyName)) Blank(entry);
  }
}

CxInteropItemRestrictor::CxInteropItemRestrictor(std::unique_ptr<CxScheduleItemRestrictor> inner,
                                                 ICxCalendarService& service, CxObjectContainer& items,
                                                 const kbu::OUString& ownerUid)
    : pInner(std::move(inner)), rService(service), rItems(items), aOwnerUid(ownerUid) {}

// False also for a record that is no schedule item, so callers test AsItem as well before they
// treat a record as a copy.
bool CxInteropItemRestrictor::IsOwnersItem(const CxContainerObject* record) const {
  const CxScheduleItem* item = AsItem(record);
  return item && NamesLocalResource(rService, item->GetOwnerUid(), aOwnerUid);
}

bool CxInteropItemRestrictor::NamesOwnerAsOrganizer(const CxPropertyValueList& values) const {
  const unsigned short pos = FindName(values, kbu::OUString(u"Owner"));
  if (pos == CxNoPosition) return false;
  CxPropertyType* type = &CxParticipant::StaticGetClass();
  const CxAny& value = values.GetObject(pos)->aValue;
  // The organizer may arrive in another type. It is converted first so that it is compared like a
  // CxParticipant; a value that cannot be converted counts as not naming the owner.
  const CxAny converted = value.GetType() == type ? value : type->ConvertFromCxAny(value);
  if (converted.GetType() != type) return false;
  return NamesLocalResource(rService, UrlOf(*static_cast<const CxParticipant*>(converted.GetValue())), aOwnerUid);
}

void CxInteropItemRestrictor::ObjectModified(CxContainerObject* oldRecord, CxContainerObject* record,
                                             const CxPropertyValueList& oldValues,
                                             const CxPropertyValueList& newValues) {
  pInner->ObjectModified(oldRecord, record, oldValues, newValues);
}

void CxInteropItemRestrictor::ObjectCreated(CxContainerObject* record) { pInner->ObjectCreated(record); }

void CxInteropItemRestrictor::ObjectRemoved(CxContainerObject* record) { pInner->ObjectRemoved(record); }

unsigned short CxInteropItemRestrictor::GetAccessMode(const CxContainerObject* record) {
  if (!AsItem(record) || IsOwnersItem(record)) return 0;
  return CxAccessModeFull;
}

void CxInteropItemRestrictor::RemoveForbiddenWriteProperties(const CxContainerObject* record,
                                                             CxPropertyValueList& values, short mode) {
  // Must come before the test below, which would clear a reply to an item of the owner.
  if (mode == CxWriteModeReply) {
    pInner->RemoveForbiddenWriteProperties(record, values, mode);
    return;
  }
  // A null record is a creation and is judged by mode and values alone. If an update of a copy
  // names the container's owner as organizer, the whole list goes, not just that entry.
  if (mode != CxWriteModeNormal || (record && (!AsItem(record) || IsOwnersItem(record))) ||
      NamesOwnerAsOrganizer(values))
    values.Clear();
}

void CxInteropItemRestrictor::RemoveForbiddenReadProperties(const CxContainerObject* record,
                                                            CxPropertyValueList& values) {
  if (AsItem(record) && !IsOwnersItem(record)) return;
  for (unsigned short i = values.Count(); i-- > 0;) Blank(*values.GetObject(i));
}

bool CxInteropItemRestrictor::MayCreateRecordWith(const CxPropertyValueList& values) {
  // Refusing an empty list also stops a creation whose values RemoveForbiddenWriteProperties has
  // already cleared.
  if (!values.Count()) return false;
  kbu::OUString uid;
  const unsigned short pos = FindName(values, kbu::OUString(u"Uid"));
  // Without a readable uid the values cannot point at an existing record, so there is nothing to
  // look up.
  if (pos == CxNoPosition || !ToUString(values.GetObject(pos)->aValue, uid)) return true;
  // The container would update a live record of that uid in place, past the
  // checks of an update, and revive a removed one with its old values: an
  // item of the owner would come back.
  bool refused = false;
  WithRecord(rItems, uid, [&](const CxContainerObject* record) {
    // An unknown uid passes, and so does that of a removed copy. A live record refuses the
    // creation even if it is a copy, and a removed item of the owner refuses it too.
    refused = record && (!record->bRemoved || IsOwnersItem(record));
  });
  return !refused;
}

bool CxInteropItemRestrictor::MayRemoveRecord(const CxContainerObject* record) {
  return AsItem(record) && !IsOwnersItem(record);
}

void CxInteropItemRestrictor::BeginWrite(const CxContainerObject* record, short mode) {
  pInner->BeginWrite(record, mode);
}

void CxInteropItemRestrictor::EndWrite(bool written) { pInner->EndWrite(written); }
