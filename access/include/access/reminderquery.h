// CxReminderQuery: the live query of the access path "Reminders.Client.Rights"
// over an owner's events: one row (a CxReminderInfo) per alarm inside an
// alarm window, for every occurrence of an event and every reminder of that
// event, the alarm being the occurrence's start (session zone) plus the
// reminder's "Offset".
//
// The alarm window comes from two "AlarmDate" conditions: "at or before"
// (0x4001) gives its inclusive end, "after" (1) its exclusive start; both are
// the current date and time when missing. The owned recurring-events query
// expands the occurrences that start no later than 15 days after the alarm
// window's end and end after its start; "AlarmDate" conditions of other
// operators stay on that query. An event whose "Reminders" the access does
// not give as a non-empty list yields no alarm.
//
// Row uid: the occurrence's row uid, "|", and one UTF-16 code unit whose
// value is the reminder's position in the event's "Reminders" (from 0).
//
// Rows: the initial result lists the alarms from the last made to the
// first, then the type-4 row. Afterwards each new alarm comes as type 2 and
// each lost alarm as a list of its own holding one type-1 row; a change of
// an occurrence's reminders or start replaces its alarms, each computed from
// that occurrence's own start. The window and the rows do not follow a
// change of the session zone.
//
// Failure and threading: as CxRecurrentEventsQuery (its end condition is
// always there). A cancelled scan still delivers the alarms collected so
// far, followed by the type-4 row.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "access/eventlistener.h"
#include "access/query.h"
#include "access/recurrenteventsquery.h"
#include "datamodel/reminder.h"
#include "objectmodel/ptrlists.h"
#include "tools/datetime.h"

// One alarm: the reminder's six properties, then "Uid" (the row uid) and
// "AlarmDate" (the alarm time in the session zone).
class CxReminderInfo : public CxReminder {
  CX_OBJECT_CLASS(CxReminderInfo, CxReminder)
  kbu::OUString aUid;  // "Uid"
  DateTime aAlarmDate;  // "AlarmDate"
};

class CxReminderInfoList : public CxOwnedPtrList<CxReminderInfo> {};

class CxReminderQuery : public ICxEventListener, public CxQuery {
 public:
  // As CxRecurrentEventsQuery; `names` are the output names for the alarm
  // rows (empty: all).
  CxReminderQuery(CxTimeZone* zone, CxObjectContainer* timeZones, ICxObjectAccess* access, CxPropertyNameList names,
                  const CxPropertySetQuery& query);
  ~CxReminderQuery() override;

  void StartQuery(CxMappedPropertyList<CxPropertySetUpdate>& list) override;

  void EventInserted(CxEvent* event, const kbu::OUString& uid, const CxPropertyValueList& values) override;
  void EventRemoved(CxEvent* event, const kbu::OUString& uid) override;
  void EventModified(CxEvent* event, const kbu::OUString& uid, const CxPropertyValueList& values) override;

  const DateTime& GetAlarmWindowStart() const { return aAlarmStart; }
  const DateTime& GetAlarmWindowEnd() const { return aAlarmEnd; }

 private:
  // Makes the alarms of the occurrence `uid` starting at `start`, when
  // `reminders` (as the access gives them) is a non-empty list.
  void MakeAlarms(CxEvent* event, const kbu::OUString& uid, const DateTime& start, const CxAny* reminders);
  void RemoveAlarms(const kbu::OUString& uid);

  DateTime aAlarmStart;
  DateTime aAlarmEnd;
  std::unique_ptr<CxRecurrentEventsQuery> pInner;
  ICxObjectAccess* pAccess;  // not owned
  bool bStarted = false;
  CxReminderInfoList aRows;  // in the order they were made
  CxPropertyNameList aInnerNames;
  CxPropertyNameList aOutputNames;
  unsigned short hStart, hReminders;
  // Start (session zone) of every occurrence reported so far, by row uid.
  std::unordered_map<kbu::OUString, DateTime> aStarts;
};
