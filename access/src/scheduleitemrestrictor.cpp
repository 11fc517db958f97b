/*
 * Decides what a user may read and write of the schedule items in one owner's container.
 * InitRights condenses the user and owner resources into Rights, which are stored under
 * aRightsMutex and computed again when either resource changes. AccessMode combines these rights
 * with an item's access level, owner and participants, and the write checks build on its result.
 * Writes are reduced to the permitted entries, and a participant's changes to another organizer's
 * item lead to a reply. OnChange fires participant jobs for changes made within a write to the
 * owner's own items.
 */
#include "access/scheduleitemrestrictor.h"

#include "access/accessmode.h"
#include "access/calendarservice.h"
#include "access/replysender.h"
#include "chainvalues.h"
#include "datamodel/event.h"
#include "datamodel/resource.h"
#include "datamodel/task.h"
#include "scheduleitemrestrictor_impl.h"

using namespace cxchain;

namespace {

const kbu::OUString kParticipants(u"Participants");

// Treats a stored right outside the known range as no view at all.
unsigned short ValidRight(unsigned short right) {
  return right >= CxViewFull && right <= CxViewNothing ? right : CxViewNothing;
}

}  // namespace

CxScheduleItemRestrictor::CxScheduleItemRestrictor(ICxCalendarService& service, const kbu::OUString& containerType,
                                                   const kbu::OUString& ownerUid, const kbu::OUString& userUid,
                                                   std::shared_ptr<ICxReplySender> replySender,
                                                   CxObjectContainer* items)
    : rService(service),
      aContainerType(containerType),
      aOwnerUid(ownerUid),
      aUserUid(userUid),
      pReplySender(std::move(replySender)),
      pItems(items),
      pRights(std::make_unique<Rights>()) {
  // Registered first, so that no change after the reads below is missed.
  rService.GetResources().AddModifiedListener(this);
  InitRights();
}

CxScheduleItemRestrictor::~CxScheduleItemRestrictor() { rService.GetResources().RemoveModifiedListener(this); }

void CxScheduleItemRestrictor::InitRights() {
  CxObjectContainer& resources = rService.GetResources();
  // The records are read and the rights stored under one shared hold: a
  // change of either record (sent under the exclusive lock, and computing
  // the rights again) comes wholly before or after, so rights read before a
  // revocation never overwrite those computed after it.
  const CxObjectIterator hold(resources);
  CxResource user;
  // A missing user record leaves both administrator flags false.
  const bool hasUser = ReadResource(resources, aUserUid, user);
  CxResource owner;
  const bool hasOwner = ReadResource(resources, aOwnerUid, owner);

  // Built in a local object and stored in one step at the end, so that a reader never sees
  // half-computed rights.
  Rights rights;
  rights.bSuperAdministrator = hasUser && user.bIsSuperAdministrator;
  rights.bMayRemoveForeignItems = hasUser && user.bMayRemoveForeignItems;
  bool designate = false;
  if (hasOwner)
    for (unsigned short i = owner.aDesignates.Count(); i-- > 0 && !designate;)
      designate = *owner.aDesignates.GetObject(i) == aUserUid;
  // A super administrator, the owner and a designate of the owner are treated alike here. The
  // owner keeps full rights even if the owner's record cannot be read.
  rights.bFull = rights.bSuperAdministrator || aUserUid == aOwnerUid || designate;
  if (rights.bFull) {
    rights.nPublic = rights.nConfidential = rights.nPrivate = CxViewFull;
  } else if (hasOwner) {
    owner.GetRights(aUserUid, rights.nPublic, rights.nConfidential, rights.nPrivate);
    rights.nPublic = ValidRight(rights.nPublic);
    rights.nConfidential = ValidRight(rights.nConfidential);
    rights.nPrivate = ValidRight(rights.nPrivate);
  }
  std::lock_guard lock(aRightsMutex);
  *pRights = rights;
}

// Returns a copy, so that a check works with one consistent set of rights even if they are
// computed again meanwhile.
CxScheduleItemRestrictor::Rights CxScheduleItemRestrictor::GetRights() const {
  std::lock_guard lock(aRightsMutex);
  return *pRights;
}

