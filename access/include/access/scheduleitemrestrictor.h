// CxScheduleItemRestrictor: the rights policy of one owner's "Events" or
// "Tasks" container for one session user, and the participant workflow.
//
// Rights (InitRights, again whenever the owner's or the user's resource
// record changes): full rights for a super-administrator, the owner and the
// owner's "Designates"; then every view right is 1. Otherwise the owner's
// rights for the user (CxResource::GetRights), all 3 without an owner
// record; a right outside 1..3 counts as 3. The right that applies to an
// item follows its "AccessLevel": 1 private, 2 public, 3 confidential, any
// other level right 3.
//
// An item belongs to the container when its organizer's calendar URL (its
// "Owner"'s "ResourceUid") names the container owner on this server; other
// items are copies of another organizer's item delivered into this calendar.
//
// Access mode: right 1 gives 0x30, right 2 0x10 for events and 0 for tasks,
// right 3 0. With full rights a super-administrator, or anyone on an item
// that belongs, adds 0x103; on a copy, 0x100 when the user may remove
// foreign items, and 2 (the owner's participant entry has "Role" 1) or 1
// (another entry of the owner) or nothing (no entry).
//
// Reads: right 1 shows everything; right 2 on an event (exactly CxEvent)
// keeps "BusyType", "Recurrences", "StartDate", "EndDate" and "DayEvent";
// everything else is blanked.
//
// Writes, mode 1: a creation needs full rights (else nothing is written).
// A creation whose "Uid" names a live record of `items`, which the container
// would update in place, is refused unless the session writes that record
// whole (write level 3).
// Below write level 3 only the class's writeable members
// (CxRestrictedMembers) and, at levels 1 and 2 or with full rights,
// "Participants" pass; a written participant list is reduced to the stored
// list with only the "State" and "Notes" of the owner's own entry taken over,
// and that participant's reply goes to the organizer (level 2 answers also
// when only other members were written). At level 3 host names of written
// participant URLs are replaced by canonical names the service already knows.
// Writes, mode 2 (a participant's reply brought by a send protocol): only
// from a session with a reply sender (replysender.h), only the
// "Participants" value, and only the "State" and "Notes" of the participant
// the reply names (the first of the written list) when that participant is
// the sender and is in the stored list; anything else drops the whole write.
// A reply in mode 2 sends nothing.
//
// Sending: when a write of this restrictor's own session, with full rights,
// creates, changes or removes an item that belongs to the container, every
// participant (other than the organizer) with "UpdateCalendar" gets the item
// as a request (kind 1), and one removed from the list, or whose
// "UpdateCalendar" was cleared, a cancellation (kind 3). Changes that other
// sessions make send nothing here, so each change is sent once. What is to
// be sent is gathered during the write and handed to the send protocols
// after the write succeeded, outside the container's lock; a failed write
// sends nothing. The send protocol of a URL comes from a fixed table of
// schemes (".schedule" and "mailto"); other URLs get nothing.
//
// Thread safety: the rights are guarded by a mutex; the state of a write in
// progress is per thread. Several jobs of one data view may use one
// restrictor at once.
#pragma once

#include <memory>
#include <mutex>

#include "access/restrictor.h"
#include "kbu/oustring.h"
#include "obx/beans.h"
#include "obx/sequence.h"
#include "schedule/xscheduleprotocol.h"

class CxObjectContainer;
class CxParticipant;
class CxResource;
class CxScheduleItem;
class ICxCalendarService;
class ICxReplySender;
template <class T>
class CxPropertyList;
using CxParticipantList = CxPropertyList<CxParticipant>;

class CxScheduleItemRestrictor : public CxRestrictor {
 public:
  // `service` is not owned. `containerType` is "Events" or "Tasks".
  // `replySender` names the origin of a send protocol's session; null for
  // every other session. `items` is the record container of the chain (not
  // owned; null: creations are not checked against its records). Registers
  // with the service's "Resources" container and computes the rights.
  CxScheduleItemRestrictor(ICxCalendarService& service, const kbu::OUString& containerType,
                           const kbu::OUString& ownerUid, const kbu::OUString& userUid,
                           std::shared_ptr<ICxReplySender> replySender = nullptr,
                           CxObjectContainer* items = nullptr);
  ~CxScheduleItemRestrictor() override;

