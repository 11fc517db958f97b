// CxRecurrentEventsQuery: the live query over an owner's events that answers
// with one row per occurrence (access path "Recurring.Client.Rights"). A
// non-recurring event is one row under its own uid; a recurring event is
// expanded by its first rule into the occurrences inside the query's date
// window, each a row under its occurrence uid (CreateRecurrenceUid).
//
// The window comes from the "StartDate" and "EndDate" conditions: "before"
// (0x4010) and "at or before" (0x4001) bounds narrow its end, "after" (1)
// and "at or after" (0x10) bounds its start; a Date bound is that day at
// 00:00 (for 1 and 0x4001 the next day at 00:00). It lies in the session
// zone; events of another zone are expanded in their own zone and converted.
// An equal-"Uid" condition names one row: an occurrence uid sets the window
// to that occurrence's day (so that an occurrence of no length is found
// too); a plain uid names a non-recurring event only.
//
// Modes (query flags): 0x08 only the last occurrence in the window, 0x10
// (without 0x08) only the first, ties all kept; either mode narrows the
// window while it scans and reports no change after its initial result.
// Otherwise the result follows every change of the container so that it
// always equals a fresh query: a change of the rules, or of a recurring
// event's dates or zone, removes the event's rows and inserts its new ones
// (two lists); any other change that bears on the conditions, the term, the
// window or the zone is judged again and sends the rows that left, entered
// or changed in one list; a change of reported values only sends type-3 rows
// (one per occurrence of the series in the result).
//
// An owning query sets an event listener right after construction; it then
// receives every row as an ICxEventListener call instead (the first-only and
// last-only modes call it only for the rows they keep, after the scan).
//
// Cost: each event's stored fields are read from the record; the access is
// asked only for the deciding and output values. A recurring event is
// expanded inside the window widened by its own length (at most 65535
// occurrences), at a cost proportional to the occurrences there; the
// first-only and last-only searches stop at the window's edge.
//
// Failure: the constructor throws IllegalArgumentException (by pointer) for
// a query of mode 0 with neither an equal-"Uid" nor an "EndDate" condition,
// and what compiling the term throws. A term that fails to evaluate while a
// change is judged counts as a miss; in the initial scan the exception
// passes. A cancelled scan (CxJobCanceled) stops after the event at hand;
// nothing is sent and the query reports nothing more.
//
// Thread safety: no lock of its own. The scan holds the access's iterator,
// and so the container's shared lock, until its list is delivered; changes
// arrive under the container's exclusive lock. The access, the time-zone
// container and the zones must outlive the query.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "access/compiledterm.h"
#include "access/evaluator.h"
#include "access/query.h"
#include "objectmodel/objectaccess.h"
#include "tools/datetime.h"

class CxEvent;
class CxObjectContainer;
class CxObjectIterator;
class CxTimeZone;
class ICxEventListener;

class CxRecurrentEventsQuery : public CxQuery, public ICxModifiedListener {
 public:
  // `query` has its condition names translated through `access`; `names`
  // (empty: every property) too. `zone` may be null (the window is then
  // taken as UTC); `timeZones` may be null (every event is then in the
  // session zone).
  CxRecurrentEventsQuery(CxTimeZone* zone, CxObjectContainer* timeZones, ICxObjectAccess* access,
                         CxPropertyNameList names, const CxPropertySetQuery& query);
  ~CxRecurrentEventsQuery() override;

  void StartQuery(CxMappedPropertyList<CxPropertySetUpdate>& list) override;
  // For another zone: converts the window with the new zone and, when a
  // zone was set before and the query has delivered its result, voids it
  // ([type 5] to a listener) and scans again. The same zone changes nothing.
  // May be called while other jobs write (it holds the container's shared
  // lock).
  void SetTimeZone(CxTimeZone* zone) override;

  void ObjectModified(CxContainerObject* oldRecord, CxContainerObject* record, const CxPropertyValueList& oldValues,
                      const CxPropertyValueList& newValues) override;
  void ObjectCreated(CxContainerObject* record) override;
  void ObjectRemoved(CxContainerObject* record) override;

  // Evaluates one event: appends its rows to `list`, or with an event
  // listener calls EventInserted; in the first-only and last-only modes the
  // rows wait for the end of the scan.
  void AddEventAndRecurrences(CxContainerObject* record, CxMappedPropertyList<CxPropertySetUpdate>& list);

  // Not owned; null for none. Set before StartQuery.
  void SetEventListener(ICxEventListener* listener) { pEventListener = listener; }

  // The window in the session zone.
  const DateTime& GetWindowStart() const { return aWindowStart; }
  const DateTime& GetWindowEnd() const { return aWindowEnd; }
  // The access the query reads through.
  ICxObjectAccess* GetAccess() const { return pAccess; }

  // The occurrence uid of the occurrence of `series` that starts at
  // `utcStart`: series, "\", the decimal date number, "\", the decimal time
  // number, without leading zeros.
  static kbu::OUString CreateRecurrenceUid(const kbu::OUString& series, const DateTime& utcStart);
  // True for a text of exactly three "\"-separated parts: `series` gets the
  // first and `utcStart` (when given) the date and time numbers of the other
  // two. Otherwise false with `series` the whole text.
  static bool ParseRecurrenceUid(const kbu::OUString& uid, kbu::OUString& series, DateTime* utcStart = nullptr);

