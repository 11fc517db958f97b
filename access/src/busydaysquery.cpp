/*
 * Folds the occurrences found by an inner recurring-events query into one row per calendar day,
 * listing the titles and uids of that day's events. The inner query reports each occurrence
 * through the Event... callbacks, which keep two tables: the span of each occurrence and the entry
 * of each busy day. Until StartQuery has delivered the initial result the callbacks only fill the
 * tables; afterwards they also send the changed days to the listener.
 */
#include "access/busydaysquery.h"

#include <algorithm>

#include "datamodel/event.h"
#include "objectmodel/objectcontainer.h"
#include "occurrencevalues.h"

using namespace cxocc;

void CxBusyDayInfo::InitClass(CxObjectClassBase* c) {
  CxPropertyType* text = UString_GetPropertyType();
  // "Titles" and "Uids" run in parallel: entry i of both belongs to the same occurrence, so they
  // must be appended to and deleted from together.
  CX_ADD_PROPERTY(c, CxBusyDayInfo, u"Uid", aUid, text);
  CX_ADD_PROPERTY(c, CxBusyDayInfo, u"Date", aDate, DateTime_GetPropertyType());
  CX_ADD_PROPERTY(c, CxBusyDayInfo, u"Titles", aTitles, text->GetListPropertyType());
  CX_ADD_PROPERTY(c, CxBusyDayInfo, u"Uids", aUids, text->GetListPropertyType());
}

CxBusyDaysQuery::CxBusyDaysQuery(CxTimeZone* zone, CxObjectContainer* timeZones, ICxObjectAccess* access,
                                 CxPropertyNameList names, const CxPropertySetQuery& query)
    : pAccess(access), aOutputNames(std::move(names)) {
  CxBusyDayInfo::StaticGetClass().TranslatePropertyNames(aOutputNames);
  // "Title" beside the dates, so that a renamed event reaches its days.
  CxPropertyNameList inner;
  // The order matters: the handles are picked by position below, 0 for the start, 1 for the end
  // and 2 for the title.
  for (const char16_t* n : {u"StartDate", u"EndDate", u"Title"}) inner.Append(CxPropertyName(kbu::OUString(n)));
  pAccess->TranslatePropertyNames(inner);
  hStart = inner.GetObject(0)->nHandle;
  hEnd = inner.GetObject(1)->nHandle;
  aTitleNames.Append(*inner.GetObject(2));
  pInner = std::make_unique<CxRecurrentEventsQuery>(zone, timeZones, access, inner, query);
  pInner->SetEventListener(this);
  aFirstDay = pInner->GetWindowStart().GetDatePart();
  // Both ends of the window count, so the 1st to the 3rd gives 3 days. The clamp keeps the count
  // within an unsigned short: a reversed window gives 0 and thus no days, and 70000 days become
  // 65535.
  const int64_t days = int64_t{pInner->GetWindowEnd().GetDatePart() - aFirstDay} + 1;
  nDayCount = static_cast<unsigned short>(std::clamp<int64_t>(days, 0, 65535));
}

CxBusyDaysQuery::~CxBusyDaysQuery() {
  // The inner query stops listening first (waiting for a change on its way),
  // so that no change reaches the tables below once they start to go.
  pInner.reset();
}

void CxBusyDaysQuery::AppendDayRow(CxMappedPropertyList<CxPropertySetUpdate>& list, const CxBusyDayInfo& day,
                                   unsigned short type) const {
  CxPropertySetUpdate* row = list.Append();
  if (!row) return;
  row->aUid = day.aUid;
  row->nType = type;
  // A removed day carries only its uid and type.
  if (type == CxRowInserted || type == CxRowModified) day.GetPropertyValues(row->aValues, &aOutputNames);
}

void CxBusyDaysQuery::EventInserted(CxEvent* event, const kbu::OUString& uid, const CxPropertyValueList& values) {
  const CxPropertyValue* s = Find(values, hStart);
  const CxPropertyValue* e = Find(values, hEnd);
  DateTime start, end;
  if (!s || !e || !ReadDateTime(s->aValue, start) || !ReadDateTime(e->aValue, end)) return;
  // Stored even if no day of the span lies in the window, because a later change may name only one
  // of the two dates.
  aSpans[uid] = {start, end};
  Mark(event, uid, start, end);
}

