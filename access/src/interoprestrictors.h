// The restrictors of the server-to-server account's chains (private to the
// access provider). The account delivers participant updates between servers
// and nothing more, whatever flags its resource record carries:
//
// CxReadOnlyRestrictor (adminrestrictors.h) for "TimeZones": writes nothing,
// creates and removes nothing; reads are not reduced.
// CxInteropResourceRestrictor ("Resources"): read-only as that, and reads keep only
// what every user reads of another user's record ("Login",
// "IsScheduleableResource", "Name", "Uid", "ReadAccess", "AccessMode",
// "CalendarURL", "EMail"); every other value, "Password" included, is
// blanked.
// CxInteropItemRestrictor ("Events", "Tasks"), over the schedule-item
// restrictor of the account's session:
// - a copy (an item whose organizer is not the container's owner) has access
//   mode 307 and is read in full; creations, updates and removals of copies
//   pass whole; a write that would make the container's owner the organizer
//   is dropped, and so is a creation whose "Uid" names a live record or a
//   removed item of the owner;
// - an item organised by the container's owner has access mode 0, reads
//   blank, is neither changed (write mode 1) nor removed;
// - a reply (write mode 2) is judged by the schedule-item restrictor alone,
//   which applies it only for the reply sender it was given;
// - change notifications and the write brackets go to the schedule-item
//   restrictor, which so sends nothing for copies and nothing for replies.
//
// Thread safety: no state of their own besides what they are given.
#pragma once

#include <memory>

#include "access/adminrestrictors.h"
#include "access/restrictor.h"
#include "access/scheduleitemrestrictor.h"
#include "kbu/oustring.h"

class CxObjectContainer;
class CxScheduleItem;
class ICxCalendarService;

class CxInteropResourceRestrictor : public CxReadOnlyRestrictor {
 public:
  void RemoveForbiddenReadProperties(const CxContainerObject* record, CxPropertyValueList& values) override;
};

class CxInteropItemRestrictor : public CxRestrictor {
 public:
  // `items` is the record container of the chain; neither it nor `service`
  // is owned.
  CxInteropItemRestrictor(std::unique_ptr<CxScheduleItemRestrictor> inner, ICxCalendarService& service,
                          CxObjectContainer& items, const kbu::OUString& ownerUid);

  void ObjectModified(CxContainerObject* oldRecord, CxContainerObject* record, const CxPropertyValueList& oldValues,
                      const CxPropertyValueList& newValues) override;
  void ObjectCreated(CxContainerObject* record) override;
  void ObjectRemoved(CxContainerObject* record) override;

  unsigned short GetAccessMode(const CxContainerObject* record) override;
  void RemoveForbiddenWriteProperties(const CxContainerObject* record, CxPropertyValueList& values,
                                      short mode) override;
  void RemoveForbiddenReadProperties(const CxContainerObject* record, CxPropertyValueList& values) override;
  bool MayCreateRecord() override { return true; }
  bool MayCreateRecordWith(const CxPropertyValueList& values) override;
  bool MayRemoveRecord(const CxContainerObject* record) override;
  void BeginWrite(const CxContainerObject* record, short mode) override;
  void EndWrite(bool written) override;

  CxScheduleItemRestrictor& GetInner() const { return *pInner; }

 private:
  // Whether `record` is a schedule item that is no copy.
  bool IsOwnersItem(const CxContainerObject* record) const;
  // Whether `values` name the container's owner as the organizer.
  bool NamesOwnerAsOrganizer(const CxPropertyValueList& values) const;

  std::unique_ptr<CxScheduleItemRestrictor> pInner;
  ICxCalendarService& rService;
  CxObjectContainer& rItems;
  kbu::OUString aOwnerUid;
};
