/*
 * Turns the events found by an inner recurrence query into alarm rows, one for a reminder whose
 * alarm falls in the requested window. The constructor takes the AlarmDate conditions out of the
 * query, keeps them as window bounds and gives the inner query bounds on start and end date
 * instead. The inner query reports through EventInserted, EventModified and EventRemoved, which
 * keep aStarts and aRows in step. StartQuery hands over the gathered rows at once and then sets
 * bStarted, after which the same callbacks deliver changes as they arrive.
 */
#include "access/reminderquery.h"

#include "datamodel/event.h"
#include "objectmodel/conditions.h"
#include "objectmodel/objectcontainer.h"
#include "occurrencevalues.h"

using namespace cxocc;

namespace {
constexpr unsigned short kAtOrBefore = CxOpNegate | CxOpGreater;  // 0x4001
constexpr unsigned short kAfter = CxOpGreater;                    // 1
// An event is still read when it starts up to 15 days after the window's end. With a window ending
// on the 1st, an event on the 16th is fetched, and its reminder set 15 days ahead is found.
constexpr int32_t kLookAheadDays = 15;

CxPropertyQuery Bound(const char16_t* name, unsigned short op, const DateTime& value) {
  CxPropertyQuery q;
  q.aPropertyName = kbu::OUString(name);
  q.nOperator = op;
  q.aValue = MakeDateTime(value);
  return q;
}
}  // namespace

void CxReminderInfo::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxReminderInfo, u"Uid", aUid, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, CxReminderInfo, u"AlarmDate", aAlarmDate, DateTime_GetPropertyType());
}

CxReminderQuery::CxReminderQuery(CxTimeZone* zone, CxObjectContainer* timeZones, ICxObjectAccess* access,
                                 CxPropertyNameList names, const CxPropertySetQuery& query)
    : pAccess(access), aOutputNames(std::move(names)) {
  CxReminderInfo::StaticGetClass().TranslatePropertyNames(aOutputNames);
  // With no usable condition the window stays empty (start equals end) and no alarm matches. With
  // an upper bound alone it runs from now.
  aAlarmStart = aAlarmEnd = DateTime::Now();
  CxPropertySetQuery inner(query);
  auto& conditions = inner.aQuery;
  // Runs backwards because entries are deleted on the way. Of two conditions with the same
  // operator, the one nearer the front is read last and wins.
  for (uint16_t c = conditions.Count(); c-- > 0;) {
    const CxPropertyQuery& cond = *conditions.GetObject(c);
    if (!cond.aPropertyName.equalsAscii("AlarmDate")) continue;
    if (cond.nOperator != kAtOrBefore && cond.nOperator != kAfter) continue;
    const CxAny value = cond.aValue.ExtractValue();
    if (value.GetType() == DateTime_GetPropertyType())
      (cond.nOperator == kAfter ? aAlarmStart : aAlarmEnd) = *static_cast<const DateTime*>(value.GetValue());
    // Dropped even when its value is no date, in which case the bound stays as it was.
    conditions.DeleteObject(c);
  }
  CxMappedPropertyList<CxPropertyQuery> added;
  added.Append(Bound(u"StartDate", kAtOrBefore, aAlarmEnd + kLookAheadDays));
  added.Append(Bound(u"EndDate", kAfter, aAlarmStart));
  // The caller translated its own conditions; these two are new.
  pAccess->TranslatePropertyQueries(added);
  for (uint16_t i = 0; i < added.Count(); ++i) conditions.Append(*added.GetObject(i));

  for (const char16_t* n : {u"StartDate", u"Reminders"}) aInnerNames.Append(CxPropertyName(kbu::OUString(n)));
  pAccess->TranslatePropertyNames(aInnerNames);
  // The positions follow the order of the two names appended above.
  hStart = aInnerNames.GetObject(0)->nHandle;
  hReminders = aInnerNames.GetObject(1)->nHandle;
  pInner = std::make_unique<CxRecurrentEventsQuery>(zone, timeZones, access, aInnerNames, inner);
  // The handles must be known before events arrive, as EventInserted finds its values by them.
  pInner->SetEventListener(this);
}

CxReminderQuery::~CxReminderQuery() {
  // The inner query stops listening first (waiting for a change on its way),
  // so that no change reaches the tables below once they start to go.
  pInner.reset();
}

void CxReminderQuery::EventInserted(CxEvent* event, const kbu::OUString& uid, const CxPropertyValueList& values) {
  const CxPropertyValue* s = Find(values, hStart);
  DateTime start;
  if (!s || !ReadDateTime(s->aValue, start)) return;
  aStarts[uid] = start;
  const CxPropertyValue* r = Find(values, hReminders);
  MakeAlarms(event, uid, start, r ? &r->aValue : nullptr);
}

