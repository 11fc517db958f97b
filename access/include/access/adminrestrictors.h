// The restrictors of the shared containers: CxResourceRestrictor
// ("Resources"), CxTZRestrictor ("TimeZones"), both on CxAdminRestrictor,
// CxReadOnlyRestrictor, and on it CxBusyRangeRestrictor (the read-only
// "BusyRanges" view of an owner's events).
//
// CxAdminRestrictor listens to the "Resources" container and keeps the
// session user's flags current: administrator ("IsAdministrator" or
// "IsSuperAdministrator") and super-administrator. A user whose record is
// missing or removed has neither.
//
// CxResourceRestrictor:
// - Access mode 307 for an administrator or on the user's own record, else
//   48. Creating and removing records: administrators only.
// - Writes: a non-administrator writes nothing to another user's record and
//   never "IsAdministrator", "IsSuperAdministrator" or
//   "MayRemoveForeignItems". Only a super-administrator writes
//   "IsSuperAdministrator" or any value of a super-administrator's record.
//   Nobody changes a "Uid"; a creation whose "Uid" names a record that is not
//   removed is refused, and so is one that would revive a removed
//   super-administrator, unless a super-administrator makes it. A "Login" that another resource (not removed)
//   already has is dropped from an update and refuses a creation (a revived
//   record that writes no login keeps its old one, which counts); the empty
//   login is no login and is not checked.
//   The checks and the write they judge are one step: two writes at once
//   cannot give one login, or one new uid, to two records.
// - Reads: a non-administrator reading another user's record sees only
//   "Login", "IsScheduleableResource", "Name", "Uid", "ReadAccess",
//   "AccessMode", "CalendarURL" and "EMail", and "TimeModifiers" when it is a
//   designate of that record or the record's "ReadAccess" is set; every other
//   value is blanked. Every reader gets the fixed password mask.
// CxTZRestrictor: 307 for administrators, else 48; non-administrators write
// nothing; reads are not reduced; administrators create and remove.
// CxReadOnlyRestrictor: 48; writes nothing, creates and removes nothing;
// reads are not reduced.
// CxBusyRangeRestrictor: read-only as that, and reads show only the busy time of an event ("Uid", "BusyType",
// "Recurrences", "StartDate", "EndDate", "DayEvent"), so that neither rows
// nor query conditions reach any other property.
//
// Thread safety: see restrictor.h; the flags are atomics.
#pragma once

#include <atomic>

#include "access/restrictor.h"
#include "kbu/oustring.h"

class CxObjectContainer;

class CxAdminRestrictor : public CxRestrictor {
 public:
  // Registers with `resources` (not owned; it outlives the restrictor) and
  // reads the flags of the user `userUid`.
  CxAdminRestrictor(CxObjectContainer& resources, const kbu::OUString& userUid);
  ~CxAdminRestrictor() override;

  void ObjectModified(CxContainerObject* oldRecord, CxContainerObject* record, const CxPropertyValueList& oldValues,
                      const CxPropertyValueList& newValues) override;
  void ObjectCreated(CxContainerObject* record) override;
  void ObjectRemoved(CxContainerObject* record) override;

  bool IsAdministrator() const { return bAdministrator.load(); }
  bool IsSuperAdministrator() const { return bSuperAdministrator.load(); }

 protected:
  bool IsOwnRecord(const CxContainerObject* record) const;

  CxObjectContainer& rResources;
  kbu::OUString aUserUid;

 private:
  // The flags from the user's record (null or removed: none).
  void SetFlags(const CxContainerObject* userRecord);

  std::atomic<bool> bAdministrator{false};
  std::atomic<bool> bSuperAdministrator{false};
};

class CxResourceRestrictor : public CxAdminRestrictor {
 public:
  using CxAdminRestrictor::CxAdminRestrictor;

  unsigned short GetAccessMode(const CxContainerObject* record) override;
  void RemoveForbiddenWriteProperties(const CxContainerObject* record, CxPropertyValueList& values,
                                      short mode) override;
  void RemoveForbiddenReadProperties(const CxContainerObject* record, CxPropertyValueList& values) override;
  bool MayCreateRecord() override { return IsAdministrator(); }
  bool MayRemoveRecord(const CxContainerObject*) override { return IsAdministrator(); }
  // Refuses a "Uid" of a live record and a "Login" that is taken.
  bool MayCreateRecordWith(const CxPropertyValueList& values) override;
  // A write whose "Login" or "Uid" is checked holds a process-wide mutex
  // from the check until the write is done, so that no other write takes
  // that login or uid in between.
  void BeginWrite(const CxContainerObject* record, short mode) override;
  void EndWrite(bool written) override;

  // Whether a non-administrator reads the property `name` of another user's
  // record ("TimeModifiers" aside, which depends on the record).
  static bool IsPublicProperty(const kbu::OUString& name);

 private:
  // Whether a resource other than `except` that is not removed has `login`.
  bool LoginTaken(const kbu::OUString& login, const CxContainerObject* except) const;
  // Takes the write mutex for the current write (once).
  static void HoldChecks();
};

class CxTZRestrictor : public CxAdminRestrictor {
 public:
  using CxAdminRestrictor::CxAdminRestrictor;

  unsigned short GetAccessMode(const CxContainerObject* record) override;
  void RemoveForbiddenWriteProperties(const CxContainerObject* record, CxPropertyValueList& values,
                                      short mode) override;
  void RemoveForbiddenReadProperties(const CxContainerObject*, CxPropertyValueList&) override {}
  bool MayCreateRecord() override { return IsAdministrator(); }
  bool MayRemoveRecord(const CxContainerObject*) override { return IsAdministrator(); }
};

class CxReadOnlyRestrictor : public CxRestrictor {
 public:
  void ObjectModified(CxContainerObject*, CxContainerObject*, const CxPropertyValueList&,
                      const CxPropertyValueList&) override {}
  void ObjectCreated(CxContainerObject*) override {}
  void ObjectRemoved(CxContainerObject*) override {}

  unsigned short GetAccessMode(const CxContainerObject* record) override;
  void RemoveForbiddenWriteProperties(const CxContainerObject* record, CxPropertyValueList& values,
                                      short mode) override;
  void RemoveForbiddenReadProperties(const CxContainerObject*, CxPropertyValueList&) override {}
  bool MayCreateRecord() override { return false; }
  bool MayRemoveRecord(const CxContainerObject*) override { return false; }
};

class CxBusyRangeRestrictor : public CxReadOnlyRestrictor {
 public:
  void RemoveForbiddenReadProperties(const CxContainerObject* record, CxPropertyValueList& values) override;
};
