#include "access/smartrecurrenceupdateaccess.h"

#include "access/accessmode.h"
#include "access/recurrenteventsquery.h"
#include "datamodel/event.h"
#include "datamodel/timezone.h"
#include "objectmodel/objectcontainer.h"
#include "occurrencevalues.h"

using namespace cxocc;

namespace {

// Accessor positions of CxEvent, looked up once.
struct EventPositions {
  unsigned short start, end, recurrences, uid, count;
  EventPositions() {
    CxObjectClassBase& c = CxEvent::StaticGetClass();
    start = c.GetAccessorPos(Name(u"StartDate"));
    end = c.GetAccessorPos(Name(u"EndDate"));
    recurrences = c.GetAccessorPos(Name(u"Recurrences"));
    uid = c.GetAccessorPos(Name(u"Uid"));
    count = c.GetAccessorCount();
  }
};
const EventPositions& Pos() {
  static const EventPositions positions;
  return positions;
}

CxPropertyNameList DateNames() {
  CxPropertyNameList names;
  names.Append(CxPropertyName(Name(u"StartDate")))->nHandle = Pos().start;
  names.Append(CxPropertyName(Name(u"EndDate")))->nHandle = Pos().end;
  return names;
}

// The DateTime of the entry with `handle`; null when there is none or it is
// not a DateTime.
CxPropertyValue* DateEntry(const CxPropertyValueList& values, unsigned short handle, DateTime& out) {
  CxPropertyValue* entry = Find(values, handle);
  return entry && ReadDateTime(entry->aValue, out) ? entry : nullptr;
}

CxAny RulesValue(const CxPropertyList<CxRecurrence>& rules) {
  return CxAny(&rules, CxRecurrence::StaticGetClass().GetListPropertyType());
}

}  // namespace

CxSmartRecurrenceUpdateAccess::CxSmartRecurrenceUpdateAccess(ICxObjectAccess* inner, CxObjectContainer* timeZones,
                                                             CxTimeZone* zone)
    : pInner(inner), pTimeZones(timeZones), pZone(zone) {}

void CxSmartRecurrenceUpdateAccess::TranslatePropertyValues(CxPropertyValueList& values) const {
  pInner->TranslatePropertyValues(values);
}
void CxSmartRecurrenceUpdateAccess::TranslatePropertyNames(CxPropertyNameList& names) const {
  pInner->TranslatePropertyNames(names);
}
void CxSmartRecurrenceUpdateAccess::AddModifiedListener(ICxModifiedListener* listener) {
  pInner->AddModifiedListener(listener);
}
void CxSmartRecurrenceUpdateAccess::RemoveModifiedListener(ICxModifiedListener* listener) {
  pInner->RemoveModifiedListener(listener);
}
CxContainerObject* CxSmartRecurrenceUpdateAccess::CreateRecord(CxPropertyValueList& values) {
  return pInner->CreateRecord(values);
}
CxObjectIterator* CxSmartRecurrenceUpdateAccess::CreateObjectIterator(const CxPropertySetQuery& query) {
  return pInner->CreateObjectIterator(query);
}
void CxSmartRecurrenceUpdateAccess::GetProperties(const CxContainerObject*, CxPropertyNameList&,
                                                  CxPropertyValueList&) const {}

KtErrCode CxSmartRecurrenceUpdateAccess::RemoveRecord(const kbu::OUString& uid, CxContainerObject* record) {
  kbu::OUString series;
  CxRecurrentEventsQuery::ParseRecurrenceUid(uid, series);
  return pInner->RemoveRecord(series, record);
}

unsigned char CxSmartRecurrenceUpdateAccess::GetUidOfLeadingObject(const CxContainerObject* record,
                                                                   kbu::OUString& uid) {
  const auto* event = dynamic_cast<const CxEvent*>(record);
  DateTime start = event ? event->aStartDate : DateTime();
  if (const CxTimeZone* zone = event ? EventZone(*event) : nullptr) zone->ConvertToUTC(start);
  uid = CxRecurrentEventsQuery::CreateRecurrenceUid(record->aUid, start);
  return 1;
}