bool CxScheduleItemRestrictor::HasFullRights() const { return GetRights().bFull; }

bool CxScheduleItemRestrictor::Belongs(const CxScheduleItem& item) {
  return NamesLocalResource(rService, item.GetOwnerUid(), aOwnerUid);
}

bool CxScheduleItemRestrictor::ReadOwner(CxResource& owner) const {
  return ReadResource(rService.GetResources(), aOwnerUid, owner);
}

unsigned short CxScheduleItemRestrictor::RightFor(const CxScheduleItem& item, const Rights& rights) const {
  switch (item.nAccessLevel) {
    case CxLevelPrivate:
      return rights.nPrivate;
    case CxLevelPublic:
      return rights.nPublic;
    case CxLevelConfidential:
      return rights.nConfidential;
    // An unknown access level grants nothing.
    default:
      return CxViewNothing;
  }
}

// Read bits come from the right for the item's level; write bits need full rights. Someone with
// CxViewFull on public items but without bFull gets both read bits for a public item and no write
// level.
unsigned short CxScheduleItemRestrictor::AccessMode(const CxScheduleItem& item, const Rights& rights) {
  const unsigned short right = RightFor(item, rights);
  const bool task = item.GetClass().IsDerivedOf(CxTask::StaticGetClass());
  unsigned short mode = 0;
  if (right == CxViewFull) mode = CxAccessReadBusy | CxAccessReadFull;
  // Tasks give no busy time, so this right leaves a task's mode at 0.
  if (right == CxViewBusyTime && !task) mode = CxAccessReadBusy;
  if (!rights.bFull) return mode;
  // The owner's own items are fully writable, and a super administrator may write any item.
  if (rights.bSuperAdministrator || Belongs(item)) return mode | CxAccessRemovable | CxAccessWriteEverything;
  // A copy of another organizer's item: the owner writes what its own
  // participant entry allows.
  if (rights.bMayRemoveForeignItems) mode |= CxAccessRemovable;
  for (unsigned short i = 0; i < item.aParticipants.Count(); ++i) {
    const CxParticipant& p = *item.aParticipants.GetObject(i);
    if (!NamesLocalResource(rService, UrlOf(p), aOwnerUid)) continue;
    mode |= p.nRole == CxRoleResponsible ? CxAccessWriteResponsible : CxAccessWriteParticipant;
    // The first entry naming the owner decides; a later entry with another role is ignored.
    break;
  }
  return mode;
}

unsigned short CxScheduleItemRestrictor::GetAccessMode(const CxContainerObject* record) {
  const CxScheduleItem* item = AsItem(record);
  return item ? AccessMode(*item, GetRights()) : 0;
}

void CxScheduleItemRestrictor::RemoveForbiddenReadProperties(const CxContainerObject* record,
                                                             CxPropertyValueList& values) {
  const CxScheduleItem* item = AsItem(record);
  // A record that is no schedule item counts as not viewable, and its values are blanked.
  const unsigned short right = item ? RightFor(*item, GetRights()) : CxViewNothing;
  if (right == CxViewFull) return;
  const ItemHandles& h = ItemHandles::Get();
  const bool busyTime = right == CxViewBusyTime && &item->GetClass() == &CxEvent::StaticGetClass();
  for (unsigned short i = values.Count(); i-- > 0;) {
    CxPropertyValue& entry = *values.GetObject(i);
    // Relies on the busy-time properties of an event having adjoining handles. A property
    // registered between these two would become readable with this right.
    if (busyTime && entry.nHandle >= h.nEventBusyType && entry.nHandle <= h.nEventDayEvent) continue;
    // The entry stays in the list with its value blanked, so the caller still finds the names it
    // asked for.
    Blank(entry);
  }
}

bool CxScheduleItemRestrictor::MayCreateRecord() { return GetRights().bFull; }