  void ObjectModified(CxContainerObject* oldRecord, CxContainerObject* record, const CxPropertyValueList& oldValues,
                      const CxPropertyValueList& newValues) override;
  void ObjectCreated(CxContainerObject* record) override;
  void ObjectRemoved(CxContainerObject* record) override;

  unsigned short GetAccessMode(const CxContainerObject* record) override;
  void RemoveForbiddenWriteProperties(const CxContainerObject* record, CxPropertyValueList& values,
                                      short mode) override;
  void RemoveForbiddenReadProperties(const CxContainerObject* record, CxPropertyValueList& values) override;
  bool MayCreateRecord() override;
  // Refuses a "Uid" of a live record the session does not write whole.
  bool MayCreateRecordWith(const CxPropertyValueList& values) override;
  bool MayRemoveRecord(const CxContainerObject* record) override;
  void BeginWrite(const CxContainerObject* record, short mode) override;
  void EndWrite(bool written) override;

  // Recomputes the rights from the owner's and the user's records as they
  // are now.
  void InitRights();
  bool HasFullRights() const;

  // The send protocol for the scheme of `url`: ".schedule" and "mailto" are
  // served by their services; any other scheme, or a service that is not
  // there, gives none.
  static XScheduleProtocolProviderRef GetProtocolProvider(const kbu::OUString& url);
  // The item's public properties (its class's members without flag 4), with
  // every "DateTime" value converted to UTC from the item's zone (left as
  // stored when that zone is not found).
  Sequence<PropertyValue> GetItemProperties(const CxScheduleItem& item);
  // Replaces host names of the participants' calendar URLs (those with a
  // port) by the canonical names the service already knows; others stay.
  void TranslateParticipantCalendarURLs(CxParticipantList& participants);
  // Replaces `written` by a copy of `stored` in which only the entry of
  // `actingURL` has the "State" and "Notes" of its entry in `written`;
  // answers that entry, or null (nothing changed) when either list lacks it.
  CxParticipant* RemoveForbiddenParticipantWritePropertiesAndGetValid(const CxParticipantList& stored,
                                                                       CxParticipantList& written,
                                                                       const kbu::OUString& actingURL);

 private:
  struct Rights;
  struct WriteContext;
  struct Send;

  Rights GetRights() const;
  // Whether `item` belongs to the container.
  bool Belongs(const CxScheduleItem& item);
  unsigned short RightFor(const CxScheduleItem& item, const Rights& rights) const;
  unsigned short AccessMode(const CxScheduleItem& item, const Rights& rights);
  // The owner's resource record now; false when there is none.
  bool ReadOwner(CxResource& owner) const;
  void RemoveForbiddenReplyProperties(const CxScheduleItem* item, CxPropertyValueList& values);
  // The write of this thread that this restrictor brackets and that touches
  // `record`; null when the change is another session's.
  WriteContext* OwnWrite(const CxContainerObject* record) const;
  // Gathers the requests and cancellations of a change into `write`.
  void FireParticipantJobs(WriteContext& write, const CxScheduleItem& item, const CxParticipantList* newList,
                           const CxParticipantList* oldList);
  // Gathers the reply of `entry` to the organizer of `item` into the
  // current write.
  void SendParticipantReply(const CxParticipant& entry, const CxScheduleItem& item, const CxPropertyValueList& written);
  enum class Change { Created, Modified, Removed };
  // A change of a record this restrictor hears: of the owner's or the
  // user's resource (the rights), or of an item (the workflow).
  void OnChange(const CxContainerObject* record, Change change, const CxPropertyValueList* oldValues);

  // The writes of the calling thread, innermost first.
  static thread_local WriteContext* tWrite;

  ICxCalendarService& rService;
  kbu::OUString aContainerType;
  kbu::OUString aOwnerUid;
  kbu::OUString aUserUid;
  std::shared_ptr<ICxReplySender> pReplySender;
  CxObjectContainer* pItems;
  mutable std::mutex aRightsMutex;
  std::unique_ptr<Rights> pRights;  // guarded by aRightsMutex
};