const CxTimeZone* CxSmartRecurrenceUpdateAccess::EventZone(const CxEvent& event) const {
  if (!pTimeZones) return nullptr;
  return dynamic_cast<const CxTimeZone*>(pTimeZones->GetObject(event.aTimeZoneUid));
}

Date CxSmartRecurrenceUpdateAccess::EventDate(const CxEvent& event, DateTime sessionTime) const {
  const CxTimeZone* session = pZone.load();
  const CxTimeZone* zone = EventZone(event);
  if (session && zone && zone != session) {
    session->ConvertToUTC(sessionTime);
    zone->ConvertFromUTC(sessionTime);
  }
  return sessionTime.GetDatePart();
}

bool CxSmartRecurrenceUpdateAccess::ReadSeriesDates(const CxEvent& event, DateTime& start, DateTime& end) const {
  CxPropertyNameList names = DateNames();
  CxPropertyValueList dates;
  pInner->GetProperties(&event, names, dates);
  return DateEntry(dates, Pos().start, start) && DateEntry(dates, Pos().end, end);
}

bool CxSmartRecurrenceUpdateAccess::MayWriteEverything(const CxEvent& event) const {
  CxPropertyNameList names;
  names.Append(CxPropertyName(Name(u"AccessMode")));
  pInner->TranslatePropertyNames(names);
  CxPropertyValueList values;
  pInner->GetProperties(&event, names, values);
  // An inner access without a rights layer gives no access mode.
  const CxPropertyValue* entry = Find(values, CxHandleAccessMode);
  if (!entry) return true;
  const CxAny mode = entry->aValue.ExtractValue();
  return mode.GetType() == UINT16_GetPropertyType() &&
         (*static_cast<const unsigned short*>(mode.GetValue()) & CxAccessWriteLevelMask) == CxAccessWriteEverything;
}

KtErrCode CxSmartRecurrenceUpdateAccess::UpdateProperties(const kbu::OUString& uid, CxContainerObject* record,
                                                          CxPropertyValueList& values, short mode) {
  if (!record) return ktlb::kErrInvalidArg;
  auto* event = dynamic_cast<CxEvent*>(record);
  if (!event) return pInner->UpdateProperties(uid, record, values, mode);
  const bool recurs = event->aRecurrences.Count() > 0;
  kbu::OUString series;
  DateTime occurrence;
  const bool isOccurrence = CxRecurrentEventsQuery::ParseRecurrenceUid(uid, series, &occurrence);
  if (CxTimeZone* zone = pZone.load(); isOccurrence && zone) zone->ConvertFromUTC(occurrence);
  DateTime seriesStart, seriesEnd;
  const bool haveSeries = ReadSeriesDates(*event, seriesStart, seriesEnd);
  const int64_t length = haveSeries ? SecondsBetween(seriesStart, seriesEnd) : 0;

  // Start and end in order. An occurrence is checked against its own times,
  // not against the series' first occurrence.
  DateTime s, e;
  CxPropertyValue* sEntry = DateEntry(values, Pos().start, s);
  CxPropertyValue* eEntry = DateEntry(values, Pos().end, e);
  if (sEntry || eEntry) {
    DateTime refStart = s, refEnd = e;
    if (!(sEntry && eEntry)) {
      if (recurs && isOccurrence) {
        refStart = occurrence;
        refEnd = AddSeconds(occurrence, length);
      } else {
        refStart = seriesStart;
        refEnd = seriesEnd;
      }
    }
    if (eEntry && e < refStart) {
      e = refStart;
      eEntry->aValue = MakeDateTime(e);
    } else if (sEntry && s > refEnd) {
      s = refEnd;
      sEntry->aValue = MakeDateTime(s);
    }
  }
  // A non-recurring event, or a series addressed by its own uid (which names
  // no occurrence), takes the change as it is.
  if (!recurs || !isOccurrence) return pInner->UpdateProperties(uid, record, values, mode);

  const DateTime newStart = sEntry ? s : occurrence;
  if (newStart != occurrence) {
    // The rules count days in the event's zone.
    const Date from = EventDate(*event, occurrence), to = EventDate(*event, newStart);
    CxPropertyValue* given = Find(values, Pos().recurrences);
    const CxAny rules = given ? given->aValue.ExtractValue() : CxAny();
    if (given && rules.GetType() == CxRecurrence::StaticGetClass().GetListPropertyType()) {
      CxAny adjusted = rules;
      auto& list = *static_cast<CxList*>(adjusted.Get());
      for (uint16_t i = list.Count(); i-- > 0;)
        static_cast<CxRecurrence*>(list.GetObject_void(i))->AdjustToMove(from, to);
      given->aValue = adjusted;
    } else {
      CxPropertyList<CxRecurrence> copy(event->aRecurrences);
      for (uint16_t i = copy.Count(); i-- > 0;) copy.GetObject(i)->AdjustToMove(from, to);
      Put(values, Pos().recurrences, Name(u"Recurrences"), RulesValue(copy));
    }
  }
  if (haveSeries && occurrence == seriesStart) return pInner->UpdateProperties(series, record, values, mode);

  const DateTime occurrenceEnd = AddSeconds(occurrence, length);
  const DateTime newEnd = eEntry ? e : occurrenceEnd;
  Drop(values, Pos().start);
  Drop(values, Pos().end);
  if (newStart == occurrence && newEnd == occurrenceEnd) return pInner->UpdateProperties(series, record, values, mode);
  Put(values, Pos().start, Name(u"StartDate"), MakeDateTime(newStart));
  Put(values, Pos().end, Name(u"EndDate"), MakeDateTime(newEnd));
  return Split(series, *event, occurrence, values, mode);
}

