// CxBusyDaysQuery: the live query of the access path "BusyDays.Client.Rights"
// over an owner's events: one row (a CxBusyDayInfo) per day of the window on
// which at least one occurrence lies, with the titles and row uids of those
// occurrences. It owns a recurring-events query over the same access and
// query and folds that query's occurrences into its days.
//
// An occurrence marks the days from its start's date (at the earliest the
// window's first day) to its end's date; an end at exactly 00:00:00.00 does
// not mark its day unless the occurrence has no length. An occurrence whose
// title the access hides (no value, or a void one) marks no day. The window
// covers at most 65535 days from its first day (the day count saturates);
// later days are never marked.
//
// Rows: the initial result lists the days latest first, then the type-4 row.
// Afterwards a day's first occurrence is reported as type 2, a further one,
// and the loss of one that leaves others, as type 3, the loss of the last as
// type 1; each with the day's values for the output names. A renamed event
// re-titles its days. A change of the session zone is not followed.
//
// Failure and threading: as CxRecurrentEventsQuery, whose constructor
// exceptions pass. A cancelled scan still delivers the days collected so
// far, followed by the type-4 row. The initial scan holds the container's
// shared lock until its list is delivered.
#pragma once

#include <map>
#include <memory>
#include <unordered_map>

#include "access/eventlistener.h"
#include "access/query.h"
#include "access/recurrenteventsquery.h"
#include "objectmodel/listtypes.h"
#include "objectmodel/objectclass.h"
#include "tools/datetime.h"

// One busy day: its date number as "Uid", the day at 00:00 as "Date", and
// the "Titles" and "Uids" of its occurrences at the same positions, in
// arrival order.
class CxBusyDayInfo : public CxObject {
  CX_OBJECT_CLASS(CxBusyDayInfo, CxObject)
  kbu::OUString aUid;                    // "Uid"
  DateTime aDate;                        // "Date"
  CxPropertyList<kbu::OUString> aTitles;  // "Titles"
  CxPropertyList<kbu::OUString> aUids;    // "Uids"
};

class CxBusyDaysQuery : public ICxEventListener, public CxQuery {
 public:
  // As CxRecurrentEventsQuery; `names` are the output names for the day
  // rows (empty: all four).
  CxBusyDaysQuery(CxTimeZone* zone, CxObjectContainer* timeZones, ICxObjectAccess* access, CxPropertyNameList names,
                  const CxPropertySetQuery& query);
  ~CxBusyDaysQuery() override;

  void StartQuery(CxMappedPropertyList<CxPropertySetUpdate>& list) override;

  void EventInserted(CxEvent* event, const kbu::OUString& uid, const CxPropertyValueList& values) override;
  void EventRemoved(CxEvent* event, const kbu::OUString& uid) override;
  void EventModified(CxEvent* event, const kbu::OUString& uid, const CxPropertyValueList& values) override;

  const Date& GetFirstDay() const { return aFirstDay; }
  unsigned short GetDayCount() const { return nDayCount; }

 private:
  void Mark(CxEvent* event, const kbu::OUString& uid, const DateTime& start, const DateTime& end);
  void AppendDayRow(CxMappedPropertyList<CxPropertySetUpdate>& list, const CxBusyDayInfo& day,
                    unsigned short type) const;

  std::unique_ptr<CxRecurrentEventsQuery> pInner;
  Date aFirstDay;
  unsigned short nDayCount = 0;
  std::map<uint32_t, std::unique_ptr<CxBusyDayInfo>> aDays;  // by date number
  bool bStarted = false;
  ICxObjectAccess* pAccess;  // not owned
  CxPropertyNameList aOutputNames;
  CxPropertyNameList aTitleNames;
  unsigned short hStart, hEnd;
  // Start and end (session zone) of every occurrence reported so far, by row
  // uid: a change may name only one of them.
  std::unordered_map<kbu::OUString, std::pair<DateTime, DateTime>> aSpans;
};
