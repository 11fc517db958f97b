// The outer filters of the "Events" and "Tasks" chains (above the rights
// layer): CxScheduleItemFilter and its forms CxEventFilter and CxTaskFilter.
//
// Writes (FilterWriteProperties):
// - The target zone is the record of a written "TimeZoneUid", else, for an
//   existing item, of the item's "TimeZoneUid" (none when either names no
//   zone, and none for a new item without one); the session zone itself
//   counts as none.
// - Every written "TimeZoneUid" is replaced by one entry naming the target
//   zone, else the session zone. Every "DateTime" value with an invalid date
//   becomes 1970-01-01 00:00:00; with a target and a session zone, every
//   "DateTime" value is converted from the session zone to the target zone.
// - A new item of an owner whose resource record exists gets the owner's
//   "DefaultAccessLevel" and, as "Owner", an organizer participant (the
//   owner's "Name", "EMail" as "Address", "Role" 3, "State" 1, the owner's
//   calendar URL on this server as "ResourceUid") unless the write names
//   them. CxEventFilter also gives a new event one default reminder
//   (GetDefaultReminder) when the owner's "DefaultAlarmOn" is set and the
//   write has no "Reminders".
// Reads (PostFilterReadValues): every "DateTime" value with an invalid date
// becomes 1970-01-01 00:00:00; when a session zone is set and differs from
// the item's zone, each is converted from the item's zone (taken as UTC when
// that zone is not found) to the session zone. Other values pass unchanged.
//
// Thread safety: see propertyfilter.h.
#pragma once

#include <atomic>

#include "access/propertyfilter.h"
#include "kbu/oustring.h"

class CxObjectContainer;
class CxReminder;
class CxResource;
class ICxCalendarService;

class CxScheduleItemFilter : public CxPropertyFilter {
 public:
  // `service` and `timeZones` (the service's "TimeZones" container) are not
  // owned; `ownerUid` is the uid of the container's owner.
  CxScheduleItemFilter(ICxCalendarService& service, CxObjectContainer& timeZones, const kbu::OUString& ownerUid);

  void FilterWriteProperties(const CxContainerObject* object, CxPropertyValueList& values, short mode) override;
  // Nothing.
  void PreFilterReadNames(CxPropertyFilterContext& context, const CxContainerObject* object,
                          CxPropertyNameList& names) override;
  void PostFilterReadValues(CxPropertyFilterContext& context, const CxContainerObject* object,
                            CxPropertyValueList& values, const CxPropertyNameList* names) override;
  // Nothing: the outer filters have no computed properties.
  void TranslatePropertyNames(CxPropertyNameList& names) override;
  void SetTimeZone(CxTimeZone* zone) override { pSessionZone.store(zone); }

  CxTimeZone* GetTimeZone() const { return pSessionZone.load(); }

 protected:
  // The owner's resource record as it is now, copied under the Resources
  // container's lock; false when there is none.
  bool ReadOwner(CxResource& owner) const;

  ICxCalendarService& rService;

 private:
  // The zone record of `uid`; null when none.
  CxTimeZone* FindZone(const kbu::OUString& uid) const;

  std::atomic<CxTimeZone*> pSessionZone{nullptr};
  CxObjectContainer& rTimeZones;
  kbu::OUString aOwnerUid;
};

class CxEventFilter : public CxScheduleItemFilter {
 public:
  using CxScheduleItemFilter::CxScheduleItemFilter;

  // The item filter's write, then the default reminder of a new event.
  void FilterWriteProperties(const CxContainerObject* object, CxPropertyValueList& values, short mode) override;

  // Fills `reminder` from `resource`: "Type" 1, "Offset" minus the
  // resource's "DefaultReminderDistance" minutes, "Action" empty; the other
  // members keep their values.
  static void GetDefaultReminder(CxReminder& reminder, const CxResource& resource);
};

class CxTaskFilter : public CxScheduleItemFilter {
 public:
  using CxScheduleItemFilter::CxScheduleItemFilter;
};
