// CxSmartRecurrenceUpdateAccess: the outermost layer of an owner's events
// chain (access path "Recurring.Client.Rights"). Clients address every
// occurrence of a recurring event by its occurrence uid; this layer turns
// writes addressed to an occurrence into writes on the series record:
// - every write keeps start and end in order: an end before the start
//   becomes the start, a start alone after the end becomes the end (for an
//   occurrence, against that occurrence's own start and end);
// - a change of the first occurrence moves the whole series, its rules
//   adapted to the new first date;
// - a change of a later occurrence's times splits the series: a copy of the
//   series takes the occurrences before that day, and the series record,
//   with its uid, goes on from the edited occurrence with the new times;
// - any other change of an occurrence, and any change addressed by the plain
//   series uid, changes the whole series;
// - removing any occurrence removes the whole series (removing a single
//   occurrence is the data view's removeRecurrence).
// New records are addressed by the occurrence uid of their first occurrence
// (GetUidOfLeadingObject). The layer gives no values of its own: reads go
// through the recurring-events query over the inner access.
//
// Failure: a split whose copy the inner layers refuse (no right to create),
// or of a series the session may not write whole (its "AccessMode" below
// write level 3), changes nothing and answers ktlb::kErrGeneral; when a later step of the
// split fails, the copy is removed again and that step's error answered, so
// the series never loses or doubles occurrences. An update without a record
// answers ktlb::kErrInvalidArg and writes nothing. Otherwise the inner
// layers' answers pass.
//
// Thread safety: no lock of its own; it runs in the job that writes the
// container, under the container's lock taken by the inner layers. The zone
// is atomic: the access provider may set it while another job of the same
// data view writes. The inner access, the time-zone container and the zone
// must outlive the layer.
#pragma once

#include <atomic>

#include "objectmodel/objectaccess.h"

class CxEvent;
class CxObjectContainer;
class CxTimeZone;
class Date;
class DateTime;

class CxSmartRecurrenceUpdateAccess : public ICxObjectAccess {
 public:
  // None of the three is owned; `timeZones` and `zone` may be null.
  CxSmartRecurrenceUpdateAccess(ICxObjectAccess* inner, CxObjectContainer* timeZones, CxTimeZone* zone);
  CxSmartRecurrenceUpdateAccess(const CxSmartRecurrenceUpdateAccess&) = delete;
  CxSmartRecurrenceUpdateAccess& operator=(const CxSmartRecurrenceUpdateAccess&) = delete;
  ~CxSmartRecurrenceUpdateAccess() override = default;

  void TranslatePropertyValues(CxPropertyValueList& values) const override;
  void TranslatePropertyNames(CxPropertyNameList& names) const override;
  void AddModifiedListener(ICxModifiedListener* listener) override;
  void RemoveModifiedListener(ICxModifiedListener* listener) override;
  // `uid` is an occurrence uid or a plain uid; `record` the stored series
  // (a CxEvent). Edits `values` in place; `mode` goes to every inner write.
  KtErrCode UpdateProperties(const kbu::OUString& uid, CxContainerObject* record, CxPropertyValueList& values,
                             short mode) override;
  CxContainerObject* CreateRecord(CxPropertyValueList& values) override;
  // Removes the series of the occurrence `uid`.
  KtErrCode RemoveRecord(const kbu::OUString& uid, CxContainerObject* record) override;
  // Gives no values: `values` stays as it is.
  void GetProperties(const CxContainerObject* record, CxPropertyNameList& names,
                     CxPropertyValueList& values) const override;
  CxObjectIterator* CreateObjectIterator(const CxPropertySetQuery& query) override;
  // The occurrence uid of the record's first occurrence (its "StartDate" in
  // UTC by the record's zone, unconverted when the zone is unknown), also
  // for a non-recurring record; always true.
  unsigned char GetUidOfLeadingObject(const CxContainerObject* record, kbu::OUString& uid) override;

  // The session zone (may be null: occurrence uids are then read as local).
  void SetTimeZone(CxTimeZone* zone) { pZone.store(zone); }
  CxTimeZone* GetTimeZone() const { return pZone.load(); }

 private:
  // The record's zone; null when it is unknown.
  const CxTimeZone* EventZone(const CxEvent& event) const;
  // The date of `sessionTime` in the record's zone (as it is when either
  // zone is unknown).
  Date EventDate(const CxEvent& event, DateTime sessionTime) const;
  // The record's "StartDate" and "EndDate" as the inner access gives them.
  bool ReadSeriesDates(const CxEvent& event, DateTime& start, DateTime& end) const;
  // Whether the inner access gives the session write level 3 on `event` (true
  // when it gives no access mode).
  bool MayWriteEverything(const CxEvent& event) const;
  KtErrCode Split(const kbu::OUString& series, CxEvent& event, const DateTime& occurrence, CxPropertyValueList& values,
                  short mode);

  ICxObjectAccess* pInner;         // not owned
  CxObjectContainer* pTimeZones;   // not owned
  std::atomic<CxTimeZone*> pZone;  // not owned
};