bool CxScheduleItemRestrictor::MayCreateRecordWith(const CxPropertyValueList& values) {
  const unsigned short pos = FindName(values, kbu::OUString(u"Uid"));
  kbu::OUString uid;
  // Without a container, or without a usable uid, no existing record can be hit, so creation is
  // allowed.
  if (!pItems || pos == CxNoPosition || !ToUString(values.GetObject(pos)->aValue, uid)) return true;
  // The container would update a live record of that uid in place, past the
  // checks of an update (a delivered copy, which the owner writes only in
  // part).
  bool refused = false;
  WithRecord(*pItems, uid, [&](const CxContainerObject* record) {
    // A removed record does not stand in the way of a new one with its uid.
    refused = record && !record->bRemoved &&
              (GetAccessMode(record) & CxAccessWriteLevelMask) != CxAccessWriteEverything;
  });
  return !refused;
}

bool CxScheduleItemRestrictor::MayRemoveRecord(const CxContainerObject* record) {
  const Rights rights = GetRights();
  if (rights.bSuperAdministrator) return true;
  if (!rights.bFull) return false;
  const CxScheduleItem* item = AsItem(record);
  if (item && Belongs(*item)) return true;
  // Reached with full rights for items of others and for records that are no schedule items.
  return rights.bMayRemoveForeignItems;
}

void CxScheduleItemRestrictor::RemoveForbiddenWriteProperties(const CxContainerObject* record,
                                                              CxPropertyValueList& values, short mode) {
  const CxScheduleItem* item = AsItem(record);
  // Handled before the rights are read: a reply is judged by the sender it speaks for, not by the
  // rights of the user.
  if (mode == CxWriteModeReply) {
    RemoveForbiddenReplyProperties(item, values);
    return;
  }
  const Rights rights = GetRights();
  if (!record) {
    // Creation is all or nothing, as there is no item yet from which a level could be worked out.
    if (!rights.bFull) values.Clear();
    return;
  }
  if (!item) {
    values.Clear();
    return;
  }
  const unsigned short access = AccessMode(*item, rights);
  const unsigned short level = access & CxAccessWriteLevelMask;
  if (level != CxAccessWriteEverything) {
    // The list depends on the exact class, so that a task's completion entries are found for the
    // responsible participant.
    const CxStrings& writeable = GetRestrictedMembers(item->GetClass()).GetWriteable(access, rights.bFull);
    const bool participants = level != CxAccessWriteNothing || rights.bFull;
    for (unsigned short i = values.Count(); i-- > 0;) {
      const kbu::OUString& name = values.GetObject(i)->aPropertyName;
      if (writeable.FindString(name) != CxNoPosition || (participants && name == kParticipants)) continue;
      values.DeleteObject(i);
    }
  }
  if (!values.Count() || level == CxAccessWriteNothing) return;

  const unsigned short pos = FindName(values, kParticipants);
  // With full write access the values pass unchanged, except that calendar URLs in a participant
  // list are translated. A value that is no participant list stays as it is.
  if (level == CxAccessWriteEverything) {
    if (pos == CxNoPosition) return;
    CxParticipantList translated;
    if (ToParticipants(values.GetObject(pos)->aValue, translated)) {
      TranslateParticipantCalendarURLs(translated);
      values.GetObject(pos)->aValue = MakeParticipants(translated);
    }
    return;
  }

  // Levels 1 and 2: the owner answers as its own participant entry.
  CxResource owner;
  // Stays empty when the owner's record cannot be read.
  const kbu::OUString acting = ReadOwner(owner) ? CxLocalCalendarURL(rService, owner.aLogin) : kbu::OUString();
  if (pos == CxNoPosition) {
    if (level != CxAccessWriteResponsible) return;
    // The responsible participant's other changes are answered too, with
    // the participant list as stored.
    CxParticipantList stored(item->aParticipants);
    if (const CxParticipant* valid =
            RemoveForbiddenParticipantWritePropertiesAndGetValid(item->aParticipants, stored, acting)) {
      // The participant list is added to a copy for the reply. The write itself goes on with
      // values, which does not gain an entry nobody asked to change.
      CxPropertyValueList answered(values);
      AppendValue(answered, kParticipants, ItemHandles::Get().nParticipants, MakeParticipants(stored));
      SendParticipantReply(*valid, *item, answered);
    }
    return;
  }
  CxParticipantList reduced;
  const CxParticipant* valid =
      ToParticipants(values.GetObject(pos)->aValue, reduced)
          ? RemoveForbiddenParticipantWritePropertiesAndGetValid(item->aParticipants, reduced, acting)
          : nullptr;
  if (!valid) {
    // Only the participant entry is dropped; the other permitted values are still written, but no
    // reply is sent.
    values.DeleteObject(pos);
    return;
  }
  // Replaced before the reply is sent, so that the reply and the stored record carry the same
  // reduced list.
  values.GetObject(pos)->aValue = MakeParticipants(reduced);
  SendParticipantReply(*valid, *item, values);
}