void CxBusyDaysQuery::Mark(CxEvent* event, const kbu::OUString& uid, const DateTime& start, const DateTime& end) {
  Date last = end.GetDatePart();
  // An end at midnight does not touch its day: from the 10th 22:00 to the 12th 0:00 marks the 10th
  // and 11th. An event that starts and ends at the same midnight keeps its day.
  if (end.GetTime() == 0 && end != start) last -= 1;
  Date first = std::max(start.GetDatePart(), aFirstDay);
  if (nDayCount == 0) return;
  const Date lastInTable = aFirstDay + (nDayCount - 1);
  if (last > lastInTable) last = lastInTable;
  if (first > last) return;
  CxPropertyValueList titleValues;
  CxPropertyNameList names(aTitleNames);
  // The title is read through the access, so the session's rights apply to it. Without a title
  // value the occurrence marks no day.
  pAccess->GetProperties(event, names, titleValues);
  if (!titleValues.Count()) return;
  const CxPropertyValue& title = *titleValues.GetObject(0);
  if (title.nHandle != aTitleNames.GetObject(0)->nHandle || !title.aValue.HasValue()) return;
  const CxAny text = title.aValue.ExtractValue();
  const kbu::OUString titleText =
      text.GetType() == UString_GetPropertyType() ? *static_cast<const kbu::OUString*>(text.GetValue()) : kbu::OUString();

  CxMappedPropertyList<CxPropertySetUpdate> list;
  for (Date d = first; d <= last; d += 1) {
    // The key is the date as a number, such as 20240305, which also serves as the uid of the day's
    // row.
    std::unique_ptr<CxBusyDayInfo>& day = aDays[d.GetDate()];
    if (!day) {
      day = std::make_unique<CxBusyDayInfo>();
      day->aUid = kbu::OUString::valueOf(d.GetDate());
      day->aDate = DateTime(d);
    }
    day->aTitles.Append(titleText);
    day->aUids.Append(uid);
    // The uid was just appended, so a count of 1 means the day is new to the result.
    if (bStarted && GetListener()) AppendDayRow(list, *day, day->aUids.Count() > 1 ? CxRowModified : CxRowInserted);
    // Leaves at the last date of the calendar instead of relying on the increment to pass it.
    if (d == Date(99991231)) break;
  }
  if (list.Count()) Deliver(list);
}

void CxBusyDaysQuery::EventRemoved(CxEvent*, const kbu::OUString& uid) {
  aSpans.erase(uid);
  CxMappedPropertyList<CxPropertySetUpdate> list;
  // Walks from the latest day back. After an erase, `it` stands on the following day, and the
  // decrement at the top moves on to the earlier one.
  for (auto it = aDays.end(); it != aDays.begin();) {
    --it;
    CxBusyDayInfo& day = *it->second;
    bool changed = false;
    // Backwards, so that a deletion does not shift entries still to be checked.
    for (uint16_t i = day.aUids.Count(); i-- > 0;) {
      if (*day.aUids.GetObject(i) != uid) continue;
      day.aUids.DeleteObject(i);
      day.aTitles.DeleteObject(i);
      changed = true;
    }
    if (!changed) continue;
    const bool empty = day.aUids.Count() == 0;
    // Built before the erase below, which destroys `day`.
    if (bStarted && GetListener()) AppendDayRow(list, day, empty ? CxRowRemoved : CxRowModified);
    if (empty) it = aDays.erase(it);
  }
  if (list.Count()) Deliver(list);
}

// Works as a removal followed by a new marking. A day on which this is the only event is therefore
// reported as removed and then inserted, even if the event stays on it. The old span must be read
// first, since EventRemoved erases it.
void CxBusyDaysQuery::EventModified(CxEvent* event, const kbu::OUString& uid, const CxPropertyValueList& values) {
  // The occurrence keeps its span unless the change names a new start or end.
  auto it = aSpans.find(uid);
  DateTime start, end;
  bool haveStart = false, haveEnd = false;
  if (it != aSpans.end()) {
    std::tie(start, end) = it->second;
    haveStart = haveEnd = true;
  }
  if (const CxPropertyValue* s = Find(values, hStart)) haveStart = ReadDateTime(s->aValue, start);
  if (const CxPropertyValue* e = Find(values, hEnd)) haveEnd = ReadDateTime(e->aValue, end);
  EventRemoved(event, uid);
  // A new date that cannot be read leaves the occurrence out of both tables.
  if (!haveStart || !haveEnd) return;
  aSpans[uid] = {start, end};
  Mark(event, uid, start, end);
}

void CxBusyDaysQuery::StartQuery(CxMappedPropertyList<CxPropertySetUpdate>& list) {
  // Holds the container's shared lock from the inner scan to the delivery.
  const std::unique_ptr<CxObjectIterator> lock(pAccess->CreateObjectIterator(CxPropertySetQuery()));
  CxMappedPropertyList<CxPropertySetUpdate> inner;
  // The inner rows are not used: the result arrives through the callbacks, which fill aDays during
  // this call.
  pInner->StartQuery(inner);
  for (auto it = aDays.rbegin(); it != aDays.rend(); ++it) AppendDayRow(list, *it->second, CxRowInserted);
  if (GetListener()) {
    list.Append()->nType = CxRowEndOfResult;
    Deliver(list);
  }
  // Set while the lock is still held, so the next change already finds the query started and is
  // reported after the end row.
  bStarted = true;
}
