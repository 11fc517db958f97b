// The pre-filters of the "Events" and "Tasks" chains (next to the record
// container): CxScheduleItemPreFilter and CxTaskPreFilter.
//
// An item belongs to the container when the calendar URL in its "Owner"'s
// "ResourceUid" names the local resource that owns the container
// (ICxCalendarService::CalendarURLToLocalOwnerUid); the container owner
// participates in an item when one of its "Participants" has a
// "ResourceUid" that names that resource.
//
// Reads add, when asked for (always in a change notification), the computed
// properties "Participating" (400: the owner participates), "IsResponsible"
// (402: that participant's "Role" is 1) and "IsOwner" (401: the item
// belongs to the container). A name list that asked only for computed
// properties reads nothing else.
// Writes: an existing item that belongs to the container gets its
// "OwnerVersion" raised by one (not by a reply in write mode 2); written "Categories" parts that the owner's
// resource record lacks are appended to that record's "Categories",
// written directly to the Resources container (the item keeps its value);
// written computed properties (400 to 402) are dropped.
// CxTaskPreFilter also makes a completed task (one with a "CompletionDate")
// read as "CompletionPercentage" 100 and "TaskState" 3 where these are asked
// for (always in a change notification), adding them to a list that has a
// "CompletionDate" but lacks them.
//
// Thread safety: see propertyfilter.h.
#pragma once

#include "access/propertyfilter.h"
#include "kbu/oustring.h"

class CxPropertyValue;
class CxScheduleItem;
class ICxCalendarService;

class CxScheduleItemPreFilter : public CxPropertyFilter {
 public:
  // `service` is not owned; `ownerUid` is the uid of the container's owner.
  CxScheduleItemPreFilter(ICxCalendarService& service, const kbu::OUString& ownerUid);

  void FilterWriteProperties(const CxContainerObject* object, CxPropertyValueList& values, short mode) override;
  void PreFilterReadNames(CxPropertyFilterContext& context, const CxContainerObject* object,
                          CxPropertyNameList& names) override;
  void PostFilterReadValues(CxPropertyFilterContext& context, const CxContainerObject* object,
                            CxPropertyValueList& values, const CxPropertyNameList* names) override;
  // "Participating" 400, "IsOwner" 401, "IsResponsible" 402.
  void TranslatePropertyNames(CxPropertyNameList& names) override;
  void SetTimeZone(CxTimeZone*) override {}

 protected:
  ICxCalendarService& rService;
  kbu::OUString aOwnerUid;

 private:
  bool BelongsToContainer(const CxScheduleItem& item) const;
  void MergeCategories(const CxPropertyValueList& values, short mode);
};

class CxTaskPreFilter : public CxScheduleItemPreFilter {
 public:
  using CxScheduleItemPreFilter::CxScheduleItemPreFilter;

  // The item pre-filter's read, then the completion values.
  void PostFilterReadValues(CxPropertyFilterContext& context, const CxContainerObject* object,
                            CxPropertyValueList& values, const CxPropertyNameList* names) override;

  // Sets `entry` (when given) to `value` as "UINT16"; otherwise appends an
  // entry "CompletionPercentage" (resp. "TaskState") with that property's
  // handle in CxTask.
  static void SetCompletionPercentageInList(unsigned short value, CxPropertyValue* entry,
                                            CxPropertyValueList& values);
  static void SetTaskStateInList(unsigned short value, CxPropertyValue* entry, CxPropertyValueList& values);
};