 private:
  enum class State { Waiting, Live, Canceled, Silent };
  struct Row {
    kbu::OUString uid;
    CxPropertyValueList values;
    DateTime start;  // session zone
  };

  void ShapeWindow(const CxPropertySetQuery& query);
  // The window of an occurrence-uid query: the occurrence's day from its
  // start in `zone`.
  void OccurrenceWindow(const CxTimeZone* zone);
  void Scan(CxMappedPropertyList<CxPropertySetUpdate>& list, bool voidFirst);
  // The rows `event` gives now. In the first-only and last-only modes also
  // narrows the window to the best occurrence and keeps the best rows in
  // aBest.
  void Evaluate(CxEvent& event, std::vector<Row>& rows);
  void EvaluateSingle(CxEvent& event, std::vector<Row>& rows);
  void EvaluateRecurring(CxEvent& event, std::vector<Row>& rows);
  // Whether the session reads the event's "StartDate" and "EndDate" through
  // the access: an event whose dates it may not read gives no row, so that
  // the window cannot probe them.
  bool DatesReadable(const CxEvent& event) const;
  // Tests one occurrence (start in the event zone); on a hit appends its
  // row. `eventValues` are the event's deciding values followed by slots for
  // the occurrence's "StartDate", "EndDate" and "Uid"; `outputValues` the
  // event's output values followed by slots for its "StartDate" and
  // "EndDate".
  bool TryOccurrence(CxEvent& event, const CxTimeZone* eventZone, const DateTime& occurrence, int32_t length,
                     CxPropertyValueList& eventValues, const CxPropertyValueList& outputValues,
                     std::vector<Row>& rows);
  // First-only and last-only modes: keeps `row` when it is at least as good
  // as the rows kept so far, dropping the worse ones.
  void KeepBest(CxEvent* event, Row row);
  // Hands `rows` of `event` on as inserted (rows or EventInserted).
  void Insert(CxEvent& event, std::vector<Row>& rows, CxMappedPropertyList<CxPropertySetUpdate>& list);
  // Judges `event` again and reports the difference to its rows in the
  // result. A kept row reports the values of `changed` among the output
  // names (and its dates when the zone changed); without `changed`, all its
  // values.
  void Reevaluate(CxEvent& event, const CxPropertyValueList* changed, bool zoneChanged,
                  CxMappedPropertyList<CxPropertySetUpdate>& list);
  void RemoveRows(CxEvent* event, const kbu::OUString& series, CxMappedPropertyList<CxPropertySetUpdate>& list);
  bool Fits(const CxContainerObject* record, const CxPropertyValueList& values,
            const CxMappedPropertyList<CxPropertyQuery>& conditions, bool withTerm);
  const CxTimeZone* EventZone(const CxEvent& event) const;
  void ReadOutputValues(const CxEvent& event, CxPropertyValueList& values) const;
  bool HasHandle(const CxPropertyValueList& values, unsigned short handle) const;
  bool IsOutputName(unsigned short handle) const;
  bool IsDecidingName(unsigned short handle) const;
  void ChangedOutputValues(const CxEvent& event, const CxPropertyValueList& changed, bool zoneChanged,
                           CxPropertyValueList& out) const;

  int nMode = 0;  // 0 all, 1 last only, 2 first only
  CxPropertySetQuery aQuery;
  CxPropertySetQuery aSeriesQuery;
  CxPropertySetQuery aEventQuery;
  CxPropertySetQuery aOccurrenceQuery;
  CxPropertyNameList aDecidingNames;
  CxPropertyNameList aEventDecidingNames;
  CxPropertyNameList aOutputNamesWithoutDates;
  CxPropertyNameList aOutputNames;
  bool bAllOutput = false;  // the caller asked for every property
  unsigned short nStartOperator = 1;
  unsigned short nEndOperator = 0x4010;
  DateTime aWindowStart;
  DateTime aWindowEnd;
  DateTime aUtcWindowStart;
  DateTime aUtcWindowEnd;
  kbu::OUString aFilterUid;
  bool bFilterIsOccurrence = false;
  CxEvaluator aEvaluator;
  std::unique_ptr<CxCompiledTerm> pCompiledTerm;
  ICxObjectAccess* pAccess;  // not owned
  ICxEventListener* pEventListener = nullptr;
  CxTimeZone* pZone = nullptr;               // not owned
  CxObjectContainer* pTimeZones;             // not owned
  unsigned short hUid, hStart, hEnd, hRecurrences, hZone;  // translated through the access
  // Row uids now in the result, by series uid, in the order they entered.
  std::unordered_map<kbu::OUString, std::vector<kbu::OUString>> aResult;
  std::vector<std::pair<CxEvent*, Row>> aBest;  // first-only / last-only: the rows kept during the scan
  bool bInCallback = false;
  State eState = State::Waiting;
};