void CxReminderQuery::MakeAlarms(CxEvent* event, const kbu::OUString& uid, const DateTime& start,
                                 const CxAny* reminders) {
  // The access decides whether the reader may see the reminders.
  if (!reminders || reminders->GetType() != CxReminder::StaticGetClass().GetListPropertyType() ||
      static_cast<const CxList*>(reminders->GetValue())->Count() == 0)
    return;
  CxMappedPropertyList<CxPropertySetUpdate> list;
  // The value passed in only gates the work; the reminders themselves are taken from the event
  // record.
  const CxReminderList& own = event->aReminders;
  for (uint16_t k = own.Count(); k-- > 0;) {
    const CxReminder& reminder = *own.GetObject(k);
    const DateTime alarm = AddSeconds(start, reminder.aOffset.GetSeconds());
    // The start is exclusive and the end inclusive, so adjoining windows share no alarm. An offset
    // of -900 seconds on an 11:10 start gives 10:55, which lies in a window from 10:00 to 11:00.
    if (!(aAlarmStart < alarm && alarm <= aAlarmEnd)) continue;
    auto* info = new CxReminderInfo;
    info->nType = reminder.nType;
    info->aOffset = reminder.aOffset;
    info->aAction = reminder.aAction;
    info->aSummary = reminder.aSummary;
    info->aDescription = reminder.aDescription;
    info->aAttachments = reminder.aAttachments;
    info->aAlarmDate = alarm;
    // The reminder's position becomes a single character after the bar, which keeps the row uids
    // of one occurrence distinct. RemoveAlarms relies on this one-character length.
    const char16_t position = static_cast<char16_t>(k);
    info->aUid = uid + kbu::OUString(u"|") + kbu::OUString(&position, 1);
    if (!aRows.Append(info)) continue;
    if (bStarted && GetListener()) {
      CxPropertySetUpdate* row = list.Append();
      row->aUid = info->aUid;
      row->nType = CxRowInserted;
      info->GetPropertyValues(row->aValues, &aOutputNames);
    }
  }
  if (list.Count()) Deliver(list);
}

void CxReminderQuery::RemoveAlarms(const kbu::OUString& uid) {
  const kbu::OUString prefix = uid + kbu::OUString(u"|");
  for (uint16_t i = aRows.Count(); i-- > 0;) {
    CxReminderInfo* info = aRows.GetObject(i);
    // The length check spares rows of another occurrence whose uid merely begins with this prefix:
    // for "a", a row of "a|b" starts with "a|" but is longer than three characters.
    if (!info->aUid.startsWith(prefix) || info->aUid.getLength() != prefix.getLength() + 1) continue;
    if (bStarted && GetListener()) {
      CxMappedPropertyList<CxPropertySetUpdate> list;
      CxPropertySetUpdate* row = list.Append();
      row->aUid = info->aUid;
      row->nType = CxRowRemoved;
      Deliver(list);
    }
    aRows.DeleteAndDestroy(i, 1);
  }
}

void CxReminderQuery::EventRemoved(CxEvent*, const kbu::OUString& uid) {
  aStarts.erase(uid);
  RemoveAlarms(uid);
}

void CxReminderQuery::EventModified(CxEvent* event, const kbu::OUString& uid, const CxPropertyValueList& values) {
  // The occurrence's own start: the changed one, else the one it came with.
  DateTime start;
  const CxPropertyValue* s = Find(values, hStart);
  if (s && ReadDateTime(s->aValue, start)) {
    aStarts[uid] = start;
  } else if (auto it = aStarts.find(uid); it != aStarts.end()) {
    start = it->second;
  } else {
    return;
  }
  // The old rows go first, because the new ones reuse the same uids and would otherwise be removed
  // with them.
  RemoveAlarms(uid);
  // A copy is passed because GetProperties may take names out of the list it is given.
  CxPropertyNameList names(aInnerNames);
  CxPropertyValueList current;
  pAccess->GetProperties(event, names, current);
  const CxPropertyValue* r = Find(current, hReminders);
  MakeAlarms(event, uid, start, r ? &r->aValue : nullptr);
}

void CxReminderQuery::StartQuery(CxMappedPropertyList<CxPropertySetUpdate>& list) {
  // Holds the container's shared lock from the inner scan to the delivery.
  const std::unique_ptr<CxObjectIterator> lock(pAccess->CreateObjectIterator(CxPropertySetQuery()));
  CxMappedPropertyList<CxPropertySetUpdate> inner;
  // Fills aRows through EventInserted; bStarted is still false, so those rows are not delivered
  // one by one. The list returned here is not used.
  pInner->StartQuery(inner);
  for (uint16_t i = aRows.Count(); i-- > 0;) {
    CxReminderInfo* info = aRows.GetObject(i);
    CxPropertySetUpdate* row = list.Append();
    if (!row) break;
    row->aUid = info->aUid;
    row->nType = CxRowInserted;
    info->GetPropertyValues(row->aValues, &aOutputNames);
  }
  if (GetListener()) {
    list.Append()->nType = CxRowEndOfResult;
    Deliver(list);
  }
  // Set while the lock is still held, so a change that waited for it is delivered as a change.
  bStarted = true;
}