// Leaves at most the participant entry in values. When a check fails the list stays empty, which
// UpdateProperties takes as nothing to write and answers with kOk.
void CxScheduleItemRestrictor::RemoveForbiddenReplyProperties(const CxScheduleItem* item,
                                                              CxPropertyValueList& values) {
  const unsigned short pos = FindName(values, kParticipants);
  if (!pReplySender || !item || pos == CxNoPosition) {
    values.Clear();
    return;
  }
  // Copied first, because Clear would destroy the entry that is put back at the end.
  CxPropertyValue entry(*values.GetObject(pos));
  values.Clear();
  CxParticipantList reduced;
  if (!ToParticipants(entry.aValue, reduced) || !reduced.Count()) return;
  // The replying participant is the first of the list, and must be the
  // sender this session speaks for.
  const kbu::OUString acting = UrlOf(*reduced.GetObject(0));
  if (acting.isEmpty() || !pReplySender->IsReplySender(acting)) return;
  if (!RemoveForbiddenParticipantWritePropertiesAndGetValid(item->aParticipants, reduced, acting)) return;
  AppendValue(values, entry.aPropertyName, entry.nHandle, MakeParticipants(reduced));
}

void CxScheduleItemRestrictor::ObjectModified(CxContainerObject*, CxContainerObject* record,
                                              const CxPropertyValueList& oldValues, const CxPropertyValueList&) {
  OnChange(record, Change::Modified, &oldValues);
}

void CxScheduleItemRestrictor::ObjectCreated(CxContainerObject* record) { OnChange(record, Change::Created, nullptr); }

void CxScheduleItemRestrictor::ObjectRemoved(CxContainerObject* record) { OnChange(record, Change::Removed, nullptr); }

void CxScheduleItemRestrictor::OnChange(const CxContainerObject* record, Change change,
                                        const CxPropertyValueList* oldValues) {
  if (AsResource(record)) {
    // Changes to other resources do not affect these rights.
    if (record->aUid == aOwnerUid || record->aUid == aUserUid) InitRights();
    return;
  }
  const CxScheduleItem* item = AsItem(record);
  WriteContext* write = item ? OwnWrite(record) : nullptr;
  // Changes without a write context, such as those to resources or made outside a write, fire no
  // jobs here, nor do changes to items of other organizers.
  if (!write || !GetRights().bFull || !Belongs(*item)) return;
  const CxParticipantList& now = item->aParticipants;
  switch (change) {
    case Change::Created:
      // The last two arguments are the lists after and before the change; null stands for an item
      // that did not exist on that side.
      FireParticipantJobs(*write, *item, &now, nullptr);
      break;
    case Change::Removed:
      FireParticipantJobs(*write, *item, nullptr, &now);
      break;
    case Change::Modified: {
      CxParticipantList previous;
      const unsigned short pos = FindHandle(*oldValues, ItemHandles::Get().nParticipants);
      const bool changed = pos != CxNoPosition && ToParticipants(oldValues->GetObject(pos)->aValue, previous);
      // If the old values hold no participant list, the current one is passed for both sides, so
      // that the comparison shows nobody added or dropped.
      FireParticipantJobs(*write, *item, &now, changed ? &previous : &now);
      break;
    }
  }
}