KtErrCode CxSmartRecurrenceUpdateAccess::Split(const kbu::OUString& series, CxEvent& event,
                                               const DateTime& occurrence, CxPropertyValueList& values, short mode) {
  // A session that may not write every member of the series (a delivered
  // copy it answers as a participant) would only double it: the copy is
  // made, but neither its rules nor the series' times are written.
  if (!MayWriteEverything(event)) return ktlb::kErrGeneral;
  // The copy that keeps the occurrences before the edited one, made from
  // the series as the session sees it, so that the layers below convert its
  // date-times back into the event's zone as they do for every write.
  CxPropertyValueList copyValues;
  CxPropertyNameList all;
  pInner->GetProperties(&event, all, copyValues);
  for (uint16_t i = copyValues.Count(); i-- > 0;) {
    const unsigned short h = copyValues.GetObject(i)->nHandle;
    if (h == Pos().uid || h >= Pos().count) copyValues.DeleteObject(i);
  }
  CxContainerObject* copy = pInner->CreateRecord(copyValues);
  if (!copy) return ktlb::kErrGeneral;  // not allowed to create: the series stays as it was

  // The copy ends on the day before the occurrence's own date in the
  // event's zone, which the rules' end date is read in.
  const Date lastDay = EventDate(event, occurrence) - 1;
  CxPropertyList<CxRecurrence> rules(event.aRecurrences);
  for (uint16_t i = rules.Count(); i-- > 0;) {
    CxRecurrenceRule rule = rules.GetObject(i)->GetRule();
    rule.aEndDate = lastDay;
    rules.GetObject(i)->SetRule(rule);
  }
  CxPropertyValueList limit;
  limit.AddValue(Name(u"Recurrences"), RulesValue(rules));
  pInner->TranslatePropertyValues(limit);
  const kbu::OUString copyUid = copy->aUid;
  KtErrCode err = pInner->UpdateProperties(copyUid, copy, limit, mode);
  if (err == ktlb::kOk) {
    pInner->TranslatePropertyValues(values);
    err = pInner->UpdateProperties(series, &event, values, mode);
  }
  if (err != ktlb::kOk) pInner->RemoveRecord(copyUid, copy);
  return err;
}
